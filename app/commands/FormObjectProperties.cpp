/*
 * Changes and reads the properties of form objects for the language's commands. A command reads
 * which objects are meant, converts the parameters that follow, and lets the form object walk run
 * a callback on the matching objects of the running form; the callbacks reach the objects through
 * FormObjectOperations(). Values travel as untyped pointers to the command's own locals, so
 * command and callback must agree on the type behind each selector, and the pointers hold only
 * until the command returns. Enabling by variable goes to the variable itself and needs no form.
 */
#include "commands/FormObjectProperties.h"

#include <kzmac/Fonts.h>

#include <algorithm>
#include <cstring>

#include "commands/BlobParameters.h"
#include "commands/FormObjectOperations.h"
#include "commands/TextCells.h"
#include "language/FieldValues.h"
#include "language/FormObjectsByName.h"
#include "language/ListResources.h"
#include "language/ParameterAccess.h"
#include "language/TokenFormat.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/windows/FormRecords.h"
#include "shell/windows/PaletteColors.h"

namespace {

// A positive colour number packs two colours of 0 to 7 as background * 8 + foreground, so the
// highest is 7 * 8 + 7 = 63.
constexpr int32_t kHighestColorNumber = 63;
constexpr int32_t kStandardColorCount = 8;
constexpr int32_t kPaletteEntriesPerColor = 256;

// The selectors of ApplyObjectTextStyle.
constexpr int16_t kStyleFontNumber = 1;
constexpr int16_t kStyleFontSize = 2;
// ObjectTextStyleCommand takes every selector up to this one as carrying a single number, so a
// colour selector must stay above it.
constexpr int16_t kStyleFontStyle = 3;
constexpr int16_t kStyleColorNumbers = 4;
constexpr int16_t kStyleRGBColors = 5;

// The selectors of ApplyObjectProperty.
constexpr int16_t kPropertyEntryFilter = 0;
constexpr int16_t kPropertyFormat = 1;
constexpr int16_t kPropertyChoiceList = 2;
constexpr int16_t kPropertyEnterable = 3;
constexpr int16_t kPropertyHidden = 4;
constexpr int16_t kPropertyJustification = 5;

// The designation of a command's objects: a field or variable token, or a name pattern; the
// number of the first parameter after it.
struct Designation {
    bool byName = false;
    bool hasToken = false;
    MethodToken token{};
    Str255 name = {0};
    // 2 when parameter 1 is the field or variable; 3 when a star comes first and the name is
    // parameter 2.
    int16_t next = 2;

