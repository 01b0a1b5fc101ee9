/*
 * Wraps one text engine in a frame and turns the frame's calls into engine calls. Text goes in and
 * comes out as UTF-16, converted through the frame's language manager, and geometry is recomputed
 * in window coordinates after a move or resize. Options and styles are read back from the engine
 * and not cached, apart from the remembered alignment code and the saved static option. Engine
 * creation can fail, so methods test fEngine before use. A change between single-line and
 * multi-line goes through SetOption to RecreateEngine, which carries the state over to a new
 * engine.
 */
#include "textedit/VFrameTextEdit.h"

#include <kzmac/Fonts.h>
#include <kzmac/LowAlloc.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "drawing/painters/VPainter.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "ui/VView.h"

namespace {

bool gInlineInputPending = false;

// Every option bit of the table with its engine option number; visibility has none (0).
struct OptionBit {
    uint32_t bit;
    int32_t option;
};
// Apart from visibility, option number n belongs to the bit that TextEditCreationFlags puts at
// position n, so the two must change together: 0x200 is option 10 and becomes 0x400, which is 1 <<
// 10.
constexpr OptionBit kOptionBits[] = {
    {kTextEditMultiLine, 1},
    {kTextEditVerticalScrollBar, 2},
    {kTextEditAutoScrollVertical, 3},
    {kTextEditHorizontalScrollBar, 4},
    {kTextEditAutoScrollHorizontal, 5},
    {kTextEditNoEffect20, 6},
    {kTextEditStaticWhenInactive, 7},
    {kTextEditKept80, 8},
    {kTextEditRightToLeft, 9},
    {kTextEditPassword, 10},
    {kTextEditReadOnly, 11},
    {kTextEditNoEffect800, 12},
    {kTextEditKept1000, 13},
    {kTextEditAlwaysOn2000, 14},
    {kTextEditSelectionWhenInactive, 15},
    {kTextEditNoEffect8000, 16},
    {kTextEditKept10000, 17},
    {kTextEditEnterable, 18},
    {kTextEditVisible, 0},
    {kTextEditWordWrap, 19},
    {kTextEditKept100000, 20},
    {kTextEditStyled, 21},
    {kTextEditDragAndDrop, 22},
    {kTextEditDrawingSuspended, 23},
};

// The engine option of a bit; -1 for a value that is not one bit of the table.
int32_t EngineOptionOf(uint32_t bit) {
    for (const OptionBit& entry : kOptionBits)
        if (entry.bit == bit) return entry.option;
    // Must differ from 0, which is visibility's entry: SetOption and GetOption turn away only
    // negative numbers.
    return -1;
}

uint32_t BitOfEngineOption(int32_t option) {
    for (const OptionBit& entry : kOptionBits)
        if (entry.option == option) return entry.bit;
    return 0;
}

// The order in which SetOptions applies the engine options after the multi-line one;
// 0 stands for visibility.
constexpr int32_t kSetOptionsOrder[] = {10, 2, 4,  8,  6,  7,  9,  11, 12, 13, 16, 18, 17,
                                        15, 3, 5, 14, 0, 19, 20, 21, 22, 23};

// The text of a string as UTF-16 units, converted through the manager when it is not UTF-16.
class UnicodeText {
public:
    UnicodeText(const VString& text, VIntlMgr* intlMgr) {
        const int32_t length = text.GetLength();
        // A byte text converts to at most one unit per byte; one more for the terminator.
        fUnits.assign(static_cast<size_t>(length) + 1, 0);
        // An empty text skips the conversion, yet the buffer still holds its zero terminator, so
        // Units() points at valid storage in that case too.
        fLength = length > 0 ? text.ToUniBlock(fUnits.data(), 0, length + 1, intlMgr) : 0;
    }
    const UniChar* Units() const { return fUnits.data(); }
    int32_t Length() const { return fLength; }

private:
    std::vector<UniChar> fUnits;
    int32_t fLength = 0;
};

} // namespace

