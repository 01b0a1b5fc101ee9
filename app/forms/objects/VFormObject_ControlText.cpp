// Text entry in control objects: the keys typed into a field or an enterable variable, the
// focus's arrival and departure with the validation of what was typed, the edit commands and
// the refresh of the text of an object that has no focus.
//
// An object types into its text view when it has one, else into the classic entry record made
// when the focus arrives. Form events go through SendEvent; the entry context's key slot, undo
// text, focus moves and the checks of the entered text are reached through the contexts'
// interface (FormObjectServices.h).
#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Script.h>
#include <kzmac/TextEdit.h>

#include <algorithm>
#include <cstring>

#include "drawing/quickdraw/HandleTrailer.h"
#include "forms/objects/EntryFilterBlock.h"
#include "forms/objects/FormObjectKinds.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObjectControlSupport.h"
#include "forms/objects/VFormObject_Control.h"
#include "storage/Tables.h"
#include "textedit/VFrameTextEdit.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/core/ValueCell.h"
#include "toolbox/system/CharsetTables.h"
#include "toolbox/system/VClipScrap.h"
#include "toolbox/system/VIntlConverterData.h"
#include "toolbox/system/VIntlMgr.h"
#include "toolbox/system/VTextBufferIterator.h"
#include "ui/VKeySwitch.h"

namespace {

using namespace formobjectkinds;

IFormObjectContexts& Contexts() {
    return FormObjectContexts();
}

// HandleTextKey sends 17 before a key goes into the text, 28 after it, and 45 behind that unless
// the key was a navigation key. 20 reports a new value, from CanLoseFocus, PastePicture and Clear.
constexpr int32_t kFormEventBeforeKey = 17;
constexpr int32_t kFormEventDataChange = 20;
constexpr int32_t kFormEventAfterKey = 28;
constexpr int32_t kFormEventAfterEdit = 45;
constexpr int32_t kInputMethodEventKind = 44;
// Paste keeps the text of an entry record within this many bytes. kSelectAllEnd lies beyond it,
// and TextEdit takes a selection end past the text as the end of the text, so 0 to 32766 selects
// everything without asking for the length.
constexpr int32_t kMaxEntryText = 32700;
constexpr int32_t kSelectAllEnd = 32766;

constexpr uint8_t kCharEnter = 3;
constexpr uint8_t kCharBackspace = 8;
constexpr uint8_t kCharTab = 9;
constexpr uint8_t kCharReturn = 13;
constexpr uint8_t kCharSpace = 32;
constexpr uint8_t kCharLeft = 28;
constexpr uint8_t kCharRight = 29;
constexpr uint8_t kCharUp = 30;
constexpr uint8_t kCharDown = 31;

constexpr uint8_t kRadioButtonKind = 3;
constexpr uint8_t kDefaultButtonKind = 28;
constexpr uint8_t kPictureButtonKind = 27;
constexpr int16_t kThemeLook = 5;
// The focus direction of entry-order navigation from the keyboard.
constexpr int32_t kFocusFromKeyboard = 2;
constexpr uint8_t kCharDelete = 127;

// Left, Right, Up, Down, Page Up, Page Down, End, Home.
bool IsNavigationKey(uint8_t c) {
    return (c >= 28 && c <= 31) || c == 11 || c == 12 || c == 4 || c == 1;
}

// The set holds one bit for each of the 256 character codes: the byte is the code divided by 8,
// the bit is the remainder. Return, 13, is bit 5 of byte 1.
void PutKey(uint8_t set[32], uint8_t c, bool on) {
    if (on)
        set[c >> 3] |= uint8_t(1u << (c & 7));
    else
        set[c >> 3] &= uint8_t(~(1u << (c & 7)));
}

// A field's type, or kNone when the field cannot be read.
FieldType FieldTypeOf(VFormObject* object) {
    // The answer is also kNone when the field has no table or its number is below 1.
    // RefreshDynamicContent then refreshes nothing, while KeyDown and GainFocus treat such a field
    // like a text field.
    Handle table = nullptr;
    int16_t field = 0;
    if (!object->GetFieldSource(&table, &field, nullptr) || !table || field <= 0)
        return FieldType::kNone;
    return GetFieldType(table, field);
}

// GainFocus sets up text entry for a variable or control of these kinds. Kind 10, the picture, is
// left out on purpose of the switch: GainFocus just redraws it.
bool IsEnteredValueKind(ValueKind kind) {
    switch (int32_t(kind)) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 9:
    case 11:
    case 24:
    case 25:
        return true;
    default:
        return false;
    }
}

// A copy of the record's text, or null.
Handle CopyRecordText(TEHandle record) {
    if (!record || !*record) return nullptr;
    Handle text = (*record)->hText;
    if (!text || !*text) return nullptr;
    // HandToHand replaces the handle in its argument by a new one, so copy starts as the record's
    // own text handle and ends as an independent block. The caller disposes of it.
    Handle copy = text;
    if (HandToHand(&copy) != noErr) return nullptr;
    // The text handle can be larger than the text it holds; teLength is what counts, so the copy
    // is cut down to it.
    SetHandleSize(copy, std::min<int32_t>((*record)->teLength, GetHandleSize(copy)));
    return copy;
}

// Hands the context a copy of the record's text as the text an undo puts back (the context keeps
// its own copy).
void SaveTextForUndo(IFormObjectContexts& contexts, VFormContext* context, TEHandle record) {
    Handle copy = CopyRecordText(record);
    // A null copy, from a record without text or a lack of memory, is handed on as well. The copy
    // made here is disposed of right after.
    contexts.SaveEntryText(context, copy);
    if (copy) DisposeHandle(copy);
}

// Replaces the record's selection by the first length bytes of the text and puts the caret
// after them.
void InsertIntoRecord(TEHandle record, Handle text, int32_t length) {
    // The new text is built whole in a separate block and set in one go. With 10 bytes of text, 2
    // to 5 selected and 4 bytes to insert, the result is 10 - 3 + 4 = 11 bytes: 2 from the front,
    // the 4 new ones and the 5 from the tail, with the caret at 6. Without memory the record stays
    // as it was.
    Handle whole = CopyRecordText(record);
    if (!whole) whole = NewHandle(0);
    if (!whole) return;
    const int32_t size = GetHandleSize(whole);
    // Clamping start first and then end against start keeps the three copies below inside their
    // blocks, even if the record's selection reaches past its text.
    const int32_t start = std::clamp<int32_t>((*record)->selStart, 0, size);
    const int32_t end = std::clamp<int32_t>((*record)->selEnd, start, size);
    const int32_t newSize = size - (end - start) + length;
    Handle joined = NewHandle(newSize);
    if (joined) {
        std::memcpy(*joined, *whole, size_t(start));
        if (length > 0) std::memcpy(*joined + start, *text, size_t(length));
        std::memcpy(*joined + start + length, *whole + end, size_t(size - end));
        HLock(joined);
        TESetText(*joined, newSize, record);
        HUnlock(joined);
        // TESetText leaves the caret at the end of the text, so the selection has to be set after
        // it.
        TESetSelect(start + length, start + length, record);
        DisposeHandle(joined);
    }
    DisposeHandle(whole);
}

