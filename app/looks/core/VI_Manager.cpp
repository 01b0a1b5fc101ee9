#include "looks/core/VI_Manager.h"

#include <cstdint>
#include <iterator>

#include "looks/descriptions/IndexedStrings.h"
#include "toolbox/core/ProcessWideState.h"

VI_Manager* gLookManager = nullptr;

namespace {

// The order in which the handlers are made.
constexpr int16_t kMakeOrder[kLookCount] = {3, 5, 4, 2, 1, 7, 6};

VI_Handler* NewHandler(int16_t look) {
    switch (look) {
    case kClassicLook:
        return new VI_Handler_MacOS;
    case kWindows311Look:
        return new VI_Handler_311;
    case kWindows2000Look:
        return new VI_Handler_2000;
    case kPlatinumLook:
        return new VI_Handler_Platinum;
    case kThemeLook:
    case kDefaultThemeLook:
        return new VI_Handler_MacTheme;
    case kPrintingLook:
        return new VI_Handler_Printer;
    default:
        return nullptr;
    }
}

bool InRange(int16_t lookNumber) {
    return lookNumber >= 1 && lookNumber <= kLookCount;
}

} // namespace

VI_Manager::VI_Manager() {
    for (int16_t look : kMakeOrder)
        fHandlers[look] = NewHandler(look);
    fThemeHandlerA = fHandlers[kDefaultThemeLook];
    fThemeHandlerB = fHandlers[kDefaultThemeLook];
    SetCurrent(kDefaultLookNumber);
}

VI_Manager::~VI_Manager() {
    for (VI_Handler*& handler : fHandlers) {
        delete handler;
        handler = nullptr;
    }
    fCurrent = fThemeHandlerA = fThemeHandlerB = nullptr;
}

VI_Handler* VI_Manager::GetHandler(int16_t lookNumber) const {
    return fHandlers[InRange(lookNumber) ? lookNumber : fDefaultLook];
}

void VI_Manager::SetCurrent(int16_t lookNumber) {
    fCurrent = fHandlers[InRange(lookNumber) ? lookNumber : fDefaultLook];
}

int16_t VI_Manager::ResolveHandler(const VI_Handler* handler) const {
    if (handler == DefaultLookHandler()) return fDefaultLook;
    if (!handler) handler = fCurrent;
    return handler ? handler->LookNumber() : fDefaultLook;
}

int16_t VI_Manager::GetLookSetting(int16_t which) const {
    if (which == 3) return fStructureLook;
    if (which == 4 || which == -1) return fDefaultLook;
    return 5;
}

const VI_Handler* DefaultLookHandler() {
    return reinterpret_cast<const VI_Handler*>(static_cast<intptr_t>(-1));
}

int16_t GetLookNumber(const VI_Handler* handler) {
    if (gLookManager) return gLookManager->ResolveHandler(handler);
    if (!handler || handler == DefaultLookHandler()) return kThemeLook;
    return handler->LookNumber();
}

void SetCurrentLook(int16_t lookNumber) {
    if (gLookManager) gLookManager->SetCurrent(lookNumber);
}

namespace {

void MakeLookManager(const ProcessWideStart&) {
    if (!gLookManager) gLookManager = new VI_Manager;
    if (!gLookManager) MarkProcessWideEntryIncomplete(ProcessWidePlace::kLookManager);
}

void DeleteLookManager() {
    delete gLookManager;
    gLookManager = nullptr;
}

constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kLookManager, "look manager", MakeLookManager, DeleteLookManager,
     [] { SetCurrentLook(kDefaultLookNumber); }},
};

} // namespace

void RegisterLooksState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
    RegisterLookStringServices();
}
