#include "toolbox/system/VKzEvent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

EventRecord Rec(uint16_t what, uint32_t message = 0) {
    EventRecord r{};
    r.what = what;
    r.message = message;
    return r;
}

// Counts its deletions, so a test sees when the last reference went.
int gDeleted = 0;
class CountedEvent : public VKzEvent {
public:
    explicit CountedEvent(uint16_t what) : VKzEvent(Rec(what)) {}
    ~CountedEvent() override {
        EXPECT_EQ(GetRefCount(), 1); // the count it had before the last release
        ++gDeleted;
    }
    int32_t Process(int32_t param) override { return param * 2; }
};

class EventQueueTest : public ::testing::Test {
protected:
    void SetUp() override { gDeleted = 0; }
    // Appends and gives the creator's reference to the queue.
    VKzEvent* Add(VKzEventQueue& q, uint16_t what) {
        auto* e = new CountedEvent(what);
        q.Append(e);
        e->Release();
        return e;
    }
};

TEST_F(EventQueueTest, ConstructionNumbersAndCounts) {
    auto* a = new VKzEvent;
    auto* b = new VKzEvent(Rec(keyDown, 'q'));
    EXPECT_EQ(b->GetSerialNumber(), a->GetSerialNumber() + 1);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_FALSE(a->IsHandled());
    EXPECT_EQ(a->GetEventRecord().what, nullEvent);
    EXPECT_EQ(uint32_t(b->GetEventRecord().message), uint32_t{'q'});
    EXPECT_EQ(VKzEvent::Retain(nullptr), 0);
    EXPECT_EQ(VKzEvent::Release(nullptr), 0);
    EXPECT_EQ(a->Retain(), 2);
    EXPECT_EQ(a->Release(), 1);
    EXPECT_EQ(a->Release(), 0);
    EXPECT_EQ(b->Release(), 0);
}

TEST_F(EventQueueTest, DispatchProcessesAndMarksHandled) {
    auto* e = new CountedEvent(mouseDown);
    EXPECT_EQ(e->Dispatch(21), 42);
    EXPECT_TRUE(e->IsHandled());
    auto* plain = new VKzEvent;
    EXPECT_EQ(plain->Dispatch(5), 0);
    e->Release();
    plain->Release();
    EXPECT_EQ(gDeleted, 1);
}

TEST_F(EventQueueTest, HeadsLeaveInAppendOrder) {
    VKzEventQueue q;
    VKzEvent* events[3];
    for (int i = 0; i < 3; ++i)
        events[i] = Add(q, mouseDown);
    EXPECT_EQ(q.GetCount(), 3);
    EXPECT_EQ(events[0]->GetRefCount(), 1); // the queue's
    EXPECT_EQ(q.GetTail(), events[2]);
    for (int i = 0; i < 3; ++i) {
        VKzEvent* e = q.RemoveHead();
        EXPECT_EQ(e, events[i]);
        EXPECT_EQ(e->GetNext(), nullptr);
        EXPECT_EQ(e->GetRefCount(), 1);
        e->Release();
    }
    EXPECT_EQ(q.GetHead(), nullptr);
    EXPECT_EQ(q.GetTail(), nullptr);
    EXPECT_EQ(q.RemoveHead(), nullptr);
    EXPECT_EQ(gDeleted, 3);
}

TEST_F(EventQueueTest, IteratorMatchesAndRemovesFromTheMiddle) {
    VKzEventQueue q;
    VKzEvent* up = Add(q, mouseUp);
    VKzEvent* down = Add(q, mouseDown);
    VKzEvent* key = Add(q, keyDown);
    VKzEventIterator it(&q, mDownMask);
    EXPECT_EQ(it.GetCurrent(), down);
    VKzEvent* taken = it.Remove();
    EXPECT_EQ(taken, down);
    EXPECT_EQ(down->GetRefCount(), 1);
    EXPECT_EQ(it.GetCurrent(), nullptr);
    EXPECT_EQ(it.Remove(), nullptr); // the predecessor is not taken in its place
    EXPECT_EQ(q.GetHead(), up);
    EXPECT_EQ(up->GetNext(), key);
    EXPECT_EQ(q.GetTail(), key);
    EXPECT_EQ(q.GetCount(), 2);
    it.Next();
    EXPECT_EQ(it.GetCurrent(), nullptr);
    it.Next(); // detached
    EXPECT_EQ(it.GetCurrent(), nullptr);
    taken->Release();
    EXPECT_EQ(gDeleted, 1);
}

TEST_F(EventQueueTest, RemovingTheTailMovesIt) {
    VKzEventQueue q;
    VKzEvent* a = Add(q, mouseUp);
    Add(q, keyDown);
    VKzEventIterator it(&q, keyDownMask);
    VKzEvent* tail = it.Remove();
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(q.GetTail(), a);
    VKzEvent* c = Add(q, autoKey);
    EXPECT_EQ(a->GetNext(), c);
    EXPECT_EQ(q.GetTail(), c);
    tail->Release();
}

