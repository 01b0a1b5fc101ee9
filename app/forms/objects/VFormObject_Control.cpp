// The control form object: construction, the shared text engines and the property operations
// (text, format text, justification, font, colours, enterability, extended properties, radio
// groups, views).
#include "forms/objects/VFormObject_Control.h"

#include <kzmac/Controls.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Script.h>
#include <kzmac/TextEdit.h>

#include <algorithm>
#include <cstring>

#include "forms/objects/FormObjectKinds.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObjectControlSupport.h"
#include "language/CompiledMode.h"
#include "shell/globals/ScriptDirection.h"
#include "storage/Tables.h"
#include "textedit/VFrameTextEdit.h"
#include "toolbox/core/VPointer.h"
#include "toolbox/core/VShape.h"
#include "toolbox/core/VString.h"

using namespace formobjectkinds;

namespace {

// The class-wide engines, made by the first construction; they belong to the form objects'
// entry of the process-wide state, which deletes them with the picture caches.
struct SharedEngines {
    VFrameTextEdit* singleLine = nullptr;
    VFrameTextEdit* multiLine = nullptr;
    // Points at one of the two engines above and owns nothing; deletion goes through singleLine
    // and multiLine only.
    VFrameTextEdit* current = nullptr;
    SharedEngineCache cache[2];
};

// What the controls keep for the process: the shared engines and the scroll bars' definition.
// Both belong to the form objects' entry of the process-wide state, whose removal deletes the
// engines and puts the live scroll bar back.
struct ControlsProcessState {
    SharedEngines shared;
    int16_t scrollBarDefinition = kLiveScrollBarProc;
};
ControlsProcessState gControls;

void MakeSharedEngines() {
    // The current engine doubles as the sign that the pair exists: it is set last, so each later
    // construction returns here. Disposal clears it, and the next construction then makes a new
    // pair. Setting it to null while the engines live would make that construction overwrite their
    // pointers.
    if (gControls.shared.current) return;
    const VRect empty(0, 0, 0, 0);
    gControls.shared.singleLine = new VFrameTextEdit(nullptr, kSharedSingleLineOptions, &empty);
    gControls.shared.multiLine = new VFrameTextEdit(nullptr, kSharedMultiLineOptions, &empty);
    // Both engines or none: if one is missing the other is dropped too, and current stays null, so
    // the next construction tries again.
    if (!gControls.shared.singleLine || !gControls.shared.multiLine) {
        DisposeSharedTextEngines();
        return;
    }
    gControls.shared.current = gControls.shared.multiLine;
    gControls.shared.cache[0] = SharedEngineCache{};
    gControls.shared.cache[1] = SharedEngineCache{};
}

// Copies a length-byte string of at most 255 characters.
void CopyPString(const uint8_t* from, Str255 to, int32_t room) {
    // The length byte is not trusted beyond the room behind it: a length of 40 with room for 11
    // copies 11 characters and stores 11 as the new length. A null source gives an empty string.
    const int32_t n = std::min<int32_t>(from ? from[0] : 0, std::min<int32_t>(room, 255));
    to[0] = uint8_t(n);
    if (n > 0) std::memcpy(to + 1, from + 1, size_t(n));
}

} // namespace

// Every pointer is cleared after the deletes, so a second call, or one after only one engine was
// made, does no harm. The caches go back to first use because the engines they went with are gone.
void DisposeSharedTextEngines() {
    delete gControls.shared.singleLine;
    delete gControls.shared.multiLine;
    gControls.shared.singleLine = nullptr;
    gControls.shared.multiLine = nullptr;
    gControls.shared.current = nullptr;
    gControls.shared.cache[0].firstUse = true;
    gControls.shared.cache[1].firstUse = true;
}

int16_t GetScrollBarDefinition() {
    return gControls.scrollBarDefinition;
}

void SetScrollBarDefinition(int16_t definition) {
    gControls.scrollBarDefinition = definition;
}

