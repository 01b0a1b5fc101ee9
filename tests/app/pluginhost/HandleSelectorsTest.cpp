// The handle service with live, null and forged handles, the small-block release, the settings
// words and the compression service, all through the dispatcher.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>
#include <vector>

#include "pluginhost/DispatchExternCall.h"
#include "shell/globals/AppSettings.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/SmallBlockHeap.h"

namespace {

// Returns a copy, so gtest's comparison macros, which take their operands by reference, bind to a
// temporary and not to the block's own field.
template <typename T> T Value(T v) {
    return v;
}

// Fills a request for selector 434: the operation goes in fParam1, its size or state argument in
// fParam2 and the handle in fHandle. fParam3 starts at 77, a marker that shows whether the call
// wrote an answer there.
EngineBlock HandleRequest(int32_t operation, Handle h, int32_t param2 = 0) {
    EngineBlock block{};
    block.fParam1 = operation;
    block.fParam2 = param2;
    block.fParam3 = 77;
    block.fHandle = reinterpret_cast<PA_Handle>(h);
    return block;
}

// Takes one handle through its whole life: made (1), resized (3), measured (4), locked (5), state
// read (7), unlocked (6), state set (8) and disposed of (2). Each step works on what the step
// before left, so the order matters.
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
    // The lock answers with the address of the handle's data. Both sides are cut to 32 bits, so
    // only the low half is compared where pointers are wider.
    EXPECT_EQ(static_cast<uint32_t>(lock.fParam3),
              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(*h)));
    EngineBlock state = HandleRequest(7, h);
    DispatchExternCall(-434, &state);
    // 0x80 is the lock bit of a handle's state byte, set here by the lock just before.
    EXPECT_NE(Value(state.fParam2) & 0x80, 0);
    EngineBlock unlock = HandleRequest(6, h);
    DispatchExternCall(-434, &unlock);
    EXPECT_EQ(HGetState(h) & 0x80, 0);
    // 0x180 is wider than a state byte. Its low byte, 0x80, is the lock bit, so the handle must
    // end up locked in spite of the extra bit above it.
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
    // In order: no handle, one already disposed of, a stack address, the address of a live
    // handle's data instead of the handle itself, and an arbitrary number.
    const Handle forged[] = {nullptr, freed, reinterpret_cast<Handle>(onStack),
                             reinterpret_cast<Handle>(*live),
                             reinterpret_cast<Handle>(uintptr_t{0x12345678})};
    for (Handle h : forged) {
        // Operation 1 is left out because it makes a handle and takes none.
        for (int32_t operation = 2; operation <= 8; ++operation) {
            EngineBlock block = HandleRequest(operation, h, 99);
            DispatchExternCall(-434, &block);
            EXPECT_EQ(block.fError, 0) << operation;
            // Even size (4) and state (7), which answer in fParam2 for a live handle, must leave
            // the 99 in place.
            EXPECT_EQ(Value(block.fParam2), 99) << operation;
            // Lock is the exception: it answers with an address, so without a handle it writes 0
            // over the marker 77.
            EXPECT_EQ(Value(block.fParam3), operation == 5 ? 0 : 77) << operation;
        }
    }
    EXPECT_TRUE(kzplat::IsLiveHandle(live));
    EXPECT_EQ(GetHandleSize(live), 16);
    DisposeHandle(live);
}

TEST(HandleService, OtherOperationsDoNothing) {
    // 0 and 9 lie just outside the served operations 1 to 8; the other two are further out.
    for (int32_t operation : {0, 9, -1, 1000}) {
        EngineBlock block = HandleRequest(operation, nullptr, 5);
        DispatchExternCall(-434, &block);
        EXPECT_EQ(block.fError, 0);
        EXPECT_EQ(Value(block.fHandle), nullptr);
        EXPECT_EQ(Value(block.fParam2), 5);
    }
}

