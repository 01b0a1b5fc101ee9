// The text engine's editing: keys, clicks, text-input events, the clipboard and undo.
#include <kzmac/CarbonEvents.h>
#include <kzmac/Events.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Scrap.h>

#include <algorithm>
#include <cstring>

#include "TextObjects.h"

namespace kzplat::mlte {

namespace {

// Character codes that Key handles as commands. Those below 0x20 that are not listed here are
// ignored by it.
constexpr uint8_t kHome = 1, kEnter = 3, kEnd = 4, kBackspace = 8, kTab = 9, kPageUp = 11,
                  kPageDown = 12, kReturn = 13, kLeft = 28, kRight = 29, kUp = 30, kDown = 31,
                  kForwardDelete = 127;

// The end of the selection that moves, the anchor being the one that stays. With the selection [2,
// 5), an anchor of 5 gives 2 and an anchor of 2 gives 5.
uint32_t ActiveEnd(const Object& o) {
    return o.anchor == o.selStart ? o.selEnd : o.selStart;
}

// Moves the active end of the selection (Shift) or the caret.
void MoveCaret(Object& o, uint32_t to, bool extend) {
    to = std::min(to, o.Length());
    if (extend) {
        // The selection always runs between the anchor and the new place, so it can turn over:
        // with the anchor at 5, moving from 8 to 2 changes [5, 8) into [2, 5).
        const uint32_t anchor = o.anchor;
        o.selStart = std::min(anchor, to);
        o.selEnd = std::max(anchor, to);
        o.anchor = anchor;
        o.typingOpen = false;
        // Type gives these attributes to the next characters, so they have to follow the new start
        // of the selection.
        o.typing = AttrBefore(o, o.selStart);
    } else {
        SetSelection(o, to, to);
    }
    ScrollIntoView(o, true);
    Redraw(o);
}

// Skips what is not a word, then the word itself. In "one, two", forward from 3 gives 8 and
// backward from 5 gives 0. Only ASCII letters and digits and everything above 0x7F count as word
// characters, so an underscore or apostrophe ends a word.
uint32_t WordEdge(const Object& o, uint32_t from, bool forward) {
    const std::u16string& s = o.text.Text();
    auto isWord = [&](uint32_t i) {
        const char16_t c = s[i];
        return c > 0x7F || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
               (c >= u'a' && c <= u'z');
    };
    uint32_t i = from;
    if (forward) {
        while (i < s.size() && !isWord(i))
            ++i;
        while (i < s.size() && isWord(i))
            ++i;
    } else {
        while (i > 0 && !isWord(i - 1))
            --i;
        while (i > 0 && isWord(i - 1))
            --i;
    }
    return i;
}

// Deleting is an edit with an empty piece, which carries the attributes of the first removed
// character. It does not test for read-only objects; Key does so before calling.
void Delete(Object& o, uint32_t from, uint32_t to) {
    if (from >= to) return;
    Edit(o, from, to, StyledText(o.text.AttrAt(from)), kTXNTypingAction);
}

void ScrollBy(Object& o, int32_t dv) {
    // TXNScroll takes its distances by pointer and may write to them, so it gets local copies, and
    // what it reports back is dropped.
    int32_t v = dv, h = 0;
    TXNScroll(o.ref, kTXNScrollUnitsInPixels, kTXNScrollUnitsInPixels, &v, &h);
}

// Puts a snapshot in place for undo and redo. It does not go through Edit and leaves both step
// lists alone; TXNUndo and TXNRedo move the step themselves. The anchor goes to the start, so
// Shift then moves the end of the selection.
void Restore(Object& o, const Snapshot& s) {
    o.text = s.text;
    o.selStart = s.selStart;
    o.selEnd = s.selEnd;
    o.anchor = s.selStart;
    o.typing = AttrBefore(o, o.selStart);
    o.typingOpen = false;
    Invalidate(o);
    ScrollIntoView(o, true);
    Redraw(o);
}

// The window-local point of an event record's global one.
Point LocalPoint(const Object& o, Point global) {
    if (!o.window || !IsValidWindowPtr(o.window)) return global;
    GrafPtr old = nullptr;
    GetPort(&old);
    // GlobalToLocal converts for the current port, so the window's port is made current just for
    // this call.
    SetPort(GetWindowPort(o.window));
    GlobalToLocal(&global);
    SetPort(old);
    return global;
}

uint32_t OffsetUnder(Object& o, Point local) {
    uint32_t offset = 0;
    if (!OffsetAt(o, local.h, local.v, &offset)) {
        // Above the text goes to its start, below it to its end.
        if (local.v < o.dest.top) return 0;
        if (local.v >= o.dest.top + TextHeight(o)) return o.Length();
    }
    return offset;
}

// Succeeds only when the parameter has exactly the size of T, so a shorter or longer value is not
// taken for one.
template <typename T> bool ReadParameter(EventRef event, EventParamName name, T* out) {
    ByteCount size = 0;
    EventParamType type = 0;
    if (GetEventParameter(event, name, typeWildCard, &type, sizeof(T), &size, out) != noErr)
        return false;
    return size == sizeof(T);
}

bool ReadUnicode(EventRef event, EventParamName name, std::u16string* out) {
    ByteCount size = 0;
    EventParamType type = 0;
    // The first call has no buffer and asks only for size and type. The size is in bytes, two for
    // each UTF-16 unit. On failure *out keeps its old value, which lets callers try a second
    // source.
    if (GetEventParameter(event, name, typeWildCard, &type, 0, &size, nullptr) != noErr ||
        type != typeUnicodeText)
        return false;
    std::u16string s(size / 2, u'\0');
    if (!s.empty() && GetEventParameter(event, name, typeUnicodeText, nullptr, s.size() * 2,
                                        nullptr, s.data()) != noErr)
        return false;
    *out = std::move(s);
    return true;
}

// A character (or characters) of a key or text event: control characters act as keys.
OSStatus Input(Object& o, const std::u16string& text, bool haveCode, uint8_t code,
               uint32_t modifiers) {
    // This test comes before the one for the command key, so that Command with an arrow still
    // reaches Key and moves the caret.
    if (text.size() == 1 && (text[0] < 0x20 || text[0] == 0x7F)) {
        Key(o, static_cast<uint8_t>(text[0]), text[0], modifiers);
        return noErr;
    }
    // Without Unicode text, the event's Mac character code stands in, converted from Mac Roman.
    if (text.empty()) {
        if (!haveCode) return eventNotHandledErr;
        Key(o, code, MacRomanToUnicode(code), modifiers);
        return noErr;
    }
    // Reporting the event as not handled lets it travel on to other handlers.
    if (modifiers & cmdKey) return eventNotHandledErr; // a menu's key
    Type(o, text);
    return noErr;
}

} // namespace

// Inserts characters over the selection in the current typing attributes. Read-only objects, and
// those whose selection is not on, ignore it.
void Type(Object& o, const std::u16string& characters) {
    if (o.ReadOnly() || o.selectionState != kTXNSelectionOn) return;
    std::u16string text = characters;
    if (o.SingleLine())
        text.erase(std::remove_if(text.begin(), text.end(), IsHardBreak), text.end());
    if (text.empty()) return;
    StyledText piece(o.typing);
    piece.Replace(0, 0, text, o.typing);
    Edit(o, o.selStart, o.selEnd, piece, kTXNTypingAction);
}

// Carries out one key. TXNKeyDown and the window event handler both end here, so the two ways in
// behave alike. The code chooses the command, and the character is what gets inserted when the key
// is plain text.
void Key(Object& o, uint8_t code, char16_t character, uint32_t modifiers) {
    const bool shift = modifiers & shiftKey;
    const bool command = modifiers & cmdKey;
    const bool option = modifiers & optionKey;
    const uint32_t active = ActiveEnd(o);
    const int32_t page = o.view.bottom - o.view.top;
    switch (code) {
    case kBackspace:
        if (o.ReadOnly()) return;
        if (o.selStart < o.selEnd)
            Delete(o, o.selStart, o.selEnd);
        else if (o.selStart > 0)
            Delete(o, option ? WordEdge(o, o.selStart, false) : o.selStart - 1, o.selStart);
        return;
    case kForwardDelete:
        if (o.ReadOnly()) return;
        if (o.selStart < o.selEnd)
            Delete(o, o.selStart, o.selEnd);
        else if (o.selStart < o.Length())
            Delete(o, o.selStart, option ? WordEdge(o, o.selStart, true) : o.selStart + 1);
        return;
    case kLeft:
    case kRight: {
        const bool right = code == kRight;
        // A plain arrow only collapses a selection to its edge: from [3, 7), right gives 7 and
        // left gives 3. With Shift, Command or Option the move starts from the active end instead.
        if (!shift && o.selStart < o.selEnd && !command && !option) {
            MoveCaret(o, right ? o.selEnd : o.selStart, false);
            return;
        }
        uint32_t to = active;
        if (command) {
            const Line& line = Lines(o)[LineOf(o, active)];
            // Command goes to the edge of the line. On the right it stops before the line break,
            // since a caret behind the break would belong to the next line.
            to = right ? LineEndWithoutBreak(o.text, line) : line.start;
        } else if (option) {
            to = WordEdge(o, active, right);
        } else {
            to = right ? std::min(active + 1, o.Length()) : (active > 0 ? active - 1 : 0);
        }
        MoveCaret(o, to, shift);
        return;
    }
    case kUp:
    case kDown: {
        const bool down = code == kDown;
        if (command) {
            MoveCaret(o, down ? o.Length() : 0, shift);
            return;
        }
        const size_t line = LineOf(o, active);
        const std::vector<Line>& lines = Lines(o);
        // There is no line to go to, so up from the first line ends at the start of the text and
        // down from the last at its end.
        if ((!down && line == 0) || (down && line + 1 >= lines.size())) {
            MoveCaret(o, down ? o.Length() : 0, shift);
            return;
        }
        int32_t h = 0, v = 0;
        PointOf(o, active, &h, &v);
        const Line& target = lines[down ? line + 1 : line - 1];
        // h is a place in the view, but NearestOffset wants the distance from the target line's
        // own left edge. With h at 150, dest.left at 10 and a line shifted by 20 for its
        // alignment, that is 120.
        MoveCaret(o,
                  NearestOffset(o.text, target,
                                h - o.dest.left -
                                    LineShift(target, o.dest.right - o.dest.left, o.justification)),
                  shift);
        return;
    }
    case kHome:
        // One pixel more than the text is tall, so the distance is enough from wherever the view
        // stands. Home, End and the page keys call ScrollBy and not MoveCaret.
        ScrollBy(o, -(TextHeight(o) + 1));
        return;
    case kEnd:
        ScrollBy(o, TextHeight(o) + 1);
        return;
    case kPageUp:
        ScrollBy(o, -page);
        return;
    case kPageDown:
        ScrollBy(o, page);
        return;
    case kReturn:
    case kEnter:
        // Return and Enter both insert a carriage return. A single-line object ignores them.
        if (!o.SingleLine()) Type(o, u"\r");
        return;
    case kTab:
        Type(o, u"\t");
        return;
    default:
        // Control codes without a case above, and characters typed with Command, insert nothing.
        if (code < 0x20 || command) return;
        Type(o, std::u16string(1, character));
        return;
    }
}

// Feeds a window's keyboard and text-input events to the object passed as the handler's data. An
// object that is gone or lacks the focus leaves the event to other handlers.
OSStatus WindowEventHandler(EventHandlerCallRef, EventRef event, void* object) {
    Object* o = Live(static_cast<TXNObject>(object));
    if (!o || !o->focused) return eventNotHandledErr;
    const uint32_t eventClass = GetEventClass(event), kind = GetEventKind(event);
    EventRef raw = nullptr;
    const bool haveRaw = eventClass == kEventClassTextInput &&
                         ReadParameter(event, kEventParamTextInputSendKeyboardEvent, &raw) && raw;
    // A text-input event can carry the keyboard event behind it. Modifiers and character codes are
    // read from that one first and from the outer event only if it lacks them.
    EventRef keys = haveRaw ? raw : event;
    uint32_t modifiers = 0;
    if (!ReadParameter(keys, kEventParamKeyModifiers, &modifiers))
        ReadParameter(event, kEventParamKeyModifiers, &modifiers);
    char code = 0;
    const bool haveCode = ReadParameter(keys, kEventParamKeyMacCharCodes, &code) ||
                          ReadParameter(event, kEventParamKeyMacCharCodes, &code);
    std::u16string text;
    if (eventClass == kEventClassTextInput && kind == kEventTextInputUnicodeForKeyEvent) {
        // The input method's own text comes first; the characters of the key event serve only when
        // it sent none.
        if (!ReadUnicode(event, kEventParamTextInputSendText, &text))
            ReadUnicode(keys, kEventParamKeyUnicodes, &text);
        return Input(*o, text, haveCode, static_cast<uint8_t>(code), modifiers);
    }
    if (eventClass == kEventClassKeyboard &&
        (kind == kEventRawKeyDown || kind == kEventRawKeyRepeat)) {
        ReadUnicode(event, kEventParamKeyUnicodes, &text);
        return Input(*o, text, haveCode, static_cast<uint8_t>(code), modifiers);
    }
    if (eventClass == kEventClassTextInput && kind == kEventTextInputUpdateActiveInputArea) {
        int32_t fixed = 0;
        if (!ReadParameter(event, kEventParamTextInputSendFixLen, &fixed))
            return eventNotHandledErr;
        ReadUnicode(event, kEventParamTextInputSendText, &text);
        // Only confirmed text enters the object; text still being composed is not shown.
        if (fixed > 0) text.resize(std::min<size_t>(text.size(), size_t(fixed) / 2));
        // fixed counts confirmed bytes: 4 keeps two units, 0 keeps nothing, and a negative value
        // leaves the whole text as confirmed. The min above keeps a count larger than the text
        // from padding it with null characters.
        if (fixed == 0) text.clear();
        if (!text.empty()) Type(*o, text);
        return noErr;
    }
    return eventNotHandledErr;
}

} // namespace kzplat::mlte

