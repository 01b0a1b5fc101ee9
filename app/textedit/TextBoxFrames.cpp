/*
 * Draws and measures styled text boxes by laying each text out in one of two shared text edit
 * frames, one for a single line and one for several. A call takes font, size, colour and style
 * from the painter or the current port, loads them with the text into the chosen frame, measures,
 * shortens the text with dots when asked, and then places it. The frames carry state from one call
 * to the next, so each call sets its attributes afresh. CreateTextBoxFrames must have made both
 * frames first; until then drawing and measuring do nothing.
 */
#include "textedit/TextBoxFrames.h"

#include <kzmac/Fonts.h>
#include <kzmac/QDPorts.h>

#include "drawing/painters/VPainter.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "toolbox/system/VIntlMgr.h"

namespace {

// The current member owns nothing: it points at one of the two frames or is null, so only
// singleLine and multiLine are deleted.
TextBoxFrameSet gFrames;

} // namespace

TextBoxFrameSet& TextBoxFrames() {
    return gFrames;
}

void CreateTextBoxFrames() {
    // No parent and no window, an empty rectangle. Frames come from the toolbox's memory: null
    // when it is full.
    if (!gFrames.singleLine)
        gFrames.singleLine = new VFrameTextEdit(nullptr, kSingleLineTextBoxOptions, nullptr);
    // Each frame is made only when it is missing, so a repeated call keeps existing frames, and
    // also leaves current as the last box set it.
    if (!gFrames.multiLine) {
        gFrames.multiLine = new VFrameTextEdit(nullptr, kMultiLineTextBoxOptions, nullptr);
        gFrames.current = gFrames.multiLine;
    }
}

// Laying out a box leaves current on the frame it used; this puts it back to the multi-line frame,
// the state after creation.
void ResetCurrentTextBoxFrame() {
    gFrames.current = gFrames.multiLine;
}

// False after a single-line box until ResetCurrentTextBoxFrame runs. Text and styles left in the
// frames are not looked at.
bool AreTextBoxFramesAsMade() {
    return gFrames.singleLine && gFrames.multiLine && gFrames.current == gFrames.multiLine;
}

void DeleteTextBoxFrames() {
    // Cleared before the frames go, so that it never points at a deleted one. The null pointers
    // afterwards make a second call harmless and let CreateTextBoxFrames start again.
    gFrames.current = nullptr;
    delete gFrames.singleLine;
    gFrames.singleLine = nullptr;
    delete gFrames.multiLine;
    gFrames.multiLine = nullptr;
}

