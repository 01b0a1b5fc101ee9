// The list box's runtime object as the form factory makes it on the fixture form: with no view
// maker installed it has no view, and a pending script context handed to it runs the list box's
// own method through the form's event path (the recorded method lines), once, and goes.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <string>
#include <vector>

#include "FormEventFixture.h"
#include "forms/definitions/MethodResources.h"
#include "forms/execution/FormObjectFactory.h"
#include "forms/objects/FrameScripts.h"
#include "forms/objects/VFormGrid.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VPointer.h"

namespace kztest {
namespace {

constexpr int16_t kListBoxMethodId = 3000;

std::string Event(int code) {
    return "method " + std::to_string(kListBoxMethodId) + " event " + std::to_string(code);
}

// A stored method of one plain line.
Bytes OneLineMethod() {
    Bytes b(kMethodHeaderSize, 0);
    b[8] = 0xFF; // -1: one plain line
    b[9] = 0xFF;
    b.push_back(0);
    b.push_back(24);
    Bytes line(24, 0);
    line[3] = 4;
    line[16] = 9;
    line[18] = 1;
    line[19] = 'x';
    b.insert(b.end(), line.begin(), line.end());
    return b;
}

// A list box whose method (a stored one of the structure) hears clicks and events 14, 15 and
// 20, its object made by the factory for page 1 of the opened form.
class ListBoxFrameEvents : public FormObjectsFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(FormObjectsFixture::SetUp());
        AddResource(kMethodResourceKind, kListBoxMethodId, OneLineMethod());
        Open();
        fRecord = reinterpret_cast<FormRecordHandle>(NewHandleClear(kListBoxRecordSize));
        (*fRecord)->type = kListBoxRecordType;
        (*fRecord)->bounds = Rect{60, 10, 160, 300};
        ListBoxRecord* list = RecordAs<ListBoxRecord>(fRecord);
        list->methodId = kListBoxMethodId;
        FormEventMask mask{{0, 0}};
        for (int32_t e : {4, 14, 15, 20})
            mask.Set(e, true);
        list->eventMask = mask;
        VFormObject* object = MakeFormObject(fContext, fRecord, 1);
        fGrid = dynamic_cast<VFormGrid*>(object);
        ASSERT_NE(fGrid, nullptr);
        (*fRecord)->runtimeObject = ToRef32(static_cast<VObject*>(fGrid));
        fTrace.clear();
    }
    void TearDown() override {
        (*fRecord)->runtimeObject = 0;
        delete fGrid;
        DisposeFormRecords(&fRecord, false);
        FormObjectsFixture::TearDown();
    }
    // The context a view hands over for a column: target 1 with the column's method id, 2
    // without one.
    static VFrameScriptContext* ColumnContext(uint8_t event, int16_t columnMethod) {
        PointerBlock block{};
        block.fClass = 1;
        block.fScope = 1;
        std::memcpy(block.uValue.fVariable.fName,
                    "\x06"
                    "aNames",
                    7);
        return new VFrameScriptContext(event, new VKzPointer(block),
                                       columnMethod ? kScriptScopeMethod : kScriptScopeNone,
                                       columnMethod);
    }

    FormRecordHandle fRecord = nullptr;
    VFormGrid* fGrid = nullptr;
};

TEST_F(ListBoxFrameEvents, TheFactorysListBoxIsAFrameObjectWithoutAView) {
    EXPECT_EQ(fGrid->GetContentFrame(), nullptr);
    EXPECT_EQ(fGrid->GetScriptContext(), nullptr);
    EXPECT_EQ(fGrid->CountScriptRefs(), 0);
    EXPECT_EQ(fGrid->GetMethodId(), kListBoxMethodId);
    IFrameOwner* owner = fGrid;
    EXPECT_EQ(owner->DispatchPendingEvent(), 0); // nothing pending: nothing runs
    EXPECT_TRUE(fTrace.empty());
}

TEST_F(ListBoxFrameEvents, APendingContextRunsTheListBoxMethodOnceAndGoes) {
    IFrameOwner* owner = fGrid;
    owner->SetScriptContext(ColumnContext(20, 12));
    owner->DispatchPendingEvent();
    owner->SetScriptContext(ColumnContext(15, 0));
    owner->DispatchPendingEvent();
    const std::vector<std::string> expected = {Event(20), Event(15)};
    EXPECT_EQ(fTrace, expected);
    EXPECT_EQ(owner->GetScriptContext(), nullptr);
    EXPECT_EQ(fGrid->GetEventDepth(), 0);
    int32_t result = -1;
    EXPECT_FALSE(owner->GetScriptResult(12, &result));
    EXPECT_EQ(result, 0);
}

// A double click runs the method as a click when its mask has only clicks; an event the mask
// refuses runs nothing and the context still goes.
TEST_F(ListBoxFrameEvents, TheListBoxsMaskDecidesWhatRuns) {
    fGrid->SetScriptContext(ColumnContext(13, 12));
    fGrid->DispatchPendingEvent();
    fGrid->SetScriptContext(ColumnContext(31, 0));
    fGrid->DispatchPendingEvent();
    const std::vector<std::string> expected = {Event(4)};
    EXPECT_EQ(fTrace, expected);
    EXPECT_EQ(fGrid->GetScriptContext(), nullptr);
}

// A method that reports another event meanwhile: the nested dispatch runs it inside the first.
TEST_F(ListBoxFrameEvents, AnEventReportedWhileTheMethodRunsRunsInsideIt) {
    int reported = 0;
    fOnLine = [&](const MethodContext&) {
        if (reported++ > 0) return;
        fGrid->SetScriptContext(ColumnContext(14, 12));
        fGrid->DispatchPendingEvent();
    };
    fGrid->SetScriptContext(ColumnContext(20, 12));
    fGrid->DispatchPendingEvent();
    const std::vector<std::string> expected = {Event(20), Event(14)};
    EXPECT_EQ(fTrace, expected);
    EXPECT_EQ(fGrid->GetScriptContext(), nullptr);
    EXPECT_EQ(fGrid->GetEventDepth(), 0);
}

} // namespace
} // namespace kztest
