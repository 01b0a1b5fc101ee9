// The screen composite: the desktop, the visible windows back to front, each with its chrome
// around its port's pixels, and the menu bar over them, written as a PNG file. Windows keep
// their content alone in their ports; the chrome exists only here.
#include <kzmac/MacWindows.h>
#include <kzmac/Menus.h>
#include <kzmac/QDDevices.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include <algorithm>
#include <vector>

#include "Raster.h"
#include "WindowPorts.h"
#include "WindowState.h"

namespace kzplat {

namespace {

// Draws a picture of the whole screen into a temporary offscreen world and saves it.
// WriteScreenPNG paints the desktop, then for each visible window copies the port's pixels and
// draws the chrome on top, and ends with the menu bar. Pixels are copied straight between
// surfaces, while chrome and text go through QuickDraw calls that act on the current port, so the
// world must be the current port throughout. The helpers leave colour, font and pen position
// changed and set what they need themselves.
constexpr RGBColor kDesktop{0x5A5A, 0x6E6E, 0x8C8C};
constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kActiveBar{0xD0D0, 0xD0D0, 0xD0D0};
constexpr RGBColor kInactiveBar{0xEEEE, 0xEEEE, 0xEEEE};
constexpr RGBColor kDisabledText{0x8080, 0x8080, 0x8080};
constexpr int16_t kTitleFont = 0; // the system font
constexpr int16_t kTitleSize = 12;
constexpr int16_t kSmallTitleSize = 10;
constexpr int16_t kMenuTitleLeft = 10;
constexpr int16_t kMenuTitleGap = 20;
constexpr int16_t kMenuBaseline = 16;

// The window's port pixels over the composite at its content's place, weighed by its alpha.
void CopyContent(WindowRef window, GWorldPtr world, const Rect& content) {
    raster::Surface src, dst;
    // A window or world whose pixels cannot be had is passed over, and its chrome is still drawn.
    if (!ports::PortPixels(GetWindowPort(window), src) ||
        !ports::PortPixels(reinterpret_cast<CGrafPtr>(world), dst))
        return;
    float alpha = 1.0f;
    GetWindowAlpha(window, &alpha);
    // Content and port may differ in size, so the smaller one limits the copy and no pixel outside
    // the port is read.
    const int32_t width =
        std::min<int32_t>(content.right - content.left, src.bounds.right - src.bounds.left);
    const int32_t height =
        std::min<int32_t>(content.bottom - content.top, src.bounds.bottom - src.bounds.top);
    const auto blend = [alpha](uint32_t a, uint32_t b, int shift) {
        const float x = static_cast<float>((a >> shift) & 0xFF);
        const float y = static_cast<float>((b >> shift) & 0xFF);
        // Mixes one 8-bit channel and puts it back in its place; the 0.5 rounds to nearest. At
        // alpha 0.5, 200 over 101 gives 150.5 + 0.5 = 151.
        return static_cast<uint32_t>(x * alpha + y * (1.0f - alpha) + 0.5f) << shift;
    };
    for (int32_t y = 0; y < height; ++y) {
        const int32_t gy = content.top + y;
        // Pixels are written directly, without QuickDraw's clipping, so parts of a window beyond
        // the screen must be skipped by hand here and in the inner loop.
        if (gy < dst.bounds.top || gy >= dst.bounds.bottom) continue;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t gx = content.left + x;
            if (gx < dst.bounds.left || gx >= dst.bounds.right) continue;
            const uint32_t pixel = src.Get(src.bounds.left + x, src.bounds.top + y);
            if (alpha >= 1.0f) {
                dst.Put(gx, gy, pixel);
            } else {
                const uint32_t under = dst.Get(gx, gy);
                dst.Put(gx, gy,
                        blend(pixel, under, 16) | blend(pixel, under, 8) | blend(pixel, under, 0));
            }
        }
    }
}

void Paint(const Rect& r, const RGBColor& color) {
    RGBForeColor(&color);
    PaintRect(&r);
}

void Frame(const Rect& r, const RGBColor& color) {
    RGBForeColor(&color);
    FrameRect(&r);
}

// The grow box: a framed square with two smaller squares, over the content's corner.
void DrawGrowBox(const Rect& content) {
    const Rect box{static_cast<int16_t>(content.bottom - kGrowBoxSize),
                   static_cast<int16_t>(content.right - kGrowBoxSize), content.bottom,
                   content.right};
    Paint(box, kWhite);
    Frame(box, kBlack);
    const Rect big{static_cast<int16_t>(box.top + 4), static_cast<int16_t>(box.left + 4),
                   static_cast<int16_t>(box.bottom - 3), static_cast<int16_t>(box.right - 3)};
    const Rect small{static_cast<int16_t>(box.top + 3), static_cast<int16_t>(box.left + 3),
                     static_cast<int16_t>(box.top + 8), static_cast<int16_t>(box.left + 8)};
    Frame(big, kBlack);
    // Painted after the big square is framed, so the small one, 5 pixels wide, covers the big
    // one's upper left corner.
    Paint(small, kWhite);
    Frame(small, kBlack);
}

void DrawTitle(WindowRef window, const Rect& bar, int16_t size) {
    Str255 title;
    GetWTitle(window, title);
    if (title[0] == 0) return;
    TextFont(kTitleFont);
    TextSize(size);
    FontInfo info{};
    GetFontInfo(&info);
    const int16_t width = StringWidth(title);
    // Centres the title but keeps it clear of the boxes on the left: in a bar from 0 to 300, a
    // title 100 wide starts at 100, and a very wide one starts just past the zoom box.
    const int16_t left = static_cast<int16_t>(std::max<int32_t>(
        bar.left + kZoomBoxLeft + kZoomBoxSize + 4, (int32_t{bar.left} + bar.right - width) / 2));
    // Centres the text's height in the bar: for a bar from 0 to 20 with ascent 12 and descent 3,
    // the baseline is (20 + 12 - 3) / 2 = 14.
    const int16_t baseline =
        static_cast<int16_t>((int32_t{bar.top} + bar.bottom + info.ascent - info.descent) / 2);
    // Cuts a long title off at the bar's edge. DrawChrome opens the clip again afterwards.
    ClipRect(&bar);
    RGBForeColor(&kBlack);
    MoveTo(left, baseline);
    DrawString(title);
}

void DrawChrome(WindowRef window, const Rect& content, const Rect& structure, const Rect& world) {
    const windows::Chrome c = windows::ChromeOf(window);
    const bool active = IsWindowHilited(window);
    WindowAttributes attributes = 0;
    GetWindowAttributes(window, &attributes);
    if (c.framed && (attributes & kWindowResizableAttribute)) DrawGrowBox(content);
    if (c.framed) Frame(structure, kBlack);
    if (c.titleBar == 0) return;
    // A side title bar fills the strip left of the content, any other the strip above it. The
    // lines below then pull it inside the frame, so painting it does not cover the frame.
    Rect bar = c.side ? Rect{structure.top, structure.left, structure.bottom, content.left}
                      : Rect{structure.top, structure.left, content.top, structure.right};
    if (c.framed) InsetRect(&bar, kWindowFrameWidth, 0);
    if (c.framed && !c.side) bar.top = static_cast<int16_t>(bar.top + kWindowFrameWidth);
    if (c.framed && c.side) {
        bar.top = static_cast<int16_t>(bar.top + kWindowFrameWidth);
        bar.bottom = static_cast<int16_t>(bar.bottom - kWindowFrameWidth);
    }
    Paint(bar, active ? kActiveBar : kInactiveBar);
    if (!c.framed) Frame(Rect{structure.top, structure.left, content.top, structure.right}, kBlack);
    // The line between the title bar and the content.
    RGBForeColor(&kBlack);
    if (c.side) {
        MoveTo(static_cast<int16_t>(content.left - 1), bar.top);
        // LineTo draws its end point too, so the line stops one pixel before the bar's edge.
        LineTo(static_cast<int16_t>(content.left - 1), static_cast<int16_t>(bar.bottom - 1));
    } else {
        MoveTo(bar.left, static_cast<int16_t>(content.top - 1));
        LineTo(static_cast<int16_t>(bar.right - 1), static_cast<int16_t>(content.top - 1));
    }
    for (WindowPartCode part :
         {WindowPartCode{inGoAway}, WindowPartCode{inCollapseBox}, WindowPartCode{inZoomOut}}) {
        Rect box{};
        // A box that BoxOf does not give for this window is left out.
        if (!windows::BoxOf(window, part, &box)) continue;
        Paint(box, active ? kWhite : kInactiveBar);
        Frame(box, kBlack);
    }
    if (!c.side)
        DrawTitle(window, bar, c.titleBar == kWindowTitleBarHeight ? kTitleSize : kSmallTitleSize);
    // Undoes the clip set by DrawTitle, which would otherwise cut off the next window's chrome and
    // the menu bar.
    ClipRect(&world);
}

// The menu bar: a white strip with the titles of the root menu's menus, greyed when disabled.
void DrawMenuBarStrip(const Rect& screen) {
    const Rect bar{screen.top, screen.left, static_cast<int16_t>(screen.top + GetMBarHeight()),
                   screen.right};
    Paint(bar, kWhite);
    RGBForeColor(&kBlack);
    MoveTo(bar.left, static_cast<int16_t>(bar.bottom - 1));
    LineTo(static_cast<int16_t>(bar.right - 1), static_cast<int16_t>(bar.bottom - 1));
    MenuRef root = AcquireRootMenu();
    if (!root) return;
    TextFont(kTitleFont);
    TextSize(kTitleSize);
    int32_t h = bar.left + kMenuTitleLeft;
    const uint16_t count = CountMenuItems(root);
    for (MenuItemIndex i = 1; i <= count && h < bar.right; ++i) {
        MenuRef menu = nullptr;
        // Root items with no menu attached take up no room in the bar.
        if (GetMenuItemHierarchicalMenu(root, i, &menu) != noErr || !menu) continue;
        Str255 title;
        GetMenuTitle(menu, title);
        if (title[0] == 0) continue;
        // Item 0 stands for the menu as a whole.
        RGBForeColor(IsMenuItemEnabled(menu, 0) ? &kBlack : &kDisabledText);
        MoveTo(static_cast<int16_t>(h), static_cast<int16_t>(bar.top + kMenuBaseline));
        DrawString(title);
        // A title 30 wide at 10 puts the next one at 10 + 30 + 20 = 60. The loop stops once a
        // title would start beyond the bar.
        h += StringWidth(title) + kMenuTitleGap;
    }
    // Balances AcquireRootMenu, which hands out a counted reference.
    ReleaseMenu(root);
}

} // namespace

