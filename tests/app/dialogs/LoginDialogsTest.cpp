// The login dialogs of database access on their forms through the dialog engine: a dialog's
// variables and list, its steps answered by the presses of its buttons, cancelled unscripted or
// for a process asked to abort, references that are no live dialog never used, and the login
// run against real password tables.
#include <gtest/gtest.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <memory>
#include <string>
#include <vector>

#include "AccessTestSupport.h"
#include "DialKzFixture.h"
#include "DialogPresses.h"
#include "LoginDialogsTestSupport.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "access/AccessServices.h"
#include "access/Login.h"
#include "access/VSecurityManager.h"
#include "access/VSecurityToken.h"
#include "dialogs/AccessDialogs.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzPressScript.h"
#include "dialogs/DialKzVariables.h"
#include "dialogs/FormDialogs.h"
#include "dialogs/HierLists.h"
#include "shell/processes/ProcessRecords.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

using kzdialogtest::DialogString;
using kztest::PascalText;
using kztest::PStr;

// What the user does before each press: the list item to select (its reference, 0: none) and
// the password to type.
struct Step {
    int32_t select;
    std::string password;
};
// Act is a free function, so its script and what it saw are kept in globals. Each SetUp clears the
// steps, the position and the dialog seen, so that no test goes on with the steps of the one
// before.
std::vector<Step> gSteps;
size_t gNext = 0;
// The dialog of the latest press. It may have been closed since, so the tests only ask whether it
// is live or read it through calls that check this.
DialKzRecord* gSeen = nullptr;
std::string gName;

void Act(DialKzRecord* dialog, const std::string&) {
    gSeen = dialog;
    gName = DialogString(dialog, "username");
    // A test may press more often than it has steps; the dialog is then left as it stands and only
    // observed.
    if (gNext >= gSteps.size()) return;
    const Step& step = gSteps[gNext++];
    // Negative references are real users, such as -11, so only 0 can mean that nothing is
    // selected. The form without a list needs that, as it has no "listpass" to look up.
    if (step.select) {
        // The dialog variable holds the list as a number, which has to be turned back into a list
        // before use.
        HListRef list = HListFromReference(DialKzGetLong(dialog, "listpass"));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(HListSelectItem(list, HListFindItem(list, step.select, true), false, -1));
    }
    uint8_t password[256];
    kztest::SetPascal(password, step.password);
    // Set again at every step, so a second try replaces the password that was refused.
    DialKzSetString(dialog, "password", password);
}

// The login dialog of database access through these dialogs and the real user list.
class LoginThroughDialogsTest : public kzdialogtest::LoginDialogsTestBase {
protected:
    void SetUp() override {
        // What showing a first dialog leaves cached (looks, fonts) is there before the test
        // counts its memory.
        const short warm = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        // The base class is not set up yet at this point: OpenLoginWorld does that below. Calling
        // it first would put the warm-up inside the counted memory.
        ASSERT_GE(warm, 0);
        {
            // The block ends this screen before its resource file is closed and before
            // OpenLoginWorld creates a screen of its own.
            kzdialogtest::DialogScreen first;
            for (const char* form : {"PassBootList", "PassBootNoList"}) {
                // One press is scripted for the one step taken below, so each form is shown once
                // and ends at once.
                DialKzScriptPress(form, "bCancel");
                DialKzRecord* dialog = OpenBuiltInDialog(PStr(form));
                DialKzSetEnterable(dialog, "username", false);
                DialKzGotoVariable(dialog, "password");
                unsigned char hit[256];
                bool cancelled = false;
                EXPECT_TRUE(BuiltInDialogStep(dialog, hit, &cancelled));
                DialKzCloseDialog(dialog, false);
            }
        }
        CloseResFile(warm);
        // A failed assertion inside OpenLoginWorld returns only from that method. This check stops
        // the set-up as well, so the test does not run on a half-made world.
        ASSERT_NO_FATAL_FAILURE(OpenLoginWorld());
        // Act is attached only after the warm-up, so it never sees those first dialogs.
        presses.Observe(Act);
        gSteps.clear();
        gNext = 0;
        gSeen = nullptr;
    }
    kzdialogtest::DialogPresses presses;
};

