// The text engine's text data, layout, drawing, measuring, justification, scrolling and
// offsets.
#include <kzmac/Fonts.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "textedit/VTextEngine.h"

namespace {

constexpr TXNTextBoxOptions kBoxOptions =
    kTXNSetFlushnessMask | kTXNSetJustificationMask | kTXNUseFontFallBackMask;
// One half as a Fract, which has 30 fraction bits: 0x40000000 is one, so this puts the slack
// equally on both sides.
constexpr Fract kFlushCentred = 0x20000000;
// How far an unwrapped line's box reaches beyond its flush side, and the characters drawn of
// it: 16000 divided by the style's size.
constexpr int32_t kUnwrappedReach = 16000;
constexpr int32_t kDefaultDrawSize = 12;
// A measuring box that never wraps: 0, 0, 32767, 32767.
constexpr int16_t kMeasureBoxEdge = 32767;

// QuickDraw coordinates have 16 bits. A right edge of 20000 moved out by 16000 would wrap from
// 36000 to -29536 and turn the rectangle inside out; here it stops at 32767.
int16_t Clamp16(int32_t value) {
    return static_cast<int16_t>(std::clamp<int32_t>(value, -32768, 32767));
}

int32_t ToJustification(int32_t code) {
    switch (code) {
    case kAlignLeft:
        return kTXNFlushLeft;
    case kAlignRight:
        return kTXNFlushRight;
    case kAlignCentred:
        return kTXNCenter;
    default:
        return kTXNFlushDefault;
    }
}

// The reverse of ToJustification for the three plain alignments. Any other engine value reads back
// as kAlignDefault, so a round trip through the two functions can lose it.
int32_t FromJustification(int32_t just) {
    switch (just) {
    case kTXNFlushLeft:
        return kAlignLeft;
    case kTXNFlushRight:
        return kAlignRight;
    case kTXNCenter:
        return kAlignCentred;
    default:
        return kAlignDefault;
    }
}

// Drawing suspended for a scope, through the option, so that visibility follows.
class DrawingSuspended {
public:
    explicit DrawingSuspended(VTextEngine& engine) : fEngine(engine), fWas(engine.GetOption(23)) {
        fEngine.SetOption(23, 1);
    }
    // Puts back the value found on entry, not simply 0, so an inner scope does not resume drawing
    // that an outer one suspended.
    ~DrawingSuspended() { fEngine.SetOption(23, fWas); }
    DrawingSuspended(const DrawingSuspended&) = delete;
    DrawingSuspended& operator=(const DrawingSuspended&) = delete;

private:
    VTextEngine& fEngine;
    int32_t fWas;
};

} // namespace

// --- text data ---

