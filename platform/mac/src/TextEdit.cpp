// The TextEdit scrap is one handle per process, made on the first cut or copy.
#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Scrap.h>
#include <kzmac/TextEdit.h>

#include <kzmac/Test.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

namespace {

Handle gTEScrap = nullptr;

// The records that scroll to their selection (TEAutoView).
std::set<TEHandle>& AutoViewing() {
    static std::set<TEHandle>* records = new std::set<TEHandle>();
    return *records;
}

bool IsRecord(TEHandle hTE) {
    return hTE && kzplat::IsLiveHandle(reinterpret_cast<Handle>(hTE)) && *hTE &&
           GetHandleSize(reinterpret_cast<Handle>(hTE)) >= Size{sizeof(TERec)};
}

int16_t Clamp(int32_t value, int16_t high) {
    return static_cast<int16_t>(std::clamp<int32_t>(value, 0, high));
}

// The record's selection within its text, start never after end.
void Selection(const TERec& te, int32_t* start, int32_t* end) {
    *start = Clamp(te.selStart, te.teLength);
    *end = std::max<int32_t>(*start, Clamp(te.selEnd, te.teLength));
}

bool CopySelection(TEHandle hTE) {
    if (!hTE || !*hTE || !(*hTE)->hText) return false;
    if (!gTEScrap) {
        gTEScrap = NewHandle(0);
        if (!gTEScrap) return false;
    }
    int32_t start = 0, end = 0;
    Selection(**hTE, &start, &end);
    SetHandleSize(gTEScrap, end - start);
    if (MemError() != noErr) return false;
    BlockMoveData(*(*hTE)->hText + start, *gTEScrap, end - start);
    return true;
}

// The lines of a text box: [start, end) byte ranges, each fitting the width (a single
// character always fits), broken after the last space that fits or at a return.
std::vector<std::pair<int32_t, int32_t>> WrapLines(const char* text, int32_t length,
                                                   int32_t width) {
    std::vector<std::pair<int32_t, int32_t>> lines;
    int32_t start = 0;
    while (start < length) {
        int32_t end = start, lastBreak = -1;
        while (end < length && text[end] != '\r') {
            const int32_t w = TextWidth(text, static_cast<int16_t>(start),
                                        static_cast<int16_t>(std::min(end + 1 - start, 32767)));
            if (w > width && end > start) break;
            if (text[end] == ' ') lastBreak = end + 1;
            ++end;
        }
        if (end < length && text[end] == '\r') {
            lines.emplace_back(start, end);
            start = end + 1;
            continue;
        }
        if (end < length && lastBreak > start) end = lastBreak;
        lines.emplace_back(start, end);
        start = end;
    }
    return lines;
}

} // namespace

