// The text engine's objects: their registry, geometry and drawing, shared by the object calls
// and the editing calls. Internal.
//
// Geometry: lines are laid out from the destination rectangle's top-left, wrapping at its width
// when word wrap is on and the object is not single-line. Scrolling moves the destination; the
// view rectangle only clips. Offsets count UTF-16 characters, 0 <= selStart <= selEnd <= length.
#pragma once

#include <kzmac/MacTextEditor.h>

#include <vector>

#include "TextLayout.h"

namespace kzplat::mlte {

struct Snapshot {
    StyledText text;
    uint32_t selStart = 0;
    uint32_t selEnd = 0;
};

struct UndoStep {
    TXNActionKey key = kTXNTypingAction;
    Snapshot before;
    Snapshot after;
};

constexpr size_t kMaxUndoSteps = 32;
constexpr char16_t kDefaultEcho = 0x2022;

struct Object {
    TXNObject ref = nullptr;
    WindowRef window = nullptr;
    TXNFrameID frameID = 0;
    TXNFrameOptions options = 0;
    TXNObjectRefcon refcon = nullptr;
    Rect view{};
    TXNLongRect dest{};

    StyledText text;
    TextAttr typing; // what the next typed character takes
    uint32_t selStart = 0;
    uint32_t selEnd = 0;
    uint32_t anchor = 0; // the fixed end while a selection is extended

    // Controls.
    uint32_t lineDirection = kTXNLeftToRight;
    uint32_t ioPrivileges = kTXNReadWrite;
    uint32_t drawSelectionInactive = 0;
    uint32_t selectionState = kTXNSelectionOn;
    uint32_t wordWrap = kTXNAutoWrap;
    uint32_t visibility = 1;
    uint32_t keyboardSync = kTXNSyncKeyboard;
    int32_t justification = kTXNFlushDefault;

    bool echo = false;
    char16_t echoCharacter = kDefaultEcho;
    RGBColor background{0xFFFF, 0xFFFF, 0xFFFF};
    bool active = false;
    bool focused = false;

    std::vector<Line> lines;
    bool layoutStale = true;

    std::vector<UndoStep> undo;
    std::vector<UndoStep> redo;
    bool typingOpen = false; // the last undo step still takes typed characters

    EventHandlerRef handler = nullptr; // on the window's target, for text and key events
    uint32_t lastClickWhen = 0;
    uint32_t lastClickOffset = 0xFFFFFFFF;

    bool SingleLine() const { return options & kTXNSingleLineOnlyMask; }
    bool VerticalBar() const { return options & kTXNWantVScrollBarMask; }
    bool ReadOnly() const { return ioPrivileges == kTXNReadOnly; }
    uint32_t Length() const { return text.Length(); }
};

// The live object behind a reference, or null (a null, disposed or forged one is not read).
Object* Live(TXNObject ref);

const std::vector<Line>& Lines(Object& o);
void Invalidate(Object& o);
// After [from, from + removed) was replaced by `added` characters: lays out again only the
// paragraphs the change touched (everything when the layout was stale).
void Reflow(Object& o, uint32_t from, uint32_t removed, uint32_t added);
// The line holding the offset (an offset at a wrapped line's end is the next line's start).
size_t LineOf(Object& o, uint32_t offset);
// The offset's point (local to the window): the left of its character at its line's top.
void PointOf(Object& o, uint32_t offset, int32_t* h, int32_t* v);
// The nearest offset to a local point; false when the point is above or below every line.
bool OffsetAt(Object& o, int32_t h, int32_t v, uint32_t* offset);
int32_t TextHeight(Object& o);
int32_t TextWidth(Object& o);
// An object made with a vertical scroll bar keeps it along the right edge of its view, the
// theme's scroll-bar width wide: the text is laid out, drawn and scrolled in the rest. The bar
// is drawn with the text; its value is the vertical scroll in pixels, its maximum the text's
// height less the view's. Empty for an object without one.
Rect VerticalBarRect(const Object& o);
// Keeps the scroll inside the text and, when asked, brings the selection's active end into the
// view.
void ScrollIntoView(Object& o, bool showCaret);
// Draws the view into the port, within its clip.
void DrawInto(Object& o, CGrafPtr port);
// Redraws into the window's port when the object is on a window and visible.
void Redraw(Object& o);

void SetSelection(Object& o, uint32_t from, uint32_t to);
// The attributes before the caret, which typing continues.
TextAttr AttrBefore(Object& o, uint32_t offset);

// An edit of the user's, kept for undo: replaces [from, to) with the piece and puts the caret
// after it. Typing continues the open typing step.
void Edit(Object& o, uint32_t from, uint32_t to, const StyledText& piece, TXNActionKey key);
void Remember(Object& o, TXNActionKey key, const Snapshot& before);
Snapshot Take(const Object& o);

// Text and key events of the window's target (installed while the object lives on a window).
OSStatus WindowEventHandler(EventHandlerCallRef call, EventRef event, void* object);
// A key by its Mac character code (the character itself when it is not a control key).
void Key(Object& o, uint8_t code, char16_t character, uint32_t modifiers);
void Type(Object& o, const std::u16string& characters);

} // namespace kzplat::mlte