void VTextEngine::SetData(const UniChar* data, int32_t byteLength, bool replaceSelection) {
    if (!fObject) return;
    // The length is in bytes, not characters. Null data is accepted with length 0, which empties
    // the replaced range.
    if (byteLength < 0 || (byteLength > 0 && !data)) return;
    TextEngineReadOnlyLift lift(*this);
    // Such a field lives with a destination fitted to its old text by SetCentringDestination. The
    // stored destination is put back before the new text goes in, and the character count is taken
    // now because afterwards it can't be told whether the field was empty.
    const bool centredField = !fMultiLine && fCentred && fWindow;
    int32_t countBefore = 0;
    if (centredField) {
        countBefore = DataSize(kDataSizeCharacters);
        ResetDestination(false);
    }
    ItemCount linesBefore = 0;
    Point originBefore{};
    // Replacing the whole text of a multi-line object would lose the reader's place. The line
    // count and the position of offset 0 are noted here and compared with those after the change.
    const bool keepScroll = !replaceSelection && fMultiLine && fWindow;
    if (keepScroll) {
        TextEngineDrawingResumed resumed(*this);
        TXNGetLineCount(fObject, &linesBefore);
        TXNOffsetToPoint(fObject, 0, &originBefore);
    }
    const TXNOffset from =
        replaceSelection ? TXNOffset{kTXNUseCurrentSelection} : TXNOffset{kTXNStartOffset};
    const TXNOffset to =
        replaceSelection ? TXNOffset{kTXNUseCurrentSelection} : TXNOffset{kTXNEndOffset};
    TXNSetData(fObject, kTXNUnicodeTextData, data, static_cast<ByteCount>(byteLength), from, to);
    if (centredField) {
        // The order matters: SetCentringDestination reads the text's width from the engine, so the
        // layout has to be recalculated for the new text first.
        auto centre = [this] {
            TextEngineDrawingResumed resumed(*this);
            TXNRecalcTextLayout(fObject);
            SetCentringDestination();
        };
        centre();
        if (countBefore == 0) {
            // The first text of an empty field: laid out again from the stored destination.
            ResetDestination(false);
            TXNSetData(fObject, kTXNUnicodeTextData, data, static_cast<ByteCount>(byteLength), 0,
                       kTXNEndOffset);
            centre();
        }
    }
    if (!replaceSelection && fWindow) {
        TXNSetSelection(fObject, 0, 0);
        ItemCount linesAfter = 0;
        Point originAfter{};
        if (keepScroll) {
            TextEngineDrawingResumed resumed(*this);
            TXNGetLineCount(fObject, &linesAfter);
            TXNOffsetToPoint(fObject, 0, &originAfter);
        }
        if (keepScroll && linesAfter == linesBefore) {
            TextEngineDrawingResumed resumed(*this);
            // With an equal line count the old scroll position still fits. If offset 0 stood at
            // -30 before and stands at 10 now, scrolling by 40 takes it back to -30.
            ScrollBy(originAfter.v - originBefore.v, 0);
        } else if (fMultiLine ||
                   static_cast<int32_t>(GetControl(kTXNJustificationTag)) != kTXNFlushLeft) {
            // Otherwise the start of the text is brought into place, sideways only for a
            // single-line field. A flush-left single-line field is left where it is.
            ScrollToSelection(true, !fMultiLine, true);
        }
    }
}

int32_t VTextEngine::GetData(Handle destination, int32_t start, int32_t end) {
    Handle data = nullptr;
    if (fObject) {
        // A negative end means the end of the text, and a negative start means 0, so (0, -1) reads
        // everything.
        const TXNOffset to = end < 0 ? kTXNEndOffset : static_cast<TXNOffset>(end);
        const TXNOffset from = static_cast<TXNOffset>(std::max(start, 0));
        if (TXNGetDataEncoded(fObject, from, to, &data, kTXNUnicodeTextData) != noErr)
            data = nullptr;
    }
    const int32_t size = data ? static_cast<int32_t>(GetHandleSize(data)) : 0;
    if (destination) {
        SetHandleSize(destination, size);
        // The copy is skipped when the destination could not be resized to fit. A failed read
        // arrives here with size 0 and leaves the destination empty.
        if (size > 0 && GetHandleSize(destination) == size) {
            HLock(destination);
            HLock(data);
            std::memcpy(*destination, *data, static_cast<size_t>(size));
            HUnlock(data);
            HUnlock(destination);
        }
    }
    // The engine hands over a new handle that belongs to the caller, so it is freed here on each
    // successful read. The result is a byte count, which DataSize obtains by passing no
    // destination.
    if (data) DisposeHandle(data);
    return size;
}

int32_t VTextEngine::DataSize(int32_t kind) {
    switch (kind) {
    case kDataSizeBytes:
        return GetData(nullptr, 0, -1);
    case kDataSizeCharacters:
        // Two bytes make one UTF-16 unit: 6 bytes count as 3 characters, and a surrogate pair
        // counts as 2. Each size question copies the text out of the engine, so it costs more than
        // reading a field.
        return GetData(nullptr, 0, -1) / 2;
    case kDataSizeLimitedCharacters:
        return std::min(GetData(nullptr, 0, -1) / 2, fMaxLength);
    default:
        return 0;
    }
}