// The index of the character at a byte offset of a Mac-charset text in a two-byte script: an
// offset inside a two-byte character counts as that character's start, one beyond the text as
// its end, a negative one as 0. (Taking the bytes as character indexes would select the wrong
// characters as soon as a two-byte character comes before them.)
int32_t CharIndexAtByteOffset(const uint8_t* text, int32_t length, int32_t offset,
                              VIntlMgr* manager) {
    // For a one-byte character, a two-byte one and another one-byte one, 4 bytes in all, offset 1
    // gives index 1, offset 2 lies inside the second character and gives 1 too, and offset 3 gives
    // 2. Offset 4 is the end of the text and takes the branch that asks the iterator for the index
    // of the end.
    if (offset <= 0 || length <= 0) return 0;
    VTextBufferIterator iterator;
    iterator.Init(text, length, false, manager);
    if (offset >= length) {
        int32_t count = 0;
        iterator.ByteOffsetToCharIndex(length, &count);
        return count;
    }
    for (;;) {
        const int32_t position = iterator.GetBytePosition();
        const int32_t width = iterator.IsTwoByteChar() ? 2 : 1;
        if (offset < position + width) return iterator.GetCharIndex();
        if (!iterator.Next()) break;
    }
    // The walk ran out of characters before it reached the offset. The iterator is started anew,
    // and the offset counts as the end of the text.
    int32_t count = 0;
    iterator.Init(text, length, false, manager);
    iterator.ByteOffsetToCharIndex(length, &count);
    return count;
}

// A new handle of the text as a Mac-charset text of the manager's language; null without
// memory.
Handle MacTextOf(const VString& text, VIntlMgr* manager) {
    // The byte block allows two bytes for each UTF-16 unit and one more, the most a two-byte Mac
    // charset needs for a unit. Both blocks are asked for before the test, so whichever one was
    // obtained is given back on failure.
    const int32_t count = text.GetLength();
    Handle units = NewHandle(Size(count + 1) * Size(sizeof(UniChar)));
    Handle bytes = NewHandle(2 * count + 1);
    if (!units || !bytes || !manager) {
        if (units) DisposeHandle(units);
        if (bytes) DisposeHandle(bytes);
        return nullptr;
    }
    HLock(units);
    HLock(bytes);
    auto* unitText = reinterpret_cast<UniChar*>(*units);
    text.ToUniBlock(unitText, 0, count, manager);
    const UniChar* from = unitText;
    auto* to = reinterpret_cast<uint8_t*>(*bytes);
    manager->UnicodeToMacText(from, to, to + 2 * count + 1, count);
    // The conversion moves the output pointer forward, so its distance from the start is the
    // length written. It has to be measured while the block is still locked; the handle may move
    // once it is unlocked and resized.
    const auto length = Size(to - reinterpret_cast<uint8_t*>(*bytes));
    HUnlock(bytes);
    DisposeHandle(units);
    SetHandleSize(bytes, length);
    return bytes;
}

} // namespace

// ---- modified state ----

bool VFormObject_Control::IsModified() {
    // The view's own flag wins over the one in the record, because typing in the view can change
    // the first without touching the second. SetModified writes both, so they agree after each
    // call.
    if (fTextView) return fTextView->IsChanged();
    if (IsField()) return RecordAs<FieldRecord>(fRecord)->modified != 0;
    if (IsActive()) return RecordAs<ActiveObjectRecord>(fRecord)->modified != 0;
    return false;
}

void VFormObject_Control::SetModified(bool modified) {
    if (IsField()) RecordAs<FieldRecord>(fRecord)->modified = modified ? 1 : 0;
    if (IsActive()) RecordAs<ActiveObjectRecord>(fRecord)->modified = modified ? 1 : 0;
    if (fTextView) fTextView->SetChanged(modified);
}

bool VFormObject_Control::HasEmptyFilter() const {
    // No filter at all counts as empty, and so does a filter without a template. Cut and Clear
    // remove text from an entry record just when this answers true, since a template fixes the
    // positions of what may be typed.
    if (!fEntryFilter || !*fEntryFilter) return true;
    return EntryFilterHasNoTemplate(reinterpret_cast<const EntryFilterBlock*>(*fEntryFilter),
                                    GetHandleSize(fEntryFilter));
}

// ---- keys ----

void VFormObject_Control::UpdateScrollBarOfRecord() {
    // This serves the classic entry record alone; with a text view there is no record and nothing
    // happens here.
    if (!fTextRecord || !*fTextRecord) return;
    uint8_t vertical = 0;
    ExtrasByte(controlsupport::kExtrasVerticalScrollBar, &vertical);
    ControlRef control = GetRecordControl();
    if (vertical && control)
        Contexts().UpdateScrollBarFromText(fTextRecord, control, fRecord, fContext);
}

bool VFormObject_Control::KeyDown(const EventRecord& event) {
    // The object's kind decides what a key does: text goes to HandleTextKey, buttons are pressed,
    // radio buttons pass the focus along and pictures can be cleared. The answer is false on every
    // path, so it does not tell whether the key had an effect.
    const uint8_t c = uint8_t(event.message & charCodeMask);
    if (IsField()) {
        switch (FieldTypeOf(this)) {
        case FieldType::kPicture:
            if (c == kCharBackspace || c == kCharDelete) Clear();
            return false;
        case FieldType::kBoolean:
            Contexts().TrackControl(FormTracker::kBooleanField, fRecord, &event);
            return false;
        case FieldType::kSubtable:
            return false;
        default:
            HandleTextKey(event);
            return false;
        }
    }
    if (!IsActive()) return false;
    switch (GetDisplayKind()) {
    case 0:
        // A kind-0 variable is typed into when it has a text view or an entry record. Without
        // either, as with a picture, Backspace and Delete clear the value and other keys do
        // nothing.
        if (fTextRecord || fTextView)
            HandleTextKey(event);
        else if (c == kCharBackspace || c == kCharDelete)
            Clear();
        break;
    case 2:
    case 28:
        if (c == kCharSpace || c == kCharReturn) Press();
        break;
    case 4:
        if (c == kCharSpace) Press();
        break;
    case 3: {
        // Left and Up step to the previous radio button of the group, Right and Down to the
        // next; the focus follows.
        VFormObject* radio = nullptr;
        if (c == kCharLeft || c == kCharUp)
            radio = FindAdjacentRadioButton(this, Contexts().GetPageObjects(fContext), true);
        else if (c == kCharRight || c == kCharDown)
            radio = FindAdjacentRadioButton(this, Contexts().GetPageObjects(fContext), false);
        // Space presses the radio button that has the focus. An arrow key moves the focus to a
        // neighbour without pressing it, and does nothing when the button is alone in its group.
        if (c == kCharSpace) Press();
        if (radio) Contexts().SetFocusObject(fContext, radio, kFocusFromKeyboard);
        break;
    }
    case 21:
    case 26:
        // The event goes out just when the tracker answers true.
        if (Contexts().TrackControl(FormTracker::kDropDownByKey, fRecord, &event)) SendEvent(4, 0);
        break;
    default:
        break;
    }
    return false;
}