    // Source and Name give null for the form of designation not in use, so the walk receives a
    // token or a name, not both.
    const MethodToken* Source() const { return hasToken ? &token : nullptr; }
    ConstStr255Param Name() const { return byName ? name : nullptr; }
    bool IsField() const { return hasToken && TokenKindOf(token) == kTokenField; }
};

// The token of a field or variable parameter record; false for anything else.
bool TokenOfParameter(const void* record, MethodToken* token) {
    const ParsedParameter p = ReadParameterRecord(record);
    if (p.kind == kParameterField) {
        MakeFieldTokenValue(*token, p.field.fField, p.field.fTable, p.field.fDepth, p.field.fPath);
        return true;
    }
    if (p.kind == kParameterVariable) {
        MakeNameToken(*token, kTokenProcessVariable, p.name);
        // The scope is kept in byte 1 of the token, where StoreVariableDisabled reads it back.
        token->bytes[1] = p.scope;
        return true;
    }
    return false;
}

Designation ReadDesignation(const CommandCall* call) {
    Designation d;
    if (IsStarParameter(call, 1)) {
        // Set even when parameter 2 is missing; the name is then empty and the designation still
        // counts as one by name.
        d.byName = true;
        d.next = 3;
        // Read as a text of at most 80 characters, then cut to the length of object names.
        if (const ValueCell* cell = ValueParameter(call, 2)) ValueToString80(*cell, d.name);
        TruncatePStringSafely(d.name, kFormRecordNameMax);
        return d;
    }
    // A parameter that is neither field nor variable leaves hasToken false, and ApplyToDesignated
    // then touches no object.
    if (HasParameter(call, 1)) d.hasToken = TokenOfParameter(call->parameters[0], &d.token);
    return d;
}

// Applies the operation to the designated objects of the running form.
void ApplyToDesignated(void* form, const Designation& d, FormObjectCallback callback, void* value1,
                       void* value2, void* value3) {
    // Without this test the walk would be called with a null token and a null name, that is, with
    // nothing to match.
    if (!d.byName && !d.hasToken) return;
    ApplyToMatchingFormObjects(form, d.Source(), d.Name(), callback, value1, value2, value3);
}

// A parameter as a number; any other value is a font name, its font number the value.
int32_t NumberOrFontNumber(const ValueCell* cell) {
    if (!cell) return 0;
    switch (cell->fType) {
    case ValueKind::kReal:
    case ValueKind::kLongint:
    case ValueKind::kInteger64:
        return ValueToLong(*cell);
    default:
        break;
    }
    Str255 name = {0};
    ValueToString80(*cell, name);
    // GetFNum gives 0 for a name that no font has, so an unknown font name and a missing parameter
    // both end as 0.
    int16_t number = 0;
    GetFNum(name, &number);
    return number;
}

int32_t LongParameter(const CommandCall* call, int16_t n) {
    const ValueCell* cell = ValueParameter(call, n);
    return cell ? ValueToLong(*cell) : 0;
}

// A text parameter of at most 255 characters (empty when missing).
void TextParameter(const CommandCall* call, int16_t n, Str255 out) {
    out[0] = 0;
    if (const ValueCell* cell = ValueParameter(call, n)) (void)ValueToString255(*cell, out);
}

bool BooleanParameter(const CommandCall* call, int16_t n) {
    const ValueCell* cell = ValueParameter(call, n);
    // Reads the boolean member directly, without converting other kinds; a missing parameter
    // counts as false.
    return cell && cell->uValue.fBoolean != 0;
}

// Swaps the first two entries, so that language colour 0 takes standard entry 1 and colour 1 takes
// entry 0; 2 to 7 keep their number.
int16_t LanguageColorEntry(int32_t color) {
    if (color == 0) return 1;
    if (color == 1) return 0;
    return int16_t(color);
}

// 238 on the list form's own field: the list's enterable flag alone changes.
bool SetListOwnFieldEnterable(void* form, const Designation& d, bool enterable) {
    // True tells the caller that the change is done and the objects need no walk. Anything but a
    // field token, or a form that is no list form, gives false and leaves the normal route open.
    int16_t ownTable = 0;
    int16_t ownField = 0;
    IFormObjectOperations& operations = FormObjectOperations();
    if (!d.IsField() || !operations.ListOwnField(form, &ownTable, &ownField)) return false;
    int16_t table = FieldTokenTable(d.token);
    int16_t field = FieldTokenField(d.token);
    // The table and field in the token can be compared as they stand only when it has no path and
    // names a table; otherwise they are resolved first.
    if (FieldTokenPathLength(d.token) > 0 || table == 0) {
        const TokenField resolved = ResolveFieldToken(d.token, false);
        table = resolved.table;
        field = resolved.field;
    }
    if (table != ownTable || field != ownField) return false;
    operations.SetListEnterable(form, enterable);
    return true;
}

// The variable is created when missing; compiled, the store asks the compiled code first.
void StoreVariableDisabled(const Designation& d, bool disabled) {
    // Field tokens end here: a field has no variable to hold the disabled state.
    if (TokenKindOf(d.token) != kTokenProcessVariable) return;
    const uint8_t* name = TokenName(d.token);
    SetVariable(nullptr, d.token.bytes[1], name, nullptr, disabled);
}

// The callback of 192 and 193 by name: objects backed by a system control of sub-kind 0 to 2.
void StoreDisabledCallback(void* object, bool, void* value1, void*, void*, void*) {
    IFormObjectOperations& operations = FormObjectOperations();
    const int32_t subKind = operations.ControlSubKind(object);
    // The lower bound also turns away -1, the answer for an object that no system control backs.
    if (subKind < 0 || subKind > 2) return;
    operations.StoreDisabledInVariable(object, *static_cast<const bool*>(value1));
}

} // namespace

