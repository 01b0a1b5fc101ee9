// The description of a tab control: its labels, icons, enabled flags and current tab, read from
// the array variable or the hierarchical list bound to the object, and the layout the looks
// write into it (strip and panel, tab height, visible range, scroll buttons). It lives as long
// as the descriptor that made it (one drawing or one click).
//
// Tabs count from 0. The items sit one after another in fItems, fTabCount of them; without
// memory for them the description has no tabs.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "shell/windows/FormRecords.h"
#include "toolbox/core/VObject.h"
#include "toolbox/core/ValueCell.h"

// The longest label a tab keeps, and the longest label text read before that cut.
constexpr int32_t kTabLabelMax = 79;
constexpr int32_t kTabLabelReadMax = 255;
// Bit of the record's tab flags: only the icons fit, the titles are not drawn.
constexpr int16_t kTabFlagLabelsHidden = 0x02;
// The side of the strip of tabs.
constexpr int16_t kTabStripTop = 0;
constexpr int16_t kTabStripBottom = 1;
constexpr int16_t kTabStripRight = 2;
constexpr int16_t kTabStripLeft = 3;

#pragma pack(push, 2)
struct VI_TabItem {
    uint8_t fLabel[kTabLabelMax + 1]; // length byte and up to 79 characters
    Rect fTabBounds;                  // written by the layout
    // Icon or picture reference: high word 1 an application picture, 2 a structure picture, 0
    // an icon number; 0 none.
    int32_t fIcon;
    uint8_t fEnabled;
    uint8_t fIsCurrent;
    int32_t fTextWidth; // written by the layout
};
#pragma pack(pop)

class VI_TabInfoBlock : public VObject {
public:
    // The tabs of the runtime object's bound variable (an array, or a number naming a live
    // hierarchical list); any other value, or a record that is no active object, gives no tabs.
    explicit VI_TabInfoBlock(FormRecordHandle record);
    // No tabs; fLastVisible -1.
    VI_TabInfoBlock();
    ~VI_TabInfoBlock() override;
    VI_TabInfoBlock(const VI_TabInfoBlock&) = delete;
    VI_TabInfoBlock& operator=(const VI_TabInfoBlock&) = delete;

    // Tabs that have an item in fItems: fTabCount, or fewer when the handle holds fewer items
    // (a count set apart from its items is never trusted past them).
    int16_t StoredItemCount() const;
    // Fills item index (outside 0..StoredItemCount()-1: nothing). A label beginning with ":" names
    // an indexed string and is replaced by it; labels are kept to 79 characters. The icon's size
    // raises the largest icon size. Without items the description has no tabs.
    void SetItem(int16_t index, ConstStr255Param label, bool isCurrent, bool enabled, int32_t icon);
    // The item (valid until the next allocation); -1 is the current item when there is one;
    // null for anything else, also past the items the handle holds.
    VI_TabItem* GetItem(int16_t index);
    // One tab back or forward; false when already at the start or when the last tab shows.
    bool ScrollBack();
    bool ScrollForward();

    int16_t fTabCount = 0;
    int16_t fCurrentTab = 0; // out of range: no tab is current
    int16_t fFirstVisible = 0;
    int16_t fLastVisible = -1;
    uint8_t fLabelsHidden = 0;
    uint8_t fOverflow = 0;
    uint8_t fTabsOnly = 0;
    int16_t fIconTabCount = 0;
    int16_t fTextSize = 0;
    Rect fStripBounds{};
    Rect fPanelBounds{};
    int16_t fStripSide = kTabStripTop;
    int16_t fTabHeight = 0;
    int16_t fMaxIconWidth = 0;
    int16_t fMaxIconHeight = 0;
    Rect fScrollBackBounds{};
    Rect fScrollForwardBounds{};
    VI_TabItem* fDrawnItem = nullptr; // the item being drawn, for title callbacks
    Handle fItems = nullptr;

private:
    // fItems for count tabs; false (no tabs) without memory.
    bool MakeItems(int32_t count);
    void ReadArray(FormRecordHandle record, const ActiveObjectRecord& fields, ValueCell* cell);
    void ReadList(int32_t list);
};