// The key passes through the context's key slot twice. The event before the key can replace the
// character or drop it by setting 0, what is left goes into the record or the view, and the event
// after the key can look at the result. The modified flag, the scroll bar and a focus move follow
// at the end.
void VFormObject_Control::HandleTextKey(const EventRecord& event) {
    if (!fTextRecord && !fTextView) return;
    IFormObjectContexts& contexts = Contexts();
    // An input method event is not sent through the key slot, the key events or the entry filter.
    // The object is just marked as modified, so that its text is checked and stored when the focus
    // leaves.
    if (event.what == kInputMethodEventKind) {
        SetModified(true);
        return;
    }
    int32_t selStart = 0, selEnd = 0;
    // The undo text is saved here when the key is about to replace a selection. Typing at a plain
    // caret leaves the earlier saved text in place, so one undo takes back the whole run of typing
    // and not a single character.
    if (fTextRecord && *fTextRecord && (*fTextRecord)->selStart != (*fTextRecord)->selEnd) {
        SaveTextForUndo(contexts, fContext, fTextRecord);
    }
    if (fTextView) fTextView->GetSelection(&selStart, &selEnd);

    const uint8_t typed = uint8_t(event.message & charCodeMask);
    // The slot must be filled before the event is sent, because it is read back afterwards. If the
    // user types a (97) and the method puts 65 there, c becomes 65, changed is true and A is
    // entered.
    contexts.SetEntryKey(fContext, typed);
    SendEvent(kFormEventBeforeKey, 1);
    uint8_t c = uint8_t(contexts.GetEntryKey(fContext, typed));
    const bool changed = c != typed;
    bool advance = false;

    // Enter is tested after the event, so a method can also turn another key into Enter or take
    // Enter away. It moves the focus and puts no character into the text, and no after-key event
    // follows.
    if (c != 0 && c == kCharEnter) {
        contexts.MoveFocus(fContext, 0);
    } else if (c != 0) {
        if (fTextRecord && *fTextRecord) {
            ApplyStoredColors(false);
            advance = contexts.TypeKeyThroughFilter(c, fTextRecord, event.modifiers, fEntryFilter);
        } else if (fTextView) {
            EventRecord keyEvent = event;
            // The low byte of the message is replaced by the character that came out of the event,
            // and the remaining bits stay as they were. The key switch is also told whether the
            // character is still the one typed.
            keyEvent.message = (event.message & ~charCodeMask) | c;
            VKeySwitch key(keyEvent, !changed);
            // The method run by the before-key event may have moved the selection, so the one read
            // before it is put back and the key lands where the user typed it. The same is done
            // below after the after-key event, with the selection the key itself produced.
            fTextView->SetSelection(selStart, selEnd);
            advance = fTextView->HandleKey(key) == 2;
            fTextView->GetSelection(&selStart, &selEnd);
        }
        contexts.SetEntryKey(fContext, c);
        SendEvent(kFormEventAfterKey, 1);
        if (fTextView) fTextView->SetSelection(selStart, selEnd);
        if (!IsNavigationKey(c)) SendEvent(kFormEventAfterEdit, 0);
        // The after-key method may have changed the slot as well. This last reading decides
        // whether the key counts as a change of the text.
        c = uint8_t(contexts.GetEntryKey(fContext, c));
    }
    if (!IsNavigationKey(c)) SetModified(true);
    UpdateScrollBarOfRecord();
    // The focus moves last. Leaving the object can dispose of the entry record, which the scroll
    // bar update still needs, and CanLoseFocus checks and stores the text just when the modified
    // flag is already set.
    if (advance) contexts.MoveFocus(fContext, 1);
    if (fTextView) contexts.SetUndoFlag(fContext, fTextView->CanUndo());
}

void VFormObject_Control::GetNavigationKeys(uint8_t set[32]) {
    // The set starts as the keys that leave the object: Tab, Return and Enter. Return and Enter
    // are taken out again where the text can hold several lines, so that they reach the text; Tab
    // stays in.
    std::memset(set, 0, 32);
    PutKey(set, kCharTab, true);
    PutKey(set, kCharReturn, true);
    PutKey(set, kCharEnter, true);
    if (!fTextRecord && !fTextView) return;
    bool keepReturn = false;
    if (IsField()) {
        // A field in an entry record, without a view, counts as multi-line; with a view its option
        // decides. In both cases just a field of type kText keeps Return, so an alpha field is
        // left by it.
        const bool multiLine = !fTextView || fTextView->GetOption(kTextEditMultiLine) != 0;
        keepReturn = multiLine && FieldTypeOf(this) == FieldType::kText;
    } else if (fTextRecord && *fTextRecord) {
        const Rect dest = (*fTextRecord)->destRect;
        keepReturn = dest.bottom - dest.top >= 2 * std::max<int16_t>(1, (*fTextRecord)->lineHeight);
    } else if (fTextView) {
        keepReturn = fTextView->GetOption(kTextEditMultiLine) != 0;
    }
    if (keepReturn) {
        PutKey(set, kCharReturn, false);
        PutKey(set, kCharEnter, false);
    }
}

// ---- focus ----

