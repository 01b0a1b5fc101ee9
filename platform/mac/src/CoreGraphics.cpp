// Core Graphics through cairo. An image keeps its pixels in a cairo surface of premultiplied
// ARGB; a context is a cairo context over the port's 32-bit pixels, which are host-order
// 0x00RRGGBB words, cairo's RGB24 layout. Every reference handed out is kept in a live set, so
// a stale or forged one is refused before it is read.
#include <kzmac/CoreGraphics.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <set>
#include <vector>

#include "../os/posix/SharedLibraries.h"
#include "QuickDrawState.h"
#include "Raster.h"
#include "WindowPorts.h"

// Carries nothing but a reference count. CGImageCreate asks for a live one as proof of a colour
// space and reads nothing from it.
struct CGColorSpace {
    int references = 1;
};

// Borrows the caller's bytes rather than copying them. They must stay readable until the last
// reference goes, when the release callback, if there is one, is told so.
struct CGDataProvider {
    int references = 1;
    void* info;
    const uint8_t* data;
    size_t size;
    CGDataProviderReleaseDataCallback release;
};

// Owns its surface, which goes with the last reference. The interpolate flag has no effect until
// drawing, when it picks the filter.
struct CGImage {
    int references = 1;
    cairo_surface_t* surface; // premultiplied ARGB32
    bool interpolate;
};

// Has no reference count: QDBeginCGContext makes it and QDEndCGContext destroys it. The surface
// draws straight into the port's memory, and pixels records that memory as it was at the start,
// for StillOverThePixels to compare.
struct CGContext {
    CGrafPtr port;
    cairo_surface_t* surface; // over the port's pixels
    cairo_t* cr;
    kzplat::raster::Surface pixels;
};

