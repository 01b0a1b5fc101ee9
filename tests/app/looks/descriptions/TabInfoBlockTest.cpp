// Tab descriptions from the array or the hierarchical list bound to a tab control: labels,
// icons, enabled flags from the "_" array, the current tab against the first visible one, and a
// description without memory for its items having no tabs.
#include <gtest/gtest.h>

#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>
#include <vector>

#include "PascalStrings.h"
#include "forms/definitions/RuntimeRecords.h"
#include "looks/core/LooksServices.h"
#include "looks/descriptions/VI_TabInfoBlock.h"

namespace {

using kztest::PascalText;
using kztest::PStr;

// The variables of the form as the form objects would read them: the bound variable is an
// array of labels (or a number naming a list), and its "_" array the enabled flags.
struct FormVariables : ILooksFormObjects {
    // Picks the branch ReadObjectBoundVariable takes. With false it uses only numberKind and
    // number, and leaves the labels and the current element out of the cell.
    bool isArray = true;
    std::vector<std::string> labels;
    // May be shorter than labels; an element without an entry reports icon 0.
    std::vector<int32_t> icons;
    int16_t current = 1;
    ValueKind numberKind = ValueKind::kLongint;
    int32_t number = 0;
    bool hasEnabled = false;
    std::vector<bool> enabled;

    // The result tells an array from a single value, not success from failure: the number case
    // returns false with the cell filled in, so the reader has to look at fType as well.
    bool ReadObjectBoundVariable(FormRecordHandle, ValueCell* cell) override {
        if (!isArray) {
            cell->fType = numberKind;
            if (numberKind == ValueKind::kReal)
                cell->uValue.fReal = number;
            else
                cell->uValue.fLongint = number;
            return false;
        }
        cell->fType = ValueKind::kArrayText;
        cell->uValue.fArray.fNbElements = static_cast<int32_t>(labels.size());
        cell->uValue.fArray.fCurrent = current;
        return true;
    }
    bool ReadObjectEnabledArray(FormRecordHandle, ValueCell* cell) override {
        // False leaves the cell untouched and stands for a form without an "_" array, where the
        // tests expect every tab to be enabled.
        if (!hasEnabled) return false;
        cell->fType = ValueKind::kArrayBoolean;
        cell->uValue.fArray.fNbElements = static_cast<int32_t>(enabled.size());
        return true;
    }
    bool GetBooleanArrayElement(const ValueCell& cell, int32_t element) override {
        // Elements count from 1, and one past the end counts as enabled. With {true}, elements 2
        // and 3 give true, which is why the "short enabled array" case shows no "-".
        if (cell.fType != ValueKind::kArrayBoolean || element > int32_t(enabled.size()))
            return true;
        return enabled[element - 1];
    }
    bool GetObjectArrayElement(FormRecordHandle, int32_t element, ValueCell*, ValueKind* type,
                               const uint8_t** text, int32_t* length, int32_t* icon) override {
        // The text handed out points into the label itself, so labels must not change while it is
        // in use. Its length travels apart from it, which lets a label exceed the 255 characters
        // of a Pascal string.
        if (element < 1 || element > int32_t(labels.size())) return false;
        *type = ValueKind::kText;
        *text = reinterpret_cast<const uint8_t*>(labels[element - 1].data());
        *length = static_cast<int32_t>(labels[element - 1].size());
        *icon = element <= int32_t(icons.size()) ? icons[element - 1] : 0;
        return true;
    }
    void DisposeValueCell(ValueCell* cell) override { cell->fType = ValueKind::kUndefined; }
};

// One live list (number 77), label references and icon sizes.
struct ListsAndIcons : ILooksResources {
    std::vector<LooksHListItem> items;
    int32_t current = 0;
    int updates = 0;

