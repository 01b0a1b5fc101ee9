/*
 * Builds the description of a tab control from its record and the value bound to it, and hands its
 * items to the looks. The constructor checks the record, reads the bound variable and sends an
 * array to ReadArray or a valid list number to ReadList. Both size fItems through MakeItems and
 * fill it through SetItem, which also gathers the icon totals. The sources count tabs from 1 and
 * the description from 0, so the readers and the constructor subtract one. The object owns fItems
 * and disposes of it in the destructor.
 */
#include "looks/descriptions/VI_TabInfoBlock.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "looks/core/LooksServices.h"
#include "toolbox/core/ValueCell.h"

namespace {

// The record's tab fields, read by value: the first shown tab (1-based), the tab flags and the
// flag byte of the tabs-only panel.
struct TabRecordFields {
    int16_t firstVisible;
    int16_t flags;
    uint8_t tabsOnly;
};

// The null tests must come first, since the type and size tests need a live handle. A block
// shorter than the fixed size is refused before anything reads it as an ActiveObjectRecord.
bool IsActiveObjectRecord(FormRecordHandle record) {
    return record && *record && (*record)->type == 9 &&
           GetHandleSize(reinterpret_cast<Handle>(record)) >= kActiveObjectRecordFixedSize;
}

// Needs a record that passed IsActiveObjectRecord. The copies stay good when a later call moves
// the relocatable block.
TabRecordFields ReadTabFields(FormRecordHandle record) {
    const auto* r = reinterpret_cast<const ActiveObjectRecord*>(*record);
    TabRecordFields fields{};
    fields.firstVisible = r->topRow;
    fields.flags = r->reservedWord0;
    fields.tabsOnly = r->entryByte;
    return fields;
}

// A number cell that may name a hierarchical list: a long integer or a real (a real out of
// the 32-bit range names none).
bool ListReference(const ValueCell& cell, int32_t* list) {
    switch (cell.fType) {
    case ValueKind::kLongint:
        *list = cell.uValue.fLongint;
        return true;
    case ValueKind::kReal: {
        const double r = cell.uValue.fReal;
        // Written as a negated range so that a NaN fails too. 2147483647.5 passes and is truncated
        // to 2147483647, while 2147483648.0 is refused because the cast could not hold it.
        if (!(r >= -2147483648.0 && r < 2147483648.0)) return false;
        *list = static_cast<int32_t>(r);
        return true;
    }
    default:
        return false;
    }
}

void CutTo(uint8_t* text, int32_t max) {
    if (text[0] > max) text[0] = static_cast<uint8_t>(max);
}

} // namespace

VI_TabInfoBlock::VI_TabInfoBlock() = default;

VI_TabInfoBlock::VI_TabInfoBlock(FormRecordHandle record) {
    if (!IsActiveObjectRecord(record)) return;
    ILooksFormObjects& objects = LooksFormObjects();
    ValueCell cell{};
    // If the read leaves the cell as it is, ListReference takes its default case and the
    // description keeps no tabs.
    cell.fType = ValueKind::kUndefined;
    const bool isArray = objects.ReadObjectBoundVariable(record, &cell);
    const TabRecordFields fields = ReadTabFields(record);
    bool described = false;
    int32_t list = 0;
    if (isArray) {
        ReadArray(record, *reinterpret_cast<const ActiveObjectRecord*>(*record), &cell);
        described = true;
    } else if (ListReference(cell, &list) && LooksResources().HListIsValid(list)) {
        ReadList(list);
        described = true;
    }
    // Released only after the readers are done with the cell, and before the early return so that
    // an undescribed object releases it too.
    objects.DisposeValueCell(&cell);
    if (!described) return;
    fLabelsHidden = (fields.flags & kTabFlagLabelsHidden) != 0;
    fTabsOnly = fields.tabsOnly;
    // From 1-based to 0-based: a record value of 3 makes tab 2 the first visible one.
    fFirstVisible = static_cast<int16_t>(fields.firstVisible - 1);
}

VI_TabInfoBlock::~VI_TabInfoBlock() {
    if (fItems) DisposeHandle(fItems);
}

bool VI_TabInfoBlock::MakeItems(int32_t count) {
    // Keeps the count within int16_t: 40000 becomes 32767 and a negative count becomes 0.
    count = std::clamp<int32_t>(count, 0, INT16_MAX);
    fTabCount = static_cast<int16_t>(count);
    // Zero tabs count as success, with fItems left null.
    if (count == 0) return true;
    // Zeroed memory matters when a reader stops early: the items it never reached have an empty
    // label, no icon and are disabled.
    fItems = NewHandleClear(static_cast<Size>(count) * static_cast<Size>(sizeof(VI_TabItem)));
    if (!fItems) fTabCount = 0;
    return fItems != nullptr;
}

