// The scalars as text and the scalar operations that need the engine.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "toolbox/core/LanguageServices.h"
#include "toolbox/core/VDate.h"
#include "toolbox/core/VEngineServices.h"
#include "toolbox/core/VPointer.h"
#include "toolbox/core/VScalar.h"
#include "toolbox/core/VString.h"

namespace {

// A null format leaves the text as the conversion made it, so callers can pass their own format
// argument straight through.
void ApplyNumeric(VString* target, const VString* format) {
    if (format) target->ApplyNumericFormat(*format);
}

// Times and dates are formatted by number rather than by pattern: the number is read from the
// format string's current element, and a null format gives 0.
int32_t FormatNumber(const VString* format) {
    return format ? format->GetLong(kCurrentElement) : 0;
}

// A copy of a block's name whose length byte cannot reach past the name field.
void CopyName(const uint8_t* name, uint8_t* copy) {
    // A length byte of kPointerNameSize or more is cut to kPointerNameSize - 1, so the length byte
    // and the characters after it fit the copy exactly at most. Bytes of the copy beyond the name
    // are left unset.
    uint8_t length = name[0] < kPointerNameSize ? name[0] : kPointerNameSize - 1;
    copy[0] = length;
    std::memcpy(copy + 1, name + 1, length);
}

} // namespace

void VBoolInMem::GetFormattedString(VString* target, const VString* format, int32_t) const {
    if (!target) return;
    target->FromBoolean(Value(), kCurrentElement);
    if (format) target->ApplyAlphaFormat(*format);
}

void VWordInMem::GetFormattedString(VString* target, const VString* format, int32_t) const {
    if (!target) return;
    target->FromWord(Value(), kCurrentElement);
    ApplyNumeric(target, format);
}

void VLongInMem::GetFormattedString(VString* target, const VString* format, int32_t) const {
    if (!target) return;
    target->FromLong(Value(), kCurrentElement);
    ApplyNumeric(target, format);
}

void VRealInMem::GetFormattedString(VString* target, const VString* format, int32_t) const {
    if (!target) return;
    double value = Value();
    uint8_t text[256] = {0};
    // NaN skips the conversion; the zeroed buffer then reads as a Pascal string of length 0, so
    // the target gets an empty text.
    if (!std::isnan(value)) LanguageServices().RealToText(&value, text, 0);
    target->FromMacPString(text);
    ApplyNumeric(target, format);
}

void VHourInMem::GetFormattedString(VString* target, const VString* format, int32_t) const {
    if (target) target->SetTimeText(Value(), FormatNumber(format));
}

void VDateInMem::GetFormattedString(VString* target, const VString* format, int32_t) const {
    if (target) target->SetDateText(Value(), FormatNumber(format));
}

void VHourInMem::FromString(const VString* text, int32_t) {
    if (!text) return;
    IEngineServices* engine = GetEngineServices();
    // Without an engine the text cannot be evaluated, and the value is set from 0.
    FromLong(engine ? engine->EvaluateTimeText(*text) : 0, kCurrentElement);
}

bool EqualPointerRecords(const PointerBlock& a, const PointerBlock& b) {
    // The kind is settled first, because the two kinds of record keep their data in different
    // members of uValue.
    bool aVariable = a.fClass != kPointerClassTableOrField;
    bool bVariable = b.fClass != kPointerClassTableOrField;
    if (aVariable != bVariable) return false;
    if (aVariable) {
        if (a.uValue.fVariable.fIndice != b.uValue.fVariable.fIndice) return false;
        uint8_t nameA[kPointerNameSize], nameB[kPointerNameSize];
        CopyName(a.uValue.fVariable.fName, nameA);
        CopyName(b.uValue.fVariable.fName, nameB);
        IEngineServices* engine = GetEngineServices();
        // The engine decides whether both scope and name pairs mean one variable; without it
        // SameVariableBytes does. Either way the bounded copies are passed, not the records' own
        // names.
        return engine ? engine->SameVariable(a.fScope, nameA, b.fScope, nameB)
                      : SameVariableBytes(a.fScope, nameA, b.fScope, nameB);
    }
    const auto& fa = a.uValue.fTableField;
    const auto& fb = b.uValue.fTableField;
    if (fa.fField != fb.fField || fa.fTable != fb.fTable || fa.fNbSubTables != fb.fNbSubTables)
        return false;
    // Every step the record holds is compared, as far as the count goes; a count past the
    // record compares no more than the steps there are.
    const int32_t count = std::clamp<int32_t>(fa.fNbSubTables, 0, kPointerRecordSteps);
    const auto* bytesA = reinterpret_cast<const uint8_t*>(&a) + kPointerFirstStepOffset;
    const auto* bytesB = reinterpret_cast<const uint8_t*>(&b) + kPointerFirstStepOffset;
    // A step takes two bytes, so a count of 3 compares 6 bytes. A count of 0 or less compares
    // none, and the matching field, table and count alone make the records equal.
    return std::memcmp(bytesA, bytesB, size_t(count) * 2) == 0;
}
