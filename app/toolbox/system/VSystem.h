// The toolbox's window on the running system: version, screens, clock, clicks, keys and
// mouse, serial ports, fonts, date and time, text settings, the application's own file and
// the map between the environment's document types, Mac file types and file-name extensions.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>
#include <kzmac/QDDevices.h>

#include <cstdint>

#include "toolbox/core/SystemTextSettings.h"
#include "toolbox/core/VArrayString.h"
#include "toolbox/core/VObject.h"
#include "toolbox/core/VShape.h"
#include "toolbox/core/VTypedArrays.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/SystemVersion.h"
#include "toolbox/system/VTSMTEDoc.h"

class VClic;
class VFile;
class VFileDialogFilter;
class VString;
template <typename T> class VListOf;

// The type that stands for every document type, Mac type and extension.
constexpr OSType kAnyFileType = 0x3F3F3F3F; // '????'
constexpr OSType kMacTypeText = 0x54455854; // 'TEXT'

// The application's file-type maps and the items of its false and true words.
constexpr ResType kResTypeFileTypeMap = 0x464D4150; // 'FMAP'
constexpr int32_t kFileTypeMapEntrySize = 14;
constexpr uint8_t kFileTypeMapStationery = 0x80;
constexpr int16_t kBooleanTextList = 9003;
constexpr int16_t kBooleanTextFalseItem = 1;
constexpr int16_t kBooleanTextTrueItem = 2;

// The system's text settings and the offsets of its fields.
constexpr ResType kResTypeIntlSettings = 0x69746C30; // 'itl0'
constexpr int16_t kIntlSettingsId = 0;
constexpr int32_t kItl0Decimal = 0;
constexpr int32_t kItl0Thousands = 1;
constexpr int32_t kItl0DateOrder = 7;
constexpr int32_t kItl0DateSeparator = 9;
constexpr int32_t kItl0TimeCycle = 10;
constexpr int32_t kItl0Morning = 12;
constexpr int32_t kItl0Evening = 16;
constexpr int32_t kItl0SuffixBytes = 4;
constexpr int32_t kItl0TimeSeparator = 20;
constexpr int32_t kItl0MinimumSize = 21;
constexpr uint8_t kTimeCycle24 = 0;
constexpr uint8_t kTimeCycle12Zero = 1;

// Click counting: the position of no click yet, and how far apart two clicks of one series
// may lie.
constexpr int32_t kNoClickPosition = -32000;
constexpr int32_t kClickSlop = 3;

constexpr int16_t kDefaultMenuBarHeight = 18;
// Ticks the mouse rests before a help tag shows.
constexpr uint32_t kHelpTagDelayTicks = 30;

// Selectors of GetMachineInfoString.
enum : int32_t {
    kMachineInfoSystemName = 0,
    kMachineInfoComputerName = 1,
    kMachineInfoRelease = 2,
    kMachineInfoVersion = 3,
    kMachineInfoNodeName = 4,
    kMachineInfoLoginName = 5,
};

// Key codes of the modifier keys that the key queries test.
constexpr uint8_t kKeyCodeCommand = 55;
constexpr uint8_t kKeyCodeShift = 56;
constexpr uint8_t kKeyCodeOption = 58;

// The local date and time, each field signed 16-bit; the last one is always 0.
struct SystemDateTime {
    int16_t year;
    int16_t month; // 1-12
    int16_t day;
    int16_t dayOfWeek; // 0 = Sunday
    int16_t hour;
    int16_t minute;
    int16_t second;
    int16_t milliseconds;
};
static_assert(sizeof(SystemDateTime) == 16, "SystemDateTime");

// The host's physical memory in bytes, at most 0xFFFFFFFF; 0 when the system cannot say.
uint32_t GetPhysicalMemorySize();
// The running application's signature, the creator of the files it makes; '????' when the
// process has none.
OSType CurrentApplicationSignature();
// Fills the length-byte string (cleared first); unknown selectors leave it empty.
void GetMachineInfoString(int32_t selector, uint8_t* pstr);
// Removes everything from the last "." on.
void StripFileExtension(VString& name);
// The running application's own file; false when the process cannot tell.
bool ApplicationFileSpec(FSSpec& spec);

uint32_t GetSystemTicks();
uint32_t GetDoubleClickTime();
bool IsShiftKeyDown();
bool IsCommandKeyDown();
bool IsOptionKeyDown();
bool IsMouseButtonDown(bool track);
// As IsMouseButtonDown, false while Control is held.
bool IsPlainMouseDown(bool track);
// As IsMouseButtonDown, true only while Control is held.
bool IsControlMouseDown(bool track);
// The framework's still-down test: false while Control is held; with track on Mac OS X the
// plain tracking answer, with track before it the system's StillDown, without track Button.
bool IsMouseStillDown(bool track);
void GetGlobalMousePosition(int32_t& h, int32_t& v);

class VSystem : public VObject {
public:
    VSystem();
    ~VSystem() override;
    VSystem(const VSystem&) = delete;
    VSystem& operator=(const VSystem&) = delete;

