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
int16_t GetPortTextFont(CGrafPtr port);
int16_t GetPortTextSize(CGrafPtr port);
Style GetPortTextFace(CGrafPtr port);

} // extern "C"

namespace kzplat {

// Starts (or stops) logging the port's drawing calls; starting clears the log. Each entry is
// one line with the call and the state it used, for example
// "DrawText \"abc\" at 10,20 font 3 size 12 face 1" or "InvertRect 1,2,30,40 hilite".
void RecordPort(CGrafPtr port, bool on);
std::vector<std::string> PortLog(CGrafPtr port);
// Gives the port a buffer (on) or takes it away; the flush count restarts at 0.
void SetPortBuffered(CGrafPtr port, bool on);
int PortFlushCount(CGrafPtr port);
// The device that the last SetGWorld named.
GDHandle CurrentGWorldDevice();

} // namespace kzplat