// --- rectangles ---

void VTextEngine::GetViewRect(Rect* view) {
    if (!view) return;
    *view = Rect{};
    if (fObject) TXNGetViewRect(fObject, view);
}

void VTextEngine::SetViewRect(const Rect& view) {
    if (!fObject) return;
    Rect oldView{};
    TXNLongRect destination{};
    TXNGetRectBounds(fObject, &oldView, &destination, nullptr);
    const int32_t dTop = view.top - oldView.top, dLeft = view.left - oldView.left;
    const int32_t dBottom = view.bottom - oldView.bottom, dRight = view.right - oldView.right;
    // Each edge moves by as much as the same edge of the view, which keeps any difference between
    // view and destination. A view whose right edge goes from 100 to 120 adds 20 to both right
    // edges. fDestination has to move too, or a later ResetDestination would bring back a
    // rectangle made for the old view.
    for (TXNLongRect* r : {&destination, &fDestination}) {
        r->top += dTop;
        r->left += dLeft;
        r->bottom += dBottom;
        r->right += dRight;
    }
    TXNSetRectBounds(fObject, &view, &destination, true);
}

void VTextEngine::ResetDestination(bool update) {
    if (fObject) TXNSetRectBounds(fObject, nullptr, &fDestination, update);
}

// Fits the engine's destination to the laid-out text without touching fDestination, so
// ResetDestination can undo it. The object must exist, and the layout must be up to date.
void VTextEngine::SetCentringDestination() {
    Rect view{};
    TXNLongRect destination{}, text{};
    TXNGetRectBounds(fObject, &view, &destination, &text);
    const int32_t textWidth = text.right - text.left;
    destination.top = view.top;
    destination.left = view.left;
    // Text wider than the view gets a destination of its own width, starting at the view's left
    // edge, so its beginning isn't centred out of reach. For a view from 10 to 110, text 150 wide
    // gives a right edge of 160; text 60 wide keeps 110.
    destination.right = textWidth > view.right - view.left ? view.left + textWidth : view.right;
    TXNSetRectBounds(fObject, nullptr, &destination, false);
}

// --- drawing and measuring ---

// Into the port given (null: the object's window): a window's drawing may go to a buffer that
// is copied over the window afterwards, so drawing past it into the window would be lost.
void VTextEngine::Draw(GrafPtr port) {
    if (!fObject) return;
    GWorldPtr target = reinterpret_cast<GWorldPtr>(port);
    if (fStaticWhenInactive && !fFocused) {
        Rect view{};
        TXNGetViewRect(fObject, &view);
        // Null text makes DrawTextBox fetch the object's own characters.
        DrawStatic(port, view, nullptr, 0);
    } else if (IsNewerEngine() || fFocused) {
        TXNDraw(fObject, target);
    } else {
        // The older engine draws an unfocused object as read-only, so it shows no caret.
        const bool readOnly = GetControl(kTXNIOPrivilegesTag) == kTXNReadOnly;
        if (!readOnly) SetControl(kTXNIOPrivilegesTag, kTXNReadOnly);
        TXNDraw(fObject, target);
        if (!readOnly) SetControl(kTXNIOPrivilegesTag, kTXNReadWrite);
    }
}

