// The dialogs run pass by pass, least form: their variables, lists and focus; passes answered
// by a script, cancelled without one or for a process asked to abort; the login dialog of
// database access run through them against real password tables.
#include <gtest/gtest.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "AccessTestSupport.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "access/AccessServices.h"
#include "access/Login.h"
#include "access/VSecurityManager.h"
#include "access/VSecurityToken.h"
#include "dialogs/DialKzDialogs.h"
#include "dialogs/HierLists.h"
#include "shell/processes/ProcessRecords.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

using kztest::PascalText;
using kztest::PStr;

// Each pass: what the script does, then its answer.
struct Step {
    int32_t select;       // the reference to select in "listpass", 0: none
    std::string password; // typed into "password"
    std::string hit;
    bool validated;
    bool cancelled;
};
std::vector<Step> gSteps;
size_t gNext = 0;
std::vector<std::string> gForms;
DialKzDialog* gSeen = nullptr;

void Script(DialKzDialog* dialog, const unsigned char* form, DialKzAnswer* answer) {
    gSeen = dialog;
    gForms.push_back(PascalText(form));
    if (gNext >= gSteps.size()) {
        answer->cancelled = true;
        return;
    }
    const Step& step = gSteps[gNext++];
    if (step.select) DialKzSelectHListItem(dialog, PStr("listpass"), step.select);
    DialKzSetString(dialog, PStr("password"), PStr(step.password));
    kztest::SetPascal(answer->hit, step.hit);
    answer->validated = step.validated;
    answer->cancelled = step.cancelled;
}

class DialKzTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        gSteps.clear();
        gNext = 0;
        gForms.clear();
        gSeen = nullptr;
    }
    void TearDown() override {
        SetDialKzResponder(nullptr);
        ShellTest::TearDown();
    }
};

TEST_F(DialKzTest, VariablesListsAndFocus) {
    DialKzDialog* dialog = DialKzNewDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_TRUE(DialKzIsLive(dialog));
    unsigned char text[256];
    EXPECT_FALSE(DialKzGetString(dialog, PStr("username"), text));
    EXPECT_EQ(0, text[0]);
    DialKzSetString(dialog, PStr("UserName"), PStr("Ann"));
    ASSERT_TRUE(DialKzGetString(dialog, PStr("username"), text)) << "names ignore case";
    EXPECT_EQ("Ann", PascalText(text));
    EXPECT_TRUE(DialKzIsEnterable(dialog, PStr("username")));
    DialKzSetEnterable(dialog, PStr("username"), false);
    EXPECT_FALSE(DialKzIsEnterable(dialog, PStr("username")));
    DialKzShowHideVariable(dialog, PStr("bChange"), false);
    EXPECT_FALSE(DialKzIsVisible(dialog, PStr("bChange")));
    EXPECT_TRUE(DialKzIsVisible(dialog, PStr("username")));
    DialKzGotoVariable(dialog, PStr("password"));
    DialKzGetFocus(dialog, text);
    EXPECT_EQ("password", PascalText(text));
    EXPECT_TRUE(DialKzNameEquals(PStr("bSave"), PStr("BSAVE")));
    EXPECT_FALSE(DialKzNameEquals(PStr("bSave"), PStr("bSav")));

    HListRef list = HListInit();
    ASSERT_TRUE(HListAppendItem(list, 0, PStr("Ann"), 4));
    ASSERT_TRUE(HListAppendItem(list, 0, PStr("Bob"), -12));
    DialKzSetHList(dialog, PStr("listpass"), list);
    int32_t reference = 1;
    EXPECT_FALSE(DialKzGetListCurrentItem(dialog, PStr("listpass"), &reference, text));
    EXPECT_EQ(0, reference);
    EXPECT_FALSE(DialKzSelectHListItem(dialog, PStr("listpass"), 5));
    ASSERT_TRUE(DialKzSelectHListItem(dialog, PStr("listpass"), -12));
    ASSERT_TRUE(DialKzGetListCurrentItem(dialog, PStr("listpass"), &reference, text));
    EXPECT_EQ(-12, reference);
    EXPECT_EQ("Bob", PascalText(text));

    DialKzCloseDialog(dialog);
    EXPECT_FALSE(DialKzIsLive(dialog));
    HListDispose(list);
}

