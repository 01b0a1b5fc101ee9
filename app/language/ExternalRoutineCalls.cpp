// The plug-in routine calls of language/MethodCalls.h: the parameter blocks, the call through the
// host's tables, the result and the write-back.
#include "language/MethodCalls.h"

#include <kzmac/MacFP.h>
#include <kzmac/MacMemory.h>

#include <KzPluginTypes.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "language/ExpressionEvaluator.h"
#include "language/Integer64.h"
#include "language/MethodLookup.h"
#include "language/PluginTables.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/ReferenceReading.h"
#include "language/RuntimeErrors.h"
#include "language/ValueCells.h"
#include "language/VariableRefs.h"
#include "language/VariableTables.h"
#include "toolbox/core/ExtendedReals.h"
#include "toolbox/core/NumericUtils.h"
#include "toolbox/core/VPointer.h"

namespace {

using K = ValueKind;

// These values go into the slot before the call. kLongSlotPreset is also compared with the slot
// after the call, in ResultValue, to tell that a routine delivered no handle.
constexpr intptr_t kStatementSlotPreset = -1;
constexpr intptr_t kShortSlotPreset = 1;
constexpr intptr_t kLongSlotPreset = 2;
// Every parameter has a block of this size whatever its type, so a cell must be at least as large
// as the biggest other block, the 256 bytes of a type 4 string.
constexpr int32_t kBlockMax = sizeof(ValueCell);

// The block size of each type on this build; 0 for a code without a block.
int32_t BlockSize(uint8_t type) {
    // FindRoutine tests the answer only for 0 and turns such a routine away, so the conversions
    // below run only for types listed here.
    switch (type) {
    case 1:
        return 2;
    case 2:
    case 17:
        return 4;
    case 3:
    case 13:
        return kX80Size;
    case 4:
        return 256;
    case 5:
        return sizeof(PA_Text);
    case 6:
        return sizeof(PA_Date);
    case 9:
    case 16:
        return sizeof(PA_Handle);
    case 10:
    case 15:
        return sizeof(ValueCell);
    case 11:
        return kPointerBlockSize;
    case 12:
    case 14:
        return 8;
    default:
        return 0;
    }
}

// These two types exchange a whole cell with the routine. They bypass the conversions of IntoBlock
// and FromBlock and have their own branches in ReadParameters, EmptyBlock and WriteBack.
bool IsVariableType(uint8_t type) {
    return type == 10 || type == 15;
}

// Overwrites the cell without releasing what it holds, so it is meant for a fresh cell or for one
// whose handle has just been handed on. Used on a cell that still owns a handle, it would leak it.
void SetUndefined(ValueCell& cell) {
    std::memset(&cell, 0, sizeof cell);
    cell.fType = K::kUndefined;
}

// One declared parameter. Run hands the address of the block to the routine, so the vector of
// parameters must not grow or shrink from then until WriteBack has read the blocks.
struct Parameter {
    uint8_t type = 0;
    alignas(8) uint8_t block[kBlockMax] = {0};
    // The variable the block is written back into.
    bool recorded = false;
    // Meaningful only while recorded is true.
    VariableRef ref;
};

// The state of one call, filled by FindRoutine and ReadParameters and emptied by ResultValue and
// WriteBack. The slot may hold the address of resultBuffer in this same object, so the object must
// not be copied or moved between PresetSlot and ResultValue.
struct RoutineCall {
    explicit RoutineCall(LineCursor* at) : cursor(at) {}
    LineCursor* cursor;
    int16_t routine = 0;
    RoutineSignature signature;
    std::vector<Parameter> parameters;
    intptr_t slot = 0;
    alignas(8) uint8_t resultBuffer[256] = {0};
};

// --- values into blocks ---

// The cells are packed: their 8-byte fields are copied out before a call takes their address.
double RealOf(const ValueCell& v) {
    const double real = v.uValue.fReal;
    const CellInteger64 big = v.uValue.fInteger64;
    switch (v.fType) {
    case K::kReal:
        return real;
    case K::kLongint:
    case K::kTime:
        return v.uValue.fLongint;
    case K::kInteger64:
        return Int64ToReal(&big);
    // Kinds without a number here, such as a text or a date, give 0 and raise no error.
    default:
        return 0;
    }
}

int16_t ShortOf(const ValueCell& v) {
    const double real = v.uValue.fReal;
    const CellInteger64 big = v.uValue.fInteger64;
    switch (v.fType) {
    case K::kReal:
        return RoundToShort(&real);
    case K::kLongint:
        // Keeps the low 16 bits instead of limiting the value to the range: 40000 arrives as
        // -25536, and 65537 as 1.
        return static_cast<int16_t>(v.uValue.fLongint & 0xFFFF);
    case K::kInteger64:
        return Int64ToShort(&big);
    case K::kBoolean:
        // Of the number conversions only this one accepts a Boolean, so a Boolean argument reaches
        // the routine through a parameter of type 1.
        return v.uValue.fBoolean;
    default:
        return 0;
    }
}

int32_t LongOf(const ValueCell& v) {
    const double real = v.uValue.fReal;
    const CellInteger64 big = v.uValue.fInteger64;
    switch (v.fType) {
    case K::kReal:
        SetRoundingMode(kRoundToNearest);
        return RoundToLong(&real);
    case K::kLongint:
    case K::kTime:
        return v.uValue.fLongint;
    case K::kInteger64:
        return Int64ToLong(&big);
    default:
        return 0;
    }
}

int64_t Integer64Of(const ValueCell& v) {
    const double real = v.uValue.fReal;
    // Starts at zero, so a kind that none of the branches below handles ends as 0. Long integers
    // and times return early and keep their sign.
    CellInteger64 value{0, 0};
    if (v.fType == K::kInteger64)
        value = v.uValue.fInteger64;
    else if (v.fType == K::kReal)
        Int64FromReal(&real, &value);
    else if (v.fType == K::kLongint || v.fType == K::kTime)
        return v.uValue.fLongint;
    return Int64Value(value);
}

bool IsText(const ValueCell& v) {
    return v.fType == K::kText || v.fType == K::kString || v.fType == K::kStringField;
}

// The text block: the value's own text handle moves into it.
void TextIntoBlock(ValueCell& v, PA_Text* text) {
    // Only a text that has a handle can give it away. The value is then made undefined, so that
    // the DisposeValue in ReadParameters does not free the handle the routine is about to use.
    if (v.fType == K::kText && v.uValue.fText.fHandle.get()) {
        text->fSize = v.uValue.fText.fSize;
        text->fHandle = reinterpret_cast<PA_Handle>(v.uValue.fText.fHandle.get());
        SetUndefined(v);
        return;
    }
    // The other text kinds are copied into a new handle. A value that is no text leaves the string
    // empty, so the routine gets a handle of length 0 rather than null, unless the allocation
    // fails; then the size is 0 too.
    Str255 characters = {0};
    if (IsText(v)) ValueToString255(v, characters);
    Handle h = NewHandle(characters[0]);
    if (h && characters[0]) std::memcpy(*h, characters + 1, characters[0]);
    text->fSize = h ? characters[0] : 0;
    text->fHandle = reinterpret_cast<PA_Handle>(h);
}

// A picture's or BLOB's handle moves into the block.
void HandleIntoBlock(ValueCell& v, K kind, uint8_t* block) {
    PA_Handle h = nullptr;
    // A value of another kind leaves a null handle in the block and keeps its own contents, which
    // the caller still releases.
    if (v.fType == kind) {
        h = reinterpret_cast<PA_Handle>(kind == K::kPicture ? v.uValue.fPicture.fHandle.get()
                                                            : v.uValue.fBlob.fHandle.get());
        SetUndefined(v);
    }
    std::memcpy(block, &h, sizeof h);
}

void PointerIntoBlock(const ValueCell& v, uint8_t* block) {
    Handle h = v.fType == K::kPointer ? v.uValue.fPointer.get() : nullptr;
    // The size is checked before the copy, so a short handle is never read past its end. Such a
    // handle, or a value that is no pointer, gives the empty block below, which is zero but for
    // the index of -1.
    if (h && *h && GetHandleSize(h) >= kPointerBlockSize) {
        std::memcpy(block, *h, kPointerBlockSize);
        return;
    }
    PointerBlock empty;
    std::memset(&empty, 0, sizeof empty);
    empty.uValue.fVariable.fIndice = -1;
    std::memcpy(block, &empty, sizeof empty);
}

// The value into the block of its parameter's type; the value keeps what it did not hand over.
void IntoBlock(ValueCell& v, uint8_t type, uint8_t* block) {
    // Clearing the whole block first is what gives a mismatched value its empty form: a text
    // passed for a date leaves a zero date, a number passed for a string a length byte of 0.
    // EmptyBlock relies on this too.
    std::memset(block, 0, kBlockMax);
    switch (type) {
    case 1: {
        const int16_t n = ShortOf(v);
        std::memcpy(block, &n, sizeof n);
        break;
    }
    case 2: {
        const int32_t n = LongOf(v);
        std::memcpy(block, &n, sizeof n);
        break;
    }
    case 3:
    // Types 3 and 14 travel as an 8-byte double and type 13 as an 80-bit real. FromBlock splits
    // them the same way, and the two must stay in step.
    case 14: {
        const double x = RealOf(v);
        std::memcpy(block, &x, sizeof x);
        break;
    }
    case 13: {
        extended80 x{};
        DoubleToX80(RealOf(v), &x);
        std::memcpy(block, &x, sizeof x);
        break;
    }
    case 4:
        if (IsText(v)) ValueToString255(v, block);
        break;
    case 5:
        TextIntoBlock(v, reinterpret_cast<PA_Text*>(block));
        break;
    case 6:
        if (v.fType == K::kDate) std::memcpy(block, &v.uValue.fDate, sizeof(PA_Date));
        break;
    case 9:
        HandleIntoBlock(v, K::kPicture, block);
        break;
    case 16:
        HandleIntoBlock(v, K::kBlob, block);
        break;
    case 11:
        PointerIntoBlock(v, block);
        break;
    case 12: {
        const int64_t n = Integer64Of(v);
        std::memcpy(block, &n, sizeof n);
        break;
    }
    // Only a value of kind time fills this block, whereas type 2 takes a time as well as the other
    // numbers through LongOf.
    case 17:
        if (v.fType == K::kTime) std::memcpy(block, &v.uValue.fTime, sizeof(int32_t));
        break;
    // Types 10 and 15 end here with a cleared block; their cells are set up by
    // ReadVariableParameter and EmptyBlock.
    default:
        break;
    }
}

// --- blocks into values ---

void SizedHandleValue(K kind, Handle h, ValueCell* out) {
    SetUndefined(*out);
    out->fType = kind;
    // The block carries the handle alone, so the length is taken from the handle as it is after
    // the call. A null handle gives a value of the right kind with size 0.
    const int32_t size = h ? static_cast<int32_t>(GetHandleSize(h)) : 0;
    CellSizedHandle& value = kind == K::kPicture ? out->uValue.fPicture : out->uValue.fBlob;
    value.fSize = size;
    value.fHandle = h;
}

// A text that takes over the handle; the host has held its length to the handle.
void TextValue(const PA_Text& text, ValueCell* out) {
    SetUndefined(*out);
    Handle h = reinterpret_cast<Handle>(text.fHandle);
    // A null handle still yields an empty text rather than an undefined value, so the variable or
    // result keeps the text type.
    if (!h) {
        static const uint8_t kEmpty[1] = {0};
        ValueParamToText(kEmpty, *out);
        return;
    }
    out->fType = K::kText;
    out->uValue.fText.fSize = text.fSize;
    out->uValue.fText.fHandle = h;
}

void RealValue(double x, ValueCell* out) {
    SetUndefined(*out);
    out->fType = K::kReal;
    out->uValue.fReal = x;
}

// Serves times as well as long integers, since LongOf reads both from this same field.
void LongValue(K kind, int32_t n, ValueCell* out) {
    SetUndefined(*out);
    out->fType = kind;
    out->uValue.fLongint = n;
}

// The value a block of the type holds after the call; the value owns the block's handles.
void FromBlock(uint8_t type, const uint8_t* block, ValueCell* out) {
    // Remains the answer for a type that has no case below, and for a pointer whose handle cannot
    // be allocated.
    SetUndefined(*out);
    switch (type) {
    case 1: {
        int16_t n = 0;
        std::memcpy(&n, block, sizeof n);
        LongValue(K::kLongint, n, out);
        break;
    }
    case 2:
    case 17: {
        int32_t n = 0;
        std::memcpy(&n, block, sizeof n);
        LongValue(type == 2 ? K::kLongint : K::kTime, n, out);
        break;
    }
    case 3:
    case 14: {
        double x = 0;
        std::memcpy(&x, block, sizeof x);
        RealValue(x, out);
        break;
    }
    case 13: {
        extended80 x{};
        std::memcpy(&x, block, sizeof x);
        double d = 0;
        X80ToDouble(&x, &d);
        RealValue(d, out);
        break;
    }
    case 4:
        ValueParamToText(block, *out);
        break;
    case 5:
        TextValue(*reinterpret_cast<const PA_Text*>(block), out);
        break;
    case 6:
        out->fType = K::kDate;
        std::memcpy(&out->uValue.fDate, block, sizeof(PA_Date));
        break;
    case 9:
    case 16: {
        PA_Handle h = nullptr;
        std::memcpy(&h, block, sizeof h);
        SizedHandleValue(type == 9 ? K::kPicture : K::kBlob, reinterpret_cast<Handle>(h), out);
        break;
    }
    case 11: {
        // The pointer block lies inside the parameter or the result buffer, so the value gets a
        // handle with a copy of its own that can outlive the call.
        Handle h = NewHandle(kPointerBlockSize);
        if (!h) break;
        std::memcpy(*h, block, kPointerBlockSize);
        out->fType = K::kPointer;
        out->uValue.fPointer = h;
        break;
    }
    case 12: {
        int64_t n = 0;
        std::memcpy(&n, block, sizeof n);
        out->fType = K::kInteger64;
        out->uValue.fInteger64 = Int64Halves(n);
        break;
    }
    default:
        break;
    }
}

// --- the call ---

// A plain variable at the cursor (its token then ";" or ")") is recorded for the write-back.
void RecordPlainVariable(LineCursor* cursor, Parameter& p) {
    // Looks ahead on a copy, so the real cursor still stands at the start of the argument when
    // EvaluateExpression reads it. With x as the whole argument the variable is recorded; with x+1
    // or an indexed x the token after the name is no terminator, and nothing is written back.
    LineCursor ahead = *cursor;
    MethodToken first;
    ReadToken(&first, &ahead);
    const uint8_t next = PeekTokenKind(&ahead);
    if (!IsVariableTokenKind(TokenKindOf(first)) ||
        (next != kTokenSeparator && next != kTokenCloseParenthesis))
        return;
    p.recorded = true;
    p.ref = MakeVariableRef(TokenName(first), -1, VariableTokenScope(TokenKindOf(first)));
}

// Types 10 and 15: the variable named at the cursor, its value duplicated into the block; for
// anything else the expression there is evaluated, dropped, and the block is undefined. A
// variable whose value cannot be duplicated is not written back.
void ReadVariableParameter(LineCursor* cursor, Parameter& p, bool* ended) {
    ValueCell* cell = reinterpret_cast<ValueCell*>(p.block);
    SetUndefined(*cell);
    // Resolving the name moves the cursor. When the argument turns out to be more than a variable,
    // as in v+1, reading starts again from here as an ordinary expression.
    const LineCursor start = *cursor;
    ResolvedName name;
    ResolveVariableName(&name, nullptr, cursor);
    const uint8_t next = PeekTokenKind(cursor);
    if (gLanguageRuntimeError == 0 && name.name[0] != 0 &&
        (next == kTokenSeparator || next == kTokenCloseParenthesis)) {
        // Steps over the terminator, as EvaluateExpression does in the other branch, so either way
        // the cursor stands at the next argument.
        SkipToken(cursor);
        *ended = next == kTokenCloseParenthesis;
        p.recorded = true;
        // Element and scope are taken from the shared gVariableRefState, where resolving the name
        // left them, so no other name may be resolved in between.
        p.ref = MakeVariableRef(name.name, gVariableRefState.element, gVariableRefState.scope);
        ValueCell read;
        SetUndefined(read);
        GetVariableThroughRef(p.ref, &read);
        DuplicateValue(read, *cell);
        // A copy that could not be made (the block is undefined) writes nothing back, so the
        // variable keeps its value.
        if (cell->fType == K::kUndefined && read.fType != K::kUndefined) p.recorded = false;
        ReleaseRefValue(p.ref, &read);
        return;
    }
    // After an error the block stays undefined and unrecorded, so WriteBack leaves the variable
    // alone.
    if (gLanguageRuntimeError != 0) return;
    *cursor = start;
    ValueCell dropped;
    EvaluateExpression(&dropped, cursor);
    DisposeValue(dropped);
    *ended = cursor->endedAtSemicolon == 0;
}

// The block of a parameter that receives no value: its type's empty value.
void EmptyBlock(Parameter& p) {
    // An undefined value matches no type, so IntoBlock produces the empty form: 0 for numbers, a
    // handle of length 0 for a text, null for a picture or BLOB. The cells of types 10 and 15 then
    // still need their kind set.
    ValueCell empty;
    SetUndefined(empty);
    IntoBlock(empty, p.type, p.block);
    if (IsVariableType(p.type)) SetUndefined(*reinterpret_cast<ValueCell*>(p.block));
}

// Each parameter in turn while the previous one ended at ";"; the rest get empty values.
void ReadParameters(RoutineCall& call) {
    // With three declared parameters and the arguments (a;b), b ends at the parenthesis, so the
    // third parameter gets an empty block and the cursor is not moved again.
    bool ended = false;
    for (Parameter& p : call.parameters) {
        if (ended) {
            EmptyBlock(p);
            continue;
        }
        if (IsVariableType(p.type)) {
            ReadVariableParameter(call.cursor, p, &ended);
            continue;
        }
        // Must come before the evaluation, which moves the cursor past the variable's name.
        RecordPlainVariable(call.cursor, p);
        ValueCell value;
        EvaluateExpression(&value, call.cursor);
        ended = call.cursor->endedAtSemicolon == 0;
        IntoBlock(value, p.type, p.block);
        // Frees only what IntoBlock left in the value; a text, picture or BLOB handle that moved
        // into the block is no longer in it.
        DisposeValue(value);
    }
}

void PresetSlot(RoutineCall& call) {
    // The routine gets the address of the slot. Results of types 1, 2, 9, 16 and 17 are read back
    // from the slot itself, while for the others the slot holds the address of the buffer that
    // receives them.
    switch (call.signature.resultType) {
    case 1:
        call.slot = kShortSlotPreset;
        break;
    case 2:
    case 9:
    case 16:
    case 17:
        call.slot = kLongSlotPreset;
        break;
    default:
        call.slot = reinterpret_cast<intptr_t>(call.resultBuffer);
        break;
    }
}

void ResultValue(const RoutineCall& call, ValueCell* result) {
    const uint8_t type = call.signature.resultType;
    switch (type) {
    case 1:
    case 2:
        // Short and long results become reals, unlike parameters of the same types, which
        // FromBlock returns as long integers. Only the low 32 bits of the slot count.
        RealValue(static_cast<int32_t>(call.slot), result);
        break;
    case 17:
        LongValue(K::kTime, static_cast<int32_t>(call.slot), result);
        break;
    case 9:
    case 16: {
        // A slot that still holds its preset means that the routine stored no handle. Without this
        // test the preset would be taken for an address.
        Handle h = call.slot == kLongSlotPreset ? nullptr : reinterpret_cast<Handle>(call.slot);
        SizedHandleValue(type == 9 ? K::kPicture : K::kBlob, h, result);
        break;
    }
    default:
        FromBlock(type, call.resultBuffer, result);
        break;
    }
}

// The variable parameters take back their cells; the others are written into their plain
// variables. Every value made here is freed.
void WriteBack(RoutineCall& call) {
    for (Parameter& p : call.parameters) {
        if (IsVariableType(p.type)) {
            ValueCell* cell = reinterpret_cast<ValueCell*>(p.block);
            // No variable takes this cell, so the copy made for the call is freed here.
            if (!p.recorded) {
                DisposeValue(*cell);
                continue;
            }
            // A plain variable takes over the cell itself, so its former value is fetched and
            // freed first and the cell must not be freed afterwards. An element's cell is still
            // freed here after the assignment.
            const bool element = p.ref.element != -1;
            if (!element) {
                ValueCell old;
                SetUndefined(old);
                GetVariableThroughRef(p.ref, &old);
                DisposeValue(old);
            }
            SetVariableThroughRef(p.ref, *cell);
            if (element) DisposeValue(*cell);
            continue;
        }
        ValueCell value;
        // The conversion is made even for a parameter that is not recorded, because it gives the
        // handles in the block an owner; DisposeValue then frees them, including one the routine
        // put there.
        FromBlock(p.type, p.block, &value);
        if (p.recorded) AssignThroughRef(p.ref, value, true);
        DisposeValue(value);
    }
}

// The routine and its declared types; false, with 21 raised, for one that is unknown or
// declares a type without a block.
bool FindRoutine(const MethodToken& token, LineCursor* cursor, RoutineCall* call) {
    call->routine = ResolveExternalRoutine(TokenName(token), false);
    bool known = call->routine != 0 &&
                 LanguagePluginTables().GetRoutineSignature(call->routine, &call->signature);
    // A negative count becomes 0 and a large one is held to kRoutineParametersMax, so the loops
    // below stay within parameterTypes.
    const int16_t count =
        std::clamp<int16_t>(call->signature.parameterCount, 0, kRoutineParametersMax);
    for (int16_t i = 0; known && i < count; ++i)
        known = BlockSize(call->signature.parameterTypes[i]) != 0;
    const uint8_t resultType = call->signature.resultType;
    // A result type of 0 is valid and means no result; the two entry points use it to tell which
    // form of call fits.
    if (resultType != 0 && BlockSize(resultType) == 0) known = false;
    if (!known) {
        RaiseRuntimeError(kErrorUnknownRoutine, 0, cursor->line, cursor->tokenPosition);
        return false;
    }
    // The one place where the vector is sized, before any block is filled or its address taken.
    call->parameters.resize(size_t(count));
    for (int16_t i = 0; i < count; ++i)
        call->parameters[size_t(i)].type = call->signature.parameterTypes[i];
    return true;
}

void Run(RoutineCall& call) {
    std::vector<void*> blocks;
    for (Parameter& p : call.parameters)
        blocks.push_back(p.block);
    // A routine without parameters gets a null list and a count of 0.
    LanguagePluginTables().CallRoutine(call.routine, blocks.empty() ? nullptr : blocks.data(),
                                       static_cast<int16_t>(blocks.size()), &call.slot);
    // Makes the caller's method context current again, should the call have changed it, before
    // WriteBack reaches for variables.
    SetCurrentMethodContext(call.cursor->context);
}

} // namespace

