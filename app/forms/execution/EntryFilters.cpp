/*
 * Applies the entry filter rules to two text engines: TextEdit records, through free functions,
 * and VFilteredTextEdit, a view that puts the filter in front of its base class. To set or read
 * text under a template, both work on its Mac bytes, ask the filter core for the result and carry
 * it out with their own engine's calls. The text must already hold the template when a value is
 * set, because the value is filled into the existing text. After a template key or click one
 * character is selected, and its position is kept in the filter block.
 */
#include "forms/execution/EntryFilters.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <kzmac/MacWindows.h>
#include <kzmac/Script.h>

#include "forms/execution/FormValidation.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObjectControlSupport.h"
#include "language/ValueCells.h"
#include "shell/globals/ScriptDirection.h"
#include "toolbox/core/VString.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VClipScrap.h"
#include "ui/VClic.h"
#include "ui/VKeySwitch.h"

namespace {

constexpr int32_t kPastTheEnd = 30000;
constexpr uint8_t kBackspace = 8;
constexpr int16_t kRefusedKeyBeep = 8;

// The record's text as bytes.
std::vector<uint8_t> RecordBytes(TEHandle record) {
    std::vector<uint8_t> bytes;
    const int32_t length = (*record)->teLength;
    Handle text = (*record)->hText;
    if (length > 0 && text && *text) {
        // No more is read than the handle holds, even when teLength says more; the copy also stays
        // put when later calls move the heap.
        const int32_t held = std::min<int32_t>(length, int32_t(GetHandleSize(text)));
        bytes.assign(reinterpret_cast<const uint8_t*>(*text),
                     reinterpret_cast<const uint8_t*>(*text) + held);
    }
    return bytes;
}

// For use under a template only: without one lengthOrCaret is the length limit, which this would
// overwrite.
void SelectOneAt(TEHandle record, Handle filter, int32_t position) {
    if (EntryFilterBlock* b = EntryFilterBlockOf(filter)) b->lengthOrCaret = int16_t(position);
    TESetSelect(position, position + 1, record);
}

// Whether the byte before the caret is the first byte of a two-byte character.
bool DanglingLeadByteBefore(const uint8_t* text, int32_t length, int32_t caret) {
    if (caret <= 0 || caret > length || !text) return false;
    return CharacterByteType(reinterpret_cast<Ptr>(const_cast<uint8_t*>(text)),
                             int16_t(std::min<int32_t>(caret - 1, 32767)),
                             smCurrentScript) == smFirstByte;
}

} // namespace

int16_t EntryFilterDateFormat(Handle filter, ConstStr255Param format) {
    return DateDisplayFormat(filter, format);
}

TEHandle NewEntryTextRecord(const Rect& bounds, int16_t font, int16_t size, uint8_t face,
                            int16_t scrollPosition) {
    TEHandle record = TENew(&bounds, &bounds);
    if (!record || !*record) return record;
    controlsupport::RemeasureTextRecord(record, font, size, face);
    if (gRightToLeftScripts && GetSystemTextDirection() == -1) TESetAlignment(teFlushRight, record);
    // Scrolling moves destRect up and leaves the view where it is: bounds.top 100 and a scroll of
    // 48 give 52. The clamp keeps the 16-bit value from wrapping round to a positive number.
    if (scrollPosition > 0) {
        const int32_t shift = scrollPosition; // pixels, a whole number of lines
        (*record)->destRect.top = int16_t(std::max<int32_t>(bounds.top - shift, -32768));
        (*record)->destRect.bottom = int16_t(std::max<int32_t>(bounds.bottom - shift, -32768));
    }
    return record;
}

void EntryFilterSetText(const uint8_t* bytes, int32_t length, TEHandle record, Handle filter,
                        bool placeSelection) {
    if (!record || !*record) return;
    length = bytes ? std::max<int32_t>(length, 0) : 0;
    if (GetEntryFilterState(filter) == EntryFilterState::kWithTemplate) {
        // The template is read back from the record, filled and written as a whole; working on a
        // copy keeps TESetText from being handed the block it is replacing.
        std::vector<uint8_t> text = RecordBytes(record);
        FillEntryFilterTemplate(filter, text.data(), int32_t(text.size()), bytes, length);
        TESetText(text.data(), int32_t(text.size()), record);
        TECalText(record);
        EntryFilterSelectFirstSlot(record, filter);
        return;
    }
    TESetText(bytes, length, record);
    if (!placeSelection) return;
    TERec& r = **record;
    // TextEdit can hold -1 here for varying line heights, and 0 must not divide. A view 40 high
    // with lines of 12 shows 3 lines: a text of 5 lines puts the caret at its start, one of 2
    // lines at its end.
    const int32_t lineHeight = std::max<int16_t>(r.lineHeight, 1);
    const int32_t viewLines = (r.viewRect.bottom - r.viewRect.top) / lineHeight;
    if (viewLines < 2)
        TESetSelect(0, r.teLength, record);
    else if (r.nLines > viewLines)
        TESetSelect(0, 0, record);
    else
        TESetSelect(r.teLength, r.teLength, record);
}

