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
    LayoutTabs(object);
    // Without a description there is no strip and no panel to draw.
    VI_TabInfoBlock* description = TabDescription(object);
    if (!description) return;
    RgnHandle saved = NewRgn();
    if (!saved) return;
    GetClip(saved);
    auto lookFore = [this](int32_t code) {
        RGBColor color{};
        if (GetLookColor(code, &color)) RGBForeColor(&color);
    };

    const Rect panel = description->fPanelBounds;
    ClipOutFrontTab(*description, saved);
    const int32_t t = panel.top, l = panel.left, b = panel.bottom, r = panel.right;
    lookFore(kLookBlack);
    Seg(l, t + 1, l, b - 2);
    Seg(l + 1, b - 1, r - 2, b - 1);
    Seg(l + 1, t, r - 2, t);
    Seg(r - 1, b - 2, r - 1, t + 1);
    lookFore(kLookLight);
    Seg(l + 1, b - 2, l + 1, t + 1);
    On(r - 2, t + 1);
    lookFore(kLookShadow);
    On(r - 2, b - 2);
    On(l + 2, b - 2);
    SetClip(saved);

    if (UsableTabCount(*description) == 0) {
        DisposeRgn(saved);
        return;
    }
    VI_TabInfoBlock& tabs = *description;
    FontInfo font{};
    GetFontInfo(&font);
    RgnHandle strip = MakeTabControlClip(object);
    RgnHandle own = NewRgn();
    if (strip && own) {
        HLock(tabs.fItems);
        for (int16_t i = tabs.fFirstVisible; i <= tabs.fLastVisible; ++i) {
            VI_TabItem* item = ClipToVisibleTab(tabs, i, strip, own);
            if (!item) break;

            const Rect& tab = item->fTabBounds;
            const int32_t u = tab.top, m = tab.left, o = tab.bottom, n = tab.right;
            const bool current = item->fIsCurrent != 0;
            const int32_t e = current ? o + 2 : o;
            if (!current) {
                RGBColor back{}, face{};
                GetBackColor(&back);
                GetPlatinumGray(kBackTabGray, &face);
                RGBBackColor(&face);
                const Rect inside{I16(u + 2), I16(m + 2), I16(o), I16(n - 1)};
                EraseRect(&inside);
                RGBBackColor(&back);
            }
            lookFore(kLookBlack);
            Seg(m, e, m, u + 2);
            On(m + 2, u);
            On(n - 3, u);
            On(n - 1, u + 2);
            On(n - 1, e);
            lookFore(current ? kLookWhite : kLookFace);
            Seg(m + 1, e, m + 1, u + 2);
            On(m + 2, u + 2);
            On(m + 2, u + 1);
            On(n - 3, u + 1);
            lookFore(kLookShadow);
            Seg(n - 2, u + 2, n - 2, e);

            Rect content = tab;
            InsetRect(&content, 4, 4);
            int32_t textLeft = content.left;
            if (item->fIcon != 0) {
                LooksResources().DrawIconOrPicture(item->fIcon, content, item->fEnabled != 0,
                                                   false);
                int16_t height = 0, width = 0;
                LooksResources().GetIconOrPictureSize(item->fIcon, &height, &width);
                textLeft += std::max<int16_t>(width, 0) + 2;
            }
            if (!tabs.fLabelsHidden && item->fLabel[0] != 0) {
                SetForeFromFramework(kCodeButtonText);
                DrawTabLabel(tabs, *item, content, textLeft, font);
            }
            SetClip(strip);
        }
        SetForeFromFramework(kCodeDarkShadow);
        DrawTabTornEdge(tabs, true);
        SetForeFromFramework(kCodeShadow);
        DrawTabTornEdge(tabs, false);
        HUnlock(tabs.fItems);
    }
    if (own) DisposeRgn(own);
    if (strip) DisposeRgn(strip);
    SetClip(saved);
    DisposeRgn(saved);
    if (tabs.fOverflow) {
        DrawTabScrollButton(tabs.fScrollForwardBounds, kScrollArrowRight);
        DrawTabScrollButton(tabs.fScrollBackBounds, kScrollArrowLeft);
    }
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
    SetForeFromFramework(kCodeShadow);
    Seg(left + 1, bottom - 2, right - 2, bottom - 2);
    On(right - 2, top + 1);
    SetForeFromFramework(kCodeBlack);
    DrawTabScrollArrow(rect, direction);
}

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