// Bit 0x40000 falls out between the two masks, and 0x20000 moves into the place it leaves. For
// 0xE0095 the low part 0x20095 becomes 0x4012A and the high part stays 0x80000, together 0xC012A.
uint32_t TextEditCreationFlags(uint32_t options) {
    return ((options & 0x3FFFF) << 1) | (options & 0xF80000);
}

// Integer division maps 0..65535 onto 0..255: 65535 gives 255 and 32768 gives 127. The unsigned
// divisor keeps each quotient unsigned, since the braces would reject a signed int as a narrowing
// conversion.
uint32_t PackTextEditColor(const RGBColor& color) {
    return uint32_t{color.red / 257u} | (uint32_t{color.green / 257u} << 8) |
           (uint32_t{color.blue / 257u} << 16);
}

// Multiplying by 257 repeats the byte in both halves, so 0x7F becomes 0x7F7F. Packing that again
// gives 0x7F, but a component that began as 0x8000 also comes back as 0x7F7F. Bits above the low
// 24 are ignored.
RGBColor UnpackTextEditColor(uint32_t packed) {
    RGBColor color;
    color.red = static_cast<uint16_t>((packed & 0xFF) * 257);
    color.green = static_cast<uint16_t>(((packed >> 8) & 0xFF) * 257);
    color.blue = static_cast<uint16_t>(((packed >> 16) & 0xFF) * 257);
    return color;
}

bool IsInlineInputPending() {
    return gInlineInputPending;
}

void SetInlineInputPending(bool pending) {
    gInlineInputPending = pending;
}

VFrameTextEdit::VFrameTextEdit(VView* parent, uint32_t options, const VRect* bounds)
    : VFrame(parent, bounds) {
    fIntlMgr = GetIntlMgrForLanguage(0);
    fWindow = parent ? parent->GetWindowRef() : nullptr;

    // The starting view follows the same arithmetic as ComputeViewRect, taken from bounds: window
    // origin minus the parent's scroll position. Without bounds the engine starts on an empty
    // rectangle, and SetPosition or SetSize gives it a view later.
    Rect view = {0, 0, 0, 0};
    if (bounds) {
        bounds->ToQDRect(view);
        if (parent) {
            int32_t h = 0, v = 0;
            parent->GetWindowOrigin(&h, &v);
            if (parent->ScrollsChildren()) {
                int32_t sh = 0, sv = 0;
                parent->GetScrollPosition(&sh, &sv);
                h -= sh;
                v -= sv;
            }
            OffsetRect(&view, static_cast<int16_t>(h), static_cast<int16_t>(v));
        }
    }

    fDragProperties.AddAttributes(kTextEditDragAttributes);
    // Entries count from 1, so deleting the first until none is left empties the list and makes
    // the name added below the only entry. The name's length leaves out its closing zero: 19 array
    // elements, 18 characters.
    while (fDragProperties.CountEntries(false, false) > 0)
        fDragProperties.DeleteEntry(1);
    VText entryName;
    entryName.SetFromUniBlock(kTextEditDragEntryName, 0,
                              static_cast<int32_t>(std::size(kTextEditDragEntryName)) - 1, nullptr);
    fDragProperties.AddEntry(true, true, entryName);

    fRememberedAlignment = kNoRememberedAlignment;
    // The frame's key and text-input handler is the one its engines install on their windows.
    VTextEngine::SetWindowHandlerProc(&VFrameTextEdit::WindowEventHandler);
    CreateEngine(view, TextEditCreationFlags(options));
    if (fEngine) fEngine->SetVisible((options & kTextEditVisible) != 0);
    fChanged = 0;
    fDropHandler = nullptr;
    fDropHandlerData = nullptr;
}

VFrameTextEdit::~VFrameTextEdit() {
    DeleteEngine();
    if (fIntlMgr) fIntlMgr->Release();
}

// The engine was built by placement new in a KzLowAlloc block, so it needs an explicit destructor
// call and then KzLowFree; a plain delete would hand the block to the wrong allocator. Clearing
// the pointer makes a second call harmless.
void VFrameTextEdit::DeleteEngine() {
    if (!fEngine) return;
    fEngine->~VTextEngine();
    KzLowFree(fEngine);
    fEngine = nullptr;
}

