#include "toolbox/system/VSystem.h"

#include <kzmac/CFBundle.h>
#include <kzmac/CFString.h>
#include <kzmac/CarbonEvents.h>
#include <kzmac/DateTimeUtils.h>
#include <kzmac/Events.h>
#include <kzmac/Fonts.h>
#include <kzmac/Gestalt.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MachHost.h>
#include <kzmac/Processes.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Serial.h>

#include <sys/utsname.h>
#include <unistd.h>

#include <cstring>

#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "toolbox/system/VIntlMgr.h"
#include "toolbox/system/VResourceFile.h"

VSystem* gSystem = nullptr;

namespace {

constexpr OSType kGestaltQuickTime = 0x7174696D; // 'qtim'
constexpr int32_t kFirstMacOSXVersion = 0x1000;
constexpr int32_t kFirstTrackingVersion = 15;
constexpr EventTimeout kTrackTimeout = 0.03;
constexpr uint8_t kNewTypeLead = 8;
constexpr size_t kMaxTTYDeviceName = 1024;

// The settings whose boolean words the text conversions read now.
VSystem* sInstalled = nullptr;

UniChar MacByteToUnicode(uint8_t byte) {
    if (gDefaultIntlMgr) return gDefaultIntlMgr->MacCharToUnicode(byte);
    VStr<1> one;
    if (!one.AppendChar(byte, kCharSetMac) || one.GetLength() != 1) return byte;
    return one.GetUniChar(1);
}

// Mac-set text into a string, through the converters where they exist and byte by byte
// otherwise.
void AssignMacText(VString& s, const uint8_t* pstr) {
    if (s.FromPString(pstr, kCharSetMac) && s.GetLength() == pstr[0]) return;
    s.ClearChars(false);
    for (int i = 1; i <= pstr[0]; ++i)
        s.AppendUniChar(MacByteToUnicode(pstr[i]));
}

// The string as a length-byte Mac-set text of at most 255 characters.
void ToMacPString(const VString& s, uint8_t* pstr) {
    s.ToPString(pstr, 255, kCharSetMac);
    const int32_t length = s.GetLength() > 255 ? 255 : s.GetLength();
    if (pstr[0] == length) return;
    // Without converters only the ASCII part can be carried over.
    pstr[0] = 0;
    for (int32_t i = 1; i <= length; ++i) {
        const UniChar u = s.GetUniChar(i);
        pstr[++pstr[0]] = u < 0x80 ? static_cast<uint8_t>(u) : '?';
    }
}

int32_t IndexOf(const VArrayLong& array, OSType value, int32_t start = 1) {
    const int32_t n = array.GetCount();
    for (int32_t i = start; i <= n; ++i)
        if (static_cast<OSType>(array.GetLong(i)) == value) return i;
    return 0;
}

bool KeyDown(uint8_t keyCode) {
    KeyMap keys{};
    GetKeys(keys);
    const auto* bytes = reinterpret_cast<const uint8_t*>(keys);
    return (bytes[keyCode / 8] >> (keyCode % 8)) & 1;
}

// Tracks the mouse for a moment without taking the mouse-up; false when tracking failed.
bool TrackBriefly(uint32_t* modifiers, MouseTrackingResult* result) {
    Point where{};
    *modifiers = 0;
    *result = kMouseTrackingMouseUp;
    GrafPtr port = nullptr;
    GetPort(&port);
    return TrackMouseLocationWithOptions(port, kTrackMouseLocationOptionDontConsumeMouseUp,
                                         kTrackTimeout, &where, modifiers, result) == noErr;
}

bool StillTracking(MouseTrackingResult result) {
    return result != kMouseTrackingMouseUp && result != kMouseTrackingUserCancelled;
}

// With track, the modifiers come from tracking; without, from the next event of any kind.
bool MouseDownWithControl(bool track, bool wantControl) {
    if (track && GetSystemVersion() > kFirstTrackingVersion) {
        uint32_t modifiers = 0;
        MouseTrackingResult result = kMouseTrackingMouseUp;
        if (!TrackBriefly(&modifiers, &result)) return false;
        const bool control = (modifiers & controlKey) != 0;
        if (control != wantControl) return false;
        return StillTracking(result);
    }
    EventRecord event{};
    EventAvail(everyEvent, &event);
    const bool control = (event.modifiers & controlKey) != 0;
    return control == wantControl && Button();
}

void AppendDecimal(uint8_t* pstr, uint32_t value) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value && n < 11);
    while (n > 0 && pstr[0] < 255)
        pstr[++pstr[0]] = static_cast<uint8_t>(digits[--n]);
}