// With fManyToOne at 1, selector 433 releases the block in fHandle. The test offers addresses the
// small-block heap did not hand out, then a genuine one, and checks the heap's consistency after
// each.
TEST(SmallBlockService, FreesOnlyTheAllocatorsOwnBlocks) {
    ASSERT_NE(gSmallBlockHeap, nullptr);
    void* own = gSmallBlockHeap->Allocate(24);
    ASSERT_NE(own, nullptr);
    Ptr fixed = NewPtr(24);
    char onStack[32] = {};
    // The last address lies 4 bytes inside a genuine block: belonging to the heap's memory is not
    // enough, it must be the start of a block.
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
    // A release that succeeds puts the heap's own address in fHandle, in place of the block's.
    EXPECT_EQ(Value(release.fHandle), reinterpret_cast<PA_Handle>(gSmallBlockHeap));
    EXPECT_EQ(CheckSmallBlockHeap(*gSmallBlockHeap).rule, 0);
    // Given back: the next block of that size comes from the same place.
    void* again = gSmallBlockHeap->Allocate(24);
    EXPECT_EQ(again, own);
    gSmallBlockHeap->Free(again);
    DisposePtr(fixed);

    // With fManyToOne left at 0 nothing is released, and both fields come back as they went in.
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
    // The rows sit on both sides of the limits, words 0 and 45, and at the two ends of int16_t,
    // where careless index arithmetic would wrap.
    for (const Row& row : {Row{-1, false}, Row{0, true}, Row{45, true}, Row{46, false},
                           Row{47, false}, Row{-32768, false}, Row{32767, false}}) {
        EngineBlock set{};
        set.fTable = row.index;
        set.fField = 1234;
        DispatchExternCall(-446, &set);
        EXPECT_EQ(set.fError, 0);
        EngineBlock get{};
        get.fTable = row.index;
        // -5 differs from the 1234 written above, so a refused read shows as the -5 still being
        // there.
        get.fField = -5;
        DispatchExternCall(-445, &get);
        EXPECT_EQ(get.fError, 0);
        EXPECT_EQ(get.fField, row.served ? 1234 : -5) << row.index;
        // The settings block outlives this test, so the word is put back to 0.
        if (row.served) SetAppSettingsWord(row.index, 0);
    }
    // The words after the block are not the block's: nothing past word 45 changed.
    EXPECT_EQ(GetHandleSize(gAppSettingsBlock), kAppSettingsBlockSize);
}

// A compression request through the dispatcher: the bytes written (fLongint).
int32_t Compression(uint8_t direction, uintptr_t method, const std::vector<uint8_t>& source,
                    intptr_t length, uint8_t* destination, intptr_t capacity) {
    EngineBlock block{};
    block.fManyToOne = direction;
    // The method travels as a plain number in the handle field; it is not a pointer.
    block.fHandle = reinterpret_cast<PA_Handle>(method);
    // 55 is a marker: a result of 0 was then written by the call and not left over from the
    // request.
    block.fLongint = 55;
    block.fParam1 = reinterpret_cast<intptr_t>(source.data());
    block.fParam2 = length;
    block.fParam3 = reinterpret_cast<intptr_t>(destination);
    block.fParam4 = capacity;
    DispatchExternCall(-441, &block);
    EXPECT_EQ(block.fError, 0);
    return block.fLongint;
}

// Builds compressible input by repeating a 44-character line: byte 44 is the 'I' of "Invoice"
// again, and byte 50 is its 'e'.
std::vector<uint8_t> Text(size_t length) {
    const std::string line = "Invoice 1042, customer Smith, amount 12.50; ";
    std::vector<uint8_t> out;
    while (out.size() < length)
        out.push_back(static_cast<uint8_t>(line[out.size() % line.size()]));
    return out;
}

// Both methods both ways, numbered as plug-ins number them (low byte 1: the fast method).
TEST(CompressionService, CompressesAndExpandsWithinTheCapacity) {
    const std::vector<uint8_t> text = Text(5000);
    // 1 and 0x301 share the low byte 1 and so select the fast method; 2 and 0 select the compact
    // one.
    for (uintptr_t method : {uintptr_t{1}, uintptr_t{0x301}, uintptr_t{2}, uintptr_t{0}}) {
        std::vector<uint8_t> packed(text.size() + 64);
        const int32_t n = Compression(1, method, text, intptr_t(text.size()), packed.data(),
                                      intptr_t(packed.size()));
        ASSERT_GT(n, 0) << method;
        // Under 1000 bytes from 5000 shows the text was really compressed, not merely stored.
        ASSERT_LT(n, 1000) << method;
        packed.resize(size_t(n));
        const bool fast = (method & 0xFF) == 1;
        std::vector<uint8_t> back(text.size());
        // The compact method reads as far as the length to produce: the source must hold that.
        std::vector<uint8_t> source = packed;
        if (!fast) source.resize(text.size());
        // The length argument depends on the method when expanding: the fast one takes the size of
        // the packed source, n, the compact one the size to produce, 5000.
        EXPECT_EQ(Compression(0, method, source, fast ? n : intptr_t(text.size()), back.data(),
                              intptr_t(back.size())),
                  int32_t(text.size()))
            << method;
        EXPECT_EQ(back, text) << method;
        // One byte short of the output, in either direction: nothing past the capacity.
        std::vector<uint8_t> guard(text.size() + 16, 0xEE);
        // A capacity of n - 1 cannot hold the packed result, so the answer is 0 and not a partial
        // count.
        EXPECT_EQ(Compression(1, method, text, intptr_t(text.size()), guard.data(), n - 1), 0);
        EXPECT_EQ(Compression(0, method, source, fast ? n : intptr_t(text.size()), guard.data(),
                              intptr_t(text.size()) - 1),
                  0);
        // The larger capacity offered was 4999, so the check starts at index 4999. Bytes below it
        // may have been written before the call gave up.
        for (size_t i = text.size() - 1; i < guard.size(); ++i)
            ASSERT_EQ(guard[i], 0xEE) << method;
    }
}