void VFrameTextEdit::CreateEngine(const Rect& view, uint32_t creationFlags) {
    // The engine comes from the run time's allocator; a frame whose engine cannot be had
    // still constructs, and then does nothing.
    fEngine = nullptr;
    void* block = KzLowAlloc(sizeof(VTextEngine));
    if (!block) return;
    try {
        fEngine = new (block) VTextEngine(view, fWindow, creationFlags);
    } catch (...) {
        // The constructor threw, so there is no object to destroy and only the raw block goes
        // back. fEngine is still null, which the other methods take as "no engine".
        KzLowFree(block);
        return;
    }
    // The engine gets this frame's address as callback data, so each new engine must be registered
    // here again and must not outlive the frame.
    if (fEngine) fEngine->SetDropCallback(&VFrameTextEdit::EngineDropCallback, this);
}

// Adds the parent's window origin to the frame's own position and takes off the scroll position
// when the parent scrolls its children. With origin 20, scroll 15 and fLeft 40 the view's left
// edge is 45. The sums are made in 64 bits and narrowed at the end.
Rect VFrameTextEdit::ComputeViewRect() {
    int64_t h = 0, v = 0;
    if (fParent) {
        int32_t ph = 0, pv = 0;
        fParent->GetWindowOrigin(&ph, &pv);
        h = ph;
        v = pv;
        if (fParent->ScrollsChildren()) {
            int32_t sh = 0, sv = 0;
            fParent->GetScrollPosition(&sh, &sv);
            h -= sh;
            v -= sv;
        }
    } else {
        fOriginH = fOriginV = 0;
    }
    VRect rect(static_cast<int32_t>(h + fLeft), static_cast<int32_t>(v + fTop), fWidth, fHeight);
    Rect view;
    rect.ToQDRect(view);
    return view;
}

void VFrameTextEdit::UpdateViewRect() {
    if (fEngine) fEngine->SetViewRect(ComputeViewRect());
}

// The base class goes first because UpdateViewRect works from the frame's stored position and
// size, not from these arguments. SetSize keeps the same order.
void VFrameTextEdit::SetPosition(int32_t h, int32_t v, bool redraw) {
    VFrame::SetPosition(h, v, redraw);
    UpdateViewRect();
}

void VFrameTextEdit::SetSize(int32_t width, int32_t height, bool redraw) {
    VFrame::SetSize(width, height, redraw);
    UpdateViewRect();
}

void VFrameTextEdit::Draw(VPainter& painter) {
    if (!fEngine) return;
    painter.BeginDrawing(nullptr);
    fEngine->Draw(reinterpret_cast<GrafPtr>(painter.GetDrawingPort()));
    painter.EndDrawing();
}

void VFrameTextEdit::LoseFocus(VFrame* newFocus) {
    VFrame::LoseFocus(newFocus);
    // Only an option that GainFocus found on is switched back on; one that was off before stays
    // off.
    if (fSavedStaticOption) SetOption(kTextEditStaticWhenInactive, true);
    Focus(false);
}

void VFrameTextEdit::GainFocus() {
    VFrame::GainFocus();
    // Read before the next line clears the option, otherwise LoseFocus would have nothing to
    // restore.
    fSavedStaticOption = GetOption(kTextEditStaticWhenInactive) != 0;
    SetOption(kTextEditStaticWhenInactive, false);
    Focus(true);
}

VDragDropProperties* VFrameTextEdit::GetDragDropProperties() {
    return &fDragProperties;
}