void SetPString(uint8_t* pstr, const char* text) {
    pstr[0] = 0;
    if (!text) return;
    const size_t n = std::strlen(text);
    const size_t m = n > 255 ? 255 : n;
    std::memcpy(pstr + 1, text, m);
    pstr[0] = static_cast<uint8_t>(m);
}

void ComputerName(uint8_t* pstr) {
    using CopyMachineName = CFStringRef (*)();
    CFStringRef carbonId =
        CFStringCreateWithCString(nullptr, "com.apple.Carbon", kCFStringEncodingMacRoman);
    CFStringRef functionName =
        CFStringCreateWithCString(nullptr, "CSCopyMachineName", kCFStringEncodingMacRoman);
    CFBundleRef carbon = carbonId ? CFBundleGetBundleWithIdentifier(carbonId) : nullptr;
    void* address =
        carbon && functionName ? CFBundleGetFunctionPointerForName(carbon, functionName) : nullptr;
    if (address) {
        auto copyName = reinterpret_cast<CopyMachineName>(address);
        if (CFStringRef name = copyName()) {
            if (!CFStringGetPascalString(name, pstr, 256, kCFStringEncodingMacRoman)) pstr[0] = 0;
            CFRelease(name);
        }
    }
    if (functionName) CFRelease(functionName);
    if (carbonId) CFRelease(carbonId);
}

} // namespace

uint32_t GetPhysicalMemorySize() {
    host_basic_info info{};
    mach_msg_type_number_t count = kHostBasicInfoOldCount;
    if (host_info(mach_host_self(), HOST_BASIC_INFO, reinterpret_cast<host_info_t>(&info),
                  &count) != KERN_SUCCESS)
        return 0;
    return info.memory_size;
}

void GetMachineInfoString(int32_t selector, uint8_t* pstr) {
    if (!pstr) return;
    pstr[0] = 0;
    if (selector == kMachineInfoComputerName) {
        ComputerName(pstr);
        return;
    }
    if (selector == kMachineInfoLoginName) {
        SetPString(pstr, getlogin());
        return;
    }
    struct utsname names {};
    if (selector < kMachineInfoSystemName || selector > kMachineInfoNodeName || uname(&names) != 0)
        return;
    switch (selector) {
    case kMachineInfoSystemName:
        SetPString(pstr, names.sysname);
        break;
    case kMachineInfoRelease:
        SetPString(pstr, names.release);
        break;
    case kMachineInfoVersion:
        SetPString(pstr, names.version);
        break;
    default:
        SetPString(pstr, names.nodename);
        break;
    }
}

void StripFileExtension(VString& name) {
    for (int32_t p = name.GetLength(); p >= 1; --p) {
        if (name.GetUniChar(p) == '.') {
            name.SetLength(p - 1);
            return;
        }
    }
}

uint32_t GetSystemTicks() {
    return TickCount();
}

uint32_t GetDoubleClickTime() {
    return GetDblTime();
}

bool IsShiftKeyDown() {
    return KeyDown(kKeyCodeShift);
}

bool IsCommandKeyDown() {
    return KeyDown(kKeyCodeCommand);
}

bool IsOptionKeyDown() {
    return KeyDown(kKeyCodeOption);
}

bool IsMouseButtonDown(bool track) {
    if (!track) return Button();
    if (GetSystemVersion() < kFirstMacOSXVersion) return StillDown();
    if (!Button()) return false;
    uint32_t modifiers = 0;
    MouseTrackingResult result = kMouseTrackingMouseUp;
    if (!TrackBriefly(&modifiers, &result)) return true; // the button said down
    return StillTracking(result);
}

bool IsPlainMouseDown(bool track) {
    return MouseDownWithControl(track, false);
}

bool IsControlMouseDown(bool track) {
    return MouseDownWithControl(track, true);
}

bool IsMouseStillDown(bool track) {
    // A wait that ends without a mouse event says nothing of the button: a button already up
    // answers false, or a tracking loop would never end.
    if (track && GetSystemVersion() >= kFirstMacOSXVersion)
        return MouseDownWithControl(true, false) && Button();
    EventRecord event{};
    EventAvail(everyEvent, &event);
    if (event.modifiers & controlKey) return false;
    return track ? StillDown() : Button();
}

