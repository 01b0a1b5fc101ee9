// QuickDraw ports: live registry, current port and world, regions, pen, text and the log.
#include <kzmac/Appearance.h>
#include <kzmac/Fonts.h>
#include <kzmac/LowAlloc.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "PictureRecorder.h"
#include "QuickDrawState.h"
#include "WindowPorts.h"

namespace {

constexpr Rect kWideOpen{-32767, -32767, 32767, 32767};
constexpr Rect kScreenBounds{0, 0, 768, 1024};
constexpr uint8_t kHiliteModeStart = 0xFF;
constexpr RGBColor kHiliteStart{0xB5B5, 0xD5D5, 0xFFFF};

constexpr size_t kPortBlockSize = 16;

struct PortState {
    void* self = nullptr;
    // Its top-left corner is the origin, in local coordinates.
    Rect bounds = kScreenBounds;
    // Where the bounds' top-left lies globally: a window's content top-left, else 0, 0.
    Point global{0, 0};
    bool ofWindow = false;
    Rect clip = kWideOpen;
    Point pen{0, 0};
    int16_t font = 0;
    int16_t size = 0;
    Style face = normal;
    bool buffered = false;
    int flushes = 0;
    Point penSize{1, 1};
    int16_t penMode = patCopy;
    Pattern penPat{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    Pattern bkPat{{0, 0, 0, 0, 0, 0, 0, 0}};
    RGBColor fore{0, 0, 0};
    RGBColor back{0xFFFF, 0xFFFF, 0xFFFF};
    int16_t textMode = srcOr;
    BitMap bits{}; // what GetPortBitMapForCopyBits hands out
    bool recording = false;
    std::vector<std::string> log;
    // Set by SetClip; null while the clip is the rectangle.
    RgnHandle clipRgn = nullptr;
    std::unique_ptr<kzplat::pict::Recorder> picture;
};

// Each port's address is a block of the low arena; its state lives here, in ordinary memory.
std::map<const void*, std::unique_ptr<PortState>>& LivePorts() {
    static std::map<const void*, std::unique_ptr<PortState>> ports;
    return ports;
}

PortState* gScreenPort = nullptr;
PortState* gCurrent = nullptr;
GDHandle gCurrentDevice = nullptr;
uint8_t gHiliteMode = kHiliteModeStart;
RGBColor gHiliteRGB = kHiliteStart;

PortState* NewPortState() {
    void* block = KzLowAlloc(kPortBlockSize);
    if (!block) return nullptr;
    auto state = std::make_unique<PortState>();
    state->self = block;
    PortState* port = state.get();
    LivePorts()[block] = std::move(state);
    return port;
}

void FreePortState(PortState* port) {
    if (port->clipRgn) DisposeRgn(port->clipRgn);
    void* block = port->self;
    LivePorts().erase(block);
    KzLowFree(block);
}

PortState* Live(CGrafPtr port) {
    auto it = LivePorts().find(port);
    return port && it != LivePorts().end() ? it->second.get() : nullptr;
}

PortState* Current() {
    if (gCurrent) return gCurrent;
    if (!gScreenPort) gScreenPort = NewPortState();
    return gScreenPort;
}

CGrafPtr AsPort(PortState* p) {
    return p ? static_cast<CGrafPtr>(p->self) : nullptr;
}

void Log(PortState* port, const std::string& line) {
    if (port && port->recording) port->log.push_back(line);
}

std::string RectText(const Rect& r) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
    return buf;
}

// The clip as the picture records it; empty (the picture's clip stays) when there is no room.
kzplat::pict::RegionWords ClipWords(const PortState* p) noexcept {
    try {
        if (!p->clipRgn || !kzplat::qd::IsUsableHandle(p->clipRgn))
            return kzplat::pict::RectRegionWords(p->clip);
        const auto* words = reinterpret_cast<const int16_t*>(*p->clipRgn);
        const Size bytes = std::min<Size>(GetHandleSize(reinterpret_cast<Handle>(p->clipRgn)),
                                          (*p->clipRgn)->rgnSize);
        return kzplat::pict::RegionWords(words, words + bytes / 2);
    } catch (...) {
        return {};
    }
}

std::string ColorText(const RGBColor& c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04X,%04X,%04X", c.red, c.green, c.blue);
    return buf;
}

std::string PatternText(const Pattern& p) {
    char buf[17];
    for (int i = 0; i < 8; ++i)
        std::snprintf(buf + 2 * i, 3, "%02X", p.pat[i]);
    return buf;
}

std::string PenText(const PortState* p) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "pen %d,%d mode %d pat ", p->penSize.h, p->penSize.v,
                  p->penMode);
    return buf + PatternText(p->penPat) + " fore " + ColorText(p->fore);
}