using kzplat::mlte::Object;

namespace {

// Puts the selection on the clipboard as Unicode and as Mac Roman text. An object in echo mode
// refuses, since the copy would reveal what the echo hides. An empty selection returns before the
// clearing, so the clipboard keeps its contents.
OSStatus CopySelection(Object& o) {
    if (o.echo) return kTXNCopyNotAllowedInEchoModeErr;
    if (o.selStart == o.selEnd) return noErr;
    const char16_t* units = o.text.Text().data() + o.selStart;
    const size_t count = o.selEnd - o.selStart;
    const std::string bytes = kzplat::mlte::ToMacRoman(units, count);
    // Clearing comes before GetCurrentScrap, because a scrap reference obtained earlier is no
    // longer valid after it.
    if (OSStatus err = ClearCurrentScrap(); err != noErr) return err;
    ScrapRef scrap = nullptr;
    if (OSStatus err = GetCurrentScrap(&scrap); err != noErr) return err;
    if (OSStatus err = PutScrapFlavor(scrap, kScrapFlavorTypeUnicode, kScrapFlavorMaskNone,
                                      static_cast<Size>(count * 2), units);
        err != noErr)
        return err;
    return PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone,
                          static_cast<Size>(bytes.size()), bytes.data());
}

// The clipboard's text: 'utxt', else 'TEXT'; false when it has neither.
bool ScrapText(std::u16string* out, OSStatus* err) {
    // On false *err holds the reason; on true it is noErr. TXNPaste returns it directly.
    ScrapRef scrap = nullptr;
    if ((*err = GetCurrentScrap(&scrap)) != noErr) return false;
    Size size = 0;
    if (GetScrapFlavorSize(scrap, kScrapFlavorTypeUnicode, &size) == noErr) {
        std::u16string s(static_cast<size_t>(size) / 2, u'\0');
        Size room = static_cast<Size>(s.size() * 2);
        if (room > 0 &&
            (*err = GetScrapFlavorData(scrap, kScrapFlavorTypeUnicode, &room, s.data())) != noErr)
            return false;
        // The scrap may deliver fewer bytes than it announced, so the string is cut to what
        // actually arrived.
        s.resize(static_cast<size_t>(room) / 2);
        *out = std::move(s);
        return true;
    }
    if ((*err = GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size)) != noErr) return false;
    std::string bytes(static_cast<size_t>(size), '\0');
    Size room = size;
    if (room > 0 &&
        (*err = GetScrapFlavorData(scrap, kScrapFlavorTypeText, &room, bytes.data())) != noErr)
        return false;
    *out = kzplat::mlte::FromMacRoman(reinterpret_cast<const uint8_t*>(bytes.data()),
                                      static_cast<size_t>(room));
    return true;
}

} // namespace

