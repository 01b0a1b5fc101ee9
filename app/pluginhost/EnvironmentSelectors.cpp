// Value formatting and evaluation, and the environment services that the framework's bridge
// and plug-ins need: the next window's kind, host folders and their paths, the application's
// path, the spell-check binding and variable names; the feature query, the Edit menu's states,
// the language's short texts and URLs handed to the system's opener; the preferences resource
// file, and the resizing of a live variable's array.
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "commands/FoldersPaths.h"
#include "dbfiles/PreferenceResources.h"
#include "dbfiles/SpecialFolders.h"
#include "language/ArrayElements.h"
#include "language/CompiledMode.h"
#include "language/NumberTexts.h"
#include "language/ValueConversions.h"
#include "language/VariableTables.h"
#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/SelectorHandlers.h"
#include "pluginhost/SpellerBinding.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/helpers/TextComparison.h"
#include "shell/helpers/URLOpening.h"
#include "shell/windows/ProcessMenus.h"
#include "shell/windows/WindowTable.h"
#include "storage/StorageErrors.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VFolder.h"

namespace {

// Value kinds of the format and evaluation requests, in fParam1.
constexpr uint8_t kValueKindAlpha = 0;
constexpr uint8_t kValueKindReal = 1;
constexpr uint8_t kValueKindDate = 4;
constexpr uint8_t kValueKindInteger = 8;
constexpr uint8_t kValueKindLongint = 9;
constexpr uint8_t kValueKindTime = 11;
// No value: the numeric display format applied to an empty text.
constexpr uint8_t kValueKindFormatOnly = 25;
// Date format 4 of a format request is shown as format 7.
constexpr int32_t kDateFormatShortLegacy = 4;
constexpr int32_t kDateFormatShortTakenFor = 7;

// The longest text of fString after its length byte.
constexpr uint8_t kStringFieldMax = sizeof(EngineBlock::fString) - 1;
// The longest value and result texts of a format request.
constexpr uint8_t kFormattedTextMax = 80;
// The longest folder path that fName carries.
constexpr int32_t kFolderPathMax = 247;
// fParam3 of a folder path request that names its folder by the plug-in API's selector; without
// it the request asks for the active folder.
constexpr intptr_t kFolderBySelector = 0x474B7A46; // 'GKzF'

// fString as a length-byte string in a 256-byte buffer, never read past the field.
void StringField(const EngineBlock& block, Str255 text) {
    std::memset(text, 0, 256);
    const uint8_t n = std::min(block.fString[0], kStringFieldMax);
    text[0] = n;
    std::memcpy(text + 1, block.fString + 1, n);
}

// A length-byte text into fString, cut to what the field holds.
void SetStringField(EngineBlock& block, const uint8_t* text) {
    const uint8_t n = std::min(text[0], kStringFieldMax);
    block.fString[0] = n;
    std::memcpy(block.fString + 1, text + 1, n);
}

struct WindowLevel {
    int32_t kind;
    NextWindowFlags flags;
};
// The kind the next registered window takes, by window level 0 to 11, and the flags beside it.
constexpr WindowLevel kWindowLevels[] = {
    {0, {}}, {1, {}}, {3, {true, false}}, {4, {}}, {4, {}}, {4, {}},
    {5, {}}, {2, {}}, {7, {true, true}},  {8, {}}, {6, {}}, {9, {}}};

// The feature query's codes: the size of a real, and the one code that is refused with an
// answer.
constexpr int32_t kFeatureReal = 0x7265616C; // 'real'
constexpr int32_t kFeatureReel = 0x7265656C; // 'reel'
constexpr int32_t kFeaturePass = 0x70617373; // 'pass'
constexpr int16_t kRealSize = 8;

// The Edit commands of 307, by the bit of fParam1 that enables each.
struct EditCommandBit {
    int32_t bit;
    int command;
};
constexpr EditCommandBit kEditCommandBits[] = {{1, 17},  {2, 31},  {4, 18}, {8, 19},
                                               {16, 20}, {32, 21}, {64, 22}};

// The language texts of 505: items of the symbol lists, and the decimal separator last.
constexpr int16_t kSymbolTexts = 104;
constexpr int16_t kMoreSymbolTexts = 404;
constexpr intptr_t kLanguageTextFirst = 1;
constexpr intptr_t kLanguageTextFromMore = 32;
constexpr intptr_t kMoreTextsFirst = 40;
constexpr intptr_t kMoreTextsLast = 46;
constexpr intptr_t kDecimalSeparatorText = 47;
// Item 32 of the texts is item 8 of the second list.
constexpr int16_t kMoreTextOfItem32 = 8;

// A URL handed over in that form is not opened.
constexpr intptr_t kURLByDescriptor = 0x55524C20;   // 'URL '
constexpr intptr_t kSpellerByLanguage = 0x55534944; // 'USID'
constexpr intptr_t kSpellerOnlyReport = -1;

} // namespace