namespace controlsupport {

// The answer is 2 only when right-to-left scripts are flagged and the system direction is nonzero
// too; either one alone still gives 1.
int32_t DefaultAlignment() {
    return gRightToLeftScripts != 0 && GetSysDirection() != 0 ? 2 : 1;
}

// Codes 8, 9 and 11 name a fixed alignment. Any other code, 0 and 10 included, follows the system
// direction, so the same record can align differently on another system.
int32_t AlignmentFromCode(int16_t code) {
    switch (code) {
    case 8:
        return 1;
    case 9:
        return 2;
    case 11:
        return 3;
    default:
        return DefaultAlignment();
    }
}

// Hands out the writable entry, index 0 for the single-line engine and 1 for the multi-line one;
// GetSharedEngineCache gives the same entry as const.
SharedEngineCache& CacheOf(bool multiLine) {
    return gControls.shared.cache[multiLine ? 1 : 0];
}

void SetCurrentEngine(VFrameTextEdit* engine) {
    gControls.shared.current = engine;
}

} // namespace controlsupport

// Null before the first construction and again after the engines are disposed, so the pointer
// should not be kept across a disposal.
VFrameTextEdit* VFormObject_Control::GetSharedEngine(bool multiLine) {
    return multiLine ? gControls.shared.multiLine : gControls.shared.singleLine;
}

VFrameTextEdit* VFormObject_Control::GetCurrentSharedEngine() {
    return gControls.shared.current;
}

const SharedEngineCache& VFormObject_Control::GetSharedEngineCache(bool multiLine) {
    return gControls.shared.cache[multiLine ? 1 : 0];
}

VFormObject_Control::VFormObject_Control(VFormContext* context, FormRecordHandle record,
                                         int32_t page)
    : VFormObject(context, record, page) {
    MakeSharedEngines();
}

namespace {
// The display kind of the theme default button, whose control carries a drawing block.
constexpr uint8_t kDefaultButtonKind = 28;
} // namespace

// What attaching and the focus made and no detach or focus loss let go of: the views, the entry
// record, and the system control the record names while it is still live (a window disposed
// first took its controls with it).
VFormObject_Control::~VFormObject_Control() {
    if (fTextRecord) TEDispose(fTextRecord);
    fTextRecord = nullptr;
    // The row view may be the text view itself, so it is deleted only when it is a different
    // object; otherwise the next line would delete the same view twice.
    if (fRowView != fTextView) delete fRowView;
    delete fTextView;
    fTextView = nullptr;
    fRowView = nullptr;
    if (ControlRef control = GetRecordControl()) {
        if (IsActive() && GetDisplayKind() == kDefaultButtonKind)
            DisposeDefaultButtonControl(control);
        else
            DisposeControl(control);
        // The control reference lives in the record, not in this object, so it is cleared to keep
        // the record from naming a disposed control.
        SetRecordControl(nullptr);
    }
}

// ---- record helpers ----

uint8_t VFormObject_Control::GetDisplayKind() const {
    // Zero is both a real display kind and the answer for a record that is not an active object,
    // so a caller looking for kind 0 must test IsActive as well, as IsEnterable does.
    return IsActive() ? RecordAs<ActiveObjectRecord>(fRecord)->displayKind : 0;
}

bool VFormObject_Control::IsField() const {
    return TypeOf(fRecord) == kFieldRecordType;
}

bool VFormObject_Control::IsActive() const {
    return TypeOf(fRecord) == kActiveObjectRecordType;
}

// Fields and active objects keep the same settings in different record layouts; this puts them in
// one form. For any other record type it returns false and leaves the output untouched.
bool VFormObject_Control::GetTextSettings(TextSettings* out) const {
    if (IsField()) {
        const FieldRecord* r = RecordAs<FieldRecord>(fRecord);
        *out = TextSettings{r->fontNumber,    r->fontSize,      r->face,
                            r->justification, r->autoFlag != 0, r->keyboardFocusable != 0};
        return true;
    }
    if (IsActive()) {
        const ActiveObjectRecord* r = RecordAs<ActiveObjectRecord>(fRecord);
        *out = TextSettings{r->fontNumber,    r->fontSize,      r->face,
                            r->justification, r->autoFlag != 0, r->keyboardFocusable != 0};
        return true;
    }
    return false;
}

bool VFormObject_Control::ExtrasByte(int32_t offset, uint8_t* out) {
    Handle extras = GetExtendedProperties(false);
    // A block too short to reach the offset counts as a value that was not set: a block of 10
    // bytes answers offsets 0 to 9 and returns false for 10.
    if (!extras || !*extras || GetHandleSize(extras) <= offset) return false;
    *out = uint8_t((*extras)[offset]);
    return true;
}

