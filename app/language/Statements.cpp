#include "language/Statements.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "language/ArrayElements.h"
#include "language/CompiledMode.h"
#include "language/FieldValues.h"
#include "language/Integer64.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/helpers/StringHelpers.h"
#include "toolbox/core/NumericUtils.h"

namespace {

using K = ValueKind;

void Raise(const LineCursor* cursor, int16_t error) {
    RaiseRuntimeError(error, 0, cursor->line, cursor->tokenPosition);
}

void SetUndefined(ValueCell& cell) {
    cell.fType = K::kUndefined;
    cell.fFiller = 0;
    std::memset(&cell.uValue, 0, sizeof cell.uValue);
}

bool IsTextOrString(K kind) {
    return kind == K::kText || kind == K::kString;
}

// Arrays as an assignment sees them (a BLOB takes element indexes too, its bytes).
bool IsArrayKind(K kind) {
    const auto k = static_cast<uint8_t>(kind);
    return (k >= 13 && k <= 22) || kind == K::kArrayInteger64;
}

// The value's first character in its plain text form: a text's or an inline string's own, the
// plain text of the string list for any other value. False when that text is empty.
bool FirstCharacterOf(const ValueCell& value, uint8_t* character) {
    Str255 plain = {0};
    if (value.fType == K::kString)
        std::memcpy(plain, value.uValue.fString.fString,
                    size_t(value.uValue.fString.fString[0]) + 1);
    else if (value.fType == K::kText)
        ValueToString80(value, plain);
    else
        GetIndStringCached(plain, kPlainTextList, kPlainTextItem);
    if (plain[0] == 0) return false;
    *character = plain[1];
    return true;
}

// Replaces the character at the index (from 1) of a text or an inline string; false for a cell
// of another kind. An index outside its characters changes nothing.
bool ReplaceCharacter(ValueCell& cell, int32_t index, const ValueCell& value) {
    uint8_t* bytes = nullptr;
    int32_t length = 0;
    if (cell.fType == K::kText) {
        const Handle h = cell.uValue.fText.fHandle.get();
        if (h && *h) {
            bytes = reinterpret_cast<uint8_t*>(*h);
            length = std::clamp<int32_t>(int32_t{cell.uValue.fText.fSize}, 0, GetHandleSize(h));
        }
    } else if (cell.fType == K::kString) {
        bytes = cell.uValue.fString.fString + 1;
        length = cell.uValue.fString.fString[0];
    } else {
        return false;
    }
    uint8_t character = 0;
    if (index >= 1 && index <= length && FirstCharacterOf(value, &character))
        bytes[index - 1] = character;
    return true;
}

// --- fields ---

// The kinds of values a field takes at all; a value of any other kind stores nothing.
bool IsFieldValueKind(K kind) {
    switch (kind) {
    case K::kBlob:
    case K::kPicture:
    case K::kString:
    case K::kText:
    case K::kTime:
    case K::kLongint:
    case K::kInteger64:
    case K::kReal:
    case K::kDate:
    case K::kBoolean:
        return true;
    default:
        return false;
    }
}

// The byte a value puts into a BLOB: a long's low byte, an 8-byte number's, a real rounded;
// 0 for any other value.
uint8_t ByteOfValue(const ValueCell& value) {
    if (value.fType == K::kLongint) return static_cast<uint8_t>(value.uValue.fLongint);
    if (value.fType == K::kInteger64) {
        const CellInteger64 big = value.uValue.fInteger64;
        return static_cast<uint8_t>(Int64ToLong(&big));
    }
    if (value.fType == K::kReal) {
        const double real = value.uValue.fReal;
        return static_cast<uint8_t>(RoundToLong(&real));
    }
    return 0;
}

// Reads the field into a cell of its own kind, lets `change` alter it, and stores it back.
template <typename Change> void ChangeFieldValue(const TokenField& f, Change change) {
    ValueCell cell;
    SetUndefined(cell);
    if (FieldValueToCell(f.descriptor, f.buffer, f.field, &cell, false) == noErr && change(cell))
        StoreCellInField(f, cell);
    DisposeValue(cell);
}

void StoreBlobByte(const TokenField& f, int32_t index, const ValueCell& value) {
    ChangeFieldValue(f, [&](ValueCell& blob) {
        const Handle h = blob.uValue.fBlob.fHandle.get();
        if (blob.fType != K::kBlob || !h || !*h) return false;
        const int32_t size = std::min<int32_t>(int32_t{blob.uValue.fBlob.fSize}, GetHandleSize(h));
        if (index < 0 || index >= size) return false;
        reinterpret_cast<uint8_t*>(*h)[index] = ByteOfValue(value);
        return true;
    });
}

// One character of an alpha (index 1 to 80) or of a text (index from 1; 0 stores the whole
// value instead). False when the whole value is to be stored.
bool StoreFieldCharacter(const TokenField& f, FieldType type, int32_t index,
                         const ValueCell& value) {
    if (type == FieldType::kText && index == 0) return false;
    if (type == FieldType::kAlpha && (index < 1 || index > 80)) return true;
    ChangeFieldValue(f, [&](ValueCell& text) { return ReplaceCharacter(text, index, value); });
    return true;
}

void StoreInField(const StatementTarget& t, const TokenField& f, const ValueCell& value,
                  LineCursor* cursor) {
    const FieldType type = GetFieldType(f.descriptor, f.field);
    if (type == FieldType::kBlob && t.element != -1) {
        StoreBlobByte(f, t.element, value);
        return;
    }
    if (!IsFieldValueKind(value.fType)) return;
    if (t.hasCharacter && IsTextOrString(value.fType) &&
        (type == FieldType::kAlpha || type == FieldType::kText) &&
        StoreFieldCharacter(f, type, t.character, value))
        return;
    const int32_t answer = StoreCellInField(f, value);
    if (answer == kFieldPairRefused) {
        Raise(cursor, kErrorFieldTypeRefused);
    } else if (answer != noErr) {
        // A copy that failed leaves the field empty, after the alert.
        LanguageAlerts().ErrorAlertOS(kAlertFieldCopyFailed, static_cast<OSErr>(answer));
        ValueCell empty;
        SetUndefined(empty);
        empty.fType = value.fType;
        StoreCellInField(f, empty);
    }
}

void AssignToField(const StatementTarget& t, ValueCell& value, LineCursor* cursor) {
    MethodToken token;
    MakeFieldTokenValue(token, t.field.field, t.field.table, t.field.pathLength, t.field.path);
    const TokenField f = ResolveFieldToken(token, true);
    if (f.field != 0) {
        MarkTokenFieldChanged(f, cursor->defaultTable);
        StoreInField(t, f, value, cursor);
    }
    DisposeValue(value);
}

// --- method parameters ---

void AssignToParameter(const StatementTarget& t, ValueCell& value, LineCursor* cursor) {
    const Handle cells = cursor->parameters;
    const int64_t held = cells && *cells ? GetHandleSize(cells) / int64_t{sizeof(ValueCell)} : 0;
    const int32_t n = t.parameter;
    if (n < 0 || n > cursor->parameterCount || n >= held) {
        DisposeValue(value);
        return;
    }
    ValueCell parameter;
    std::memcpy(&parameter, *cells + n * int64_t{sizeof(ValueCell)}, sizeof parameter);
    if (t.hasCharacter) {
        if (!ReplaceCharacter(parameter, t.character, value)) Raise(cursor, kErrorNotAText);
        DisposeValue(value);
    } else if (parameter.fFiller != 0 &&
               (parameter.fType != value.fType ||
                (value.fType == K::kString &&
                 parameter.uValue.fString.fSize != value.uValue.fString.fSize))) {
        ValueCell old = parameter;
        if (TypedStore(value, parameter, cursor)) DisposeValue(old);
    } else {
        const uint8_t flag = parameter.fFiller;
        DisposeValue(parameter);
        parameter = value;
        parameter.fFiller = flag;
    }
    std::memcpy(*cells + n * int64_t{sizeof(ValueCell)}, &parameter, sizeof parameter);
}

// --- variables ---

// The name followed by the decimal digits of the index, cut to 31 characters.
void AppendDigits(uint8_t* name, int32_t index) {
    char digits[16];
    const int written = std::max(std::snprintf(digits, sizeof digits, "%d", index), 0);
    const int32_t n = std::min<int32_t>(written, kMaxTokenName - name[0]);
    if (n <= 0) return;
    std::memcpy(name + 1 + name[0], digits, size_t(n));
    name[0] = static_cast<uint8_t>(name[0] + n);
}

// An element (or one character of a text element) of an array or a BLOB variable.
void AssignToElement(const StatementTarget& t, ValueCell& array, ValueCell& value,
                     LineCursor* cursor) {
    gVariableRefState.scope = t.scope;
    gVariableRefState.element = t.element;
    gVariableRefState.second = t.second;
    bool changed = true;
    if (t.hasCharacter) {
        ValueCell element;
        SetUndefined(element);
        GetArrayElementValue(array, &element);
        if (gLanguageRuntimeError != 0) {
            changed = false;
        } else if (!ReplaceCharacter(element, t.character, value)) {
            Raise(cursor, kErrorNotAText);
            changed = false;
        } else {
            changed = SetArrayElement(array, element);
        }
        DisposeValue(element);
    } else {
        changed = SetArrayElement(array, value);
    }
    if (changed && t.scope != kVariableScopeLocal) SetVariable(nullptr, t.scope, t.name, &array);
    DisposeValue(value);
}

void AssignToVariable(const StatementTarget& t, ValueCell& value, LineCursor* cursor) {
    if (IsCompiledMode() && t.scope == kVariableScopeLocal) {
        Raise(cursor, kErrorNotInCompiledMode);
        DisposeValue(value);
        return;
    }
    StatementTarget target = t;
    if (target.element != -1) {
        ValueCell current;
        GetVariable(nullptr, target.scope, target.name, &current);
        if (IsArrayKind(current.fType) || current.fType == K::kBlob) {
            AssignToElement(target, current, value, cursor);
            return;
        }
        if (StrictLanguageChecks()) {
            Raise(cursor, kErrorNotAnArray);
            DisposeValue(value);
            return;
        }
        AppendDigits(target.name, target.element);
        target.element = -1;
    }
    if (!target.hasCharacter) {
        AssignVariable(target.scope, target.name, value, cursor);
        return;
    }
    ValueCell current;
    GetVariable(nullptr, target.scope, target.name, &current);
    if (!IsTextOrString(current.fType))
        Raise(cursor, kErrorNotAText);
    else if (ReplaceCharacter(current, target.character, value))
        SetVariable(nullptr, target.scope, target.name, &current);
    DisposeValue(value);
}

// --- typed stores ---

// The value as a real, a long and an 8-byte number, for the numeric targets; false when it is
// none of a real, a long, a time or an 8-byte number.
bool NumberOf(const ValueCell& value, NumberForField* n) {
    const K kind = value.fType;
    return (kind == K::kReal || kind == K::kLongint || kind == K::kTime || kind == K::kInteger64) &&
           NumberOfCell(value, n);
}

bool StoreNumber(const ValueCell& value, ValueCell& target) {
    NumberForField n;
    if (!NumberOf(value, &n)) return false;
    if (target.fType == K::kReal)
        target.uValue.fReal = n.real;
    else if (target.fType == K::kInteger64)
        target.uValue.fInteger64 = n.big;
    else
        target.uValue.fLongint = n.longint;
    return true;
}

bool StoreInlineString(const ValueCell& value, ValueCell& target) {
    Str255 s = {0};
    if (value.fType == K::kText) {
        const Handle h = value.uValue.fText.fHandle.get();
        const int32_t length =
            h && *h ? std::clamp<int32_t>(int32_t{value.uValue.fText.fSize}, 0, GetHandleSize(h))
                    : 0;
        s[0] = static_cast<uint8_t>(std::min(length, 255));
        if (s[0]) std::memcpy(s + 1, *h, s[0]);
    } else if (value.fType == K::kString) {
        std::memcpy(s, value.uValue.fString.fString, size_t(value.uValue.fString.fString[0]) + 1);
    } else {
        return false;
    }
    const int16_t capacity = std::clamp<int16_t>(int16_t{target.uValue.fString.fSize}, 0, 255);
    if (s[0] > capacity) TruncatePStringSafely(s, capacity);
    std::memcpy(target.uValue.fString.fString, s, size_t(s[0]) + 1);
    return true;
}

// Moves the value into the target, which keeps its flag byte; the value becomes undefined.
void MoveInto(ValueCell& value, ValueCell& target) {
    const uint8_t flag = target.fFiller;
    target = value;
    target.fFiller = flag;
    SetUndefined(value);
}

} // namespace

