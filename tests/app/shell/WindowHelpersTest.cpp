// The window, menu-bar, colour and file helpers.
#include <cstdlib>
#include <gtest/gtest.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include "Bytes.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "TempFolder.h"
#include "shell/globals/ShellServices.h"
#include "shell/windows/VKzMenuBar.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

using kztest::PascalText;

// The contexts are told apart by address alone; the two integers are never read or changed.
int gActiveContext = 0;
int gInactiveContext = 0;

class Execution final : public IShellFormExecution {
public:
    bool IsFormContextActive(const void* context) override { return context == &gActiveContext; }
};

struct DialogCall {
    std::string form;
    WindowRef parent;
};

class Dialogs final : public IShellDialogs {
public:
    // Records the request, then clears the modal focus window and the current port before
    // answering. Without those two changes the checks after ConfirmAreYouSure would pass even if
    // it restored nothing.
    bool RunFormDialog(const unsigned char* formName, WindowRef parent) override {
        calls.push_back({PascalText(formName), parent});
        WindowGlobals().modalFocusWindow = nullptr; // a dialog that leaves things changed
        SetPort(nullptr);
        return answer;
    }
    std::vector<DialogCall> calls;
    bool answer = true;
};

// The fixture owns both fakes and lends their addresses to the shell, so TearDown takes them back
// out before the members are destroyed.
class WindowHelpersTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        SetShellFormExecution(&execution);
        SetShellDialogs(&dialogs);
        // A Rect is given as top, left, bottom, right: this window is 100 high and 200 wide.
        window = kzplat::NewTestWindow(Rect{100, 100, 200, 300});
        ASSERT_NE(nullptr, window);
    }
    void TearDown() override {
        kzplat::DisposeTestWindow(window);
        SetShellFormExecution(nullptr);
        SetShellDialogs(nullptr);
        ShellTest::TearDown();
    }
    Execution execution;
    Dialogs dialogs;
    WindowRef window = nullptr;
};

TEST_F(WindowHelpersTest, AWindowFormIsActiveByItsContextOrItsEntry) {
    EXPECT_FALSE(IsWindowFormActive(window)); // not registered
    RegisterWindow(window, 0, 1, nullptr, 0);
    EXPECT_TRUE(IsWindowFormActive(window)); // no object: the entry's second flag, 1
    WindowRecord* entry = nullptr;
    // The entry found is the table's own record, not a copy, so clearing its flag2 changes the
    // next answer.
    ASSERT_GT(FindWindowRecord(window, &entry, false), 0);
    entry->flag2 = 0;
    EXPECT_FALSE(IsWindowFormActive(window));
    // With an object attached the context decides: the answer is true although flag2 is still 0.
    SetWindowAttachedObject(&gActiveContext, window);
    EXPECT_TRUE(IsWindowFormActive(window));
    SetWindowAttachedObject(&gInactiveContext, window);
    EXPECT_FALSE(IsWindowFormActive(window));
    SetWindowAttachedObject(&gActiveContext, window);
    // Registering again changes the type of the same window. The calls for 2, 3 and 8 differ from
    // the one for 4 below only in the type, so the type alone makes these inactive.
    for (int32_t type : {2, 3, 8}) {
        RegisterWindow(window, 0, type, nullptr, 0);
        EXPECT_FALSE(IsWindowFormActive(window)) << type;
    }
    RegisterWindow(window, 0, 4, nullptr, 0);
    EXPECT_TRUE(IsWindowFormActive(window));
    UnregisterWindow(window);
    EXPECT_FALSE(IsWindowFormActive(window));
}

TEST_F(WindowHelpersTest, AreYouSureRunsItsFormOverTheWindowAndPutsThingsBack) {
    CGrafPtr port = CreateNewPort();
    SetPort(port);
    // Both the modal focus and the port get a known value that the fake dialog destroys, so their
    // return below can only come from ConfirmAreYouSure.
    WindowGlobals().modalFocusWindow = window;
    EXPECT_TRUE(ConfirmAreYouSure(window));
    dialogs.answer = false;
    EXPECT_FALSE(ConfirmAreYouSure(window));
    ASSERT_EQ(2u, dialogs.calls.size());
    EXPECT_EQ("areyousur", dialogs.calls[0].form);
    EXPECT_EQ(window, dialogs.calls[0].parent);
    EXPECT_EQ(window, WindowGlobals().modalFocusWindow);
    GrafPtr now = nullptr;
    GetPort(&now);
    EXPECT_EQ(port, now);
    // The window is disposed of in TearDown, so the global must not go on naming it.
    WindowGlobals().modalFocusWindow = nullptr;
    SetShellDialogs(nullptr);
    EXPECT_FALSE(ConfirmAreYouSure(window)); // no dialogs: cancelled
    DisposePort(port);
}