// The engine answers in bytes, so 10 bytes make 5 characters; a character here is one UTF-16 unit,
// and a surrogate pair counts as two. The result is 0 and the text stays empty when there is no
// engine or no memory for the handle.
int32_t VFrameTextEdit::GetText(VString& text, int32_t start, int32_t end) {
    text.ClearChars(false);
    if (!fEngine) return 0;
    Handle data = NewHandle(0);
    if (!data) return 0;
    const int32_t bytes = fEngine->GetData(data, start, end);
    const int32_t count = bytes / static_cast<int32_t>(sizeof(UniChar));
    if (count > 0) {
        // The conversion may allocate memory, which can move an unlocked handle's block while
        // *data still points at its old place.
        HLock(data);
        text.SetFromUniBlock(reinterpret_cast<const UniChar*>(*data), 0, count, fIntlMgr);
        HUnlock(data);
    }
    DisposeHandle(data);
    return count;
}

void VFrameTextEdit::Focus(bool focus) {
    if (fEngine) fEngine->SetFocus(focus);
}

void VFrameTextEdit::AdjustCursor() {
    if (fEngine) fEngine->AdjustCursor();
}

void VFrameTextEdit::SetText(const VString& text, bool replaceSelection) {
    if (!fEngine) return;
    // The units live only until this method returns. The engine is given a byte length without the
    // terminator: 5 characters are passed as 10 bytes.
    UnicodeText units(text, fIntlMgr);
    fEngine->SetData(units.Units(), units.Length() * static_cast<int32_t>(sizeof(UniChar)),
                     replaceSelection);
}

// Affects only later conversions in GetText, SetText, MeasureText and DrawTextInRect; text already
// in the engine is left alone. The frame holds one reference to its manager and gives up the old
// one here.
void VFrameTextEdit::SetLanguage(int32_t languageId) {
    VIntlMgr* manager = GetIntlMgrForLanguage(languageId);
    if (fIntlMgr) fIntlMgr->Release();
    fIntlMgr = manager;
}

void VFrameTextEdit::SetOption(uint32_t bit, bool value) {
    const int32_t option = EngineOptionOf(bit);
    if (option < 0 || !fEngine) return;
    if (bit == kTextEditVisible) {
        fEngine->SetVisible(value);
    } else if (bit == kTextEditMultiLine) {
        // Tested for a real change because a replacement is costly and carries only the state that
        // RecreateEngine copies.
        if (value != fEngine->IsMultiLine()) RecreateEngine(value);
    } else {
        fEngine->SetOption(option, value ? 1 : 0);
    }
}

int32_t VFrameTextEdit::GetOption(uint32_t bit) {
    const int32_t option = EngineOptionOf(bit);
    if (option < 0 || !fEngine) return 0;
    if (bit == kTextEditVisible) return fEngine->IsVisible() ? 1 : 0;
    return fEngine->GetOption(option) != 0 ? 1 : 0;
}

void VFrameTextEdit::SetOptions(uint32_t options) {
    // Multi-line goes first since it may replace the engine and force scrolling and wrapping bits.
    // The loop then applies the caller's own values for those bits, so the word passed in has the
    // last say.
    SetOption(kTextEditMultiLine, (options & kTextEditMultiLine) != 0);
    for (int32_t option : kSetOptionsOrder) {
        const uint32_t bit = option ? BitOfEngineOption(option) : kTextEditVisible;
        SetOption(bit, (options & bit) != 0);
    }
}

uint32_t VFrameTextEdit::GetOptions() {
    uint32_t options = 0;
    for (const OptionBit& entry : kOptionBits)
        if (GetOption(entry.bit)) options |= entry.bit;
    return options;
}

