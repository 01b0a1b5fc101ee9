// The pictures the looks draw from the form objects' bitmap cache: a picture with an optional
// mask, ready to draw. The form objects make them (from the application's picture resources or
// from a picture and mask handed over) and install the maker through ILooksFormObjects; the
// looks only hold references, ask the size and draw.
//
// Without an installed maker there is no bitmap: every request answers null, and a look then
// draws no picture.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "toolbox/core/VObject.h"

// Reference counted: one reference at creation, Release deletes with the last one. The base
// has no image: size 0 and nothing drawn; a maker's class draws its own.
class VCachedBitmap : public IRefCountable {
public:
    VCachedBitmap() = default;
    ~VCachedBitmap() override = default;

    virtual int32_t GetWidth() const;
    virtual int32_t GetHeight() const;
    // The whole picture into rect with the transfer mode, in the given fore and back colours
    // (null: the port's), through its mask when transparent.
    virtual void Draw(const Rect& rect, int16_t mode, const RGBColor* fore, const RGBColor* back,
                      bool transparent);
    // Repeats Draw over rect row by row and column by column in steps of the picture's size,
    // starting at rect's top-left; nothing for a size that is not positive. The caller clips.
    virtual void DrawTiled(const Rect& rect, int16_t mode, const RGBColor* fore,
                           const RGBColor* back, bool transparent);
    // Frees the images; the bitmap then draws nothing.
    virtual void DisposeImages();
};

// The application's bitmap of the picture number from its picture cache (VResBitmapCache, kept
// by the form objects) with one reference for the caller, or null (no 'PICT' of that number,
// or no maker installed).
VCachedBitmap* GetApplicationBitmap(int16_t number);

// A new bitmap of a picture and its mask (null for none) with one reference, or null. The
// handles stay the caller's.
VCachedBitmap* NewCachedBitmap(PicHandle picture, Handle mask);