extern "C" {

void TETextBox(const void* text, int32_t length, const Rect* box, int16_t just) {
    if (!box) return;
    EraseRect(box);
    if (!text || length <= 0 || EmptyRect(box)) return;
    RgnHandle saved = NewRgn();
    RgnHandle inside = NewRgn();
    if (!saved || !inside) {
        if (saved) DisposeRgn(saved);
        if (inside) DisposeRgn(inside);
        return;
    }
    GetClip(saved);
    RectRgn(inside, box);
    SectRgn(saved, inside, inside);
    SetClip(inside);
    const auto* bytes = static_cast<const char*>(text);
    FontInfo info{};
    GetFontInfo(&info);
    const int32_t lineHeight = std::max(1, info.ascent + info.descent + info.leading);
    const int32_t width = int32_t{box->right} - box->left;
    // Lines of more than 32767 bytes are measured and drawn in their first 32767.
    length = std::min<int32_t>(length, 32767);
    try {
        int32_t top = box->top;
        for (const auto& [start, end] : WrapLines(bytes, length, width)) {
            if (top >= box->bottom) break;
            int32_t shown = end;
            while (shown > start && bytes[shown - 1] == ' ')
                --shown;
            const auto count = static_cast<int16_t>(shown - start);
            const int32_t lineWidth = TextWidth(bytes, static_cast<int16_t>(start), count);
            int32_t h = box->left;
            if (just == teCenter)
                h += (width - lineWidth) / 2;
            else if (just == teFlushRight)
                h = box->right - lineWidth;
            MoveTo(
                static_cast<int16_t>(std::clamp<int32_t>(h, INT16_MIN, INT16_MAX)),
                static_cast<int16_t>(std::clamp<int32_t>(top + info.ascent, INT16_MIN, INT16_MAX)));
            DrawText(bytes, static_cast<int16_t>(start), count);
            top += lineHeight;
        }
    } catch (...) {
    }
    SetClip(saved);
    DisposeRgn(saved);
    DisposeRgn(inside);
}

TEHandle TENew(const Rect* destRect, const Rect* viewRect) {
    Handle h = NewHandleClear(sizeof(TERec));
    if (!h) return nullptr;
    auto hTE = reinterpret_cast<TEHandle>(h);
    (*hTE)->hText = NewHandle(0);
    if (!(*hTE)->hText) {
        DisposeHandle(h);
        return nullptr;
    }
    if (destRect) (*hTE)->destRect = *destRect;
    if (viewRect) (*hTE)->viewRect = *viewRect;
    return hTE;
}

void TEDispose(TEHandle hTE) {
    if (!hTE) return;
    AutoViewing().erase(hTE);
    if (*hTE && (*hTE)->hText) DisposeHandle((*hTE)->hText);
    DisposeHandle(reinterpret_cast<Handle>(hTE));
}

void TESetText(const void* text, int32_t length, TEHandle hTE) {
    if (!hTE || !*hTE || !(*hTE)->hText) return;
    length = std::clamp<int32_t>(length, 0, INT16_MAX);
    if (!text) length = 0;
    SetHandleSize((*hTE)->hText, length);
    if (MemError() != noErr) return;
    BlockMoveData(text, *(*hTE)->hText, length);
    (*hTE)->teLength = static_cast<int16_t>(length);
    (*hTE)->selStart = (*hTE)->selEnd = static_cast<int16_t>(length);
}

void TESetSelect(int32_t selStart, int32_t selEnd, TEHandle hTE) {
    if (!hTE || !*hTE) return;
    TERec& te = **hTE;
    te.selStart = Clamp(std::min(selStart, selEnd), te.teLength);
    te.selEnd = Clamp(std::max(selStart, selEnd), te.teLength);
}

void TECopy(TEHandle hTE) {
    CopySelection(hTE);
}

void TECut(TEHandle hTE) {
    if (!CopySelection(hTE)) return;
    TERec& te = **hTE;
    int32_t start = 0, end = 0;
    Selection(te, &start, &end);
    char* text = *te.hText;
    BlockMoveData(text + end, text + start, te.teLength - end);
    te.teLength = static_cast<int16_t>(te.teLength - (end - start));
    SetHandleSize(te.hText, te.teLength);
    te.selStart = te.selEnd = static_cast<int16_t>(start);
}

OSErr TEToScrap(void) {
    ScrapRef scrap = nullptr;
    OSStatus err = GetCurrentScrap(&scrap);
    if (err != noErr) return static_cast<OSErr>(err);
    const Size size = gTEScrap ? GetHandleSize(gTEScrap) : 0;
    if (gTEScrap) HLock(gTEScrap);
    err = PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, size,
                         gTEScrap ? *gTEScrap : nullptr);
    if (gTEScrap) HUnlock(gTEScrap);
    return static_cast<OSErr>(err);
}

Handle TEScrapHandle(void) {
    return gTEScrap;
}

int32_t TEGetScrapLength(void) {
    return gTEScrap ? static_cast<int32_t>(GetHandleSize(gTEScrap)) : 0;
}

void TEAutoView(Boolean fAuto, TEHandle hTE) {
    if (!IsRecord(hTE)) return;
    if (fAuto)
        AutoViewing().insert(hTE);
    else
        AutoViewing().erase(hTE);
}

} // extern "C"

namespace kzplat {

bool TEAutoViewIsOn(TEHandle hTE) {
    return IsRecord(hTE) && AutoViewing().count(hTE) != 0;
}

namespace textedit {
void Reset() {
    AutoViewing().clear();
}
} // namespace textedit

} // namespace kzplat
