/*
 * Checks that the text engine, the TSM update procedures and the shared text box frames can be
 * brought up and taken down. Each test inspects what was made and ends by disposing of it. The
 * last two first assert that nothing exists yet, so they rely on whatever ran earlier in the
 * process having cleaned up.
 */
#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include "drawing/TextBoxFrames.h"
#include "drawing/TextEngine.h"

namespace {

TEST(TextEngineStartup, StartsWithTheDefaultFontAndEnds) {
    ASSERT_TRUE(IsTextEngineAvailable()); // 10.4.9 is far above the least version
    EXPECT_EQ(InitTextEngine(), 0);
    ASSERT_TRUE(kzplat::IsTextEngineStarted());
    const auto fonts = kzplat::TextEngineDefaultFonts();
    // Stops the test on any other count, because fonts[0] below needs an entry to read.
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
    DisposeTSMUpdateProcs();
    EXPECT_FALSE(HasTSMUpdateProcs());
    DisposeTSMUpdateProcs(); // nothing left: nothing happens
    EXPECT_FALSE(HasTSMUpdateProcs());
}

TEST(TextBoxFramesTest, TwoSharedFramesMultiLineCurrent) {
    ASSERT_EQ(gSingleLineTextBoxFrame, nullptr);
    CreateTextBoxFrames();
    ASSERT_NE(gSingleLineTextBoxFrame, nullptr);
    ASSERT_NE(gMultiLineTextBoxFrame, nullptr);
    EXPECT_EQ(gCurrentTextBoxFrame, gMultiLineTextBoxFrame);
    EXPECT_EQ(gSingleLineTextBoxFrame->GetOptions(), 0x44u);
    EXPECT_EQ(gMultiLineTextBoxFrame->GetOptions(), 0x80045u);
    for (const VFrameTextEdit* frame : {gSingleLineTextBoxFrame, gMultiLineTextBoxFrame}) {
        const Rect& r = frame->GetBounds();
        // The four sides OR together to 0 only if each of them is 0, so one check covers the
        // rectangle.
        EXPECT_EQ(r.top | r.left | r.bottom | r.right, 0);
    }
    // Made once: a second call keeps the frames.
    VFrameTextEdit* single = gSingleLineTextBoxFrame;
    // Moves the current frame away from its multi-line default, so that a second creation
    // resetting it would show.
    gCurrentTextBoxFrame = single;
    CreateTextBoxFrames();
    EXPECT_EQ(gSingleLineTextBoxFrame, single);
    EXPECT_EQ(gCurrentTextBoxFrame, single);
    DeleteTextBoxFrames();
    EXPECT_EQ(gSingleLineTextBoxFrame, nullptr);
    EXPECT_EQ(gMultiLineTextBoxFrame, nullptr);
    EXPECT_EQ(gCurrentTextBoxFrame, nullptr);
    DeleteTextBoxFrames(); // nothing left: nothing happens
}

} // namespace