extern "C" {

// Handles a mouse press until the button is released: a single click places or extends the
// selection and follows the drag, while a double click selects a word and returns at once.
void TXNClick(TXNObject iTXNObject, const EventRecord* iEvent) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o || !iEvent || o->selectionState != kTXNSelectionOn) return;
    const uint32_t at = kzplat::mlte::OffsetUnder(*o, kzplat::mlte::LocalPoint(*o, iEvent->where));
    // A double click means the same text offset within the system's double-click time, so a small
    // movement of the mouse over one character does not matter.
    const bool again = at == o->lastClickOffset && iEvent->when - o->lastClickWhen <= GetDblTime();
    o->lastClickOffset = at;
    o->lastClickWhen = iEvent->when;
    if (again) {
        uint32_t from = at, to = at;
        kzplat::mlte::WordAround(o->text.Text(), at, &from, &to);
        kzplat::mlte::SetSelection(*o, from, to);
        kzplat::mlte::Redraw(*o);
        return;
    }
    const bool extend = iEvent->modifiers & shiftKey;
    // MoveCaret extends from the anchor. Setting it to the click first gives an empty selection
    // there; with Shift the old anchor stays and the selection grows from it.
    if (!extend) o->anchor = at;
    kzplat::mlte::MoveCaret(*o, at, true);
    // The selection follows the mouse while the button is down.
    uint32_t last = at;
    while (StillDown()) {
        Point mouse{};
        GetGlobalMouse(&mouse);
        const uint32_t now = kzplat::mlte::OffsetUnder(*o, kzplat::mlte::LocalPoint(*o, mouse));
        // The selection is redrawn only when the mouse reaches another offset, not on each pass of
        // the loop.
        if (now != last) kzplat::mlte::MoveCaret(*o, now, true);
        last = now;
    }
}

