// The dialogs of the database files through the dialog engine, their objects pressed: the link
// dialog with its two stamps and the text typed, the segments dialog's variables between its
// steps, the error alerts naming a file.
#include <gtest/gtest.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "DialKzFixture.h"
#include "DialogPresses.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "TempFolder.h"
#include "dbfiles/DataLink.h"
#include "dbfiles/DbFilesDialogs.h"
#include "dialogs/DatabaseFileDialogs.h"
#include "dialogs/DialKzArrays.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzVariables.h"
#include "dialogs/ErrorAlerts.h"
#include "dialogs/FormDialogs.h"
#include "storage/StorageErrors.h"

namespace {

using kzdialogtest::DialogString;
using kztest::PascalText;
using kztest::PStr;

std::string FormOf(DialKzRecord* dialog) {
    return std::string(reinterpret_cast<const char*>(dialog->name + 1), dialog->name[0]);
}

// What the link dialog showed when its text was clicked, and what the user typed there.
struct LinkScript {
    std::string form, shownStructure, shownData;
    std::string typed;
    int presses = 0;
};
LinkScript gLink;

void LookAtLink(DialKzRecord* d, const std::string& object) {
    ++gLink.presses;
    if (object != "vWEDDData") return;
    gLink.form = FormOf(d);
    gLink.shownStructure = DialogString(d, "vWEDDStruct");
    gLink.shownData = DialogString(d, "vWEDDData");
    // What the user types there replaces the text.
    uint8_t typed[256];
    kztest::SetPascal(typed, gLink.typed);
    DialKzSetString(d, "vWEDDData", typed);
}

// The segments dialog: what the user saw, press by press; at the first one the user selects
// the first line.
std::vector<std::string> gSeen;
void LookAtSegments(DialKzRecord* d, const std::string&) {
    uint8_t line[256] = {0};
    DialKzGetArrayString(d, "listbase", 2, line);
    gSeen.push_back(PascalText(line) + " " + std::to_string(DialKzGetArraySize(d, "listbase")) +
                    " " + std::to_string(DialKzGetArrayLong(d, "listbasex", 2)) + " " +
                    std::to_string(DialKzGetLong(d, "listbase")) + " " +
                    (DialKzIsEnabled(d, "bdelete") ? "on" : "off"));
    if (gSeen.size() == 1) DialKzSetLong(d, "listbase", 1);
}

struct Shown {
    std::string form, message, detail;
    int16_t number;
};
std::vector<Shown> gAlerts;
void LookAtAlert(DialKzRecord* d, const std::string&) {
    const ErrorAlertTexts& t = CurrentErrorAlert();
    gAlerts.push_back({FormOf(d), DialogString(d, "Mess0"), DialogString(d, "Mess1"), t.fNumber});
}

class DatabaseFileDialogsTest : public kztest::DialKzFixture {
protected:
    void SetUp() override {
        DialKzFixture::SetUp();
        gLink = LinkScript{};
        gSeen.clear();
        gAlerts.clear();
        InstallDialogShellServices();
        InstallDatabaseFileDialogs();
    }
    void TearDown() override {
        RemoveDatabaseFileDialogs();
        RemoveDialogShellServices();
        DialKzFixture::TearDown();
    }
    kzdialogtest::DialogPresses presses;
};

TEST_F(DatabaseFileDialogsTest, TheLinkDialogShowsBothStampsAndAnswersTheTypedOne) {
    presses.Observe(LookAtLink);
    presses.Press("DataWEDD", {"vWEDDData", "bAccept"});
    gLink.typed = "Stamp";
    Str255 typed;
    ASSERT_TRUE(DbFilesDialogs().RunDataLinkDialog(PStr("Stamp"), PStr("Old"), typed));
    EXPECT_EQ(gLink.form, "DataWEDD");
    EXPECT_EQ(gLink.shownStructure, "Stamp");
    EXPECT_EQ(gLink.shownData, "Old");
    EXPECT_EQ(PascalText(typed), "Stamp");
    EXPECT_EQ(gLink.presses, 2);

    // The confirmation of the link compares exactly.
    struct Row {
        const char* typed;
        bool validate;
        bool confirmed;
    } rows[] = {{"Stamp", true, true},
                {"stamp", true, false},
                {"St@", true, false},
                {"Stamp", false, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        gLink = LinkScript{};
        gLink.typed = r.typed;
        presses.Press("DataWEDD", {"vWEDDData", r.validate ? "bAccept" : "bCancel"});
        EXPECT_EQ(ConfirmDataLink(PStr("Stamp"), PStr("")), r.confirmed);
        EXPECT_EQ(gLink.shownStructure, "Stamp");
        EXPECT_EQ(presses.Left("DataWEDD"), 0);
    }
}

TEST_F(DatabaseFileDialogsTest, WithoutAnAnswerTheLinkDialogIsCancelled) {
    presses.ExpectUnscripted();
    Str255 typed;
    EXPECT_FALSE(DbFilesDialogs().RunDataLinkDialog(PStr("Stamp"), PStr(""), typed));
    EXPECT_EQ(typed[0], 0);
    EXPECT_FALSE(ConfirmDataLink(PStr("Stamp"), PStr("")));
    EXPECT_EQ(presses.UnscriptedForms(), (std::vector<std::string>{"DataWEDD", "DataWEDD"}));
}

TEST_F(DatabaseFileDialogsTest, ABuiltInDialogKeepsItsVariablesBetweenSteps) {
    presses.Observe(LookAtSegments);
    presses.Press("selectsegs", {"badd", "bAccept"});
    IDbFilesDialogSession* s = DbFilesDialogs().OpenDialog(PStr("selectsegs"), 4);
    ASSERT_NE(s, nullptr);
    s->SetTextArray("listbase", {":Data.KzD", ":Data2.KzS"});
    s->SetLongArray("listbasex", {1, 2});
    s->SetLong("listbase", 0);
    s->SetEnable("bdelete", false);
    // A text's state changes, its text stays.
    s->SetString("blocksize", PStr("12"));
    s->SetEnable("blocksize", false);
    Str255 size;
    s->GetString("blocksize", size);
    EXPECT_EQ(PascalText(size), "12");
    Str255 hit;
    bool cancelled = true;
    EXPECT_FALSE(s->ModalDialog(hit, &cancelled));
    EXPECT_EQ(PascalText(hit), "badd");
    EXPECT_EQ(s->GetLong("listbase"), 1);
    // The lines change, the selection stays while the list holds it.
    s->SetTextArray("listbase", {":Data.KzD", ":Data2.KzS"});
    EXPECT_EQ(s->GetLong("listbase"), 1);
    s->SetEnable("bdelete", true);
    EXPECT_TRUE(s->ModalDialog(hit, &cancelled));
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(gSeen, (std::vector<std::string>{":Data2.KzS 2 2 0 off", ":Data2.KzS 2 2 1 on"}));
    // The list's width is its object's; a long path is wider and is shortened to it.
    EXPECT_EQ(s->ObjectWidth("listbase"), 440);
    EXPECT_EQ(s->TextWidth("listbase", ""), 0);
    EXPECT_GT(s->TextWidth("listbase", std::string(255, 'x')), s->ObjectWidth("listbase"));
    EXPECT_LT(s->TextWidth("listbase", "x"), s->TextWidth("listbase", "xx"));
    delete s;

    // Unscripted, a dialog ends cancelled.
    presses.ExpectUnscripted();
    s = DbFilesDialogs().OpenDialog(PStr("selectsegs"), 4);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->ModalDialog(hit, &cancelled));
    EXPECT_TRUE(cancelled);
    delete s;
    EXPECT_EQ(presses.UnscriptedForms(), std::vector<std::string>{"selectsegs"});
    // A form the application lacks opens no dialog.
    testing::internal::CaptureStderr();
    EXPECT_EQ(DbFilesDialogs().OpenDialog(PStr("NoSuchForm"), 4), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("NoSuchForm"), std::string::npos);
}

TEST_F(DatabaseFileDialogsTest, TheErrorAlertsNameTheFile) {
    kztest::TempFolder folder("alerts");
    const int16_t forms = kzdialogtest::OpenAlertForms(folder.Path("alerts.rsrc"));
    ASSERT_GT(forms, 0);
    presses.Observe(LookAtAlert);
    presses.Press("ErrorAction", {"bAccept", "bAccept"});
    DbFilesDialogs().ErrorAlertStructure(57, -48, PStr("Data2.KzS"));
    EXPECT_EQ(gLastError, -48);
    DbFilesDialogs().ErrorAlertNamed(1, -43, PStr("Moved.KzS"));
    EXPECT_EQ(gLastError, -43);
    ASSERT_EQ(gAlerts.size(), 2u);
    EXPECT_EQ(gAlerts[0].form, "ErrorAction");
    EXPECT_EQ(gAlerts[0].message, "The segment file could not be created.");
    EXPECT_EQ(gAlerts[0].detail, "Name: Data2.KzS");
    EXPECT_EQ(gAlerts[0].number, -48);
    EXPECT_EQ(gAlerts[1].message, "The file could not be opened.");
    EXPECT_EQ(gAlerts[1].detail, "Name: Moved.KzS");
    // While the alerts are off nothing is shown, the error is still left.
    SetAlertsEnabled(false);
    DbFilesDialogs().ErrorAlertStructure(8, -34, PStr("New.KzD"));
    SetAlertsEnabled(true);
    EXPECT_EQ(gAlerts.size(), 2u);
    EXPECT_EQ(gLastError, -34);
    CloseResFile(forms);
}

} // namespace
