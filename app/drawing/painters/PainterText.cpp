// The painter's text: runs drawn at the text pen, measuring, font metrics and text boxes. Text
// reaches QuickDraw as Mac bytes; ANSI and UTF-16 runs are converted first, into a local buffer
// for short runs and a block of the memory manager for long ones. Without that block nothing
// is drawn and the width is 0.
#include <kzmac/Appearance.h>
#include <kzmac/CFBase.h>
#include <kzmac/TextEdit.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawing/painters/TextBoxProcs.h"
#include "drawing/painters/VFontBuffer.h"
#include "drawing/painters/VPainter.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VString.h"
#include "toolbox/system/CharsetLanguages.h"
#include "toolbox/system/VIntlMgr.h"

namespace {

// Runs shorter than these many characters convert into a local buffer of two bytes a
// character, the most the conversion writes.
constexpr int32_t kDrawLocalChars = 1024;
constexpr int32_t kMeasureLocalChars = 128;
constexpr int32_t kTextBoxLocalChars = 64;
// Bytes QuickDraw takes in one text call.
constexpr int32_t kMaxQDTextBytes = 32767;
// Runs longer than this are refused: their conversion block would pass 32 bits.
constexpr int32_t kMaxRunChars = 0x3FFFFFFF;

// Mac bytes from a Mac, ANSI or UTF-16 run, in a local buffer or a block of its own.
class MacBytes {
public:
    MacBytes(const void* chars, int32_t count, int32_t charSet, int32_t localChars)
        : fBytes(fLocal) {
        if (!chars || count <= 0 || count > kMaxRunChars) return;
        if (charSet == kRunMac) {
            fBytes = static_cast<const uint8_t*>(chars);
            fCount = count;
            fOk = true;
            return;
        }
        uint8_t* dst = fLocal;
        int32_t room = static_cast<int32_t>(sizeof fLocal);
        if (count >= localChars) {
            room = 2 * count;
            fBlock = reinterpret_cast<uint8_t*>(gMemoryMgr->NewPtr(room));
            if (!fBlock) return;
            dst = fBlock;
        }
        uint8_t* end = dst;
        if (charSet == kRunAnsi) {
            const uint8_t* src = static_cast<const uint8_t*>(chars);
            ConvertAnsiTextToMac(src, end, dst + room, count);
        } else {
            const UniChar* src = static_cast<const UniChar*>(chars);
            if (gDefaultIntlMgr) {
                gDefaultIntlMgr->UnicodeToMacText(src, end, dst + room, count);
            } else {
                for (int32_t i = 0; i < count && end < dst + room; ++i)
                    *end++ = src[i] < 0x80 ? static_cast<uint8_t>(src[i]) : uint8_t{'?'};
            }
        }
        fBytes = dst;
        fCount = static_cast<int32_t>(end - dst);
        fOk = true;
    }
    ~MacBytes() {
        if (fBlock) gMemoryMgr->DisposePtr(fBlock);
    }
    MacBytes(const MacBytes&) = delete;
    MacBytes& operator=(const MacBytes&) = delete;

    bool Ok() const { return fOk; }
    const uint8_t* Bytes() const { return fBytes; }
    int32_t Count() const { return fCount; }

private:
    uint8_t fLocal[2 * kDrawLocalChars];
    uint8_t* fBlock = nullptr;
    const uint8_t* fBytes;
    int32_t fCount = 0;
    bool fOk = false;
};

// TextWidth of any number of bytes, in calls QuickDraw takes.
int64_t WidthOf(const uint8_t* bytes, int32_t count) {
    int64_t width = 0;
    for (int32_t done = 0; done < count;) {
        const int32_t part = std::min(count - done, kMaxQDTextBytes);
        width += TextWidth(bytes, static_cast<int16_t>(done), static_cast<int16_t>(part));
        done += part;
    }
    return width;
}

// A rectangle procedure that draws nothing: installed while a plain text box draws, so that
// its box is not erased.
void EmptyRectProc(GrafVerb, const Rect*) {}

// Set up while its rectangle procedure is there.
CQDProcs gTextBoxProcs{};

CQDProcs* TextBoxProcs() {
    if (!gTextBoxProcs.rectProc) {
        SetStdCProcs(&gTextBoxProcs);
        gTextBoxProcs.rectProc = EmptyRectProc;
    }
    return &gTextBoxProcs;
}

int32_t ShiftHalf(int32_t value) {
    return value >> 1;
}

} // namespace

void ClearTextBoxProcs() {
    gTextBoxProcs = CQDProcs{};
}

