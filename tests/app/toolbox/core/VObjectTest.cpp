/*
 * Checks where VObject memory comes from, how pointers turn into 32-bit references and back, what
 * the default stream operations answer, and how counted references live and die. The counting
 * tests read deaths through an int that the destructor raises, so they can see an object's end
 * without touching freed memory.
 */
#include <gtest/gtest.h>
#include <kzmac/LowAlloc.h>

#include <cstring>

#include "toolbox/core/Ref32.h"
#include "toolbox/core/VObject.h"

namespace {

struct Plain : VObject {
    int value = 7;
};

// The int it points to must outlive the object, since the destructor writes to it.
struct Counted : IRefCountable {
    explicit Counted(int* d) : deaths(d) {}
    ~Counted() override { ++*deaths; }
    int* deaths;
};

TEST(VObject, ObjectsLiveInTheLowArenaAndRoundTripThrough32Bits) {
    Plain* p = new Plain;
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(KzIsLowAddress(p));
    uint32_t ref = ToRef32(p);
    EXPECT_NE(ref, 0u);
    EXPECT_EQ(FromRef32As<Plain>(ref), p);
    EXPECT_EQ(FromRef32As<Plain>(ref)->value, 7);
    delete p;
    int local = 0;
    EXPECT_EQ(ToRef32(&local), 0u); // a stack address has no 32-bit form
    EXPECT_EQ(ToRef32(nullptr), 0u);
    EXPECT_EQ(FromRef32(0), nullptr);
}

TEST(VObject, ZeroSizeAllocationIsAUsableFourByteBlock) {
    // Calls the operators directly, so no constructor or destructor runs and the raw block can be
    // written freely.
    void* p = VObject::operator new(0);
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xAB, 4);
    VObject::operator delete(p);
    VObject::operator delete(nullptr);
}

TEST(VObject, DefaultStreamOperations) {
    Plain p;
    EXPECT_EQ(p.LoadFromStream(nullptr, 0), kErrNotSupported);
    EXPECT_EQ(p.SaveToStream(nullptr, kStreamTagValue), kErrNotSupported);
    // Starts at 99 so that the 0 below must have been written by the call.
    int32_t size = 99;
    EXPECT_EQ(p.GetStreamSize(0, &size), 0);
    EXPECT_EQ(size, 0);
}

TEST(IRefCountable, ReleaseOfTheLastReferenceDestroys) {
    int deaths = 0;
    Counted* c = new Counted(&deaths);
    // A new object starts with one reference, which belongs to its creator.
    EXPECT_EQ(c->GetRefCount(), 1);
    c->Retain();
    c->Release();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(c->GetRefCount(), 1);
    c->Release();
    EXPECT_EQ(deaths, 1);
}

TEST(IRefCountable, AssignCountedReference) {
    int deaths = 0;
    Counted* a = new Counted(&deaths);
    Counted* b = new Counted(&deaths);
    Counted* slot = nullptr;
    // The slot takes a reference of its own beside the creator's, so the count goes from 1 to 2.
    AssignCountedReference(&slot, a);
    EXPECT_EQ(a->GetRefCount(), 2);
    AssignCountedReference(&slot, a); // same object: nothing
    EXPECT_EQ(a->GetRefCount(), 2);
    // Replacing the object gives up the slot's reference to a and takes one to b.
    AssignCountedReference(&slot, b);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(b->GetRefCount(), 2);
    // Without a slot nothing is counted, so a stays at 1.
    AssignCountedReference(static_cast<Counted**>(nullptr), a);
    EXPECT_EQ(a->GetRefCount(), 1);
    AssignCountedReference(&slot, static_cast<Counted*>(nullptr));
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(b->GetRefCount(), 1);
    // The creators' two references are the last ones left, so these calls destroy both objects.
    a->Release();
    b->Release();
    EXPECT_EQ(deaths, 2);
}

} // namespace
