// QuickDraw: points, rectangles, regions and the pixel-map, colour-table and colour-icon
// records. Drawing ports come with the rest of QuickDraw.
#pragma once

#include <kzmac/LowAlloc.h>
#include <kzmac/MacTypes.h>
#include <kzmac/StoredFields.h>

#include <cstdint>
#include <cstring>

// A 4-byte record field holding a handle or block address. Only arena addresses fit; any other
// address is stored as 0 rather than cut to 32 bits. Kept as bytes, so that the 2-byte packed
// records need no 4-byte alignment.
template <typename T> struct KzRef32 {
    uint8_t raw[4];

    uint32_t bits() const noexcept { return LoadU32Native(raw); }
    void setBits(uint32_t v) noexcept { Store32Native(raw, v); }
    T get() const noexcept { return static_cast<T>(KzFromRef32(bits())); }
    void set(T address) noexcept { setBits(KzToRef32(address)); }
    operator T() const noexcept { return get(); }
    KzRef32& operator=(T address) noexcept {
        set(address);
        return *this;
    }
};
static_assert(sizeof(KzRef32<Handle>) == 4 && alignof(KzRef32<Handle>) == 1);

enum : OSErr {
    rgnOverflowErr = -147, // the result does not fit a region
};

// Region form: rgnSize, rgnBBox, then per changing line its y, the x of each inversion point
// and kRgnEndMark; one more kRgnEndMark closes the data. A rectangle is the header alone.
constexpr int16_t kRgnEndMark = 0x7FFF;
constexpr uint16_t kRectRgnSize = 10;
constexpr uint16_t kMaxRgnSize = 0xFFFE;
// kRgnEndMark cannot be a coordinate inside region data, so region coordinates stop below it.
constexpr int16_t kRgnMinCoord = -32768;
constexpr int16_t kRgnMaxCoord = 32766;

// Pixel-map row bytes carry this flag; the count itself is in the low 14 bits.
constexpr uint16_t kPixMapFlag = 0x8000;
constexpr uint16_t kRowBytesMask = 0x3FFF;

constexpr int kBitMapRecordSize = 14;
constexpr int kPixMapRecordSize = 50;
constexpr int kColorSpecSize = 8;
constexpr int kColorTableHeaderSize = 8;
// 'cicn': pixel map, mask bitmap, 1-bit bitmap, the icon-data handle slot.
constexpr int kCIconHeaderSize = kPixMapRecordSize + 2 * kBitMapRecordSize + 4;

#pragma pack(push, 2)

struct MacRegion {
    uint16_t rgnSize;
    Rect rgnBBox;
};
static_assert(sizeof(MacRegion) == 10, "region header");
typedef MacRegion* RgnPtr;
typedef RgnPtr* RgnHandle;

struct RGBColor {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};
static_assert(sizeof(RGBColor) == 6, "RGBColor");

struct ColorSpec {
    int16_t value;
    RGBColor rgb;
};
static_assert(sizeof(ColorSpec) == kColorSpecSize, "ColorSpec");

struct ColorTable {
    int32_t ctSeed;
    int16_t ctFlags;
    int16_t ctSize; // entry count minus one
    ColorSpec ctTable[1];
};
static_assert(sizeof(ColorTable) == kColorTableHeaderSize + kColorSpecSize, "ColorTable");
typedef ColorTable* CTabPtr;
typedef CTabPtr* CTabHandle;

struct BitMap {
    KzRef32<Ptr> baseAddr;
    int16_t rowBytes;
    Rect bounds;
};
static_assert(sizeof(BitMap) == kBitMapRecordSize, "BitMap");
typedef BitMap* BitMapPtr;
typedef BitMapPtr* BitMapHandle;

struct PixMap {
    KzRef32<Ptr> baseAddr;
    int16_t rowBytes; // kPixMapFlag | byte count
    Rect bounds;
    int16_t pmVersion;
    int16_t packType;
    int32_t packSize;
    Fixed hRes;
    Fixed vRes;
    int16_t pixelType;
    int16_t pixelSize;
    int16_t cmpCount;
    int16_t cmpSize;
    int32_t planeBytes;
    KzRef32<CTabHandle> pmTable;
    int32_t pmReserved;
};
static_assert(sizeof(PixMap) == kPixMapRecordSize, "PixMap");
typedef PixMap* PixMapPtr;
typedef PixMapPtr* PixMapHandle;

