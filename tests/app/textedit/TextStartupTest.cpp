/*
 * Checks how the text module comes up and goes down: the engine, the text services update
 * procedures and the two shared frames, first each alone and then together through a process-wide
 * table. All of these are global state, so the tests begin by expecting nothing to be present and
 * leave nothing behind. For the combined run, a watcher entry notes what exists at its own place
 * in the table, once on the way up and once on the way down, and the test compares these notes
 * with the required order.
 */
#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include "textedit/TextBoxFrames.h"
#include "textedit/TextEngine.h"
#include "textedit/TextState.h"
#include "toolbox/core/ProcessWideState.h"

namespace {

TEST(TextEngineStartup, StartsWithTheDefaultFontAndEnds) {
    ASSERT_TRUE(IsTextEngineAvailable()); // 10.4.9 is far above the least version
    EXPECT_EQ(InitTextEngine(), 0);
    ASSERT_TRUE(kzplat::IsTextEngineStarted());
    const auto fonts = kzplat::TextEngineDefaultFonts();
    // Has to stop the test on failure, since the lines below index the first entry.
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0].fontID, 0u);
    EXPECT_EQ(fonts[0].pointSize, -1);
    EXPECT_EQ(fonts[0].encoding, 0xFFFFFFFDu);
    EXPECT_EQ(fonts[0].fontStyle, 0xFF);
    TerminateTextEngine();
    EXPECT_FALSE(kzplat::IsTextEngineStarted());
}

TEST(TextServicesGlue, UpdateProceduresAreMadeOnceAndDisposed) {
    ASSERT_FALSE(HasTSMUpdateProcs());
    CreateTSMUpdateProcs();
    EXPECT_TRUE(HasTSMUpdateProcs());
    CreateTSMUpdateProcs();
    EXPECT_TRUE(HasTSMUpdateProcs());
    // One disposal undoes two creations: the calls are not counted, so a second creation needs no
    // matching disposal.
    DisposeTSMUpdateProcs();
    EXPECT_FALSE(HasTSMUpdateProcs());
    DisposeTSMUpdateProcs(); // nothing left: nothing happens
    EXPECT_FALSE(HasTSMUpdateProcs());
}

TEST(TextBoxFramesTest, TwoSharedFramesMultiLineCurrent) {
    ASSERT_EQ(TextBoxFrames().singleLine, nullptr);
    CreateTextBoxFrames();
    ASSERT_NE(TextBoxFrames().singleLine, nullptr);
    ASSERT_NE(TextBoxFrames().multiLine, nullptr);
    EXPECT_EQ(TextBoxFrames().current, TextBoxFrames().multiLine);
    // Read back from the engine: enterable (the engine is writable) and 0x2000 always read 1.
    EXPECT_EQ(TextBoxFrames().singleLine->GetOptions(), 0x44u | 0x22000u);
    // Works out to 0xA2045 against 0x22044 for the single-line frame: the two differ in the bits
    // 0x80000 and 0x1.
    EXPECT_EQ(TextBoxFrames().multiLine->GetOptions(), 0x80045u | 0x22000u);
    for (const VFrameTextEdit* frame : {TextBoxFrames().singleLine, TextBoxFrames().multiLine}) {
        // Starting from -1 shows that GetPosition really writes both values. The OR below is 0
        // only when position, width and height are all 0.
        int32_t h = -1, v = -1;
        frame->GetPosition(h, v);
        EXPECT_EQ(h | v | frame->GetWidth() | frame->GetHeight(), 0);
        EXPECT_EQ(frame->GetParent(), nullptr);
        EXPECT_EQ(const_cast<VFrameTextEdit*>(frame)->GetWindowRef(), nullptr);
    }
    // Made once: a second call keeps the frames.
    VFrameTextEdit* single = TextBoxFrames().singleLine;
    // Moved off its initial value on purpose, so that a second creation that reset the current
    // frame would be noticed.
    TextBoxFrames().current = single;
    CreateTextBoxFrames();
    EXPECT_EQ(TextBoxFrames().singleLine, single);
    EXPECT_EQ(TextBoxFrames().current, single);
    DeleteTextBoxFrames();
    EXPECT_EQ(TextBoxFrames().singleLine, nullptr);
    EXPECT_EQ(TextBoxFrames().multiLine, nullptr);
    // The current pointer refers to one of the two frames, so it must be cleared with them or it
    // would point to a deleted frame.
    EXPECT_EQ(TextBoxFrames().current, nullptr);
    DeleteTextBoxFrames(); // nothing left: nothing happens
}

// The library's three entries, walked by a table of their own with a watcher at the place
// between the engine and the frames: the start makes the procedures, the engine and then the
// frames; the shut-down deletes the frames while the engine still runs, then stops it.
struct Seen {
    bool framesMade = false;
    bool engineStarted = false;
    bool procsMade = false;
    // Tells a watcher that never ran from one that ran and found nothing, as the other flags would
    // be false in both cases.
    bool ran = false;
};
// Global because the watcher's functions capture nothing and have no other way to hand their
// findings to the test.
Seen gAtMake, gAtDestroy;

void LookNow(Seen& seen) {
    seen.ran = true;
    seen.framesMade = TextBoxFrames().singleLine && TextBoxFrames().multiLine;
    seen.engineStarted = kzplat::IsTextEngineStarted();
    seen.procsMade = HasTSMUpdateProcs();
}

constexpr ProcessWideEntry kWatcher = {ProcessWidePlace::kQuickTimeVersion, "watcher",
                                       [](const ProcessWideStart&) { LookNow(gAtMake); },
                                       [] { LookNow(gAtDestroy); }, nullptr};

TEST(TextState, StartsProceduresEngineFramesAndDeletesTheFramesBeforeTheEngineStops) {
    // Must come before the lookups below, which find the module's entries by their place.
    RegisterTextState();
    const ProcessWidePlace places[] = {ProcessWidePlace::kTextServicesProcs,
                                       ProcessWidePlace::kTextEngine,
                                       ProcessWidePlace::kTextBoxFrames};
    ProcessWideTable table;
    for (ProcessWidePlace place : places) {
        const ProcessWideEntry* entry = GetProcessWideEntry(place);
        ASSERT_NE(entry, nullptr);
        table.Register(entry, 1);
    }
    // Registered last, yet expected to run between the engine and the frames: the table goes by
    // place, not by order of registration.
    table.Register(&kWatcher, 1);
    // Clears notes from an earlier run in the same process, so that old values cannot satisfy the
    // checks.
    gAtMake = gAtDestroy = Seen{};

    EXPECT_TRUE(table.Make(ProcessWideStart{}));
    ASSERT_TRUE(gAtMake.ran);
    EXPECT_TRUE(gAtMake.procsMade);
    EXPECT_TRUE(gAtMake.engineStarted);
    EXPECT_FALSE(gAtMake.framesMade);
    EXPECT_NE(TextBoxFrames().singleLine, nullptr);
    EXPECT_EQ(TextBoxFrames().current, TextBoxFrames().multiLine);

    // Walks the places in reverse: when the watcher runs, the frames are already gone while the
    // engine and the procedures remain.
    table.Destroy();
    ASSERT_TRUE(gAtDestroy.ran);
    EXPECT_FALSE(gAtDestroy.framesMade);
    EXPECT_TRUE(gAtDestroy.engineStarted);
    EXPECT_TRUE(gAtDestroy.procsMade);
    EXPECT_FALSE(kzplat::IsTextEngineStarted());
    EXPECT_FALSE(HasTSMUpdateProcs());
    EXPECT_EQ(TextBoxFrames().singleLine, nullptr);
}

} // namespace
