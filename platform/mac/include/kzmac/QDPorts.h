// QuickDraw ports: the current port and graphics world, port regions, the pen, text settings,
// inversion, the standard patterns and the highlight settings. Drawing is recorded per port;
// pixels come with the rest of QuickDraw.
#pragma once

#include <kzmac/QDDevices.h>
#include <kzmac/QuickDraw.h>

#include <string>
#include <vector>

extern "C" {

typedef struct OpaqueGrafPtr* GrafPtr;
typedef GrafPtr CGrafPtr;
typedef CGrafPtr GWorldPtr;

typedef uint8_t Style;
typedef int16_t StyleParameter;

enum : Style {
    normal = 0,
    bold = 1,
    italic = 2,
    underline = 4,
    outline = 8,
    shadow = 0x10,
    condense = 0x20,
    extend = 0x40,
};

struct Pattern {
    uint8_t pat[8];
};
static_assert(sizeof(Pattern) == 8, "Pattern");

#pragma pack(push, 2)
struct PenState {
    Point pnLoc;
    Point pnSize;
    int16_t pnMode;
    Pattern pnPat;
};
#pragma pack(pop)
static_assert(sizeof(PenState) == 18, "PenState");

struct FontInfo {
    int16_t ascent;
    int16_t descent;
    int16_t widMax;
    int16_t leading;
};
static_assert(sizeof(FontInfo) == 8, "FontInfo");

// Transfer modes.
enum : int16_t {
    srcCopy = 0,
    srcOr = 1,
    srcXor = 2,
    srcBic = 3,
    notSrcCopy = 4,
    notSrcOr = 5,
    notSrcXor = 6,
    notSrcBic = 7,
    patCopy = 8,
    patOr = 9,
    patXor = 10,
    patBic = 11,
    notPatCopy = 12,
    notPatOr = 13,
    notPatXor = 14,
    notPatBic = 15,
    blend = 32,
    transparent = 36,
    adMin = 39,
};

// The colours of the old colour model, for ForeColor and BackColor.
enum : int32_t {
    blackColor = 33,
    whiteColor = 30,
    redColor = 205,
    greenColor = 341,
    blueColor = 409,
    cyanColor = 273,
    magentaColor = 137,
    yellowColor = 69,
};

// Bit of the low-memory highlight mode that, when clear, makes the next inversion use the
// highlight colour; the inversion sets it again.
constexpr uint8_t kHiliteBit = 7;

// Ports live in the low arena and are checked against the live ports before use. A new port
// covers the main screen, is not buffered, has a wide-open clip and the pen at (0, 0).
CGrafPtr CreateNewPort(void);
// A window's port goes only with its window ; here it is ignored.
void DisposePort(CGrafPtr port);
Boolean IsValidPort(CGrafPtr port);

// The current port; the screen's port when none was set or the current one was disposed.
void GetPort(GrafPtr* port);
void SetPort(GrafPtr port);
void GetGWorld(CGrafPtr* port, GDHandle* gdh);
void SetGWorld(CGrafPtr port, GDHandle gdh);

// The bounds' top-left corner is the port's origin.
Rect* GetPortBounds(CGrafPtr port, Rect* rect);
// Moves the current port's origin: its bounds get (h, v) as top-left and keep their size.
void SetOrigin(int16_t h, int16_t v);
// Between global coordinates and the current port's local ones: local = global - where the
// port lies globally (a window's content top-left; 0, 0 for other ports) + the origin.
void GlobalToLocal(Point* pt);
void LocalToGlobal(Point* pt);
RgnHandle GetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn);
RgnHandle GetPortClipRegion(CGrafPtr port, RgnHandle clipRgn);
// Sets the current port's clip to the rectangle.
void ClipRect(const Rect* r);
// The current port's clip as a region: SetClip copies the region in (QDError paramErr and the
// clip unchanged when it is not a live region), GetClip copies it out.
void SetClip(RgnHandle rgn);
void GetClip(RgnHandle rgn);
// Whether the port records a picture (OpenPicture).
Boolean IsPortPictureBeingDefined(CGrafPtr port);

Boolean QDIsPortBuffered(CGrafPtr port);
// Flushes the port's buffer (region null: all of it). Ports without a buffer are left alone.
void QDFlushPortBuffer(CGrafPtr port, RgnHandle region);

uint8_t LMGetHiliteMode(void);
void LMSetHiliteMode(uint8_t value);
void LMGetHiliteRGB(RGBColor* color);
void LMSetHiliteRGB(const RGBColor* color);
void InvertRect(const Rect* r);