// In memory iconMaskData holds the mask bits followed by the 1-bit icon's bits; iconData holds
// the pixels and iconPMap.pmTable the colour table. The base addresses stay 0 until plotting.
struct CIcon {
    PixMap iconPMap;
    BitMap iconMask;
    BitMap iconBMap;
    KzRef32<Handle> iconData;
    int16_t iconMaskData[1];
};
static_assert(sizeof(CIcon) == kCIconHeaderSize + 2, "CIcon");
typedef CIcon* CIconPtr;
typedef CIconPtr* CIconHandle;

#pragma pack(pop)

extern "C" {

// The result of the last region or colour call: noErr, paramErr (a null, forged, disposed or
// malformed argument; nothing was changed), memFullErr or rgnOverflowErr (the target kept
// its old contents).
OSErr QDError(void);

// Points and rectangles. Results that leave 16 bits are clamped.
void SetPt(Point* pt, int16_t h, int16_t v);
void AddPt(Point src, Point* dst);
void SubPt(Point src, Point* dst);
Boolean EqualPt(Point a, Point b);
void SetRect(Rect* r, int16_t left, int16_t top, int16_t right, int16_t bottom);
void OffsetRect(Rect* r, int16_t dh, int16_t dv);
void InsetRect(Rect* r, int16_t dh, int16_t dv);
Boolean SectRect(const Rect* a, const Rect* b, Rect* dst);
void UnionRect(const Rect* a, const Rect* b, Rect* dst);
Boolean PtInRect(Point pt, const Rect* r);
Boolean EqualRect(const Rect* a, const Rect* b);
Boolean EmptyRect(const Rect* r);
void Pt2Rect(Point a, Point b, Rect* dst);
void MapPt(Point* pt, const Rect* srcRect, const Rect* dstRect);
void MapRect(Rect* r, const Rect* srcRect, const Rect* dstRect);

// Regions. Every RgnHandle is checked against the live regions before it is read.
RgnHandle NewRgn(void);
void DisposeRgn(RgnHandle rgn);
void CopyRgn(RgnHandle src, RgnHandle dst);
void SetEmptyRgn(RgnHandle rgn);
void SetRectRgn(RgnHandle rgn, int16_t left, int16_t top, int16_t right, int16_t bottom);
void RectRgn(RgnHandle rgn, const Rect* r);
void OffsetRgn(RgnHandle rgn, int16_t dh, int16_t dv);
void InsetRgn(RgnHandle rgn, int16_t dh, int16_t dv);
void MapRgn(RgnHandle rgn, const Rect* srcRect, const Rect* dstRect);
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void XorRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
Boolean PtInRgn(Point pt, RgnHandle rgn);
Boolean RectInRgn(const Rect* r, RgnHandle rgn);
Boolean EqualRgn(RgnHandle a, RgnHandle b);
Boolean EmptyRgn(RgnHandle rgn);
Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds);

// Colour tables and colour icons.
//
// A new table the caller disposes of: ids 1, 2, 4 and 8 are the standard tables of those depths
// (seed = id), 34, 36 and 40 their grey forms (white down to black); any other id is the
// 'clut' resource of the id, searched through the resource chain (a new seed). Null when there
// is none (QDError resNotFound), it is malformed (resNotFound) or no memory is left.
CTabHandle GetCTable(int16_t ctID);
// A seed no table has had yet: every changed table gets one so that a drawing tells it apart.
int32_t GetCTSeed(void);
void DisposeCTable(CTabHandle table);
// The 'cicn' resource of the id as a colour icon, searched through the resource chain; null when
// there is none or it is malformed (QDError paramErr) or no memory is left. The caller disposes
// of it with DisposeCIcon.
CIconHandle GetCIcon(int16_t iconID);
// Draws the icon's pixels through its mask onto the rectangle of the current port (scaled to
// it), in the icon's own colours, clipped to the port's clip. As CopyMask it goes through no
// bits procedure and no picture records it. A dead or malformed icon draws nothing (QDError
// paramErr).
void DisposeCIcon(CIconHandle icon);
void PlotCIcon(const Rect* theRect, CIconHandle theIcon);
// Builds a colour icon from the bytes of a 'cicn' resource (big-endian). paramErr when the
// image is shorter than its own fields say or a field is out of range.
OSErr KzCIconFromImage(const void* image, Size length, CIconHandle* icon);
// The 'cicn' bytes of a colour icon, in a new handle.
OSErr KzCIconToImage(CIconHandle icon, Handle* image);

} // extern "C"
