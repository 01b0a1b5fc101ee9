// The call of a form's plug-in area, and the choice lists as the form layer sees them without
// the lists of the dialogs.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <vector>

#include "FormContextTestSupport.h"
#include "forms/definitions/RuntimeRecords.h"
#include "forms/execution/ChoiceLists.h"
#include "forms/execution/EntryValues.h"
#include "shell/globals/ShellServices.h"
#include "shell/processes/ProcessRecords.h"
#include "toolbox/core/Ref32.h"

namespace {

// An area that asks for a redraw while it is called (when told to), noting what the process
// record says during the call.
class AskingArea : public IShellPluginHost {
public:
    // Runs in place of a real area. It notes what the process record shows at that moment, since
    // the caller puts the old state back afterwards. The 7 written into the event lets the test
    // see that the event's reply comes back to the caller.
    void CallPluginAreaEvent(Handle area, EventRecord* event, int16_t kind) override {
        ++calls;
        kinds.push_back(kind);
        heardArea = gCurrentProcessRecord->currentAreaObject == ToRef32(area);
        inCall = gCurrentProcessRecord->areaCallFlag;
        event->message = 7;
        if (asks) RequestAreaRedraw();
    }
    bool asks = false;
    int32_t calls = 0;
    std::vector<int16_t> kinds;
    bool heardArea = false;
    uint8_t inCall = 0;
};

// Swaps in a process record and a plug-in host of the test's own, so flags set by the calls do not
// reach the record that was current before.
class AreaCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fSaved = gCurrentProcessRecord;
        gCurrentProcessRecord = &fProcess;
        SetShellPluginHost(&fArea);
    }
    void TearDown() override {
        SetShellPluginHost(nullptr);
        gCurrentProcessRecord = fSaved;
    }
    taskuser fProcess;
    taskuser* fSaved = nullptr;
    AskingArea fArea;
};

// The call must make the area current and set areaCallFlag while it runs, then restore both. The
// return value tells whether a redraw took place, which needs a request and a form context
// together.
TEST_F(AreaCallsTest, AnAreaThatAsksDuringTheCallRedrawsItsFormOnce) {
    formcontexts::TestContext context;
    FormRecordHandle area = NewActiveObjectRecord();
    ASSERT_NE(nullptr, area);
    // Stands for an area that was already current when the call was made. Its reference must be
    // back after every row, which a null reference would show less clearly.
    FormRecordHandle outer = NewActiveObjectRecord();
    fProcess.currentAreaObject = ToRef32(outer);
    fProcess.areaCallFlag = 0;
    struct Row {
        bool asks;
        bool withContext;
        bool redraws;
    };
    const Row rows[] = {
        {true, true, true},   // asked: one redraw, the request cleared
        {false, true, false}, // not asked: none
        {true, false, false}, // no form to redraw: the request stays
    };
    // The rows share one process record, so their order matters. The first must clear its request,
    // or the second would find areaCallFlag2 still set. The row without a context stands last
    // because it leaves that flag at 1.
    for (const Row& row : rows) {
        fArea.asks = row.asks;
        EXPECT_EQ(row.redraws,
                  CallPluginAreaForObject(row.withContext ? &context : nullptr, area, 1));
        EXPECT_TRUE(fArea.heardArea);
        EXPECT_EQ(1, fArea.inCall);
        // The area and the flag the process had are back.
        EXPECT_EQ(ToRef32(outer), fProcess.currentAreaObject);
        EXPECT_EQ(0, fProcess.areaCallFlag);
        EXPECT_EQ(row.asks && !row.withContext ? 1 : 0, fProcess.areaCallFlag2);
        const uint32_t reply = CurrentAreaEvent().message;
        EXPECT_EQ(7u, reply);
    }
    EXPECT_EQ(3, fArea.calls);
    DisposeHandle(reinterpret_cast<Handle>(area));
    DisposeHandle(reinterpret_cast<Handle>(outer));
}

// No dialogs are installed here, so each lookup has to end in a plain "not found". Attaching a
// list and filling an array from one must also return quietly when there is no list.
TEST_F(AreaCallsTest, WithoutTheDialogsNoListIsFoundOrRead) {
    // Starts as true so that the check below proves the call itself sets it to false.
    bool readable = true;
    // The literal is in two parts because "a" is a hex digit and would otherwise be read as part
    // of the length byte.
    EXPECT_FALSE(IsTextInChoiceList(reinterpret_cast<const uint8_t*>("\x01"
                                                                     "a"),
                                    3, &readable));
    EXPECT_FALSE(readable);
    EXPECT_FALSE(IsRealInChoiceList(1.0, 3));
    EXPECT_FALSE(IsRealInChoiceList(1.0, kNoChoiceList));
    FormRecordHandle record = NewActiveObjectRecord();
    ASSERT_NE(nullptr, record);
    RecordAs<ActiveObjectRecord>(record)->displayKind = 24;
    EXPECT_EQ(nullptr, GetHierListOfObject(record));
    AttachChoiceListToObject(record);
    FillArrayFromObjectList(record);
    DisposeHandle(reinterpret_cast<Handle>(record));
}

// The first pair of dots divides the label and later ones stay in the upper part, so "1..2..3"
// gives "1" and "2..3". A missing lower bound is an empty text and still a range. One dot, as in
// "1.5", is no separator.
TEST_F(AreaCallsTest, ARangeLabelSplitsAtItsFirstTwoDots) {
    struct Row {
        const char* label;
        bool range;
        const char* low;
        const char* high;
    };
    const Row rows[] = {
        {"10..20", true, "10", "20"}, {"1..2..3", true, "1", "2..3"}, {"..5", true, "", "5"},
        {"7", false, "", ""},         {"1.5", false, "", ""},
    };
    for (const Row& row : rows) {
        // The two outputs are not initialised, so the rows without a range also prove that both
        // are set to empty texts when the split returns false.
        Str255 label, low, high;
        label[0] = uint8_t(std::strlen(row.label));
        std::memcpy(label + 1, row.label, label[0]);
        EXPECT_EQ(row.range, SplitChoiceRange(label, low, high)) << row.label;
        EXPECT_EQ(row.low, std::string(reinterpret_cast<char*>(low + 1), low[0])) << row.label;
        EXPECT_EQ(row.high, std::string(reinterpret_cast<char*>(high + 1), high[0])) << row.label;
    }
}

// All four combinations are tried. Existing values are kept just when the first flag is set and
// the second is not; the second flag cancels the first.
TEST_F(AreaCallsTest, TheKeepExistingConditionIsTheFirstLoadFlagAlone) {
    struct Row {
        bool first, second, keeps;
    };
    for (const Row& row : {Row{true, false, true}, Row{true, true, false}, Row{false, false, false},
                           Row{false, true, false}}) {
        SetLoadFlags(row.first, row.second);
        EXPECT_EQ(row.keeps, KeepsExistingValues()) << row.first << row.second;
    }
}

} // namespace