    // File-type map. Types "????" answer "????" (false for the stationery test); types the
    // map does not hold answer 0.
    void LoadFileTypeMap();
    bool IsKnownType(OSType type) const;
    OSType GetMacTypeOfType(OSType type) const;
    OSType GetExtensionOfType(OSType type) const;
    OSType GetTypeOfExtension(OSType extension) const;
    bool IsStationeryType(OSType type) const;
    // fileName may be null.
    OSType GetTypeOfMacFile(OSType macType, bool stationery, const VString* fileName) const;
    // The 1-based index of the type's mapping, the new one when it had none (0 without memory).
    int32_t AddTypeMapping(OSType type, OSType extension, OSType macType);
    OSType AddTypeForMacType(OSType macType);
    OSType AddTypeForExtension(OSType extension);
    void RemoveTypeMapping(OSType type);
    int32_t CountTypeMappings() const { return fDocumentTypes.GetCount(); }
    // The normalized code of the name's extension (at most four characters), 0 without one.
    static OSType GetExtensionCode(const VString& fileName);
    static void NormalizeExtensionCode(OSType& code);

    // Screens.
    int16_t GetMenuBarHeight(bool forceDefault) const;
    void GetMainScreenBounds(VRect& bounds) const;
    // With a point, the bounds of the active screen holding it (empty when none does);
    // without, the bounds of the whole desktop.
    VRect GetScreenBounds(const VPoint* point) const;
    GDHandle GetBestScreenForRect(const VRect& rect) const;
    // The width and height of GetScreenBounds: of the whole desktop without a point, of the
    // active screen holding the point (0 when none does) with one.
    int32_t GetScreenWidthAt(const VPoint* point) const;
    int32_t GetScreenHeightAt(const VPoint* point) const;
    uint32_t GetHelpTagDelay() const { return kHelpTagDelayTicks; }

    // Clicks: the count of the click (1 single, 2 double …), 0 for a release.
    int16_t CountClicks(const VClic& click); // defined with the click record
    int16_t CountClickAt(int32_t x, int32_t y, uint32_t tick, bool released);

    // Clears both arrays, then lists the serial ports; false when the system cannot be asked.
    bool GetSerialPorts(VArrayLong& numbers, VArrayString& paths) const;

    // Fonts.
    void LoadFonts();
    VArrayString* GetFontNames() { return &fFontNames; }
    VArrayString* GetFontFullNames() { return &fFontFullNames; }
    int16_t GetFontNumber(const VString& name) const;
    void GetFontName(int16_t family, VString& name) const;
    int16_t GetSystemFontSize() const;

    void GetDateTime(SystemDateTime& record) const;
    void GetBooleanText(VString& text, bool value);
    // A new file object on the running application's file (the caller's), or null.
    VFile* GetApplicationFile() const;
    void SelectLanguage(int32_t languageId);

    // The open and save dialogs; a new file (the caller's) or null. list may be null.
    VFile* AskFileToOpen(VFileDialogFilter* settings, VListOf<VFile*>* list);
    VFile* AskFileToSave(const VString& defaultName, VFileDialogFilter* settings);

    void ActivateTextInput(bool force);
    void DeactivateTextInput(bool force);

    // Text settings read from the system.
    void LoadIntlSettings();
    UniChar GetDecimalSeparator() const { return fDecimalSeparator; }
    UniChar GetThousandsSeparator() const { return fThousandsSeparator; }
    UniChar GetDateSeparator() const { return fDateSeparator; }
    UniChar GetTimeSeparator() const { return fTimeSeparator; }
    const VString& GetMorningSuffix() const { return fMorningSuffix; }
    const VString& GetEveningSuffix() const { return fEveningSuffix; }
    bool IsTwelveHourCycle() const { return fTimeCycleNot24 != 0; }
    bool IsTimeCycleNotZeroBased() const { return fTimeCycleNot12Zero != 0; }
    int32_t GetDateOrder() const { return fDateOrder; }
    bool HasQuickTime() const { return fHasQuickTime != 0; }
    VTSMTEDoc& GetTextServicesDocument() { return fTextDocument; }

private:
    int32_t IndexOfType(OSType type) const;
    int32_t AppendMapping(OSType type, OSType macType, OSType extension, bool stationery);
    OSType NewDocumentType() const;
    void InstallTextSettings(uint8_t decimal, uint8_t thousands, uint8_t date, uint8_t time);
    static void BooleanWordOfInstalled(bool value, uint8_t* word);

    VArrayLong fDocumentTypes;
    VArrayLong fMacTypes;
    VArrayLong fExtensions;
    VArrayBoolean fStationery;

    VArrayString fFontNames;
    VArrayString fFontFullNames;
    VArrayString fHiddenFontNames;
    VArrayWord fFontNumbers;
    VArrayWord fHiddenFontNumbers;

    int32_t fLastClickX = kNoClickPosition;
    int32_t fLastClickY = kNoClickPosition;
    uint32_t fLastClickTime = 0;
    int32_t fClickCount = 0;

    UniChar fDecimalSeparator = '.';
    UniChar fThousandsSeparator = ',';
    UniChar fDateSeparator = '/';
    UniChar fTimeSeparator = ':';
    VStr<8> fMorningSuffix;
    VStr<8> fEveningSuffix;
    VStr<15> fFalseWord;
    VStr<15> fTrueWord;
    uint8_t fTimeCycleNot24 = 1;
    uint8_t fTimeCycleNot12Zero = 1;
    int32_t fDateOrder = kDateOrderMDY;
    uint8_t fHasQuickTime = 0;
    VTSMTEDoc fTextDocument;

    // The Mac-set forms that the text conversions read while these settings are installed.
    SystemTextSettings fTextSettings{};
    uint8_t fMorningText[kItl0SuffixBytes + 2] = {};
    uint8_t fEveningText[kItl0SuffixBytes + 2] = {};
};

// The one instance, from the toolbox start-up to its shut-down; null outside.
extern VSystem* gSystem;