    // Replaces the text in place, so the buffer needs room for the eight characters of "Resolved"
    // and the length byte. Any text other than ":5,2" stays as it is.
    void ResolveIndexedStringReference(uint8_t* text) override {
        if (PascalText(text) == ":5,2") kztest::SetPascal(text, "Resolved");
    }
    bool HListIsValid(int32_t list) override { return list == 77; }
    void HListUpdateRows(int32_t) override { ++updates; }
    // The current item goes out unchecked, so the tests can report item 4 of 3 and see how the tab
    // description settles it.
    bool HListGetInfo(int32_t list, int32_t* count, int32_t* now) override {
        if (list != 77) return false;
        *count = static_cast<int32_t>(items.size());
        *now = current;
        return true;
    }
    bool HListGetItem(int32_t list, int32_t item, LooksHListItem* out) override {
        if (list != 77 || item < 1 || item > int32_t(items.size())) return false;
        *out = items[item - 1];
        return true;
    }
    // The reference itself holds the size: height in the low byte, width in the next. 0x0A10 is 16
    // high and 10 wide.
    void GetIconOrPictureSize(int32_t reference, int16_t* height, int16_t* width) override {
        *height = static_cast<int16_t>(reference & 0xFF);
        *width = static_cast<int16_t>((reference >> 8) & 0xFF);
    }
};

LooksHListItem ListItem(const char* text, bool enabled, int32_t icon) {
    LooksHListItem item{};
    kztest::SetPascal(item.text, text);
    item.enabled = enabled;
    item.icon = icon;
    return item;
}

class TabInfoBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        kzplat::ResetForTest();
        // The tab description is built from the record alone and reaches these two objects through
        // the global services, so they must be installed before a test creates one.
        SetLooksFormObjects(&fVariables);
        SetLooksResources(&fLists);
        fRecord = NewActiveObjectRecord();
        ASSERT_NE(fRecord, nullptr);
        Fields().displayKind = 16;
        Fields().topRow = 1;
        fVariables.labels = {"One", "Two", "Three"};
    }
    void TearDown() override {
        // Uninstalls the services while the fixture still exists, so that no global pointer
        // outlives fVariables and fLists.
        SetLooksFormObjects(nullptr);
        SetLooksResources(nullptr);
        DisposeHandle(reinterpret_cast<Handle>(fRecord));
    }
    // Dereferences the handle at each call, because a relocatable block may move when memory is
    // allocated. The reference should not be kept across such a call.
    ActiveObjectRecord& Fields() { return *reinterpret_cast<ActiveObjectRecord*>(*fRecord); }
    // Writes each tab as its label, "*" if current, "-" if disabled, then a comma; a current,
    // disabled B gives "B*-,". Every index below fTabCount must have a stored item, since the
    // pointer is used unchecked.
    static std::string Labels(VI_TabInfoBlock& tabs) {
        std::string all;
        for (int16_t i = 0; i < tabs.fTabCount; ++i) {
            const VI_TabItem* item = tabs.GetItem(i);
            all += PascalText(item->fLabel);
            all += item->fIsCurrent ? "*" : "";
            all += item->fEnabled ? "" : "-";
            all += ",";
        }
        return all;
    }

    FormVariables fVariables;
    ListsAndIcons fLists;
    FormRecordHandle fRecord = nullptr;
};