// Works in three steps: read everything from the old engine, delete it, then build and fill the
// new one. The caller must have checked that fEngine is not null. Attributes are read as single
// values for the whole text, so differing styles within the text are not carried over one by one.
void VFrameTextEdit::RecreateEngine(bool multiLine) {
    VTextEngine* old = fEngine;
    Rect view;
    old->GetViewRect(&view);
    uint32_t options = GetOptions();
    Str255 fontName = {0};
    const bool hasName = old->GetFont(fontName, nullptr, nullptr) == noErr && fontName[0] > 0;
    int32_t fontSize = 0;
    if (old->GetFont(nullptr, &fontSize, nullptr) != noErr || fontSize == 0)
        fontSize = kTextEditDefaultSize;
    // Only a reading of exactly 1 counts as set, so a mixed face is carried over as off.
    const bool bold = old->GetFace(kEngineBold) == 1;
    const bool italic = old->GetFace(kEngineItalic) == 1;
    const bool underline = old->GetFace(kEngineUnderline) == 1;
    const uint32_t background = old->GetBackgroundColor();
    const uint32_t color = old->GetColor();
    const int32_t alignment = old->GetAlignment();
    const bool focused = old->IsFocused();
    const bool visible = old->IsVisible();
    int32_t selStart = 0, selEnd = 0;
    // The selection has to be read before the focus is taken away on the next line. Without focus
    // it is not kept.
    if (focused) old->GetSelection(&selStart, &selEnd);
    old->SetFocus(false);

    std::vector<UniChar> text;
    if (Handle data = NewHandle(0)) {
        const int32_t bytes = old->GetData(data, 0, -1);
        if (bytes > 0) {
            // The vector gets its size before the handle is dereferenced, so no allocation comes
            // between reading *data and copying from it.
            text.resize(static_cast<size_t>(bytes) / sizeof(UniChar));
            std::memcpy(text.data(), *data, text.size() * sizeof(UniChar));
        }
        DisposeHandle(data);
    }

    // Text still being composed is lost as a composition when its engine goes, so the pending
    // state ends here and the frame counts as changed. This must precede the copy of fChanged
    // below, which is put back at the end.
    if (IsInlineInputPending()) {
        SetInlineInputPending(false);
        fChanged = 1;
    }
    const uint8_t changed = fChanged;

    DeleteEngine();
    if (multiLine) {
        // Single-line options 0x60010 become 0xE0095 here. Horizontal auto-scroll, 0x10, is not
        // removed if it was on.
        options |= kTextEditMultiLine | kTextEditAutoScrollVertical | kTextEditKept80 |
                   kTextEditWordWrap;
    } else {
        // Undoes the multi-line set and leaves horizontal auto-scroll on: 0xE0095 goes back to
        // 0x60010.
        options &= ~(kTextEditMultiLine | kTextEditAutoScrollVertical |
                     kTextEditAutoScrollHorizontal | kTextEditKept80 | kTextEditWordWrap);
        options |= kTextEditAutoScrollHorizontal;
    }
    CreateEngine(view, TextEditCreationFlags(options));
    // The old engine is already gone, so its text cannot be put back; the frame goes on without an
    // engine and keeps only its changed flag.
    if (!fEngine) {
        fChanged = changed;
        return;
    }

    // Font, faces, colours and alignment are set while the new engine is still empty, and the text
    // follows. The alignment goes straight to the engine, so fRememberedAlignment keeps its value.
    fEngine->SetTextFont(hasName ? fontName : nullptr, fontSize, -1);
    fEngine->SetTextFace(kEngineBold, bold);
    fEngine->SetTextFace(kEngineItalic, italic);
    fEngine->SetTextFace(kEngineUnderline, underline);
    fEngine->SetBackgroundColor(background);
    fEngine->SetTextColor(color);
    fEngine->SetJustification(alignment, false);
    fEngine->SetData(text.data(), static_cast<int32_t>(text.size() * sizeof(UniChar)), false);
    fEngine->SetVisible(visible);

    // Comes after the text, because the selection offsets mean nothing in an empty engine. The
    // static option is switched off again to match what GainFocus sets up; fSavedStaticOption is
    // untouched, so LoseFocus can still restore it.
    if (focused) {
        SetOption(kTextEditStaticWhenInactive, false);
        Focus(true);
        fEngine->SetSelection(selStart, selEnd);
    }
    // Refilling the engine is not an edit by the user, so whatever the calls above did to the flag
    // is overwritten.
    fChanged = changed;
}

