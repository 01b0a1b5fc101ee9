/*
 * Keeps one current cursor image and answers which stock image it equals. The arrow and the copy
 * arrow are built from bit tables with their words stored big-endian, the same layout that a
 * cursor resource has, so built and loaded images can be mixed and compared byte by byte.
 * SetThemeCursor, SetCursor, InitCursor and Reset replace the shared image; CurrentCursor and the
 * two tests read it. GetCursor merely fetches a record, and the image changes when that record is
 * handed to SetCursor.
 */
#include <kzmac/Appearance.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDCursors.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>
#include <kzmac/Test.h>

#include <cstring>

namespace kzplat {

namespace {

// An arrow pointing up and left, hot spot at its tip; rows and hot spot big-endian.
constexpr uint16_t kArrowData[16] = {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00,
                                     0x7E00, 0x7F00, 0x7F80, 0x7C00, 0x6C00, 0x4600,
                                     0x0600, 0x0300, 0x0300, 0x0000};
constexpr uint16_t kArrowMask[16] = {0xC000, 0xE000, 0xF000, 0xF800, 0xFC00, 0xFE00,
                                     0xFF00, 0xFF80, 0xFFC0, 0xFFE0, 0xFE00, 0xEF00,
                                     0xCF00, 0x0780, 0x0780, 0x0380};
constexpr int16_t kArrowHotSpot = 1;
constexpr ResType kCursorResourceType = 0x43555253; // 'CURS'

Cursor MakeArrow() {
    Cursor arrow;
    for (int row = 0; row < 16; ++row) {
        Store16BE(&arrow.data[row], kArrowData[row]);
        Store16BE(&arrow.mask[row], kArrowMask[row]);
    }
    Store16BE(&arrow.hotSpot.v, kArrowHotSpot);
    Store16BE(&arrow.hotSpot.h, kArrowHotSpot);
    return arrow;
}

// The arrow with a plus below and right of its tip, for drops that copy.
constexpr uint16_t kPlusRows[16] = {0, 0,      0,      0,      0,      0,      0, 0,
                                    0, 0x0008, 0x0008, 0x003E, 0x0008, 0x0008, 0, 0};

Cursor MakeCopyArrow() {
    Cursor copy;
    for (int row = 0; row < 16; ++row) {
        Store16BE(&copy.data[row], static_cast<uint16_t>(kArrowData[row] | kPlusRows[row]));
        // The mask is one pixel larger than the plus on each side: rows 8 to 14 around rows 9 to
        // 13, and 0x007F around 0x003E. Row 11 thus gets data 0x4600 | 0x003E = 0x463E and mask
        // 0xEF00 | 0x007F = 0xEF7F.
        const uint16_t plusMask = (row >= 8 && row <= 14) ? 0x007F : 0;
        Store16BE(&copy.mask[row], static_cast<uint16_t>(kArrowMask[row] | plusMask));
    }
    Store16BE(&copy.hotSpot.v, kArrowHotSpot);
    Store16BE(&copy.hotSpot.h, kArrowHotSpot);
    return copy;
}

Cursor gCurrentCursor = MakeArrow();

} // namespace

namespace cursors {

void Reset() {
    gCurrentCursor = MakeArrow();
}

} // namespace cursors

Cursor CurrentCursor() {
    return gCurrentCursor;
}

// Compares image bytes, so an identical picture set through SetCursor counts as the arrow too.
bool IsArrowCursor() {
    const Cursor arrow = MakeArrow();
    return std::memcmp(&arrow, &gCurrentCursor, sizeof arrow) == 0;
}

bool IsCopyArrowCursor() {
    const Cursor copy = MakeCopyArrow();
    return std::memcmp(&copy, &gCurrentCursor, sizeof copy) == 0;
}

} // namespace kzplat

extern "C" {

OSStatus SetThemeCursor(ThemeCursor inCursor) {
    switch (inCursor) {
    case kThemeArrowCursor:
        kzplat::gCurrentCursor = kzplat::MakeArrow();
        return noErr;
    case kThemeCopyArrowCursor:
        kzplat::gCurrentCursor = kzplat::MakeCopyArrow();
        return noErr;
    default:
        // An unsupported theme cursor leaves the current image as it was.
        return paramErr;
    }
}

CursHandle GetCursor(int16_t cursorID) {
    Handle resource = GetResource(kzplat::kCursorResourceType, cursorID);
    if (!resource) return nullptr;
    // A record shorter than a cursor would be read past its end by SetCursor.
    if (!*resource || GetHandleSize(resource) < static_cast<Size>(sizeof(Cursor))) {
        ReleaseResource(resource);
        return nullptr;
    }
    return reinterpret_cast<CursHandle>(resource);
}

// Copies the image, so the caller's record may go away afterwards; null changes nothing.
void SetCursor(const Cursor* crsr) {
    if (crsr) std::memcpy(&kzplat::gCurrentCursor, crsr, sizeof(Cursor));
}

void InitCursor(void) {
    kzplat::gCurrentCursor = kzplat::MakeArrow();
}

Cursor* GetQDGlobalsArrow(Cursor* arrow) {
    if (arrow) *arrow = kzplat::MakeArrow();
    return arrow;
}

} // extern "C"