void VTextEngine::DrawStatic(GrafPtr port, const Rect& rect, const UniChar* text, int32_t length) {
    if (!fObject) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // The port is switched before the clip is read, so the clip saved and restored is that of the
    // port drawn into. A null port means the current one.
    if (port) SetPort(port);
    RgnHandle oldClip = NewRgn();
    RgnHandle clip = NewRgn();
    if (oldClip && clip) {
        GetClip(oldClip);
        RectRgn(clip, &rect);
        // DrawTextBox may widen an unwrapped box by thousands of pixels, for the erasing as well
        // as the text. Only this intersection keeps both inside the rectangle and inside what the
        // port already allowed.
        SectRgn(clip, oldClip, clip);
        SetClip(clip);
        Rect box = rect;
        DrawTextBox(&box, text, length, true);
        SetClip(oldClip);
    }
    if (clip) DisposeRgn(clip);
    if (oldClip) DisposeRgn(oldClip);
    SetPort(saved);
}

// Given text is laid out without drawing, starting from the view rectangle, whose width sets the
// wrapping. Without text the engine's bounds of its present contents are used. No object or a
// failed layout gives 0 by 0, and either out pointer may be null.
void VTextEngine::Measure(int32_t* width, int32_t* height, const UniChar* text, int32_t length) {
    int32_t w = 0, h = 0;
    if (fObject && text) {
        Rect box{};
        TXNGetViewRect(fObject, &box);
        if (DrawTextBox(&box, text, length, false) == noErr) {
            w = box.right - box.left;
            h = box.bottom - box.top;
        }
    } else if (fObject) {
        TXNLongRect bounds{};
        TXNGetRectBounds(fObject, nullptr, nullptr, &bounds);
        w = bounds.right - bounds.left;
        h = bounds.bottom - bounds.top;
    }
    if (width) *width = w;
    if (height) *height = h;
}

// Translates the object's font attributes into the ATSUI style that DrawTextBox draws with. The
// work is done only while fStyleCurrent is clear; if the attributes can't be read, the flag stays
// clear and the next call tries again.
void VTextEngine::RebuildStyle() {
    if (fStyleCurrent || !fStyle || !fObject) return;
    Str255 name = {};
    RGBColor color{};
    TXNTypeAttributes attributes[4] = {
        {kTXNQDFontColorAttribute, kTXNQDFontColorAttributeSize, {}},
        {kTXNQDFontNameAttribute, kTXNQDFontNameAttributeSize, {}},
        {kTXNQDFontSizeAttribute, kTXNFontSizeAttributeSize, {}},
        {kTXNQDFontStyleAttribute, kTXNQDFontStyleAttributeSize, {}},
    };
    attributes[0].data.dataPtr = &color;
    attributes[1].data.dataPtr = name;
    TXNContinuousFlags flags = 0;
    if (TXNGetContinuousTypeAttributes(fObject, &flags, 4, attributes) != noErr) return;
    // A Pascal string: byte 0 holds the length, so one byte more than that is copied. A remembered
    // name replaces the one the engine reported.
    if (fRememberedFontName[0]) std::memcpy(name, fRememberedFontName, fRememberedFontName[0] + 1u);
    // The size comes as a Fixed with the points in the upper half: 0x000C0000 gives 12. Mixed
    // sizes in the text count as none, a remembered size takes precedence, and 12 is used when
    // neither gives one.
    int32_t size = static_cast<int32_t>(attributes[2].data.dataValue >> 16);
    if (!(flags & kTXNSizeContinuousMask)) size = 0;
    if (fRememberedFontSize > 0) size = fRememberedFontSize;
    fStyleSize = size > 0 ? size : kDefaultDrawSize;
    const uint8_t face = static_cast<uint8_t>(attributes[3].data.dataValue);

    ATSUClearStyle(fStyle);
    FMFont font = kInvalidFont;
    FMFontStyle intrinsic = 0;
    const FMFontFamily family = FMGetFontFamilyFromName(name);
    // The family is asked for its bold member when the face is bold, and intrinsic reports which
    // styles the font found already has.
    if (family != kInvalidFontFamily &&
        FMGetFontFromFontFamilyInstance(family, static_cast<FMFontStyle>(face & bold), &font,
                                        &intrinsic) != noErr)
        font = kInvalidFont;
    Fixed fixedSize = static_cast<Fixed>(fStyleSize) << 16;
    // Bold is synthesised only if the font found is not bold itself; otherwise the strokes would
    // be thickened twice.
    Boolean isBold = (face & bold) && !(intrinsic & bold);
    Boolean isItalic = (face & italic) != 0;
    Boolean isUnderline = (face & underline) != 0;
    ATSUAttributeTag tags[5] = {kATSUSizeTag, kATSUColorTag, kATSUQDItalicTag, kATSUQDUnderlineTag,
                                kATSUQDBoldfaceTag};
    ByteCount sizes[5] = {sizeof fixedSize, sizeof color, sizeof isItalic, sizeof isUnderline,
                          sizeof isBold};
    ATSUAttributeValuePtr values[5] = {&fixedSize, &color, &isItalic, &isUnderline, &isBold};
    ATSUSetAttributes(fStyle, 5, tags, sizes, values);
    // The font is set separately, so that a name without a matching font still leaves size, colour
    // and face in force on the cleared style.
    if (font != kInvalidFont) {
        ATSUAttributeTag fontTag = kATSUFontTag;
        ByteCount fontSize = sizeof font;
        ATSUAttributeValuePtr fontValue = &font;
        ATSUSetAttributes(fStyle, 1, &fontTag, &fontSize, &fontValue);
    }
    fStyleCurrent = 1;
}