void EntryFilterSelectFirstSlot(TEHandle record, Handle filter) {
    if (!record || !*record || GetEntryFilterState(filter) != EntryFilterState::kWithTemplate)
        return;
    const int32_t first = EntryFilterFirstSlot(filter);
    if (first >= 0)
        TESetSelect(first, first + 1, record);
    else
        TESetSelect(kPastTheEnd, kPastTheEnd, record);
}

// TEClick runs the whole drag first; under a template its selection is then cut down to one
// character, found from where the selection starts.
void EntryFilterClick(Point point, bool extend, TEHandle record, Handle filter) {
    if (!record || !*record) return;
    TEClick(point, extend, record);
    if (GetEntryFilterState(filter) != EntryFilterState::kWithTemplate) return;
    SelectOneAt(record, filter,
                EntryFilterClickCaret(filter, (*record)->selStart, (*record)->teLength));
}

void HandleTextRecordKey(uint8_t character, uint16_t, TEHandle record) {
    if (!record || !*record) return;
    TEKey(CharParameter(character), record);
}

// Answers true only when the template is complete and the focus should move on; the paths without
// a template answer false.
bool EntryFilterKey(uint8_t character, uint16_t modifiers, TEHandle record, Handle filter) {
    if (!record || !*record) return false;
    if (!filter || !*filter) {
        HandleTextRecordKey(character, modifiers, record);
        return false;
    }
    if (GetEntryFilterState(filter) == EntryFilterState::kWithTemplate) {
        const EntryFilterKeyStep step =
            StepEntryFilterKey(filter, (*record)->selStart, character, (*record)->teLength);
        // The text loses one character and gains one, so later positions do not shift: for slot 1
        // in 1_/__ the caret goes to 2, the backspace takes the underscore and a typed 2 gives
        // 12/__.
        if (step.replaces) {
            // The slot is replaced in place: the caret after it, a backspace, the new character.
            TESetSelect(step.slot + 1, step.slot + 1, record);
            TEKey(CharParameter(kBackspace), record);
            TEKey(CharParameter(step.character), record);
        }
        SelectOneAt(record, filter, step.caret);
        return step.complete;
    }
    const TERec& r = **record;
    switch (CheckEntryFilterPlainKey(filter, &character, r.teLength, r.selStart != r.selEnd)) {
    case EntryFilterPlainKey::kBeep:
        SysBeep(kRefusedKeyBeep);
        // At the limit the key refused may be the second byte of a two-byte character. Its first
        // byte, already in the text, is taken out again so that no half character stays.
        if (gRightToLeftScripts) {
            const std::vector<uint8_t> text = RecordBytes(record);
            if (DanglingLeadByteBefore(text.data(), int32_t(text.size()), (*record)->selStart))
                TEKey(CharParameter(kBackspace), record);
        }
        return false;
    case EntryFilterPlainKey::kDrop:
        return false;
    case EntryFilterPlainKey::kPass:
        break;
    }
    HandleTextRecordKey(character, modifiers, record);
    return false;
}

// The literals are dropped inside the copy before the cut to room, so room is spent on entered
// characters only.
int32_t EntryFilterRecordText(TEHandle record, Handle filter, uint8_t* destination, int32_t room) {
    if (!record || !*record || !destination || room <= 0) return 0;
    std::vector<uint8_t> text = RecordBytes(record);
    const int32_t n =
        EntryFilterEnteredText(text.data(), int32_t(text.size()), text.data(), filter);
    const int32_t kept = std::min(n, room);
    if (kept > 0) std::memcpy(destination, text.data(), size_t(kept));
    return kept;
}

bool TypeKeyThroughFilter(uint8_t character, TEHandle record, uint16_t modifiers, Handle filter) {
    return EntryFilterKey(character, modifiers, record, filter);
}

void SetEntryTextThroughFilter(const uint8_t* bytes, int32_t length, TEHandle record, Handle filter,
                               bool select) {
    EntryFilterSetText(bytes, length, record, filter, select);
}

void DisposeAndClearHandle(Handle* handle) {
    if (!handle || !*handle) return;
    DisposeHandle(*handle);
    *handle = nullptr;
}

// ---- the filtered text view ----

