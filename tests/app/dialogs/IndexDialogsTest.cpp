// The index builder's "StopIndexing" dialog answered by a script: each button's answer, a pass
// without a hit, a cancel and no responder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "dialogs/DialKzDialogs.h"
#include "dialogs/IndexDialogs.h"

namespace {

using kztest::PascalText;

std::vector<std::string> gHits;
size_t gNext = 0;
std::vector<std::string> gForms;

// Each pass hits the next name; "cancel" cancels.
void Script(DialKzDialog*, const unsigned char* form, DialKzAnswer* answer) {
    gForms.push_back(PascalText(form));
    if (gNext >= gHits.size() || gHits[gNext] == "cancel") {
        answer->cancelled = true;
        ++gNext;
        return;
    }
    kztest::SetPascal(answer->hit, gHits[gNext++]);
}

class IndexDialogsTest : public kztest::ShellTest {
protected:
    void TearDown() override {
        SetDialKzResponder(nullptr);
        RemoveIndexDialogs();
        ShellTest::TearDown();
    }
};

struct AnswerCase {
    const char* name;
    std::vector<std::string> hits;
    StopIndexingAnswer answer;
};

TEST_F(IndexDialogsTest, EachButtonGivesItsAnswerAndACancelGoesOn) {
    const AnswerCase cases[] = {
        {"bContinue", {"bContinue"}, StopIndexingAnswer::kContinue},
        {"bStop", {"bStop"}, StopIndexingAnswer::kStop},
        {"bStopAll", {"bStopAll"}, StopIndexingAnswer::kStopAll},
        {"names without regard to case", {"BSTOPALL"}, StopIndexingAnswer::kStopAll},
        {"a pass without a hit, then bStop", {"", "bStop"}, StopIndexingAnswer::kStop},
        {"another object, then bStopAll", {"picture", "bStopAll"}, StopIndexingAnswer::kStopAll},
        {"cancelled", {"cancel"}, StopIndexingAnswer::kContinue},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        gHits = c.hits;
        gNext = 0;
        gForms.clear();
        SetDialKzResponder(Script);
        EXPECT_EQ(RunStopIndexingDialog(), c.answer);
        EXPECT_EQ(gForms, std::vector<std::string>(c.hits.size(), "StopIndexing"));
    }
}

TEST_F(IndexDialogsTest, HeadlessTheBuildGoesOnAndTheBuilderAsksTheInstalledDialog) {
    SetDialKzResponder(nullptr);
    EXPECT_EQ(RunStopIndexingDialog(), StopIndexingAnswer::kContinue);
    EXPECT_EQ(IndexStopDialog().AskStopIndexing(), StopIndexingAnswer::kContinue);
    InstallIndexDialogs();
    gHits = {"bStop"};
    gNext = 0;
    gForms.clear();
    SetDialKzResponder(Script);
    EXPECT_EQ(IndexStopDialog().AskStopIndexing(), StopIndexingAnswer::kStop);
    EXPECT_EQ(gForms.size(), size_t(1));
}

} // namespace