namespace {

// What a box is drawn with, taken afresh for each call.
struct BoxAttributes {
    int16_t font = 0;
    int32_t size = 0;
    RGBColor color = {0, 0, 0};
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // Set together with wordWrap, so the two are always equal; this one also chooses the frame.
    bool multiLine = false;
    bool wordWrap = false;
};

BoxAttributes TakeAttributes(VPainter* painter, const VRect& rect, bool singleLine) {
    BoxAttributes a;
    if (painter) {
        VText name;
        painter->GetFontName(&name);
        Str255 pascalName = {0};
        name.ToPString(pascalName, 255, kCharSetMac);
        // GetFNum answers 0, the system font, for a name it does not know.
        GetFNum(pascalName, &a.font);
        a.size = static_cast<int32_t>(painter->GetFontSize());
        uint8_t r = 0, g = 0, b = 0;
        painter->GetTextColorRGB(&r, &g, &b);
        // Multiplying by 257 spreads 8 bits over the full 16-bit range: 255 becomes 65535 and 128
        // becomes 32896.
        a.color = {static_cast<uint16_t>(r * 257), static_cast<uint16_t>(g * 257),
                   static_cast<uint16_t>(b * 257)};
        a.bold = painter->IsBold();
        a.italic = painter->IsItalic();
        a.underline = painter->IsUnderline();
    } else {
        GrafPtr port = nullptr;
        GetPort(&port);
        CGrafPtr current = reinterpret_cast<CGrafPtr>(port);
        if (current) {
            a.font = GetPortTextFont(current);
            a.size = GetPortTextSize(current);
            const Style face = GetPortTextFace(current);
            a.bold = (face & bold) != 0;
            a.italic = (face & italic) != 0;
            a.underline = (face & underline) != 0;
        }
        GetForeColor(&a.color);
    }
    if (!singleLine) {
        FontInfo info = {};
        GetFontInfo(&info);
        const int32_t lineHeight = info.ascent + info.descent + info.leading;
        // A box counts as multi-line only when it is taller than one and a half lines of the
        // current port's font. With a line height of 12 the limit is 18: a box 18 high stays
        // single-line, one 19 high wraps.
        a.multiLine = a.wordWrap = (lineHeight * 3) / 2 < rect.GetHeight();
    }
    return a;
}

// Whether a language's texts run right to left: the language and its manager both say so.
bool RunsRightToLeft(VIntlMgr* intlMgr) {
    if (intlMgr) return intlMgr->IsRightToLeft() && IsRightToLeftLanguage(intlMgr->GetLanguage());
    // This manager is obtained here and released below, after its last use; one passed in by the
    // caller is not released.
    VIntlMgr* manager = GetIntlMgrForLanguage(0);
    const bool answer = manager && manager->IsRightToLeft() && IsRightToLeftLanguage(0);
    if (manager) manager->Release();
    return answer;
}

int32_t AlignmentOf(int32_t justification) {
    switch (justification) {
    case kTextBoxLeft:
        return kAlignLeft;
    case kTextBoxCentred:
        return kAlignCentred;
    case kTextBoxRight:
        return kAlignRight;
    default:
        return kAlignDefault;
    }
}

// Every SetText in this code is followed by this call before the frame is measured again.
void SetBoxFont(VFrameTextEdit& frame, const BoxAttributes& a) {
    frame.SetFont(a.font, kTextEditScopeAll);
}

// Lays the text out in the shared frame that suits the box; answers that frame.
VFrameTextEdit* PrepareFrame(const BoxAttributes& a, const VString& text, const VRect& rect,
                             int32_t justification, int32_t languageId, bool rightToLeft) {
    // Not checked for null here: both callers return early unless both frames exist.
    VFrameTextEdit* frame = a.multiLine ? gFrames.multiLine : gFrames.singleLine;
    gFrames.current = frame;
    frame->SetLanguage(languageId);
    frame->SetOption(kTextEditRightToLeft, rightToLeft);
    frame->SetOption(kTextEditMultiLine, a.multiLine);
    frame->SetOption(kTextEditWordWrap, a.wordWrap);
    frame->SetText(text, false);
    frame->SetPosition(rect.GetLeft(), rect.GetTop(), false);
    frame->SetSize(rect.GetWidth(), rect.GetHeight(), false);
    frame->SetTextColor(a.color, kTextEditScopeAll);
    SetBoxFont(*frame, a);
    frame->SetFontSize(a.size, kTextEditScopeAll);
    frame->SetBold(a.bold, kTextEditScopeAll);
    frame->SetItalic(a.italic, kTextEditScopeAll);
    frame->SetUnderline(a.underline, kTextEditScopeAll);
    const int32_t alignment = AlignmentOf(justification);
    // The frame remembers its alignment between boxes, so it is set only when this box differs.
    if (alignment != frame->GetRememberedAlignment()) frame->SetAlignment(alignment, false);
    return frame;
}

// The longest prefix of the text that fits the width with "..." after it; a box narrower than
// that keeps one character. The candidates are measured as the frame's own text.
void ShortenToWidth(VFrameTextEdit& frame, const BoxAttributes& a, VText& text, int32_t width) {
    static constexpr UniChar kDots[] = {'.', '.', '.'};
    VText dots;
    dots.SetFromUniBlock(kDots, 0, 3, nullptr);
    int32_t dotsWidth = 0, dotsHeight = 0;
    frame.MeasureText(&dotsWidth, &dotsHeight, &dots);
    // Negative when the box is narrower than the dots; then no candidate fits and the result is
    // wider than the box.
    const int32_t available = width - dotsWidth;

    VText original;
    // A copy, because text is overwritten below while units still points into this locked buffer.
    original.FromString(text);
    const int32_t length = original.GetLength();
    const UniChar* units = static_cast<const UniChar*>(original.LockBuffer());
    // Leaves the last candidate tried in the frame, not the chosen one, so the caller must set the
    // final text again.
    auto fits = [&](int32_t count) {
        VText candidate;
        candidate.SetFromUniBlock(units, 0, count, nullptr);
        frame.SetText(candidate, false);
        SetBoxFont(frame, a);
        int32_t w = 0, h = 0;
        frame.MeasureText(&w, &h, nullptr);
        return w <= available;
    };
    int32_t low = 0, high = length;
    // The full length is never tried, as the caller has found it too wide. With 10 characters of
    // which 6 fit, it tries 5 (fits), 7 (too wide) and 6 (fits), and ends with low 6, high 7.
    while (high - low > 1) {
        const int32_t middle = low + (high - low) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle;
    }
    // The low bound always fits; without any fitting character one is kept.
    const int32_t chosen = low > 0 ? low : (length > 0 ? 1 : 0);
    text.SetFromUniBlock(units, 0, chosen, nullptr);
    original.UnlockBuffer();
    text.AppendString(dots);
}

// Measures the text in the frame, shortened first when fit asks and it is too wide. text
// becomes what the frame shows.
void MeasureBox(VFrameTextEdit& frame, const BoxAttributes& a, VText& text, const VRect& rect,
                bool fit, int32_t* width, int32_t* height) {
    frame.MeasureText(width, height, &text);
    // A text exactly as wide as the box is left whole.
    if (fit && *width > rect.GetWidth()) {
        ShortenToWidth(frame, a, text, rect.GetWidth());
        frame.SetText(text, false);
        SetBoxFont(frame, a);
        frame.MeasureText(width, height, &text);
    }
}

} // namespace