void VFrameTextEdit::SetFont(int16_t fontNumber, int32_t scope) {
    // The scope is checked before anything else because the password option below belongs to the
    // whole frame, and an unknown scope must not switch it.
    if (!fEngine || (scope != kTextEditScopeAll && scope != kTextEditScopeSelection)) return;
    const bool password = GetOption(kTextEditPassword) != 0;
    // Font 102 turns the password option on and any other font turns it off, even with the
    // selection scope. Setting 102 and then 4 on a selection therefore ends password mode for the
    // whole text.
    if (fontNumber == kPasswordFontNumber) {
        if (!password) SetOption(kTextEditPassword, true);
    } else if (password) {
        SetOption(kTextEditPassword, false);
    }
    Str255 name = {0};
    GetFontName(fontNumber, name);
    if (scope == kTextEditScopeAll)
        fEngine->SetTextFont(name, -1, -1);
    else
        fEngine->SetSelectionFont(name, -1, -1);
}

void VFrameTextEdit::SetFontSize(int32_t size, int32_t scope) {
    if (!fEngine) return;
    if (size == 0) size = kTextEditDefaultSize;
    if (scope == kTextEditScopeAll)
        fEngine->SetTextFont(nullptr, size, -1);
    else if (scope == kTextEditScopeSelection)
        fEngine->SetSelectionFont(nullptr, size, -1);
}

void VFrameTextEdit::SetFace(uint8_t bit, bool on, int32_t scope) {
    if (!fEngine) return;
    if (scope == kTextEditScopeAll)
        fEngine->SetTextFace(bit, on);
    else if (scope == kTextEditScopeSelection)
        fEngine->SetSelectionFace(bit, on);
}

void VFrameTextEdit::SetBold(bool on, int32_t scope) {
    SetFace(kEngineBold, on, scope);
}

void VFrameTextEdit::SetItalic(bool on, int32_t scope) {
    SetFace(kEngineItalic, on, scope);
}

void VFrameTextEdit::SetUnderline(bool on, int32_t scope) {
    SetFace(kEngineUnderline, on, scope);
}

void VFrameTextEdit::SetOutline(bool, int32_t) {}

void VFrameTextEdit::SetPlainStyle(int32_t, int32_t) {}

// Without an engine the answer is 0 and *value is not written, so callers should give it a
// starting value. A null value pointer is allowed when only "mixed or not" matters.
int32_t VFrameTextEdit::ReadFace(uint8_t bit, int16_t* value) {
    if (!fEngine) return 0;
    const int32_t face = fEngine->GetFace(bit);
    if (face == kEngineFaceMixed) return 1;
    if (value) *value = static_cast<int16_t>(face);
    return 0;
}

int32_t VFrameTextEdit::GetBold(int16_t* value, int32_t) {
    return ReadFace(kEngineBold, value);
}

int32_t VFrameTextEdit::GetItalic(int16_t* value, int32_t) {
    return ReadFace(kEngineItalic, value);
}

int32_t VFrameTextEdit::GetUnderline(int16_t* value, int32_t) {
    return ReadFace(kEngineUnderline, value);
}

void VFrameTextEdit::SetTextColor(const RGBColor& color, int32_t scope) {
    SetTextColorRGB(PackTextEditColor(color), scope);
}

void VFrameTextEdit::SetTextColorRGB(uint32_t packed, int32_t scope) {
    if (!fEngine) return;
    if (scope == kTextEditScopeAll)
        fEngine->SetTextColor(packed);
    else if (scope == kTextEditScopeSelection)
        fEngine->SetSelectionColor(packed);
}

void VFrameTextEdit::SetBackColor(uint32_t packed) {
    if (fEngine) fEngine->SetBackgroundColor(packed);
}

void VFrameTextEdit::SetBackColorRGB(const RGBColor& color) {
    SetBackColor(PackTextEditColor(color));
}

// The code is remembered as given, not as mapped: 7 is sent as the default and remembered as 7, so
// a second unforced 7 stops early. A forced call leaves -1 behind, so the next unforced 1, 2 or 3
// reaches the engine again.
void VFrameTextEdit::SetAlignment(int32_t code, bool force) {
    if (!fEngine) return;
    if (code == fRememberedAlignment && !force) return;
    const int32_t mapped = (code >= kAlignLeft && code <= kAlignCentred) ? code : kAlignDefault;
    fEngine->SetJustification(mapped, force);
    fRememberedAlignment = force ? kNoRememberedAlignment : code;
}