// Lays out text in a box and either draws it or, with draw false, returns the size in the box.
// Drawing may widen the caller's rectangle in place, which is why DrawStatic passes a copy. Null
// text stands for the object's own contents.
OSStatus VTextEngine::DrawTextBox(Rect* box, const UniChar* text, int32_t length, bool draw) {
    if (!fObject) return kTXNInvalidObjectErr;
    const int32_t alignment = GetAlignment();
    TXNTextBoxOptionsData options{};
    options.optionTags = kBoxOptions;
    options.flushness = alignment == kAlignRight     ? kTXNFractOne
                        : alignment == kAlignCentred ? kFlushCentred
                                                     : 0;
    const bool unwrapped = GetControl(kTXNWordWrapStateTag) != kTXNAutoWrap;
    // Kept because the box is widened below, while the right-aligned cases still need the real
    // edges.
    const Rect given = *box;
    if (draw && unwrapped) {
        options.optionTags |= kTXNDontWrapTextMask;
        if (alignment == kAlignRight) {
            box->left = Clamp16(box->left - kUnwrappedReach);
        } else if (alignment == kAlignCentred) {
            // Half the reach on each side keeps the middle in place: 10 to 110 becomes -7990 to
            // 8110, and both are centred on 60.
            box->left = Clamp16(box->left - kUnwrappedReach / 2);
            box->right = Clamp16(box->right + kUnwrappedReach / 2);
        } else {
            box->right = Clamp16(box->right + kUnwrappedReach);
        }
    }
    if (draw && !fNoBackgroundErase) {
        RGBColor back{};
        GetBackColor(&back);
        // The stored colour has red in the lowest byte, then green, then blue. Multiplying by 257
        // repeats the byte, so 0x80 becomes 0x8080 and 0xFF becomes the full 0xFFFF.
        const RGBColor fill = {static_cast<uint16_t>((fBackgroundColor & 0xFF) * 257),
                               static_cast<uint16_t>(((fBackgroundColor >> 8) & 0xFF) * 257),
                               static_cast<uint16_t>(((fBackgroundColor >> 16) & 0xFF) * 257)};
        RGBBackColor(&fill);
        EraseRect(box);
        RGBBackColor(&back);
    }
    if (!draw) {
        if (unwrapped) {
            options.optionTags |= kTXNDontWrapTextMask;
            *box = alignment == kAlignRight || alignment == kAlignCentred
                       ? Rect{0, 0, 0, 0}
                       : Rect{0, 0, kMeasureBoxEdge, kMeasureBoxEdge};
        }
        options.optionTags |= kTXNDontDrawTextMask;
    }
    // Has to come before the trimming below, which divides by fStyleSize, and before fStyle is
    // handed to the engine.
    RebuildStyle();

    std::vector<UniChar> characters;
    if (text) {
        characters.assign(text, text + std::max(length, 0));
    } else {
        Handle data = nullptr;
        if (TXNGetDataEncoded(fObject, 0, kTXNEndOffset, &data, kTXNUnicodeTextData) == noErr &&
            data) {
            const size_t count = static_cast<size_t>(GetHandleSize(data)) / sizeof(UniChar);
            // Filling the vector allocates memory, which may move an unlocked handle's block while
            // it is being read.
            HLock(data);
            const UniChar* chars = reinterpret_cast<const UniChar*>(*data);
            characters.assign(chars, chars + count);
            HUnlock(data);
            DisposeHandle(data);
        }
    }
    // A password engine never draws its text: one bullet per character.
    if (fPassword) std::fill(characters.begin(), characters.end(), kPasswordEchoCharacter);

    if (draw && unwrapped) {
        if (alignment == kAlignRight) {
            int32_t width = 0, height = 0;
            // Measure calls this method again with draw false, which skips this whole branch, so
            // the recursion ends after one level.
            Measure(&width, &height, characters.data(), static_cast<int32_t>(characters.size()));
            if (width > given.right - given.left) {
                // Wider than the box: from the box's left edge.
                options.flushness = 0;
                box->left = given.left;
                box->right = Clamp16(given.left + kUnwrappedReach);
            } else if (!characters.empty() && characters.back() == ' ' && fStyle) {
                // Trailing spaces keep their width: measured with one more space, underlined
                // so that the spaces count, and drawn flush left so that they end at the edge.
                DrawingSuspended suspended(*this);
                std::vector<UniChar> spaced = characters;
                spaced.push_back(' ');
                Boolean on = true;
                Boolean was = false;
                ByteCount actual = 0;
                // The style is shared and stays marked as current, so the underline setting is
                // saved here and put back after measuring; otherwise later drawing would be
                // underlined.
                ATSUGetAttribute(fStyle, kATSUQDUnderlineTag, sizeof was, &was, &actual);
                ATSUAttributeTag tag = kATSUQDUnderlineTag;
                ByteCount valueSize = sizeof on;
                ATSUAttributeValuePtr value = &on;
                ATSUSetAttributes(fStyle, 1, &tag, &valueSize, &value);
                Rect measure{0, 0, 0, 0};
                TXNTextBoxOptionsData measuring = options;
                measuring.optionTags |= kTXNDontWrapTextMask | kTXNDontDrawTextMask;
                int32_t spacedWidth = 0;
                if (TXNDrawUnicodeTextBox(spaced.data(), spaced.size(), &measure, fStyle,
                                          &measuring) == noErr)
                    spacedWidth = measure.right - measure.left;
                value = &was;
                ATSUSetAttributes(fStyle, 1, &tag, &valueSize, &value);
                options.flushness = 0;
                // For a right edge of 200 and a measured width of 60, the box starts at 140. Its
                // right side reaches far beyond the edge, leaving the flush-left text room to run
                // unbroken.
                box->left = Clamp16(given.right - spacedWidth);
                box->right = Clamp16(box->left + kUnwrappedReach);
            }
        }
        // Limits the work on very long lines. Size 16 allows 1000 characters: of 1500, right
        // alignment keeps the last 1000, centring keeps those from 250 to 1249, and other
        // alignments keep the first 1000. The lower bound of 1 prevents a division by zero.
        const size_t limit = static_cast<size_t>(kUnwrappedReach / std::max(fStyleSize, 1));
        if (characters.size() > limit) {
            size_t first = 0;
            if (alignment == kAlignRight)
                first = characters.size() - limit;
            else if (alignment == kAlignCentred)
                first = (characters.size() - limit) / 2;
            characters =
                std::vector<UniChar>(characters.begin() + static_cast<ptrdiff_t>(first),
                                     characters.begin() + static_cast<ptrdiff_t>(first + limit));
        }
    }
    if (draw) options.optionTags |= kTXNDontUpdateBoxRectMask;
    Rect laid = *box;
    const OSStatus err =
        TXNDrawUnicodeTextBox(characters.data(), characters.size(), &laid, fStyle, &options);
    // Only a successful measurement reaches the caller; when drawing, the engine works on the copy
    // and is told not to update it.
    if (!draw && err == noErr) *box = laid;
    return err;
}

