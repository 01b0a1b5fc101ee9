// Dialog windows and modeless dialogs: where a dialog's window opens (a modeless dialog where it
// was saved, a modal one placed anew, -10000 asking for no placement), the open-dialog list and
// DialKzDispatchEvent's routing by event kind, idle turns only for the visible dialogs of the
// running process, and a callback that closes a dialog stopping the walk.
#include <gtest/gtest.h>
#include <kzmac/Folders.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "DialKzFixture.h"
#include "FormText.h"
#include "PascalStrings.h"
#include "dbfiles/PreferenceResources.h"
#include "dbfiles/SpecialFolders.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzPressScript.h"
#include "dialogs/DialogPlacement.h"
#include "drawing/quickdraw/PortSavers.h"
#include "shell/processes/DialogEvents.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/AppWindows.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

namespace fs = std::filesystem;

std::string Text(const Rect& r) {
    return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) +
           "," + std::to_string(r.right);
}

class DialKzModelessTest : public kztest::DialKzFixture {
protected:
    void SetUp() override {
        ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
        DialKzFixture::SetUp();
        ResetPreferenceResources();
        ResetSpecialFolders();
        fs::create_directories(fFolder.Path("home/.local/share/Kz/Preferences"));
        kzplat::SetDomainRoot(kUserDomain, fFolder.Path("home").c_str());
        fs::create_directories(fFolder.Path("local"));
        kzplat::SetDomainRoot(kLocalDomain, fFolder.Path("local").c_str());
    }
    void TearDown() override {
        ResetPreferenceResources();
        ResetSpecialFolders();
        DialKzFixture::TearDown();
    }
    static DialKzRecord* Open(int16_t kind, const Rect* rect = nullptr) {
        return DialKzOpenDialog(kztest::kDialKzFixtureForm, rect, kind, 5, false, nullptr, false);
    }
    static Rect Bounds(DialKzRecord* dialog) {
        Rect r{};
        GetWindowPortBoundsGlobal(DialKzWindowOf(dialog), &r);
        return r;
    }
};

constexpr int16_t kModeless = 0;

TEST_F(DialKzModelessTest, AModelessDialogReopensWhereItWasAndAModalOneIsPlacedAnew) {
    DialKzRecord* first = Open(kModeless);
    ASSERT_NE(nullptr, first);
    const Rect centred = Bounds(first);
    const int16_t width = int16_t(centred.right - centred.left);
    const int16_t height = int16_t(centred.bottom - centred.top);
    EXPECT_EQ(Text(CentredDialogRect(width, height, CurrentDialogScreen())), Text(centred));
    const struct {
        int16_t kind;
        bool reopensWhereItWas;
    } rows[] = {{kModeless, true}, {kDialKzModal, false}};
    DialKzCloseDialog(first, false);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        DialKzRecord* dialog = Open(row.kind);
        ASSERT_NE(nullptr, dialog);
        MoveWindow(DialKzWindowOf(dialog), 140, 200, false);
        const Rect moved = Bounds(dialog);
        EXPECT_EQ(Text(Rect{200, 140, int16_t(200 + height), int16_t(140 + width)}), Text(moved));
        Rect saved{};
        EXPECT_EQ(noErr, DialKzSaveWindowPosition(dialog, &saved));
        DialKzCloseDialog(dialog, false);
        DialKzRecord* again = Open(row.kind);
        ASSERT_NE(nullptr, again);
        EXPECT_EQ(Text(row.reopensWhereItWas ? moved : centred), Text(Bounds(again)));
        DialKzCloseDialog(again, false);
    }
}

TEST_F(DialKzModelessTest, MinusTenThousandAsksForNoPlacementAndAGivenRectangleIsKept) {
    const Rect none{0, 0, 0, kDialogNoPlacement};
    DialKzRecord* unplaced = Open(kDialKzModal, &none);
    ASSERT_NE(nullptr, unplaced);
    const Rect at = Bounds(unplaced);
    DialKzCloseDialog(unplaced, false);
    DialKzRecord* placed = Open(kDialKzModal);
    ASSERT_NE(nullptr, placed);
    const Rect centred = Bounds(placed);
    DialKzCloseDialog(placed, false);
    // The same size, kept at the screen's corner rather than centred.
    EXPECT_EQ(centred.right - centred.left, at.right - at.left);
    EXPECT_EQ(centred.bottom - centred.top, at.bottom - at.top);
    EXPECT_LT(at.left, centred.left);
    EXPECT_LT(at.top, centred.top);

    const Rect given{100, 50, 300, 450};
    DialKzRecord* kept = Open(kDialKzModal, &given);
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ(Text(given), Text(Bounds(kept)));
    DialKzCloseDialog(kept, false);
}