void VI_TabInfoBlock::ReadArray(FormRecordHandle record, const ActiveObjectRecord& fields,
                                ValueCell* cell) {
    ILooksFormObjects& objects = LooksFormObjects();
    const int32_t count = cell->uValue.fArray.fNbElements;
    // Copied before MakeItems, whose allocation may move the record and leave the reference stale.
    const int16_t firstVisible = fields.topRow;
    if (!MakeItems(count)) return;
    int32_t current = cell->uValue.fArray.fCurrent;
    if (current < 1 || current > fTabCount) current = 1;
    // A current tab scrolled off the start matches no item. With element 2 current and 3 the first
    // visible, current becomes -1 and fCurrentTab ends as -2, for which GetItem(-1) returns null.
    if (current < firstVisible) current = -1;

    ValueCell enabledCell{};
    enabledCell.fType = ValueKind::kUndefined;
    objects.ReadObjectEnabledArray(record, &enabledCell);
    for (int32_t i = 1; i <= fTabCount; ++i) {
        ValueKind type = ValueKind::kUndefined;
        const uint8_t* text = nullptr;
        int32_t length = 0;
        int32_t icon = 0;
        if (!objects.GetObjectArrayElement(record, i, cell, &type, &text, &length, &icon)) break;
        Str255 label = {0};
        // At most 255 bytes fit behind the length byte of a Str255.
        length = std::clamp<int32_t>(length, 0, kTabLabelReadMax);
        if (text && length > 0) std::memcpy(label + 1, text, static_cast<size_t>(length));
        label[0] = static_cast<uint8_t>(text ? length : 0);
        const bool enabled = objects.GetBooleanArrayElement(enabledCell, i);
        SetItem(static_cast<int16_t>(i - 1), label, i == current, enabled, icon);
    }
    objects.DisposeValueCell(&enabledCell);
    fCurrentTab = static_cast<int16_t>(current - 1);
}

void VI_TabInfoBlock::ReadList(int32_t list) {
    ILooksResources& lists = LooksResources();
    lists.HListUpdateRows(list);
    int32_t count = 0;
    int32_t current = 0;
    if (!lists.HListGetInfo(list, &count, &current)) return;
    if (!MakeItems(count)) return;
    // There is no test against the first visible tab here, so a list with tabs always has a
    // current one.
    if (current < 1 || current > fTabCount) current = 1;
    for (int32_t i = 0; i < fTabCount; ++i) {
        LooksHListItem item{};
        if (!lists.HListGetItem(list, i + 1, &item)) break;
        SetItem(static_cast<int16_t>(i), item.text, i == current - 1, item.enabled, item.icon);
    }
    fCurrentTab = static_cast<int16_t>(current - 1);
}

void VI_TabInfoBlock::SetItem(int16_t index, ConstStr255Param label, bool isCurrent, bool enabled,
                              int32_t icon) {
    if (!fItems) {
        // Without items there are no tabs.
        fTabCount = 0;
        return;
    }
    if (index < 0 || index >= StoredItemCount()) return;
    Str255 text = {0};
    if (label) std::memcpy(text, label, size_t{label[0]} + 1);
    if (text[0] > 0 && text[1] == ':') {
        // The reference is cut before it is resolved and the resulting string is cut again below,
        // since it may be longer than the reference.
        CutTo(text, kTabLabelMax);
        LooksResources().ResolveIndexedStringReference(text);
    }
    CutTo(text, kTabLabelMax);
    HLock(fItems);
    VI_TabItem& item = reinterpret_cast<VI_TabItem*>(*fItems)[index];
    item.fIcon = icon;
    item.fEnabled = enabled;
    item.fIsCurrent = isCurrent;
    // The cut to 79 characters bounds this copy to 80 bytes, the full size of fLabel.
    std::memcpy(item.fLabel, text, size_t{text[0]} + 1);
    HUnlock(fItems);
    int16_t height = 0;
    int16_t width = 0;
    LooksResources().GetIconOrPictureSize(icon, &height, &width);
    fMaxIconWidth = std::max(fMaxIconWidth, width);
    fMaxIconHeight = std::max(fMaxIconHeight, height);
    if (icon != 0) ++fIconTabCount;
}

int16_t VI_TabInfoBlock::StoredItemCount() const {
    if (!fItems || fTabCount <= 0) return 0;
    // With fTabCount at 5 and room for 3 items in the handle, the result is 3.
    const Size held = GetHandleSize(fItems) / static_cast<Size>(sizeof(VI_TabItem));
    return static_cast<int16_t>(std::min<Size>(fTabCount, held));
}

VI_TabItem* VI_TabInfoBlock::GetItem(int16_t index) {
    if (index == -1) index = fCurrentTab;
    if (index < 0 || index >= StoredItemCount()) return nullptr;
    return reinterpret_cast<VI_TabItem*>(*fItems) + index;
}

bool VI_TabInfoBlock::ScrollBack() {
    if (fFirstVisible <= 0) return false;
    --fFirstVisible;
    return true;
}

bool VI_TabInfoBlock::ScrollForward() {
    // fLastVisible comes from the layout and is not moved here. With 5 tabs, scrolling stops once
    // it reaches 4.
    if (fLastVisible >= fTabCount - 1) return false;
    ++fFirstVisible;
    return true;
}