void DisposeTextBoxProcs() {
    // The procedures are plain functions: letting the record go is clearing it.
    if (gTextBoxProcs.rectProc) gTextBoxProcs = CQDProcs{};
}

bool AreTextBoxProcsSetUp() {
    return gTextBoxProcs.rectProc != nullptr;
}

void VPainter::DrawText(const void* chars, int32_t count, int32_t charSet) {
    if (count <= 0 || !chars || !MakeDrawingPortCurrent()) return;
    if (!ApplyFontState(kFontDirtyPort)) return;
    ApplyTextState();
    MacBytes bytes(chars, count, charSet, kDrawLocalChars);
    if (!bytes.Ok()) return;
    const double h = std::trunc(fOffsetLeft + fTextPenLeft);
    const double v = std::trunc(fOffsetTop + fTextPenTop);
    MoveTo(ClampToQDCoord(static_cast<int64_t>(std::clamp(h, -1e12, 1e12))),
           ClampToQDCoord(static_cast<int64_t>(std::clamp(v, -1e12, 1e12))));
    for (int32_t done = 0; done < bytes.Count();) {
        const int32_t part = std::min(bytes.Count() - done, kMaxQDTextBytes);
        ::DrawText(bytes.Bytes(), static_cast<int16_t>(done), static_cast<int16_t>(part));
        done += part;
    }
    Point pen{};
    GetPortPenLocation(fDrawingPort, &pen);
    fTextPenLeft = pen.h - fOffsetLeft;
    fTextPenTop = pen.v - fOffsetTop;
}

void VPainter::DrawString(const VString& text) {
    auto& chars = const_cast<VString&>(text);
    const void* units = chars.LockBuffer();
    DrawText(units, text.GetLength(), text.GetCharSet());
    chars.UnlockBuffer();
}

float VPainter::MeasureText(const void* chars, int32_t count, int32_t charSet) {
    if (count <= 0 || !chars || !MakeDrawingPortCurrent()) return 0;
    if (!ApplyFontState(kFontDirtyPort)) return 0;
    MacBytes bytes(chars, count, charSet, kMeasureLocalChars);
    if (!bytes.Ok()) return 0;
    MakeDrawingPortCurrent();
    return static_cast<float>(WidthOf(bytes.Bytes(), bytes.Count()));
}

float VPainter::MeasureString(const VString& text) {
    auto& chars = const_cast<VString&>(text);
    const void* units = chars.LockBuffer();
    const float width = MeasureText(units, text.GetLength(), text.GetCharSet());
    chars.UnlockBuffer();
    return width;
}

float VPainter::MeasureChar(uint8_t byte, int32_t charSet) {
    return MeasureText(&byte, 1, charSet);
}

float VPainter::GetCharWidth(UniChar ch) {
    if (!ApplyFontState(kFontDirtyBuffer) || !fFontBuffer) return 0;
    // The buffer sets the painter's font on the port only when it measures a new character.
    struct PainterFont final : IFontBufferPainter {
        VPainter* painter;
        explicit PainterFont(VPainter* p) : painter(p) {}
        bool SetFontOnPort() override { return painter->ApplyFontState(kFontDirtyPort); }
    } font(this);
    return fFontBuffer->GetCharWidth(ch, &font, fDrawingPort);
}

int16_t VPainter::GetFontAscent() {
    if (!ApplyFontState(kFontDirtyMetrics) || !fFontBuffer) return 0;
    return fFontBuffer->GetAscent();
}

int16_t VPainter::GetLineHeight() {
    if (!ApplyFontState(kFontDirtyMetrics) || !fFontBuffer) return 0;
    return static_cast<int16_t>(fFontBuffer->GetAscent() + fFontBuffer->GetDescent() +
                                fFontBuffer->GetLeading());
}

bool VPainter::GetFontFlag() {
    if (!MakeDrawingPortCurrent()) return false;
    if (!ApplyFontState(kFontDirtyAll) || !fFontBuffer) return false;
    return fFontBuffer->GetFlag();
}