int16_t VFormObject_Control::MeasureLineHeight() const {
    TextSettings s;
    // A record without text settings gets a height of 1 rather than 0.
    if (!GetTextSettings(&s)) return 1;
    return controlsupport::LineHeightOf(s.font, s.size, s.face);
}

int16_t VFormObject_Control::LookNumber() const {
    return controlsupport::LookNumberOf(GetLookHandler());
}

// ---- text ----

void VFormObject_Control::GetText(VString* sink) {
    if (!sink) return;
    // The text record comes before the view when both exist, and SetText chooses in the same
    // order, so what was set is what is read back. With neither, the sink is emptied and keeps no
    // old text.
    if (fTextRecord && *fTextRecord) {
        Handle text = (*fTextRecord)->hText;
        const int32_t length = (*fTextRecord)->teLength;
        // The stated length is checked against the handle's real size: a length of 20 over a
        // 12-byte block gives empty text instead of reading past its end.
        if (text && *text && length > 0 && GetHandleSize(text) >= length)
            sink->SetFromBlock(reinterpret_cast<const uint8_t*>(*text), 0, length, kCharSetMac,
                               nullptr);
        else
            sink->ClearChars(false);
        return;
    }
    if (fTextView) {
        fTextView->GetText(*sink, 0, -1);
        return;
    }
    sink->ClearChars(false);
}

void VFormObject_Control::SetText(const VString* text) {
    if (!text) return;
    if (fTextRecord && *fTextRecord) {
        Handle bytes = text->NewHandleCopy(kCharSetMac, false);
        if (!bytes) return;
        // TESetText gets a bare pointer into the block and can move memory while it copies, so the
        // handle stays locked for the call. The text record holds its own copy afterwards, and
        // this one can be disposed.
        HLock(bytes);
        TESetText(*bytes, GetHandleSize(bytes), fTextRecord);
        HUnlock(bytes);
        DisposeHandle(bytes);
        return;
    }
    if (fTextView) {
        VNoDrawFrameTextEdit suspend(fTextView);
        fTextView->SetText(*text, false);
    }
}

bool VFormObject_Control::IsTextKind() {
    // Fields answer false here although they hold text; the test covers active objects only.
    if (!IsActive()) return false;
    switch (GetDisplayKind()) {
    case 2:
    case 7:
    case 8:
    case 16:
    case 21:
    case 25:
    case 26:
    case 28:
    case 30:
    case 31:
        return true;
    default:
        return false;
    }
}

bool VFormObject_Control::SetJustification(int16_t code) {
    // Unlike the font setters, this does not compare with the old value: the object is marked and
    // true is returned even when the code is the same.
    MarkDirty(false);
    if (fTextView) {
        VNoDrawFrameTextEdit suspend(fTextView);
        fTextView->SetAlignment(controlsupport::AlignmentFromCode(code), false);
    }
    if (IsField()) {
        RecordAs<FieldRecord>(fRecord)->justification = uint8_t(code);
    } else if (IsActive()) {
        // Only these five kinds store the code. For the others the record's value stays, and
        // GetJustification keeps answering it.
        switch (GetDisplayKind()) {
        case 0:
        case 1:
        case 6:
        case 25:
        case 26:
            RecordAs<ActiveObjectRecord>(fRecord)->justification = uint8_t(code);
            break;
        default:
            break;
        }
    }
    return true;
}

int16_t VFormObject_Control::GetJustification() {
    if (IsField()) return RecordAs<FieldRecord>(fRecord)->justification;
    if (IsActive()) return RecordAs<ActiveObjectRecord>(fRecord)->justification;
    return 0;
}

void VFormObject_Control::GetFormatText(Str255 out) {
    if (!out) return;
    // Emptied first, so every early return below leaves a valid empty string.
    out[0] = 0;
    if (IsField()) {
        Handle table = nullptr;
        int16_t field = 0;
        Handle buffer = nullptr;
        // A field whose source is of a text type answers an empty format, whatever its record
        // holds.
        if (GetFieldSource(&table, &field, &buffer) &&
            controlsupport::IsTextTypeField(table, field))
            return;
        // The fixed size already counts the format's length byte, so the bytes beyond it are all
        // characters: a record 5 bytes longer than the fixed size has room for 5.
        const int32_t room =
            GetHandleSize(reinterpret_cast<Handle>(fRecord)) - kFieldRecordFixedSize;
        CopyPString(RecordAs<FieldRecord>(fRecord)->displayFormat, out, room);
    } else if (IsActive()) {
        const int32_t room =
            GetHandleSize(reinterpret_cast<Handle>(fRecord)) - kActiveObjectRecordFixedSize;
        CopyPString(RecordAs<ActiveObjectRecord>(fRecord)->displayFormat, out, room);
    }
}