int16_t JustificationCodeOfNumber(int32_t number) {
    switch (number) {
    case 1:
        return 0;
    case 2:
        return 8;
    case 3:
        return 11;
    case 4:
        return 9;
    default:
        // Failure needs a negative value, since 0 is a valid code, the default justification.
        // ObjectPropertyCommand stops on it.
        return -1;
    }
}

void DecodeColorNumber(int32_t number, int32_t* fore, int32_t* back) {
    if (number > 0) {
        // Only the low 16 bits count, read as signed and then held to 0 to 63: 100 becomes 63,
        // while 32768 reads as -32768 and becomes 0. For 26 the foreground is 26 % 8 = 2 and the
        // background 26 / 8 = 3.
        const int32_t m = std::clamp<int32_t>(int16_t(number & 0xFFFF), 0, kHighestColorNumber);
        *fore = int32_t(StandardColor(LanguageColorEntry(m % kStandardColorCount)));
        *back = int32_t(StandardColor(LanguageColorEntry(m / kStandardColorCount)));
        return;
    }
    // Zero and negative numbers index the palette. The negation is done in 64 bits because the
    // lowest 32-bit number has no positive counterpart. For -769, k is 769: the foreground is 769
    // % 256 = 1 and the background 769 / 256 = 3, both counted from the first palette index.
    const int64_t k = -int64_t(number);
    GetPaletteColorPair(int32_t(kFirstPaletteIndex + k % kPaletteEntriesPerColor),
                        int32_t(kFirstPaletteIndex + k / kPaletteEntriesPerColor), fore, back);
}

void ToggleObjectState(void* object, bool, void*, void*, void*, void*) {
    IFormObjectOperations& operations = FormObjectOperations();
    // Tested before the display kind, which is also 0 for an object that is no active object and
    // would let it through.
    if (operations.ObjectType(object) != kActiveObjectRecordType) return;
    const uint8_t kind = operations.DisplayKind(object);
    if (kind != 0 && kind != 1) return;
    // Any non-zero flag goes to 0 and 0 goes to 1, so two calls do not bring back a flag such as
    // 2. The object is marked dirty after the change.
    operations.SetStateFlag(object, operations.StateFlag(object) == 0 ? 1 : 0);
    FormObjectWalk().MarkDirty(object, false);
}

void ApplyObjectTextStyle(void* object, bool, void* value1, void* value2, void* value3, void*) {
    IFormObjectOperations& operations = FormObjectOperations();
    // value1 points to the 16-bit selector, value2 to a 32-bit number and value3 to four colours
    // in the order foreground, alternate foreground, background, alternate background.
    const int16_t selector = *static_cast<const int16_t*>(value1);
    const int32_t value = value2 ? *static_cast<const int32_t*>(value2) : 0;
    const auto* colors = static_cast<const int32_t*>(value3);
    switch (selector) {
    case kStyleFontNumber:
        operations.SetFontNumber(object, int16_t(value));
        break;
    case kStyleFontSize:
        // Narrowed to 16 bits before the lower bound is applied, so 40000 turns negative and ends
        // as 0, as a negative size does.
        operations.SetFontSize(object, std::max<int16_t>(int16_t(value), 0));
        break;
    case kStyleFontStyle:
        operations.SetFontStyle(object, uint8_t(value & 0xFF));
        break;
    case kStyleColorNumbers:
    // Both colour selectors share one branch because the command has already turned colour numbers
    // into RGB values.
    case kStyleRGBColors:
        if (colors) operations.SetColors(object, colors[0], colors[1], colors[2], colors[3]);
        break;
    default:
        break;
    }
}