bool TypedStore(ValueCell& value, ValueCell& target, LineCursor* cursor) {
    bool stored = false;
    switch (target.fType) {
    case K::kReal:
    case K::kLongint:
    case K::kTime:
    case K::kInteger64:
        stored = StoreNumber(value, target);
        break;
    case K::kText:
        if (value.fType == K::kText) {
            MoveInto(value, target);
            return true;
        }
        if (value.fType == K::kString) {
            ValueParamToText(value.uValue.fString.fString, target);
            stored = true;
        }
        break;
    case K::kString:
        stored = StoreInlineString(value, target);
        break;
    default:
        if (value.fType == target.fType) {
            MoveInto(value, target);
            return true;
        }
        break;
    }
    if (!stored) Raise(cursor, kErrorWrongElementType);
    DisposeValue(value);
    SetUndefined(value);
    return stored;
}

void AssignVariable(int16_t scope, ConstStr255Param name, ValueCell& value, LineCursor* cursor) {
    ValueCell current;
    uint8_t declared = 0;
    GetVariable(nullptr, scope, name, &current, &declared);
    if (current.fType == K::kUndefined) {
        if (!SetVariable(nullptr, scope, name, &value)) DisposeValue(value);
        return;
    }
    if (IsArrayKind(current.fType)) {
        // A number becomes the current element: a real rounded, a long's or an 8-byte
        // number's low 16 bits.
        NumberForField n;
        if (value.fType != K::kTime && NumberOf(value, &n)) {
            current.uValue.fArray.fCurrent = n.integer;
            SetVariable(nullptr, scope, name, &current);
        }
        DisposeValue(value);
        return;
    }
    ValueCell old = current;
    if (declared) {
        if (!TypedStore(value, current, cursor)) return;
        if (SetVariable(nullptr, scope, name, &current))
            DisposeValue(old);
        else
            DisposeValue(current);
        return;
    }
    if (SetVariable(nullptr, scope, name, &value))
        DisposeValue(old);
    else
        DisposeValue(value);
}

void AssignToTarget(const StatementTarget& target, ValueCell& value, LineCursor* cursor) {
    switch (target.kind) {
    case StatementTarget::Kind::kField:
        AssignToField(target, value, cursor);
        break;
    case StatementTarget::Kind::kParameter:
        AssignToParameter(target, value, cursor);
        break;
    case StatementTarget::Kind::kVariable:
        AssignToVariable(target, value, cursor);
        break;
    default:
        DisposeValue(value);
        break;
    }
}
