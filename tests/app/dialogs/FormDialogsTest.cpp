// The dialogs on forms through the dialog engine: scripted presses of their buttons answer
// them, an unscripted dialog is cancelled; the shell's confirmation goes through them, and the
// exchange's disabled objects, focus and selection reach the dialog.
#include <gtest/gtest.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>

#include "DialKzFixture.h"
#include "DialogPresses.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzVariables.h"
#include "dialogs/FormDialogs.h"
#include "shell/windows/WindowHelpers.h"

namespace {

class FormDialogsTest : public kztest::DialKzFixture {
protected:
    void SetUp() override {
        DialKzFixture::SetUp();
        InstallDialogShellServices();
    }
    void TearDown() override {
        RemoveDialogShellServices();
        DialKzFixture::TearDown();
    }
    kzdialogtest::DialogPresses presses;
};

TEST_F(FormDialogsTest, AreYouSureIsAnsweredByItsButtons) {
    presses.ExpectUnscripted();
    EXPECT_FALSE(ConfirmAreYouSure(nullptr)); // nothing pressed: cancelled
    EXPECT_EQ(presses.UnscriptedForms(), std::vector<std::string>{"areyousur"});
    presses.Press("areyousur", {"bAccept"});
    EXPECT_TRUE(ConfirmAreYouSure(nullptr));
    presses.Press("areyousur", {"bCancel"});
    EXPECT_FALSE(ConfirmAreYouSure(nullptr));
    EXPECT_EQ(presses.PressedForms(), (std::vector<std::string>{"areyousur", "areyousur"}));
    EXPECT_EQ(presses.Left("areyousur"), 0);
}

// The button pressed last is answered, none for a button shown disabled (its press does
// nothing, the next one ends the dialog), and the dialog shows the states and the selection it
// was given.
TEST_F(FormDialogsTest, TheExchangeAnswersTheButtonPressed) {
    struct Seen {
        bool traceEnabled = true;
        bool continueEnabled = false;
        std::string message;
    } seen;
    presses.Observe([&](DialKzRecord* dialog, const std::string&) {
        seen.traceEnabled = DialKzIsEnabled(dialog, "bTrace");
        seen.continueEnabled = DialKzIsEnabled(dialog, "bContinue");
        seen.message = kzdialogtest::DialogString(dialog, "mess0");
    });
    const kztest::PStr trace("bTrace"), line("mess1"), message("mess0"), form("s_mess");
    const kztest::PStr texts[] = {kztest::PStr("Division by zero."), kztest::PStr("a:=1/0")};
    const FormDialogText variables[] = {{message, texts[0]}, {line, texts[1]}};
    const unsigned char* disabled[] = {trace};
    const struct {
        std::vector<std::string> pressed;
        const char* answered;
        bool accepted;
    } cases[] = {
        {{"bContinue"}, "bContinue", true},
        {{"bEdit"}, "bEdit", false},
        {{"bTrace", "bContinue"}, "bContinue", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressed.back());
        presses.Press("s_mess", c.pressed);
        FormDialogExchange exchange;
        exchange.disabled = disabled;
        exchange.disabledCount = 1;
        exchange.focus = line;
        exchange.selectionStart = 3;
        exchange.selectionEnd = 4;
        std::memcpy(exchange.hit, "\x03old", 4);
        EXPECT_EQ(ShellDialogs().RunFormDialogWithTexts(form, nullptr, variables, 2, &exchange),
                  c.accepted);
        EXPECT_EQ(kztest::PascalText(exchange.hit), c.answered);
        EXPECT_FALSE(seen.traceEnabled);
        EXPECT_TRUE(seen.continueEnabled);
        EXPECT_EQ(seen.message, "Division by zero.");
        EXPECT_EQ(presses.Left("s_mess"), 0);
    }
    // Unscripted, the dialog ends cancelled and nothing is hit.
    presses.ExpectUnscripted();
    FormDialogExchange exchange;
    std::memcpy(exchange.hit, "\x03old", 4);
    EXPECT_FALSE(ShellDialogs().RunFormDialogWithTexts(form, nullptr, nullptr, 0, &exchange));
    EXPECT_EQ(exchange.hit[0], 0);
    EXPECT_EQ(presses.UnscriptedForms(), std::vector<std::string>{"s_mess"});
}

} // namespace