// What each window dialog's callback heard: "name:kind".
std::vector<std::string> gHeard;

int32_t Hear(DialKzRecord* record, EventRecord* event, WindowRef) {
    gHeard.push_back(kztest::PascalText(record->name) + ":" + std::to_string(event->what));
    return 7;
}

TEST_F(DialKzModelessTest, TheDispatchRoutesEachEventKindToTheDialogThatOwnsItsWindow) {
    gHeard.clear();
    DialKzRecord* dialog = Open(kModeless);
    ASSERT_NE(nullptr, dialog);
    DialKzSetEventCallback(dialog, Hear);
    EXPECT_EQ(dialog, DialKzFindByWindow(DialKzWindowOf(dialog)));
    WindowRef window = DialKzWindowOf(dialog);
    SelectWindow(window);
    const Rect bounds = Bounds(dialog);
    const Point inside{int16_t(bounds.top + 20), int16_t(bounds.left + 20)};
    const Point menuBar{5, 300};
    const Point desk{760, 1010};
    const uint32_t windowMessage = uint32_t(reinterpret_cast<uintptr_t>(window));
    const uint32_t otherWindow = 0x1234;
    const struct {
        const char* what;
        uint16_t kind;
        Point where;
        uint32_t message;
        bool taken;
    } rows[] = {
        {"content click", mouseDown, inside, 0, true},
        {"menu bar click", mouseDown, menuBar, 0, false},
        {"click outside every window", mouseDown, desk, 0, false},
        {"key down", keyDown, {0, 0}, 'a', true},
        {"auto key", autoKey, {0, 0}, 'a', true},
        {"key stroke (44)", 44, {0, 0}, 'a', true},
        {"update of its window", updateEvt, {0, 0}, windowMessage, true},
        {"update of another window", updateEvt, {0, 0}, otherWindow, false},
        {"activate of its window", activateEvt, {0, 0}, windowMessage, true},
        {"activation message (38)", 38, {0, 0}, windowMessage, true},
        {"mouse-down-like event (39) over it", 39, inside, 0, true},
        {"mouse-down-like event (39) elsewhere", 39, desk, 0, false},
        {"key up", keyUp, {0, 0}, 'a', false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        gHeard.clear();
        EventRecord event{};
        event.what = row.kind;
        event.where = row.where;
        event.message = row.message;
        int32_t result = -1;
        EXPECT_EQ(row.taken, DialKzDispatchEvent(&event, &result));
        EXPECT_EQ(row.taken ? 7 : 0, result);
        EXPECT_EQ(row.taken ? std::vector<std::string>{"DialFixture:" + std::to_string(row.kind)}
                            : std::vector<std::string>{},
                  gHeard);
    }
    // The shell reaches the same dispatch through its interface.
    EventRecord key{};
    key.what = keyDown;
    int32_t result = 0;
    EXPECT_TRUE(ShellDialogEvents().DispatchEvent(&key, &result));
    EXPECT_EQ(7, result);

    // And through the dialog window kind's handler, which the shell's event routing calls.
    gHeard.clear();
    EventRecord click{};
    click.what = mouseDown;
    click.where = inside;
    int32_t handled = 0;
    EXPECT_TRUE(SendToWindowKindHandler(kKindMessageEvent, nullptr, window, &click, &handled));
    EXPECT_EQ(7, handled);
    EXPECT_EQ((std::vector<std::string>{"DialFixture:1"}), gHeard);

    // Unlinked, the dialog takes nothing.
    DialKzUnlinkDialog(dialog);
    EXPECT_EQ(nullptr, DialKzFindByWindow(window));
    EXPECT_FALSE(DialKzDispatchEvent(&key, &result));
    DialKzCloseDialog(dialog, false);
}

TEST_F(DialKzModelessTest, IdleTurnsReachOnlyVisibleDialogsOfTheRunningProcess) {
    gHeard.clear();
    DialKzRecord* shown =
        DialKzOpenDialog(kztest::kDialKzFixtureForm, nullptr, kModeless, 5, false, nullptr, false);
    DialKzRecord* hidden =
        DialKzOpenDialog("areyousur", nullptr, kModeless, 5, false, nullptr, true);
    ASSERT_NE(nullptr, shown);
    ASSERT_NE(nullptr, hidden);
    EXPECT_FALSE(IsWindowVisible(DialKzWindowOf(hidden)));
    DialKzSetEventCallback(shown, Hear);
    DialKzSetEventCallback(hidden, Hear);
    DialKzIdleDialogs();
    EXPECT_EQ((std::vector<std::string>{"DialFixture:18"}), gHeard);

    // A dialog whose window belongs to another process gets no idle turn.
    gHeard.clear();
    const int16_t other = kztest::StartYieldingProcess();
    ASSERT_GT(other, 0);
    SetWindowOwner(DialKzWindowOf(shown), other);
    ASSERT_EQ(other, GetWindowProcess(DialKzWindowOf(shown)));
    DialKzIdleDialogs();
    EXPECT_TRUE(gHeard.empty());
    SetWindowOwner(DialKzWindowOf(shown), 0);

    // A null event dispatched is an idle turn, and nobody took it.
    gHeard.clear();
    EventRecord null{};
    int32_t result = -1;
    EXPECT_FALSE(DialKzDispatchEvent(&null, &result));
    EXPECT_EQ((std::vector<std::string>{"DialFixture:18"}), gHeard);
    DialKzCloseDialog(shown, false);
    DialKzCloseDialog(hidden, false);
}

// The callback of the newest dialog closes the other one: the list changed under the walk, so
// the walk stops and the closed dialog is not called.
TEST_F(DialKzModelessTest, ACallbackClosingADialogStopsTheWalk) {
    static DialKzRecord* victim = nullptr;
    static std::vector<std::string> calls;
    calls.clear();
    DialKzRecord* older = Open(kModeless);
    DialKzRecord* newer = Open(kModeless);
    ASSERT_NE(nullptr, older);
    ASSERT_NE(nullptr, newer);
    victim = older;
    DialKzSetEventCallback(older, [](DialKzRecord*, EventRecord*, WindowRef) -> int32_t {
        calls.push_back("older");
        return 0;
    });
    DialKzSetEventCallback(newer, [](DialKzRecord*, EventRecord*, WindowRef) -> int32_t {
        calls.push_back("newer");
        if (victim) DialKzCloseDialog(victim, false);
        victim = nullptr;
        return 0;
    });
    const int32_t before = DialKzOpenDialogListChanges();
    DialKzIdleDialogs();
    EXPECT_EQ((std::vector<std::string>{"newer"}), calls);
    EXPECT_FALSE(DialKzIsLiveRecord(older));
    EXPECT_GT(DialKzOpenDialogListChanges(), before);
    calls.clear();
    DialKzIdleDialogs();
    EXPECT_EQ((std::vector<std::string>{"newer"}), calls);
    DialKzCloseDialog(newer, false);
}

TEST_F(DialKzModelessTest, AWindowThatShowsNoLiveDialogAnswersNoRecord) {
    DialKzRecord* dialog = Open(kModeless);
    ASSERT_NE(nullptr, dialog);
    WindowRef window = DialKzWindowOf(dialog);
    EXPECT_EQ(dialog, DialKzFromWindow(window));
    EXPECT_EQ(nullptr, DialKzFromWindow(reinterpret_cast<WindowRef>(uintptr_t(0x4242))));
    EXPECT_EQ(nullptr, DialKzFromWindow(nullptr));
    DialKzCloseDialog(dialog, false);
    EXPECT_EQ(nullptr, DialKzFromWindow(window));
}

} // namespace