std::string EraseText(const PortState* p) {
    return "bkpat " + PatternText(p->bkPat) + " back " + ColorText(p->back);
}

// The old colour constants as RGB: each 0xRRGGBB byte doubled.
bool OldColor(int32_t color, RGBColor* out) {
    struct Entry {
        int32_t code;
        uint32_t rgb;
    };
    static constexpr Entry kColors[] = {{blackColor, 0x000000},   {whiteColor, 0xFFFFFF},
                                        {redColor, 0xDD0806},     {greenColor, 0x008011},
                                        {blueColor, 0x0000D4},    {cyanColor, 0x02ABEA},
                                        {magentaColor, 0xF20884}, {yellowColor, 0xFCF305}};
    for (const Entry& e : kColors) {
        if (e.code != color) continue;
        out->red = static_cast<uint16_t>(((e.rgb >> 16) & 0xFF) * 0x101);
        out->green = static_cast<uint16_t>(((e.rgb >> 8) & 0xFF) * 0x101);
        out->blue = static_cast<uint16_t>((e.rgb & 0xFF) * 0x101);
        return true;
    }
    return false;
}

Pattern* FillPattern(Pattern* result, uint8_t even, uint8_t odd) {
    if (!result) return nullptr;
    for (int i = 0; i < 8; ++i)
        result->pat[i] = (i % 2) ? odd : even;
    return result;
}

// Local = global - the port's global top-left + the origin, and back.
void Convert(Point* pt, int sign) {
    if (!pt) return;
    const PortState* p = Current();
    if (!p) return;
    using kzplat::qd::Clamp16;
    pt->h = Clamp16(pt->h + sign * (p->bounds.left - p->global.h));
    pt->v = Clamp16(pt->v + sign * (p->bounds.top - p->global.v));
}

} // namespace

namespace kzplat::ports {

CGrafPtr NewWindowPort(const Rect& content) {
    PortState* p = NewPortState();
    if (!p) return nullptr;
    p->ofWindow = true;
    p->global = Point{content.top, content.left};
    p->bounds = Rect{0, 0, qd::Clamp16(content.bottom - content.top),
                     qd::Clamp16(content.right - content.left)};
    return AsPort(p);
}

void LogDrawing(CGrafPtr port, const std::string& line) {
    Log(Live(port), line);
}

void MoveWindowPort(CGrafPtr port, const Rect& content) {
    if (PortState* p = Live(port); p && p->ofWindow) p->global = Point{content.top, content.left};
}

void DisposeWindowPort(CGrafPtr port) {
    PortState* p = Live(port);
    if (!p || !p->ofWindow) return;
    if (gCurrent == p) gCurrent = nullptr;
    FreePortState(p);
}

void Reset() {
    // The memory reset has already taken back every handle the ports held.
    for (auto& [block, state] : LivePorts())
        KzLowFree(const_cast<void*>(block));
    LivePorts().clear();
    gScreenPort = nullptr;
    gCurrent = nullptr;
    gCurrentDevice = nullptr;
    gHiliteMode = kHiliteModeStart;
    gHiliteRGB = kHiliteStart;
}

void AbandonPicture(const void* picture) {
    for (auto& [block, state] : LivePorts())
        if (state->picture && state->picture->Records(picture)) state->picture.reset();
}

} // namespace kzplat::ports

extern "C" {

CGrafPtr CreateNewPort(void) {
    return AsPort(NewPortState());
}

void DisposePort(CGrafPtr port) {
    PortState* p = Live(port);
    // The screen's port stays; a window's port goes with its window.
    if (!p || p == gScreenPort || p->ofWindow) return;
    if (gCurrent == p) gCurrent = nullptr;
    FreePortState(p);
}

Boolean IsValidPort(CGrafPtr port) {
    return Live(port) != nullptr;
}

void GetPort(GrafPtr* port) {
    if (port) *port = AsPort(Current());
}

void SetPort(GrafPtr port) {
    if (PortState* p = Live(port)) gCurrent = p;
}

void GetGWorld(CGrafPtr* port, GDHandle* gdh) {
    if (port) *port = AsPort(Current());
    if (gdh) *gdh = gCurrentDevice ? gCurrentDevice : GetMainDevice();
}

void SetGWorld(CGrafPtr port, GDHandle gdh) {
    PortState* p = Live(port);
    if (!p) return;
    gCurrent = p;
    gCurrentDevice = gdh;
}

Rect* GetPortBounds(CGrafPtr port, Rect* rect) {
    PortState* p = Live(port);
    if (!p || !rect) return rect;
    *rect = p->bounds;
    return rect;
}

void SetOrigin(int16_t h, int16_t v) {
    PortState* p = Current();
    if (!p) return;
    OffsetRect(&p->bounds, static_cast<int16_t>(h - p->bounds.left),
               static_cast<int16_t>(v - p->bounds.top));
}

void GlobalToLocal(Point* pt) {
    Convert(pt, 1);
}

void LocalToGlobal(Point* pt) {
    Convert(pt, -1);
}

RgnHandle GetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn) {
    if (PortState* p = Live(port)) RectRgn(visRgn, &p->bounds);
    return visRgn;
}

