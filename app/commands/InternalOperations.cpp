#include "commands/InternalOperations.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "access/CurrentRecords.h"
#include "access/RecordBuffers.h"
#include "access/VSecurityManager.h"
#include "language/CompiledMode.h"
#include "language/FieldValues.h"
#include "language/Integer64.h"
#include "language/MethodContext.h"
#include "language/Operators.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/TokenFormat.h"
#include "language/ValueCells.h"
#include "language/ValueConversions.h"
#include "language/VariableTables.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/helpers/TextComparison.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/NumericUtils.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/ValueCell.h"

namespace {

using K = ValueKind;

// In a field's value block, a text, picture or BLOB gives its handle after the 16-bit length.
constexpr int32_t kValueBlockHandleAt = 2;

// Whether the call carries at least `count` slots, and each of the first `pointers` of them
// is a pointer (not null).
bool HasSlots(const CommandCall* call, int16_t count, int16_t pointers) {
    if (!call || !call->parameters || call->parameterCount < count) return false;
    for (int16_t k = 0; k < pointers; ++k)
        if (!call->parameters[k]) return false;
    return true;
}

ValueCell& CellAt(const CommandCall* call, int16_t slot) {
    return *static_cast<ValueCell*>(call->parameters[slot - 1]);
}

// A slot that carries a plain 32-bit number in place of a pointer.
int32_t NumberAt(const CommandCall* call, int16_t slot) {
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(call->parameters[slot - 1]));
}

void StoreComparison(int16_t answer) {
    std::memcpy(static_cast<void*>(gCommandResultCell), &answer, sizeof answer);
}

// A comparison code (0 equal, 1 the first greater, 2 the first smaller) into the comparison
// word; any other code writes nothing.
void StoreComparisonCode(uint8_t code) {
    if (code == 0) StoreComparison(0);
    if (code == 1) StoreComparison(1);
    if (code == 2) StoreComparison(-1);
}

// The characters of a text cell: its handle (null for the empty text) and its length, held to
// what the handle holds.
struct TextRun {
    Handle handle = nullptr;
    int32_t length = 0;
};
TextRun TextOf(const ValueCell& cell) {
    TextRun run;
    if (cell.fType != K::kText) return run;
    run.handle = cell.uValue.fText.fHandle;
    if (run.handle)
        run.length = std::clamp<int32_t>(cell.uValue.fText.fSize, 0,
                                         static_cast<int32_t>(GetHandleSize(run.handle)));
    return run;
}

// The length-byte string of an inline string cell (the string field's too); empty otherwise.
const uint8_t* InlineStringOf(const ValueCell& cell) {
    static constexpr uint8_t kEmpty[1] = {0};
    if (cell.fType == K::kString) return cell.uValue.fString.fString;
    if (cell.fType == K::kStringField && cell.uValue.fStringField.fString[0] <= kStringFieldMax)
        return cell.uValue.fStringField.fString;
    return kEmpty;
}

// Compares an inline string with a text through the language's sort order: `stringFirst` says
// which of the two is the first run.
void CompareStringAndText(const ValueCell& string, const ValueCell& text, bool stringFirst) {
    const uint8_t* s = InlineStringOf(string);
    const TextRun t = TextOf(text);
    if (!t.handle) {
        const int16_t nonEmpty = s[0] > 0 ? 1 : 0;
        StoreComparison(stringFirst ? nonEmpty : static_cast<int16_t>(-nonEmpty));
        return;
    }
    const SignedByte state = HGetState(t.handle);
    HLock(t.handle);
    const auto textLength = static_cast<int16_t>(std::min<int32_t>(t.length, INT16_MAX));
    const uint8_t code = stringFirst ? CompareTextRuns(s + 1, s[0], *t.handle, textLength)
                                     : CompareTextRuns(*t.handle, textLength, s + 1, s[0]);
    HSetState(t.handle, state);
    StoreComparisonCode(code);
}

bool IsNumberKind(K kind) {
    return kind == K::kReal || kind == K::kLongint || kind == K::kInteger64;
}

// The bytes a repetition copies: an inline string's characters or a text's bytes.
std::vector<uint8_t> RepeatedSource(const ValueCell& cell) {
    if (cell.fType == K::kText) {
        const TextRun t = TextOf(cell);
        if (!t.handle) return {};
        const auto* bytes = reinterpret_cast<const uint8_t*>(*t.handle);
        return {bytes, bytes + t.length};
    }
    const uint8_t* s = InlineStringOf(cell);
    return {s + 1, s + 1 + s[0]};
}