namespace {

constexpr int16_t kKeyToEngine = 0;
constexpr int16_t kKeyConsumed = 1;
constexpr int16_t kKeyComplete = 2;

// The text as Mac bytes, one a character for the Roman texts that templates hold.
std::vector<uint8_t> MacBytes(const VString& text) {
    std::vector<uint8_t> bytes;
    Handle h = text.NewHandleCopy(kCharSetMac, false);
    if (!h) return bytes;
    const Size size = GetHandleSize(h);
    if (size > 0 && *h)
        bytes.assign(reinterpret_cast<const uint8_t*>(*h),
                     reinterpret_cast<const uint8_t*>(*h) + size);
    DisposeHandle(h);
    return bytes;
}

VText TextOfMacBytes(const std::vector<uint8_t>& bytes) {
    VText text;
    if (!bytes.empty())
        text.SetFromBlock(bytes.data(), 0, int32_t(bytes.size()), kCharSetMac, nullptr);
    return text;
}

} // namespace

VFilteredTextEdit::VFilteredTextEdit(VView* parent, uint32_t options, const VRect* bounds,
                                     Point point, VFormObject* owner)
    : VFrameTextEdit(parent, options, bounds), fOwner(owner), fPoint(point) {}

// A filter that comes from the owner is the owner's to dispose of; only the view's own is freed
// here.
VFilteredTextEdit::~VFilteredTextEdit() {
    if (fOwnsFilter) DisposeAndClearHandle(&fOwnFilter);
}

Handle VFilteredTextEdit::GetFilter() const {
    return fOwner ? fOwner->GetEntryFilter() : fOwnFilter;
}

void VFilteredTextEdit::SetEntryFilter(ConstStr255Param filterText) {
    if (fOwnsFilter) DisposeAndClearHandle(&fOwnFilter);
    fOwnsFilter = 0;
    if (!filterText || filterText[0] < 1) return;
    Str255 templateText = {0};
    fOwnFilter = ParseEntryFilter(filterText, templateText);
    // The base class's SetText shows the template as it is. This class's own would take it as a
    // value and try to fill it into the slots.
    if (templateText[0] > 0) {
        VText text;
        text.FromPString(templateText, kCharSetMac);
        VFrameTextEdit::SetText(text, false);
    }
    fOwnsFilter = 1;
}

int32_t VFilteredTextEdit::GetEnteredText(VString& out) {
    VText text;
    GetText(text, 0, -1);
    Handle filter = GetFilter();
    if (GetEntryFilterState(filter) != EntryFilterState::kWithTemplate) {
        out.FromString(&text, 0);
        return out.GetLength();
    }
    std::vector<uint8_t> bytes = MacBytes(text);
    const int32_t n =
        EntryFilterEnteredText(bytes.data(), int32_t(bytes.size()), bytes.data(), filter);
    bytes.resize(size_t(std::max(n, 0)));
    out.ClearChars(false);
    if (!bytes.empty())
        out.SetFromBlock(bytes.data(), 0, int32_t(bytes.size()), kCharSetMac, nullptr);
    return out.GetLength();
}

void VFilteredTextEdit::SelectOneAt(int32_t position) {
    if (EntryFilterBlock* b = EntryFilterBlockOf(GetFilter())) b->lengthOrCaret = int16_t(position);
    SetSelection(position, position + 1);
}

// Under a template the value goes into the slots of the text already in the view, and
// replaceSelection has no effect. The text is put in by the base class; an unqualified SetText
// would come back here.
void VFilteredTextEdit::SetText(const VString& text, bool replaceSelection) {
    Handle filter = GetFilter();
    uint8_t report = 0;
    if (GetEntryFilterState(filter) != EntryFilterState::kWithTemplate) {
        VFrameTextEdit::SetText(text, replaceSelection);
    } else {
        VText current;
        GetText(current, 0, -1);
        std::vector<uint8_t> bytes = MacBytes(current);
        const std::vector<uint8_t> value = MacBytes(text);
        FillEntryFilterTemplate(filter, bytes.data(), int32_t(bytes.size()), value.data(),
                                int32_t(value.size()));
        VFrameTextEdit::SetText(TextOfMacBytes(bytes), false);
        const int32_t first = EntryFilterFirstSlot(filter);
        if (first >= 0)
            SetSelection(first, first + 1);
        else
            SetSelection(kPastTheEnd, kPastTheEnd);
        report = 1;
    }
    // The report is given once: 1 when the value went through a template, else 0. The pointer is
    // then cleared, so a later call does not write to that variable again.
    if (fFilterData) {
        *fFilterData = report;
        fFilterData = nullptr;
    }
}

// Rewrites only the low byte of the message, so 0x61 becomes 0x41 for an upper-cased a, and the
// key code above it is kept. Going to the base class directly keeps the character from being
// filtered a second time.
int16_t VFilteredTextEdit::SendKey(const VKeySwitch& key, uint8_t character) {
    EventRecord event = key.IsValid() ? key.GetEvent() : key.GetPendingEvent();
    event.message = (event.message & ~charCodeMask) | character;
    VKeySwitch sent(event, key.UsesKeyboardMapping());
    return VFrameTextEdit::HandleKey(sent);
}

