/*
 * Forwards the shell's drawing calls to drawing's free functions and, for the look manager and the
 * current look, to the installed DrawingLooks. One static object does this and keeps no state of
 * its own. Installing and removing it only changes which object the shell reaches, except that
 * removal also drops the offscreen state.
 */
#include "drawing/DrawingShellServices.h"

#include "drawing/DrawingServices.h"
#include "drawing/OffscreenBuffer.h"
#include "drawing/quickdraw/FontMapping.h"
#include "drawing/quickdraw/PictureDrawing.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "drawing/quickdraw/StandardColors.h"
#include "shell/globals/ShellServices.h"

namespace {

class DrawingForShell final : public IShellDrawing {
public:
    // The :: picks the free function; without it the method would call itself.
    int16_t SetOffscreenBufferMode(int16_t mode) override { return ::SetOffscreenBufferMode(mode); }
    void BeginOffscreenDrawingInPort(const Rect* rect) override {
        ::BeginOffscreenDrawingInPort(rect);
    }
    void EndOffscreenDrawing() override { ::EndOffscreenDrawing(); }
    void MapThemeFonts() override { ::MapThemeFonts(); }
    void FillStandardColors() override { ::FillStandardColors(); }
    void RecordAppearanceVersion() override { ::RecordAppearanceVersion(); }
    void LoadResourceLookColors() override { ::LoadResourceLookColors(); }
    void RestoreDefaultLookColors() override { ::RestoreDefaultLookColors(); }
    void RepairDirectBitsComponentSize(PicHandle picture) override {
        ::RepairDirectBitsComponentSize(picture);
    }
    // DrawingLooks is asked at each call, so looks installed or replaced after this object are the
    // ones used.
    bool MakeLookManager() override { return DrawingLooks().MakeLookManager(); }
    void DeleteLookManager() override { DrawingLooks().DeleteLookManager(); }
    void SetCurrentLook(int16_t look) override { DrawingLooks().SetCurrentLook(look); }
};

DrawingForShell gDrawingForShell;

} // namespace

void InstallDrawingShellServices() {
    SetShellDrawing(&gDrawingForShell);
}

bool AreDrawingShellServicesInstalled() {
    // Compares addresses, so it is false when another implementation has taken the place.
    return &ShellDrawing() == &gDrawingForShell;
}

void RemoveDrawingShellServices() {
    SetShellDrawing(nullptr);
    ForgetOffscreenBuffer();
}
