#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>

#include "pluginhost/DispatchExternCall.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/VIntlConverterData.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

// Packed fields are read by value: a reference to one may be misaligned.
template <typename T> T Value(T v) {
    return v;
}

EngineBlock ClearedBlock() {
    EngineBlock block;
    std::memset(&block, 0, sizeof block);
    block.fError = 77; // cleared on entry
    return block;
}

class Dispatcher : public ::testing::Test {
protected:
    void SetUp() override { CreateIntlManagerRoot(kLanguageNotSet); }
    void TearDown() override { DisposeIntlManagerRoot(); }
};

TEST_F(Dispatcher, ServesTheTablesOfAClassAndTheirRelease) {
    for (int32_t selector : {595, -595}) {
        auto* record =
            reinterpret_cast<ConverterTablesRecord*>(NewPtrClear(sizeof(ConverterTablesRecord)));
        EngineBlock block = ClearedBlock();
        block.fParam1 = 0;
        block.fHandle = reinterpret_cast<PA_Handle>(record);
        DispatchExternCall(selector, &block);
        EXPECT_EQ(+block.fError, 0);
        EXPECT_EQ(+block.fNativeReal, selector < 0 ? 1 : 0);
        VIntlConverterData* c = gIntlManagerRoot->GetConverter(0);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(Value(record->fMacToUnicode), c->GetTable(ConverterTable::MacToUni));
        const int32_t held = c->GetRefCount();
        gIntlManagerRoot->ReleaseConverter(0);

        EngineBlock release = ClearedBlock();
        release.fParam1 = 0;
        DispatchExternCall(selector < 0 ? 596 : -596, &release); // either sign is served
        EXPECT_EQ(+release.fError, 0);
        EXPECT_EQ(c->GetRefCount(), held - 2);
        DisposePtr(reinterpret_cast<Ptr>(record));
    }
}

TEST_F(Dispatcher, TablesOfAnUnknownClassAreAnError) {
    auto* record =
        reinterpret_cast<ConverterTablesRecord*>(NewPtrClear(sizeof(ConverterTablesRecord)));
    for (int32_t cls : {-1, 17, 1000}) {
        EngineBlock block = ClearedBlock();
        block.fParam1 = cls;
        block.fHandle = reinterpret_cast<PA_Handle>(record);
        DispatchExternCall(-595, &block);
        EXPECT_EQ(+block.fError, kErrNoConverterTables) << cls;
    }
    DisposePtr(reinterpret_cast<Ptr>(record));
}

TEST_F(Dispatcher, RecordAddressesThatAreNotLiveBlocksAreRefused) {
    ConverterTablesRecord onStack{};
    Ptr small = NewPtr(4);
    Ptr inside = NewPtr(64);
    Ptr freed = NewPtr(sizeof(ConverterTablesRecord));
    DisposePtr(freed);
    VIntlConverterData* c = gIntlManagerRoot->GetConverter(0);
    const int32_t before = c->GetRefCount();
    for (void* address :
         {static_cast<void*>(&onStack), static_cast<void*>(small), static_cast<void*>(freed),
          static_cast<void*>(inside + 8), static_cast<void*>(nullptr)}) {
        EngineBlock block = ClearedBlock();
        block.fHandle = reinterpret_cast<PA_Handle>(address);
        DispatchExternCall(-595, &block);
        EXPECT_EQ(+block.fError, kErrNoConverterTables) << address;
        EngineBlock event = ClearedBlock();
        event.fHandle = reinterpret_cast<PA_Handle>(address);
        DispatchExternCall(-607, &event);
        EXPECT_EQ(+event.fError, kErrBadRecordAddress);
    }
    EXPECT_EQ(c->GetRefCount(), before); // no reference taken for a refused record
    gIntlManagerRoot->ReleaseConverter(0);
    DisposePtr(small);
    DisposePtr(inside);
}

TEST_F(Dispatcher, CopiesTheLastKeyEvent) {
    EventRecord up{};
    up.what = keyUp;
    up.message = (14u << 8) | 'e';
    up.when = 42;
    up.where = Point{3, 4};
    up.modifiers = 0x0800;
    gIntlManagerRoot->TrackDeadKeys(&up);
    auto* record = reinterpret_cast<EventRecord*>(NewPtrClear(sizeof(EventRecord)));
    EngineBlock block = ClearedBlock();
    block.fHandle = reinterpret_cast<PA_Handle>(record);
    DispatchExternCall(607, &block);
    EXPECT_EQ(+block.fError, 0);
    EXPECT_EQ(Value(record->what), keyUp);
    EXPECT_EQ(Value(record->message), Value(up.message));
    EXPECT_EQ(Value(record->when), 42u);
    EXPECT_EQ(Value(record->where.h), 4);
    EXPECT_EQ(Value(record->modifiers), 0x0800);
    DisposePtr(reinterpret_cast<Ptr>(record));
}

TEST_F(Dispatcher, UnservedSelectorsAnswerMinusOne) {
    for (int32_t selector : {0, 33, 32, 600, 180, 608, -608, 10000, -700}) {
        EngineBlock block = ClearedBlock();
        DispatchExternCall(selector, &block);
        EXPECT_EQ(+block.fError, eER_CallNotImplemented) << selector;
    }
    DispatchExternCall(595, nullptr);
}

TEST(DispatcherWithoutRoot, AnswersErrorsWithoutTouchingRecords) {
    auto* record = reinterpret_cast<EventRecord*>(NewPtrClear(sizeof(EventRecord)));
    EngineBlock block = ClearedBlock();
    block.fHandle = reinterpret_cast<PA_Handle>(record);
    DispatchExternCall(-607, &block);
    EXPECT_EQ(+block.fError, kErrBadRecordAddress);
    EngineBlock tables = ClearedBlock();
    tables.fHandle = reinterpret_cast<PA_Handle>(record);
    DispatchExternCall(-595, &tables);
    EXPECT_EQ(+tables.fError, kErrNoConverterTables);
    EngineBlock release = ClearedBlock();
    DispatchExternCall(596, &release);
    EXPECT_EQ(+release.fError, 0);
    DisposePtr(reinterpret_cast<Ptr>(record));
}

TEST(EngineBlockLayout, KeepsTheFieldOrderWithPointerSizedAddresses) {
    // fHandle, the four call-specific longs and the text's handle are pointer-sized.
    constexpr size_t grow = sizeof(void*) - 4;
    EXPECT_EQ(offsetof(EngineBlock, fTable), 0u);
    EXPECT_EQ(offsetof(EngineBlock, fRecord), 4u);
    EXPECT_EQ(offsetof(EngineBlock, fName), 10u);
    EXPECT_EQ(offsetof(EngineBlock, fHandle), 266u);
    EXPECT_EQ(offsetof(EngineBlock, fError), 270u + grow);
    EXPECT_EQ(offsetof(EngineBlock, fParam1), 272u + grow);
    EXPECT_EQ(offsetof(EngineBlock, fReal), 288u + 5 * grow);
    EXPECT_EQ(offsetof(EngineBlock, fDate), 298u + 5 * grow);
    EXPECT_EQ(offsetof(EngineBlock, fString), 310u + 5 * grow);
    EXPECT_EQ(offsetof(EngineBlock, fText), 392u + 5 * grow);
    EXPECT_EQ(offsetof(EngineBlock, fClearOldVariable), 398u + 6 * grow);
    EXPECT_EQ(offsetof(EngineBlock, fNbSearchLines), 400u + 6 * grow);
    EXPECT_EQ(sizeof(EngineBlock), 402u + 6 * grow);
}

} // namespace