void VFormObject_Control::GainFocus(int32_t direction) {
    // The direction steers more than the selection: 4 suppresses the gain-focus event, 1 loads the
    // text without selecting it, and both skip PlaceEntrySelection. Just objects that take text go
    // through the set-up; the others are redrawn to show the focus.
    IFormObjectContexts& contexts = Contexts();
    if (direction != 4) SendEvent(kFormEventGainFocus, 0);
    bool setUp = false;
    if (IsField()) {
        const FieldType type = FieldTypeOf(this);
        if (type == FieldType::kPicture || type == FieldType::kBoolean)
            InvalidateIfVisible(false);
        else if (type != FieldType::kSubtable)
            setUp = true;
    } else if (IsActive()) {
        switch (GetDisplayKind()) {
        case 2:
        case 3:
        case 4:
        case 21:
        case 26:
            InvalidateIfVisible(false);
            break;
        case 28:
            // The push button of a theme default button keeps no keyboard focus of its own
            // on this platform: the form's focus is the object's.
            InvalidateIfVisible(false);
            break;
        default: {
            if (GetDisplayKind() == 0) InvalidateIfVisible(false);
            const ValueKind kind = GetValueKind();
            if (IsEnteredValueKind(kind))
                setUp = true;
            else if (int32_t(kind) == 10)
                InvalidateIfVisible(false);
            break;
        }
        }
    }
    if (setUp) {
        // The order matters here. The filter is parsed anew, then the record is made, the template
        // goes in, and the value is loaded through the filter last. An old filter is disposed of
        // first, since the member owns its handle.
        ApplyStoredColors(false);
        Str255 filterText = {0};
        Str255 templateText = {0};
        controlsupport::EntryFilterTextOf(GetExtendedProperties(false), filterText);
        if (fEntryFilter) DisposeHandle(fEntryFilter);
        fEntryFilter = contexts.ParseEntryFilter(filterText, templateText);
        // An entry record is made just for an object with no text view, and one that is already
        // there is kept. It starts at the scroll position held in the object's record.
        if (!fTextView && !fTextRecord) {
            TextSettings s;
            GetTextSettings(&s);
            Rect bounds;
            GetBoundsInWindow(&bounds, -1);
            const int16_t scroll = IsField()
                                       ? RecordAs<FieldRecord>(fRecord)->scrollPosition
                                       : RecordAs<ActiveObjectRecord>(fRecord)->scrollPosition;
            fTextRecord = contexts.NewEntryTextRecord(bounds, s.font, s.size, s.face, scroll);
        }
        // An alpha field types no more than its declared length unless a template decides.
        if (IsField() && HasEmptyFilter() && fEntryFilter && *fEntryFilter &&
            GetHandleSize(fEntryFilter) >= Size(sizeof(int16_t) * 2)) {
            Handle table = nullptr;
            int16_t field = 0;
            if (GetFieldSource(&table, &field, nullptr) && table && field > 0 &&
                GetFieldType(table, field) == FieldType::kAlpha)
                reinterpret_cast<EntryFilterBlock*>(*fEntryFilter)->lengthOrCaret =
                    FieldAlphaLength(table, field);
        }
        if (fTextRecord && *fTextRecord && !fTextView && templateText[0] > 0)
            TESetText(templateText + 1, templateText[0], fTextRecord);
        if (fTextView && filterText[0] > 0) contexts.SetTextViewEntryFilter(fTextView, filterText);
        LoadEntryText(direction != 1);
        // Filling in the value is not a change by the user. Without this reset after
        // LoadEntryText, CanLoseFocus could check and store a value nobody has edited.
        SetModified(false);
        if (fTextView && contexts.IsInActiveWindow(fContext)) {
            fTextView->Focus(true);
            fTextView->SetOption(kTextEditSelectionWhenInactive, true);
        }
        if (fTextRecord) TEActivate(fTextRecord);
        UpdateScrollBarOfRecord();
        InvalidateIfVisible(false);
    }
    // The text just loaded becomes the starting point for undo. A view keeps its own undo, so the
    // context learns just whether there is any, and an object without text drops whatever was
    // saved for the one before.
    if (fTextRecord) {
        SaveTextForUndo(contexts, fContext, fTextRecord);
    } else if (fTextView) {
        contexts.SetUndoFlag(fContext, fTextView->CanUndo());
    } else {
        contexts.DisposeSavedText(fContext);
    }
    if (direction != 1 && direction != 4 && IsEnterable()) PlaceEntrySelection();
}

// The answer is false just when validation was asked for and CanLoseFocus refused; the record, the
// filter and the view are then untouched and typing can go on. The buttons and pop-ups at the top
// have no typed text to check and let the focus go.
bool VFormObject_Control::LoseFocus(bool validate) {
    IFormObjectContexts& contexts = Contexts();
    const uint8_t kind = GetDisplayKind();
    if (IsActive() && (kind == 2 || kind == 3 || kind == 4 || kind == 21)) {
        if (validate) SendEvent(kFormEventLoseFocus, 2);
        InvalidateIfVisible(false);
        return true;
    }
    if (IsActive() && kind == 26 && !fTextView && !fTextRecord) return true;
    if (IsActive() && (kind == 28 || kind == 26)) {
        if (validate) SendEvent(kFormEventLoseFocus, 2);
        InvalidateIfVisible(false);
        return true;
    }
    bool answer = true;
    if (validate) {
        // The event is sent before the check, and the check before anything is disposed of,
        // because CanLoseFocus reads the typed text from the record or the view and also uses the
        // entry filter.
        SendEvent(kFormEventLoseFocus, 2);
        answer = CanLoseFocus(false);
    }
    if (!answer) return false;
    if (fTextRecord) {
        TEDeactivate(fTextRecord);
        TEDispose(fTextRecord);
        fTextRecord = nullptr;
    }
    // The view loses its entry filter before the display text is set below, so the text shown is
    // not held to the template for typing.
    if (fTextView) {
        const Str255 none = {0};
        contexts.SetTextViewEntryFilter(fTextView, none);
    }
    if (fEntryFilter) {
        DisposeHandle(fEntryFilter);
        fEntryFilter = nullptr;
    }
    if (fTextView) {
        // While the object had the focus, the view held the entry text. It now gets the value as
        // text for display, and the alignment is set from the justification after GetValueAsText
        // has had the chance to change it. Drawing is suspended until the block ends.
        VNoDrawFrameTextEdit suspend(fTextView);
        VText text;
        int16_t justification = GetJustification();
        GetValueAsText(&text, &justification, false);
        int32_t start = 0, end = 0;
        fTextView->GetSelection(&start, &end);
        fTextView->SetText(text, false);
        fTextView->SetAlignment(controlsupport::AlignmentFromCode(justification), false);
        // In a multi-line view the selection shrinks to its old start and is scrolled into view,
        // so replacing the text does not make it jump to another place.
        if (fTextView->GetOption(kTextEditMultiLine)) {
            fTextView->SetSelection(start, start);
            fTextView->ScrollToSelection(false, true, true);
        }
        fTextView->Focus(false);
        fTextView->SetOption(kTextEditSelectionWhenInactive, false);
    }
    InvalidateIfVisible(false);
    contexts.DisposeSavedText(fContext);
    return true;
}