void GetGlobalMousePosition(int32_t& h, int32_t& v) {
    Point where{};
    GetGlobalMouse(&where);
    h = where.h;
    v = where.v;
}

VSystem::VSystem() : fLastClickTime(TickCount()), fTextDocument(true) {
    LoadIntlSettings();
    GetSystemVersion();
    int32_t quickTime = 0;
    fHasQuickTime = Gestalt(kGestaltQuickTime, &quickTime) == noErr && quickTime > 0 ? 1 : 0;
}

VSystem::~VSystem() {
    if (sInstalled == this) {
        InstallSystemTextSettings(nullptr);
        sInstalled = nullptr;
    }
}

// --- file-type map ---

int32_t VSystem::IndexOfType(OSType type) const {
    return IndexOf(fDocumentTypes, type);
}

int32_t VSystem::AppendMapping(OSType type, OSType macType, OSType extension, bool stationery) {
    const int32_t before = fDocumentTypes.GetCount();
    const int32_t index = fDocumentTypes.AppendLong(static_cast<int32_t>(type), false);
    if (index == 0) return 0;
    if (fMacTypes.AppendLong(static_cast<int32_t>(macType), false) == 0 ||
        fExtensions.AppendLong(static_cast<int32_t>(extension), false) == 0 ||
        fStationery.AppendBoolean(stationery, false) == 0) {
        // Keep the four arrays in step: undo what was appended.
        for (VArrayValue* array :
             {static_cast<VArrayValue*>(&fDocumentTypes), static_cast<VArrayValue*>(&fMacTypes),
              static_cast<VArrayValue*>(&fExtensions), static_cast<VArrayValue*>(&fStationery)})
            if (array->GetCount() > before) array->SetCount(before, false);
        return 0;
    }
    return index;
}

void VSystem::LoadFileTypeMap() {
    if (VResourceFile* file = GetApplicationResFile()) {
        if (VArrayWord* ids = file->GetResourceIds(kResTypeFileTypeMap)) {
            for (int32_t i = 1; i <= ids->GetCount(); ++i) {
                bool isCopy = false;
                Handle resource = file->GetResource(kResTypeFileTypeMap, ids->GetWord(i), &isCopy);
                if (!resource) continue;
                const int32_t size = file->GetResourceSize(resource);
                if (const auto* bytes = static_cast<const uint8_t*>(file->LockResource(resource))) {
                    int32_t count = size >= 2 ? LoadS16BE(bytes) : 0;
                    // A count beyond the resource's bytes reads only the entries present.
                    const int32_t present = size >= 2 ? (size - 2) / kFileTypeMapEntrySize : 0;
                    if (count > present) count = present;
                    for (int32_t n = 0; n < count; ++n) {
                        const uint8_t* e = bytes + 2 + kFileTypeMapEntrySize * n;
                        OSType extension = LoadU32BE(e + 8);
                        NormalizeExtensionCode(extension);
                        AppendMapping(LoadU32BE(e), LoadU32BE(e + 4), extension,
                                      (e[12] & kFileTypeMapStationery) != 0);
                    }
                    file->UnlockResource(resource);
                }
                if (isCopy)
                    gMemoryMgr->DisposeHandle(resource);
                else
                    file->ReleaseResourceHandle(resource);
            }
            delete ids;
        }
    }
    AppendMapping(kAnyFileType, kAnyFileType, 0, false);
}

bool VSystem::IsKnownType(OSType type) const {
    return IndexOfType(type) != 0;
}

OSType VSystem::GetMacTypeOfType(OSType type) const {
    if (type == kAnyFileType) return kAnyFileType;
    const int32_t i = IndexOfType(type);
    return i ? static_cast<OSType>(fMacTypes.GetLong(i)) : 0;
}

OSType VSystem::GetExtensionOfType(OSType type) const {
    if (type == kAnyFileType) return kAnyFileType;
    const int32_t i = IndexOfType(type);
    return i ? static_cast<OSType>(fExtensions.GetLong(i)) : 0;
}

OSType VSystem::GetTypeOfExtension(OSType extension) const {
    if (extension == kAnyFileType) return kAnyFileType;
    const int32_t i = IndexOf(fExtensions, extension);
    return i ? static_cast<OSType>(fDocumentTypes.GetLong(i)) : 0;
}