// The copies that fit the inline string's capacity, which is held to what such a string holds.
void RepeatIntoInlineString(const std::vector<uint8_t>& source, int32_t count, ValueCell& result) {
    CellString& string = result.uValue.fString;
    const int32_t capacity = std::clamp<int32_t>(string.fSize, 0, kInlineStringMax);
    const auto size = static_cast<int32_t>(source.size());
    int32_t length = 0;
    for (int32_t i = 0; i < count && size > 0 && length + size <= capacity; ++i) {
        std::memcpy(string.fString + 1 + length, source.data(), source.size());
        length += size;
    }
    string.fString[0] = static_cast<uint8_t>(length);
}

void RepeatIntoText(const std::vector<uint8_t>& source, int32_t count, ValueCell& result) {
    result.fType = K::kText;
    result.uValue.fText.fSize = 0;
    Handle text = NewHandle(0);
    result.uValue.fText.fHandle = text;
    const auto size = static_cast<int64_t>(source.size());
    if (!text || count <= 0 || size == 0) return;
    if (count * size > kRepeatedTextMax) count = static_cast<int32_t>(kRepeatedTextMax / size);
    if (SetHandleSizeNoReserve(text, static_cast<Size>(count * size)) != noErr) return;
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(*text + i * size, source.data(), source.size());
    result.uValue.fText.fSize = static_cast<int16_t>(count * size);
}

DateRecord DateOf(const ValueCell& cell) {
    return DateRecord{cell.uValue.fDate.fDay, cell.uValue.fDate.fMonth, cell.uValue.fDate.fYear};
}

// The date of slot 1 moved by `sign` times the number of slot 2, into the result's payload.
void MoveDate(const CommandCall* call, int32_t sign) {
    if (!HasSlots(call, 2, 2) || !gCommandResultCell) return;
    const double days = DateToDayNumber(DateOf(CellAt(call, 1)), nullptr) +
                        sign * static_cast<double>(ValueToLong(CellAt(call, 2)));
    DateRecord date{};
    DayNumberToDate(&days, &date);
    gCommandResultCell->uValue.fDate = CellDate{date.day, date.month, date.year};
}

// The field that a field-reference token names, in the loaded record of its table (or of the
// line's default table); the call's work fields record it.
TokenField ResolveTokenField(CommandCall* call, const void* slot) {
    const auto& token = *static_cast<const MethodToken*>(slot);
    if (TokenKindOf(token) != kTokenField) return TokenField{};
    TokenField f = ResolveFieldToken(token, true);
    call->workTable = ToRef32(f.descriptor);
    call->workRecord = ToRef32(f.buffer);
    call->workField = f.field;
    if (f.field <= 0 || !f.descriptor || !f.buffer) f = TokenField{};
    return f;
}

// The handle of a text, picture or BLOB field's value (the record buffer's own); null for a
// field of any other type, whose value holds no handle.
Handle FieldHandle(const TokenField& f, uint8_t* block) {
    GetFieldValue(f.descriptor, f.buffer, f.field, block);
    const FieldType type = GetFieldType(f.descriptor, f.field);
    if (type != FieldType::kText && type != FieldType::kPicture && type != FieldType::kBlob)
        return nullptr;
    return FromRef32As<std::remove_pointer_t<Handle>>(LoadU32Native(block + kValueBlockHandleAt));
}

bool InsideHandle(Handle handle, int32_t position) {
    return handle && position >= 0 && position < GetHandleSize(handle);
}

} // namespace

void CompareCachedTextsOp(CommandCall* call) {
    if (!HasSlots(call, 2, 2) || !gCommandResultCell) return;
    const ValueCell& a = CellAt(call, 1);
    const ValueCell& b = CellAt(call, 2);
    if (a.fType != K::kText || b.fType != K::kText) return;
    StoreComparisonCode(CompareCachedTexts(a.uValue.fText.fSize, a.uValue.fText.fHandle,
                                           b.uValue.fText.fSize, b.uValue.fText.fHandle));
}

void CompareDatesOp(CommandCall* call) {
    if (!HasSlots(call, 2, 2) || !gCommandResultCell) return;
    const DateRecord a = DateOf(CellAt(call, 1));
    const DateRecord b = DateOf(CellAt(call, 2));
    const std::pair<int16_t, int16_t> parts[] = {
        {a.year, b.year}, {a.month, b.month}, {a.day, b.day}};
    for (const auto& [x, y] : parts) {
        if (x != y) {
            StoreComparison(x < y ? -1 : 1);
            return;
        }
    }
    StoreComparison(0);
}

void CompareNamesOp(CommandCall* call) {
    if (!HasSlots(call, 2, 2) || !gCommandResultCell) return;
    StoreComparisonCode(
        CompareNameStrings(InlineStringOf(CellAt(call, 1)), InlineStringOf(CellAt(call, 2))));
}

void CompareStringWithTextOp(CommandCall* call) {
    if (!HasSlots(call, 2, 2) || !gCommandResultCell) return;
    CompareStringAndText(CellAt(call, 1), CellAt(call, 2), true);
}