TEST_F(WindowHelpersTest, TheWindowTableGrowsByTenAndKeepsOwners) {
    std::vector<WindowRef> windows;
    for (int i = 0; i < 11; ++i) {
        windows.push_back(kzplat::NewTestWindow(Rect{0, 0, 10, 10}));
        RegisterWindow(windows.back(), 0, 1, nullptr, 0);
    }
    EXPECT_EQ(11, GetWindowTableCount());
    EXPECT_EQ(20, GetWindowTableCapacity());
    // Entries count from 1, the vector from 0: windows[3] is entry 4. The owner is stored as a
    // plain number; the test starts no process for 7.
    SetWindowOwner(windows[3], 7);
    EXPECT_EQ(7, GetWindowTableEntry(4)->owner);
    EXPECT_EQ(0, GetWindowTableEntry(5)->owner);
    // Only entry 4 belongs to 7. It goes, the later entries move down by one, and windows[4]
    // passes from entry 5 to entry 4.
    RemoveProcessWindows(7);
    EXPECT_EQ(10, GetWindowTableCount());
    EXPECT_EQ(windows[4], GetWindowTableEntry(4)->window);
    for (WindowRef w : windows)
        kzplat::DisposeTestWindow(w);
}

TEST_F(WindowHelpersTest, MenuBarOfTheListGoesToTheRunningProcess) {
    auto* bar = new VKzMenuBar(0);
    SetMenuBarListEntry(1, bar);
    // The list holds a reference of its own, so the bar outlives this release and its count can
    // still be read at the end.
    bar->Release();
    VKzMenuBar* seen = nullptr;
    ASSERT_GT(kztest::StartScriptedProcess("m",
                                           [&] {
                                               YieldNow(); // alive from the second turn
                                               InstallMenuBarByIndex(1);
                                               InstallMenuBarByIndex(9); // none: kept
                                               // Taken inside the process, while its slot is still
                                               // the current one; the pointer is compared later and
                                               // adds no reference.
                                               seen = GetProcessMenuBar(GetCurrentProcessSlot());
                                               return false;
                                           }),
              0);
    // The process must have ended before the count is read, since a live one would still hold the
    // bar. The lambda writes to locals of this test, which is another reason to wait here.
    kztest::RunPassesUntil([] { return gLiveProcessCount == 0; });
    EXPECT_EQ(bar, seen);
    EXPECT_EQ(1, bar->GetRefCount()); // the list's own, the process has ended
}

TEST_F(WindowHelpersTest, ColoursAsLongs) {
    RGBColor c{};
    // Each byte fills both halves of its 16-bit component: 0xDD becomes 0xDDDD, 0x08 becomes
    // 0x0808.
    LongToRGBColor(0xDD0806, &c);
    EXPECT_EQ(0xDDDD, c.red);
    EXPECT_EQ(0x0808, c.green);
    EXPECT_EQ(0x0606, c.blue);
    EXPECT_EQ(0xDD0806u, RGBColorToLong(c));
    // The way back keeps the high byte and drops the low one without rounding: 0x12FF gives 0x12,
    // 0xABCD gives 0xAB and 0x00FF gives 0.
    EXPECT_EQ(0x12AB00u, RGBColorToLong(RGBColor{0x12FF, 0xABCD, 0x00FF}));
}

TEST_F(WindowHelpersTest, PathsOfFileSpecs) {
    // Paths are converted to the Mac byte set of the current language, which the language
    // services of the application's resources give.
    ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
    kzplat::ResetForTest();
    ASSERT_NE(nullptr, CreateIntlManagerRoot(kLanguageNotSet));
    kztest::TempFolder folder("paths");
    // The file has to exist first, as FSPathMakeRef makes references only to items that are there.
    ASSERT_TRUE(kztest::WriteFileBytes(folder.Path("doc"), kztest::Bytes{1}));
    FSRef ref;
    FSSpec file, dir;
    ASSERT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const uint8_t*>(folder.Path("doc").c_str()),
                                   &ref, nullptr));
    ASSERT_EQ(noErr, FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &file, nullptr));
    // The same ref now takes the folder; the file's spec was already filled from it.
    ASSERT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const uint8_t*>(folder.Path().c_str()), &ref,
                                   nullptr));
    ASSERT_EQ(noErr, FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &dir, nullptr));
    Str255 out;
    FileSpecToPathText(out, &file);
    EXPECT_EQ(folder.Colon("doc"), PascalText(out));
    // A leading colon marks a Mac path as relative, here to the folder of the file.
    FileSpecToRelativePathText(out, &file, &dir);
    EXPECT_EQ(":doc", PascalText(out));
    // A null spec gives the empty Pascal string, whose length byte is 0.
    FileSpecToPathText(out, nullptr);
    EXPECT_EQ(0, out[0]);
    DisposeIntlManagerRoot();
    ::unsetenv("KZ_APP_RSRC");
}

} // namespace