int16_t VFilteredTextEdit::HandleKey(VKeySwitch& key) {
    Handle filter = GetFilter();
    if (!filter || !*filter) return VFrameTextEdit::HandleKey(key);
    const EventRecord& event = key.IsValid() ? key.GetEvent() : key.GetPendingEvent();
    uint8_t character = uint8_t(event.message & charCodeMask);
    int32_t start = 0, end = 0;
    GetSelection(&start, &end);
    VText text;
    const int32_t length = GetText(text, 0, -1);
    if (GetEntryFilterState(filter) == EntryFilterState::kWithTemplate) {
        const EntryFilterKeyStep step = StepEntryFilterKey(filter, start, character, length);
        int16_t result = kKeyConsumed;
        // One key over the selected slot replaces it, so the text keeps its length. A delete key
        // gets here as the placeholder character and is typed like any other.
        if (step.replaces) {
            SetSelection(step.slot, step.slot + 1);
            result = SendKey(key, step.character);
        }
        // Completion outranks the engine's answer; the caret is set last because typing into the
        // engine moves it.
        if (step.complete) result = kKeyComplete;
        SelectOneAt(step.caret);
        return result;
    }
    switch (CheckEntryFilterPlainKey(filter, &character, length, start != end)) {
    case EntryFilterPlainKey::kBeep:
        SysBeep(kRefusedKeyBeep);
        if (gRightToLeftScripts) {
            // The byte before the caret, as in the classic entry area; none at the start.
            VText before;
            GetText(before, 0, start);
            const std::vector<uint8_t> bytes = MacBytes(before);
            if (DanglingLeadByteBefore(bytes.data(), int32_t(bytes.size()), int32_t(bytes.size())))
                return SendKey(key, kBackspace);
        }
        return kKeyConsumed;
    case EntryFilterPlainKey::kDrop:
        return kKeyConsumed;
    case EntryFilterPlainKey::kPass:
        break;
    }
    // A block of count 0 had only its limit checked, so the key goes on unchanged; otherwise the
    // character, perhaps upper-cased by the check, must be sent.
    if (GetEntryFilterState(filter) == EntryFilterState::kNone)
        return VFrameTextEdit::HandleKey(key);
    return SendKey(key, character);
}

void VFilteredTextEdit::Click(VClic& click) {
    VFrameTextEdit::Click(click);
    Handle filter = GetFilter();
    if (GetEntryFilterState(filter) != EntryFilterState::kWithTemplate) return;
    int32_t start = 0, end = 0;
    GetSelection(&start, &end);
    VText text;
    const int32_t length = GetText(text, 0, -1);
    SelectOneAt(EntryFilterClickCaret(filter, start, length));
}

// When nothing is kept the selection and the changed flag stay as they were. Paste and DropText
// come here with a filter without template, so SetText hands the text to the base class to replace
// the selection.
void VFilteredTextEdit::InsertFilteredText(const VString& text, Handle filter) {
    const std::vector<uint8_t> bytes = MacBytes(text);
    std::vector<uint8_t> kept(bytes.size());
    const int32_t n =
        KeepEntryFilterAllowed(filter, bytes.data(), int32_t(bytes.size()), kept.data());
    if (n <= 0) return;
    kept.resize(size_t(n));
    SetText(TextOfMacBytes(kept), true);
    SetChanged(true);
}

// A template takes no paste, and without a filter the base class does it all. Only a filter
// without template needs the clipboard text read here, so that each character can be tested.
void VFilteredTextEdit::Paste() {
    Handle filter = GetFilter();
    switch (GetEntryFilterState(filter)) {
    case EntryFilterState::kWithTemplate:
        return;
    case EntryFilterState::kNone:
        VFrameTextEdit::Paste();
        return;
    case EntryFilterState::kWithoutTemplate:
        break;
    }
    Handle data = NewHandle(0);
    if (!data) return;
    const int32_t size = GetClipboardFlavorData(data, kFlavorMacText);
    if (size > 0 && GetHandleSize(data) >= size) {
        std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(*data),
                                   reinterpret_cast<const uint8_t*>(*data) + size);
        InsertFilteredText(TextOfMacBytes(bytes), filter);
    }
    DisposeHandle(data);
}

// For a filter without template the caret is put at the drop offset first, so the filtered text
// goes in there and replaces no selected text. The other two states leave the drop to the base
// class.
void VFilteredTextEdit::DropText(const VString& text, int32_t offset, bool move, bool copy) {
    Handle filter = GetFilter();
    if (GetEntryFilterState(filter) == EntryFilterState::kWithoutTemplate) {
        SetSelection(offset, offset);
        InsertFilteredText(text, filter);
        return;
    }
    VFrameTextEdit::DropText(text, offset, move, copy);
}
