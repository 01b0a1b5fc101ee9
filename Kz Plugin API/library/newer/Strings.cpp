// Formats and evaluation by the host's text services, the texts travelling as UTF-16 in the
// Unicode area: no character set is applied and nothing is cut at 81 characters.
#include "NewerSupport.h"

namespace {

constexpr int32_t kFormatValueService = 47;
constexpr int32_t kEvaluateTextService = 61;

UnicodeEngineBlock FormatBlock(PA_VariableKind kind) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fParam1 = kind;
    return block;
}

// The host's text comes back in fUString.
void Format(UnicodeEngineBlock& block, PA_Unichar* result) {
    kzpa::Send(kFormatValueService, block);
    kzpa::TakeUnichars(block.fUString, result);
    sErrorCode = eER_NoErr;
}

UnicodeEngineBlock Evaluate(PA_VariableKind kind, const PA_Unichar* text) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fParam1 = kind;
    kzpa::PutUnichars(text, block.fUString);
    kzpa::Send(kEvaluateTextService, block);
    sErrorCode = eER_NoErr;
    return block;
}

} // namespace

void PA_FormatString(const PA_Unichar* string, const PA_Unichar* format, PA_Unichar* result) {
    UnicodeEngineBlock block = FormatBlock(eVK_StringField);
    kzpa::PutUnichars(format, block.fUName);
    kzpa::PutUnichars(string, block.fUString);
    Format(block, result);
}

void PA_FormatReal(double value, const PA_Unichar* format, PA_Unichar* result) {
    UnicodeEngineBlock block = FormatBlock(eVK_Real);
    block.fBlock.fReal = value;
    kzpa::PutUnichars(format, block.fUString);
    Format(block, result);
}

void PA_FormatLongint(int32_t value, const PA_Unichar* format, PA_Unichar* result) {
    UnicodeEngineBlock block = FormatBlock(eVK_Longint);
    block.fBlock.fLongint = value;
    kzpa::PutUnichars(format, block.fUString);
    Format(block, result);
}

void PA_FormatDate(int16_t day, int16_t month, int16_t year, int16_t format, PA_Unichar* result) {
    UnicodeEngineBlock block = FormatBlock(eVK_Date);
    block.fBlock.fParam2 = format;
    block.fBlock.fDate = PA_Date{day, month, year};
    Format(block, result);
}

void PA_FormatTime(int32_t time, int16_t format, PA_Unichar* result) {
    UnicodeEngineBlock block = FormatBlock(eVK_Time);
    block.fBlock.fParam2 = format;
    block.fBlock.fLongint = time;
    Format(block, result);
}

double PA_EvalReal(const PA_Unichar* text) {
    return Evaluate(eVK_Real, text).fBlock.fReal;
}

int32_t PA_EvalLongint(const PA_Unichar* text) {
    return Evaluate(eVK_Longint, text).fBlock.fLongint;
}

void PA_EvalDate(const PA_Unichar* text, int16_t* day, int16_t* month, int16_t* year) {
    const UnicodeEngineBlock block = Evaluate(eVK_Date, text);
    if (day) *day = block.fBlock.fDate.fDay;
    if (month) *month = block.fBlock.fDate.fMonth;
    if (year) *year = block.fBlock.fDate.fYear;
}

int32_t PA_EvalTime(const PA_Unichar* text) {
    return Evaluate(eVK_Time, text).fBlock.fLongint;
}