void CallExternalRoutine(const MethodToken& token, ValueCell* result, LineCursor* cursor) {
    // Done before any check, so that each early return below leaves the caller a valid, undefined
    // result.
    SetUndefined(*result);
    RoutineCall call(cursor);
    if (!FindRoutine(token, cursor, &call)) return;
    if (call.signature.resultType == 0) {
        RaiseRuntimeError(kErrorRoutineWithoutResult, 0, cursor->line, cursor->tokenPosition);
        return;
    }
    // A call without parentheses is allowed in an expression: the cursor stays where it is and
    // every parameter gets its empty value.
    if (PeekTokenKind(cursor) == kTokenOpenParenthesis) {
        SkipToken(cursor);
        ReadParameters(call);
    } else {
        for (Parameter& p : call.parameters)
            EmptyBlock(p);
    }
    PresetSlot(call);
    Run(call);
    ResultValue(call, result);
    WriteBack(call);
}

// The statement form takes only routines without a result, and FindRoutine has raised its own
// error when it answers false. The slot gets a fixed preset and is not read after the call.
void CallExternalRoutineStatement(const MethodToken& token, LineCursor* cursor) {
    RoutineCall call(cursor);
    if (!FindRoutine(token, cursor, &call)) return;
    if (call.signature.resultType != 0) {
        RaiseRuntimeError(kErrorRoutineResultInStatement, 0, cursor->line, cursor->tokenPosition);
        return;
    }
    // The statement's "(" whatever it is; at the line's end the parameters read empty.
    SkipToken(cursor);
    ReadParameters(call);
    call.slot = kStatementSlotPreset;
    Run(call);
    WriteBack(call);
}
