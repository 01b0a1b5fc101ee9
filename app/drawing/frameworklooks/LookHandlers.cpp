#include "drawing/frameworklooks/LookHandlers.h"

#include <kzmac/Appearance.h>
#include <kzmac/QDPorts.h>

#include <array>

#include "drawing/painters/TextBoxProcs.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "toolbox/core/VString.h"
#include "toolbox/system/Colors.h"
#include "toolbox/system/VIntlMgr.h"

namespace {

// Entries by look number; entry 0 is never used.
using LookHandlerTable = std::array<VLookHandler*, kLastLook + 1>;
// The handlers, made and disposed of by the process-wide table, and the source of the platform's
// look that the framework installs.
struct LookHandlerState {
    LookHandlerTable handlers{};
    PlatformLookSource platformSource = nullptr;
};
LookHandlerState gLooks;

// The toolbox's look colours ask the platform look's handler first.
bool PlatformLookColor(int32_t index, int32_t* color) {
    VLookHandler* handler = GetPlatformLookHandler();
    if (!handler) return false;
    *color = PackedColorValue(handler->GetColor(index));
    return true;
}

template <typename Handler> bool Make(size_t entry) {
    gLooks.handlers[entry] = new Handler;
    return gLooks.handlers[entry] != nullptr;
}

} // namespace

bool CreateLookHandlers() {
    DisposeLookHandlers();
    // Every entry is tried, so that one failure leaves no other entry unmade.
    bool all = Make<VMacLookHandler>(1);
    all = Make<VWinLookHandler>(2) && all;
    all = Make<VWinLookHandler>(3) && all;
    all = Make<VMacThemeLookHandler>(4) && all;
    all = Make<VMacThemeLookHandler>(5) && all;
    all = Make<VMacThemeLookHandler>(6) && all;
    all = Make<VMacLookHandler>(7) && all;
    SetLookColorSource(PlatformLookColor);
    ClearTextBoxProcs();
    return all;
}

void DisposeLookHandlers() {
    SetLookColorSource(nullptr);
    DisposeTextBoxProcs();
    for (VLookHandler*& handler : gLooks.handlers) {
        delete handler;
        handler = nullptr;
    }
}

VLookHandler* GetPainterLookHandler(FrameworkLook look) {
    return gLooks.handlers[static_cast<size_t>(FrameworkLookNumber(ClampFrameworkLook(look)))];
}

VLookHandler* GetPlatformLookHandler() {
    return GetPainterLookHandler(
        MakeFrameworkLook(gLooks.platformSource ? gLooks.platformSource() : kDefaultLook));
}

void SetPlatformLookSource(PlatformLookSource source) {
    gLooks.platformSource = source;
}

PlatformLookSource GetPlatformLookSource() {
    return gLooks.platformSource;
}

bool AreLookHandlersAsMade() {
    for (size_t look = 1; look < gLooks.handlers.size(); ++look)
        if (!gLooks.handlers[look]) return false;
    return !AreTextBoxProcsSetUp();
}