// --- justification ---

int32_t VTextEngine::GetAlignment() {
    // The object's own centring flag outranks the engine's justification control, which is
    // consulted only when the flag is clear.
    if (fCentred) return kAlignCentred;
    return FromJustification(static_cast<int32_t>(GetControl(kTXNJustificationTag)));
}

void VTextEngine::SetJustification(int32_t code, bool force) {
    // Asking for centring again ends here even with force. In the other cases fCentred follows the
    // code after Justify, whether or not Justify had anything to change.
    if (fCentred && code == kAlignCentred) return;
    Justify(code, force);
    fCentred = code == kAlignCentred;
}

void VTextEngine::Justify(int32_t code, bool force) {
    if (!fObject) return;
    const int32_t current =
        FromJustification(static_cast<int32_t>(GetControl(kTXNJustificationTag)));
    // force sets the control alone, without comparing, selecting or scrolling. Otherwise the
    // selection and first visible offset are carried across the change, provided the engine is the
    // newer one or there is a window.
    const bool follow = !force && (IsNewerEngine() || fWindow);
    int32_t firstVisible = 0, selStart = 0, selEnd = 0;
    if (!force) {
        if (code == current) return;
        DrawingSuspended suspended(*this);
        // Read before the alignment changes, because the same screen position may belong to
        // another character afterwards.
        firstVisible = GetFirstVisibleOffset();
        if (follow) {
            GetSelection(&selStart, &selEnd);
            SelectAll();
        }
    }
    ApplyJustification(code, current);
    if (!follow) return;
    if (code == kAlignRight) {
        TextEngineDrawingResumed resumed(*this);
        ScrollBy(0, 1);
    }
    // The selection serves as a scrolling target first: it is collapsed at the old first visible
    // offset, scrolled to, and only then restored to the user's range.
    SetSelection(firstVisible, firstVisible);
    ScrollToSelection(true, !fMultiLine, true);
    SetSelection(selStart, selEnd);
}

