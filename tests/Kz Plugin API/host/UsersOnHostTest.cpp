// Users and groups through the library against the host's password tables.
#include <cstring>
#include <string>

#include "AccessTestSupport.h"
#include "HostLibraryTest.h"
#include "PascalStrings.h"
#include "access/VSecurityManager.h"
#include "access/VSecurityToken.h"
#include "pluginhost/VDebugLogger.h"

namespace {

class UsersOnHost : public kzaccesstest::AccessTest {
protected:
    void SetUp() override {
        ResetDebugLogger();
        SetDebugLogLevel(0);
        AccessTest::SetUp();
        PutTables(kzaccesstest::Table(
                      {{"Designer", "des", ""}, {"Admin", "adm", ""}, {"Member", "mem", "", true}},
                      {{"Writers", {3}}, {"Readers", {}}}),
                  kzaccesstest::Table({{"Remote", "rem", ""}}, {{"Far", {-11}}}));
        ASSERT_EQ(noErr, gSecurityManager->OpenProvider());
        kztest::ResetLibraryState();
        kztest::HandShakeLibraryWithHost();
    }
    void TearDown() override {
        kztest::ResetLibraryState();
        AccessTest::TearDown();
    }
};

TEST_F(UsersOnHost, TheListsAreCountedAndNamedByKindAndTheCurrentUserIsTheActingOne) {
    EXPECT_EQ(PA_CountUsers(eUK_CreatedByDesigner), 3);
    EXPECT_EQ(PA_CountUsers(eUK_CreatedByAdministrator), 1);
    EXPECT_EQ(PA_CountUserGroups(eUK_CreatedByDesigner), 2);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    char name[256] = {};
    PA_GetIndUserName(1, eUK_CreatedByAdministrator, name);
    EXPECT_STREQ(name, "Remote");
    PA_GetIndGroupName(2, eUK_CreatedByDesigner, name);
    EXPECT_STREQ(name, "Readers");
    std::strcpy(name, "kept");
    PA_GetIndGroupName(2, eUK_CreatedByAdministrator, name);
    EXPECT_STREQ(name, "kept");

    VSecurityToken* token = gSecurityManager->GetUserToken(2, kztest::PStr("adm"), false);
    ASSERT_NE(token, nullptr);
    kzaccesstest::FakeProcesses::Put(&processes.current, token);
    token->Release();
    EXPECT_EQ(PA_GetCurrentUserID(), 2);
    PA_GetUserName(name);
    EXPECT_STREQ(name, "Admin");
}

} // namespace