bool VSystem::IsStationeryType(OSType type) const {
    if (type == kAnyFileType) return false;
    const int32_t i = IndexOfType(type);
    return i && fStationery.GetBoolean(i);
}

OSType VSystem::GetTypeOfMacFile(OSType macType, bool stationery, const VString* fileName) const {
    if (macType == kAnyFileType) return kAnyFileType;
    if (fileName && macType == kMacTypeText) {
        const OSType extension = GetExtensionCode(*fileName);
        const int32_t i = extension ? IndexOf(fExtensions, extension) : 0;
        if (i == 0 || fStationery.GetBoolean(i) != stationery) return kMacTypeText;
        return static_cast<OSType>(fDocumentTypes.GetLong(i));
    }
    int32_t i = IndexOf(fMacTypes, macType);
    if (i && fStationery.GetBoolean(i) != stationery) i = IndexOf(fMacTypes, macType, i + 1);
    return i ? static_cast<OSType>(fDocumentTypes.GetLong(i)) : 0;
}

int32_t VSystem::AddTypeMapping(OSType type, OSType extension, OSType macType) {
    if (const int32_t i = IndexOfType(type)) return i;
    NormalizeExtensionCode(extension);
    return AppendMapping(type, macType, extension, false);
}

OSType VSystem::NewDocumentType() const {
    uint8_t text[16] = {1, kNewTypeLead};
    AppendDecimal(text, static_cast<uint32_t>(fDocumentTypes.GetCount() + 1));
    VMacStr<15> name;
    name.FromPString(text, kCharSetMac);
    OSType type = 0;
    name.GetOSType(&type);
    return type;
}

OSType VSystem::AddTypeForMacType(OSType macType) {
    const OSType type = NewDocumentType();
    return AppendMapping(type, macType, type, false) ? type : 0;
}

OSType VSystem::AddTypeForExtension(OSType extension) {
    NormalizeExtensionCode(extension);
    const OSType type = NewDocumentType();
    return AppendMapping(type, type, extension, false) ? type : 0;
}

void VSystem::RemoveTypeMapping(OSType type) {
    const int32_t i = IndexOfType(type);
    if (i == 0) return;
    fDocumentTypes.DeleteElements(i, 1);
    fMacTypes.DeleteElements(i, 1);
    fExtensions.DeleteElements(i, 1);
    fStationery.DeleteElements(i, 1);
}

OSType VSystem::GetExtensionCode(const VString& fileName) {
    const int32_t length = fileName.GetLength();
    int32_t dot = 0;
    for (int32_t p = length - 5 < 1 ? 1 : length - 5; p <= length - 1; ++p) {
        if (fileName.GetUniChar(p) == '.') {
            dot = p;
            break;
        }
    }
    if (dot == 0) return 0;
    uint8_t bytes[4] = {};
    for (int32_t k = 0; k < 4 && dot + 1 + k <= length; ++k)
        bytes[k] = static_cast<uint8_t>(fileName.GetUniChar(dot + 1 + k));
    OSType code = LoadU32BE(bytes);
    NormalizeExtensionCode(code);
    return code;
}