// In list-edit mode a field's typed text waits as its pending text, one handle per field of
// the entry context's per-field values, replacing the one before.
bool VFormObject_Control::KeepPendingText(const VString& text) {
    // Every path answers true, so in list-edit mode the focus is not held back here, even if the
    // text could not be kept. Field 3 uses the four bytes at offset 8, and the block must
    // therefore have at least 12.
    Handle table = nullptr;
    int16_t field = 0;
    GetFieldSource(&table, &field, nullptr);
    Handle values = Contexts().GetPerFieldEntryValues(fContext, table);
    const Size offset = Size(field - 1) * 4;
    if (!values || !*values || field < 1 || GetHandleSize(values) < offset + 4) return true;
    // The new copy is made before the old one is disposed of. If memory runs out, the text that
    // was waiting before stays valid.
    Handle pending = text.NewHandleCopy(kCharSetMac, false);
    if (!pending) return true;
    uint32_t entry = 0;
    std::memcpy(&entry, *values + offset, sizeof entry);
    if (Handle previous = HandleFromRef(entry)) DisposeHandle(previous);
    // The block now holds the reference to the new handle. It is disposed of here when the next
    // text for the same field replaces it.
    entry = ToRef32(pending);
    std::memcpy(*values + offset, &entry, sizeof entry);
    return true;
}

bool VFormObject_Control::CanLoseFocus(bool validate) {
    // The typed text goes through a chain in which a refusal skips the later checks and the
    // storing: the filter check, the check of a field's value, storing, and last the data-change
    // method, which can still refuse the focus move.
    IFormObjectContexts& contexts = Contexts();
    // A combo box's typed text goes into its array first; its filter check is then skipped.
    bool applied = false;
    if (IsActive() && GetDisplayKind() == 25 && (fTextRecord || fTextView)) {
        VText typed;
        GetText(&typed);
        if (Handle bytes =
                typed.GetLength() > 0 ? typed.NewHandleCopy(kCharSetMac, false) : nullptr) {
            HLock(bytes);
            contexts.ApplyComboText(fRecord, reinterpret_cast<const uint8_t*>(*bytes),
                                    int32_t(GetHandleSize(bytes)), fEntryFilter);
            DisposeHandle(bytes);
            applied = true;
        }
    }
    if (!fTextRecord && !fTextView) return true;
    // Text that was not changed is neither checked nor stored, so passing through an object with
    // Tab leaves its value alone. A combo box has already handed its text over above, changed or
    // not.
    if (!IsModified()) return true;
    VText text;
    GetText(&text);
    if (IsField() && contexts.IsListEditMode(fContext) && FieldTypeOf(this) != FieldType::kBoolean)
        return KeepPendingText(text);
    // A variable works with the context's current table and record. For a field both are replaced
    // by its own source, and change tracking is reset for that record before the text is stored
    // into it.
    Handle table = contexts.GetTableDescriptor(fContext);
    Handle buffer = contexts.GetCurrentRecordBuffer(fContext);
    if (IsField()) GetFieldSource(&table, nullptr, &buffer);
    if (buffer) contexts.ResetEntryChangeTracking(fContext, table, buffer);
    bool answer = applied || contexts.ValidateEnteredText(this, false, text);
    if (answer && IsField()) answer = contexts.CheckEnteredValue(this);
    if (answer) answer = contexts.StoreEnteredText(this, text);
    contexts.AfterEntry(fContext);
    // The checks and the storing may have taken the focus elsewhere, and the data-change method
    // runs just if the object still has it. It comes after the storing, so it sees the new value.
    if (answer && HasFocus()) {
        (void)validate;
        contexts.RunFormEventMethods(fContext, kFormEventDataChange, this);
        answer = !contexts.FocusRefused(fContext, this);
    }
    // After a refusal the typed text is put back and selected, ready to be typed over. Under a
    // template it is left as it stands.
    if (!answer && HasFocus() && HasEmptyFilter()) {
        SetText(&text);
        SelectAll();
    }
    // A refused text stays marked as modified, so the next attempt to leave goes through the
    // checks again. An accepted one is clean and will not be stored twice.
    SetModified(!answer);
    return answer;
}

void VFormObject_Control::LoadEntryText(bool select) {
    VText text;
    GetValueAsEntryText(&text);
    if (fTextRecord && *fTextRecord) {
        // When the context answers true, it has taken care of the record itself and the filter
        // route below is skipped.
        if (Contexts().LoadEntryTextRecord(this, fTextRecord)) return;
        if (Handle bytes = text.NewHandleCopy(kCharSetMac, false)) {
            HLock(bytes);
            Contexts().SetEntryTextThroughFilter(reinterpret_cast<const uint8_t*>(*bytes),
                                                 int32_t(GetHandleSize(bytes)), fTextRecord,
                                                 fEntryFilter, select);
            HUnlock(bytes);
            DisposeHandle(bytes);
        }
        return;
    }
    if (!fTextView) return;
    VNoDrawFrameTextEdit suspend(fTextView);
    fTextView->SetText(text, false);
    // Under a template the view has put the caret on the first slot.
    if (!select || !HasEmptyFilter()) return;
    // In a multi-line text nothing is selected, so the first key does not wipe it out. A text that
    // fits its box gets the caret at its end; one that does not, say 60 high in a box of 40, gets
    // it at 0 so that its beginning shows. A single-line text is selected whole instead.
    if (fTextView->GetOption(kTextEditMultiLine)) {
        Rect bounds;
        GetBoundsInWindow(&bounds, -1);
        int32_t width = 0, height = 0;
        fTextView->MeasureText(&width, &height, &text);
        const int32_t at = height > bounds.bottom - bounds.top ? 0 : text.GetLength();
        fTextView->SetSelection(at, at);
    } else {
        fTextView->SelectAll();
    }
}

void VFormObject_Control::PlaceEntrySelection() {
    // The entry position codes are handed to the caret placement of the entry context, which
    // places nothing in this system: the selection stays as LoadEntryText left it.
}

void VFormObject_Control::SetActive(bool active, bool focused) {
    // The entry record follows the active state directly. A view gets new colours in any case, but
    // its focus changes just when this object has the form's focus, and not when focused is passed
    // while the window is inactive.
    if (fTextRecord) {
        if (active)
            TEActivate(fTextRecord);
        else
            TEDeactivate(fTextRecord);
    }
    if (fTextView) {
        VNoDrawFrameTextEdit suspend(fTextView);
        controlsupport::ApplyLookColorsToView(this, fTextView);
        if (HasFocus() && !(focused && !Contexts().IsInActiveWindow(fContext)))
            fTextView->Focus(active);
    }
    if (HasFocus()) InvalidateIfVisible(false);
}