void DrawStyledTextBox(VPainter* painter, const VString& text, int32_t justification,
                       int32_t placement, const VRect& rect, bool fit, bool printing,
                       bool singleLine, VIntlMgr* intlMgr, bool) {
    if (!gFrames.singleLine || !gFrames.multiLine) return;
    const BoxAttributes a = TakeAttributes(painter, rect, singleLine);
    VFrameTextEdit* frame =
        PrepareFrame(a, text, rect, justification, intlMgr ? intlMgr->GetLanguage() : 0,
                     RunsRightToLeft(intlMgr));
    // The caller's text is const, so shortening works on this copy.
    VText shown;
    shown.FromString(text);
    int32_t width = 0, height = 0;
    MeasureBox(*frame, a, shown, rect, fit, &width, &height);

    VRect drawing(rect);
    if (!singleLine) {
        // With top 100, box height 50 and text height 20, centred text starts at 116 and bottom
        // text at 130. Other placements keep the box's top.
        if (placement == kTextBoxPlaceCentred)
            drawing.SetPosTo(rect.GetLeft(), rect.GetTop() + (rect.GetHeight() - height) / 2 + 1);
        else if (placement == kTextBoxPlaceBottom)
            drawing.SetPosTo(rect.GetLeft(), rect.GetTop() + rect.GetHeight() - height);
    } else {
        // The line is centred whatever the placement: top 100, box height 20 and text height 13
        // give 103. The frame is then moved to this rectangle, since PrepareFrame gave it the
        // whole box.
        drawing = VRect(rect.GetLeft(), rect.GetTop() + rect.GetHeight() / 2 - height / 2 - 1,
                        rect.GetWidth(), height);
        frame->SetPosition(drawing.GetLeft(), drawing.GetTop(), false);
        frame->SetSize(drawing.GetWidth(), drawing.GetHeight(), false);
    }
    frame->DrawTextInRect(painter, drawing, printing, nullptr);
}

void MeasureStyledTextBox(VPainter* painter, const VString& text, int32_t justification,
                          const VRect& rect, bool fit, int32_t* width, int32_t* height,
                          bool singleLine, bool) {
    // The caller's width and height stay untouched on this path, so they need values beforehand.
    if (!gFrames.singleLine || !gFrames.multiLine) return;
    const BoxAttributes a = TakeAttributes(painter, rect, singleLine);
    // No language manager is passed in here, so language 0 decides the direction.
    VFrameTextEdit* frame = PrepareFrame(a, text, rect, justification, 0, RunsRightToLeft(nullptr));
    VText shown;
    shown.FromString(text);
    int32_t w = 0, h = 0;
    MeasureBox(*frame, a, shown, rect, fit, &w, &h);
    if (singleLine) {
        const VRect line(rect.GetLeft(), rect.GetTop() + rect.GetHeight() / 2 - h / 2,
                         rect.GetWidth(), h);
        frame->SetPosition(line.GetLeft(), line.GetTop(), false);
        frame->SetSize(line.GetWidth(), line.GetHeight(), false);
        // Measured again because the frame now has the line's rectangle instead of the whole box.
        frame->MeasureText(&w, &h, &shown);
    }
    // Either result may be left out by passing null.
    if (width) *width = w;
    if (height) *height = h;
}