namespace {

// Saved positions written by hand: a 6-byte one is no position (the window is centred), one
// whose title strip is off the desktop is brought back centred, a good one is used (the tool
// bar's height, 0 here, added to its top and bottom).
TEST_F(DialKzModelessTest, HandWrittenPositionsAreReadAsTheyShouldBe) {
    DialKzRecord* probe = Open(kModeless);
    ASSERT_NE(nullptr, probe);
    const Rect centred = Bounds(probe);
    DialKzCloseDialog(probe, false);
    const int16_t width = int16_t(centred.right - centred.left);
    const int16_t height = int16_t(centred.bottom - centred.top);
    // A window brought back onto the 1024 x 768 screen is centred on it, half way down.
    const Rect middle{int16_t((768 - height) / 2), int16_t((1024 - width) / 2), 0, 0};
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        Rect expected;
    } rows[] = {
        {"six bytes", {0, 100, 0, 50, 0, 200}, centred},
        {"title strip off the desktop", {0xFF, 0x00, 0, 50, 0x00, 0x60, 0x01, 0xA4}, middle},
        {"a good position", {0, 100, 0, 50, 0x00, 0xFA, 0x01, 0xA4}, Rect{100, 50, 250, 420}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(BeginPrefsResFile(fsRdWrPerm));
        const int16_t file = CurResFile();
        // The previous row's position goes first.
        while (Handle old = Get1NamedResource(kDialogPositionType,
                                              kztest::PStr(kztest::kDialKzFixtureForm))) {
            RemoveResource(old);
            DisposeHandle(old);
        }
        Handle h = NewHandle(Size(row.bytes.size()));
        ASSERT_NE(nullptr, h);
        std::memcpy(*h, row.bytes.data(), row.bytes.size());
        AddResource(h, kDialogPositionType, Unique1ID(kDialogPositionType),
                    kztest::PStr(kztest::kDialKzFixtureForm));
        ASSERT_EQ(noErr, ResError());
        UpdateResFile(file);
        EndPrefsResFile();
        DialKzRecord* dialog = Open(kModeless);
        ASSERT_NE(nullptr, dialog);
        Rect expected = row.expected;
        // The form's automatic size gives the saved rectangle the form's width and height.
        expected.right = int16_t(expected.left + width);
        expected.bottom = int16_t(expected.top + height);
        EXPECT_EQ(Text(expected), Text(Bounds(dialog)));
        DialKzCloseDialog(dialog, false);
    }
}

// A press of an open modeless dialog's object (one in the open-dialog list) is posted at once: a
// mouse-down and a mouse-up at the centre of the object, global. Without an open dialog on the form
// nothing is posted; an object the form does not show is reported and posts nothing.
TEST_F(DialKzModelessTest, AnOpenDialogsObjectIsPressedAtOnceAtItsCentre) {
    DialKzRecord* dialog = Open(kModeless);
    ASSERT_NE(nullptr, dialog);
    DialKzSetEventCallback(dialog, Hear); // in the open-dialog list
    DialKzSetEventPoster(nullptr);
    DialKzClearPressScript();
    Str255 form, ok, none, other;
    kztest::SetPascal(form, kztest::kDialKzFixtureForm);
    kztest::SetPascal(ok, "bOK");
    kztest::SetPascal(none, "bNone");
    kztest::SetPascal(other, "NoSuchForm");
    EXPECT_TRUE(DialKzPressOpenDialog(form, ok));
    EventRecord down{}, up{};
    ASSERT_TRUE(DialKzTakeQueuedEvent(&down));
    ASSERT_TRUE(DialKzTakeQueuedEvent(&up));
    EXPECT_EQ(down.what, mouseDown);
    EXPECT_EQ(up.what, mouseUp);
    const Rect bounds = Bounds(dialog);
    // "bOK" is at 120,240,140,320 in the form's window.
    EXPECT_EQ(down.where.v, bounds.top + 130);
    EXPECT_EQ(down.where.h, bounds.left + 280);
    EXPECT_EQ(up.where.v, down.where.v);
    EXPECT_EQ(up.where.h, down.where.h);

    EXPECT_FALSE(DialKzPressOpenDialog(other, ok));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(DialKzPressOpenDialog(form, none));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string(kztest::kDialKzFixtureForm) + ": no object \"bNone\" to press\n");
    EXPECT_FALSE(DialKzTakeQueuedEvent(&down));
    EXPECT_EQ(DialKzCountScriptedPresses(form), 0);
    DialKzCloseDialog(dialog, false);
}