void VFormObject_Control::Idle() {
    IFormObjectContexts& contexts = Contexts();
    // In an inactive window the caret does not blink and picture buttons stand still. TEIdle has
    // to be called regularly for the caret of a record to blink.
    if (!contexts.IsInActiveWindow(fContext)) return;
    if (fTextRecord) TEIdle(fTextRecord);
    if (fTextView) fTextView->Idle(false);
    // A picture button steps its animation and is drawn again when its frame changed.
    if (IsActive() && GetDisplayKind() == kPictureButtonKind &&
        contexts.AnimatePictureButton(fContext, fRecord))
        InvalidateIfVisible(false);
}

// ---- edit commands ----

void VFormObject_Control::UpdateEditCommands(uint32_t* enabled) {
    if (!enabled) return;
    // The bits are built from nothing, so whatever the caller had in enabled is overwritten. For
    // text, Cut and Copy need a selection, so 4 to 4 enables neither. Without text they are
    // offered regardless, and Paste depends on a picture in the clipboard.
    uint32_t bits = 0;
    if (Contexts().IsUndoPresent(fContext)) bits |= kEditCommandUndo;
    if (fTextRecord || fTextView) {
        int32_t start = 0, end = 0;
        if (fTextRecord && *fTextRecord) {
            start = (*fTextRecord)->selStart;
            end = (*fTextRecord)->selEnd;
        } else {
            fTextView->GetSelection(&start, &end);
        }
        if (start != end) bits |= kEditCommandCut | kEditCommandCopy;
        if (ClipboardHasFlavor(kFlavorMacText)) bits |= kEditCommandPaste;
    } else {
        if (ClipboardHasFlavor(kFlavorPicture)) bits |= kEditCommandPaste;
        bits |= kEditCommandCut | kEditCommandCopy;
    }
    bits |= kEditCommandClear | kEditCommandSelectAll;
    *enabled = bits;
}

void VFormObject_Control::Undo() {
    IFormObjectContexts& contexts = Contexts();
    if (!contexts.IsUndoPresent(fContext)) return;
    if (fTextRecord && *fTextRecord) {
        Handle saved = contexts.GetSavedEntryText(fContext);
        if (saved && *saved) {
            // The present text is copied before it is overwritten and then becomes the saved text.
            // A second undo therefore brings it back, which makes the command its own redo. The
            // saved handle must not be used after SaveEntryText, which may replace it.
            Handle old = CopyRecordText(fTextRecord);
            HLock(saved);
            TESetText(*saved, GetHandleSize(saved), fTextRecord);
            HUnlock(saved);
            contexts.SaveEntryText(fContext, old);
            if (old) DisposeHandle(old);
            InvalidateIfVisible(false);
            contexts.AfterEdit(fContext);
        }
    } else if (fTextView) {
        fTextView->Undo();
    }
    SendEvent(kFormEventAfterEdit, 0);
}

void VFormObject_Control::Cut() {
    IFormObjectContexts& contexts = Contexts();
    if (fTextRecord && *fTextRecord) {
        SaveTextForUndo(contexts, fContext, fTextRecord);
        // Under a template the text is copied but stays in place, because removing characters
        // would disturb the fixed positions.
        if (HasEmptyFilter()) {
            TECut(fTextRecord);
            InvalidateIfVisible(false);
            contexts.AfterEdit(fContext);
        } else {
            TECopy(fTextRecord);
        }
        // TECut and TECopy fill TextEdit's private scrap. TEToScrap carries that to the clipboard,
        // which is emptied first so that no older flavor stays beside the new text.
        ClearClipboard();
        TEToScrap();
    } else if (fTextView) {
        fTextView->Cut();
        contexts.SetUndoFlag(fContext, fTextView->CanUndo());
    } else {
        // Clear sends the after-edit event itself, so this branch returns early and the event does
        // not go out twice.
        Copy();
        Clear();
        return;
    }
    SendEvent(kFormEventAfterEdit, 0);
}

void VFormObject_Control::Copy() {
    if (fTextRecord && *fTextRecord) {
        TECopy(fTextRecord);
        ClearClipboard();
        TEToScrap();
        return;
    }
    if (fTextView) {
        fTextView->Copy();
        return;
    }
    Handle picture = PictureOfValue();
    if (!picture) return;
    int32_t size = GetHandleSize(picture);
    // A stored picture may end with a trailer (its offset and transfer mode) that is not part
    // of the picture: only a trailer that is there is left out.
    Point offset{0, 0};
    int16_t mode = 0;
    if (ReadHandleTrailer(picture, &offset, &mode)) size -= kHandleTrailerSize;
    if (size <= 0) return;
    // The clipboard is emptied just when there is a picture to put there; the returns above leave
    // its old content alone.
    ClearClipboard();
    HLock(picture);
    PutClipboardFlavor(size, kFlavorPicture, *picture);
    HUnlock(picture);
}

Handle VFormObject_Control::PictureOfValue() {
    const bool pictureField = IsField() && FieldTypeOf(this) == FieldType::kPicture;
    const bool pictureVariable = IsActive() && GetDisplayKind() == 0;
    if (!pictureField && !pictureVariable) return nullptr;
    ValueCell cell{};
    // The handle returned is the one in the value cell, not a copy made here, and the callers do
    // not dispose of it. Clear uses the call simply to learn whether there is a picture.
    if (!GetValue(&cell, nullptr, false)) return nullptr;
    if (int32_t(cell.fType) != 10) return nullptr;
    Handle picture = cell.uValue.fPicture.fHandle.get();
    if (!picture || !*picture) return nullptr;
    // A variable's handle that is no larger than a trailer has no room for a picture and counts as
    // empty.
    if (pictureVariable && GetHandleSize(picture) <= kHandleTrailerSize) return nullptr;
    return picture;
}