void VPainter::DrawTextBox(const VString& text, int32_t hAlign, int32_t vAlign, int32_t h,
                           int32_t v, int32_t width, int32_t height, bool themed) {
    const int32_t length = text.GetLength();
    if (width <= 0 || height <= 0 || length <= 0 || !fDrawingPort) return;
    auto& chars = const_cast<VString&>(text);
    // A string of another set becomes a NUL-terminated Mac string: two bytes a character at
    // most, and the NUL.
    char local[2 * kTextBoxLocalChars + 1];
    char* block = nullptr;
    const uint8_t* bytes = nullptr;
    int32_t count = 0;
    const bool mac = text.GetCharSet() == kCharSetMac;
    if (mac) {
        bytes = static_cast<const uint8_t*>(chars.LockBuffer());
        count = length;
    } else {
        char* dst = local;
        if (length >= kTextBoxLocalChars) {
            if (length > kMaxRunChars) return;
            block = gMemoryMgr->NewPtr(2 * length + 1);
            if (!block) return;
            dst = block;
        }
        const int32_t size = 2 * length + 1;
        text.ToCString(dst, size, kCharSetMac, nullptr);
        bytes = reinterpret_cast<const uint8_t*>(dst);
        count = static_cast<int32_t>(strnlen(dst, static_cast<size_t>(size)));
    }
    auto release = [&] {
        if (mac) chars.UnlockBuffer();
        if (block) gMemoryMgr->DisposePtr(block);
    };
    if (!MakeDrawingPortCurrent() || !ApplyFontState(kFontDirtyAll) || !fFontBuffer) {
        release();
        return;
    }
    ApplyTextState();
    const int64_t textWidth = WidthOf(bytes, count);
    const int32_t lineHeight =
        fFontBuffer->GetAscent() + fFontBuffer->GetDescent() + fFontBuffer->GetLeading();
    const int64_t left0 = int64_t{h} + fOffsetLeft;
    const int64_t top0 = int64_t{v} + fOffsetTop;
    if (themed) {
        CFMutableStringRef cf = text.CreateMutableCFString();
        if (cf) {
            Point dims{};
            int16_t baseline = 0;
            GetThemeTextDimensions(cf, kThemeCurrentPortFont, kThemeStateActive, false, &dims,
                                   &baseline);
            int32_t tw = dims.h, th = dims.v;
            if (tw > width) {
                TruncateThemeText(cf, kThemeCurrentPortFont, kThemeStateActive,
                                  ClampToQDCoord(width), truncEnd, nullptr);
            }
            int64_t left = left0, top = top0;
            if (hAlign == 1 || hAlign == 3)
                left += ShiftHalf(width - tw);
            else if (hAlign == 2)
                left += width - tw;
            if (vAlign == 1 || vAlign == 3)
                top += ShiftHalf(height - th);
            else if (vAlign == 2)
                top += height - th;
            const Rect box{ClampToQDCoord(top), ClampToQDCoord(left), ClampToQDCoord(top + height),
                           ClampToQDCoord(left + width)};
            // The box is already placed by the alignment; justifying the text inside it again
            // would move it by the spare width a second time.
            DrawThemeTextBox(cf, kThemeCurrentPortFont, kThemeStateActive, false, &box,
                             teFlushDefault, nullptr);
            CFRelease(cf);
        }
        release();
        return;
    }
    const int16_t just = hAlign == 2                    ? teFlushRight
                         : (hAlign == 1 || hAlign == 3) ? teCenter
                                                        : teFlushDefault;
    int32_t e = lineHeight;
    if (height > 2 * lineHeight && textWidth > width)
        e = static_cast<int16_t>(lineHeight * (textWidth / width + 1));
    e = std::min(e, height);
    int64_t top = top0;
    if (vAlign == 1 || vAlign == 3) {
        if (e < height) top += (height - e) / 2;
    } else if (vAlign == 2) {
        top += height - e;
    }
    DrawPlainTextBox(
        bytes, count, static_cast<int32_t>(std::clamp<int64_t>(top, INT32_MIN, INT32_MAX)),
        static_cast<int32_t>(std::clamp<int64_t>(left0, INT32_MIN, INT32_MAX)),
        static_cast<int32_t>(std::clamp<int64_t>(top + e, INT32_MIN, INT32_MAX)),
        static_cast<int32_t>(std::clamp<int64_t>(left0 + width, INT32_MIN, INT32_MAX)), just);
    release();
}

void VPainter::DrawPlainTextBox(const uint8_t* bytes, int32_t count, int32_t top, int32_t left,
                                int32_t bottom, int32_t right, int16_t justification) {
    if (!bytes || count <= 0 || !MakeDrawingPortCurrent()) return;
    const Rect box{ClampToQDCoord(top), ClampToQDCoord(left), ClampToQDCoord(bottom),
                   ClampToQDCoord(right)};
    const bool keepProcs = IsPrintingHook();
    CQDProcsPtr previous = GetPortGrafProcs(fDrawingPort);
    if (!keepProcs) SetPortGrafProcs(fDrawingPort, TextBoxProcs());
    TETextBox(bytes, count, &box, justification);
    if (!keepProcs) SetPortGrafProcs(fDrawingPort, previous);
}
