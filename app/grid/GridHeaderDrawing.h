// What a column header asks of the grid view it draws in: the sorted column, the last visible
// column, whether the view is the form editor's, the look whose sort arrow it leaves room for,
// the text colour of an unselected row and the language of the list box. The grid view
// implements these; until one stands behind a header the defaults answer a runtime view that is
// sorted by no column, has no visible column, no look (no arrow width) and no language, and
// whose unselected text is the colour given, or the look's dialog text colour when it is
// negative.
#pragma once

#include <cstdint>

#include "drawing/quickdraw/PackedColor.h"

class VIntlMgr;
class VLookHandler;
class VPainter;

class IGridHeaderView {
public:
    virtual ~IGridHeaderView() = default;
    virtual bool IsSortedColumn(int32_t column) const;
    virtual int32_t LastVisibleColumn();
    virtual bool IsDesignView() const { return false; }
    // The handler whose metrics the header's drawing takes; null: none.
    virtual VLookHandler* GetHeaderLookHandler() { return nullptr; }
    virtual PackedColor RowTextColor(VPainter* painter, bool selected, PackedColor color);
    // Null: the default language.
    virtual VIntlMgr* GetOwnerLanguage() { return nullptr; }
};
