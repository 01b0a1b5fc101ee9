// What the database files reach of the shell: the confirmation through the built-in form, the
// shared-permissions setting and the comparison of names.
#include <gtest/gtest.h>

#include <string>

#include "PascalStrings.h"
#include "dbfiles/DbFilesServices.h"
#include "shell/globals/ConfirmMessages.h"
#include "shell/globals/ShellServices.h"

namespace {

struct ScriptedDialogs : IShellDialogs {
    bool answer = false;
    std::string form;
    bool RunFormDialog(const unsigned char* formName, WindowRef) override {
        form = kztest::PascalText(formName);
        return answer;
    }
};

TEST(ShellDbFilesServices, TheDatabaseFilesAskTheShell) {
    ScriptedDialogs dialogs;
    SetShellDialogs(&dialogs);
    // Before the shell installs its services, the defaults decline and share nothing.
    EXPECT_FALSE(DbFilesServices().ConfirmMessage(kztest::PStr("Open anyway?")));
    EXPECT_EQ("", dialogs.form);
    InstallShellDbFilesServices();
    dialogs.answer = true;
    EXPECT_TRUE(DbFilesServices().ConfirmMessage(kztest::PStr("Open anyway?")));
    EXPECT_EQ("daccord", dialogs.form);
    dialogs.answer = false;
    EXPECT_FALSE(DbFilesServices().ConfirmMessage(kztest::PStr("Open anyway?")));
    EXPECT_FALSE(DbFilesServices().SharedPermissionsSetting());
    EXPECT_EQ(0, DbFilesServices().CompareNames(kztest::PStr("Table"), kztest::PStr("Table")));
    EXPECT_NE(0, DbFilesServices().CompareNames(kztest::PStr("Table"), kztest::PStr("Tables")));
    RemoveShellDbFilesServices();
    EXPECT_FALSE(DbFilesServices().ConfirmMessage(kztest::PStr("x")));
    SetShellDialogs(nullptr);
}

} // namespace
