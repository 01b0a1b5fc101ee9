// The handle service with live, null and forged handles, the small-block release, the settings
// words and the compression service, all through the dispatcher.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Test.h>

#include <cstring>

#include "pluginhost/DispatchExternCall.h"
#include "shell/globals/AppSettings.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/SmallBlockHeap.h"

namespace {

template <typename T> T Value(T v) {
    return v;
}

EngineBlock HandleRequest(int32_t operation, Handle h, int32_t param2 = 0) {
    EngineBlock block{};
    block.fParam1 = operation;
    block.fParam2 = param2;
    block.fParam3 = 77;
    block.fHandle = reinterpret_cast<PA_Handle>(h);
    return block;
}

TEST(HandleService, ServesALiveHandle) {
    EngineBlock made = HandleRequest(1, nullptr, 10);
    DispatchExternCall(-434, &made);
    auto h = reinterpret_cast<Handle>(made.fHandle);
    ASSERT_TRUE(kzplat::IsLiveHandle(h));
    EXPECT_EQ(GetHandleSize(h), 10);

    EngineBlock resize = HandleRequest(3, h, 40);
    DispatchExternCall(-434, &resize);
    EXPECT_EQ(resize.fError, 0);
    EngineBlock size = HandleRequest(4, h);
    DispatchExternCall(-434, &size);
    EXPECT_EQ(Value(size.fParam2), 40);

    EngineBlock lock = HandleRequest(5, h);
    DispatchExternCall(-434, &lock);
    EXPECT_EQ(static_cast<uint32_t>(lock.fParam3),
              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(*h)));
    EngineBlock state = HandleRequest(7, h);
    DispatchExternCall(-434, &state);
    EXPECT_NE(Value(state.fParam2) & 0x80, 0);
    EngineBlock unlock = HandleRequest(6, h);
    DispatchExternCall(-434, &unlock);
    EXPECT_EQ(HGetState(h) & 0x80, 0);
    EngineBlock setState = HandleRequest(8, h, 0x180);
    DispatchExternCall(-434, &setState);
    EXPECT_NE(HGetState(h) & 0x80, 0);
    HUnlock(h);

    EngineBlock dispose = HandleRequest(2, h);
    DispatchExternCall(-434, &dispose);
    EXPECT_FALSE(kzplat::IsLiveHandle(h));
}

// A handle that is null, freed or forged counts as none: nothing is done, nothing is read.
TEST(HandleService, NullAndForgedHandlesCountAsNone) {
    Handle live = NewHandle(16);
    Handle freed = NewHandle(8);
    DisposeHandle(freed);
    char onStack[16] = {};
    const Handle forged[] = {nullptr, freed, reinterpret_cast<Handle>(onStack),
                             reinterpret_cast<Handle>(*live),
                             reinterpret_cast<Handle>(uintptr_t{0x12345678})};
    for (Handle h : forged) {
        for (int32_t operation = 2; operation <= 8; ++operation) {
            EngineBlock block = HandleRequest(operation, h, 99);
            DispatchExternCall(-434, &block);
            EXPECT_EQ(block.fError, 0) << operation;
            EXPECT_EQ(Value(block.fParam2), 99) << operation;
            EXPECT_EQ(Value(block.fParam3), operation == 5 ? 0 : 77) << operation;
        }
    }
    EXPECT_TRUE(kzplat::IsLiveHandle(live));
    EXPECT_EQ(GetHandleSize(live), 16);
    DisposeHandle(live);
}

TEST(HandleService, OtherOperationsDoNothing) {
    for (int32_t operation : {0, 9, -1, 1000}) {
        EngineBlock block = HandleRequest(operation, nullptr, 5);
        DispatchExternCall(-434, &block);
        EXPECT_EQ(block.fError, 0);
        EXPECT_EQ(Value(block.fHandle), nullptr);
        EXPECT_EQ(Value(block.fParam2), 5);
    }
}

TEST(SmallBlockService, FreesOnlyTheAllocatorsOwnBlocks) {
    ASSERT_NE(gSmallBlockHeap, nullptr);
    void* own = gSmallBlockHeap->Allocate(24);
    ASSERT_NE(own, nullptr);
    Ptr fixed = NewPtr(24);
    char onStack[32] = {};
    for (void* forged : {static_cast<void*>(fixed), static_cast<void*>(onStack),
                         static_cast<void*>(static_cast<char*>(own) + 4)}) {
        const int32_t before = gSmallBlockHeap->fTotalBytes;
        EngineBlock block{};
        block.fManyToOne = 1;
        block.fHandle = reinterpret_cast<PA_Handle>(forged);
        DispatchExternCall(-433, &block);
        EXPECT_EQ(block.fError, 0);
        EXPECT_EQ(gSmallBlockHeap->fTotalBytes, before);
        EXPECT_EQ(CheckSmallBlockHeap(*gSmallBlockHeap).rule, 0);
    }
    EngineBlock release{};
    release.fManyToOne = 1;
    release.fHandle = reinterpret_cast<PA_Handle>(own);
    DispatchExternCall(-433, &release);
    EXPECT_EQ(Value(release.fHandle), reinterpret_cast<PA_Handle>(gSmallBlockHeap));
    EXPECT_EQ(CheckSmallBlockHeap(*gSmallBlockHeap).rule, 0);
    // Given back: the next block of that size comes from the same place.
    void* again = gSmallBlockHeap->Allocate(24);
    EXPECT_EQ(again, own);
    gSmallBlockHeap->Free(again);
    DisposePtr(fixed);

    EngineBlock clear{};
    clear.fHandle = reinterpret_cast<PA_Handle>(onStack);
    clear.fParam2 = 3;
    DispatchExternCall(-433, &clear);
    EXPECT_EQ(Value(clear.fHandle), reinterpret_cast<PA_Handle>(onStack));
    EXPECT_EQ(Value(clear.fParam2), 3);
}