void TXNKeyDown(TXNObject iTXNObject, const EventRecord* iEvent) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o || !iEvent) return;
    // The low byte of a key event's message is the character code; the bits above it hold other
    // data, such as the key code.
    const auto code = static_cast<uint8_t>(iEvent->message & 0xFF);
    kzplat::mlte::Key(*o, code, kzplat::mlte::MacRomanToUnicode(code), iEvent->modifiers);
}

OSStatus TXNCopy(TXNObject iTXNObject) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o) return kTXNInvalidObjectErr;
    return CopySelection(*o);
}

OSStatus TXNCut(TXNObject iTXNObject) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o) return kTXNInvalidObjectErr;
    if (o->echo) return kTXNCopyNotAllowedInEchoModeErr;
    if (o->ReadOnly()) return kTXNReadOnlyErr;
    if (o->selStart == o->selEnd) return noErr;
    // The text is removed only after the copy succeeded, so a clipboard error leaves the object
    // unchanged.
    if (OSStatus err = CopySelection(*o); err != noErr) return err;
    kzplat::mlte::Edit(*o, o->selStart, o->selEnd,
                       kzplat::mlte::StyledText(o->text.AttrAt(o->selStart)), kTXNCutAction);
    return noErr;
}

OSStatus TXNPaste(TXNObject iTXNObject) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o) return kTXNInvalidObjectErr;
    if (o->ReadOnly()) return kTXNReadOnlyErr;
    std::u16string text;
    OSStatus err = noErr;
    if (!ScrapText(&text, &err)) return err;
    if (o->SingleLine()) {
        // A single-line object takes only what stands before the first break of the clipboard
        // text.
        const auto stop = std::find_if(text.begin(), text.end(), kzplat::mlte::IsHardBreak);
        text.erase(stop, text.end());
    }
    // Pasted text has one style throughout: that of the first character it replaces, or the typing
    // attributes when nothing is selected.
    const kzplat::mlte::TextAttr attr =
        o->selStart == o->selEnd ? o->typing : o->text.AttrAt(o->selStart);
    kzplat::mlte::StyledText piece(attr);
    piece.Replace(0, 0, text, attr);
    kzplat::mlte::Edit(*o, o->selStart, o->selEnd, piece, kTXNPasteAction);
    return noErr;
}