namespace {

// The cairo functions used here. cairo is opened when the first image or context is made, so that
// a program that makes none does not load it (nor what it stands on: fontconfig, X11, pixman).
#define KZ_CAIRO_FUNCTIONS(X)                                                                      \
    X(cairo_clip)                                                                                  \
    X(cairo_create)                                                                                \
    X(cairo_destroy)                                                                               \
    X(cairo_fill)                                                                                  \
    X(cairo_get_source)                                                                            \
    X(cairo_image_surface_create)                                                                  \
    X(cairo_image_surface_create_for_data)                                                         \
    X(cairo_image_surface_get_data)                                                                \
    X(cairo_image_surface_get_height)                                                              \
    X(cairo_image_surface_get_stride)                                                              \
    X(cairo_image_surface_get_width)                                                               \
    X(cairo_matrix_init)                                                                           \
    X(cairo_new_path)                                                                              \
    X(cairo_pattern_set_filter)                                                                    \
    X(cairo_rectangle)                                                                             \
    X(cairo_restore)                                                                               \
    X(cairo_save)                                                                                  \
    X(cairo_scale)                                                                                 \
    X(cairo_set_matrix)                                                                            \
    X(cairo_set_source_surface)                                                                    \
    X(cairo_status)                                                                                \
    X(cairo_surface_destroy)                                                                       \
    X(cairo_surface_flush)                                                                         \
    X(cairo_surface_mark_dirty)                                                                    \
    X(cairo_surface_status)                                                                        \
    X(cairo_translate)                                                                             \
    X(cairo_user_to_device)

// One pointer per listed function, typed from cairo's own declaration through decltype, so a call
// through it is checked like a direct one. A function used in this file has to be in the list,
// which drives both the members here and the binding below.
struct CairoCalls {
#define KZ_CAIRO_POINTER(name) decltype(&::name) name = nullptr;
    KZ_CAIRO_FUNCTIONS(KZ_CAIRO_POINTER)
#undef KZ_CAIRO_POINTER
    // Every function was found: images and contexts can be made. Otherwise none is.
    bool complete = false;
};

// Bound once, on first use, and unchanged after.
const CairoCalls& Cairo() {
    static const CairoCalls calls = [] {
        CairoCalls bound;
        const kzplat::os::SharedLibrary library(KZ_CAIRO_SONAME);
        bound.complete = library.IsOpen();
// Bind stands to the left of &&, so after one missing name the remaining names are still tried,
// while complete stays false for good.
#define KZ_CAIRO_BIND(name) bound.complete = library.Bind(bound.name, #name) && bound.complete;
        KZ_CAIRO_FUNCTIONS(KZ_CAIRO_BIND)
#undef KZ_CAIRO_BIND
        return bound;
    }();
    return calls;
}

#undef KZ_CAIRO_FUNCTIONS

// Each type T gets its own set, so an image reference passed as a context is not found.
template <typename T> std::set<T*>& Live() {
    static std::set<T*> live;
    return live;
}

// The search compares addresses and does not read the object, so a reference that was already
// released yields null instead of a read of freed memory.
template <typename T> T* Checked(T* ref) {
    return ref && Live<T>().count(ref) ? ref : nullptr;
}

// Takes over a newly made object. If the set cannot grow, the object is deleted and null returned,
// so the caller must not touch it again but still has to free whatever it held, such as a surface.
template <typename T> T* Adopt(T* made) {
    try {
        Live<T>().insert(made);
        return made;
    } catch (...) {
        delete made;
        return nullptr;
    }
}

// Darkness of a pixel: 255 for black, 0 for white, by the eye's weights.
uint8_t Darkness(uint32_t rgb) {
    const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // The weights add up to 1000 and the 500 rounds to nearest. Pure red gives (76245 + 500) /
    // 1000 = 76, so a darkness of 179.
    return static_cast<uint8_t>(255 - (r * 299 + g * 587 + b * 114 + 500) / 1000);
}

uint32_t Premultiplied(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    // Opaque pixels keep their colour exactly, and alpha 0 gives 0. Colour 200 at alpha 128
    // becomes (25600 + 127) / 255 = 100. The result does not exceed alpha, as cairo's
    // premultiplied format requires.
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

CGImage* NewImage(int32_t width, int32_t height, bool interpolate) {
    // Without this test the calls below would go through null pointers when cairo could not be
    // bound.
    if (!Cairo().complete) return nullptr;
    cairo_surface_t* s = Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // cairo reports failure through a surface in an error state, not through null, so the status
    // has to be asked; such a surface may be destroyed like any other.
    if (Cairo().cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        Cairo().cairo_surface_destroy(s);
        return nullptr;
    }
    auto* image = new (std::nothrow) CGImage{1, s, interpolate};
    if (!image) {
        Cairo().cairo_surface_destroy(s);
        return nullptr;
    }
    // Adopt has already deleted the image when it fails, so the surface is all that is left to
    // free.
    if (!Adopt(image)) {
        Cairo().cairo_surface_destroy(s);
        return nullptr;
    }
    return image;
}

uint32_t* Row(cairo_surface_t* s, int32_t y) {
    // The stride is in bytes and may be more than width * 4, so the offset is added to the byte
    // pointer before the cast to pixels.
    return reinterpret_cast<uint32_t*>(Cairo().cairo_image_surface_get_data(s) +
                                       size_t(y) *
                                           size_t(Cairo().cairo_image_surface_get_stride(s)));
}

// Reads one 32-bit pixel of a CGImageCreate layout as (r, g, b, a), unpremultiplied.
void ReadPixel(const uint8_t* p, CGBitmapInfo info, uint32_t* r, uint32_t* g, uint32_t* b,
               uint32_t* a) {
    // Works on a copy, since the source belongs to the provider. Reversing a little-endian word
    // puts it in big-endian order: alpha-first pixels stored as B, G, R, A become A, R, G, B, and
    // the channel choice below needs to know one order only.
    uint8_t bytes[4] = {p[0], p[1], p[2], p[3]};
    if ((info & kCGBitmapByteOrderMask) == kCGBitmapByteOrder32Little)
        std::reverse(bytes, bytes + 4);
    const CGBitmapInfo alpha = info & kCGBitmapAlphaInfoMask;
    const bool first = alpha == kCGImageAlphaPremultipliedFirst || alpha == kCGImageAlphaFirst ||
                       alpha == kCGImageAlphaNoneSkipFirst;
    const uint8_t* rgb = first ? bytes + 1 : bytes;
    const uint32_t alphaByte = first ? bytes[0] : bytes[3];
    *a = (alpha == kCGImageAlphaNoneSkipFirst || alpha == kCGImageAlphaNoneSkipLast) ? 255
                                                                                     : alphaByte;
    *r = rgb[0];
    *g = rgb[1];
    *b = rgb[2];
    if ((alpha == kCGImageAlphaPremultipliedFirst || alpha == kCGImageAlphaPremultipliedLast) &&
        *a != 0) {
        // Undoes the premultiplying, rounded: colour 100 at alpha 128 gives (25500 + 64) / 128 =
        // 199, which Premultiplied turns back into 100. The cap handles a colour larger than its
        // alpha, such as 200 at 100, which would give 510. Alpha 0 is kept out to avoid dividing
        // by zero.
        auto un = [a = *a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
        *r = un(*r);
        *g = un(*g);
        *b = un(*b);
    }
}

// The port's clip region, in device pixels, as the cairo clip; false when nothing is left.
bool ClipToPort(CGContext& ctx) {
    RgnHandle clip = NewRgn();
    if (!clip) return false;
    GetPortClipRegion(ctx.port, clip);
    std::vector<kzplat::qd::RegionBand> bands;
    const bool read = kzplat::qd::RegionBands(clip, bands);
    DisposeRgn(clip);
    if (!read) return false;
    // The region is in the port's coordinates while cairo counts from the first pixel of the
    // surface, so the pixels' top left is subtracted. This holds while the context still has its
    // identity matrix, which is why the clip is set before the flipped one.
    const int32_t left = ctx.pixels.bounds.left, top = ctx.pixels.bounds.top;
    Cairo().cairo_new_path(ctx.cr);
    // A band runs from its own top to the top of the next, so the last one just closes the one
    // before it. Writing i + 1 < size also keeps an empty list from wrapping below zero.
    for (size_t i = 0; i + 1 < bands.size(); ++i) {
        const auto& spans = bands[i].spans;
        // Spans are pairs of left and right edges: 10, 20, 30, 40 makes two rectangles, each 10
        // wide.
        for (size_t k = 0; k + 1 < spans.size(); k += 2)
            Cairo().cairo_rectangle(ctx.cr, spans[k] - left, bands[i].top - top,
                                    spans[k + 1] - spans[k], bands[i + 1].top - bands[i].top);
    }
    // An empty region adds no rectangle, and clipping to an empty path shuts out all later
    // drawing. That still counts as success; false is for a region that could not be made or read.
    Cairo().cairo_clip(ctx.cr);
    return true;
}

// cairo leaves the spare byte of an RGB24 pixel undefined; the port's pixels keep it 0.
void ClearSpareBytes(CGContext& ctx, double x0, double y0, double x1, double y1) {
    // cairo has to finish its pending drawing before the pixels are changed directly, and must be
    // told afterwards that they changed; hence the flush here and the mark at the end.
    Cairo().cairo_surface_flush(ctx.surface);
    const kzplat::raster::Box& b = ctx.pixels.bounds;
    const int32_t width = b.right - b.left, height = b.bottom - b.top;
    // The corners may arrive in either order because the y axis is flipped, so the smaller and
    // larger are picked here. Rounding outwards takes in partly covered pixels, and the limits
    // keep the loops inside the surface.
    const int32_t left = std::max(0, static_cast<int32_t>(std::floor(std::min(x0, x1))));
    const int32_t right = std::min(width, static_cast<int32_t>(std::ceil(std::max(x0, x1))));
    const int32_t top = std::max(0, static_cast<int32_t>(std::floor(std::min(y0, y1))));
    const int32_t bottom = std::min(height, static_cast<int32_t>(std::ceil(std::max(y0, y1))));
    for (int32_t y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(ctx.pixels.base + size_t(y) * ctx.pixels.rowBytes);
        for (int32_t x = left; x < right; ++x)
            row[x] &= 0x00FFFFFFu;
    }
    Cairo().cairo_surface_mark_dirty(ctx.surface);
}

// The port still has the pixels the context was made over: a port that went or whose pixels
// were made again (a window that grew) is not drawn into.
bool StillOverThePixels(const CGContext& ctx) {
    // The port is tested first, since it may have been disposed since the context began. Then
    // base, row bytes and bounds must all match; a difference in any of them means the surface no
    // longer describes the port's memory.
    kzplat::raster::Surface now;
    if (!IsValidPort(ctx.port) || !kzplat::ports::PortPixels(ctx.port, now)) return false;
    const auto& was = ctx.pixels;
    return now.base == was.base && now.rowBytes == was.rowBytes &&
           now.bounds.left == was.bounds.left && now.bounds.top == was.bounds.top &&
           now.bounds.right == was.bounds.right && now.bounds.bottom == was.bounds.bottom;
}

} // namespace

extern "C" {

CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void) {
    auto* space = new (std::nothrow) CGColorSpace;
    return space ? Adopt(space) : nullptr;
}

void CGColorSpaceRelease(CGColorSpaceRef space) {
    // A dead reference stops at the first test, so its count is not touched. The other release
    // functions follow the same pattern.
    if (!Checked(space) || --space->references > 0) return;
    Live<CGColorSpace>().erase(space);
    delete space;
}

CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback releaseData) {
    // Null data is accepted with size 0; such a provider is too small for any image CGImageCreate
    // would accept.
    if (!data && size > 0) return nullptr;
    auto* provider = new (std::nothrow)
        CGDataProvider{1, info, static_cast<const uint8_t*>(data), size, releaseData};
    return provider ? Adopt(provider) : nullptr;
}

void CGDataProviderRelease(CGDataProviderRef provider) {
    if (!Checked(provider) || --provider->references > 0) return;
    Live<CGDataProvider>().erase(provider);
    // Called after the provider has left the live set, so a callback that releases the same
    // provider again is refused, and before the delete, since its arguments are read from the
    // provider.
    if (provider->release) provider->release(provider->info, provider->data, provider->size);
    delete provider;
}

CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const CGFloat* decode, bool shouldInterpolate,
                         CGColorRenderingIntent) {
    // A decode array is not applied, so asking for one is refused rather than ignored.
    if (!Checked(space) || !Checked(provider) || decode) return nullptr;
    if (bitsPerComponent != 8 || bitsPerPixel != 32) return nullptr;
    const CGBitmapInfo alpha = bitmapInfo & kCGBitmapAlphaInfoMask;
    const CGBitmapInfo order = bitmapInfo & kCGBitmapByteOrderMask;
    // Relies on the alpha constants being consecutive: the range covers the layouts with four
    // bytes per pixel and shuts out the one without an alpha byte as well as alpha-only.
    if (alpha < kCGImageAlphaPremultipliedLast || alpha > kCGImageAlphaNoneSkipFirst)
        return nullptr;
    if (order != kCGBitmapByteOrderDefault && order != kCGBitmapByteOrder32Big &&
        order != kCGBitmapByteOrder32Little)
        return nullptr;
    // The limit makes the casts to int32_t exact and keeps width * 4 from overflowing below.
    if (width == 0 || height == 0 || width > 32767 || height > 32767) return nullptr;
    // The first test also makes bytesPerRow non-zero for the division, and dividing avoids an
    // overflow in bytesPerRow * height. For 10 by 10 pixels at 40 bytes a row, 399 bytes give 9
    // rows and are refused. The last row must be there in full, padding included.
    if (bytesPerRow < width * 4 || provider->size / bytesPerRow < height) return nullptr;
    CGImage* image = NewImage(int32_t(width), int32_t(height), shouldInterpolate);
    if (!image) return nullptr;
    for (size_t y = 0; y < height; ++y) {
        uint32_t* row = Row(image->surface, int32_t(y));
        const uint8_t* from = provider->data + y * bytesPerRow;
        for (size_t x = 0; x < width; ++x) {
            uint32_t r, g, b, a;
            ReadPixel(from + x * 4, bitmapInfo, &r, &g, &b, &a);
            // The pixels are converted and copied here, so the image does not hold on to the
            // provider, which may be released as soon as this returns.
            row[x] = Premultiplied(r, g, b, a);
        }
    }
    // The rows were written behind cairo's back, and it must be told before it uses the surface.
    Cairo().cairo_surface_mark_dirty(image->surface);
    return image;
}

