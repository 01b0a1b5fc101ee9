// QuickDraw ports: the current port and graphics world, port regions, the pen, text settings,
// the standard patterns and the highlight settings; the shapes, lines, text and pixel copies
// that draw into a port's pixels; offscreen worlds and the drawing bottlenecks.
//
// Pixels: a port's are 32-bit host-order 0x00RRGGBB, made white on its first drawing and as
// large as its bounds (up to 16384 a side and 2^24 pixels; a larger port draws nothing). An
// offscreen world's are made with it at its depth. Drawing meets the port's clip with its
// bounds and never writes outside its pixels; a rectangle with right <= left or
// bottom <= top covers nothing.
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
typedef int16_t CharParameter;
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

// The hilite transfer mode: with PenMode, painting swaps the back and highlight colours.
constexpr int16_t hilite = 50;

// Drawing verbs, as the bottleneck procedures receive them.
typedef int16_t GrafVerb;
enum : GrafVerb {
    frame = 0,
    paint = 1,
    erase = 2,
    invert = 3,
    fill = 4,
};

// A polygon, in host order: size in bytes, bounds, then the points.
#pragma pack(push, 2)
struct MacPolygon {
    int16_t polySize;
    Rect polyBBox;
    Point polyPoints[1];
};
#pragma pack(pop)
static_assert(sizeof(MacPolygon) == 14, "MacPolygon");
typedef MacPolygon* PolyPtr;
typedef PolyPtr* PolyHandle;

// The drawing bottlenecks of a port. Every rectangle verb goes through rectProc and every
// CopyBits through bitsProc; the standard procedures are StdRect and StdBits. A null procedure
// stands for the standard one. The other entries are kept as given and unused.
typedef void (*QDRectProcPtr)(GrafVerb verb, const Rect* r);
typedef void (*QDBitsProcPtr)(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect,
                              int16_t mode, RgnHandle maskRgn);
typedef void (*QDOtherProcPtr)(void);
struct CQDProcs {
    QDOtherProcPtr textProc;
    QDOtherProcPtr lineProc;
    QDRectProcPtr rectProc;
    QDOtherProcPtr rRectProc;
    QDOtherProcPtr ovalProc;
    QDOtherProcPtr arcProc;
    QDOtherProcPtr polyProc;
    QDOtherProcPtr rgnProc;
    QDBitsProcPtr bitsProc;
    QDOtherProcPtr commentProc;
    QDOtherProcPtr txMeasProc;
    QDOtherProcPtr getPicProc;
    QDOtherProcPtr putPicProc;
    QDOtherProcPtr opcodeProc;
    QDOtherProcPtr newProc1;
    QDOtherProcPtr glyphsProc;
    QDOtherProcPtr printerStatusProc;
    QDOtherProcPtr newProc4;
    QDOtherProcPtr newProc5;
    QDOtherProcPtr newProc6;
};
typedef CQDProcs* CQDProcsPtr;

// Fills the record with the standard procedures.
void SetStdCProcs(CQDProcs* procs);
// The port's procedures (null: the standard ones); the record stays the caller's and must
// outlive its use by the port.
void SetPortGrafProcs(CGrafPtr port, CQDProcs* procs);
CQDProcsPtr GetPortGrafProcs(CGrafPtr port);
// The standard rectangle procedure: the verb on the rectangle with the current port's pen,
// background or fill pattern (verbs outside frame to fill draw nothing).
void StdRect(GrafVerb verb, const Rect* r);
// The standard bits procedure: CopyBits from the bits to the current port.
void StdBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, int16_t mode,
             RgnHandle maskRgn);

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