// The entry dialog with the name given: the user types the password and logs in.
TEST_F(LoginThroughDialogsTest, TheEntryDialogLogsTheNamedUserIn) {
    // Both steps happen in one dialog: "wrong" is refused and the dialog stays open, then "adm" is
    // accepted. The form is therefore recorded twice although LoginDialog is called once.
    gSteps = {{0, "wrong"}, {0, "adm"}};
    presses.Press("PassBootNoList", {"bSave", "bSave"});
    VSecurityToken* token = LoginDialog(PStr("Admin"), false, false);
    ASSERT_NE(nullptr, token);
    // Admin is the second user in the first of the two password tables, hence 2. The token is the
    // caller's to release.
    EXPECT_EQ(2, token->GetUserId());
    token->Release();
    EXPECT_EQ(presses.PressedForms(),
              (std::vector<std::string>{"PassBootNoList", "PassBootNoList"}));
    EXPECT_EQ("Admin", gName) << "the name given is shown";
    EXPECT_EQ("", DialogString(gSeen, "username")) << "a closed dialog reads nothing";
}

TEST_F(LoginThroughDialogsTest, TheUserChosenInTheListLogsIn) {
    const int beeps = kzplat::Beeps();
    // -11 is "Remote", the user of the second table. The first password is refused with one beep,
    // the second logs in, so the beep count rises by exactly one.
    gSteps = {{-11, "wrong"}, {-11, "rem"}};
    presses.Press("PassBootList", {"bSave", "bSave"});
    EXPECT_EQ(0, Login());
    ASSERT_NE(nullptr, processes.current);
    EXPECT_EQ(-11, processes.current->GetUserId());
    EXPECT_EQ(beeps + 1, kzplat::Beeps());
    EXPECT_EQ(presses.PressedForms(), (std::vector<std::string>{"PassBootList", "PassBootList"}));
    EXPECT_FALSE(DialKzIsLiveRecord(gSeen)) << "closed";

    // Takes the logged-in user away again; otherwise the check for no current user after the
    // cancelled login would find the token of the first one.
    kzaccesstest::FakeProcesses::Put(&processes.current, nullptr);
    gSteps = {{2, "adm"}};
    // The first login left the position at 2. With only one step in the new script, Act would take
    // it as used up and neither select nor type anything.
    gNext = 0;
    // The right password is typed, but "bChange" alone must not leave the user logged in: the next
    // step finds no press and is cancelled.
    presses.Press("PassBootList", {"bChange"});
    presses.ExpectUnscripted();
    EXPECT_EQ(kLoginCancelled, Login()) << "nothing more pressed: cancelled";
    EXPECT_EQ(nullptr, processes.current);
    EXPECT_EQ(presses.UnscriptedForms(), std::vector<std::string>{"PassBootList"});
}

// Tests of the dialog engine itself, which need forms and presses but no password tables.
class DialKzTest : public kztest::DialKzFixture {
protected:
    void SetUp() override {
        DialKzFixture::SetUp();
        gSteps.clear();
        gNext = 0;
        gSeen = nullptr;
    }
    kzdialogtest::DialogPresses presses;
};

