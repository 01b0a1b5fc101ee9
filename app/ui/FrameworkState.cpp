#include "ui/FrameworkState.h"

#include <iterator>

#include "toolbox/core/ProcessWideState.h"
#include "ui/AppDragHandlers.h"
#include "ui/FlushWindow.h"
#include "ui/MenuSupport.h"
#include "ui/VCursor.h"
#include "ui/VDragger.h"
#include "ui/VEngine.h"
#include "ui/VFocusMgr.h"
#include "ui/VWindow.h"

namespace {

void MakeEngineBridge(const ProcessWideStart& start) {
    gEngine = new VEngine(start.engineCallback);
}

void DeleteEngineBridge() {
    delete gEngine;
    gEngine = nullptr;
}

// Without a bridge the layers below keep their defaults; the flush window is there either way.
void MakeEngineServices(const ProcessWideStart&) {
    InstallFlushWindow();
    if (gEngine) InstallEngineServices(*gEngine);
}

void RemoveFrameworkServices() {
    RemoveEngineServices();
    RemoveFlushWindow();
}

void MakeCursor(const ProcessWideStart&) {
    gCursor = new VCursor;
}

void DeleteCursor() {
    delete gCursor;
    gCursor = nullptr;
}

void MakeDragHandlers(const ProcessWideStart&) {
    if (!InstallAppDragHandlers()) MarkProcessWideEntryIncomplete(ProcessWidePlace::kDragHandlers);
}

void DestroyDragHandlers() {
    RemoveAppDragHandlers();
    VDragger::ForgetLiveDraggers();
}

// The bridge's services are its own only while they are in place for it.
bool AreEngineServicesAsMade() {
    return IsFlushWindowInstalled() && GetServicesEngine() == gEngine;
}

constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kEngineBridge, "engine bridge", MakeEngineBridge, DeleteEngineBridge,
     nullptr, [] { return gEngine != nullptr; }},
    {ProcessWidePlace::kEngineServices, "engine services", MakeEngineServices,
     RemoveFrameworkServices,
     [] {
         RemoveFrameworkServices();
         MakeEngineServices(ProcessWideStart{});
     },
     AreEngineServicesAsMade},
    {ProcessWidePlace::kCursor, "cursor", MakeCursor, DeleteCursor, nullptr,
     [] { return gCursor != nullptr; }},
    // The managers belong to their windows; only the pointer to the active one is the table's.
    {ProcessWidePlace::kActiveFocus, "active focus manager", nullptr,
     [] { SetActiveFocusManager(nullptr); }, [] { SetActiveFocusManager(nullptr); },
     [] { return GetActiveFocusManager() == nullptr; }},
    {ProcessWidePlace::kMenuSupport, "menu support",
     [](const ProcessWideStart&) { ReadMenuManagerAttributes(); }, DeleteMenuObject, nullptr,
     AreMenuManagerAttributesRead},
    // Made on first use; windows left at the end stay their owners'.
    {ProcessWidePlace::kWindowList, "window list", nullptr, DisposeWindowList, DisposeWindowList,
     [] { return !HasWindowList(); }},
    // Draggers belong to their creators; the registry only forgets them.
    {ProcessWidePlace::kDragHandlers, "drag handlers", MakeDragHandlers, DestroyDragHandlers,
     [] {
         DestroyDragHandlers();
         MakeDragHandlers(ProcessWideStart{});
     },
     [] {
         return VDragger::CountLiveDraggers() == 0 && CountReceivingDraggers() == 0 &&
                !HasPendingOutsideAnswer();
     }},
};

} // namespace

void RegisterFrameworkState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
