// Formats, evaluation and comparison of texts by the host's own text services, and the host's
// filter settings.
#include <cstring>

#include "LibraryState.h"

namespace {

enum Service : int32_t {
    kExportFilter = 24,
    kImportFilter = 25,
    kFormatValue = 47,
    kCompareTexts = 60,
    kEvaluateText = 61,
};

// The longest string fString carries.
constexpr uint8_t kShortStringMax = 81;

#ifndef KZ_PLUGIN_API_NEWER
// A string of the user's into a length-byte Mac string of at most `max` characters.
void FromUserCut(const char* source, uint8_t* dest, uint8_t max) {
    uint8_t converted[256] = {0};
    if (source) FromUserString(source, converted);
    if (converted[0] > max) converted[0] = max;
    std::memcpy(dest, converted, size_t{converted[0]} + 1);
}

// Sends the format request; the host's text in fString comes back in the user's form.
void Format(EngineBlock& block, char* result) {
    kzpa::Send(kFormatValue, block);
    uint8_t text[256] = {0};
    std::memcpy(text, block.fString, sizeof block.fString);
    if (text[0] > kShortStringMax) text[0] = kShortStringMax;
    if (result) ToUserString(text, result);
    sErrorCode = eER_NoErr;
}

EngineBlock FormatBlock(PA_VariableKind kind) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = kind;
    return block;
}

// The evaluation request for a text as a value of the kind.
EngineBlock Evaluate(PA_VariableKind kind, const char* text) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = kind;
    FromUserCut(text, block.fString, kShortStringMax);
    kzpa::Send(kEvaluateText, block);
    sErrorCode = eER_NoErr;
    return block;
}
#endif

void* FilterOf(int32_t service) {
    EngineBlock block = kzpa::NewBlock();
    block.fHandle = nullptr;
    kzpa::Send(service, block);
    sErrorCode = eER_NoErr;
    return reinterpret_cast<void*>(block.fHandle);
}

} // namespace

#ifndef KZ_PLUGIN_API_NEWER
// The host takes the value in fName and the format in fString.
void PA_FormatString(char* string, char* format, char* result) {
    EngineBlock block = FormatBlock(eVK_StringField);
    FromUserCut(string, block.fName, 255);
    FromUserCut(format, block.fString, kShortStringMax);
    Format(block, result);
}

void PA_FormatReal(double value, char* format, char* result) {
    EngineBlock block = FormatBlock(eVK_Real);
    block.fReal = value;
    FromUserCut(format, block.fString, kShortStringMax);
    Format(block, result);
}

void PA_FormatLongint(int32_t value, char* format, char* result) {
    EngineBlock block = FormatBlock(eVK_Longint);
    block.fLongint = value;
    FromUserCut(format, block.fString, kShortStringMax);
    Format(block, result);
}

void PA_FormatDate(int16_t day, int16_t month, int16_t year, int16_t format, char* result) {
    EngineBlock block = FormatBlock(eVK_Date);
    block.fParam2 = format;
    block.fDate = PA_Date{day, month, year};
    Format(block, result);
}

void PA_FormatTime(int32_t time, int16_t format, char* result) {
    EngineBlock block = FormatBlock(eVK_Time);
    block.fParam2 = format;
    block.fLongint = time;
    Format(block, result);
}

double PA_EvalReal(char* text) {
    return Evaluate(eVK_Real, text).fReal;
}

int32_t PA_EvalLongint(char* text) {
    return Evaluate(eVK_Longint, text).fLongint;
}

void PA_EvalDate(char* text, int16_t* day, int16_t* month, int16_t* year) {
    const EngineBlock block = Evaluate(eVK_Date, text);
    if (day) *day = block.fDate.fDay;
    if (month) *month = block.fDate.fMonth;
    if (year) *year = block.fDate.fYear;
}

int32_t PA_EvalTime(char* text) {
    return Evaluate(eVK_Time, text).fLongint;
}

// With the Mac set the host reads the texts in place; with any other both become Mac text
// handles first, locked for the call.
char PA_CompareStrings(char* text1, int32_t len1, char* text2, int32_t len2, char diacritic) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = 0;
    sErrorCode = eER_NoErr;
    PA_Handle first = nullptr;
    PA_Handle second = nullptr;
    const bool converted = sUserCharSet != eCS_Macintosh;
    if (!converted) {
        block.fParam1 = reinterpret_cast<intptr_t>(text1);
        block.fParam2 = reinterpret_cast<intptr_t>(text2);
    } else {
        first = FromUserText(text1, &len1);
        second = FromUserText(text2, &len2);
        if (!first || !second) {
            if (first) PA_DisposeHandle(first);
            if (second) PA_DisposeHandle(second);
            first = second = nullptr;
            sErrorCode = eER_NotEnoughMemory;
        } else {
            block.fParam1 = reinterpret_cast<intptr_t>(PA_LockHandle(first));
            block.fParam2 = reinterpret_cast<intptr_t>(PA_LockHandle(second));
        }
    }
    block.fParam3 = diacritic != 0 ? -intptr_t{len1} : intptr_t{len1};
    block.fParam4 = len2;
    if (sErrorCode == eER_NoErr) kzpa::SendKeepError(kCompareTexts, block);
    if (first && second) {
        const int16_t error = sErrorCode;
        PA_UnlockHandle(first);
        PA_UnlockHandle(second);
        PA_DisposeHandle(first);
        PA_DisposeHandle(second);
        sErrorCode = error;
    }
    return static_cast<char>(static_cast<signed char>(block.fParam1 & 0xFF));
}
#endif

void* PA_GetExportFilter() {
    return FilterOf(kExportFilter);
}

void* PA_GetImportFilter() {
    return FilterOf(kImportFilter);
}