RgnHandle GetPortClipRegion(CGrafPtr port, RgnHandle clipRgn) {
    PortState* p = Live(port);
    if (!p) return clipRgn;
    if (p->clipRgn)
        CopyRgn(p->clipRgn, clipRgn);
    else
        RectRgn(clipRgn, &p->clip);
    return clipRgn;
}

void ClipRect(const Rect* r) {
    if (!r) return;
    PortState* p = Current();
    p->clip = *r;
    if (p->clipRgn) DisposeRgn(p->clipRgn);
    p->clipRgn = nullptr;
}

void SetClip(RgnHandle rgn) {
    PortState* p = Current();
    RgnHandle copy = NewRgn();
    if (!copy) return;
    CopyRgn(rgn, copy);
    if (const OSErr err = QDError(); err != noErr) {
        DisposeRgn(copy);
        kzplat::qd::SetError(err);
        return;
    }
    Rect bounds{};
    GetRegionBounds(copy, &bounds);
    if (p->clipRgn) DisposeRgn(p->clipRgn);
    p->clipRgn = copy;
    p->clip = bounds;
    kzplat::qd::SetError(noErr);
}

void GetClip(RgnHandle rgn) {
    PortState* p = Current();
    if (p->clipRgn)
        CopyRgn(p->clipRgn, rgn);
    else
        RectRgn(rgn, &p->clip);
}

Boolean IsPortPictureBeingDefined(CGrafPtr port) {
    PortState* p = Live(port);
    return p && p->picture;
}

PicHandle OpenPicture(const Rect* picFrame) {
    PortState* p = Current();
    if (!picFrame || p->picture) {
        kzplat::qd::SetError(paramErr);
        return nullptr;
    }
    p->picture = kzplat::pict::Recorder::Open(*picFrame);
    kzplat::qd::SetError(p->picture ? noErr : memFullErr);
    return p->picture ? p->picture->Picture() : nullptr;
}

void ClosePicture(void) {
    PortState* p = Current();
    if (!p->picture) return;
    const OSErr err = p->picture->Close();
    p->picture.reset();
    kzplat::qd::SetError(err);
}

void PicComment(int16_t kind, int16_t dataSize, Handle dataHandle) {
    PortState* p = Current();
    if (!p->picture) return;
    kzplat::qd::SetError(p->picture->Comment(kind, dataSize, dataHandle));
}

Boolean QDIsPortBuffered(CGrafPtr port) {
    PortState* p = Live(port);
    return p && p->buffered;
}

void QDFlushPortBuffer(CGrafPtr port, RgnHandle) {
    PortState* p = Live(port);
    if (!p || !p->buffered) return;
    ++p->flushes;
    Log(p, "QDFlushPortBuffer");
}

uint8_t LMGetHiliteMode(void) {
    return gHiliteMode;
}

void LMSetHiliteMode(uint8_t value) {
    gHiliteMode = value;
}

void LMGetHiliteRGB(RGBColor* color) {
    if (color) *color = gHiliteRGB;
}

void LMSetHiliteRGB(const RGBColor* color) {
    if (color) gHiliteRGB = *color;
}

void InvertRect(const Rect* r) {
    if (!r) return;
    const bool hilite = !(gHiliteMode & (1u << kHiliteBit));
    PortState* p = Current();
    Log(p, "InvertRect " + RectText(*r) + (hilite ? " hilite" : ""));
    if (p->picture) p->picture->Invert(*r, hilite, ClipWords(p));
    gHiliteMode |= static_cast<uint8_t>(1u << kHiliteBit);
}

Pattern* GetQDGlobalsDarkGray(Pattern* result) {
    return FillPattern(result, 0x77, 0xDD);
}
Pattern* GetQDGlobalsLightGray(Pattern* result) {
    return FillPattern(result, 0x88, 0x22);
}
Pattern* GetQDGlobalsGray(Pattern* result) {
    return FillPattern(result, 0xAA, 0x55);
}
Pattern* GetQDGlobalsBlack(Pattern* result) {
    return FillPattern(result, 0xFF, 0xFF);
}
Pattern* GetQDGlobalsWhite(Pattern* result) {
    return FillPattern(result, 0x00, 0x00);
}

