/*
 * Makes and owns the handler for each look number and keeps track of the current look, the
 * structure's look and the default look. The constructor fills the table first, because reading
 * the settings picks the current handler from it, and sets the handlers up last. The free
 * functions work through gLookManager, which stays null until CreateLookManager has a complete
 * manager. A colour request turns its handler into a look number and then into a framework look,
 * whose handler supplies the colour.
 */
#include "looks/core/VI_Manager.h"

#include <cstdint>

#include "dbfiles/PreferenceResources.h"
#include "drawing/frameworklooks/LookHandlers.h"
#include "drawing/quickdraw/StandardColors.h"
#include "looks/platinum/VI_Handler_Platinum.h"
#include "looks/theme/VI_Handler_MacTheme.h"

VI_Manager* gLookManager = nullptr;

namespace {

// The order in which the handlers are made.
constexpr int16_t kMakeOrder[kLookCount] = {3, 5, 4, 2, 1, 7, 6};
// The look each handler reports about itself, by look number (index 0 unused): both theme
// instances report 5, printing reports 1.
constexpr int16_t kReportedLook[kLookCount + 1] = {0, 1, 2, 3, 4, 5, 5, 1};

// The structure's look resources and the byte value that stands for "not set".
constexpr ResType kLookType = 0x4C6F6F6B; // 'Look'
constexpr int16_t kStructureLookId = 2;
constexpr int16_t kDefaultLookId = 3;
constexpr int8_t kLookNotSet = -1;

bool InRange(int16_t lookNumber) {
    return lookNumber >= 1 && lookNumber <= kLookCount;
}

// The output is written only after a successful read, so the caller's value stands when the
// resource can't be read.
bool ReadLookByte(int16_t id, int8_t* out) {
    int8_t byte = 0;
    if (ReadPrefValue(kLookType, id, &byte, 1, true) != kPrefRead) return false;
    *out = byte;
    return true;
}

VLookHandler* FrameworkHandlerFor(const VI_Handler* handler) {
    return GetPainterLookHandler(ClampFrameworkLook(MakeFrameworkLook(GetLookNumber(handler))));
}

} // namespace

StructureLookSettings ReadStructureLookSettings(uint8_t headerFlag, bool hasCurrentLook,
                                                int8_t currentLook) {
    StructureLookSettings settings;
    settings.structureOpen = true;
    settings.hasStructureLook = ReadLookByte(kStructureLookId, &settings.structureLook);
    settings.hasDefaultLook = ReadLookByte(kDefaultLookId, &settings.defaultLook);
    settings.headerFlag = headerFlag;
    settings.hasCurrentLook = hasCurrentLook;
    settings.currentLook = currentLook;
    return settings;
}

VI_Manager::VI_Manager() : VI_Manager(StructureLookSettings{}) {}

VI_Manager::VI_Manager(const StructureLookSettings& settings) {
    MakeHandlers();
    fThemeHandlerA = fHandlers[kDefaultThemeLook];
    fThemeHandlerB = fHandlers[kDefaultThemeLook];
    ReadLookSettings(settings);
    SetUpHandlers();
}

// Each handler is shut down before it is deleted. fCurrent and the two theme pointers only borrow
// entries of the table, so they are cleared and not deleted.
VI_Manager::~VI_Manager() {
    for (int16_t look = 0; look <= kLookCount; ++look) {
        VI_Handler*& handler = fHandlers[look];
        if (!handler) continue;
        handler->ShutdownAndRelease();
        delete handler;
        handler = nullptr;
    }
    fCurrent = fThemeHandlerA = fThemeHandlerB = nullptr;
}

void VI_Manager::MakeHandlers() {
    for (int16_t look : kMakeOrder) {
        switch (look) {
        case kPlatinumLook:
            fHandlers[look] = new VI_Handler_Platinum();
            break;
        case kThemeLook:
        case kDefaultThemeLook:
            fHandlers[look] = new VI_Handler_MacTheme();
            break;
        default:
            fHandlers[look] = new VI_Handler(kReportedLook[look]);
            break;
        }
    }
}

