// Core Graphics on QuickDraw ports: images made from pixel maps or from bytes, and a drawing
// context over a port's own pixels.
//
// A context from QDBeginCGContext draws straight into the port's 32-bit pixels. Its user space
// has the origin at the bottom-left of the port's bounds with y growing upwards, so an image
// drawn into a rectangle shows upright; everything it draws is clipped to the port's clip
// region. Images, colour spaces and data providers are counted references; a reference that is
// not live is refused and never read.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include <cstddef>

extern "C" {

typedef double CGFloat;
struct CGPoint {
    CGFloat x;
    CGFloat y;
};
struct CGSize {
    CGFloat width;
    CGFloat height;
};
struct CGRect {
    CGPoint origin;
    CGSize size;
};
inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
    return CGRect{{x, y}, {width, height}};
}

typedef struct CGContext* CGContextRef;
typedef struct CGImage* CGImageRef;
typedef struct CGColorSpace* CGColorSpaceRef;
typedef struct CGDataProvider* CGDataProviderRef;
typedef uint32_t CGBitmapInfo;
typedef int32_t CGColorRenderingIntent;

// Where the alpha of a pixel is (the low bits of CGBitmapInfo) and the order of a pixel's four
// bytes (big-endian by default).
enum : CGBitmapInfo {
    kCGImageAlphaNone = 0,
    kCGImageAlphaPremultipliedLast = 1,
    kCGImageAlphaPremultipliedFirst = 2,
    kCGImageAlphaLast = 3,
    kCGImageAlphaFirst = 4,
    kCGImageAlphaNoneSkipLast = 5,
    kCGImageAlphaNoneSkipFirst = 6,
    kCGBitmapAlphaInfoMask = 0x1F,
    kCGBitmapByteOrderDefault = 0 << 12,
    kCGBitmapByteOrder32Little = 2 << 12,
    kCGBitmapByteOrder32Big = 4 << 12,
    kCGBitmapByteOrderMask = 0x7000,
};
enum : CGColorRenderingIntent {
    kCGRenderingIntentDefault = 0,
};

typedef void (*CGDataProviderReleaseDataCallback)(void* info, const void* data, size_t size);

CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void);
void CGColorSpaceRelease(CGColorSpaceRef space);
// The bytes stay the caller's until releaseData (when given) is called with info, at the last
// release.
CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback releaseData);
void CGDataProviderRelease(CGDataProviderRef provider);

// An image of 8-bit components, 32 bits a pixel, RGB, of any alpha placement and either byte
// order; the pixels are read at once. Null for another layout, a decode array, a provider with
// fewer than height × bytesPerRow bytes or no memory.
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const CGFloat* decode, bool shouldInterpolate,
                         CGColorRenderingIntent intent);
CGImageRef CGImageRetain(CGImageRef image);
void CGImageRelease(CGImageRef image);
size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);

// An image of the pixel map's pixels (any depth). With a mask (a pixel map of the same size)
// each pixel's alpha is the mask's darkness there: black shows the image, white hides it.
// paramErr for a map that is not live or sizes that differ, memFullErr without memory.
OSStatus CreateCGImageFromPixMaps(PixMapHandle inImage, PixMapHandle inMask, CGImageRef* outImage);

// A context over the 32-bit port's pixels; paramErr for a port that is not live or not 32 bits
// deep. QDEndCGContext takes the one begun for that port and clears *inoutContext.
OSStatus QDBeginCGContext(CGrafPtr inPort, CGContextRef* outContext);
OSStatus QDEndCGContext(CGrafPtr inPort, CGContextRef* inoutContext);
void CGContextSaveGState(CGContextRef c);
void CGContextRestoreGState(CGContextRef c);
// Draws the image scaled into the rectangle over what is there (the image's alpha blends it).
void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image);

} // extern "C"