// A form of the fixture's file under a name of its own: the form object name given (none when
// empty) and one button.
void AddTitledForm(int16_t file, int16_t id, const char* name, const std::string& objectName) {
    std::string text = "form";
    if (!objectName.empty()) text += " formObjectName=\"" + objectName + "\"";
    text += " minimumWidth=200 minimumHeight=80 horizontalSize=-20 verticalSize=-20 "
            "automaticSize=1\npage\npage\nvariable bounds=40,20,60,100 name=\"bOK\" "
            "formatText=\"OK\" variableName=\"bOK\" displayKind=2 displayOption=2\n";
    std::vector<uint8_t> stream;
    std::string error;
    ASSERT_TRUE(kzformtext::CompileFormText(text, name, &stream, &error)) << error;
    const int16_t saved = CurResFile();
    UseResFile(file);
    Handle form = NewHandle(Size(stream.size()));
    ASSERT_NE(nullptr, form);
    std::memcpy(*form, stream.data(), stream.size());
    AddResource(form, kDialKzFormType, id, kztest::PStr(name));
    ASSERT_EQ(noErr, ResError());
    UseResFile(saved);
}

std::string WindowTitle(WindowRef window) {
    Str255 title = {0};
    GetWTitle(window, title);
    return std::string(reinterpret_cast<const char*>(title + 1), title[0]);
}

