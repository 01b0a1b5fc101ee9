// The dialogs on forms, least form: a scripted responder answers them, none cancels; the
// shell's confirmation goes through them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PascalStrings.h"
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

// The responder hits a button; the dialog answers the last one hit, none for a button it shows
// disabled, and the responder sees the states and the selection it was given.
TEST_F(FormDialogsTest, TheResponderAnswersTheButtonHit) {
    static std::string gHit;
    static bool gSawDisabled = false;
    static int16_t gStart = -1, gEnd = -1;
    SetFormDialogResponder([](const unsigned char*, WindowRef) {
        gSawDisabled = !IsFormDialogObjectEnabled(kztest::PStr("bTrace"));
        EXPECT_TRUE(IsFormDialogObjectEnabled(kztest::PStr("bContinue")));
        EXPECT_TRUE(GetFormDialogSelection(kztest::PStr("mess1"), &gStart, &gEnd));
        EXPECT_FALSE(GetFormDialogSelection(kztest::PStr("mess0"), nullptr, nullptr));
        HitFormDialogObject(kztest::PStr(gHit.c_str()));
        return false;
    });
    const kztest::PStr trace("bTrace"), line("mess1"), form("s_mess");
    const unsigned char* disabled[] = {trace};
    const struct {
        const char* hit;
        const char* answered;
    } cases[] = {{"bContinue", "bContinue"}, {"bTrace", ""}, {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hit);
        gHit = c.hit;
        FormDialogExchange exchange;
        exchange.disabled = disabled;
        exchange.disabledCount = 1;
        exchange.focus = line;
        exchange.selectionStart = 3;
        exchange.selectionEnd = 4;
        std::memcpy(exchange.hit, "\x03old", 4);
        ShellDialogs().RunFormDialogWithTexts(form, nullptr, nullptr, 0, &exchange);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(exchange.hit + 1), exchange.hit[0]),
                  c.answered);
        EXPECT_TRUE(gSawDisabled);
        EXPECT_EQ(gStart, 3);
        EXPECT_EQ(gEnd, 4);
    }
    // Without a responder nothing is hit.
    SetFormDialogResponder(nullptr);
    FormDialogExchange exchange;
    std::memcpy(exchange.hit, "\x03old", 4);
    testing::internal::CaptureStderr();
    ShellDialogs().RunFormDialogWithTexts(form, nullptr, nullptr, 0, &exchange);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(exchange.hit[0], 0);
}

} // namespace
