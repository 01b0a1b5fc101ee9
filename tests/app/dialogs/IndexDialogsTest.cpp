// The index builder's "StopIndexing" dialog through the dialog engine, its buttons pressed: each
// button's answer, a press that hits nothing, a cancel, an unscripted dialog, a quit request.
#include <gtest/gtest.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "DialKzFixture.h"
#include "DialogPresses.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/IndexDialogs.h"

namespace {

class IndexDialogsTest : public kztest::DialKzFixture {
protected:
    // The installed stop dialog is global, so it is taken out after each test, even one that ended
    // early on a failure. Otherwise the next test would not start from the builder's default.
    void TearDown() override {
        RemoveIndexDialogs();
        DialKzFixture::TearDown();
    }
    kzdialogtest::DialogPresses presses;
};

// The presses are used in order, one for each step of the dialog, and the last one decides the
// answer.
struct AnswerCase {
    const char* name;
    std::vector<std::string> pressed;
    StopIndexingAnswer answer;
};

TEST_F(IndexDialogsTest, EachButtonGivesItsAnswerAndACancelGoesOn) {
    const AnswerCase cases[] = {
        {"bContinue", {"bContinue"}, StopIndexingAnswer::kContinue},
        {"bStop", {"bStop"}, StopIndexingAnswer::kStop},
        {"bStopAll", {"bStopAll"}, StopIndexingAnswer::kStopAll},
        {"names without regard to case", {"BSTOPALL"}, StopIndexingAnswer::kStopAll},
        {"a press without a hit, then bStop", {"tMessage", "bStop"}, StopIndexingAnswer::kStop},
        {"the message twice, then bStopAll",
         {"tMessage", "tMessage", "bStopAll"},
         StopIndexingAnswer::kStopAll},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        presses.Press("StopIndexing", c.pressed);
        // The record of pressed forms grows through all the cases, so each case counts only what
        // it added. The case with the message twice adds three entries: two presses that leave the
        // dialog open and the one that ends it.
        const size_t before = presses.PressedForms().size();
        EXPECT_EQ(RunStopIndexingDialog(), c.answer);
        EXPECT_EQ(presses.PressedForms().size() - before, c.pressed.size());
        // Nothing may be left over, or the next case would begin with this case's presses.
        EXPECT_EQ(presses.Left("StopIndexing"), 0);
    }
    // Not answered: cancelled, the build goes on.
    presses.ExpectUnscripted();
    EXPECT_EQ(RunStopIndexingDialog(), StopIndexingAnswer::kContinue);
    EXPECT_EQ(presses.UnscriptedForms(), std::vector<std::string>{"StopIndexing"});
}

TEST_F(IndexDialogsTest, UnscriptedTheBuildGoesOnAndTheBuilderAsksTheInstalledDialog) {
    presses.ExpectUnscripted();
    EXPECT_EQ(RunStopIndexingDialog(), StopIndexingAnswer::kContinue);
    // Before the installation this asks the default, which opens no form. The unscripted count
    // therefore stays at the one made by the direct run above.
    EXPECT_EQ(IndexStopDialog().AskStopIndexing(), StopIndexingAnswer::kContinue)
        << "the builder's default shows nothing";
    EXPECT_EQ(presses.UnscriptedForms().size(), size_t(1));
    InstallIndexDialogs();
    presses.Press("StopIndexing", {"bStop"});
    // The default would answer kContinue, so kStop shows that the builder now reaches the real
    // dialog and its scripted press.
    EXPECT_EQ(IndexStopDialog().AskStopIndexing(), StopIndexingAnswer::kStop);
    EXPECT_EQ(presses.PressedForms(), std::vector<std::string>{"StopIndexing"});
}

} // namespace