// The window is named by the form's own title, a label reference resolved; without one by the
// title the caller gave, else nothing.
TEST_F(DialKzModelessTest, TheFormsOwnTitleNamesTheWindow) {
    AddTitledForm(fFixtureFile, 30101, "Titled", "Own title");
    AddTitledForm(fFixtureFile, 30102, "Indexed", ":8021,13");
    AddTitledForm(fFixtureFile, 30103, "Untitled", "");
    Str255 expected = {0};
    GetIndString(expected, 8021, 13);
    ASSERT_GT(expected[0], 0);
    const struct {
        const char* form;
        const char* given;
        std::string title;
    } rows[] = {
        {"Titled", "Given", "Own title"},
        {"Indexed", "Given", std::string(reinterpret_cast<char*>(expected + 1), expected[0])},
        {"Untitled", "Given", "Given"},
        {"Untitled", nullptr, ""}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.form);
        const kztest::PStr given(row.given ? row.given : "");
        DialKzRecord* dialog =
            DialKzOpenDialogNamed(kztest::PStr(row.form), row.given ? given.buf : nullptr, nullptr,
                                  kModeless, 5, false, nullptr, true);
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(row.title, WindowTitle(DialKzWindowOf(dialog)));
        DialKzCloseDialog(dialog, false);
    }
}

// A window the process handed over for its next form becomes the dialog's window (the field
// is cleared); a dialog window of type 8 is registered with the shell as one.
TEST_F(DialKzModelessTest, AHandedOverWindowIsUsedAndAType8WindowIsRegisteredAsSuch) {
    const Rect bounds = {100, 100, 300, 400};
    WindowRef handed = CreateAppWindow(&bounds, false, kztest::PStr("Handed"), false, 1, 0, nullptr,
                                       kFirstWindowOfClass, false, 0);
    ASSERT_NE(nullptr, handed);
    fProcess->handedOverWindow = ToRef32(handed);
    DialKzRecord* dialog = Open(kModeless);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(handed, DialKzWindowOf(dialog));
    EXPECT_EQ(0u, fProcess->handedOverWindow);
    WindowRecord entry;
    ASSERT_TRUE(GetWindowRecordCopy(handed, &entry));
    EXPECT_EQ(kDialKzWindowKind, entry.kindCode);
    DialKzCloseDialog(dialog, false);

    for (const int16_t kind : {kModeless, kDialKzModal}) {
        SCOPED_TRACE(kind);
        dialog = DialKzOpenDialog(kztest::kDialKzFixtureForm, nullptr, kind, kDialKzRegisteredType,
                                  false, nullptr, true);
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(kDialKzRegisteredType, GetWindowTypeCode(DialKzWindowOf(dialog)));
        DialKzCloseDialog(dialog, false);
    }
}

} // namespace
