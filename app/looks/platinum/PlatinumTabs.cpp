// Platinum tab controls: the strip laid out with taller tabs, a black-edged panel, tabs on a
// light gray face with the current one white-edged and in front, and the look's own scroll
// buttons.
#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include <algorithm>
#include <cstdint>

#include "looks/core/LooksServices.h"
#include "looks/core/PenMoves.h"
#include "looks/core/TabStrip.h"
#include "looks/core/VIObj.h"
#include "looks/descriptions/VI_TabInfoBlock.h"
#include "looks/platinum/PlatinumColors.h"
#include "looks/platinum/VI_Handler_Platinum.h"

namespace {

// Framework colour codes.
constexpr int32_t kCodeBlack = 10;
constexpr int32_t kCodeFace = 17;
constexpr int32_t kCodeHighlight = 20;
constexpr int32_t kCodeShadow = 21;
constexpr int32_t kCodeDarkShadow = 22;
constexpr int32_t kCodeButtonText = 26;

// Look colour codes of the tabs and the panel.
constexpr int32_t kLookBlack = -1;
// The negative codes go through GetLookColor, which turns them into gray indexes, for example -3
// into 8 and -5 into 3, while the positive codes above go through the framework setters.
constexpr int32_t kLookShadow = -3;
constexpr int32_t kLookWhite = -4;
constexpr int32_t kLookFace = -5;
constexpr int32_t kLookLight = -6;
// The face of a tab behind the current one.
constexpr int16_t kBackTabGray = 4;

// The Platinum tab is this much taller than its content.
constexpr int16_t kPlatinumTabMargin = 10;

using pen::I16;
using pen::On;
using pen::Seg;

} // namespace

void VI_Handler_Platinum::LayoutTabs(VIObj* object) {
    LayoutTabStrip(object, kPlatinumTabMargin);
}

RgnHandle VI_Handler_Platinum::MakeTabControlClip(VIObj* object) {
    return MakeTabStripClipOf(object, false);
}

void VI_Handler_Platinum::DrawTabControl(VIObj* object) {
    // Layout comes before drawing because DrawTab and DrawScrollButtons below only read the bounds
    // kept in the tab records.
    LayoutTabs(object);
    // The panel and tabs in the look's grays, the look's own scroll buttons.
    class PlatinumTabs final : public TabStripDrawing {
    public:
        // Neither the look nor the object is owned; the instance lives on the stack just for the
        // DrawTabStrip call that ends this method.
        PlatinumTabs(VI_Handler_Platinum& look, VIObj* object) : fLook(look), fObject(object) {}
        void DrawPanel(const Rect& panel) override {
            const int32_t t = panel.top, l = panel.left, b = panel.bottom, r = panel.right;
            LookFore(kLookBlack);
            // Each black edge stops one pixel short of the corners, so the four corner pixels of
            // the panel stay unpainted and it looks slightly rounded.
            Seg(l, t + 1, l, b - 2);
            Seg(l + 1, b - 1, r - 2, b - 1);
            Seg(l + 1, t, r - 2, t);
            Seg(r - 1, b - 2, r - 1, t + 1);
            LookFore(kLookLight);
            Seg(l + 1, b - 2, l + 1, t + 1);
            On(r - 2, t + 1);
            LookFore(kLookShadow);
            // This line starts at the end of the light one and repaints that top right pixel in
            // the shadow gray.
            On(r - 2, b - 2);
            On(l + 2, b - 2);
        }
        RgnHandle MakeStripClip() override { return fLook.MakeTabControlClip(fObject); }
        void DrawTab(VI_TabInfoBlock& tabs, VI_TabItem& item, const FontInfo& font) override {
            const Rect& tab = item.fTabBounds;
            const int32_t u = tab.top, m = tab.left, o = tab.bottom, n = tab.right;
            const bool current = item.fIsCurrent != 0;
            // The sides of the current tab run two pixels further down than the others. With a
            // bottom of 30 they end at row 32 instead of 30.
            const int32_t e = current ? o + 2 : o;
            if (!current) {
                RGBColor back{}, face{};
                GetBackColor(&back);
                GetPlatinumGray(kBackTabGray, &face);
                RGBBackColor(&face);
                // The fill starts two pixels in at the top and left, so the slanted corners are
                // not painted over, and the port's back colour is put back after the erase.
                const Rect inside{I16(u + 2), I16(m + 2), I16(o), I16(n - 1)};
                EraseRect(&inside);
                RGBBackColor(&back);
            }
            LookFore(kLookBlack);
            // The outline runs up the left side, across the top and down the right side with
            // two-pixel slanted corners, and is left open at the bottom.
            Seg(m, e, m, u + 2);
            On(m + 2, u);
            On(n - 3, u);
            On(n - 1, u + 2);
            On(n - 1, e);
            LookFore(current ? kLookWhite : kLookFace);
            Seg(m + 1, e, m + 1, u + 2);
            On(m + 2, u + 2);
            On(m + 2, u + 1);
            On(n - 3, u + 1);
            LookFore(kLookShadow);
            Seg(n - 2, u + 2, n - 2, e);

            Rect content = tab;
            InsetRect(&content, 4, 4);
            int32_t textLeft = content.left;
            if (item.fIcon != 0) {
                LooksResources().DrawIconOrPicture(item.fIcon, content, item.fEnabled != 0, false);
                int16_t height = 0, width = 0;
                LooksResources().GetIconOrPictureSize(item.fIcon, &height, &width);
                // A negative width counts as 0. In a tab whose left is 100, a 16-pixel icon puts
                // the text at 104 + 16 + 2 = 122.
                textLeft += std::max<int16_t>(width, 0) + 2;
            }
            if (!tabs.fLabelsHidden && item.fLabel[0] != 0) {
                fLook.SetForeFromFramework(kCodeButtonText);
                DrawTabLabel(tabs, item, content, textLeft, font);
            }
        }
        void DrawScrollButtons(VI_TabInfoBlock& tabs) override {
            fLook.DrawTabScrollButton(tabs.fScrollForwardBounds, kScrollArrowRight);
            fLook.DrawTabScrollButton(tabs.fScrollBackBounds, kScrollArrowLeft);
        }

    private:
        void LookFore(int32_t code) {
            RGBColor color{};
            // A code that GetLookColor does not know leaves the fore colour as it was.
            if (fLook.GetLookColor(code, &color)) RGBForeColor(&color);
        }
        VI_Handler_Platinum& fLook;
        VIObj* fObject;
    } drawing(*this, object);
    DrawTabStrip(object, drawing);
}