void FormatValueOp(EngineBlock& block) {
    Str255 format;
    StringField(block, format);
    // Room for the real's bytes that follow a real's text.
    uint8_t text[256 + kCarriedRealSize] = {};
    double number = 0;
    bool numeric = true;
    const uint8_t kind = static_cast<uint8_t>(block.fParam1);
    switch (kind) {
    case kValueKindAlpha:
        text[0] = std::min(block.fName[0], kFormattedTextMax);
        std::memcpy(text + 1, block.fName + 1, text[0]);
        if (format[0]) ApplyAlphaDisplayFormat(text, format);
        numeric = false;
        break;
    case kValueKindReal:
        number = block.fReal;
        RealToText(&number, text);
        break;
    case kValueKindDate: {
        const int32_t dateFormat = block.fParam2 == kDateFormatShortLegacy
                                       ? kDateFormatShortTakenFor
                                       : static_cast<int32_t>(block.fParam2);
        DateToText(DateRecord{block.fDate.fDay, block.fDate.fMonth, block.fDate.fYear}, text,
                   dateFormat);
        numeric = false;
        break;
    }
    case kValueKindInteger:
        number = block.fShort;
        NumberToPString(block.fShort, text);
        break;
    case kValueKindLongint:
        number = block.fLongint;
        NumberToPString(block.fLongint, text);
        break;
    case kValueKindTime:
        TimeToText(block.fLongint, text, static_cast<int32_t>(block.fParam2));
        numeric = false;
        break;
    case kValueKindFormatOnly:
        break;
    default:
        block.fError = eER_CallNotImplemented;
        return;
    }
    if (numeric && format[0])
        ApplyNumericDisplayFormat(text, format, kind == kValueKindFormatOnly ? nullptr : &number);
    text[0] = std::min(text[0], kFormattedTextMax);
    SetStringField(block, text);
}

void EvaluateTextOp(EngineBlock& block) {
    Str255 text;
    StringField(block, text);
    switch (static_cast<uint8_t>(block.fParam1)) {
    case kValueKindReal:
        block.fReal = TextToReal(text, nullptr);
        break;
    case kValueKindDate: {
        DateRecord date{};
        TextToDate(text, &date);
        block.fDate = PA_Date{date.day, date.month, date.year};
        break;
    }
    case kValueKindInteger:
        block.fShort = static_cast<int16_t>(PStringToLong(text));
        break;
    case kValueKindLongint:
        block.fLongint = PStringToLong(text);
        break;
    case kValueKindTime: {
        int32_t seconds = 0;
        TextToTime(text, &seconds);
        block.fLongint = seconds;
        break;
    }
    default:
        break;
    }
}

void NextWindowKindOp(EngineBlock& block) {
    if (block.fParam1 < 0 || block.fParam1 >= static_cast<int32_t>(std::size(kWindowLevels)))
        return;
    SetNextWindowKind(kWindowLevels[block.fParam1].kind);
    SetNextWindowFlags(kWindowLevels[block.fParam1].flags);
}

void FeatureQueryOp(EngineBlock& block) {
    if (block.fLongint == kFeatureReal || block.fLongint == kFeatureReel) {
        block.fShort = kRealSize;
        return;
    }
    if (block.fLongint == kFeaturePass) block.fShort = 0;
    block.fError = eER_UnknownGestaltSelector;
}

