#include "forms/execution/ProcessWindowServices.h"

#include "commands/MessageOutputServices.h"
#include "drawing/quickdraw/FontMapping.h"
#include "drawing/quickdraw/PictureDrawing.h"
#include "drawing/quickdraw/TextDrawingHelpers.h"
#include "forms/execution/FormRunning.h"
#include "forms/execution/saisierec.h"

namespace {

class ProcessWindowsOfForms final : public IMessageOutputServices {
public:
    WindowRef CurrentWindow() override { return gCurrentFormWindow; }
    void SetCurrentWindow(WindowRef window) override { gCurrentFormWindow = window; }
    void CloseProcessWindowsTo(int16_t level) override { PopFormContextsTo(level); }
    void SetApplicationFont() override { SetTextFontMapped(kMappedApplicationFont); }
    void PaintLookBackground(const Rect& rect, WindowRef window) override {
        DrawLookBackgroundInRect(&rect, nullptr, window);
    }
    void DrawWrappedText(const uint8_t* text, int32_t length, const Rect& box,
                         int16_t align) override {
        DrawWrappedTextBox(text, length, &box, align);
    }
};

ProcessWindowsOfForms gProcessWindows;

} // namespace

void InstallProcessWindowServices() {
    SetMessageOutputServices(&gProcessWindows);
}

void RemoveProcessWindowServices() {
    SetMessageOutputServices(nullptr);
}

bool AreProcessWindowServicesInstalled() {
    return &MessageOutputServices() == &gProcessWindows;
}