void VI_Handler_Platinum::DrawTabScrollButton(const Rect& rect, int16_t direction) {
    const int32_t top = rect.top, left = rect.left, bottom = rect.bottom, right = rect.right;
    SetBackFromFramework(kCodeFace);
    EraseRect(&rect);
    SetForeFromFramework(kCodeHighlight);
    Seg(left + 1, bottom - 2, left + 1, top + 1);
    On(right - 2, top + 1);
    SetForeFromFramework(kCodeDarkShadow);
    Seg(left, bottom - 1, right - 1, bottom - 1);
    On(right - 1, top);
    // The shadow is drawn after the highlight because both lines share their end pixels at the
    // bottom left and top right, and the shadow has to win there.
    SetForeFromFramework(kCodeShadow);
    Seg(left + 1, bottom - 2, right - 2, bottom - 2);
    On(right - 2, top + 1);
    SetForeFromFramework(kCodeBlack);
    DrawTabScrollArrow(rect, direction);
}

// Draws in the fore colour the caller has set. The arrow is four columns of 7, 5, 3 and 1 pixels
// centred on row cy - 1; in a 16 by 16 button at the origin the right arrow covers columns 6 to 9
// with its tip at (9, 7). The left arrow mirrors it in the same columns, and another direction
// draws nothing.
void VI_Handler_Platinum::DrawTabScrollArrow(const Rect& rect, int16_t direction) {
    const int32_t cx = rect.left + (int32_t(rect.right) - rect.left) / 2;
    const int32_t cy = rect.top + (int32_t(rect.bottom) - rect.top) / 2;
    if (direction == kScrollArrowRight) {
        Seg(cx - 2, cy - 4, cx - 2, cy + 2);
        Seg(cx - 1, cy - 3, cx - 1, cy + 1);
        Seg(cx, cy - 2, cx, cy);
        Seg(cx + 1, cy - 1, cx + 1, cy - 1);
    } else if (direction == kScrollArrowLeft) {
        Seg(cx + 1, cy - 4, cx + 1, cy + 2);
        Seg(cx, cy - 3, cx, cy + 1);
        Seg(cx - 1, cy - 2, cx - 1, cy);
        Seg(cx - 2, cy - 1, cx - 2, cy - 1);
    }
}