Pattern* GetQDGlobalsDarkGray(Pattern* result);
Pattern* GetQDGlobalsLightGray(Pattern* result);
Pattern* GetQDGlobalsGray(Pattern* result);
Pattern* GetQDGlobalsBlack(Pattern* result);
Pattern* GetQDGlobalsWhite(Pattern* result);

// Pen and text of the current port.
void MoveTo(int16_t h, int16_t v);
void TextFont(int16_t font);
void TextSize(int16_t size);
void TextFace(StyleParameter face);
// Draws at the pen, which then moves right by the text's width.
void DrawText(const void* textBuf, int16_t firstByte, int16_t byteCount);
Point* GetPortPenLocation(CGrafPtr port, Point* penLocation);

// The pen of the current port: size 1, 1, mode patCopy and the black pattern when normal.
void PenSize(int16_t width, int16_t height);
void PenMode(int16_t mode);
void PenPat(const Pattern* pat);
void PenNormal(void);
void GetPenState(PenState* pnState);
void SetPenState(const PenState* pnState);
// The current port's colours (black on white at the start) and background pattern (white).
// ForeColor and BackColor take the old colours; any other value gives black (fore) or white
// (back).
void ForeColor(int32_t color);
void BackColor(int32_t color);
void RGBForeColor(const RGBColor* color);
void RGBBackColor(const RGBColor* color);
void GetForeColor(RGBColor* color);
void GetBackColor(RGBColor* color);
void BackPat(const Pattern* pat);
void TextMode(int16_t mode);
// The width of text in the current port's font, size and face: every character advances alike
// (the metrics below), so the width is the byte count times the advance.
int16_t TextWidth(const void* textBuf, int16_t firstByte, int16_t byteCount);
int16_t StringWidth(ConstStr255Param s);
// The metrics of the current port's font at its size and face: ascent s, descent (s + 2) / 4,
// the advance of every character as widest, leading 0.
void GetFontInfo(FontInfo* info);

// Drawing. The pixels come with the rest of QuickDraw; until then each call is logged with
// the state it would use (see RecordPort).
void FrameRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
void EraseRect(const Rect* r);
void EraseRgn(RgnHandle rgn);
// Shifts the rectangle's contents by (dh, dv); the part left uncovered is erased and becomes
// updateRgn (when it is a live region): the rectangle less the shifted one.
void ScrollRect(const Rect* r, int16_t dh, int16_t dv, RgnHandle updateRgn);
// The bits of the port as CopyBits takes them: no pixels yet, the port's bounds.
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port);
void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect,
              const Rect* dstRect, int16_t mode, RgnHandle maskRgn);
int16_t GetPortTextFont(CGrafPtr port);
int16_t GetPortTextSize(CGrafPtr port);
Style GetPortTextFace(CGrafPtr port);
// The text rendering flags, kept as the caller gives them; answers the previous ones. They
// change nothing in the drawing here.
uint32_t QDSwapTextFlags(uint32_t newFlags);

} // extern "C"

namespace kzplat {

// Starts (or stops) logging the port's drawing calls; starting clears the log. Each entry is
// one line with the call and the state it used, for example
// "DrawText \"abc\" at 10,20 font 3 size 12 face 1" or "InvertRect 1,2,30,40 hilite".
// Rectangles are left,top,right,bottom; colours rrrr,gggg,bbbb in hex; patterns 16 hex digits:
//   "FrameRoundRect 1,2,30,40 oval 16,16 pen 3,3 mode 8 pat FFFFFFFFFFFFFFFF fore 0000,0000,0000"
//   "EraseRect 1,2,30,40 bkpat 0000000000000000 back FFFF,FFFF,FFFF"
//   "EraseRgn 1,2,30,40 bkpat … back …" (the region's bounds)
//   "ScrollRect 1,2,30,40 by 0,-10 bkpat … back …"
//   "CopyBits 0,0,10,10 to 5,5,15,15 mode 0" (" mask l,t,r,b" with a mask region)
//   "DrawPicture 0,0,20,10 to 5,5,25,15" (the picture's frame, the destination)
//   "NormalizeThemeDrawingState"
void RecordPort(CGrafPtr port, bool on);
std::vector<std::string> PortLog(CGrafPtr port);
// Gives the port a buffer (on) or takes it away; the flush count restarts at 0.
void SetPortBuffered(CGrafPtr port, bool on);
int PortFlushCount(CGrafPtr port);
// The device that the last SetGWorld named.
GDHandle CurrentGWorldDevice();

} // namespace kzplat