TEST(SettingsWords, OnlyTheBlocksWordsAreReadAndWritten) {
    ASSERT_TRUE(EnsureAppSettingsBlock());
    struct Row {
        int16_t index;
        bool served;
    };
    for (const Row& row : {Row{-1, false}, Row{0, true}, Row{45, true}, Row{46, false},
                           Row{47, false}, Row{-32768, false}, Row{32767, false}}) {
        EngineBlock set{};
        set.fTable = row.index;
        set.fField = 1234;
        DispatchExternCall(-446, &set);
        EXPECT_EQ(set.fError, 0);
        EngineBlock get{};
        get.fTable = row.index;
        get.fField = -5;
        DispatchExternCall(-445, &get);
        EXPECT_EQ(get.fError, 0);
        EXPECT_EQ(get.fField, row.served ? 1234 : -5) << row.index;
        if (row.served) SetAppSettingsWord(row.index, 0);
    }
    // The words after the block are not the block's: nothing past word 45 changed.
    EXPECT_EQ(GetHandleSize(gAppSettingsBlock), kAppSettingsBlockSize);
}

TEST(CompressionService, AnswersNothingWrittenUntilCompressorsExist) {
    uint8_t source[16] = {1, 2, 3};
    uint8_t destination[16] = {};
    for (uint8_t direction : {0, 1}) {
        for (uintptr_t method : {1u, 2u}) {
            EngineBlock block{};
            block.fManyToOne = direction;
            block.fHandle = reinterpret_cast<PA_Handle>(method);
            block.fLongint = 55;
            block.fParam2 = sizeof source;
            block.fParam4 = sizeof destination;
            DispatchExternCall(-441, &block);
            EXPECT_EQ(Value(block.fLongint), 0);
            EXPECT_EQ(block.fError, 0);
        }
    }
    for (uint8_t b : destination)
        EXPECT_EQ(b, 0);
}

} // namespace

namespace {

void SetWord(int16_t index, int16_t value) {
    EngineBlock set{};
    set.fTable = index;
    set.fField = value;
    DispatchExternCall(-446, &set);
    EXPECT_EQ(set.fError, 0);
}

Rect ContentOf(WindowRef window) {
    Rect content{};
    GetWindowBounds(window, kWindowContentRgn, &content);
    return content;
}

} // namespace

// Words 14 to 17 are the main window's rectangle: writing any of them moves and resizes it.
TEST(SettingsWords, TheWindowWordsMoveAndResizeTheMainWindow) {
    ASSERT_TRUE(EnsureAppSettingsBlock());
    WindowRef saved = gHiddenMainWindow;
    gHiddenMainWindow = kzplat::NewTestWindow(Rect{40, 40, 100, 100});
    SetWord(14, 50);  // top
    SetWord(16, 250); // bottom
    SetWord(17, 430); // right
    SetWord(15, 30);  // left
    Rect content = ContentOf(gHiddenMainWindow);
    EXPECT_EQ(content.top, 50);
    EXPECT_EQ(content.left, 30);
    EXPECT_EQ(content.bottom, 250);
    EXPECT_EQ(content.right, 430);

    // Another word leaves the window alone; an inside-out rectangle moves it, keeping its size.
    SetWord(13, 999);
    EXPECT_EQ(ContentOf(gHiddenMainWindow).right, 430);
    SetWord(17, 10);
    content = ContentOf(gHiddenMainWindow);
    EXPECT_EQ(content.left, 30);
    EXPECT_EQ(content.right - content.left, 400);
    EXPECT_EQ(content.bottom - content.top, 200);

    kzplat::DisposeTestWindow(gHiddenMainWindow);
    // Without a main window the words are only stored.
    gHiddenMainWindow = nullptr;
    SetWord(15, 60);
    EngineBlock get{};
    get.fTable = 15;
    DispatchExternCall(-445, &get);
    EXPECT_EQ(get.fField, 60);
    for (int16_t i = 13; i <= 17; ++i)
        SetAppSettingsWord(i, 0);
    gHiddenMainWindow = saved;
}
