// How the grid view paints its cells: the colours of selected and unselected rows, the
// background fills of the cell and header passes, the grid lines around an edited cell, and
// what the column, header and editor drawing share (string-list titles, default alignments,
// the list box's language).
#include <algorithm>

#include "drawing/painters/VPainter.h"
#include "forms/definitions/LabelReferences.h"
#include "grid/GridLookColors.h"
#include "grid/VGridView.h"
#include "toolbox/core/VShape.h"
#include "toolbox/system/SystemVersion.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

// Version 10.3, from which selected rows take the newer look colours.
constexpr int32_t kLookSelectedBackNew = 62;
constexpr int32_t kLookSelectedBackOld = 30;
constexpr int32_t kLookSelectedTextNew = 61;
constexpr int32_t kLookSelectedTextOld = 28;
constexpr int32_t kLookDefaultText = 63;
constexpr int32_t kLookWindowBackground = 0;
constexpr PackedColor kUnselectedBackDefault = MakePackedColor(0xFFFFFF);

constexpr int32_t kAlignLeft = 1;
constexpr int32_t kAlignRight = 2;

using gridlooks::LookColor;
using gridlooks::NewSelectionLook;

} // namespace

// Selection wins over the row's own colour: a selected row ignores color and takes the look's back
// colour. For an unselected row a negative packed value means that no colour is set, so -1 gives
// the white default, while 0x00FF00 comes back unchanged.
PackedColor VGridView::RowBackColor(VPainter* painter, bool selected, PackedColor color) {
    if (selected)
        return LookColor(painter, NewSelectionLook() ? kLookSelectedBackNew : kLookSelectedBackOld);
    return PackedColorValue(color) < 0 ? kUnselectedBackDefault : color;
}

// Decides in the same order as RowBackColor, but an unset colour falls back to the look's default
// text colour, so the painter is needed for unselected rows too.
PackedColor VGridView::RowTextColor(VPainter* painter, bool selected, PackedColor color) {
    if (selected)
        return LookColor(painter, NewSelectionLook() ? kLookSelectedTextNew : kLookSelectedTextOld);
    return PackedColorValue(color) >= 0 ? color : LookColor(painter, kLookDefaultText);
}

void VGridView::DrawCellGridLines(VPainter& painter, int32_t left, int32_t top, int32_t width,
                                  int32_t height, bool horizontal, bool vertical) {
    // The lines lie on the cell's own last pixels, not on the neighbour's first: left 10 and width
    // 50 put the vertical line at x = 59.
    const int32_t right = left + width - 1;
    const int32_t bottom = top + height - 1;
    auto lineColor = [](PackedColor c) {
        return PackedColorValue(c) < 0 ? kGridLineDefaultColor : c;
    };
    const PackedColor saved = painter.GetLineColor();
    if (vertical) {
        painter.SetLineColor(lineColor(verticalLineColor));
        painter.DrawLine(right, top, right, bottom);
    }
    // Both lines end in the bottom right corner. This one comes second, so its colour is the one
    // that stays there when the two differ.
    if (horizontal) {
        painter.SetLineColor(lineColor(horizontalLineColor));
        painter.DrawLine(left, bottom, right, bottom);
    }
    painter.SetLineColor(saved);
}

// The flags name edges here: bottom asks for the horizontal line and right for the vertical one,
// in the order the other overload takes them.
void VGridView::DrawCellGridLines(VPainter& painter, const VRect& box, bool bottom, bool right) {
    DrawCellGridLines(painter, box.GetLeft(), box.GetTop(), box.GetWidth(), box.GetHeight(), bottom,
                      right);
}

void VGridView::BeginCellsPass(VPainter& painter, const VRegion*, VSplittedPane*, int32_t x,
                               int32_t y, int32_t width, int32_t height, int16_t, bool) {
    // A transparent list box shows what lies behind it.
    if (VFrame::IsTransparent()) return;
    painter.SetBackColorFromLook(kLookWindowBackground);
    painter.EraseRect(x, y, width, height);
}

void VGridView::BeginColumnHeaderPass(VPainter& painter, const VRegion*, VSplittedPane*, int32_t x,
                                      int32_t y, int32_t width, int32_t height, int16_t, bool) {
    // There is no transparency test as in BeginCellsPass: the header area is erased even when the
    // list box is transparent.
    painter.SetBackColorFromLook(kLookWindowBackground);
    painter.EraseRect(x, y, width, height);
}

void VGridView::ResolveLabel(VString& text) {
    // The length is tested before the first character is read. Returning here also spares ordinary
    // titles the trip through a 255-byte Mac string, which could shorten them or lose characters
    // outside that character set.
    if (text.GetLength() == 0 || text.GetUniChar(1) != ':') return;
    Str255 p = {0};
    text.ToPString(p, 255, kCharSetMac);
    ResolveIndexedStringReference(p);
    text.FromMacPString(p);
}

int32_t VGridView::DefaultAlignmentForDataKind(int32_t dataKind) {
    return dataKind >= 3 && dataKind <= 5 ? kAlignRight : kAlignLeft;
}

int32_t VGridView::DefaultAlignmentForValueKind(VValueKind kind, int32_t language) {
    const auto k = static_cast<int32_t>(kind);
    if (k >= 2 && k <= 7) return kAlignRight;
    // Text follows the reading direction, so the same string column is right-aligned under a
    // right-to-left language and left-aligned otherwise. Kinds 2 to 7 have already gone right
    // whatever the language.
    if (kind == VValueKind::String && IsRightToLeftLanguage(language)) return kAlignRight;
    return kAlignLeft;
}

int32_t VGridView::DefaultAlignmentForValueKind(VValueKind kind) {
    return DefaultAlignmentForValueKind(kind, GetOwnerLanguage());
}