void MoveTo(int16_t h, int16_t v) {
    Current()->pen = Point{v, h};
}

void TextFont(int16_t font) {
    Current()->font = font;
}

void TextSize(int16_t size) {
    Current()->size = size;
}

void TextFace(StyleParameter face) {
    Current()->face = static_cast<Style>(face);
}

void DrawText(const void* textBuf, int16_t firstByte, int16_t byteCount) {
    if (!textBuf || byteCount <= 0 || firstByte < 0) return;
    PortState* p = Current();
    const std::string text(static_cast<const char*>(textBuf) + firstByte,
                           static_cast<size_t>(byteCount));
    char tail[96];
    std::snprintf(tail, sizeof tail, "\" at %d,%d font %d size %d face %d", p->pen.h, p->pen.v,
                  p->font, p->size, p->face);
    Log(p, "DrawText \"" + text + tail);
    if (p->picture)
        p->picture->Text(p->pen, text.data(), byteCount, p->font, p->size, p->face, ClipWords(p));
    p->pen.h = kzplat::qd::Clamp16(p->pen.h +
                                   int64_t{byteCount} * kzplat::qd::CharAdvance(p->size, p->face));
}

Point* GetPortPenLocation(CGrafPtr port, Point* penLocation) {
    PortState* p = Live(port);
    if (p && penLocation) *penLocation = p->pen;
    return penLocation;
}

int16_t GetPortTextFont(CGrafPtr port) {
    PortState* p = Live(port);
    return p ? p->font : 0;
}

int16_t GetPortTextSize(CGrafPtr port) {
    PortState* p = Live(port);
    return p ? p->size : 0;
}

Style GetPortTextFace(CGrafPtr port) {
    PortState* p = Live(port);
    return p ? p->face : Style{normal};
}

void PenSize(int16_t width, int16_t height) {
    Current()->penSize = Point{height, width};
}

void PenMode(int16_t mode) {
    Current()->penMode = mode;
}

void PenPat(const Pattern* pat) {
    if (pat) Current()->penPat = *pat;
}

void PenNormal(void) {
    PortState* p = Current();
    p->penSize = Point{1, 1};
    p->penMode = patCopy;
    GetQDGlobalsBlack(&p->penPat);
}

void GetPenState(PenState* pnState) {
    if (!pnState) return;
    const PortState* p = Current();
    pnState->pnLoc = p->pen;
    pnState->pnSize = p->penSize;
    pnState->pnMode = p->penMode;
    pnState->pnPat = p->penPat;
}

void SetPenState(const PenState* pnState) {
    if (!pnState) return;
    PortState* p = Current();
    p->pen = pnState->pnLoc;
    p->penSize = pnState->pnSize;
    p->penMode = pnState->pnMode;
    p->penPat = pnState->pnPat;
}

void ForeColor(int32_t color) {
    PortState* p = Current();
    if (!OldColor(color, &p->fore)) p->fore = RGBColor{0, 0, 0};
}

void BackColor(int32_t color) {
    PortState* p = Current();
    if (!OldColor(color, &p->back)) p->back = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
}

void RGBForeColor(const RGBColor* color) {
    if (color) Current()->fore = *color;
}

void RGBBackColor(const RGBColor* color) {
    if (color) Current()->back = *color;
}

void GetForeColor(RGBColor* color) {
    if (color) *color = Current()->fore;
}

void GetBackColor(RGBColor* color) {
    if (color) *color = Current()->back;
}

void BackPat(const Pattern* pat) {
    if (pat) Current()->bkPat = *pat;
}

void TextMode(int16_t mode) {
    Current()->textMode = mode;
}

int16_t TextWidth(const void* textBuf, int16_t firstByte, int16_t byteCount) {
    if (!textBuf || byteCount <= 0 || firstByte < 0) return 0;
    const PortState* p = Current();
    return kzplat::qd::Clamp16(int64_t{byteCount} * kzplat::qd::CharAdvance(p->size, p->face));
}

int16_t StringWidth(ConstStr255Param s) {
    return s ? TextWidth(s, 1, s[0]) : 0;
}

void GetFontInfo(FontInfo* info) {
    if (!info) return;
    const PortState* p = Current();
    const int16_t s = p->size > 0 ? p->size : GetDefFontSize();
    info->ascent = s;
    info->descent = static_cast<int16_t>((s + 2) / 4);
    info->widMax = static_cast<int16_t>(kzplat::qd::CharAdvance(s, p->face));
    info->leading = 0;
}

void FrameRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight) {
    if (!r) return;
    PortState* p = Current();
    char oval[32];
    std::snprintf(oval, sizeof oval, " oval %d,%d ", ovalWidth, ovalHeight);
    Log(p, "FrameRoundRect " + RectText(*r) + oval + PenText(p));
}

void EraseRect(const Rect* r) {
    if (!r) return;
    PortState* p = Current();
    Log(p, "EraseRect " + RectText(*r) + " " + EraseText(p));
}

void EraseRgn(RgnHandle rgn) {
    if (!kzplat::qd::IsUsableHandle(rgn)) return;
    PortState* p = Current();
    Rect bounds{};
    GetRegionBounds(rgn, &bounds);
    Log(p, "EraseRgn " + RectText(bounds) + " " + EraseText(p));
}

void ScrollRect(const Rect* r, int16_t dh, int16_t dv, RgnHandle updateRgn) {
    if (!r) return;
    PortState* p = Current();
    char by[32];
    std::snprintf(by, sizeof by, " by %d,%d ", dh, dv);
    Log(p, "ScrollRect " + RectText(*r) + by + EraseText(p));
    if (!updateRgn || !kzplat::qd::IsUsableHandle(updateRgn)) return;
    Rect moved = *r;
    OffsetRect(&moved, dh, dv);
    Rect kept{};
    SectRect(&moved, r, &kept);
    RgnHandle keptRgn = NewRgn();
    if (!keptRgn) return;
    RectRgn(updateRgn, r);
    RectRgn(keptRgn, &kept);
    DiffRgn(updateRgn, keptRgn, updateRgn);
    DisposeRgn(keptRgn);
}

const BitMap* GetPortBitMapForCopyBits(CGrafPtr port) {
    PortState* p = Live(port);
    if (!p) return nullptr;
    p->bits.baseAddr = nullptr;
    p->bits.rowBytes = 0;
    p->bits.bounds = p->bounds;
    return &p->bits;
}

void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect,
              const Rect* dstRect, int16_t mode, RgnHandle maskRgn) {
    if (!srcBits || !dstBits || !srcRect || !dstRect) return;
    PortState* p = Current();
    char tail[16];
    std::snprintf(tail, sizeof tail, " mode %d", mode);
    std::string line = "CopyBits " + RectText(*srcRect) + " to " + RectText(*dstRect) + tail;
    if (maskRgn && kzplat::qd::IsUsableHandle(maskRgn)) {
        Rect bounds{};
        GetRegionBounds(maskRgn, &bounds);
        line += " mask " + RectText(bounds);
    }
    Log(p, line);
}

void DrawPicture(PicHandle myPicture, const Rect* dstRect) {
    if (!dstRect || !kzplat::qd::IsUsableHandle(myPicture)) return;
    if (GetHandleSize(reinterpret_cast<Handle>(myPicture)) < Size{sizeof(Picture)}) return;
    PortState* p = Current();
    // The picture's bytes are big-endian: the size word, then the frame.
    const auto* bytes = reinterpret_cast<const uint8_t*>(*myPicture);
    const Rect frame{LoadS16BE(bytes + 2), LoadS16BE(bytes + 4), LoadS16BE(bytes + 6),
                     LoadS16BE(bytes + 8)};
    Log(p, "DrawPicture " + RectText(frame) + " to " + RectText(*dstRect));
}

OSStatus NormalizeThemeDrawingState(void) {
    PortState* p = Current();
    PenNormal();
    p->fore = RGBColor{0, 0, 0};
    p->back = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    GetQDGlobalsWhite(&p->bkPat);
    p->textMode = srcOr;
    Log(p, "NormalizeThemeDrawingState");
    return noErr;
}

} // extern "C"

namespace kzplat {

void RecordPort(CGrafPtr port, bool on) {
    PortState* p = Live(port);
    if (!p) return;
    p->recording = on;
    if (on) p->log.clear();
}

std::vector<std::string> PortLog(CGrafPtr port) {
    PortState* p = Live(port);
    return p ? p->log : std::vector<std::string>{};
}

void SetPortBuffered(CGrafPtr port, bool on) {
    PortState* p = Live(port);
    if (!p) return;
    p->buffered = on;
    p->flushes = 0;
}

int PortFlushCount(CGrafPtr port) {
    PortState* p = Live(port);
    return p ? p->flushes : 0;
}

GDHandle CurrentGWorldDevice() {
    return gCurrentDevice;
}

} // namespace kzplat