void VFormObject_Control::SetFormatText(ConstStr255Param text) {
    if (!text) return;
    int32_t fixed = 0;
    if (IsField())
        fixed = kFieldRecordFixedSize;
    else if (IsActive())
        fixed = kActiveObjectRecordFixedSize;
    else
        return;
    Handle h = reinterpret_cast<Handle>(fRecord);
    // The format is the record's tail, so the record is resized to fit it exactly: a format of 4
    // characters makes it the fixed size plus 4. If the resize fails, the old format stays and
    // nothing is marked.
    SetHandleSize(h, fixed + text[0]);
    if (MemError() != noErr || GetHandleSize(h) < fixed + text[0]) return;
    // The address is taken only after the resize, because SetHandleSize can move the block and an
    // earlier pointer would then be stale.
    uint8_t* format = IsField() ? RecordAs<FieldRecord>(fRecord)->displayFormat
                                : RecordAs<ActiveObjectRecord>(fRecord)->displayFormat;
    std::memcpy(format, text, size_t(text[0]) + 1);
    NoteTextChanged();
    MarkDirty(true);
}

// ---- font, colours ----

bool VFormObject_Control::SetFontNumber(int16_t number) {
    int16_t* field = nullptr;
    if (IsField())
        field = &RecordAs<FieldRecord>(fRecord)->fontNumber;
    else if (IsActive())
        field = &RecordAs<ActiveObjectRecord>(fRecord)->fontNumber;
    // An unchanged number returns false without marking the form. The pointer leads into a
    // relocatable block, so it is used up here, before the calls below that might move memory; the
    // size, style and colour setters keep the same order.
    if (!field || *field == number) return false;
    *field = number;
    MarkDirty(false);
    // This must follow the store into the record: with a text record and no view, SetTextStyle
    // ignores its arguments and reads the settings back from the record.
    SetTextStyle(&number, nullptr, nullptr);
    return true;
}

bool VFormObject_Control::SetFontSize(int16_t size) {
    int16_t* field = nullptr;
    if (IsField())
        field = &RecordAs<FieldRecord>(fRecord)->fontSize;
    else if (IsActive())
        field = &RecordAs<ActiveObjectRecord>(fRecord)->fontSize;
    if (!field || *field == size) return false;
    *field = size;
    MarkDirty(false);
    SetTextStyle(nullptr, nullptr, &size);
    return true;
}

bool VFormObject_Control::SetFontStyle(uint8_t face) {
    uint8_t* field = nullptr;
    if (IsField())
        field = &RecordAs<FieldRecord>(fRecord)->face;
    else if (IsActive())
        field = &RecordAs<ActiveObjectRecord>(fRecord)->face;
    if (!field || *field == face) return false;
    *field = face;
    MarkDirty(false);
    SetTextStyle(nullptr, &face, nullptr);
    return true;
}

void VFormObject_Control::SetTextStyle(const int16_t* font, const uint8_t* face,
                                       const int16_t* size) {
    // A null argument leaves that attribute of the view alone. A view is handled completely here,
    // so the text record below is remeasured only when there is no view.
    if (fTextView) {
        VNoDrawFrameTextEdit suspend(fTextView);
        if (font) fTextView->SetFont(*font, kTextEditScopeAll);
        if (size) fTextView->SetFontSize(*size, kTextEditScopeAll);
        if (face) {
            // The old style is cleared first, then each of the three bits is set on or off. A face
            // of 5 (1 + 4) gives bold and underline without italic; higher bits are not passed to
            // the view.
            fTextView->SetPlainStyle(kTextEditScopeAll, 0);
            fTextView->SetBold((*face & 1) != 0, kTextEditScopeAll);
            fTextView->SetItalic((*face & 2) != 0, kTextEditScopeAll);
            fTextView->SetUnderline((*face & 4) != 0, kTextEditScopeAll);
        }
        return;
    }
    TextSettings s;
    if (fTextRecord && *fTextRecord && GetTextSettings(&s))
        controlsupport::RemeasureTextRecord(fTextRecord, s.font, s.size, s.face);
}

