// The mouse wheel over a drop-down list of an open record form: each turn steps the array's
// current element by the wheel's delta, to the last element at most and the first at least, and
// then counts as a click (form event 4); a sideways wheel and the other events are not the
// list's. The steps themselves on a record whose variable holds no array.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>

#include <string>
#include <vector>

#include "FormEventFixture.h"
#include "FormPageTestSupport.h"
#include "PascalStrings.h"
#include "forms/execution/ChoiceLists.h"
#include "forms/execution/VFormWindow.h"
#include "forms/objects/VFormObject_Control.h"
#include "language/LanguageArrays.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "toolbox/core/ValueCell.h"

namespace kztest {
namespace {

const char* const kDropDownForm =
    "form formObjectName=\"Entry\" eventMask=0x00000010,0x00000000\n"
    "page\n"
    "page\n"
    "variable bounds=20,20,40,200 name=\"aFruit\" variableName=\"aFruit\" fontSize=12 "
    "displayKind=26\n"
    "variable bounds=60,20,80,200 name=\"vNote\" variableName=\"vNote\" fontSize=12\n";

constexpr uint16_t kWheel = 39;

class DropDownWheelTest : public FormEventFixture {
protected:
    const char* FormText() const override { return kDropDownForm; }

    void SetUp() override {
        fPage.Start();
        FormEventFixture::SetUp();
        ASSERT_NE(fContext, nullptr);
        fContext->SetWindow(new VFormWindow(fWindow));
        ASSERT_NO_FATAL_FAILURE(MakeActiveWindow(fWindow));
        SetFruits(5, 2);
        Open();
        const std::vector<VFormObject_Control*> objects = Objects();
        ASSERT_EQ(objects.size(), 2u);
        fList = objects[0];
        fNote = objects[1];
        fTrace.clear();
    }
    void TearDown() override {
        FormEventFixture::TearDown();
        DisposeWindowTable();
        fPage.Stop();
    }

    static void SetFruits(int32_t count, int32_t current) {
        ValueCell cell{};
        ASSERT_TRUE(InitEmptyLongArray(cell));
        for (int32_t i = 1; i <= count; ++i)
            ASSERT_TRUE(AppendNumberArrayElement(cell, i * 10));
        cell.uValue.fArray.fCurrent = int16_t(current);
        SetVariableValueByName(kVariableScopeProcess, PStr("aFruit"), &cell);
    }
    static int32_t Current() {
        ValueCell cell{};
        GetVariableValueByName(kVariableScopeProcess, PStr("aFruit"), &cell);
        return cell.uValue.fArray.fCurrent;
    }

    FormPageServices fPage;
    VFormObject_Control* fList = nullptr;
    VFormObject_Control* fNote = nullptr;
};

TEST_F(DropDownWheelTest, TheWheelStepsTheChoiceWithinTheArrayAndCountsAsAClick) {
    struct Row {
        int32_t delta, current;
    };
    // From element 2 of 5.
    for (const Row& row : {Row{1, 3}, Row{2, 5}, Row{1, 5}, Row{-1, 4}, Row{-10, 1}, Row{-1, 1},
                           Row{0, 1}, Row{7, 5}}) {
        SCOPED_TRACE(row.delta);
        fTrace.clear();
        EXPECT_TRUE(fList->HandleEvent(MakeEvent(kWheel, uint32_t(row.delta))));
        EXPECT_EQ(Current(), row.current);
        EXPECT_EQ((std::vector<std::string>{"method 9001 event 4"}), fTrace);
    }
    // A sideways wheel, a key and the wheel over another object leave the choice.
    fTrace.clear();
    EXPECT_FALSE(fList->HandleEvent(MakeEvent(kWheel, uint32_t(-2), shiftKey)));
    EXPECT_FALSE(fList->HandleEvent(MakeEvent(keyDown, 'a')));
    EXPECT_FALSE(fNote->HandleEvent(MakeEvent(kWheel, uint32_t(-2))));
    EXPECT_EQ(Current(), 5);
    EXPECT_TRUE(fTrace.empty());
}

TEST_F(DropDownWheelTest, TheStepsAnswerWhetherTheChoiceMoved) {
    FormRecordHandle list = fList->GetRecord();
    EXPECT_EQ(DropDownStepSetup(list), 5);
    EXPECT_TRUE(DropDownStep(list, 2, 5));
    EXPECT_EQ(Current(), 4);
    EXPECT_FALSE(DropDownStep(list, 0, 5));
    // The step goes no further than the count it is given, and never backwards.
    EXPECT_FALSE(DropDownStep(list, 3, 4));
    EXPECT_FALSE(DropDownStep(list, -1, 5));
    EXPECT_EQ(Current(), 4);
    EXPECT_TRUE(DropDownStepReverse(list, -3));
    EXPECT_EQ(Current(), 1);
    EXPECT_FALSE(DropDownStepReverse(list, -1));
    EXPECT_FALSE(DropDownStepReverse(list, 1));
    // No array: no count, and no step moves anything.
    ValueCell none{};
    none.fType = ValueKind::kReal;
    SetVariableValueByName(kVariableScopeProcess, PStr("aFruit"), &none);
    EXPECT_EQ(DropDownStepSetup(list), 0);
    EXPECT_FALSE(DropDownStep(list, 1, 0));
    EXPECT_FALSE(DropDownStepReverse(list, -1));
    EXPECT_EQ(DropDownStepSetup(fNote->GetRecord()), 0);
    EXPECT_EQ(DropDownStepSetup(nullptr), 0);
}

} // namespace
} // namespace kztest