TEST_F(TabInfoBlockTest, AnArrayGivesOneTabPerElement) {
    struct Case {
        const char* name;
        int16_t current;
        int16_t firstVisible;
        bool hasEnabled;
        std::vector<bool> enabled;
        // Counted from 0, while current and firstVisible count from 1: current 2 becomes tab 1. A
        // current element outside 1 to 3 falls back to tab 0, and -2 means no current tab.
        int16_t currentTab;
        const char* labels;
    };
    const Case cases[] = {
        {"current 2", 2, 1, false, {}, 1, "One,Two*,Three,"},
        {"current above the count", 5, 1, false, {}, 0, "One*,Two,Three,"},
        {"current 0", 0, 1, false, {}, 0, "One*,Two,Three,"},
        // The current tab lies before the first visible one: no tab is current.
        {"before the first visible", 2, 3, false, {}, -2, "One,Two,Three,"},
        {"second disabled", 1, 1, true, {true, false, true}, 0, "One*,Two-,Three,"},
        {"short enabled array", 1, 1, true, {true}, 0, "One*,Two,Three,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fVariables.current = c.current;
        fVariables.hasEnabled = c.hasEnabled;
        fVariables.enabled = c.enabled;
        Fields().topRow = c.firstVisible;
        VI_TabInfoBlock tabs(fRecord);
        EXPECT_EQ(3, tabs.fTabCount);
        EXPECT_EQ(c.currentTab, tabs.fCurrentTab);
        EXPECT_EQ(c.firstVisible - 1, tabs.fFirstVisible);
        // Construction leaves the last visible tab at -1; the scrolling test therefore sets it by
        // hand.
        EXPECT_EQ(-1, tabs.fLastVisible);
        EXPECT_EQ(c.labels, Labels(tabs));
    }
}

TEST_F(TabInfoBlockTest, LabelsAreResolvedAndCut) {
    // The 300-character label has to be cut before its length goes into a Pascal length byte,
    // where 300 would wrap to 44. The result must be 79 characters, as for the label of 100.
    fVariables.labels = {":5,2", std::string(100, 'x'), std::string(300, 'y'), ""};
    fVariables.icons = {0, 0x0A10, 0, 0x2008};
    Fields().reservedWord0 = kTabFlagLabelsHidden;
    Fields().entryByte = 1;
    VI_TabInfoBlock tabs(fRecord);
    ASSERT_EQ(4, tabs.fTabCount);
    EXPECT_EQ("Resolved", PascalText(tabs.GetItem(0)->fLabel));
    EXPECT_EQ(std::string(79, 'x'), PascalText(tabs.GetItem(1)->fLabel));
    EXPECT_EQ(std::string(79, 'y'), PascalText(tabs.GetItem(2)->fLabel));
    EXPECT_EQ("", PascalText(tabs.GetItem(3)->fLabel));
    EXPECT_EQ(2, tabs.fIconTabCount);
    // The two maxima are taken separately and come from different icons: the width 0x20 from
    // 0x2008, the height 0x10 from 0x0A10. Icon 0 is not counted as an icon.
    EXPECT_EQ(0x20, tabs.fMaxIconWidth);
    EXPECT_EQ(0x10, tabs.fMaxIconHeight);
    EXPECT_TRUE(tabs.fLabelsHidden);
    EXPECT_EQ(1, tabs.fTabsOnly);
    // Index -1 asks for the current tab, here the first. Other negative indexes give nothing.
    EXPECT_EQ(tabs.GetItem(0), tabs.GetItem(-1));
    EXPECT_EQ(nullptr, tabs.GetItem(4));
    EXPECT_EQ(nullptr, tabs.GetItem(-2));
}

TEST_F(TabInfoBlockTest, AHierarchicalListGivesOneTabPerItem) {
    fVariables.isArray = false;
    fVariables.number = 77;
    fLists.items = {ListItem("A", true, 0x0302), ListItem("B", false, 0), ListItem("C", true, 0)};
    for (ValueKind kind : {ValueKind::kLongint, ValueKind::kReal}) {
        // Items count from 1, so 0 and 4 both lie outside the three items and make the first tab
        // current; only 2 selects the second.
        for (int32_t current : {0, 2, 4}) {
            SCOPED_TRACE(std::to_string(int(kind)) + "/" + std::to_string(current));
            fVariables.numberKind = kind;
            fLists.current = current;
            VI_TabInfoBlock tabs(fRecord);
            ASSERT_EQ(3, tabs.fTabCount);
            const int16_t expected = current == 2 ? 1 : 0;
            EXPECT_EQ(expected, tabs.fCurrentTab);
            EXPECT_EQ(expected == 1 ? "A,B*-,C," : "A*,B-,C,", Labels(tabs));
            EXPECT_EQ(1, tabs.fIconTabCount);
            EXPECT_EQ(3, tabs.fMaxIconWidth);
            EXPECT_EQ(2, tabs.fMaxIconHeight);
        }
    }
    // One update for each description built: two kinds of number times three current items.
    EXPECT_EQ(6, fLists.updates);
    // A number that names no live list, and a value of another kind, give no tabs.
    fVariables.number = 78;
    EXPECT_EQ(0, VI_TabInfoBlock(fRecord).fTabCount);
    // List 77 is live again below, so only the kind of the value can be what rejects it.
    fVariables.numberKind = ValueKind::kText;
    fVariables.number = 77;
    EXPECT_EQ(0, VI_TabInfoBlock(fRecord).fTabCount);
    // A list without items.
    fVariables.numberKind = ValueKind::kLongint;
    fLists.items.clear();
    VI_TabInfoBlock empty(fRecord);
    EXPECT_EQ(0, empty.fTabCount);
    EXPECT_EQ(nullptr, empty.GetItem(-1));
}

TEST_F(TabInfoBlockTest, WithoutItemsThereAreNoTabs) {
    VI_TabInfoBlock tabs;
    tabs.fTabCount = 3; // a count without the items to go with it
    tabs.SetItem(1, PStr("Two"), true, true, 0);
    // Storing into a description that has no items resets its count, so a loop up to fTabCount
    // does not run into missing items.
    EXPECT_EQ(0, tabs.fTabCount);
    EXPECT_EQ(nullptr, tabs.GetItem(1));
    // Every allocation failing in turn: the whole description or none at all.
    for (long step = 1;; ++step) {
        SCOPED_TRACE(step);
        kzplat::FailStep(kzplat::StepKind::Allocation, step);
        {
            // The inner scope destroys the description before the failure is switched off for the
            // next round.
            VI_TabInfoBlock failed(fRecord);
            if (failed.fTabCount != 0) {
                EXPECT_EQ(3, failed.fTabCount);
                EXPECT_EQ("One*,Two,Three,", Labels(failed));
            } else {
                EXPECT_EQ(nullptr, failed.fItems);
            }
        }
        const long counted = kzplat::StepsCounted(kzplat::StepKind::Allocation);
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        // Fewer allocations than step means the chosen failure was never reached and this round
        // ran undisturbed. With two allocations, rounds 1 and 2 fail and round 3 ends the loop.
        if (counted < step) break;
    }
}

// A count larger than the items stored (set apart from them) reaches no item past the handle's
// end, for reading, for the current tab or for writing.
TEST_F(TabInfoBlockTest, ItemsPastTheStoredOnesAreNone) {
    VI_TabInfoBlock tabs;
    tabs.fItems = NewHandleClear(static_cast<Size>(2 * sizeof(VI_TabItem)));
    ASSERT_NE(nullptr, tabs.fItems);
    tabs.fTabCount = 40;
    // Only the handle was set by hand, so the 2 comes from its size, not from the count of 40.
    EXPECT_EQ(2, tabs.StoredItemCount());
    tabs.SetItem(1, PStr("Two"), true, true, 0);
    // Index 2 is the first one past the stored items and 39 the last one the count allows. Both
    // writes are dropped, and the handle does not grow to take them.
    tabs.SetItem(2, PStr("Three"), false, true, 0);
    tabs.SetItem(39, PStr("Forty"), false, true, 0);
    EXPECT_EQ(static_cast<Size>(2 * sizeof(VI_TabItem)), GetHandleSize(tabs.fItems));
    ASSERT_NE(nullptr, tabs.GetItem(1));
    EXPECT_EQ(1, tabs.GetItem(1)->fIsCurrent);
    EXPECT_EQ(nullptr, tabs.GetItem(2));
    EXPECT_EQ(nullptr, tabs.GetItem(39));
    // Tab 30 is below the count but past the stored items, so the lookup through -1 is held to the
    // same limit as a direct index.
    tabs.fCurrentTab = 30;
    EXPECT_EQ(nullptr, tabs.GetItem(-1));
    tabs.fCurrentTab = 1;
    EXPECT_EQ(tabs.GetItem(1), tabs.GetItem(-1));
    // The count limits the lookup too: item 1 is still stored, but a count of 1 leaves only index
    // 0.
    tabs.fTabCount = 1;
    EXPECT_EQ(nullptr, tabs.GetItem(1));
}

TEST_F(TabInfoBlockTest, ScrollingStopsAtBothEnds) {
    Fields().topRow = 2;
    VI_TabInfoBlock tabs(fRecord);
    EXPECT_EQ(1, tabs.fFirstVisible);
    EXPECT_TRUE(tabs.ScrollBack());
    EXPECT_FALSE(tabs.ScrollBack());
    EXPECT_EQ(0, tabs.fFirstVisible);
    // With three tabs the last index is 2. A last visible tab of 1 leaves one more to show, so the
    // first visible moves from 0 to 1; at 2 scrolling is refused and the first visible stays at 1.
    tabs.fLastVisible = 1;
    EXPECT_TRUE(tabs.ScrollForward());
    tabs.fLastVisible = 2;
    EXPECT_FALSE(tabs.ScrollForward());
    EXPECT_EQ(1, tabs.fFirstVisible);
}

} // namespace
