// Drawing pictures and look-painted areas with effects that need the port's drawing
// bottlenecks or offscreen worlds, and the repair of damaged direct-colour pictures that runs
// before a picture is drawn.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>

#include <cstdint>

typedef struct OpaqueWindowPtr* WindowRef;
class VI_Handler;
struct FormObjectRecord;
class VIObj;

// Where a version 2 picture's first drawing opcodes lie: the version opcode's word at 12 and
// the clip region opcode at 40, after the 26-byte header opcode. Only pictures larger than
// kRepairMinimumSize are repaired.
constexpr int32_t kRepairVersionOffset = 12;
constexpr int32_t kRepairClipOffset = 40;
constexpr int32_t kRepairMinimumSize = 100;
// A clip region's data is at least its size word and bounds.
constexpr int32_t kRepairMinimumRegionSize = 10;

// A version 2 picture whose first opcode after its clip region (or two) is a direct bits
// rectangle with more than 8 bits per component gets the component size 8, in place. Every
// word read and the word written lie inside the handle; a clip size under 10 or past the end
// ends the repair. The handle's lock state is kept.
void RepairDirectBitsComponentSize(PicHandle picture);

// The bottleneck records of the hooked drawing: each is filled once with the standard
// procedures and one bits procedure of its own. A port that has a record of its own gets the
// procedure in it (the old one remembered); a port without one gets the whole record. Neither
// is done to the print job's port, whose bottlenecks are the printing system's.
struct BitsHookSaver {
    CGrafPtr port = nullptr;
    QDBitsProcPtr oldBits = nullptr;
    // The port had no record of its own: it is given ours and loses it again.
    bool gaveRecord = false;
    bool installed = false;
};

// CopyBits with the mode replaced by transparent (36): white source pixels (with a white back
// colour) leave the destination.
void TransparentBitsProc(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect,
                         int16_t mode, RgnHandle maskRgn);
// Darkens the face-grey pixels of an offscreen pixel map before drawing it: 32-bit pixels whose
// red, green and blue high nibbles are FaceGray's become the middle of FaceGray and ShadowGray,
// in place, in the map's rows from its top to the source rectangle's bottom (only rows and
// columns inside the map change); indexed maps draw through a copy of their colour table with
// FaceGray entries replaced by the middle; 16-bit maps are drawn as they are.
void FaceDarkeningBitsProc(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect,
                           int16_t mode, RgnHandle maskRgn);
void InstallFaceDarkeningBitsProc(BitsHookSaver* saver);
void RemoveFaceDarkeningBitsProc(BitsHookSaver* saver);

// Draws the picture into the rectangle (through the shell's picture drawing, which repairs
// it first); transparent: its bits through TransparentBitsProc on a white back colour, unless
// the current port is the print job's.
void DrawPictureWithBitsHook(PicHandle picture, const Rect* rect, bool transparent);
// Draws the picture through the mask picture (black shows the picture, white keeps what is
// under it) by two 32-bit worlds; without them the picture is drawn alone.
void DrawMaskedPicture(PicHandle picture, PicHandle mask, const Rect* rect, bool transparent);
// The part of rect that tiles of the size, laid from rect's top-left, can show in the current
// port: rect cut to the port's clip and, unless the port records a picture, its visible region,
// its top-left moved back onto the tiles' grid. Every tiling draws only there, so that its work
// is bounded by what the port shows. Empty without a port, for a size that is not positive or
// above 32767, or when nothing shows.
Rect TiledAreaInPort(const Rect& rect, int32_t tileWidth, int32_t tileHeight);
// Repeats the picture over the rectangle on the grid of its frame size anchored at the
// rectangle's top-left, inside the visible area only; nothing when the tile cannot be made.
// Into the shared offscreen buffer (not while recording) it tiles as DrawTiledPictureCached.
void DrawTiledPicture(PicHandle picture, const Rect* rect, bool transparent, int32_t option);
// The same over the area (aligned on the grid already) through the form objects' cached
// bitmap; without one, tiles as DrawTiledPicture does.
void DrawTiledPictureCached(PicHandle picture, const Rect* area, int16_t tileWidth,
                            int16_t tileHeight, bool transparent, int32_t option);
// The frame of a picture's block (stored big-endian); an empty rectangle for a handle too short
// to hold one.
Rect PictureFrameOf(PicHandle picture);
// A library picture record (type 21) gets the picture of its id and name from the picture
// cache into its picture field; other records are left alone. The release gives the cache its
// use back and clears the field.
void AcquireObjectPicture(FormObjectRecord** record);
void ReleaseObjectPicture(FormObjectRecord** record);
// Redraws what the rectangle shows as engraved artwork in the look's face and shadow colours.
// Nothing while a picture is recorded, when the port has a bottleneck record of its own or
// when it is the print job's.
void EmbossRectContents(const Rect* rect);
// The looks' calls (drawing/DrawingServices.h).
void DrawLookBackgroundInRect(const Rect* rect, VI_Handler* handler, WindowRef window);
void PrepareThermometerDescriptor(const Rect* rect, VIObj* descriptor);
void DrawThermometer(VIObj* descriptor, double minimum, double maximum, double step, double value,
                     int16_t option, ConstStr255Param title);
