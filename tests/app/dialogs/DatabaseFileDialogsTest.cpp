// The dialogs of the database files over the dialogs run pass by pass: the link dialog with
// its two stamps, the segments dialog's variables and passes, the error alerts naming a file.
#include <gtest/gtest.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "dbfiles/DataLink.h"
#include "dbfiles/DbFilesDialogs.h"
#include "dialogs/DatabaseFileDialogs.h"
#include "dialogs/DialKzDialogs.h"
#include "dialogs/ErrorAlerts.h"
#include "dialogs/FormDialogs.h"
#include "storage/services/StorageErrors.h"

namespace {

using kztest::PascalText;
using kztest::PStr;

std::string Get(DialKzDialog* d, const char* variable) {
    Str255 text;
    DialKzGetString(d, PStr(variable), text);
    return PascalText(text);
}

// What the link dialog showed, and what its script types.
struct LinkScript {
    std::string form, shownStructure, shownData;
    std::string typed;
    bool validate = true;
    int passes = 0;
};
LinkScript gLink;

void AnswerLink(DialKzDialog* d, const unsigned char* form, DialKzAnswer* answer) {
    ++gLink.passes;
    gLink.form = PascalText(form);
    gLink.shownStructure = Get(d, "vWEDDStruct");
    gLink.shownData = Get(d, "vWEDDData");
    DialKzSetString(d, PStr("vWEDDData"), PStr(gLink.typed));
    // A first pass hits the text, a second one ends the dialog.
    if (gLink.passes == 1) {
        kztest::SetPascal(answer->hit, "vWEDDData");
        return;
    }
    answer->validated = gLink.validate;
    answer->cancelled = !gLink.validate;
}

// The segments dialog's script: what it saw, pass by pass.
std::vector<std::string> gSeen;
void AnswerSegments(DialKzDialog* d, const unsigned char*, DialKzAnswer* answer) {
    Str255 line;
    DialKzGetArrayText(d, PStr("listbase"), 2, line);
    gSeen.push_back(PascalText(line) + " " + std::to_string(DialKzCountArray(d, PStr("listbase"))) +
                    " " + std::to_string(DialKzGetArrayLong(d, PStr("listbasex"), 2)) + " " +
                    std::to_string(DialKzGetLong(d, PStr("listbase"))) + " " +
                    (DialKzIsEnabled(d, PStr("bdelete")) ? "on" : "off"));
    if (gSeen.size() == 1) {
        DialKzSetLong(d, PStr("listbase"), 1);
        kztest::SetPascal(answer->hit, "listbase");
    } else {
        answer->validated = true;
    }
}

struct Shown {
    std::string form, message, detail;
    int16_t number;
};
std::vector<Shown> gAlerts;
bool RecordAlert(const unsigned char* form, WindowRef) {
    const ErrorAlertTexts& t = CurrentErrorAlert();
    gAlerts.push_back({PascalText(form), PascalText(t.fMessage), PascalText(t.fDetail), t.fNumber});
    return true;
}

class DatabaseFileDialogsTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_GE(kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm), 0);
        gLink = LinkScript{};
        gSeen.clear();
        gAlerts.clear();
        InstallDialogShellServices();
        InstallDatabaseFileDialogs();
    }
    void TearDown() override {
        SetDialKzResponder(nullptr);
        SetFormDialogResponder(nullptr);
        RemoveDatabaseFileDialogs();
        RemoveDialogShellServices();
        ShellTest::TearDown();
    }
};

TEST_F(DatabaseFileDialogsTest, TheLinkDialogShowsBothStampsAndAnswersTheTypedOne) {
    SetDialKzResponder(AnswerLink);
    gLink.typed = "Stamp";
    Str255 typed;
    ASSERT_TRUE(DbFilesDialogs().RunDataLinkDialog(PStr("Stamp"), PStr(""), typed));
    EXPECT_EQ(gLink.form, "DataWEDD");
    EXPECT_EQ(gLink.shownStructure, "Stamp");
    EXPECT_EQ(gLink.shownData, "Stamp"); // the second pass sees what the first typed
    EXPECT_EQ(PascalText(typed), "Stamp");
    EXPECT_EQ(gLink.passes, 2);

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
        gLink.validate = r.validate;
        EXPECT_EQ(ConfirmDataLink(PStr("Stamp"), PStr("")), r.confirmed);
        EXPECT_EQ(gLink.shownStructure, "Stamp");
    }
}

TEST_F(DatabaseFileDialogsTest, WithoutAnAnswerTheLinkDialogIsCancelled) {
    Str255 typed;
    EXPECT_FALSE(DbFilesDialogs().RunDataLinkDialog(PStr("Stamp"), PStr(""), typed));
    EXPECT_EQ(typed[0], 0);
    EXPECT_FALSE(ConfirmDataLink(PStr("Stamp"), PStr("")));
}

TEST_F(DatabaseFileDialogsTest, ABuiltInDialogKeepsItsVariablesBetweenPasses) {
    SetDialKzResponder(AnswerSegments);
    IDbFilesDialogSession* s = DbFilesDialogs().OpenDialog(PStr("selectsegs"), 4);
    ASSERT_NE(s, nullptr);
    s->SetTextArray("listbase", {":Data.KzD", ":Data2.KzS"});
    s->SetLongArray("listbasex", {1, 2});
    s->SetLong("listbase", 0);
    s->SetEnable("bdelete", false);
    Str255 hit;
    bool cancelled = true;
    EXPECT_FALSE(s->ModalDialog(hit, &cancelled));
    EXPECT_EQ(PascalText(hit), "listbase");
    EXPECT_EQ(s->GetLong("listbase"), 1);
    s->SetEnable("bdelete", true);
    EXPECT_TRUE(s->ModalDialog(hit, &cancelled));
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(gSeen, (std::vector<std::string>{":Data2.KzS 2 2 0 off", ":Data2.KzS 2 2 1 on"}));
    // Nothing is shortened without a layout.
    EXPECT_GT(s->ObjectWidth("listbase"), s->TextWidth("listbase", std::string(255, 'x')));
    delete s;

    // Without an answer a dialog comes back cancelled.
    SetDialKzResponder(nullptr);
    s = DbFilesDialogs().OpenDialog(PStr("selectsegs"), 4);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->ModalDialog(hit, &cancelled));
    EXPECT_TRUE(cancelled);
    delete s;
}

TEST_F(DatabaseFileDialogsTest, TheErrorAlertsNameTheFile) {
    SetFormDialogResponder(RecordAlert);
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
}

} // namespace