TEST_F(EventQueueTest, RemovingAtTheHeadRestartsFromTheHead) {
    VKzEventQueue q;
    VKzEvent* first = Add(q, keyDown);
    VKzEvent* second = Add(q, keyDown);
    VKzEventIterator it(&q, keyDownMask);
    VKzEvent* e = it.Remove();
    EXPECT_EQ(e, first);
    EXPECT_EQ(it.GetCurrent(), nullptr);
    it.Next();
    EXPECT_EQ(it.GetCurrent(), second);
    e->Release();
}

TEST_F(EventQueueTest, MasksOverKinds) {
    const struct {
        uint16_t mask;
        std::vector<uint16_t> visited;
    } cases[] = {
        {everyEvent, {mouseDown, kKzHighLevelEventKind, 40, keyUp}},
        {kKzHighLevelEventMaskBit, {kKzHighLevelEventKind}},
        {mDownMask | keyUpMask, {mouseDown, keyUp}},
        {0x7BFF, {mouseDown, keyUp}}, // every low bit but 0x400: neither 23 nor 40
        {0, {}},
    };
    for (const auto& c : cases) {
        VKzEventQueue q;
        for (uint16_t kind :
             {uint16_t(mouseDown), kKzHighLevelEventKind, uint16_t(40), uint16_t(keyUp)})
            Add(q, kind);
        std::vector<uint16_t> seen;
        for (VKzEventIterator it(&q, c.mask); it.GetCurrent(); it.Next())
            seen.push_back(it.GetCurrent()->GetEventRecord().what);
        EXPECT_EQ(seen, c.visited) << c.mask;
    }
}

TEST_F(EventQueueTest, QueuedEventsOutliveTheirCreatorAndQueueReleasesThem) {
    auto* held = new CountedEvent(mouseDown);
    {
        VKzEventQueue q;
        q.Append(held); // creator keeps its reference
        Add(q, keyDown);
        EXPECT_EQ(held->GetRefCount(), 2);
        EXPECT_EQ(held->Release(), 1); // still queued
        held->Retain();
        EXPECT_EQ(gDeleted, 0);
    }
    EXPECT_EQ(gDeleted, 1);            // the key event went with the queue
    EXPECT_EQ(held->GetRefCount(), 1); // held elsewhere, survives
    EXPECT_EQ(held->GetNext(), nullptr);
    held->Release();
    EXPECT_EQ(gDeleted, 2);
}

TEST_F(EventQueueTest, AppendingALinkedEventAgainIsRefused) {
    VKzEventQueue q;
    VKzEvent* a = Add(q, mouseDown);
    VKzEvent* b = Add(q, mouseUp);
    q.Append(a); // would loop the chain
    q.Append(b); // already the tail
    q.Append(nullptr);
    EXPECT_EQ(q.GetCount(), 2);
    EXPECT_EQ(a->GetRefCount(), 1);
}

TEST_F(EventQueueTest, CarbonEventsAreRetainedAndConverted) {
    EventRef ref = nullptr;
    ASSERT_EQ(CreateEvent(nullptr, kEventClassMouse, kEventMouseDown, 1.0, 0, &ref), noErr);
    Point where{20, 10};
    SetEventParameter(ref, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);
    auto* converted = new VKzEvent(ref, nullptr);
    EXPECT_EQ(GetEventRetainCount(ref), 2u);
    EXPECT_EQ(converted->GetEventRecord().what, mouseDown);
    EXPECT_EQ(converted->GetEventRecord().where.h, 10);
    EXPECT_EQ(uint32_t(converted->GetEventRecord().when), 60u);
    const EventRecord given = Rec(keyUp, 7);
    auto* copied = new VKzEvent(ref, &given);
    EXPECT_EQ(copied->GetEventRecord().what, keyUp);
    EXPECT_EQ(GetEventRetainCount(ref), 3u);
    converted->Release();
    copied->Release();
    EXPECT_EQ(GetEventRetainCount(ref), 1u);
    ReleaseEvent(ref);

    EventRef window = nullptr;
    ASSERT_EQ(CreateEvent(nullptr, 0x77696E64 /* 'wind' */, 1, 0, 0, &window), noErr);
    auto* unconverted = new VKzEvent(window, nullptr);
    EventRecord zero{};
    EXPECT_EQ(std::memcmp(&unconverted->GetEventRecord(), &zero, sizeof zero), 0);
    EXPECT_EQ(unconverted->GetCarbonEvent(), window);
    EXPECT_EQ(GetEventRetainCount(window), 2u);
    unconverted->Release();
    ReleaseEvent(window);
}

} // namespace