CGImageRef CGImageRetain(CGImageRef image) {
    // A reference that is not live is handed back uncounted, and null comes back as null.
    if (Checked(image)) ++image->references;
    return image;
}

void CGImageRelease(CGImageRef image) {
    if (!Checked(image) || --image->references > 0) return;
    Live<CGImage>().erase(image);
    Cairo().cairo_surface_destroy(image->surface);
    delete image;
}

size_t CGImageGetWidth(CGImageRef image) {
    return Checked(image) ? size_t(Cairo().cairo_image_surface_get_width(image->surface)) : 0;
}

size_t CGImageGetHeight(CGImageRef image) {
    return Checked(image) ? size_t(Cairo().cairo_image_surface_get_height(image->surface)) : 0;
}

OSStatus CreateCGImageFromPixMaps(PixMapHandle inImage, PixMapHandle inMask, CGImageRef* outImage) {
    if (!outImage) return paramErr;
    *outImage = nullptr;
    kzplat::raster::Surface pixels, mask;
    if (!kzplat::ports::PixMapPixels(inImage, pixels)) return paramErr;
    const kzplat::raster::Box& b = pixels.bounds;
    if (inMask) {
        if (!kzplat::ports::PixMapPixels(inMask, mask)) return paramErr;
        // Only the sizes have to agree. The two maps may have different origins, which the lookup
        // below allows for.
        if (mask.bounds.right - mask.bounds.left != b.right - b.left ||
            mask.bounds.bottom - mask.bounds.top != b.bottom - b.top)
            return paramErr;
    }
    CGImage* image = NewImage(b.right - b.left, b.bottom - b.top, false);
    if (!image) return memFullErr;
    for (int32_t y = b.top; y < b.bottom; ++y) {
        uint32_t* row = Row(image->surface, y - b.top);
        for (int32_t x = b.left; x < b.right; ++x) {
            const uint32_t rgb = pixels.Get(x, y);
            // The mask's darkness becomes the alpha: black is opaque, white clear, and no mask
            // means opaque throughout. With the picture's left at 10 and the mask's at 0, picture
            // x 12 reads mask x 2.
            const uint32_t a =
                inMask
                    ? Darkness(mask.Get(x - b.left + mask.bounds.left, y - b.top + mask.bounds.top))
                    : 255;
            row[x - b.left] = Premultiplied((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, a);
        }
    }
    Cairo().cairo_surface_mark_dirty(image->surface);
    *outImage = image;
    return noErr;
}

OSStatus QDBeginCGContext(CGrafPtr inPort, CGContextRef* outContext) {
    if (!outContext) return paramErr;
    *outContext = nullptr;
    if (!inPort || !IsValidPort(inPort)) return paramErr;
    kzplat::raster::Surface pixels;
    // The RGB24 format takes 32 bits per pixel, so a port of another depth cannot be wrapped.
    if (!kzplat::ports::PortPixels(inPort, pixels) || pixels.depth != 32) return paramErr;
    if (!Cairo().complete) return memFullErr;
    const int32_t width = pixels.bounds.right - pixels.bounds.left;
    const int32_t height = pixels.bounds.bottom - pixels.bounds.top;
    // Copies nothing: drawing lands directly in the port's pixels, which must outlive the
    // surface's use of them.
    cairo_surface_t* surface = Cairo().cairo_image_surface_create_for_data(
        pixels.base, CAIRO_FORMAT_RGB24, width, height, pixels.rowBytes);
    if (Cairo().cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        Cairo().cairo_surface_destroy(surface);
        return memFullErr;
    }
    // Like a surface, a failed context comes back in an error state rather than as null, so its
    // status is tested below.
    cairo_t* cr = Cairo().cairo_create(surface);
    auto* ctx = new (std::nothrow) CGContext{inPort, surface, cr, pixels};
    if (Cairo().cairo_status(cr) != CAIRO_STATUS_SUCCESS || !ctx || !Adopt(ctx)) {
        Cairo().cairo_destroy(cr);
        Cairo().cairo_surface_destroy(surface);
        return memFullErr;
    }
    if (!ClipToPort(*ctx)) { // an unreadable clip draws nothing rather than everywhere
        Cairo().cairo_rectangle(cr, 0, 0, 0, 0);
        Cairo().cairo_clip(cr);
    }
    // The user space: origin at the bottom-left of the port's bounds, y up.
    Rect bounds{};
    GetPortBounds(inPort, &bounds);
    cairo_matrix_t flip;
    // Maps user y to (bounds.bottom - pixels.bounds.top) - y. With a bottom of 100 and a pixel top
    // of 0, user y 0 lands on device row 100 and y 100 on row 0. The port's bounds may differ from
    // those of its pixels, so both are needed.
    Cairo().cairo_matrix_init(&flip, 1, 0, 0, -1, bounds.left - pixels.bounds.left,
                              bounds.bottom - pixels.bounds.top);
    Cairo().cairo_set_matrix(cr, &flip);
    *outContext = ctx;
    return noErr;
}

OSStatus QDEndCGContext(CGrafPtr inPort, CGContextRef* inoutContext) {
    if (!inoutContext) return paramErr;
    CGContext* ctx = Checked(*inoutContext);
    // A context can be ended only with the port it was begun on. On a mismatch it stays live and
    // the caller's reference is left as it was.
    if (!ctx || ctx->port != inPort) return paramErr;
    Live<CGContext>().erase(ctx);
    Cairo().cairo_destroy(ctx->cr);
    Cairo().cairo_surface_destroy(ctx->surface);
    delete ctx;
    *inoutContext = nullptr;
    return noErr;
}

void CGContextSaveGState(CGContextRef c) {
    if (CGContext* ctx = Checked(c)) Cairo().cairo_save(ctx->cr);
}

// Has to pair with an earlier save: cairo puts a context into an error state on an unmatched
// restore, and drawing through it then has no effect.
void CGContextRestoreGState(CGContextRef c) {
    if (CGContext* ctx = Checked(c)) Cairo().cairo_restore(ctx->cr);
}

void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image) {
    CGContext* ctx = Checked(c);
    if (!ctx || !Checked(image) || !StillOverThePixels(*ctx)) return;
    const int32_t iw = Cairo().cairo_image_surface_get_width(image->surface);
    const int32_t ih = Cairo().cairo_image_surface_get_height(image->surface);
    // Written as !(x > 0) so that a NaN size is refused along with zero and negative ones.
    if (!(rect.size.width > 0) || !(rect.size.height > 0)) return;
    cairo_t* cr = ctx->cr;
    Cairo().cairo_save(cr);
    // The image's first row goes at the rectangle's top, which is its larger y.
    Cairo().cairo_translate(cr, rect.origin.x, rect.origin.y + rect.size.height);
    // From here one unit is one image pixel. The negative y scale cancels the context's flip: for
    // a rectangle at y 10, 20 high, and an image of 40 rows, row 0 falls on y 30 and the bottom
    // edge on y 10.
    Cairo().cairo_scale(cr, rect.size.width / iw, -rect.size.height / ih);
    // cairo ties a source to the matrix in force when it is set, so this has to follow the
    // translate and scale.
    Cairo().cairo_set_source_surface(cr, image->surface, 0, 0);
    // The filter belongs to the pattern just made for this source, not to the image, so it has to
    // be chosen for each drawing.
    Cairo().cairo_pattern_set_filter(Cairo().cairo_get_source(cr),
                                     image->interpolate ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    Cairo().cairo_rectangle(cr, 0, 0, iw, ih);
    Cairo().cairo_fill(cr);
    // The corners are turned into device pixels while the image's matrix is still in force; after
    // the restore they would map elsewhere. Two opposite corners are enough because the matrices
    // set here scale and shift but do not rotate.
    double x0 = 0, y0 = 0, x1 = iw, y1 = ih;
    Cairo().cairo_user_to_device(cr, &x0, &y0);
    Cairo().cairo_user_to_device(cr, &x1, &y1);
    Cairo().cairo_restore(cr);
    ClearSpareBytes(*ctx, x0, y0, x1, y1);
}

} // extern "C"