void UpdateEditMenuOp(EngineBlock& block) {
    int8_t flags[kStandardActionCount];
    std::fill(std::begin(flags), std::end(flags), kStandardActionUnchanged);
    for (const EditCommandBit& e : kEditCommandBits)
        flags[e.command] = (block.fParam1 & e.bit) ? kStandardActionEnable : 0;
    SetStandardActionFlags(flags);
}

void LanguageTextOp(EngineBlock& block) {
    const intptr_t index = block.fParam1;
    Str255 text = {0};
    if (index == kDecimalSeparatorText) {
        text[0] = 1;
        text[1] = gDecimalSeparator;
    } else if (index == kLanguageTextFromMore) {
        GetIndStringCached(text, kMoreSymbolTexts, kMoreTextOfItem32);
    } else if (index >= kMoreTextsFirst && index <= kMoreTextsLast) {
        GetIndStringCached(text, kMoreSymbolTexts,
                           static_cast<int16_t>(index - kMoreTextsFirst + 1));
    } else if (index >= kLanguageTextFirst && index < kMoreTextsFirst) {
        GetIndStringCached(text, kSymbolTexts, static_cast<int16_t>(index));
    } else {
        block.fError = eER_CallNotImplemented;
        return;
    }
    CopyPString(block.fName, sizeof block.fName, text);
}

void OpenURLOp(EngineBlock& block) {
    Handle url = LiveHandleOf(block.fHandle);
    if (!url || block.fParam1 == kURLByDescriptor) return;
    // A zero-terminated copy: the plug-in's handle stays as it gave it.
    const Size size = GetHandleSize(url);
    Handle copy = NewHandle(size + 1);
    if (!copy) return;
    std::memcpy(*copy, *url, static_cast<size_t>(size));
    (*copy)[size] = 0;
    OpenURLText(*copy);
    DisposeHandle(copy);
}

void HostFolderOp(EngineBlock& block) {
    block.fHandle = nullptr;
    if (block.fParam1 < 0 || block.fParam1 > INT32_MAX) return;
    VFolder* folder = GetFolderOfKind(static_cast<int32_t>(block.fParam1), block.fParam2 != 0);
    if (!folder) return;
    VText path;
    folder->GetFullPath(path);
    path.ToPString(block.fName, kFolderPathMax, kCharSetMac);
    // The caller owns the folder object and deletes it.
    block.fHandle = reinterpret_cast<PA_Handle>(folder);
}

void HostFolderPathOp(EngineBlock& block) {
    if (block.fParam3 != kFolderBySelector) {
        GetFolderPathOfKind(block.fName, kFolderKindAppData, false, false);
        return;
    }
    if (block.fParam1 < kHostFolderActive || block.fParam1 > kHostFolderStructurePosix) return;
    GetHostFolderPath(block.fName, static_cast<int32_t>(block.fParam1), block.fParam2 == 1);
}

void ApplicationPathOp(EngineBlock& block) {
    GetApplicationPath(block.fName);
}

// 'USID' with -1 only reports; 'USID' with another language than 0 asks for that one; anything
// else asks for the default language. The kit is loaded only when none is.
void SpellerBindingOp(EngineBlock& block) {
    const bool byLanguage = block.fParam1 == kSpellerByLanguage;
    if (!byLanguage || block.fParam3 != kSpellerOnlyReport) {
        const int32_t language = byLanguage && block.fParam3 != 0
                                     ? static_cast<int32_t>(block.fParam3)
                                     : DefaultSpellLanguage();
        LoadSpellKit(language);
    }
    const SpellerBinding& binding = CurrentSpellerBinding();
    block.fHandle = reinterpret_cast<PA_Handle>(binding.kit);
    block.fParam1 = static_cast<intptr_t>(binding.speller);
    block.fParam2 = binding.dictionary;
    block.fParam3 = binding.language;
}

