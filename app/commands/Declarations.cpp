/*
 * Gives variables and method parameters the type that the command's number stands for. The entry
 * point works out the type, and for fixed strings the length, then sends each parameter record to
 * the path for method parameter cells or the one for variables. Both paths first test whether a
 * conversion is needed, then build the new value beside the old one. The old value is released
 * only after the new one is built, because the conversion reads from it.
 */
#include "commands/Declarations.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "commands/VariableParameters.h"
#include "language/Integer64.h"
#include "language/MethodContext.h"
#include "language/ParameterAccess.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/ValueCells.h"
#include "language/VariableRefs.h"
#include "language/VariableTables.h"
#include "shell/helpers/StringHelpers.h"
#include "toolbox/core/NumericUtils.h"
#include "toolbox/core/VPointer.h"

namespace {

using K = ValueKind;

// The length counts only for fixed strings; for the other types it stays 0 and is not compared.
struct Declaration {
    ValueKind type = K::kUndefined;
    int16_t length = 0;
};

// The number of the declared type made from a. The payload's fields are copied out first: in
// the packed cell they are not aligned for the conversions that take them by address.
void MakeNumber(const ValueCell& a, ValueKind type, ValueCell* b) {
    const K from = a.fType;
    const double real = a.uValue.fReal;
    const CellInteger64 wide = a.uValue.fInteger64;
    if (type == K::kReal) {
        b->uValue.fReal = 0;
        // A time keeps its seconds in the same field as a long, so one read serves both.
        if (from == K::kLongint || from == K::kTime) b->uValue.fReal = a.uValue.fLongint;
        if (from == K::kInteger64) b->uValue.fReal = Int64ToReal(&wide);
        return;
    }
    if (type == K::kInteger64) {
        CellInteger64 made = Int64Halves(0);
        if (from == K::kReal) Int64FromReal(&real, &made);
        if (from == K::kLongint) made = Int64Halves(a.uValue.fLongint);
        b->uValue.fInteger64 = made;
        return;
    }
    // Longs and times end here. Only a real or an 8-byte number carries its value over; any other
    // kind, a long declared as a time included, leaves 0.
    b->uValue.fLongint = 0;
    if (from == K::kReal) b->uValue.fLongint = RoundToLong(&real);
    if (from == K::kInteger64) b->uValue.fLongint = Int64ToLong(&wide);
}

void MakeText(const ValueCell& a, ValueCell* b) {
    const uint8_t* chars = nullptr;
    int16_t length = 0;
    if (a.fType == K::kString) {
        chars = a.uValue.fString.fString + 1;
        length = a.uValue.fString.fString[0];
    }
    // A value that is no fixed string still gets a block, of 0 bytes, so an empty text normally
    // has a handle.
    Handle text = NewHandle(length);
    if (text && length > 0) std::memcpy(*text, chars, static_cast<size_t>(length));
    b->uValue.fText.fHandle = text;
    // The size follows the block: after a failed allocation it must be 0, or readers would count
    // characters that are not there.
    b->uValue.fText.fSize = text ? length : 0;
}

void MakeFixedString(const ValueCell& a, int16_t length, ValueCell* b) {
    uint8_t* s = b->uValue.fString.fString;
    s[0] = 0;
    if (a.fType == K::kText && a.uValue.fText.fHandle) {
        const Handle h = a.uValue.fText.fHandle;
        // The recorded size is held to the block's real size, so the copy cannot read past its
        // end.
        const int32_t have = std::clamp<int32_t>(a.uValue.fText.fSize, 0, GetHandleSize(h));
        s[0] = static_cast<uint8_t>(std::min<int32_t>(have, kFixedStringMaxLength));
        std::memcpy(s + 1, *h, s[0]);
    } else if (a.fType == K::kString) {
        // One byte more than the length, because the length byte is copied too: 5 characters take
        // 6 bytes.
        std::memcpy(s, a.uValue.fString.fString, a.uValue.fString.fString[0] + 1u);
    }
    TruncatePStringSafely(s, length);
    // The capacity is the declared length, not the current one; NeedsConversion compares it when
    // the string is declared again.
    b->uValue.fString.fSize = length;
}

// The pointer starts as a zeroed block of its own; nothing of the previous value is taken over.
void MakePointer(ValueCell* b) {
    b->uValue.fPointer = NewHandleClear(kPointerBlockSize);
}

// Whether the cell must be converted to be of the declaration's type.
bool NeedsConversion(const ValueCell& cell, const Declaration& d, bool compareCapacity) {
    if (cell.fType != d.type) return true;
    return compareCapacity && d.type == K::kString && cell.uValue.fString.fSize != d.length;
}

// Method parameter cell k converted in place, its previous value released.
void ConvertParameterCell(ValueCell& cell, const Declaration& d) {
    // The new value is built in a separate cell because the conversion still reads the old one's
    // characters or handle; disposing first would leave it reading released memory.
    ValueCell made{};
    ConvertForDeclaration(cell, d.type, d.length, &made);
    DisposeValue(cell);
    CopyValueCell(made, cell);
}

// $N, or with a negative number $n and every parameter after it.
void DeclareMethodParameter(int16_t number, const Declaration& d) {
    MethodContext* context = CurrentMethodContext();
    if (!context || !context->parameters || !*context->parameters) return;
    const int32_t count = context->parameterCount;
    const int32_t cells = GetHandleSize(context->parameters) / int32_t{sizeof(ValueCell)};
    const int32_t first = number < 0 ? -int32_t{number} : number;
    // Parameter k lies in cell k, and number 0 selects cell 0, so n parameters need n + 1 cells.
    // With 4 parameters and 5 cells, -2 covers cells 2 to 4. The bound by the cells keeps the loop
    // inside a block smaller than the count suggests.
    const int32_t last = std::min(number < 0 ? count : first, cells - 1);
    if (first > count) return;
    const SignedByte state = HGetState(context->parameters);
    // Converting allocates memory while it reads from a cell of this block, so the block must not
    // move. The saved state is put back afterwards, which leaves a block that was already locked
    // still locked.
    HLock(context->parameters);
    auto* cell = reinterpret_cast<ValueCell*>(*context->parameters);
    for (int32_t k = first; k <= last; ++k) {
        if (!NeedsConversion(cell[k], d, number >= 0)) continue;
        ConvertParameterCell(cell[k], d);
        // Set after the conversion has written the cell, and only for a single $N; cells converted
        // through the form for several parameters do not get it.
        if (number >= 0) cell[k].fFiller = 1;
    }
    HSetState(context->parameters, state);
}

// A variable of its scope converted (or created) and marked declared.
void DeclareVariable(const ParsedParameter& p, const Declaration& d) {
    VariableRef ref = MakeVariableRef(p.name, -1, p.scope, p.frame);
    ValueCell current{};
    GetVariableThroughRef(ref, &current);
    // Leaves before the table is looked up, so a variable that already fits is neither stored
    // again nor marked.
    if (!NeedsConversion(current, d, true)) return;
    VKzVariables* table = GetVariableTable(p.scope);
    if (!table) return;
    ValueCell made{};
    ConvertForDeclaration(current, d.type, d.length, &made);
    // The old value goes only once the new one is stored: a failed store keeps the variable.
    if (!FindOrCreateVariable(*table, p.name, &made)) {
        DisposeValue(made);
        return;
    }
    DisposeValue(current);
    // Comes after the store, since a variable that did not exist before is in the table only from
    // then on.
    MarkVariableDeclared(*table, p.name);
}

} // namespace