// Drawing. Each call is also logged with the state it uses (see RecordPort) and, while a
// picture is open, recorded into it.
//
// The five verbs: frame draws the shape's outline inside it with the pen (size, mode and
// pattern; a pen of width or height 0 draws nothing), paint fills it with the pen's pattern and
// mode, erase with the background pattern (patCopy), fill with the pattern given (patCopy),
// invert inverts it (or swaps the back and highlight colours when the highlight mode bit is
// clear). Pattern bits set draw the fore colour, clear ones the back colour; pen modes 0 to 7
// act as 8 to 15, mode hilite swaps as invert does, other modes draw nothing.
void FrameRect(const Rect* r);
void PaintRect(const Rect* r);
void EraseRect(const Rect* r);
void InvertRect(const Rect* r);
void FillRect(const Rect* r, const Pattern* pat);
void FrameOval(const Rect* r);
void PaintOval(const Rect* r);
void EraseOval(const Rect* r);
void InvertOval(const Rect* r);
void FillOval(const Rect* r, const Pattern* pat);
void FrameRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
void PaintRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
void EraseRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
void InvertRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
void FillRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight, const Pattern* pat);
// Angles in degrees, clockwise from 12 o'clock, of the rectangle (45 reaches its corner).
void FrameArc(const Rect* r, int16_t startAngle, int16_t arcAngle);
void PaintArc(const Rect* r, int16_t startAngle, int16_t arcAngle);
void EraseArc(const Rect* r, int16_t startAngle, int16_t arcAngle);
void InvertArc(const Rect* r, int16_t startAngle, int16_t arcAngle);
void FillArc(const Rect* r, int16_t startAngle, int16_t arcAngle, const Pattern* pat);
// Between OpenPoly and ClosePoly the port's lines become the polygon's points instead of
// being drawn. A handle that is not a live polygon of consistent size draws nothing.
PolyHandle OpenPoly(void);
void ClosePoly(void);
void KillPoly(PolyHandle poly);
void OffsetPoly(PolyHandle poly, int16_t dh, int16_t dv);
void FramePoly(PolyHandle poly);
void PaintPoly(PolyHandle poly);
void ErasePoly(PolyHandle poly);
void InvertPoly(PolyHandle poly);
void FillPoly(PolyHandle poly, const Pattern* pat);
// Regions that are not live draw nothing.
void FrameRgn(RgnHandle rgn);
void PaintRgn(RgnHandle rgn);
void EraseRgn(RgnHandle rgn);
void InvertRgn(RgnHandle rgn);
void FillRgn(RgnHandle rgn, const Pattern* pat);
// Lines from the pen with the pen hanging below-right of each point; both ends are drawn.
void LineTo(int16_t h, int16_t v);
void Line(int16_t dh, int16_t dv);
void Move(int16_t dh, int16_t dv);
void GetPen(Point* pt);
// The blend weights of CopyBits mode blend (per component; black at the start).
void OpColor(const RGBColor* color);
// The port's blend weights; black for a port that is not live.
RGBColor* GetPortOpColor(CGrafPtr port, RGBColor* color);
// The highlight colour (LMGetHiliteRGB).
void HiliteColor(const RGBColor* color);
// Text at the pen, the pen being on the baseline; the text mode puts the glyphs' ink in the
// fore colour (srcOr), fills the character cells too (srcCopy), inverts the ink (srcXor) or
// puts it in the back colour (srcBic).
void DrawString(ConstStr255Param s);
void DrawChar(CharParameter ch);
int16_t CharWidth(CharParameter ch);
// Shifts the rectangle's contents by (dh, dv), inside the clip; the part left uncovered is
// erased and becomes updateRgn (when it is a live region): the rectangle less the shifted one.
void ScrollRect(const Rect* r, int16_t dh, int16_t dv, RgnHandle updateRgn);
// The port's pixels as a pixel map (made when the port has none yet): CopyBits takes it as
// source or destination.
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port);
// Copies srcRect of the source onto dstRect of the destination, scaled: modes srcCopy to
// notSrcBic, blend (OpColor's weights), transparent (source pixels of the back colour leave
// the destination) and adMin; dither flag 64 ignored; other modes draw nothing. 1-bit sources
// draw set bits in the fore colour, clear ones in the back colour; colour sources are coloured
// by fore and back (nothing changes with black on white) and the boolean modes act on ink, the
// complement of the colour. Into the current port's own pixels the copy goes through the
// port's bits procedure and the port's clip; maskRgn (when not null; a dead region draws
// nothing) limits it further. The bits are a port's, a world's pixel map or a map whose
// pixels lie in a live block (a handle's or NewPtr's, from its start or further in) that holds
// all its rows; others draw nothing. An indexed map's colours are its colour table's (null:
// the standard table of its depth).
void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect,
              const Rect* dstRect, int16_t mode, RgnHandle maskRgn);
// Copies srcRect of the source onto dstRect through maskRect of a 1-bit mask, all three scaled
// alike: where a mask bit is set the source pixel is copied (srcCopy), elsewhere the
// destination stays. Into the current port's own pixels it is clipped to the port's clip; it
// goes through no bottleneck and no picture records it. Bits as for CopyBits; bad ones draw
// nothing.
void CopyMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits,
              const Rect* srcRect, const Rect* maskRect, const Rect* dstRect);
// The same with a mask of any depth and a transfer mode (as CopyBits') and maskRgn: each
// component of a mask pixel weighs the mode's result against the destination, black all of
// it, white none of it, grey in proportion.
void CopyDeepMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits,
                  const Rect* srcRect, const Rect* maskRect, const Rect* dstRect, int16_t mode,
                  RgnHandle maskRgn);
int16_t GetPortTextFont(CGrafPtr port);
int16_t GetPortTextSize(CGrafPtr port);
Style GetPortTextFace(CGrafPtr port);
// The port's text transfer mode (srcOr for a port that is not live).
int16_t GetPortTextMode(CGrafPtr port);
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
// The other calls follow the same pattern: the verb and shape ("PaintRect", "FillOval",
// "InvertRgn" with the region's bounds, "FramePoly" with the polygon's, "PaintArc … angles
// s,a", "FrameRoundRect … oval w,h"), then the pen ("pen …" for frame and paint), the
// background ("bkpat …" for erase), "fillpat p fore … back …" for fill or " hilite" for an
// inversion that swaps; "LineTo h,v from h,v pen …"; "DrawGrowIcon l,t,r,b".
void RecordPort(CGrafPtr port, bool on);
std::vector<std::string> PortLog(CGrafPtr port);
// Gives the port a buffer (on) or takes it away; the flush count restarts at 0.
void SetPortBuffered(CGrafPtr port, bool on);
int PortFlushCount(CGrafPtr port);
// The device that the last SetGWorld named.
GDHandle CurrentGWorldDevice();
// The pixel at local (h, v) of the port or world as 0x00RRGGBB; white for a port that has not
// drawn yet, and 0xFFFFFFFF outside its pixels or for a port that is not live.
uint32_t PortPixel(CGrafPtr port, int16_t h, int16_t v);
// Writes the port's (or world's) pixels to a PNG file: 8-bit RGB, no time chunk, fixed
// compression, so the same pixels always give the same bytes. noErr, paramErr (not a live
// port, or no pixels can be made) or ioErr (the file cannot be written; nothing is left at
// path).
OSErr WritePortPNG(CGrafPtr port, const char* path);
// Writes the main screen as the user would see it, in the same form: the desktop, the visible
// windows back to front, each with its chrome around its port's pixels (title bar with its
// boxes and title, frame, grow box; its alpha), and the menu bar with the root menu's titles
// over them. The same answers as WritePortPNG.
OSErr WriteScreenPNG(const char* path);
// Box glyphs in place of the outline font (also KZ_TEST_GLYPHS=box), for pixel goldens.
void SetBoxGlyphs(bool on);

} // namespace kzplat