void VFormObject_Control::Paste() {
    IFormObjectContexts& contexts = Contexts();
    if (fTextRecord && *fTextRecord) {
        SaveTextForUndo(contexts, fContext, fTextRecord);
    }
    if (!fTextRecord && !fTextView) {
        if (ClipboardHasFlavor(kFlavorPicture)) PastePicture();
        SendEvent(kFormEventAfterEdit, 0);
        return;
    }
    if (fTextRecord && *fTextRecord && ClipboardHasFlavor(kFlavorMacText)) {
        Handle text = NewHandle(0);
        if (text && GetClipboardFlavorData(text, kFlavorMacText) > 0) {
            const int32_t selected = (*fTextRecord)->selEnd - (*fTextRecord)->selStart;
            // The selection is about to be replaced, so its bytes count as room. With 32690 bytes
            // of text and 40 selected, 32700 - 32650 leaves 50 bytes, and a longer clipboard text
            // is cut off there.
            const int32_t room =
                std::max<int32_t>(0, kMaxEntryText - ((*fTextRecord)->teLength - selected));
            int32_t length = std::min<int32_t>(GetHandleSize(text), room);
            if (!HasEmptyFilter()) length = 0;
            InsertIntoRecord(fTextRecord, text, length);
            InvalidateIfVisible(false);
            contexts.AfterEdit(fContext);
        }
        if (text) DisposeHandle(text);
    } else if (fTextView) {
        fTextView->Paste();
    }
    SendEvent(kFormEventAfterEdit, 0);
}

// A picture field, or a kind-0 variable holding a picture, takes the clipboard's picture as
// its value and hears the data change. The picture is stored as it came: there is no picture
// conversion dialog and no compression of stored pictures in this system.
bool VFormObject_Control::PastePicture() {
    const bool pictureField = IsField() && FieldTypeOf(this) == FieldType::kPicture;
    const bool pictureVariable =
        IsActive() && GetDisplayKind() == 0 && int32_t(GetValueKind()) == 10;
    if (!pictureField && !pictureVariable) return false;
    Handle picture = NewHandle(0);
    if (!picture) return false;
    const int32_t size = GetClipboardFlavorData(picture, kFlavorPicture);
    // An empty answer, or a handle whose size differs from the size reported, means the picture
    // did not arrive whole. The value is then left as it was.
    if (size <= 0 || GetHandleSize(picture) != size) {
        DisposeHandle(picture);
        return false;
    }
    ValueCell cell{};
    cell.fType = ValueKind::kPicture;
    cell.uValue.fPicture.fSize = size;
    cell.uValue.fPicture.fHandle.set(picture);
    // The handle made here is disposed of after SetValue has been given it through the cell. The
    // modified flag is set before the event, so that a method run by the event finds the object
    // changed.
    SetValue(cell, false);
    DisposeHandle(picture);
    SetModified(true);
    InvalidateIfVisible(false);
    SendEvent(kFormEventDataChange, 0);
    return true;
}

void VFormObject_Control::Clear() {
    IFormObjectContexts& contexts = Contexts();
    if (fTextRecord && *fTextRecord) {
        SaveTextForUndo(contexts, fContext, fTextRecord);
        if (HasEmptyFilter()) {
            // With just a caret the whole text is selected first and deleted; with a selection,
            // that part alone goes. Under a template nothing is deleted.
            if ((*fTextRecord)->selStart == (*fTextRecord)->selEnd)
                TESetSelect(0, kSelectAllEnd, fTextRecord);
            TEDelete(fTextRecord);
            SetModified(true);
            InvalidateIfVisible(false);
            contexts.AfterEdit(fContext);
        }
    } else if (fTextView) {
        {
            // The inner block ends the suspension of drawing before the object is marked for
            // redrawing below.
            VNoDrawFrameTextEdit suspend(fTextView);
            fTextView->Clear(false);
        }
        contexts.SetUndoFlag(fContext, fTextView->CanUndo());
        SetModified(true);
        InvalidateIfVisible(false);
    } else {
        // An object without text has no text to put back, so the saved undo text is dropped.
        contexts.DisposeSavedText(fContext);
        const bool field = IsField();
        const FieldType type = field ? FieldTypeOf(this) : FieldType::kNone;
        // A boolean field is cleared to false, a picture to an empty one; either is a change.
        const auto clearValue = [&](bool boolean) {
            if (boolean) {
                SetValueFromBoolean(false);
            } else {
                ValueCell empty{};
                empty.fType = ValueKind::kPicture;
                Handle none = NewHandle(0);
                empty.uValue.fPicture.fHandle.set(none);
                SetValue(empty, false);
                if (none) DisposeHandle(none);
            }
            SetModified(true);
            InvalidateIfVisible(false);
            SendEvent(kFormEventDataChange, 0);
        };
        // A picture or boolean field is cleared whatever it holds. A variable must actually have a
        // picture, so clearing an empty one sends no data-change event.
        if (field && (type == FieldType::kPicture || type == FieldType::kBoolean))
            clearValue(type == FieldType::kBoolean);
        else if (PictureOfValue())
            clearValue(false);
    }
    SendEvent(kFormEventAfterEdit, 0);
}

void VFormObject_Control::SelectAll() {
    if (fTextRecord && *fTextRecord) {
        ApplyStoredColors(false);
        TESetSelect(0, kSelectAllEnd, fTextRecord);
        return;
    }
    if (fTextView) fTextView->SelectAll();
}

void VFormObject_Control::SetSelectionRange(int32_t start, int32_t end) {
    // An entry record takes the positions as byte offsets directly. A view counts characters,
    // which differs from bytes just in a two-byte script, so other scripts skip the conversion.
    // With three two-byte characters, bytes 2 to 4 become characters 1 to 2.
    if (fTextRecord && *fTextRecord) {
        TESetSelect(start, end, fTextRecord);
        UpdateScrollBarOfRecord();
        return;
    }
    if (!fTextView) return;
    VIntlMgr* manager = GetIntlMgr();
    VIntlConverterData* data = manager ? manager->GetConverterData() : nullptr;
    if (data && data->GetKind() == kTableKindDoubleByte) {
        // The positions count the bytes of the text as a Mac-charset text of the object's
        // language.
        VText whole;
        fTextView->GetText(whole, 0, -1);
        if (Handle bytes = MacTextOf(whole, manager)) {
            HLock(bytes);
            const auto* text = reinterpret_cast<const uint8_t*>(*bytes);
            const auto length = int32_t(GetHandleSize(bytes));
            start = CharIndexAtByteOffset(text, length, start, manager);
            end = CharIndexAtByteOffset(text, length, end, manager);
            DisposeHandle(bytes);
        }
    }
    // The manager is released after its last use in the conversion; each path that obtained it
    // comes through here.
    if (manager) manager->Release();
    fTextView->SetSelection(start, end);
    fTextView->ScrollToSelection(false, true, true);
}

// ---- refreshing the text of an object from its value ----