namespace {

// A compiled variable reference's payload: the 32-bit storage reference of a pointer, else the
// length-byte name.
int32_t ReferencePayloadSize(const ValueCell& cell) {
    return cell.fFiller == kCompiledRefPointer ? 4 : cell.uValue.fBytes[0] + 1;
}

// The kind of a name that is an interprocess variable's.
constexpr uint8_t kNameKindInterprocess = 2;

// While compiled code runs, two names are the same variable when they resolve to the same
// reference, each as an interprocess variable when its kind says so; a name the compiled code
// does not know is no variable.
bool SameCompiledVariable(const uint8_t* first, uint8_t firstKind, const uint8_t* second,
                          uint8_t secondKind) {
    ValueCell a;
    ValueCell b;
    if (!ResolveCompiledVariable(first, &a, false, firstKind == kNameKindInterprocess) ||
        !ResolveCompiledVariable(second, &b, false, secondKind == kNameKindInterprocess))
        return false;
    return a.fFiller == b.fFiller && ReferencePayloadSize(a) == ReferencePayloadSize(b) &&
           std::memcmp(a.uValue.fBytes, b.uValue.fBytes, size_t(ReferencePayloadSize(a))) == 0;
}

} // namespace

void SameVariableNameOp(EngineBlock& block) {
    Str255 first;
    Str255 second;
    std::memcpy(first, block.fName, sizeof block.fName);
    StringField(block, second);
    if (IsCompiledMode()) {
        block.fParam1 =
            SameCompiledVariable(first, block.fManyToOne, second, block.fOneToMany) ? 1 : 0;
        return;
    }
    block.fParam1 =
        block.fManyToOne == block.fOneToMany && CompareNameStrings(first, second) == kCompareEqual
            ? 1
            : 0;
}

void CompareTextsOp(EngineBlock& block) {
    const auto* first = reinterpret_cast<const void*>(block.fParam1);
    const auto* second = reinterpret_cast<const void*>(block.fParam2);
    // A negated first length asks for case and diacritics to count.
    const bool exact = block.fParam3 < 0;
    const int64_t firstLength = exact ? -int64_t{block.fParam3} : int64_t{block.fParam3};
    const int64_t secondLength = block.fParam4;
    if (firstLength > INT16_MAX || secondLength < 0 || secondLength > INT16_MAX ||
        (!first && firstLength > 0) || (!second && secondLength > 0)) {
        block.fError = kErrBadRecordAddress;
        return;
    }
    // An empty text may come without an address.
    static const uint8_t kEmpty = 0;
    block.fParam1 = CompareTextsWithSortOrder(
        first ? first : &kEmpty, second ? second : &kEmpty, static_cast<int16_t>(firstLength),
        static_cast<int16_t>(secondLength), exact ? kCompareModeSort : kCompareModeLanguage);
}

void PrefsResFileOp(EngineBlock& block) {
    if (block.fManyToOne == 0) {
        EndPrefsResFile();
        return;
    }
    block.fParam1 = 0;
    if (!BeginPrefsResFile(fsRdWrPerm)) return;
    const int16_t ref = PrefsResFileRef();
    UseResFile(ref);
    block.fParam1 = ref;
}

void ResizeValueCellOp(EngineBlock& block) {
    // Only the cell of a live variable is resized: any other address is never followed.
    Handle record = FindVariableRecordOfCell(reinterpret_cast<const void*>(block.fParam1));
    if (!record) {
        block.fError = eER_CallNotImplemented;
        return;
    }
    ValueCell cell;
    ReadVariableRecord(record, &cell);
    const auto requested = static_cast<ValueKind>(static_cast<uint8_t>(block.fParam2));
    const ValueKind kind = requested == ValueKind::kUndefined ? cell.fType : requested;
    const int32_t count = static_cast<int32_t>(block.fParam3);
    const int16_t width = static_cast<int16_t>(block.fParam4);
    gLastError = noErr;
    if (!ResizeArrayValue(cell, kind, count, true, width, false)) {
        block.fError = gLastError != noErr ? gLastError : int16_t(eER_CallNotImplemented);
        return;
    }
    if (!StoreVariableValue(record, &cell, true)) block.fError = memFullErr;
}