TEST_F(DialKzTest, PassesAreAnsweredByTheScriptAndCancelledOtherwise) {
    DialKzDialog* dialog = DialKzNewDialog();
    unsigned char hit[256];
    bool cancelled = false;
    EXPECT_TRUE(DialKzModalDialog(dialog, hit, &cancelled)) << "not open: cancelled";
    EXPECT_TRUE(cancelled);
    ASSERT_TRUE(DialKzOpenDialog(dialog, PStr("PassBootNoList")));
    EXPECT_FALSE(DialKzOpenDialog(dialog, PStr("PassBootNoList"))) << "already open";

    testing::internal::CaptureStderr();
    DialKzSetString(dialog, PStr("password"), PStr("secret"));
    EXPECT_TRUE(DialKzModalDialog(dialog, hit, &cancelled));
    EXPECT_TRUE(cancelled) << "no responder";
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, written.find("PassBootNoList"));
    EXPECT_EQ(std::string::npos, written.find("secret")) << "no variable is written out";

    SetDialKzResponder(Script);
    gSteps = {{0, "a", "bChange", false, false}, {0, "b", "bSave", true, false}};
    EXPECT_FALSE(DialKzModalDialog(dialog, hit, &cancelled));
    EXPECT_EQ("bChange", PascalText(hit));
    EXPECT_FALSE(cancelled);
    EXPECT_FALSE(DialKzIsValidated(dialog));
    EXPECT_TRUE(DialKzModalDialog(dialog, hit, &cancelled));
    EXPECT_EQ("bSave", PascalText(hit));
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(DialKzIsValidated(dialog));
    DialKzClearValidated(dialog);
    EXPECT_FALSE(DialKzIsValidated(dialog));
    EXPECT_EQ(dialog, gSeen);
    EXPECT_EQ((std::vector<std::string>{"PassBootNoList", "PassBootNoList"}), gForms);

    // A process asked to abort is not asked.
    taskuser* record = new taskuser;
    gCurrentProcessRecord = record;
    record->abort = 1;
    gSteps = {{0, "c", "bSave", true, false}};
    gNext = 0;
    EXPECT_TRUE(DialKzModalDialog(dialog, hit, &cancelled));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(size_t{0}, gNext);
    gCurrentProcessRecord = nullptr;
    delete record;
    DialKzCloseDialog(dialog);
}

TEST_F(DialKzTest, DatabaseAccessReachesOnlyLiveDialogs) {
    InstallAccessDialogServices();
    IAccessDialogServices& access = AccessDialogServices();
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
    access.GetString(&forged, PStr("username"), text);
    EXPECT_EQ(0, text[0]);
    AccessDialogPass pass;
    access.ModalDialog(&forged, &pass);
    EXPECT_TRUE(pass.cancelled);
    access.CloseDialog(&forged);
    access.CloseDialog(dialog);
    EXPECT_FALSE(DialKzIsLive(dialog));
    const int beeps = kzplat::Beeps();
    access.Beep(8);
    EXPECT_EQ(beeps + 1, kzplat::Beeps());
    RemoveAccessDialogServices();
}

// The login dialog of database access through these dialogs and the real user list.
class LoginThroughDialogsTest : public kzaccesstest::AccessTest {
protected:
    void SetUp() override {
        AccessTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenResourcesWithIntlManager(&resources));
        InstallAccessDialogServices();
        SetDialKzResponder(Script);
        gSteps.clear();
        gNext = 0;
        gForms.clear();
        using kzaccesstest::Table;
        PutTables(Table({{"Designer", "des", ""}, {"Admin", "adm", ""}}, {}),
                  Table({{"Remote", "rem", ""}}, {}));
        ASSERT_EQ(noErr, gSecurityManager->OpenProvider());
    }
    void TearDown() override {
        SetDialKzResponder(nullptr);
        DestroySecurityManager();
        DisposeIntlManagerRoot();
        if (resources >= 0) CloseResFile(resources);
        AccessTest::TearDown();
    }
    int16_t resources = -1;
};

TEST_F(LoginThroughDialogsTest, TheUserChosenInTheListLogsIn) {
    const int beeps = kzplat::Beeps();
    gSteps = {{-11, "wrong", "bSave", true, false}, {-11, "rem", "bSave", true, false}};
    EXPECT_EQ(0, Login());
    ASSERT_NE(nullptr, processes.current);
    EXPECT_EQ(-11, processes.current->GetUserId());
    EXPECT_EQ(beeps + 1, kzplat::Beeps());
    EXPECT_EQ((std::vector<std::string>{"PassBootList", "PassBootList"}), gForms);
    EXPECT_FALSE(DialKzIsLive(gSeen)) << "closed";

    kzaccesstest::FakeProcesses::Put(&processes.current, nullptr);
    gSteps = {{2, "adm", "bChange", false, false}};
    gNext = 0;
    EXPECT_EQ(kLoginCancelled, Login()) << "the script ran out: cancelled";
    EXPECT_EQ(nullptr, processes.current);
}

} // namespace