OSErr WriteScreenPNG(const char* path) {
    if (!path) return paramErr;
    GDHandle main = GetMainDevice();
    if (!main || !*main) return paramErr;
    const Rect screen = (*main)->gdRect;
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, 32, &screen, nullptr, nullptr, 0) != noErr || !world) return memFullErr;
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    // The caller's port and device are saved here and put back before the world is disposed of, so
    // the current port does not end up pointing at freed memory.
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    PenNormal();
    ClipRect(&screen);
    Paint(screen, kDesktop);
    std::vector<WindowRef> frontToBack;
    try {
        // The walk runs from front to back, so the windows are collected first and then painted in
        // reverse.
        for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w))
            if (IsWindowVisible(w)) frontToBack.push_back(w);
    } catch (...) {
        // If memory runs out, the picture is still written, with the desktop and menu bar but no
        // windows.
        frontToBack.clear();
    }
    for (auto it = frontToBack.rbegin(); it != frontToBack.rend(); ++it) {
        Rect content{}, structure{};
        GetWindowBounds(*it, kWindowContentRgn, &content);
        GetWindowBounds(*it, kWindowStructureRgn, &structure);
        CopyContent(*it, world, content);
        DrawChrome(*it, content, structure, screen);
    }
    DrawMenuBarStrip(screen);
    SetGWorld(savedPort, savedDevice);
    // The world must outlive this call, which reads its pixels; the result is held until the world
    // is disposed of.
    const OSErr err = WritePortPNG(reinterpret_cast<CGrafPtr>(world), path);
    DisposeGWorld(world);
    return err;
}

} // namespace kzplat
