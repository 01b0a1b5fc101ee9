#include "drawing/OffscreenBuffer.h"

#include "drawing/DrawingServices.h"
#include "drawing/quickdraw/PictureDrawing.h"

#include "drawing/quickdraw/FontMapping.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "drawing/quickdraw/StandardColors.h"
#include "shell/globals/ShellServices.h"

namespace {

int16_t gMode = kOffscreenModeOff;
int16_t gRequestedMode = kOffscreenModeOff;

class DrawingForShell final : public IShellDrawing {
public:
    int16_t GetOffscreenBufferMode() override { return ::GetOffscreenBufferMode(); }
    int16_t SetOffscreenBufferMode(int16_t mode) override { return ::SetOffscreenBufferMode(mode); }
    void MapThemeFonts() override { ::MapThemeFonts(); }
    void FillStandardColors() override { ::FillStandardColors(); }
    void RecordAppearanceVersion() override { ::RecordAppearanceVersion(); }
    void LoadResourceLookColors() override { ::LoadResourceLookColors(); }
    void RestoreDefaultLookColors() override { ::RestoreDefaultLookColors(); }
    void RepairDirectBitsComponentSize(PicHandle picture) override {
        ::RepairDirectBitsComponentSize(picture);
    }
    void MakeLookManager() override { DrawingLooks().MakeLookManager(); }
    void DeleteLookManager() override { DrawingLooks().DeleteLookManager(); }
};

DrawingForShell gDrawingForShell;

} // namespace

int16_t GetOffscreenBufferMode() {
    return gMode;
}

int16_t GetRequestedOffscreenBufferMode() {
    return gRequestedMode;
}

int16_t SetOffscreenBufferMode(int16_t mode) {
    const int16_t previous = gMode;
    gRequestedMode = mode;
    gMode = mode;
    return previous;
}

void InstallDrawingShellServices() {
    SetShellDrawing(&gDrawingForShell);
}

void RemoveDrawingShellServices() {
    SetShellDrawing(nullptr);
    gMode = kOffscreenModeOff;
    gRequestedMode = kOffscreenModeOff;
}

CGrafPtr MapOffscreenPort(CGrafPtr port) {
    return port;
}