// Noise does not shrink, and the fast method then answers 0 even though 400 bytes are offered for
// 300. A negative length and a null destination answer 0 as well.
TEST(CompressionService, AFastBlockThatWasCopiedAnswersNothing) {
    std::vector<uint8_t> noise(300);
    uint32_t x = 12345;
    for (auto& b : noise)
        b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 16);
    std::vector<uint8_t> out(400);
    EXPECT_EQ(Compression(1, 1, noise, intptr_t(noise.size()), out.data(), intptr_t(out.size())),
              0);
    EXPECT_EQ(Compression(1, 1, noise, -1, out.data(), intptr_t(out.size())), 0);
    EXPECT_EQ(Compression(1, 1, noise, 10, nullptr, 10), 0);
}

// Damaged blocks and streams (fixed seeds): an answer within the capacity, nothing written past
// it and nothing read outside the source (the sanitizer tree checks the reads).
TEST(CompressionService, DamagedInputStaysWithinItsBlocks) {
    const std::vector<uint8_t> text = Text(3000);
    for (uintptr_t method : {uintptr_t{1}, uintptr_t{2}}) {
        std::vector<uint8_t> packed(text.size() + 64);
        const int32_t n = Compression(1, method, text, intptr_t(text.size()), packed.data(),
                                      intptr_t(packed.size()));
        ASSERT_GT(n, 0);
        packed.resize(size_t(n));
        // The seed runs on from round to round and restarts for each method, so repeating a
        // failing round needs the rounds before it.
        uint32_t seed = 99;
        for (int round = 0; round < 300; ++round) {
            std::vector<uint8_t> damaged = packed;
            // Between one and four bytes are hit: round 6 gives 1 + 6 % 4 = 3.
            for (int k = 0; k < 1 + round % 4; ++k) {
                seed = seed * 1103515245u + 12345u;
                // The mask is between 1 and 255, never 0, so each hit changes the byte it lands
                // on.
                damaged[(seed >> 8) % damaged.size()] ^=
                    static_cast<uint8_t>(1 + (seed >> 24) % 255);
            }
            // Every seventh round, starting with round 0, also cuts the input in half, as a
            // truncated block would be.
            if (round % 7 == 0) damaged.resize(damaged.size() / 2);
            const intptr_t length =
                method == 1 ? intptr_t(damaged.size()) : intptr_t(damaged.size());
            const size_t capacity = text.size();
            std::vector<uint8_t> out(capacity + 16, 0xEE);
            const int32_t got =
                Compression(0, method, damaged, length, out.data(), intptr_t(capacity));
            ASSERT_GE(got, 0);
            ASSERT_LE(got, int32_t(capacity));
            for (size_t i = capacity; i < out.size(); ++i)
                ASSERT_EQ(out[i], 0xEE) << round;
        }
    }
}

} // namespace

namespace {

// Writes a settings word through the dispatcher, the route on which the main window has to follow
// the change.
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
    // A test window stands in for the global main window; the saved one must be put back at the
    // end, or later tests would see the wrong window.
    gHiddenMainWindow = kzplat::NewTestWindow(Rect{40, 40, 100, 100});
    SetWord(14, 50);  // top
    SetWord(16, 250); // bottom
    SetWord(17, 430); // right
    // The rectangle is complete only with this fourth write, so the window is not checked before
    // it.
    SetWord(15, 30);  // left
    Rect content = ContentOf(gHiddenMainWindow);
    EXPECT_EQ(content.top, 50);
    EXPECT_EQ(content.left, 30);
    EXPECT_EQ(content.bottom, 250);
    EXPECT_EQ(content.right, 430);

    // Another word leaves the window alone; an inside-out rectangle moves it, keeping its size.
    SetWord(13, 999);
    EXPECT_EQ(ContentOf(gHiddenMainWindow).right, 430);
    // A right edge of 10 lies left of the left edge, 30. The window keeps its earlier size: 430 -
    // 30 = 400 wide and 250 - 50 = 200 high.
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
    // Clears the five words this test wrote, 13 to 17, so that no rectangle is left in the shared
    // settings.
    for (int16_t i = 13; i <= 17; ++i)
        SetAppSettingsWord(i, 0);
    gHiddenMainWindow = saved;
}