void CompareTextWithStringOp(CommandCall* call) {
    if (!HasSlots(call, 2, 2) || !gCommandResultCell) return;
    CompareStringAndText(CellAt(call, 2), CellAt(call, 1), false);
}

void RepeatTextOp(CommandCall* call) {
    if (!HasSlots(call, 2, 2) || !gCommandResultCell) return;
    const ValueCell* text = &CellAt(call, 1);
    const ValueCell* number = &CellAt(call, 2);
    if (IsNumberKind(text->fType)) std::swap(text, number);
    const int32_t count = ValueToLong(*number);
    // Taken before the result is written: the result may be one of the operands.
    const std::vector<uint8_t> source = RepeatedSource(*text);
    if (gCommandResultCell->fType == K::kString)
        RepeatIntoInlineString(source, count, *gCommandResultCell);
    else
        RepeatIntoText(source, count, *gCommandResultCell);
}

void DateDifferenceOp(CommandCall* call) {
    if (!HasSlots(call, 2, 2) || !gCommandResultCell) return;
    const double days = DateToDayNumber(DateOf(CellAt(call, 1)), nullptr) -
                        DateToDayNumber(DateOf(CellAt(call, 2)), nullptr);
    ValueCell& result = *gCommandResultCell;
    if (result.fType == K::kInteger64) {
        CellInteger64 value{};
        Int64FromReal(&days, &value);
        result.uValue.fInteger64 = value;
    } else if (result.fType == K::kLongint) {
        result.uValue.fLongint = RoundToLong(&days);
    } else {
        result.fType = K::kReal;
        result.uValue.fReal = days;
    }
}

void DateMinusDaysOp(CommandCall* call) {
    MoveDate(call, -1);
}

void DatePlusDaysOp(CommandCall* call) {
    MoveDate(call, 1);
}

void ApplyOperatorOp(CommandCall* call) {
    if (!HasSlots(call, 3, 2) || !gCommandResultCell) return;
    const auto op = static_cast<uint8_t>(NumberAt(call, 3) & 0xFF);
    ApplyOperator(CellAt(call, 1), CellAt(call, 2), op, *gCommandResultCell, false);
}

void RaiseErrorOp(CommandCall* call) {
    if (!HasSlots(call, 1, 0)) return;
    const int32_t number = NumberAt(call, 1);
    const int16_t keptLastError = gLastError;
    if (number <= 0) {
        LanguageAlerts().ErrorAlertOS(0, static_cast<OSErr>(number));
    } else if (!ProcessHasErrorMethod()) {
        const MethodContext* context = CurrentMethodContext();
        Handle line = context && !IsCompiledMode() ? context->currentLine : nullptr;
        RaiseRuntimeError(static_cast<int16_t>(number), 0, line);
    }
    gLastError = keptLastError;
}

void UserInGroupOp(CommandCall* call) {
    if (!HasSlots(call, 1, 0) || !gCommandResultCell) return;
    gCommandResultCell->uValue.fBoolean = CurrentUserInGroup(NumberAt(call, 1)) ? 1 : 0;
}

void ReadFieldOp(CommandCall* call) {
    if (!HasSlots(call, 2, 2)) return;
    FieldValueToCellOp(*static_cast<const MethodToken*>(call->parameters[0]), &CellAt(call, 2),
                       true);
}

void StoreFieldOp(CommandCall* call) {
    if (!HasSlots(call, 2, 2)) return;
    StoreValueInField(*static_cast<const MethodToken*>(call->parameters[0]), CellAt(call, 2));
}

void FieldByteOp(CommandCall* call) {
    if (!HasSlots(call, 3, 3)) return;
    ValueCell& destination = CellAt(call, 2);
    const int32_t position = ValueToLong(CellAt(call, 3));
    const TokenField f = ResolveTokenField(call, call->parameters[0]);
    if (f.field == 0) {
        LongToValue(destination, 0);
        return;
    }
    uint8_t block[kFieldValueBlockSize] = {};
    const Handle handle = FieldHandle(f, block);
    if (!InsideHandle(handle, position)) return;
    LongToValue(destination, reinterpret_cast<const uint8_t*>(*handle)[position]);
}

void StoreFieldByteOp(CommandCall* call) {
    if (!HasSlots(call, 3, 3)) return;
    const int32_t position = ValueToLong(CellAt(call, 3));
    const TokenField f = ResolveTokenField(call, call->parameters[0]);
    if (f.field == 0) return;
    uint8_t block[kFieldValueBlockSize] = {};
    const Handle handle = FieldHandle(f, block);
    if (InsideHandle(handle, position))
        reinterpret_cast<uint8_t*>(*handle)[position] =
            static_cast<uint8_t>(ValueToLong(CellAt(call, 2)) & 0xFF);
    SetFieldValue(f.descriptor, f.buffer, f.field, block);
}