void VTextEngine::ApplyJustification(int32_t code, int32_t previous) {
    // Only a single-line field in a window has its destination fitted to the text. Entering
    // centring fits it, leaving centring restores the stored one, and changes between other
    // alignments leave it alone.
    if (!fMultiLine && fWindow) {
        if (code == kAlignCentred)
            SetCentringDestination();
        else if (previous == kAlignCentred)
            ResetDestination(false);
    }
    TextEngineReadOnlyLift lift(*this);
    SetControl(kTXNJustificationTag, static_cast<uint32_t>(ToJustification(code)));
}

// --- scrolling and offsets ---

void VTextEngine::ScrollBy(int32_t vertical, int32_t horizontal) {
    if (!fObject || (vertical == 0 && horizontal == 0)) return;
    // The engine takes both distances by address and may write to them; these are the method's own
    // copies, so callers don't see that.
    TXNScroll(fObject, kTXNScrollUnitsInPixels, kTXNScrollUnitsInPixels, &vertical, &horizontal);
}

void VTextEngine::ScrollToSelection(bool useEnd, bool horizontal, bool vertical) {
    if (!fObject) return;
    // Has to be read before the next line resumes drawing for the rest of the method.
    const bool wasSuspended = fSuspended != 0;
    TextEngineDrawingResumed resumed(*this);
    TXNOffset start = 0, end = 0;
    TXNGetSelection(fObject, &start, &end);
    Point point{};
    TXNOffsetToPoint(fObject, useEnd ? end : start, &point);
    Rect view{};
    TXNGetViewRect(fObject, &view);
    // Either asked distance scrolls, so that a single-line field follows its caret sideways.
    const int32_t dv = vertical ? point.v - view.top : 0;
    const int32_t dh = horizontal ? point.h - view.left : 0;
    if (dv == 0 && dh == 0) return;
    if (wasSuspended && fWindow) {
        GrafPtr savedPort = nullptr;
        GetPort(&savedPort);
        SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(fWindow)));
        RgnHandle savedClip = NewRgn();
        RgnHandle empty = NewRgn();
        if (savedClip && empty) {
            GetClip(savedClip);
            // Positions are only usable with drawing resumed, yet the caller had it suspended. An
            // empty clip lets the scroll take place without showing on screen; clip and port are
            // restored afterwards.
            SetClip(empty);
            ScrollBy(dv, dh);
            SetClip(savedClip);
        }
        if (empty) DisposeRgn(empty);
        if (savedClip) DisposeRgn(savedClip);
        SetPort(savedPort);
    } else {
        ScrollBy(dv, dh);
    }
}

