/*
 * Measures and draws the small image in front of a list item's text. Both entry points make the
 * same choice: an icon reference goes to an AIcon, and everything else goes through PictureOf and
 * PictureFrame. When those two find nothing usable, the size stays 0 by 0 and drawing returns
 * without a mark.
 */
#include "dialogs/HierListPictures.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include "dbfiles/PseudoResources.h"
#include "drawing/quickdraw/PortSavers.h"
#include "forms/definitions/AIconList.h"
#include "shell/windows/PaletteColors.h"
#include "shell/windows/WindowHelpers.h"

namespace {

constexpr ResType kPictureType = 0x50494354; // 'PICT'

// The 'PICT' of a picture reference (the caller releases it), null for an icon or nothing.
Handle PictureOf(int32_t reference) {
    // The comparison is signed, so zero and negative references end here too; 0x00020080 passes
    // and splits into high word 2 and id 128.
    if (reference <= 0xFFFF) return nullptr;
    const int16_t id = int16_t(reference & 0xFFFF);
    if ((reference >> 16) == 1) return GetResource(kPictureType, id);
    if ((reference >> 16) == 2) return PseudoGetResource(kPictureType, id, true);
    return nullptr;
}

bool IsIconReference(int32_t reference) {
    return reference > 0 && reference <= 0xFFFF;
}

// A picture's frame: 10 bytes of size and frame at its start.
bool PictureFrame(Handle picture, Rect* frame) {
    if (!picture || !*picture || GetHandleSize(picture) < 10) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(*picture);
    // Joins two bytes high byte first, whatever the host's own order; the frame fills bytes 2 to
    // 9, hence the least size of 10.
    auto word = [&](int at) { return int16_t(uint16_t(p[at] << 8 | p[at + 1])); };
    *frame = Rect{word(2), word(4), word(6), word(8)};
    return true;
}

} // namespace

void GetIconOrPictureSize(int32_t reference, int16_t* height, int16_t* width) {
    *height = *width = 0;
    if (IsIconReference(reference)) {
        if (!GetCurrentIconList()) GetIconList();
        AIcon icon{int16_t(reference)};
        icon.GetSize(width, height);
        return;
    }
    Handle picture = PictureOf(reference);
    Rect frame{};
    if (PictureFrame(picture, &frame)) {
        *height = int16_t(frame.bottom - frame.top);
        *width = int16_t(frame.right - frame.left);
    }
}

void DrawIconOrPicture(int32_t reference, const Rect* rect, bool enabled, bool selected, int16_t) {
    if (!rect) return;
    RGBSaver colours;
    CallNormalizeThemeDrawingState();
    if (IsIconReference(reference)) {
        if (!GetCurrentIconList()) GetIconList();
        AIcon icon{int16_t(reference)};
        if (selected && enabled)
            icon.DrawWithMode(*rect, false, false);
        else
            icon.Draw(*rect, !enabled, false);
        return;
    }
    Handle picture = PictureOf(reference);
    Rect frame{};
    if (!PictureFrame(picture, &frame)) return;
    // Only the corner comes from rect: a frame of 10, 20, 26, 36 drawn at corner 100, 50 fills
    // 100, 50, 116, 66.
    Rect at{rect->top, rect->left, int16_t(rect->top + frame.bottom - frame.top),
            int16_t(rect->left + frame.right - frame.left)};
    DrawPictureNoReserve(reinterpret_cast<PicHandle>(picture), &at);
}
