// The set-up the login dialog tests share: the application's resources with the international
// manager, a dialog screen, database access's dialog services and real password tables (a list
// of "Designer" and "Admin", another of "Remote") with the security provider open.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/Resources.h>

#include <memory>

#include "AccessTestSupport.h"
#include "DialogPresses.h"
#include "access/AccessServices.h"
#include "access/VSecurityManager.h"
#include "dialogs/AccessDialogs.h"
#include "dialogs/HierLists.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace kzdialogtest {

class LoginDialogsTestBase : public kzaccesstest::AccessTest {
protected:
    // Called by the test's SetUp once it has warmed up the dialogs it uses.
    void OpenLoginWorld() {
        AccessTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenResourcesWithIntlManager(&resources));
        screen = std::make_unique<DialogScreen>();
        InstallAccessDialogServices();
        using kzaccesstest::Table;
        PutTables(Table({{"Designer", "des", ""}, {"Admin", "adm", ""}}, {}),
                  Table({{"Remote", "rem", ""}}, {}));
        ASSERT_EQ(noErr, gSecurityManager->OpenProvider());
    }
    void TearDown() override {
        RemoveAccessDialogServices();
        screen.reset();
        DestroySecurityManager();
        DisposeIntlManagerRoot();
        if (resources >= 0) CloseResFile(resources);
        AccessTest::TearDown();
    }
    int16_t resources = -1;
    std::unique_ptr<DialogScreen> screen;
};

} // namespace kzdialogtest