int32_t VTextEngine::GetFirstVisibleOffset() {
    if (!fObject) return -1;
    TextEngineDrawingResumed resumed(*this);
    Rect view{};
    TXNGetViewRect(fObject, &view);
    TXNOffset offset = 0;
    // The character at the view's top left corner is the first visible one. Justify uses this
    // offset to find its place again.
    TXNPointToOffset(fObject, Point{view.top, view.left}, &offset);
    return static_cast<int32_t>(offset);
}

int32_t VTextEngine::OffsetFromPoint(int32_t h, int32_t v) {
    if (!fObject) return -1;
    TextEngineDrawingResumed resumed(*this);
    Rect view{};
    TXNGetViewRect(fObject, &view);
    TXNOffset offset = 0;
    // h and v count from the view's corner, and a Point takes the vertical value first. With the
    // view's top at 50, v 10 asks for 60. A point the engine can't resolve gives -1, as does a
    // missing object.
    const Point point{Clamp16(view.top + v), Clamp16(view.left + h)};
    if (TXNPointToOffset(fObject, point, &offset) != noErr) return -1;
    return static_cast<int32_t>(offset);
}

void VTextEngine::PointFromOffset(int32_t offset, int32_t* h, int32_t* v) {
    int32_t ph = 0, pv = 0;
    if (fObject) {
        TextEngineDrawingResumed resumed(*this);
        Rect view{};
        TXNGetViewRect(fObject, &view);
        Point point{};
        TXNOffsetToPoint(fObject, static_cast<TXNOffset>(std::max(offset, 0)), &point);
        // The inverse of OffsetFromPoint: results are relative to the view, so text scrolled above
        // it has a negative v. A negative offset is taken as 0, and without an object both results
        // are 0.
        ph = point.h - view.left;
        pv = point.v - view.top;
    }
    if (h) *h = ph;
    if (v) *v = pv;
}

int32_t VTextEngine::GetLineCount() {
    ItemCount count = 0;
    if (fObject) TXNGetLineCount(fObject, &count);
    return static_cast<int32_t>(count);
}

void VTextEngine::GetLineMetrics(int32_t line, Fixed* width, Fixed* height) {
    Fixed w = 0, h = 0;
    // A negative line is not passed on, since as an unsigned number it would become a huge index;
    // it gives zeros. The results are Fixed, so 12 pixels read as 0x000C0000.
    if (fObject && line >= 0) TXNGetLineMetrics(fObject, static_cast<uint32_t>(line), &w, &h);
    if (width) *width = w;
    if (height) *height = h;
}