int32_t VFrameTextEdit::GetAlignment() {
    return fEngine ? fEngine->GetAlignment() : kAlignDefault;
}

void VFrameTextEdit::SelectAll() {
    if (fEngine) fEngine->SelectAll();
}

void VFrameTextEdit::GetSelection(int32_t* start, int32_t* end) {
    if (fEngine) {
        fEngine->GetSelection(start, end);
        return;
    }
    if (start) *start = 0;
    if (end) *end = 0;
}

void VFrameTextEdit::SetSelection(int32_t start, int32_t end) {
    if (fEngine) fEngine->SetSelection(start, end);
}

int32_t VFrameTextEdit::OffsetFromPoint(int32_t h, int32_t v) {
    return fEngine ? fEngine->OffsetFromPoint(h, v) : -1;
}

void VFrameTextEdit::ScrollToSelection(bool useEnd, bool horizontal, bool vertical) {
    if (fEngine) fEngine->ScrollToSelection(useEnd, horizontal, vertical);
}

int32_t VFrameTextEdit::GetFirstVisibleOffset() {
    return fEngine ? fEngine->GetFirstVisibleOffset() : -1;
}

// Both results are needed for a measurement. If either pointer is null the other is still set to 0
// and the engine is not asked.
void VFrameTextEdit::MeasureText(int32_t* width, int32_t* height, const VString* text) {
    if (width) *width = 0;
    if (height) *height = 0;
    if (!fEngine || !width || !height) return;
    if (!text) {
        fEngine->Measure(width, height, nullptr, 0);
        return;
    }
    UnicodeText units(*text, fIntlMgr);
    fEngine->Measure(width, height, units.Units(), units.Length());
}

void VFrameTextEdit::DrawTextInRect(VPainter* painter, const VRect& rect, bool, const VString* text) {
    if (!fEngine) return;
    Rect box;
    rect.ToQDRect(box);
    GrafPtr port = nullptr;
    if (painter) {
        port = reinterpret_cast<GrafPtr>(painter->GetDrawingPort());
        int32_t oh = 0, ov = 0, bh = 0, bv = 0;
        painter->GetOrigin(&oh, &ov);
        painter->GetBufferOrigin(&bh, &bv);
        // Moves the rectangle into the coordinates of the painter's buffer: with origin 100 and
        // buffer origin 60, a left edge of 10 becomes 50. The current port, used without a
        // painter, needs no such shift.
        OffsetRect(&box, static_cast<int16_t>(oh - bh), static_cast<int16_t>(ov - bv));
    } else {
        GetPort(&port);
    }
    if (!port) return;
    if (!text) {
        // A null text with length 0 asks for the engine's own text; an empty string differs from
        // it, since its Units() pointer is not null.
        fEngine->DrawStatic(port, box, nullptr, 0);
        return;
    }
    UnicodeText units(*text, fIntlMgr);
    fEngine->DrawStatic(port, box, units.Units(), units.Length());
}

VNoDrawFrameTextEdit::VNoDrawFrameTextEdit(VFrameTextEdit* frame) : fFrame(frame) {
    if (!fFrame) return;
    // Saving the former value lets scopes nest: an inner one finds 1, restores 1, and drawing
    // resumes only when the outer one ends. The suspension also outlasts an engine replacement,
    // because RecreateEngine passes bit 0x800000 on to the new engine.
    fSaved = fFrame->GetOption(kTextEditDrawingSuspended);
    fFrame->SetOption(kTextEditDrawingSuspended, true);
}

// The frame is held by a plain pointer and used again here, so it must outlive this object.
VNoDrawFrameTextEdit::~VNoDrawFrameTextEdit() {
    if (fFrame) fFrame->SetOption(kTextEditDrawingSuspended, fSaved != 0);
}
