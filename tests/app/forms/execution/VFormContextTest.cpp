// Form contexts: the shell reads a window's context's active flag; an object that is no live
// context answers inactive.
#include <gtest/gtest.h>

#include "forms/execution/FormExecutionServices.h"
#include "forms/execution/VFormContext.h"
#include "shell/globals/ShellServices.h"

namespace {

TEST(VFormContextTest, OnlyALiveActiveContextIsActive) {
    InstallFormExecutionShellServices();
    auto* context = new VFormContext;
    EXPECT_FALSE(ShellFormExecution().IsFormContextActive(context));
    context->SetActive(true);
    EXPECT_TRUE(ShellFormExecution().IsFormContextActive(context));
    int notAContext = 0;
    EXPECT_FALSE(ShellFormExecution().IsFormContextActive(&notAContext));
    EXPECT_FALSE(ShellFormExecution().IsFormContextActive(nullptr));
    const void* gone = context;
    delete context;
    EXPECT_FALSE(ShellFormExecution().IsFormContextActive(gone));
    RemoveFormExecutionShellServices();
}

} // namespace