// Undefined doubles as the answer for a number that declares nothing; DeclareVariables stops on
// it. A new declaration command needs its case here.
ValueKind DeclaredTypeOf(int16_t command) {
    switch (command) {
    case 282:
    case 283:
    case 352:
        return K::kLongint;
    case 284:
        return K::kText;
    case 285:
        return K::kReal;
    case 286:
        return K::kPicture;
    case kCommandDeclareFixedString:
        return K::kString;
    case 301:
        return K::kPointer;
    case 305:
        return K::kBoolean;
    case 306:
        return K::kTime;
    case 307:
        return K::kDate;
    case 354:
        return K::kInteger64;
    case 604:
        return K::kBlob;
    default:
        return K::kUndefined;
    }
}

void ConvertForDeclaration(const ValueCell& current, ValueKind type, int16_t length,
                           ValueCell* made) {
    *made = ValueCell{};
    // The target was cleared without releasing what it held, so callers pass an empty cell, and
    // never the cell being converted.
    made->fType = type;
    switch (type) {
    case K::kReal:
    case K::kLongint:
    case K::kTime:
    case K::kInteger64:
        MakeNumber(current, type, made);
        break;
    case K::kText:
        MakeText(current, made);
        break;
    case K::kString:
        MakeFixedString(current, length, made);
        break;
    case K::kPointer:
        MakePointer(made);
        break;
    default: // pictures and BLOBs without a handle, the null date, false: all zero
        break;
    }
}

void DeclareVariables(CommandCall* call) {
    Declaration d;
    d.type = DeclaredTypeOf(call->commandNumber);
    if (d.type == K::kUndefined) return;
    int16_t first = 1;
    if (call->commandNumber == kCommandDeclareFixedString) {
        const ValueCell* length = ValueParameter(call, 1);
        // The capacity a string cell can hold.
        d.length = static_cast<int16_t>(
            std::clamp<int32_t>(length ? ValueToLong(*length) : 0, 0, kFixedStringMaxLength));
        // The first parameter was the length, so the names start at the second. A length of 300
        // became 255, and a negative or absent one 0.
        first = 2;
    }
    for (int16_t n = first; n <= call->parameterCount; ++n) {
        const ParsedParameter p = ReadParameterRecord(ParameterRecordAt(call, n));
        // Parameters of any other kind match neither test and are passed over.
        if (p.kind == kParameterMethod) DeclareMethodParameter(p.number, d);
        if (p.kind == kParameterVariable) DeclareVariable(p, d);
    }
}
