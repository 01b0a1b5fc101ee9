// Access groups before the security manager knows users: granted while the structure has no
// password table.
#include <gtest/gtest.h>

#include "Bytes.h"
#include "TempFolder.h"
#include "access/SecurityManager.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"

namespace {

TEST(CurrentUserInGroup, GrantedOnlyWhileTheStructureHasNoPasswordTable) {
    CreatePseudoResManager();
    // No structure: no users.
    EXPECT_TRUE(CurrentUserInGroup(5, nullptr));
    kztest::TempFolder folder("access");
    FSSpec spec;
    MakeFSSpecFromPath(folder.Colon("Structure").c_str(), &spec, false);
    const int16_t ref = PseudoCreateResFile(&spec, 0x4B7A3036, 0x42415335);
    ASSERT_GT(ref, 0);
    PseudoSetStructureFile(PseudoFindResFile(ref));
    EXPECT_TRUE(CurrentUserInGroup(5, nullptr));
    EXPECT_TRUE(CurrentUserInGroup(-15001, nullptr));
    PseudoAddResource(kztest::NewHandleWith(kztest::Hex("A0A0 0000 0000")), kPasswordTableType,
                      kPasswordTableId);
    ASSERT_EQ(noErr, gPseudoLastError);
    EXPECT_FALSE(CurrentUserInGroup(5, nullptr));
    EXPECT_FALSE(CurrentUserInGroup(-15001, nullptr));
    EXPECT_TRUE(CurrentUserInGroup(0, nullptr)); // no group at all
    PseudoCloseResFile(ref, false);
    EXPECT_TRUE(CurrentUserInGroup(5, nullptr));
    ResetPseudoResources();
}

} // namespace