void VSystem::NormalizeExtensionCode(OSType& code) {
    uint8_t bytes[4];
    Store32BE(bytes, code);
    for (int i = 3; i >= 0 && bytes[i] == ' '; --i)
        bytes[i] = 0;
    if (bytes[0] == '.') {
        bytes[0] = bytes[1];
        bytes[1] = bytes[2];
        bytes[2] = bytes[3];
        bytes[3] = 0;
    }
    bool final = true;
    for (int i = 0; i < 4 && bytes[i] != 0; ++i) {
        const uint8_t b = bytes[i];
        if (!((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z'))) {
            final = false;
            break;
        }
    }
    if (!final) {
        UniChar units[4] = {bytes[0], bytes[1], bytes[2], bytes[3]};
        if (gDefaultIntlMgr) {
            gDefaultIntlMgr->UppercaseUnicode(units, 4, true);
        } else {
            for (UniChar& u : units)
                if (u >= 'a' && u <= 'z') u = static_cast<UniChar>(u - 'a' + 'A');
        }
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<uint8_t>(units[i] & 0xFF);
    }
    code = LoadU32BE(bytes);
}

// --- text settings ---

void VSystem::LoadIntlSettings() {
    uint8_t decimal = '.', thousands = ',', date = '/', time = ':';
    uint8_t morning[kItl0SuffixBytes + 2] = {3, ' ', 'A', 'M'};
    uint8_t evening[kItl0SuffixBytes + 2] = {3, ' ', 'P', 'M'};
    uint8_t cycle = 0xFF;
    int32_t order = kDateOrderMDY;
    Handle resource = GetResource(kResTypeIntlSettings, kIntlSettingsId);
    if (resource && *resource && GetHandleSize(resource) >= kItl0MinimumSize) {
        const SignedByte state = HGetState(resource);
        HLock(resource);
        const auto* b = reinterpret_cast<const uint8_t*>(*resource);
        decimal = b[kItl0Decimal];
        thousands = b[kItl0Thousands];
        date = b[kItl0DateSeparator];
        time = b[kItl0TimeSeparator];
        order = b[kItl0DateOrder];
        cycle = b[kItl0TimeCycle];
        for (auto [out, at] :
             {std::pair{morning, kItl0Morning}, std::pair{evening, kItl0Evening}}) {
            out[0] = 0;
            if (b[at] != 0 && b[at] != ' ') out[++out[0]] = ' ';
            for (int32_t k = 0; k < kItl0SuffixBytes && b[at + k] != 0; ++k)
                out[++out[0]] = b[at + k];
        }
        HSetState(resource, state);
    }
    // A resource too short to be read counts as none, but is let go all the same.
    if (resource) ReleaseResource(resource);
    fDecimalSeparator = MacByteToUnicode(decimal);
    fThousandsSeparator = MacByteToUnicode(thousands);
    fDateSeparator = MacByteToUnicode(date);
    fTimeSeparator = MacByteToUnicode(time);
    fDateOrder = order;
    fTimeCycleNot24 = cycle != kTimeCycle24 ? 1 : 0;
    fTimeCycleNot12Zero = cycle != kTimeCycle12Zero ? 1 : 0;
    fMorningSuffix.ClearChars(false);
    fEveningSuffix.ClearChars(false);
    for (int i = 1; i <= morning[0]; ++i)
        fMorningSuffix.AppendUniChar(MacByteToUnicode(morning[i]));
    for (int i = 1; i <= evening[0]; ++i)
        fEveningSuffix.AppendUniChar(MacByteToUnicode(evening[i]));
    std::memcpy(fMorningText, morning, sizeof fMorningText);
    std::memcpy(fEveningText, evening, sizeof fEveningText);
    InstallTextSettings(decimal, thousands, date, time);
}

void VSystem::InstallTextSettings(uint8_t decimal, uint8_t thousands, uint8_t date, uint8_t time) {
    // The fields the system's resource does not give keep the U.S. values.
    InstallSystemTextSettings(nullptr);
    fTextSettings = GetSystemTextSettings();
    fTextSettings.decimalSeparator = decimal;
    fTextSettings.thousandsSeparator = thousands;
    fTextSettings.dateSeparator = date;
    fTextSettings.timeSeparator = time;
    fTextSettings.dateOrder = fDateOrder;
    fTextSettings.twelveHour = fTimeCycleNot24 != 0;
    fTextSettings.morningSuffix = fMorningText;
    fTextSettings.eveningSuffix = fEveningText;
    fTextSettings.booleanWord = BooleanWordOfInstalled;
    InstallSystemTextSettings(&fTextSettings);
    sInstalled = this;
}

void VSystem::BooleanWordOfInstalled(bool value, uint8_t* word) {
    word[0] = 0;
    if (!sInstalled) return;
    VStr<kBooleanWordMaxLength> text;
    sInstalled->GetBooleanText(text, value);
    uint8_t bytes[256] = {};
    ToMacPString(text, bytes);
    const uint8_t n = bytes[0] > kBooleanWordMaxLength ? kBooleanWordMaxLength : bytes[0];
    std::memcpy(word + 1, bytes + 1, n);
    word[0] = n;
}

void VSystem::GetBooleanText(VString& text, bool value) {
    if (fFalseWord.GetLength() == 0) {
        VResourceFile* file = GetApplicationResFile();
        for (auto [word, item] : {std::pair<VString*, int16_t>{&fFalseWord, kBooleanTextFalseItem},
                                  std::pair<VString*, int16_t>{&fTrueWord, kBooleanTextTrueItem}}) {
            // Read in the list's own set, then brought over.
            VMacStr<255> text;
            text.FromStringResource(file, kBooleanTextList, item, nullptr);
            uint8_t bytes[256] = {};
            text.ToPString(bytes, 255, kCharSetMac);
            AssignMacText(*word, bytes);
        }
    }
    text.FromString(value ? fTrueWord : fFalseWord);
}

// --- screens ---

namespace {

VRect RectOf(const Rect& r) {
    return VRect(Point{r.top, r.left}, Point{r.bottom, r.right});
}

} // namespace

int16_t VSystem::GetMenuBarHeight(bool forceDefault) const {
    return forceDefault ? kDefaultMenuBarHeight : GetMBarHeight();
}

void VSystem::GetMainScreenBounds(VRect& bounds) const {
    GDHandle main = GetMainDevice();
    bounds = main && *main ? RectOf((**main).gdRect) : VRect();
}

VRect VSystem::GetScreenBounds(const VPoint* point) const {
    if (!point) {
        Rect r{};
        if (RgnHandle gray = GetGrayRgn()) GetRegionBounds(gray, &r);
        return RectOf(r);
    }
    for (GDHandle d = GetDeviceList(); d && *d; d = GetNextDevice(d)) {
        if (!TestDeviceAttribute(d, screenActive)) continue;
        const VRect bounds = RectOf((**d).gdRect);
        if (bounds.ContainsPoint(*point)) return bounds;
    }
    return VRect();
}

int32_t VSystem::GetScreenWidthAt(const VPoint* point) const {
    return GetScreenBounds(point).GetWidth();
}

int32_t VSystem::GetScreenHeightAt(const VPoint* point) const {
    return GetScreenBounds(point).GetHeight();
}

GDHandle VSystem::GetBestScreenForRect(const VRect& rect) const {
    GDHandle best = nullptr;
    int64_t bestArea = 0;
    for (GDHandle d = GetDeviceList(); d && *d; d = GetNextDevice(d)) {
        if (!TestDeviceAttribute(d, screenActive)) continue;
        VRect common = RectOf((**d).gdRect);
        common.Intersect(rect);
        const int64_t area = static_cast<int64_t>(common.GetWidth()) * common.GetHeight();
        // Only a strictly larger area wins, so a tie keeps the earlier device.
        if (area > bestArea) {
            bestArea = area;
            best = d;
        }
    }
    return best ? best : GetMainDevice();
}

// --- clicks ---

int16_t VSystem::CountClickAt(int32_t x, int32_t y, uint32_t tick, bool released) {
    if (released) return 0;
    if (x == fLastClickX && y == fLastClickY && tick == fLastClickTime)
        return static_cast<int16_t>(fClickCount + 1);
    const int64_t dx = static_cast<int64_t>(x) - fLastClickX;
    const int64_t dy = static_cast<int64_t>(y) - fLastClickY;
    if (dx > -kClickSlop && dx < kClickSlop && dy > -kClickSlop && dy < kClickSlop &&
        tick - fLastClickTime < GetDoubleClickTime())
        ++fClickCount;
    else
        fClickCount = 0;
    fLastClickX = x;
    fLastClickY = y;
    fLastClickTime = tick;
    return static_cast<int16_t>(fClickCount + 1);
}

// --- serial ports ---

bool VSystem::GetSerialPorts(VArrayLong& numbers, VArrayString& paths) const {
    numbers.SetCount(0, false);
    paths.SetCount(0, false);
    mach_port_t master = MACH_PORT_NULL;
    if (IOMasterPort(MACH_PORT_NULL, &master) != KERN_SUCCESS) return false;
    CFMutableDictionaryRef matching = IOServiceMatching(kIOSerialBSDServiceValue);
    if (!matching) return false;
    io_iterator_t services = 0;
    if (IOServiceGetMatchingServices(master, matching, &services) != KERN_SUCCESS) return false;
    CFStringRef typeKey =
        CFStringCreateWithCString(nullptr, kIOSerialBSDTypeKey, kCFStringEncodingMacRoman);
    CFStringRef deviceKey =
        CFStringCreateWithCString(nullptr, kIOTTYDeviceKey, kCFStringEncodingMacRoman);
    if (!typeKey || !deviceKey) {
        if (typeKey) CFRelease(typeKey);
        if (deviceKey) CFRelease(deviceKey);
        IOObjectRelease(services);
        return false;
    }
    int32_t next = 0;
    while (io_object_t service = IOIteratorNext(services)) {
        char text[kMaxTTYDeviceName + 1] = {};
        // Only the stream clients are ports.
        bool stream = false;
        if (auto type = static_cast<CFStringRef>(
                IORegistryEntryCreateCFProperty(service, typeKey, nullptr, 0))) {
            stream = CFStringGetCString(type, text, kMaxTTYDeviceName, kCFStringEncodingASCII) &&
                     std::strcmp(text, kIOSerialBSDAllTypes) == 0;
            CFRelease(type);
        }
        if (stream) {
            if (auto device = static_cast<CFStringRef>(
                    IORegistryEntryCreateCFProperty(service, deviceKey, nullptr, 0))) {
                if (CFStringGetCString(device, text, kMaxTTYDeviceName, kCFStringEncodingASCII)) {
                    VText path;
                    for (const char* c : {"/dev/tty.", static_cast<const char*>(text)})
                        for (; *c; ++c)
                            path.AppendUniChar(static_cast<uint8_t>(*c));
                    if (numbers.AppendLong(next, false) != 0) {
                        if (paths.AppendString(&path, false) != 0)
                            ++next;
                        else
                            numbers.SetCount(numbers.GetCount() - 1, false);
                    }
                }
                CFRelease(device);
            }
        }
        IOObjectRelease(service);
    }
    CFRelease(deviceKey);
    CFRelease(typeKey);
    IOObjectRelease(services);
    return true;
}

// --- fonts ---

namespace {

void InsertFirst(VArrayString& names, const VString& name) {
    names.InsertElements(1, 1, true);
    names.FromString(&name, 1);
}

void InsertFirst(VArrayWord& numbers, int16_t number) {
    numbers.InsertElements(1, 1, true);
    numbers.FromWord(number, 1);
}

// Sorts the names with the linked arrays in step, then drops adjacent duplicates from all.
void SortGroup(VArrayString& names, std::initializer_list<VArrayValue*> linked) {
    for (VArrayValue* other : linked)
        other->LinkTo(&names);
    names.SetKeptSorted(true);
    for (VArrayValue* other : linked)
        other->LinkTo(nullptr);
    for (int32_t i = 2; i <= names.GetCount();) {
        const VString* a = names.GetStringPtr(i - 1);
        const VString* b = names.GetStringPtr(i);
        if (a && b && a->Compare(*b, false) == 0) {
            names.DeleteElements(i, 1);
            for (VArrayValue* other : linked)
                other->DeleteElements(i, 1);
        } else {
            ++i;
        }
    }
}

void ActivateFonts(const FSSpec& item) {
    ATSFontActivateFromFileSpecification(&item, kATSFontContextLocal, kATSFontFormatUnspecified,
                                         nullptr, kATSOptionFlagsDefault, nullptr);
}

bool ChildRef(const FSRef& folder, const char16_t* name, FSRef& child) {
    UniCharCount length = 0;
    while (name[length])
        ++length;
    return FSMakeFSRefUnicode(&folder, length, reinterpret_cast<const UniChar*>(name), 0, &child) ==
           noErr;
}

// The resources folder of the application's bundle; false when it runs from no bundle.
bool BundleResourcesSpec(FSSpec& spec) {
    ProcessSerialNumber self{};
    FSRef bundle, contents, resources;
    FSCatalogInfo info;
    if (GetCurrentProcess(&self) != noErr || GetProcessBundleLocation(&self, &bundle) != noErr ||
        FSGetCatalogInfo(&bundle, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) != noErr ||
        (info.nodeFlags & kFSNodeIsDirectoryMask) == 0)
        return false;
    return ChildRef(bundle, u"Contents", contents) && ChildRef(contents, u"Resources", resources) &&
           FSGetCatalogInfo(&resources, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr) == noErr;
}

} // namespace

OSType CurrentApplicationSignature() {
    constexpr OSType kUnknownSignature = 0x3F3F3F3F; // '????'
    ProcessSerialNumber psn{};
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    if (GetCurrentProcess(&psn) != noErr || GetProcessInformation(&psn, &info) != noErr ||
        info.processSignature == 0)
        return kUnknownSignature;
    return info.processSignature;
}

void VSystem::LoadFonts() {
    FSSpec appSpec{};
    if (ApplicationFileSpec(appSpec)) ActivateFonts(appSpec);
    FSSpec resources{};
    if (BundleResourcesSpec(resources)) ActivateFonts(resources);
    FMFontFamilyIterator iterator{};
    if (FMCreateFontFamilyIterator(nullptr, nullptr, 0, &iterator) != noErr) return;
    FMFontFamily family = 0;
    while (FMGetNextFontFamily(&iterator, &family) == noErr) {
        Str255 quickDrawName{};
        if (FMGetFontFamilyName(family, quickDrawName) != noErr) continue;
        VStr<255> name;
        AssignMacText(name, quickDrawName);
        if (quickDrawName[0] > 0 && (quickDrawName[1] == '%' || quickDrawName[1] == '.')) {
            InsertFirst(fHiddenFontNames, name);
            InsertFirst(fHiddenFontNumbers, family);
            continue;
        }
        VStr<255> fullName;
        CFStringRef cfName = nullptr;
        const ATSFontFamilyRef atsFamily = ATSFontFamilyFindFromQuickDrawName(quickDrawName);
        if (atsFamily != kATSFontFamilyRefUnspecified &&
            ATSFontFamilyGetName(atsFamily, kATSOptionFlagsDefault, &cfName) == noErr && cfName) {
            fullName.FromCFString(cfName);
            CFRelease(cfName);
        }
        InsertFirst(fFontNames, name);
        InsertFirst(fFontFullNames, fullName);
        InsertFirst(fFontNumbers, family);
    }
    FMDisposeFontFamilyIterator(&iterator);
    SortGroup(fFontNames, {&fFontFullNames, &fFontNumbers});
    SortGroup(fHiddenFontNames, {&fHiddenFontNumbers});
}

int16_t VSystem::GetFontNumber(const VString& name) const {
    int32_t i = fFontNames.Find(&name, 1, true, kFindEqual);
    if (i > 0) return fFontNumbers.GetWord(i);
    i = fHiddenFontNames.Find(&name, 1, true, kFindEqual);
    if (i > 0) return fHiddenFontNumbers.GetWord(i);
    uint8_t pname[256] = {};
    ToMacPString(name, pname);
    int16_t number = 0;
    GetFNum(pname, &number);
    return number;
}

void VSystem::GetFontName(int16_t family, VString& name) const {
    if (family == systemFont)
        family = GetSysFont();
    else if (family == applFont)
        family = GetAppFont();
    for (int32_t i = 1; i <= fFontNumbers.GetCount(); ++i) {
        const VString* found = fFontNames.GetStringPtr(i);
        if (fFontNumbers.GetWord(i) == family && found) {
            name.FromString(*found);
            return;
        }
    }
    for (int32_t i = 1; i <= fHiddenFontNumbers.GetCount(); ++i) {
        const VString* found = fHiddenFontNames.GetStringPtr(i);
        if (fHiddenFontNumbers.GetWord(i) == family && found) {
            name.FromString(*found);
            return;
        }
    }
    Str255 pname{};
    ::GetFontName(family, pname);
    AssignMacText(name, pname);
}

int16_t VSystem::GetSystemFontSize() const {
    return GetDefFontSize();
}

bool ApplicationFileSpec(FSSpec& spec) {
    ProcessSerialNumber self{};
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    info.processAppSpec = &spec;
    return GetCurrentProcess(&self) == noErr && GetProcessInformation(&self, &info) == noErr;
}

// --- date, application, language, text input ---

void VSystem::GetDateTime(SystemDateTime& record) const {
    uint32_t seconds = 0;
    ::GetDateTime(&seconds);
    DateTimeRec d{};
    SecondsToDate(seconds, &d);
    record = SystemDateTime{d.year, d.month,  d.day,    static_cast<int16_t>(d.dayOfWeek - 1),
                            d.hour, d.minute, d.second, 0};
}

void VSystem::SelectLanguage(int32_t languageId) {
    if (gIntlManagerRoot) gIntlManagerRoot->SetCurrentLanguage(languageId, false);
}

void VSystem::ActivateTextInput(bool force) {
    if (force || !VTSMTEDoc::IsAnyActive()) fTextDocument.Activate();
}

void VSystem::DeactivateTextInput(bool force) {
    if (force || fTextDocument.IsActive()) fTextDocument.Deactivate();
}
