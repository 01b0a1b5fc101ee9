// The current process's front window: its form window, else its default window; the front form
// window only when that window is visible and of language type 1.
#include <gtest/gtest.h>
#include <kzmac/MacWindows.h>

#include "ShellTestSupport.h"
#include "forms/definitions/ProcessWindows.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/Ref32.h"

namespace {

// Makes a document window with 100 by 100 bounds. It is shown only on request, so passing false
// gives the hidden window that the visibility rule needs. The caller has to dispose of it.
WindowRef NewDocumentWindow(bool visible) {
    const Rect r{100, 100, 200, 200};
    WindowRef w = nullptr;
    EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &r, &w), noErr);
    if (visible) ShowWindow(w);
    return w;
}

class ProcessWindowsTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and the saved pointer is taken after that, so TearDown
        // can put the pointer back before the base fixture cleans up. Otherwise the global would
        // still point into this fixture's own record.
        ShellTest::SetUp();
        saved = gCurrentProcessRecord;
        gCurrentProcessRecord = &record;
    }
    void TearDown() override {
        gCurrentProcessRecord = saved;
        ShellTest::TearDown();
    }
    taskuser record;
    taskuser* saved = nullptr;
};

TEST_F(ProcessWindowsTest, TheFrontFormWindowIsAVisibleWindowOfTypeOne) {
    WindowRef form = NewDocumentWindow(true);
    WindowRef hidden = NewDocumentWindow(false);
    WindowRef other = NewDocumentWindow(true);
    WindowRef fallback = NewDocumentWindow(true);
    RegisterWindow(form, 0, kFormWindowTypeCode, nullptr, 0);
    RegisterWindow(hidden, 0, kFormWindowTypeCode, nullptr, 0);
    // This window is visible and differs from the form windows in its type code, 8, so the null
    // expected for it as front form window comes from the type test alone.
    RegisterWindow(other, 0, 8, nullptr, 0);
    RegisterWindow(fallback, 0, kFormWindowTypeCode, nullptr, 0);
    struct Case {
        const char* name;
        WindowRef current;
        WindowRef own;
        WindowRef front;
        WindowRef frontForm;
    } cases[] = {
        {"a visible form window", form, nullptr, form, form},
        {"a hidden form window", hidden, nullptr, hidden, nullptr},
        {"a window of another type", other, nullptr, other, nullptr},
        {"no form window: the default window", nullptr, fallback, fallback, fallback},
        {"the form window before the default window", other, fallback, other, nullptr},
        {"neither", nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both fields are written for every case, nulls included, so no window carries over from
        // the case before.
        record.currentFormWindow = ToRef32(c.current);
        record.processWindow = c.own;
        EXPECT_EQ(GetProcessFrontWindow(), c.front);
        EXPECT_EQ(GetProcessFrontFormWindow(), c.frontForm);
    }
    // Without a current process both lookups answer null, while GetDialogParentWindow still hands
    // back the window it is given.
    gCurrentProcessRecord = nullptr;
    EXPECT_EQ(GetProcessFrontWindow(), nullptr);
    EXPECT_EQ(GetProcessFrontFormWindow(), nullptr);
    EXPECT_EQ(GetDialogParentWindow(form), form);
    EXPECT_EQ(GetDialogParentWindow(nullptr), nullptr);
    for (WindowRef w : {form, hidden, other, fallback}) {
        // The window leaves the table before it is disposed of, so that no entry refers to a dead
        // window.
        UnregisterWindow(w);
        DisposeWindow(w);
    }
}

} // namespace
