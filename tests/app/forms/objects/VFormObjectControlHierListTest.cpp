// A hierarchical pop-up menu's list on the page: placed at the object's bounds with its font,
// size, colours and enterable flag and kept in the record when the page is shown, placed again
// when the object moves, and let go of when the page is left; nothing for a list row without a
// current row or when the variable names no list.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <vector>

#include "FormObjectTestSupport.h"
#include "forms/definitions/RuntimeRecords.h"
#include "forms/objects/VFormObject_Control.h"
#include "toolbox/core/Ref32.h"

namespace {

using formobjects::RecordHolder;
using formobjects::RecordingContexts;
using formobjects::SetBounds;

constexpr int32_t kExtrasEnterable = 34;

class ListContexts : public RecordingContexts {
public:
    HListRecord* GetHierListOfObject(FormRecordHandle record) override {
        asked.push_back(record);
        return list;
    }
    void HListLayout(HListRecord* l, const HierListPlacement& p) override {
        EXPECT_EQ(l, list);
        placements.push_back(p);
    }
    void HListClearOwner(HListRecord* l, FormRecordHandle record) override {
        EXPECT_EQ(l, list);
        cleared.push_back(record);
    }
    int32_t GetCurrentPage(VFormContext*) override { return 1; }
    HListRecord* list = nullptr;
    std::vector<FormRecordHandle> asked;
    std::vector<HierListPlacement> placements;
    std::vector<FormRecordHandle> cleared;
};

FormRecordHandle HierPopUp() {
    FormRecordHandle r = NewActiveObjectRecord();
    auto* a = RecordAs<ActiveObjectRecord>(r);
    a->displayKind = 24;
    a->fontNumber = 4;
    a->fontSize = 11;
    a->foreColor = MakeFormColor(0x112233);
    a->backColor = MakeFormColor(0x445566);
    SetBounds(r, 10, 20, 30, 140);
    return r;
}

TEST(HierarchicalPopUpTest, TheListTakesThePlaceOfItsObjectAndLetsGoWhenThePageIsLeft) {
    ListContexts contexts;
    // Lists live in the arena, where the record's 32-bit group link reaches them.
    Ptr block = NewPtrClear(16);
    ASSERT_NE(block, nullptr);
    contexts.list = reinterpret_cast<HListRecord*>(block);
    RecordHolder record(HierPopUp());
    VFormObject_Control object(nullptr, record.record, 1);
    Handle extras = object.GetExtendedProperties(true);
    ASSERT_NE(extras, nullptr);
    (*extras)[kExtrasEnterable] = 1;

    object.AttachToPage(false);
    ASSERT_EQ(contexts.placements.size(), 1u);
    const HierListPlacement& p = contexts.placements[0];
    EXPECT_EQ(p.bounds.top, 10);
    EXPECT_EQ(p.bounds.left, 20);
    EXPECT_EQ(p.bounds.bottom, 30);
    EXPECT_EQ(p.bounds.right, 140);
    EXPECT_EQ(p.font, 4);
    EXPECT_EQ(p.size, 11);
    EXPECT_EQ(int32_t(p.foreColor), 0x112233);
    EXPECT_EQ(int32_t(p.backColor), 0x445566);
    EXPECT_TRUE(p.enterable);
    EXPECT_EQ(RecordAs<ActiveObjectRecord>(record.record)->groupLink, ToRef32(block));

    // A move on the page shown places the list at the new bounds.
    const Rect moved{15, 25, 45, 165};
    object.Offset(Rect{10, 20, 30, 140}, moved);
    ASSERT_EQ(contexts.placements.size(), 2u);
    EXPECT_EQ(contexts.placements[1].bounds.top, 15);
    EXPECT_EQ(contexts.placements[1].bounds.right, 165);

    object.DetachFromPage(false);
    ASSERT_EQ(contexts.cleared.size(), 1u);
    EXPECT_EQ(contexts.cleared[0], record.record);
    RecordAs<ActiveObjectRecord>(record.record)->groupLink = 0;
    DisposePtr(block);
}

TEST(HierarchicalPopUpTest, WithoutAListOrACurrentRowNothingIsPlaced) {
    ListContexts contexts;
    RecordHolder record(HierPopUp());
    RecordAs<ActiveObjectRecord>(record.record)->groupLink = 0;
    {
        // No list: nothing placed, the group link left alone, no owner cleared.
        VFormObject_Control object(nullptr, record.record, 1);
        object.AttachToPage(false);
        object.DetachFromPage(false);
        EXPECT_EQ(contexts.asked.size(), 2u);
        EXPECT_TRUE(contexts.placements.empty());
        EXPECT_TRUE(contexts.cleared.empty());
        EXPECT_EQ(RecordAs<ActiveObjectRecord>(record.record)->groupLink, 0u);
    }
    // In the rows of a list without a current row the list is not asked for at all.
    Ptr block = NewPtrClear(16);
    ASSERT_NE(block, nullptr);
    contexts.list = reinterpret_cast<HListRecord*>(block);
    contexts.isList = true;
    contexts.lines.header = 0;
    contexts.lines.detail = 100;
    contexts.lines.breakLine = 100;
    contexts.lines.footer = 100;
    contexts.asked.clear();
    {
        VFormObject_Control object(nullptr, record.record, 1);
        object.AttachToPage(false);
        object.DetachFromPage(false);
    }
    EXPECT_TRUE(contexts.asked.empty());
    EXPECT_TRUE(contexts.placements.empty());
    EXPECT_TRUE(contexts.cleared.empty());
    DisposePtr(block);
}

} // namespace