void ApplyObjectProperty(void* object, bool, void* value1, void* value2, void* value3,
                         void* reference) {
    IFormObjectOperations& operations = FormObjectOperations();
    // The selector decides what value2 points to: 32 bits for a list id, one byte for enterable
    // and hidden, 16 bits for a justification. The two text selectors get a null value2 and must
    // not read it.
    const int16_t selector = *static_cast<const int16_t*>(value1);
    const auto* text = static_cast<ConstStr255Param>(value3);
    switch (selector) {
    case kPropertyEntryFilter:
        operations.SetEntryFilter(object, text);
        break;
    case kPropertyFormat:
        operations.SetFormat(object, text);
        break;
    case kPropertyChoiceList:
        operations.SetChoiceList(object, *static_cast<const int32_t*>(value2));
        break;
    case kPropertyEnterable:
        operations.SetEnterable(object, *static_cast<const uint8_t*>(value2) != 0);
        break;
    case kPropertyHidden:
        operations.SetHidden(object, *static_cast<const uint8_t*>(value2) != 0, reference);
        break;
    case kPropertyJustification:
        operations.SetJustification(object, *static_cast<const int16_t*>(value2));
        break;
    default:
        break;
    }
}

void SetNextFocusObject(void* object, bool, void* value1, void*, void*, void*) {
    IFormObjectOperations& operations = FormObjectOperations();
    const uint8_t type = operations.ObjectType(object);
    // Objects of other record types are passed over, so a name pattern that also matches them does
    // not move the focus there. value1 is the data-entry context.
    if (type != kFieldRecordType && type != kActiveObjectRecordType && type != kListBoxRecordType)
        return;
    operations.SetNextFocusObject(value1, object);
}

void ToggleObjectStateCommand(CommandCall* call) {
    void* form = FormObjectOperations().RunningForm();
    // Without a data-entry context the command does nothing, even when a form is running.
    if (!form || !FormObjectOperations().EntryContext(form)) return;
    ApplyToDesignated(form, ReadDesignation(call), ToggleObjectState, nullptr, nullptr, nullptr);
}

void ObjectTextStyleCommand(CommandCall* call) {
    const Designation d = ReadDesignation(call);
    int16_t selector = kStyleFontNumber;
    switch (call->commandNumber) {
    case 165:
        selector = kStyleFontSize;
        break;
    case 166:
        selector = kStyleFontStyle;
        break;
    case 271:
        selector = kStyleColorNumbers;
        break;
    case 628:
        selector = kStyleRGBColors;
        break;
    default:
        break;
    }
    int32_t value = 0;
    int32_t colors[4] = {0, 0, 0, 0};
    if (selector <= kStyleFontStyle) {
        value = NumberOrFontNumber(ValueParameter(call, d.next));
    } else if (selector == kStyleColorNumbers) {
        const int32_t a = LongParameter(call, d.next);
        // The second number is optional: with a variable, next is 2 and it takes a third parameter
        // to supply it. When missing it equals the first, and the alternate colours become copies.
        const int32_t b = call->parameterCount > d.next ? LongParameter(call, d.next + 1) : a;
        DecodeColorNumber(a, &colors[0], &colors[2]);
        if (b == a) {
            colors[1] = colors[0];
            colors[3] = colors[2];
        } else {
            // The outputs are spread over the array because each colour is followed by its
            // alternate: the first number fills 0 and 2, the second 1 and 3.
            DecodeColorNumber(b, &colors[1], &colors[3]);
        }
    } else {
        // One RGB value serves both a colour and its alternate; a missing background parameter
        // reads as 0, which is black.
        colors[0] = colors[1] = LongParameter(call, d.next);
        colors[2] = colors[3] = LongParameter(call, d.next + 1);
    }
    void* form = FormObjectOperations().RunningForm();
    if (form) ApplyToDesignated(form, d, ApplyObjectTextStyle, &selector, &value, colors);
}

void EnableObjectCommand(CommandCall* call) {
    const bool disabled = call->commandNumber == 193;
    const Designation d = ReadDesignation(call);
    // A variable is changed directly, whether or not a form is running, and the walk is used only
    // for objects given by name.
    if (!d.byName) {
        if (d.hasToken) StoreVariableDisabled(d, disabled);
        return;
    }
    void* form = FormObjectOperations().RunningForm();
    bool flag = disabled;
    if (form) ApplyToDesignated(form, d, StoreDisabledCallback, &flag, nullptr, nullptr);
}

