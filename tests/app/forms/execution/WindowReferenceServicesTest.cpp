// The window commands' view of the running forms: the window of the process's current form
// context, none without a context or once the service is removed.
#include <gtest/gtest.h>
#include <kzmac/MacWindows.h>

#include "FormContextTestSupport.h"
#include "commands/FormWindows.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/VFormWindow.h"
#include "forms/execution/WindowReferenceServices.h"
#include "shell/windows/WindowTable.h"

namespace {

class WindowReferenceServicesTest : public ::testing::Test {
protected:
    // The current form context is a global, so its value is kept here and put back in TearDown.
    // TearDown also runs when an assertion here fails, which is why it tests fWindow before
    // disposing it.
    void SetUp() override {
        ASSERT_TRUE(InitWindowTable());
        const Rect r{50, 50, 250, 350};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &r, &fWindow), noErr);
        fBefore = gCurrentFormContext;
    }
    void TearDown() override {
        gCurrentFormContext = fBefore;
        // The test removes the service itself; this second removal covers a test that stopped
        // early.
        RemoveWindowReferenceServices();
        if (fWindow) DisposeWindow(fWindow);
        DisposeWindowTable();
    }
    WindowRef fWindow = nullptr;
    VFormContext* fBefore = nullptr;
};

TEST_F(WindowReferenceServicesTest, TheCurrentFormContextsWindow) {
    formcontexts::TestContext context;
    context.SetWindow(new VFormWindow(fWindow));
    InstallWindowReferenceServices();
    EXPECT_TRUE(AreWindowReferenceServicesInstalled());
    gCurrentFormContext = nullptr;
    EXPECT_EQ(nullptr, FormWindows().CurrentFormWindow());
    gCurrentFormContext = &context;
    EXPECT_EQ(fWindow, FormWindows().CurrentFormWindow());
    // The global still points to the live context, so the null that follows comes from the removal
    // alone.
    RemoveWindowReferenceServices();
    EXPECT_FALSE(AreWindowReferenceServicesInstalled());
    EXPECT_EQ(nullptr, FormWindows().CurrentFormWindow());
    // The global is cleared before the context leaves its scope, so it does not outlive what it
    // points to.
    gCurrentFormContext = nullptr;
}

} // namespace
