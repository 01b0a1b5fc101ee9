// The dialogs on forms, least form: a scripted responder answers them, none cancels; the
// shell's confirmation goes through them.
#include <gtest/gtest.h>

#include <string>

#include "ShellTestSupport.h"
#include "dialogs/FormDialogs.h"
#include "shell/windows/WindowHelpers.h"

namespace {

std::string gAsked;

bool Accept(const unsigned char* name, WindowRef) {
    gAsked.assign(reinterpret_cast<const char*>(name + 1), name[0]);
    return true;
}

class FormDialogsTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        gAsked.clear();
        InstallDialogShellServices();
    }
    void TearDown() override {
        SetFormDialogResponder(nullptr);
        RemoveDialogShellServices();
        ShellTest::TearDown();
    }
};

TEST_F(FormDialogsTest, AreYouSureIsAnsweredByItsResponder) {
    EXPECT_FALSE(ConfirmAreYouSure(nullptr)); // no responder: cancelled
    SetFormDialogResponder(Accept);
    EXPECT_TRUE(ConfirmAreYouSure(nullptr));
    EXPECT_EQ("areyousur", gAsked);
}

} // namespace
