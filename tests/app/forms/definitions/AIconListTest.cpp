// The icon lists: made and purged through the shell's grow-zone procedure.
#include <gtest/gtest.h>

#include "forms/definitions/AIconList.h"
#include "shell/globals/ShellServices.h"

namespace {

TEST(AIconListTest, TwoListsArePurgedThroughTheShell) {
    InstallFormDefinitionShellServices();
    ASSERT_NE(nullptr, gApplicationIconList);
    ASSERT_NE(nullptr, gStructureIconList);
    EXPECT_NE(gApplicationIconList, gStructureIconList);
    // The list asked for by name is the application's.
    EXPECT_EQ(gApplicationIconList, GetIconList());
    EXPECT_EQ(0, ShellFormDefinitions().PurgeIconCaches(0)); // nothing is cached yet
    EXPECT_EQ(0, ShellFormDefinitions().PurgeIconCaches(5000));
    RemoveFormDefinitionShellServices();
    EXPECT_EQ(nullptr, gApplicationIconList);
    EXPECT_EQ(nullptr, gStructureIconList);
}

} // namespace
