// Value formatting and evaluation, and the environment services that the framework's bridge
// and plug-ins need: the next window's kind, host folders and their paths, the application's
// path, the spell-check binding and variable names.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "commands/FoldersPaths.h"
#include "dbfiles/SpecialFolders.h"
#include "language/NumberTexts.h"
#include "language/ValueConversions.h"
#include "pluginhost/SelectorHandlers.h"
#include "shell/helpers/TextComparison.h"
#include "shell/windows/WindowTable.h"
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
};
// The kind the next registered window takes, by window level 0 to 11.
constexpr WindowLevel kWindowLevels[] = {{0}, {1}, {3}, {4}, {4}, {4},
                                         {5}, {2}, {7}, {8}, {6}, {9}};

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

// No spell-check kit is part of this application: the binding is always empty.
void SpellerBindingOp(EngineBlock& block) {
    block.fHandle = nullptr;
    block.fParam1 = 0;
    block.fParam2 = 0;
}

void SameVariableNameOp(EngineBlock& block) {
    Str255 first;
    Str255 second;
    std::memcpy(first, block.fName, sizeof block.fName);
    StringField(block, second);
    block.fParam1 =
        block.fManyToOne == block.fOneToMany && CompareNameStrings(first, second) == kCompareEqual
            ? 1
            : 0;
}