TEST_F(DialKzTest, VariablesListsAndFocus) {
    DialKzRecord* dialog = DialKzNewDialog(true);
    ASSERT_NE(nullptr, dialog);
    EXPECT_TRUE(DialKzIsLiveRecord(dialog));
    EXPECT_EQ("", DialogString(dialog, "username"));
    // The dialog has variables before it has a form. This one is written as "UserName" and read as
    // "username".
    DialKzSetString(dialog, "UserName", PStr("Ann"));
    EXPECT_EQ("Ann", DialogString(dialog, "username")) << "names ignore case";
    EXPECT_TRUE(DialKzNameEquals(PStr("bSave"), "BSAVE"));
    // Names must match over their whole length; a matching beginning is not enough.
    EXPECT_FALSE(DialKzNameEquals(PStr("bSave"), "bSav"));

    HListRef list = HListInit();
    ASSERT_TRUE(HListAppendItem(list, 0, PStr("Ann"), 4));
    ASSERT_TRUE(HListAppendItem(list, 0, PStr("Bob"), -12));
    // The list is put in its variable before the form opens, so that the form finds it there.
    DialKzSetLong(dialog, "listpass", HListReference(list));
    // Given an existing dialog, the call opens the form on that same record and returns it,
    // keeping the variables already set.
    ASSERT_EQ(dialog, OpenBuiltInDialog(PStr("PassBootList"), nullptr, dialog));
    EXPECT_EQ("Ann", DialogString(dialog, "username")) << "set before the form opened";
    // Starts at a value that no item has, so -12 can only have been written by the call.
    int32_t descriptor = 0, reference = 1;
    uint8_t text[256];
    // The selection is made in the list and read back through the dialog, which shows that the
    // variable leads to this very list.
    ASSERT_TRUE(HListSelectItem(list, HListFindItem(list, -12, true), false, -1));
    ASSERT_TRUE(DialKzGetListCurrentItem(dialog, "listpass", &descriptor, &reference, text));
    EXPECT_EQ(-12, reference);
    EXPECT_EQ("Bob", PascalText(text));
    DialKzGotoVariable(dialog, "password");

    DialKzCloseDialog(dialog, false);
    EXPECT_FALSE(DialKzIsLiveRecord(dialog));
    // The list remains the test's own and is disposed of only after the dialog that refers to it
    // has closed.
    HListDispose(list);
}

TEST_F(DialKzTest, StepsAreAnsweredByThePressesAndCancelledOtherwise) {
    DialKzRecord* dialog = DialKzNewDialog(true);
    unsigned char hit[256];
    bool cancelled = false;
    EXPECT_TRUE(BuiltInDialogStep(dialog, hit, &cancelled)) << "not open: cancelled";
    EXPECT_TRUE(cancelled);
    ASSERT_EQ(dialog, OpenBuiltInDialog(PStr("PassBootNoList"), nullptr, dialog));

    presses.ExpectUnscripted();
    DialKzSetString(dialog, "password", PStr("secret"));
    // True means that the dialog is over; the separate flag tells whether it was cancelled or
    // ended by a button.
    EXPECT_TRUE(BuiltInDialogStep(dialog, hit, &cancelled));
    EXPECT_TRUE(cancelled) << "nothing scripted";
    EXPECT_EQ(presses.UnscriptedForms(), std::vector<std::string>{"PassBootNoList"});

    // Each step uses one press. "bChange" returns false, so the caller would go on asking, while
    // "bSave" returns true without a cancel. The flag was still true from the step before, so each
    // step has to write it anew.
    presses.Press("PassBootNoList", {"bChange", "bSave"});
    EXPECT_FALSE(BuiltInDialogStep(dialog, hit, &cancelled));
    EXPECT_EQ("bChange", PascalText(hit));
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(BuiltInDialogStep(dialog, hit, &cancelled));
    EXPECT_EQ("bSave", PascalText(hit));
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(presses.PressedForms(),
              (std::vector<std::string>{"PassBootNoList", "PassBootNoList"}));

    // A process asked to abort is not asked.
    taskuser* record = new taskuser;
    taskuser* kept = gCurrentProcessRecord;
    gCurrentProcessRecord = record;
    // The abort is looked at before the script: the step is cancelled and the scripted "bSave"
    // stays unused, which the count of 1 below shows.
    record->abort = 1;
    presses.Press("PassBootNoList", {"bSave"});
    EXPECT_TRUE(BuiltInDialogStep(dialog, hit, &cancelled));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(presses.Left("PassBootNoList"), 1);
    // The global is restored before the record is deleted, so it never points to freed memory.
    gCurrentProcessRecord = kept;
    delete record;
    DialKzCloseDialog(dialog, false);
}