bool VFormObject_Control::SetColorIndices(FormColor fore, FormColor back) {
    FormColor* f = nullptr;
    FormColor* b = nullptr;
    if (IsField()) {
        f = &RecordAs<FieldRecord>(fRecord)->foreColor;
        b = &RecordAs<FieldRecord>(fRecord)->backColor;
    } else if (IsActive()) {
        f = &RecordAs<ActiveObjectRecord>(fRecord)->foreColor;
        b = &RecordAs<ActiveObjectRecord>(fRecord)->backColor;
    } else {
        return false;
    }
    const FormColor oldFore = *f;
    const FormColor oldBack = *b;
    // Only when both colours match the stored ones is there nothing to do; a change of either one
    // writes the pair.
    if (oldFore == fore && oldBack == back) return false;
    *f = fore;
    *b = back;
    MarkDirty(false);
    if (fTextView) {
        VNoDrawFrameTextEdit suspend(fTextView);
        controlsupport::ApplyLookColorsToView(this, fTextView);
    } else {
        TextSettings s;
        if (fTextRecord && *fTextRecord && GetTextSettings(&s))
            controlsupport::RemeasureTextRecord(fTextRecord, s.font, s.size, s.face);
    }
    return true;
}

// ---- enterability, extended properties ----

bool VFormObject_Control::IsEnterable() {
    uint8_t enterable = 0;
    // A stored byte decides, whatever the kind. Without one, fields are enterable and active
    // objects only when their kind is 0.
    if (ExtrasByte(controlsupport::kExtrasEnterable, &enterable)) return enterable != 0;
    return IsField() || (IsActive() && GetDisplayKind() == 0);
}

void VFormObject_Control::SetEnterable(bool enterable) {
    Handle extras = GetExtendedProperties(true);
    if (!extras || !*extras || GetHandleSize(extras) <= controlsupport::kExtrasEnterable) return;
    (*extras)[controlsupport::kExtrasEnterable] = enterable ? 1 : 0;
    MarkDirty(false);
    if (IsActive()) {
        ActiveObjectRecord* r = RecordAs<ActiveObjectRecord>(fRecord);
        // Kinds 0 and 1 are the enterable and non-enterable forms of the same object, so the kind
        // is switched to agree with the byte just stored; every other kind is kept.
        if (enterable && r->displayKind == 1)
            r->displayKind = 0;
        else if (!enterable && r->displayKind == 0)
            r->displayKind = 1;
    }
    if (fTextView) {
        const bool disabled = IsDisabled();
        VNoDrawFrameTextEdit suspend(fTextView);
        controlsupport::ApplyLookColorsToView(this, fTextView);
        // Being enterable is not enough: a disabled object stays read-only. The option on the next
        // line always gets the opposite value, so the two must change together.
        fTextView->SetOption(kTextEditReadOnly, !(enterable && !disabled));
        fTextView->SetOption(kTextEditNoEffect8000, enterable && !disabled);
    }
}

void VFormObject_Control::SetExtText(ConstStr255Param text) {
    if (!text) return;
    Handle extras = GetExtendedProperties(true);
    if (!extras) return;
    // Room for the length byte and the characters: 4 characters need 5 bytes from the text's
    // offset on. The block is cut to exactly this size, so the text has to stay the last thing in
    // it.
    const int32_t needed = controlsupport::kExtrasText + 1 + text[0];
    SetHandleSize(extras, needed);
    if (MemError() != noErr || GetHandleSize(extras) < needed) return;
    MarkDirty(false);
    std::memcpy(*extras + controlsupport::kExtrasText, text, size_t(text[0]) + 1);
}

void VFormObject_Control::SetExtLong(int32_t value) {
    Handle extras = GetExtendedProperties(true);
    if (!extras || !*extras || GetHandleSize(extras) <= controlsupport::kExtrasLongSet) return;
    // Only the low 16 bits are kept, high byte first: 0x12345 is stored as 0x23, 0x45. The values
    // -1 and 65535 leave the same two bytes, and the separate set byte tells them apart: 0 for -1,
    // 1 for anything else.
    const uint16_t low = uint16_t(value & 0xFFFF);
    (*extras)[controlsupport::kExtrasLong] = char(low >> 8);
    (*extras)[controlsupport::kExtrasLong + 1] = char(low & 0xFF);
    (*extras)[controlsupport::kExtrasLongSet] = value != -1 ? 1 : 0;
}

