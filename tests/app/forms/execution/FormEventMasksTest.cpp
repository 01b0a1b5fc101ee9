// The form event masks: events 0 and 2, the double-click fall-back, a form header's own mask,
// a record's object mask, and the events outside the mask's 64 bits.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include "forms/definitions/RuntimeRecords.h"
#include "forms/execution/FormEventMasks.h"
#include "forms/objects/VFormObject.h"
#include "toolbox/core/Ref32.h"

namespace {

// Starts from two empty words and sets one bit per event; an empty list gives a mask that enables
// nothing.
FormEventMask MaskOf(std::initializer_list<int32_t> events) {
    FormEventMask mask{{0, 0}};
    for (int32_t e : events)
        mask.Set(e, true);
    return mask;
}

// A bare form header with room for one page entry. Its memory is cleared, so its mask is empty
// until a test sets one.
struct Header {
    Header() {
        record = reinterpret_cast<FormRecordHandle>(
            NewHandleClear(kFormHeaderFixedSize + int32_t(sizeof(FormPageEntry))));
        (*record)->type = kFormHeaderRecordType;
    }
    ~Header() { DisposeHandle(reinterpret_cast<Handle>(record)); }
    Header(const Header&) = delete;
    Header& operator=(const Header&) = delete;
    FormRecordHandle record;
};

// An active object record with its runtime object.
struct Variable {
    Variable(int16_t methodId, FormEventMask mask) {
        record = NewActiveObjectRecord();
        RecordAs<ActiveObjectRecord>(record)->methodId = methodId;
        RecordAs<ActiveObjectRecord>(record)->eventMask = mask;
        object = new VFormObject(nullptr, record, 0);
        (*record)->runtimeObject = ToRef32(static_cast<VObject*>(object));
    }
    // The record's reference is cleared first, so that it never points at a deleted object while
    // the record is disposed.
    ~Variable() {
        (*record)->runtimeObject = 0;
        delete object;
        DisposeFormRecords(&record, false);
    }
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;
    FormRecordHandle record;
    VFormObject* object;
};

// One event put to a header, whether it should pass, and the event number that should be reported
// as the one to run.
struct MaskCase {
    int32_t event;
    bool enabled;
    uint8_t run;
};

class FormHeaderMaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(FormHeaderMaskTest, TheFormsMaskDecides) {
    Header header;
    RecordAs<FormHeaderRecord>(header.record)->eventMask = MaskOf({1, 4, 33, 63});
    // No case expects 0xEE, so the check on it proves that the number is written even when the
    // event is refused.
    uint8_t run = 0xEE;
    EXPECT_EQ(IsFormEventEnabled(header.record, GetParam().event, &run), GetParam().enabled);
    EXPECT_EQ(run, GetParam().run);
    EXPECT_EQ(IsFormHeaderEventEnabled(header.record, GetParam().event), GetParam().enabled);
}

// Events 0 and 2 pass without being in the mask. 13 is not in it either, but 4 is, so it passes
// and runs as 4. 3 is refused and reported unchanged. 64 lies past the last bit, and -1 comes back
// as 255 in the unsigned byte.
INSTANTIATE_TEST_SUITE_P(Events, FormHeaderMaskTest,
                         ::testing::Values(MaskCase{0, true, 0}, MaskCase{2, true, 2},
                                           MaskCase{1, true, 1}, MaskCase{3, false, 3},
                                           MaskCase{13, true, 4}, MaskCase{33, true, 33},
                                           MaskCase{63, true, 63}, MaskCase{64, false, 64},
                                           MaskCase{-1, false, 255}));

// With only 4 set, 13 runs as 4; with both set it stays 13; with only 12 set it is refused. The
// last check passes null for callers who want just the answer.
TEST(FormEventMaskTest, ADoubleClickRunsAsAClickOnlyWhenClicksAreEnabled) {
    Variable clicks(5, MaskOf({4}));
    uint8_t run = 0;
    EXPECT_TRUE(IsFormEventEnabled(clicks.record, 13, &run));
    EXPECT_EQ(run, 4);
    Variable both(5, MaskOf({4, 13}));
    EXPECT_TRUE(IsFormEventEnabled(both.record, 13, &run));
    EXPECT_EQ(run, 13);
    Variable none(5, MaskOf({12}));
    EXPECT_FALSE(IsFormEventEnabled(none.record, 13, &run));
    EXPECT_TRUE(IsFormEventEnabled(none.record, 12, nullptr));
}

TEST(FormEventMaskTest, AnObjectWithoutMethodHasNoMask) {
    // All 64 bits are set, so the refusal of event 4 can only come from the method id 0.
    Variable object(0, FormEventMask{{0xFFFFFFFFu, 0xFFFFFFFFu}});
    EXPECT_FALSE(IsFormEventEnabled(object.record, 4, nullptr));
    EXPECT_TRUE(IsFormEventEnabled(object.record, 0, nullptr));
    EXPECT_TRUE(IsFormEventEnabled(object.record, 2, nullptr));
    // A record whose object is not made yet has none either.
    FormRecordHandle bare = NewActiveObjectRecord();
    RecordAs<ActiveObjectRecord>(bare)->methodId = 5;
    RecordAs<ActiveObjectRecord>(bare)->eventMask = MaskOf({4});
    EXPECT_FALSE(IsFormEventEnabled(bare, 4, nullptr));
    DisposeFormRecords(&bare, false);
    EXPECT_FALSE(IsFormEventEnabled(nullptr, 4, nullptr));
    EXPECT_TRUE(IsFormEventEnabled(nullptr, 0, nullptr));
}

// The variable has neither a method nor any mask bit, and event 30 still passes, because this test
// judges header records alone. A null record is refused, except for an event such as 2 that needs
// no mask.
TEST(FormEventMaskTest, TheHeaderTestPassesEveryOtherRecord) {
    Variable object(0, MaskOf({}));
    EXPECT_TRUE(IsFormHeaderEventEnabled(object.record, 30));
    EXPECT_FALSE(IsFormHeaderEventEnabled(nullptr, 30));
    EXPECT_TRUE(IsFormHeaderEventEnabled(nullptr, 2));
}

} // namespace