void VI_Manager::ReadLookSettings(const StructureLookSettings& settings) {
    if (!settings.structureOpen) {
        fStructureLook = kDefaultThemeLook;
        fDefaultLook = kDefaultThemeLook;
        // The default look has to be set before this call, because SetCurrent falls back on it for
        // a number outside the range.
        SetCurrent(kDefaultLookNumber);
        return;
    }
    // A byte that names no look (-1, or any number outside 1 to 7 a structure may hold) counts
    // as not set: every setting names a look that has a handler.
    fStructureLook = settings.hasStructureLook && InRange(settings.structureLook)
                         ? settings.structureLook
                         : kDefaultThemeLook;
    // Without a default-look byte the header flag decides: 0 gives the classic look, and any other
    // value gives -1, which the range check below turns into kDefaultThemeLook.
    int16_t defaultLook = settings.hasDefaultLook    ? settings.defaultLook
                          : settings.headerFlag == 0 ? kClassicLook
                                                     : kLookNotSet;
    fDefaultLook = InRange(defaultLook) ? defaultLook : kDefaultThemeLook;
    if (!settings.hasCurrentLook) {
        SetCurrent(kDefaultLookNumber);
        return;
    }
    // The current-look byte holds the look number itself; -1 stands for the default look.
    const int16_t current = settings.currentLook;
    // A current look of 3 selects handler 3 and makes 3 the structure's and the default look as
    // well. With -1 the handler of the default look becomes current and both settings stay.
    SetCurrent(current);
    if (InRange(current)) {
        fStructureLook = current;
        fDefaultLook = current;
    }
}

void VI_Manager::SetUpHandlers() {
    for (int16_t look = 0; look <= kLookCount; ++look)
        if (fHandlers[look]) fHandlers[look]->SetupAndClearOwned(look);
}

bool VI_Manager::IsComplete() const {
    for (int16_t look = 1; look <= kLookCount; ++look)
        if (!fHandlers[look]) return false;
    return true;
}

// A number outside the range gets the default look's handler, so SetCurrent with such a number
// selects the default instead of clearing the current look.
VI_Handler* VI_Manager::GetHandler(int16_t lookNumber) const {
    if (InRange(lookNumber)) return fHandlers[lookNumber];
    return InRange(fDefaultLook) ? fHandlers[fDefaultLook] : nullptr;
}

void VI_Manager::SetCurrent(int16_t lookNumber) {
    fCurrent = GetHandler(lookNumber);
}

// The default-look marker is compared first because it is no real object and LookNumber must not
// be called on it. A null handler means the current one.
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

// The address -1 is a marker to compare with and must never be dereferenced. It sets "the default
// look" apart from null, which means the current look.
const VI_Handler* DefaultLookHandler() {
    return reinterpret_cast<const VI_Handler*>(static_cast<intptr_t>(-1));
}

// Does nothing when a manager exists. One that lacks a handler is deleted again and gLookManager
// stays null, so a later call can try once more.
void CreateLookManager() {
    if (gLookManager) return;
    VI_Manager* manager = new VI_Manager;
    if (manager && !manager->IsComplete()) {
        delete manager;
        manager = nullptr;
    }
    gLookManager = manager;
}

void DisposeLookManager() {
    if (!gLookManager) return;
    delete gLookManager;
    gLookManager = nullptr;
}

// Before the manager exists, null and the marker both count as the theme look, while a real
// handler still answers for itself.
int16_t GetLookNumber(const VI_Handler* handler) {
    if (gLookManager) return gLookManager->ResolveHandler(handler);
    if (!handler || handler == DefaultLookHandler()) return kThemeLook;
    return handler->LookNumber();
}

void SetCurrentLook(int16_t lookNumber) {
    if (gLookManager) gLookManager->SetCurrent(lookNumber);
}

// If there is no framework handler for the look, the port keeps the colour it has.
void SetForeColorForLook(int32_t code, const VI_Handler* handler) {
    if (VLookHandler* framework = FrameworkHandlerFor(handler))
        SetForeColorLong(framework->GetColor(code));
}

void SetBackColorForLook(int32_t code, const VI_Handler* handler) {
    if (VLookHandler* framework = FrameworkHandlerFor(handler))
        SetBackColorLong(framework->GetColor(code));
}

// The sum of two channels can need 17 bits, so it is formed in 32: 65535 and 65535 give 131070,
// and the shift brings back 65535. Odd sums round down, so 1 and 2 give 1.
void AverageRGB(const RGBColor& first, const RGBColor& second, RGBColor* out) {
    out->red = uint16_t((uint32_t(first.red) + second.red) >> 1);
    out->green = uint16_t((uint32_t(first.green) + second.green) >> 1);
    out->blue = uint16_t((uint32_t(first.blue) + second.blue) >> 1);
}

void SetForeColorToAverage(const RGBColor& first, const RGBColor& second) {
    RGBColor average{};
    AverageRGB(first, second, &average);
    RGBForeColor(&average);
}
