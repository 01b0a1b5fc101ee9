// The login dialogs on the application's forms typed into as a user does: the user's name and
// password typed (Tab between them, or clicks on both entry areas), then "bSave": database
// access hears what was typed and logs the user in, or refuses and the dialog goes on.
#include <gtest/gtest.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <memory>
#include <string>
#include <vector>

#include "AccessTestSupport.h"
#include "DialogPresses.h"
#include "DialogTyping.h"
#include "LoginDialogsTestSupport.h"
#include "PascalStrings.h"
#include "access/AccessServices.h"
#include "access/Login.h"
#include "access/VSecurityManager.h"
#include "access/VSecurityToken.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzPressScript.h"
#include "dialogs/FormDialogs.h"
#include "dialogs/HierLists.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

using kztest::PStr;

// The login dialogs on the application's forms, typed into, and database access hearing what
// was typed.
class LoginTypingTest : public kzdialogtest::LoginDialogsTestBase {
protected:
    void SetUp() override {
        // What showing a first dialog leaves cached (looks, fonts) is there before the test
        // counts its memory.
        const short warm = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        ASSERT_GE(warm, 0);
        {
            kzdialogtest::EventMessageHost host;
            kzdialogtest::DialogScreen first;
            for (const char* form : {"PassBootList", "PassBootNoList"}) {
                kzdialogtest::Typist typist;
                typist.Script(form, {kzdialogtest::Click("password"), kzdialogtest::Type("Xx\t\b"),
                                     kzdialogtest::Click("bCancel")});
                DialKzRecord* dialog = OpenBuiltInDialog(PStr(form));
                unsigned char hit[256];
                bool cancelled = false;
                bool ended = false;
                for (int step = 0; step < 4 && !ended; ++step)
                    ended = BuiltInDialogStep(dialog, hit, &cancelled);
                EXPECT_TRUE(ended);
                DialKzCloseDialog(dialog, false);
            }
        }
        CloseResFile(warm);
        ASSERT_NO_FATAL_FAILURE(OpenLoginWorld());
    }
};

TEST_F(LoginTypingTest, TheTypedNameAndPasswordLogTheUserIn) {
    const struct {
        const char* what;
        std::vector<kzdialogtest::Act> acts;
        int16_t user; // 0: no user
    } rows[] = {
        {"name, Tab, password",
         {kzdialogtest::Type("Admin\tadm"), kzdialogtest::Click("bSave")},
         2},
        {"clicks on both areas",
         {kzdialogtest::Click("username"), kzdialogtest::Type("Designer"),
          kzdialogtest::Click("password"), kzdialogtest::Type("des"), kzdialogtest::Click("bSave")},
         1},
        // A wrong password is refused with a beep and the dialog goes on: the password typed
        // again logs in.
        {"wrong, then right",
         {kzdialogtest::Type("Admin\tnot"), kzdialogtest::Click("bSave"),
          kzdialogtest::Click("password"), kzdialogtest::Type("\b\b\badm"),
          kzdialogtest::Click("bSave")},
         2},
        {"cancel", {kzdialogtest::Type("Admin\tadm"), kzdialogtest::Click("bCancel")}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // What the host's bridge makes while it serves is gone with it, before the memory is
        // counted.
        kzdialogtest::EventMessageHost host;
        kzdialogtest::Typist typist;
        typist.Script("PassBootNoList", row.acts);
        static const unsigned char kNoName[] = {0};
        VSecurityToken* token = LoginDialog(kNoName, true, false);
        if (row.user == 0) {
            EXPECT_EQ(nullptr, token);
        } else {
            ASSERT_NE(nullptr, token);
            EXPECT_EQ(row.user, token->GetUserId());
        }
        if (token) token->Release();
        DialKzClearPressScript();
    }
}

} // namespace