// Steps back once: the newest step leaves the undo list, its earlier state is restored, and the
// step goes onto the redo list. Each step holds the state before and after, so the same one serves
// in both directions.
void TXNUndo(TXNObject iTXNObject) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o || o->undo.empty()) return;
    kzplat::mlte::UndoStep step = std::move(o->undo.back());
    o->undo.pop_back();
    // Restore copies from the snapshot, so the step is still whole when it moves to the other
    // list.
    kzplat::mlte::Restore(*o, step.before);
    o->redo.push_back(std::move(step));
}

// The mirror of TXNUndo: it restores the state after the step and returns the step to the undo
// list, where it can be undone again.
void TXNRedo(TXNObject iTXNObject) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o || o->redo.empty()) return;
    kzplat::mlte::UndoStep step = std::move(o->redo.back());
    o->redo.pop_back();
    kzplat::mlte::Restore(*o, step.after);
    o->undo.push_back(std::move(step));
}

// The action key is that of the step TXNUndo would take next. It is written only when the answer
// is true, and a caller that does not need it may pass null.
Boolean TXNCanUndo(TXNObject iTXNObject, TXNActionKey* oTXNActionKey) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o || o->undo.empty()) return false;
    if (oTXNActionKey) *oTXNActionKey = o->undo.back().key;
    return true;
}

Boolean TXNCanRedo(TXNObject iTXNObject, TXNActionKey* oTXNActionKey) {
    Object* o = kzplat::mlte::Live(iTXNObject);
    if (!o || o->redo.empty()) return false;
    // The last entry is the step undone most recently, and so the one TXNRedo takes first.
    if (oTXNActionKey) *oTXNActionKey = o->redo.back().key;
    return true;
}

} // extern "C"