bool VFormObject_Control::RefreshDynamicContent(bool redraw) {
    // The answer is true when something was refreshed. False means that the object has no
    // refreshable value, that its value is unchanged, or that its pop-up keeps what it shows.
    const bool field = IsField();
    const bool active = IsActive();
    if (!field && !active) return false;
    FieldType type = FieldType::kNone;
    if (field) {
        type = FieldTypeOf(this);
        if (type == FieldType::kNone || type == FieldType::kSubtable) return false;
    } else {
        // The value must be readable; a pop-up titled "!" keeps what it shows.
        ValueCell cell{};
        if (!GetValue(&cell, nullptr, true)) return false;
        const uint8_t kind = GetDisplayKind();
        if (kind == 5) {
            Str255 title;
            GetFormatText(title);
            if (title[0] == 1 && title[1] == '!') return false;
        }
    }
    bool changed = HasValueChanged(true);
    // The note that the view's text changed is used up here just while the object lacks the focus.
    // With the focus it stays set and is seen by a later call, when the typing is over.
    if (fTextView && !HasFocus() && fTextChanged) {
        fTextChanged = 0;
        changed = true;
    }
    if (!changed) return false;
    InvalidateIfVisible(redraw);
    // A picture field has no text to update, so the redraw asked for above is enough.
    if (field && type == FieldType::kPicture) return true;

    if (active) {
        const uint8_t kind = GetDisplayKind();
        // Kinds 0 and 1 make their view when it is wanted now, or let it go when it is not.
        if (kind == 0 || kind == 1) {
            const bool wanted = WantsTextView();
            if (wanted && !fTextView && !IsHidden())
                AttachTextView();
            else if (!wanted && fTextView)
                ReleaseTextView();
        }
        if (kind == 16) Contexts().LayoutTabControl(fRecord);
        if (kind == kDefaultButtonKind && LookNumber() == kThemeLook) {
            if (ControlRef control = GetRecordControl()) {
                if (IsDisabled())
                    DisableControl(control);
                else
                    EnableControl(control);
            }
        }
    }

    // The entry record, while there is one, takes the value's entry text again.
    if (fTextRecord && *fTextRecord) {
        VText entry;
        GetValueAsEntryText(&entry);
        SetText(&entry);
    }

    if (fTextView) {
        VNoDrawFrameTextEdit suspend(fTextView);
        const bool focused = HasFocus();
        VText text;
        int16_t justification = GetJustification();
        // With the focus the view shows the value as it is typed; without it, the value as it is
        // displayed, possibly with another justification.
        if (focused)
            GetValueAsEntryText(&text);
        else
            GetValueAsText(&text, &justification, true);
        // The old text and selection are read before SetText, which would destroy both. They
        // decide below where the caret goes.
        VText old;
        fTextView->GetText(old, 0, -1);
        int32_t start = 0, end = 0;
        fTextView->GetSelection(&start, &end);
        const bool wasEmpty = old.GetLength() == 0;
        const bool wasAllSelected = start == 0 && end >= old.GetLength() && old.GetLength() > 0;
        // A variable's text is set in any case. A field's is set just when it differs from what
        // the view shows, compared by the rules of the object's language if it has a manager.
        bool replace = active;
        if (!replace) {
            VIntlMgr* manager = GetIntlMgr();
            replace = manager ? manager->CompareStrings(&text, &old, true) != 0
                              : text.Compare(old, true) != 0;
            if (manager) manager->Release();
        }
        if (replace) fTextView->SetText(text, false);
        fTextView->SetAlignment(controlsupport::AlignmentFromCode(justification), false);
        // A view that cannot take the focus now reads only; the colours follow the change.
        const bool canFocus = active ? !IsDisabled() && IsEnterable()
                                     : CanBeFocused(1, Contexts().GetCurrentRow(fContext));
        const bool wasReadOnly = fTextView->GetOption(kTextEditReadOnly) != 0;
        fTextView->SetOption(kTextEditReadOnly, !canFocus);
        fTextView->SetOption(kTextEditNoEffect8000, canFocus);
        // The two flags have opposite senses, so equal values mean a change: read-only before and
        // focusable now, or writable before and no longer focusable. The colours are applied again
        // in just these two cases.
        if (wasReadOnly == canFocus) controlsupport::ApplyLookColorsToView(this, fTextView);
        const int32_t length = text.GetLength();
        if (focused) {
            // An empty text gets the caret at the end of the new one, and a fully selected text
            // stays fully selected. Otherwise the selection is cut to the new length: 3 to 9
            // becomes 3 to 5 when 5 characters are left.
            if (wasEmpty)
                fTextView->SetSelection(length, length);
            else if (wasAllSelected)
                fTextView->SelectAll();
            else
                fTextView->SetSelection(std::min(start, length), std::min(end, length));
        } else if (fTextView->GetOption(kTextEditMultiLine)) {
            // A multi-line view without the focus goes back to its beginning, since there is no
            // caret to keep in sight.
            fTextView->SetSelection(0, 0);
            fTextView->ScrollToSelection(false, true, true);
        }
    }
    return true;
}

VFormObject* FindAdjacentRadioButton(VFormObject_Control* object, FormRecordHandle first,
                                     bool previous) {
    // One walk over the page finds both neighbours and both ends of the group, which lets the
    // search wrap around. In a group A, B, C the next button after C is A and the one before A is
    // C. The object itself is not counted, so a button alone in its group gets null.
    if (!object || !first) return nullptr;
    FormRecordHandle own = object->GetRecord();
    VFormObject* before = nullptr;
    VFormObject* after = nullptr;
    VFormObject* firstMember = nullptr;
    VFormObject* lastMember = nullptr;
    bool passed = false;
    int32_t guard = 0;
    // The counter ends the walk after 100000 records, so a list that loops back on itself cannot
    // hang the program.
    for (FormRecordHandle r = first; r && *r && guard < 100000;
         r = FormRecordFromRef((*r)->next), ++guard) {
        if (r == own) {
            passed = true;
            continue;
        }
        if ((*r)->type != kActiveObjectRecordType) continue;
        if (RecordAs<ActiveObjectRecord>(r)->displayKind != kRadioButtonKind) continue;
        auto* other = FromRef32As<VFormObject>((*r)->runtimeObject);
        if (!other || !object->IsSameRadioGroup(other)) continue;
        if (!firstMember) firstMember = other;
        lastMember = other;
        // Before the object is reached, each member overwrites the last, which leaves the nearest
        // one. After it, just the first member is kept.
        if (!passed) before = other;
        if (passed && !after) after = other;
    }
    // The object's own record was not met on this page, so it has no neighbours there.
    if (!passed) return nullptr;
    if (previous) return before ? before : lastMember;
    return after ? after : firstMember;
}
