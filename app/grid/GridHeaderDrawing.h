// What a column header and a grid column ask of the grid view they draw in: the sorted column,
// the last visible column, whether the view is the form editor's, the look whose sort arrow it
// leaves room for, the row colours, the grid lines, the row arrays and the language of the list
// box. The grid view (VGridView) implements these; for a header or a column drawn without one the
// defaults answer a runtime view that is sorted by no column, has no visible column and no row,
// no look (no arrow width), no grid lines, no row arrays, no frame and no language, that is not
// transparent, and whose row colours are the colours given (an unselected text colour that is
// negative: the look's dialog text colour).
#pragma once

#include <cstdint>

#include "drawing/quickdraw/PackedColor.h"
#include "toolbox/core/VValue.h"

class VIntlMgr;
class VLookHandler;
class VPainter;
class VView;

// The colour of grid lines whose colour is negative.
constexpr PackedColor kGridLineDefaultColor = MakePackedColor(0xAAAAAA);

class IGridHeaderView {
public:
    virtual ~IGridHeaderView() = default;
    virtual bool IsSortedColumn(int32_t column) const;
    virtual int32_t LastVisibleColumn();
    virtual bool IsDesignView() const { return false; }
    // The handler whose metrics the header's drawing takes; null: none.
    virtual VLookHandler* GetHeaderLookHandler() { return nullptr; }
    virtual PackedColor RowTextColor(VPainter* painter, bool selected, PackedColor color);
    // The list box's international manager, not retained; null: the default manager. Named as
    // the editor's side names it, so that the grid view answers both with one override.
    virtual VIntlMgr* GetOwnerIntlMgr() { return nullptr; }

    // The column's side.
    virtual PackedColor RowBackColor(VPainter* painter, bool selected, PackedColor color);
    // The frame in which text drawers and editors live; null: none (no text drawn or edited).
    virtual VView* GetGridFrame() { return nullptr; }
    virtual bool IsTransparent() const { return false; }
    virtual int32_t GetViewRowCount() const { return 0; }
    virtual bool ShowsVerticalLines() const { return false; }
    virtual bool ShowsHorizontalLines() const { return false; }
    // Negative: kGridLineDefaultColor.
    virtual PackedColor VerticalLineColor() const { return PackedColor::kNone; }
    virtual PackedColor HorizontalLineColor() const { return PackedColor::kNone; }
    // The row arrays' entries for a row, colours already converted from palette indexes;
    // false when the view keeps no row arrays or the row has none of its own.
    virtual bool RowArrayBackColor(int32_t row, PackedColor* color);
    virtual bool RowArrayTextColor(int32_t row, PackedColor* color);
    virtual bool RowArrayStyle(int32_t row, int32_t* style);
    // 2 (right) for data kinds 3, 4 and 5, else 1 (left).
    virtual int32_t DefaultAlignmentForDataKind(int32_t dataKind);
    // 2 for value kinds 2 to 7, else 1.
    virtual int32_t DefaultAlignmentForValueKind(VValueKind kind);
    // The cell being edited, and whether an editor box is open over it.
    virtual bool IsEditedCell(int32_t column, int32_t row) const;
    virtual bool HasOpenEditor() const { return false; }
};