// Headless, the login dialog ends cancelled and what it writes never holds its password.
TEST_F(DialKzTest, HeadlessTheLoginDialogIsCancelledWithoutItsPassword) {
    // Without a handler, an unscripted step follows the engine's own path, as it would with nobody
    // at the screen.
    DialKzSetUnscriptedHandler(nullptr);
    DialKzRecord* dialog = DialKzNewDialog(true);
    ASSERT_EQ(dialog, OpenBuiltInDialog(PStr("PassBootNoList"), nullptr, dialog));
    DialKzSetString(dialog, "password", PStr("secret"));
    // Capturing starts after the form has opened, so only what the step itself writes is searched.
    testing::internal::CaptureStderr();
    unsigned char hit[256];
    bool cancelled = false;
    EXPECT_TRUE(BuiltInDialogStep(dialog, hit, &cancelled));
    EXPECT_TRUE(cancelled);
    const std::string written = testing::internal::GetCapturedStderr();
    // What it says, never its objects' names, and never the password typed.
    EXPECT_EQ(std::string::npos, written.find("PassBootNoList")) << written;
    EXPECT_EQ(std::string::npos, written.find("password")) << written;
    EXPECT_EQ(std::string::npos, written.find("secret")) << written;
    DialKzCloseDialog(dialog, false);
}

TEST_F(DialKzTest, DatabaseAccessReachesOnlyLiveDialogs) {
    InstallAccessDialogServices();
    IAccessDialogServices& access = AccessDialogServices();
    // Database access holds a dialog as an untyped pointer, so the services must check it against
    // the live dialogs before they use it.
    void* dialog = access.NewDialog();
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(access.OpenDialog(dialog, PStr("PassBootList")));
    access.SetString(dialog, PStr("username"), PStr("Ann"));
    unsigned char text[256];
    access.GetString(dialog, PStr("username"), text);
    EXPECT_EQ("Ann", PascalText(text));
    // A pointer that is no dialog of ours is never used as one.
    int forged = 0;
    EXPECT_FALSE(access.OpenDialog(&forged, PStr("PassBootList")));
    // The buffer still holds "Ann" from the call above; a refused read has to empty it, not leave
    // the old text standing.
    access.GetString(&forged, PStr("username"), text);
    EXPECT_EQ(0, text[0]);
    AccessDialogPass pass;
    // The refusal is reported as a cancel, so a caller that repeats until the dialog ends comes to
    // a stop.
    access.ModalDialog(&forged, &pass);
    EXPECT_TRUE(pass.cancelled);
    EXPECT_FALSE(access.SetDialogList(&forged, PStr("listpass"), nullptr));
    // Starts at 5, so the 0 checked below shows that a refused call clears the reference too.
    int32_t reference = 5;
    EXPECT_FALSE(access.GetListSelection(&forged, PStr("listpass"), text, &reference));
    EXPECT_EQ(0, reference);
    access.CloseDialog(&forged);
    access.CloseDialog(dialog);
    EXPECT_FALSE(DialKzIsLiveRecord(dialog));
    access.CloseDialog(dialog); // a closed dialog is no dialog any more
    // A form the application lacks does not open.
    void* other = access.NewDialog();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(access.OpenDialog(other, PStr("NoSuchLogin")));
    testing::internal::GetCapturedStderr();
    // The failed opening leaves the dialog without a form, but its record exists and still has to
    // be closed.
    access.CloseDialog(other);
    const int beeps = kzplat::Beeps();
    access.Beep(8);
    EXPECT_EQ(beeps + 1, kzplat::Beeps());
    RemoveAccessDialogServices();
}

} // namespace