// ---- groups and views ----

bool VFormObject_Control::IsSameRadioGroup(VFormObject* other) {
    // A null argument or an object of another class fails the cast and is in no group.
    auto* peer = dynamic_cast<VFormObject_Control*>(other);
    if (!peer || !IsActive() || !peer->IsActive()) return false;
    const uint8_t kind = GetDisplayKind();
    if (kind != peer->GetDisplayKind() || (kind != 3 && kind != 9 && kind != 20)) return false;
    const ActiveObjectRecord* a = RecordAs<ActiveObjectRecord>(fRecord);
    const ActiveObjectRecord* b = RecordAs<ActiveObjectRecord>(peer->fRecord);
    // With the option on, outside built-in dialogs, the group link alone decides. A link of 0
    // means no group, so two objects that both have 0 do not match.
    if (FormObjectContexts().IsRadioGroupOptionOn() &&
        !FormObjectContexts().IsBuiltInDialog(fContext))
        return a->groupLink != 0 && a->groupLink == b->groupLink;
    // Otherwise one character of the variable name decides, ignoring case: the first, or the sixth
    // in compiled mode. Uncompiled, "rSmall" and "Rlarge" share a group. Index 0 is the length
    // byte, so a name shorter than the position belongs to no group.
    const int32_t at = IsCompiledMode() ? 6 : 1;
    if (a->variableName[0] < at || b->variableName[0] < at) return false;
    return controlsupport::UpperMac(a->variableName[at]) ==
           controlsupport::UpperMac(b->variableName[at]);
}

bool VFormObject_Control::HasView() {
    return GetView() != nullptr;
}

VFrame* VFormObject_Control::GetView() {
    return fTextView;
}

bool VFormObject_Control::CanStartDrag() {
    if (!fTextView) return false;
    // Dragging needs its own option on and the password option off, so a password area refuses it
    // even when dragging is enabled.
    return fTextView->GetOption(kTextEditDragAndDrop) != 0 &&
           fTextView->GetOption(kTextEditPassword) == 0;
}

// A field answers its table and field number (no subtable path), cleared when its source cannot
// be found; an active object its variable (element -1) by name and scope. In compiled mode the
// name stays the plain name: the language resolves it when the reference is used.
void VFormObject_Control::GetDataSourceRef(PointerBlock* out) {
    if (!out) return;
    // Cleared before anything else, so a field whose source fails the checks below leaves an empty
    // reference rather than a half-filled one.
    std::memset(out, 0, sizeof *out);
    if (IsField()) {
        Handle table = nullptr;
        int16_t field = 0;
        // The field number must lie between 1 and the table's field count: in a table of 12
        // fields, 0 and 13 both leave the reference empty.
        if (!GetFieldSource(&table, &field, nullptr) || !table || field < 1 ||
            field > DescriptorFieldCount(table))
            return;
        out->fClass = kPointerClassTableOrField;
        out->uValue.fTableField.fTable = DescriptorTableNumber(table);
        out->uValue.fTableField.fField = field;
        return;
    }
    if (!IsActive()) {
        VFormObject::GetDataSourceRef(out);
        return;
    }
    const ActiveObjectRecord* a = RecordAs<ActiveObjectRecord>(fRecord);
    out->fClass = kPointerClassVariable;
    out->fScope = a->interprocess ? 2 : 1;
    out->uValue.fVariable.fIndice = -1;
    // At most 31 characters are copied, and the stored length is the shortened one, so a length
    // byte of 40 gives a name of 31.
    const uint8_t length = std::min<uint8_t>(a->variableName[0], 31);
    out->uValue.fVariable.fName[0] = length;
    std::memcpy(out->uValue.fVariable.fName + 1, a->variableName + 1, length);
}

void VFormObject_Control::SetTextView(VFrameTextEdit* view) {
    // The destructor deletes whatever view is set here, so the object takes it over. The view it
    // replaces is not deleted, and the caller must deal with that one first.
    fTextView = view;
}

void VFormObject_Control::NoteTextChanged() {
    if (!IsField() && !IsActive()) return;
    // The change is noted only when there is a view; without one the flag keeps its value.
    if (GetView()) fTextChanged = 1;
}
