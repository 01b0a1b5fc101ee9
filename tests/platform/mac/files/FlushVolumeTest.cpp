/*
 * An asynchronous volume flush is only queued by PBFlushVolAsync; a later event poll stores its
 * result in the block and then calls the completion. These tests follow that path with completions
 * that append to the shared gDone list, which shows what ran, in which order and with what result.
 * The list outlives a single test, so a test that reads it clears it first. PendingCompletions
 * shows whether blocks are still waiting.
 */
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <vector>

namespace {

struct Completion {
    ParmBlkPtr block;
    OSErr result;
};
std::vector<Completion> gDone;

// Copies the result at the moment of the call, so it shows what the completion itself saw and
// stays readable once the block is gone.
void Record(ParmBlkPtr pb) {
    gDone.push_back({pb, pb->volumeParam.ioResult});
}

void RecordAndFree(ParmBlkPtr pb) {
    Record(pb);
    DisposePtr(reinterpret_cast<Ptr>(pb));
}

TEST(FlushVolume, TheAsynchronousFlushCompletesAtTheNextPoll) {
    gDone.clear();
    ParamBlockRec pb{};
    pb.volumeParam.ioVRefNum = -100;
    pb.volumeParam.ioCompletion = NewIOCompletionUPP(Record);
    ASSERT_EQ(PBFlushVolAsync(&pb), noErr);
    // The value 1 means still in progress, and the poll replaces it.
    EXPECT_EQ(pb.volumeParam.ioResult, 1);
    EXPECT_EQ(kzplat::PendingCompletions(), 1u);
    EXPECT_TRUE(gDone.empty());
    EventRecord e{};
    EXPECT_FALSE(EventAvail(everyEvent, &e));
    ASSERT_EQ(gDone.size(), 1u);
    EXPECT_EQ(gDone[0].block, &pb);
    EXPECT_EQ(gDone[0].result, noErr); // set before the completion runs
    EXPECT_EQ(pb.volumeParam.ioResult, noErr);
    EXPECT_EQ(kzplat::PendingCompletions(), 0u);
    GetNextEvent(everyEvent, &e); // nothing more
    EXPECT_EQ(gDone.size(), 1u);
    DisposeIOCompletionUPP(Record);
}

TEST(FlushVolume, EachPollKindRunsTheCompletions) {
    gDone.clear();
    // An unknown volume such as -77 is still accepted when queued; its nsvErr arrives through
    // ioResult at the poll.
    struct Case {
        int16_t vRefNum;
        OSErr result;
        Boolean (*poll)(EventRecord*);
    } const cases[] = {
        {0, noErr, [](EventRecord* e) { return GetNextEvent(everyEvent, e); }},
        {-100, noErr, [](EventRecord* e) { return WaitNextEvent(everyEvent, e, 0, nullptr); }},
        {-77, nsvErr, [](EventRecord* e) { return EventAvail(everyEvent, e); }},
    };
    for (const Case& c : cases) {
        // A block the completion gives back, as the shell's flush does.
        auto* pb = reinterpret_cast<ParmBlkPtr>(NewPtrClear(sizeof(ParamBlockRec)));
        ASSERT_NE(pb, nullptr);
        pb->volumeParam.ioVRefNum = c.vRefNum;
        pb->volumeParam.ioCompletion = RecordAndFree;
        ASSERT_EQ(PBFlushVolAsync(pb), noErr);
        EventRecord e{};
        c.poll(&e);
        ASSERT_EQ(gDone.size(), 1u) << c.vRefNum;
        // The completion has already disposed of the block, so the check reads the copy in gDone,
        // not pb.
        EXPECT_EQ(gDone[0].result, c.result) << c.vRefNum;
        EXPECT_FALSE(kzplat::IsLivePtr(pb));
        gDone.clear();
    }
    // A null block is refused at once and never joins the queue.
    EXPECT_EQ(PBFlushVolAsync(nullptr), paramErr);
    EXPECT_EQ(kzplat::PendingCompletions(), 0u);
}

TEST(FlushVolume, WithoutACompletionOnlyTheResultIsSet) {
    ParamBlockRec pb{};
    pb.volumeParam.ioVRefNum = -100;
    ASSERT_EQ(PBFlushVolAsync(&pb), noErr);
    EventRecord e{};
    GetNextEvent(everyEvent, &e);
    EXPECT_EQ(pb.volumeParam.ioResult, noErr);
    // The synchronous form answers at once.
    pb.volumeParam.ioVRefNum = -77;
    EXPECT_EQ(PBFlushVolSync(&pb), nsvErr);
    EXPECT_EQ(pb.volumeParam.ioResult, nsvErr);
    EXPECT_EQ(kzplat::PendingCompletions(), 0u);
}

// A completion that starts another flush: the second completes at the poll after.
TEST(FlushVolume, AFlushStartedByACompletionWaitsForTheNextPoll) {
    gDone.clear();
    // Static because a lambda without captures, which converts to the plain function pointer,
    // can't reach a local of the test.
    static ParamBlockRec second{};
    second = ParamBlockRec{};
    second.volumeParam.ioVRefNum = -100;
    second.volumeParam.ioCompletion = Record;
    ParamBlockRec first{};
    first.volumeParam.ioVRefNum = -100;
    first.volumeParam.ioCompletion = [](ParmBlkPtr pb) {
        Record(pb);
        PBFlushVolAsync(&second);
    };
    ASSERT_EQ(PBFlushVolAsync(&first), noErr);
    EventRecord e{};
    GetNextEvent(everyEvent, &e);
    ASSERT_EQ(gDone.size(), 1u);
    // Still 1: the poll that ran the first completion didn't go on to the flush it queued.
    EXPECT_EQ(second.volumeParam.ioResult, 1);
    GetNextEvent(everyEvent, &e);
    ASSERT_EQ(gDone.size(), 2u);
    EXPECT_EQ(gDone[1].block, &second);
}

} // namespace