void SetObjectTitleCommand(CommandCall* call) {
    const Designation d = ReadDesignation(call);
    Str255 title;
    TextParameter(call, d.next, title);
    void* form = FormObjectOperations().RunningForm();
    if (!form) return;
    ApplyToDesignated(
        form, d,
        [](void* object, bool, void*, void*, void* value3, void*) {
            // The lambda captures nothing; the title comes through value3, which points to the
            // command's local text.
            FormObjectOperations().SetTitle(object, static_cast<ConstStr255Param>(value3));
        },
        nullptr, nullptr, title);
}

void FocusNextObjectCommand(CommandCall* call) {
    void* form = FormObjectOperations().RunningForm();
    void* entry = form ? FormObjectOperations().EntryContext(form) : nullptr;
    if (!entry) return;
    const Designation d = ReadDesignation(call);
    if (d.byName) {
        ApplyToDesignated(form, d, SetNextFocusObject, entry, nullptr, nullptr);
        return;
    }
    if (!d.hasToken) return;
    // A field or variable needs no walk: one reference is made from its token and handed to the
    // data-entry context. It is released here afterwards, so the context must not rely on this
    // command's hold.
    void* reference = FormObjectWalk().NewObjectRef(&d.token, nullptr);
    if (!reference) return;
    FormObjectOperations().SetNextFocusReference(entry, reference);
    FormObjectWalk().ReleaseObjectRef(reference);
}

void ObjectPropertyCommand(CommandCall* call) {
    const Designation d = ReadDesignation(call);
    int16_t selector = kPropertyEntryFilter;
    Str255 text = {0};
    int32_t listId = -1;
    uint8_t flag = 0;
    int16_t justification = 0;
    void* value2 = nullptr;
    switch (call->commandNumber) {
    case 235:
    case 236:
        selector = call->commandNumber == 235 ? kPropertyEntryFilter : kPropertyFormat;
        TextParameter(call, d.next, text);
        break;
    case 237:
        selector = kPropertyChoiceList;
        TextParameter(call, d.next, text);
        // An empty name gives -1, which takes the choice list away; the name is not looked up.
        listId = text[0] ? FindListIdByName(text) : -1;
        value2 = &listId;
        break;
    case 238:
    case 603:
        selector = call->commandNumber == 238 ? kPropertyEnterable : kPropertyHidden;
        flag = BooleanParameter(call, d.next) ? 1 : 0;
        // 603 receives whether the object is visible, but the property is hidden, so the flag is
        // reversed: true gives 0, and false or a missing parameter gives 1.
        if (selector == kPropertyHidden) flag = flag ? 0 : 1;
        value2 = &flag;
        break;
    default:
        selector = kPropertyJustification;
        justification = JustificationCodeOfNumber(LongParameter(call, d.next));
        // An unknown number ends the command before any object is touched; a negative code must
        // not reach SetJustification.
        if (justification < 0) return;
        value2 = &justification;
        break;
    }
    void* form = FormObjectOperations().RunningForm();
    if (!form) return;
    // Tried before the walk, since for the list form's own field the list's flag changes in place
    // of the objects' property.
    if (selector == kPropertyEnterable && SetListOwnFieldEnterable(form, d, flag != 0)) return;
    ApplyToDesignated(form, d, ApplyObjectProperty, &selector, value2, text);
}

void ObjectJustificationCommand(CommandCall* call) {
    const Designation d = ReadDesignation(call);
    // Stays 0 when there is no running form or no object answers; OK is then 0 and the result is
    // 0.
    int16_t number = 0;
    if (void* form = FormObjectOperations().RunningForm())
        ApplyToDesignated(form, d, GetObjectJustificationCallback, &number, nullptr, nullptr);
    SetCommandOK(number != 0 ? 1 : 0);
    StoreCommandOK();
    if (call->result) StoreLongResult(*call->result, number);
}

void ObjectDisplayFormatCommand(CommandCall* call) {
    const Designation d = ReadDesignation(call);
    // Starts empty, so the result is an empty text when there is no form or no match. OK is not
    // changed here, unlike in ObjectJustificationCommand.
    Str255 format = {0};
    if (void* form = FormObjectOperations().RunningForm())
        ApplyToDesignated(form, d, GetObjectFormatCallback, format, nullptr, nullptr);
    if (call->result) ValueParamToText(format, *call->result);
}
