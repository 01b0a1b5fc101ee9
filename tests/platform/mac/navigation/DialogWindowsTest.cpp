/*
 * Exercises the window, control, Launch Services, bundle and array calls that a file dialog client
 * leans on, and then the dialogs themselves. The dialog tests queue a NavScript, create the dialog
 * with a callback, run it, and read the outcome from the Client, the reply or the dialog record.
 * The callback does the client's share of the work during the run: it adds buttons, finds the
 * clicked one and ends the dialog. Script, unscripted request handler and last dialog record live
 * in kzplat outside any one test, so the script has to be set before NavDialogRun.
 */
#include <kzmac/CFArray.h>
#include <kzmac/CFBundle.h>
#include <kzmac/Controls.h>
#include <kzmac/LaunchServices.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Navigation.h>
#include <kzmac/Test.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "TempFolder.h"
#include "WindowState.h"

namespace {

namespace fs = std::filesystem;

constexpr OSType kSignature = 0x78546278; // 'xTbx'
// O is not a hex digit, so the length escape ends by itself. Titles that begin with a letter from
// A to F need the split form used further down.
const unsigned char kOpenTitle[] = "\x04Open";

TEST(DialogWindows, FindWindowAnswersThePartOfTheFrontmostWindow) {
    WindowRef back = kzplat::windows::NewWindow(Rect{100, 100, 300, 400});
    WindowRef front = kzplat::windows::NewWindow(Rect{150, 350, 250, 600});
    ASSERT_NE(back, nullptr);
    ASSERT_NE(front, nullptr);
    struct Case {
        Point where;
        WindowPartCode part;
        WindowRef window;
    };
    // Both windows cover (160, 380): back spans 100 to 300 by 100 to 400, front 150 to 250 by 350
    // to 600. The one created last wins. (140, 380) is also inside back's content, but it falls in
    // the title bar strip above front, so it drags front.
    const Case cases[] = {
        {{160, 200}, inContent, back},  {{90, 200}, inDrag, back},
        {{160, 380}, inContent, front}, {{140, 380}, inDrag, front},
        {{5, 500}, inMenuBar, nullptr}, {{700, 900}, inDesk, nullptr},
        {{300, 200}, inDesk, nullptr}, // bottom edge is outside
    };
    for (const Case& c : cases) {
        // Starts as a non-null dummy so that the null expected for the menu bar and the desktop
        // proves FindWindow wrote the output.
        WindowRef hit = reinterpret_cast<WindowRef>(1);
        EXPECT_EQ(FindWindow(c.where, &hit), c.part) << c.where.v << "," << c.where.h;
        EXPECT_EQ(hit, c.window);
    }
    Rect r;
    EXPECT_EQ(GetWindowBounds(front, kWindowStructureRgn, &r), noErr);
    // The structure region adds the title bar above the content, so its top lies higher than the
    // 150 the window was made with.
    EXPECT_EQ(r.top, 150 - kWindowTitleBarHeight);
    // 7 is not a region this call accepts, and a live window does not change that.
    EXPECT_EQ(GetWindowBounds(front, 7, &r), paramErr);
    kzplat::windows::DisposeWindow(front);
    EXPECT_FALSE(IsValidWindowPtr(front));
    // A known region code on a disposed window fails with a different error than a bad region code
    // on a live one.
    EXPECT_EQ(GetWindowBounds(front, kWindowContentRgn, &r), -5600);
    kzplat::windows::DisposeWindow(back);
}

TEST(DialogWindows, UpdateBetweenBeginAndEndEmptiesThePendingRegion) {
    WindowRef w = kzplat::windows::NewWindow(Rect{0, 0, 50, 50});
    // A new window starts with its whole drawing owed, which is why an update is pending before
    // anything is invalidated.
    EXPECT_TRUE(kzplat::windows::UpdatePending(w));
    BeginUpdate(w);
    EndUpdate(w);
    EXPECT_FALSE(kzplat::windows::UpdatePending(w));
    kzplat::windows::DisposeWindow(w);
    BeginUpdate(w); // stale: ignored
    // This value was never a window. The test passes if the call returns without using it as one.
    EndUpdate(reinterpret_cast<WindowRef>(0x1234));
}

TEST(DialogWindows, PushButtonsAreSizedMovedFoundAndTracked) {
    WindowRef w = kzplat::windows::NewWindow(Rect{100, 100, 400, 500});
    const Rect start{12, 12, 32, 112};
    ControlRef b1 = NewControl(w, &start, kOpenTitle, true, 0, 0, 1, kControlPushButtonProc, 0);
    // The length byte 0x14 is 20, the number of characters in the title. The literal is split
    // because C would otherwise be read as part of the escape.
    const unsigned char longTitle[] = "\x14"
                                      "Choose another file.";
    ControlRef b2 = NewControl(w, &start, longTitle, true, 0, 0, 1, kControlPushButtonProc, 0);
    ASSERT_NE(b1, nullptr);
    ASSERT_NE(b2, nullptr);
    EXPECT_EQ(NewControl(w, &start, kOpenTitle, true, 0, 0, 1, 16, 0), nullptr); // not a button
    EXPECT_EQ(GetControlOwner(b1), w);

    Rect best;
    int16_t base = 0;
    ASSERT_EQ(GetBestControlRect(b1, &best, &base), noErr);
    EXPECT_EQ(best.right - best.left, kPushButtonMinWidth); // 4 * 7 + 28 is below the minimum
    EXPECT_EQ(best.bottom - best.top, kPushButtonHeight);
    ASSERT_EQ(GetBestControlRect(b2, &best, nullptr), noErr);
    // The width is 7 per character plus a margin on both sides: 140 + 28 = 168. The first button's
    // 56 falls under the minimum, so the two buttons cover both branches of the rule.
    EXPECT_EQ(best.right - best.left, 20 * 7 + 2 * kPushButtonTitleMargin);
    SetControlBounds(b2, &best);
    // Takes the horizontal position first, then the vertical. Moving keeps the size, so the right
    // edge becomes 200 + 168 and the bottom 40 + 20.
    MoveControl(b2, 200, 40);
    Rect r;
    ASSERT_NE(GetControlBounds(b2, &r), nullptr);
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right, 200 + 168);
    EXPECT_EQ(r.bottom, 60);

    const ControlID id1{kSignature, 1}, id2{kSignature, 2}, other{kSignature, 3};
    EXPECT_EQ(SetControlID(b1, &id1), noErr);
    EXPECT_EQ(SetControlID(b2, &id2), noErr);
    ControlRef found = nullptr;
    EXPECT_EQ(GetControlByID(w, &id2, &found), noErr);
    EXPECT_EQ(found, b2);
    // found still holds b2 from the lookup before, so the null below shows that a failed lookup
    // clears its output.
    EXPECT_EQ(GetControlByID(w, &other, &found), errUnknownControl);
    EXPECT_EQ(found, nullptr);
    ControlID read{0, 0};
    EXPECT_EQ(GetControlID(b1, &read), noErr);
    EXPECT_EQ(read.id, 1);

    ControlPartCode part = -1;
    // Point is written v first, so this is 50 down and 250 across, inside the button at 40 to 60
    // by 200 to 368. Coordinates are relative to the window content.
    EXPECT_EQ(FindControlUnderMouse(Point{50, 250}, w, &part), b2);
    EXPECT_EQ(part, kControlButtonPart);
    EXPECT_EQ(HandleControlClick(b2, Point{50, 250}, 0, nullptr), kControlButtonPart);
    // A click that misses the control answers no part, even though the control itself is named in
    // the call.
    EXPECT_EQ(HandleControlClick(b2, Point{5, 5}, 0, nullptr), kControlNoPart);
    EXPECT_EQ(FindControlUnderMouse(Point{5, 5}, w, &part), nullptr);
    EXPECT_EQ(part, kControlNoPart);

    DisposeControl(b1);
    EXPECT_FALSE(IsValidControlHandle(b1));
    // The control calls tell a disposed control apart from an unknown ID: controlHandleInvalidErr
    // here, errUnknownControl for the lookup above.
    EXPECT_EQ(GetControlID(b1, &read), controlHandleInvalidErr);
    EXPECT_EQ(GetControlBounds(b1, &r), nullptr);
    kzplat::windows::DisposeWindow(w);
    EXPECT_FALSE(IsValidControlHandle(b2)); // went with its window
    // A window that is gone cannot take new controls, so the result is null.
    EXPECT_EQ(NewControl(w, &start, kOpenTitle, true, 0, 0, 1, kControlPushButtonProc, 0), nullptr);
}

TEST(DialogWindows, ControlsKeepValuesPropertiesAndTheDefaultButton) {
    WindowRef w = kzplat::windows::NewWindow(Rect{100, 100, 400, 500});
    const Rect start{12, 12, 32, 112};
    // The initial value 5 lies above the range of 0 to 3, so the control starts at 3.
    ControlRef b = NewControl(w, &start, kOpenTitle, true, 5, 0, 3, kControlPushButtonProc, 77);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetControlReference(b), 77);
    EXPECT_EQ(GetControl32BitValue(b), 3); // kept within the range
    SetControl32BitValue(b, -4);
    EXPECT_EQ(GetControl32BitValue(b), 0);
    // The maximum has to go up first. With the old limit of 3, the value 9 set next would be cut
    // back.
    SetControl32BitMaximum(b, 10);
    SetControlValue(b, 9);
    EXPECT_EQ(GetControlValue(b), 9);
    EXPECT_TRUE(IsControlEnabled(b));
    EXPECT_EQ(DisableControl(b), noErr);
    EXPECT_FALSE(IsControlEnabled(b));
    // Sizing keeps the top left corner at 12, 12, so the right edge is 12 + 50 = 62 and the bottom
    // 12 + 25 = 37.
    SizeControl(b, 50, 25);
    Rect r{};
    GetControlBounds(b, &r);
    EXPECT_EQ(r.right, 62);
    EXPECT_EQ(r.bottom, 37);

    const OSType creator = 0x4B7A5636, tag = 0x53524543; // 'KzV6', 'SREC'
    uint32_t size = 0;
    EXPECT_EQ(GetControlPropertySize(b, creator, tag, &size), controlPropertyNotFoundErr);
    const uint32_t data = 0x12345678;
    ASSERT_EQ(SetControlProperty(b, creator, tag, sizeof data, &data), noErr);
    ASSERT_EQ(GetControlPropertySize(b, creator, tag, &size), noErr);
    EXPECT_EQ(size, 4u);
    // Two bytes cannot hold the four-byte property. The call must refuse and write nothing, so
    // small stays 0 instead of receiving half a value.
    uint16_t small = 0;
    EXPECT_EQ(GetControlProperty(b, creator, tag, sizeof small, &size, &small),
              errDataSizeMismatch);
    EXPECT_EQ(small, 0);
    uint32_t back = 0;
    // The size output is optional; null is accepted when the caller already knows the length.
    ASSERT_EQ(GetControlProperty(b, creator, tag, sizeof back, nullptr, &back), noErr);
    EXPECT_EQ(back, data);
    EXPECT_EQ(RemoveControlProperty(b, creator, tag), noErr);
    // Removing twice shows that the first removal really took the property away.
    EXPECT_EQ(RemoveControlProperty(b, creator, tag), controlPropertyNotFoundErr);

    ControlRef current = nullptr;
    ASSERT_EQ(SetWindowDefaultButton(w, b), noErr);
    ASSERT_EQ(GetWindowDefaultButton(w, &current), noErr);
    EXPECT_EQ(current, b);
    // Set again so that the control is disposed of while it holds a property and is its window's
    // default button.
    ASSERT_EQ(SetControlProperty(b, creator, tag, sizeof data, &data), noErr);
    DisposeControl(b);
    // The window must drop its reference to the disposed button. The query still succeeds, with
    // null as the answer.
    ASSERT_EQ(GetWindowDefaultButton(w, &current), noErr);
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(SetControlProperty(b, creator, tag, sizeof data, &data), controlHandleInvalidErr);
    kzplat::windows::DisposeWindow(w);
}

// Gives each test its own folder to fill with files and bundles before asking Launch Services
// about them.
class LaunchInfo : public ::testing::Test {
protected:
    FSRef Ref(const std::string& path) {
        FSRef ref{};
        // Checked with EXPECT because the ASSERT macros return without a value and cannot be used
        // in a function that returns one. On failure the caller gets whatever is in ref.
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), &ref, nullptr),
                  noErr)
            << path;
        return ref;
    }
    kztest::TempFolder fTemp{"kzls"};
    // Initialised from fTemp, so it must stay declared after it: members are built in declaration
    // order.
    std::string dir = fTemp.Path();
};

// The buffer starts zeroed, so a null string, or one that cannot be converted, gives an empty
// result.
std::string Text(CFStringRef s) {
    char buf[256] = {};
    if (s) CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8);
    return buf;
}

TEST_F(LaunchInfo, FilesAnswerExtensionTypeAndCreator) {
    std::ofstream(dir + "/notes.txt") << "x";
    std::ofstream(dir + "/README") << "x";
    std::ofstream(dir + "/.hidden.cfg") << "x";
    FSRef ref = Ref(dir + "/notes.txt");
    FSCatalogInfo cat{};
    FInfo info{};
    info.fdType = 0x54455854;    // 'TEXT'
    info.fdCreator = 0x4B7A3034; // 'Kz04'
    // finderInfo is an untyped byte area, so the FInfo is copied in as raw bytes at its start.
    std::memcpy(cat.finderInfo, &info, sizeof info);
    ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &cat), noErr);

    struct Case {
        const char* name;
        const char* extension;
        OSType type;
        LSItemInfoFlags flags;
    };
    // Only notes.txt was given Finder information, so the others answer type 0. The leading dot
    // makes a file invisible but does not count as the start of an extension: .hidden.cfg gives
    // cfg.
    const Case cases[] = {
        {"notes.txt", "txt", 0x54455854, kLSItemInfoIsPlainFile},
        {"README", "", 0, kLSItemInfoIsPlainFile},
        {".hidden.cfg", "cfg", 0, kLSItemInfoIsPlainFile | kLSItemInfoIsInvisible},
    };
    for (const Case& c : cases) {
        FSRef item = Ref(dir + "/" + c.name);
        LSItemInfoRecord rec;
        ASSERT_EQ(LSCopyItemInfoForRef(&item, kLSRequestAllInfo, &rec), noErr);
        EXPECT_EQ(Text(rec.extension), c.extension) << c.name;
        // A file without an extension answers a null string, not an empty one.
        EXPECT_EQ(rec.extension == nullptr, c.extension[0] == 0);
        EXPECT_EQ(rec.filetype, c.type);
        EXPECT_EQ(rec.flags, c.flags) << c.name;
        // The record came from a Copy call, so the caller owns the string and has to release it.
        if (rec.extension) CFRelease(rec.extension);
    }
    LSItemInfoRecord rec;
    ASSERT_EQ(LSCopyItemInfoForRef(&ref, kLSRequestTypeCreator, &rec), noErr);
    EXPECT_EQ(rec.creator, 0x4B7A3034u);
    EXPECT_EQ(rec.extension, nullptr); // not asked for
    EXPECT_EQ(LSCopyItemInfoForRef(nullptr, kLSRequestAllInfo, &rec), paramErr);
    // A zeroed reference names no file. The exact error is left open; it just must not succeed.
    FSRef forged{};
    EXPECT_NE(LSCopyItemInfoForRef(&forged, kLSRequestAllInfo, &rec), noErr);
}

TEST_F(LaunchInfo, PackagesAnswerTheirBundlesTypeAndSignature) {
    struct Case {
        const char* folder;
        const char* plist; // keys inside <dict>
        OSType type, creator;
        LSItemInfoFlags flags;
    };
    const Case cases[] = {
        {"Tool.app",
         "<key>CFBundlePackageType</key><string>APPL</string>"
         "<key>CFBundleSignature</key><string>KzTl</string>",
         0x4150504C, 0x4B7A546C,
         kLSItemInfoIsContainer | kLSItemInfoIsPackage | kLSItemInfoIsApplication},
        {"Plain.bundle", "<key>CFBundleSignature</key><string>toolong</string>", 0x424E444C,
         0x3F3F3F3F, kLSItemInfoIsContainer | kLSItemInfoIsPackage},
        {"Folder", "", 0x666F6C64, 0, kLSItemInfoIsContainer},
    };
    for (const Case& c : cases) {
        const std::string folder = dir + "/" + c.folder;
        fs::create_directories(folder + "/Contents");
        std::ofstream(folder + "/Contents/Info.plist")
            << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" << c.plist
            << "</dict></plist>";
        FSRef ref = Ref(folder);
        LSItemInfoRecord rec;
        ASSERT_EQ(LSCopyItemInfoForRef(&ref, kLSRequestTypeCreator | kLSRequestAllFlags, &rec),
                  noErr);
        EXPECT_EQ(rec.filetype, c.type) << c.folder;
        EXPECT_EQ(rec.creator, c.creator) << c.folder;
        EXPECT_EQ(rec.flags, c.flags) << c.folder;
    }
}

TEST(BundlePackageInfo, StaleBundlesLeaveTheOutputsAlone) {
    // Values that a lookup would not leave by chance, so any write through the pointers shows up.
    uint32_t type = 7, creator = 9;
    CFBundleGetPackageInfo(reinterpret_cast<CFBundleRef>(0x4321), &type, &creator);
    EXPECT_EQ(type, 7u);
    EXPECT_EQ(creator, 9u);
}

// The client of a dialog with two extra buttons, as a dialog with custom controls behaves.
struct Client {
    // Refreshed by each callback and kept after the run, so the test can ask whether the window is
    // still alive before and after the dialog is disposed of.
    WindowRef window = nullptr;
    Rect custom{0, 0, 0, 0};
    bool adjusted = false;
    int clicked = 0;
};

// Follows the dialog through its run: asks for space at customize, creates the buttons at start,
// places the second one when the area moves, and on a mouse click finds the button, notes its
// number and cancels the dialog. The buttons carry the IDs 1 and 2, so later messages can find
// them without stored references.
void ClientEvents(NavEventCallbackMessage message, NavCBRecPtr rec, void* ud) {
    auto* c = static_cast<Client*>(ud);
    c->window = rec->window;
    if (message == kNavCBCustomize) {
        // The size asked for fits the buttons: two of 100 across from 12 end at 212, under 300,
        // and 12 + 20 high plus another 12 below gives 44.
        rec->customRect.right = static_cast<int16_t>(rec->customRect.left + 300);
        rec->customRect.bottom = static_cast<int16_t>(rec->customRect.top + 44);
        c->custom = rec->customRect;
    } else if (message == kNavCBStart) {
        const Rect start{12, 12, 32, 112};
        for (int32_t n = 1; n <= 2; ++n) {
            ControlRef b = NewControl(rec->window, &start, kOpenTitle, true, 0, 0, 1,
                                      kControlPushButtonProc, 0);
            const ControlID id{kSignature, n};
            SetControlID(b, &id);
            // Both buttons are created at the same place, so they have to be spread: number 1 goes
            // to 12 and number 2 to 112, side by side.
            MoveControl(b, static_cast<int16_t>(12 + (n - 1) * 100), 12);
        }
    } else if (message == kNavCBAdjustRect) {
        c->adjusted = true;
        ControlRef b;
        // Looked up by ID because the reference from the start message was not kept. The new place
        // is counted from the area's corner: 112 across and 12 down.
        const ControlID id{kSignature, 2};
        if (GetControlByID(rec->window, &id, &b) == noErr)
            MoveControl(b, static_cast<int16_t>(rec->customRect.left + 112),
                        static_cast<int16_t>(rec->customRect.top + 12));
    } else if (message == kNavCBEvent) {
        EventRecord event;
        // Copied into a local record so that its fields can be read without holding on to the
        // callback's data.
        std::memcpy(&event, rec->eventData.eventDataParms.event, sizeof event);
        WindowRef hit = nullptr;
        // The order matters: hit is filled in by FindWindow, which is reached for mouse-down
        // events alone. Clicks outside a window's content are dropped here.
        if (event.what != mouseDown || FindWindow(event.where, &hit) != inContent) return;
        Rect content;
        GetWindowBounds(hit, kWindowContentRgn, &content);
        // The event gives screen coordinates while control lookups want window ones. With content
        // at 100, 100, a click at 130 down and 220 across becomes 30, 120.
        Point local{static_cast<int16_t>(event.where.v - content.top),
                    static_cast<int16_t>(event.where.h - content.left)};
        ControlPartCode part;
        ControlRef b = FindControlUnderMouse(local, hit, &part);
        ControlID id{0, 0};
        // The tests run left to right and stop at the first failure: there must be a control, the
        // click must land on a part, and the ID must be readable.
        if (b && HandleControlClick(b, local, 0, nullptr) && GetControlID(b, &id) == noErr) {
            c->clicked = id.id;
            // Ends the run from inside the callback. Without it the extra button would leave the
            // dialog with no action of its own to finish on.
            NavCustomControl(rec->context, kNavCtlCancel, nullptr);
        }
    }
}

TEST(DialogExtraButtons, AClickLandsOnTheNumberedButtonOfTheDialogWindow) {
    // Both buttons are tried because a lookup that always hit the first one, or ignored the
    // placement, would pass with one case.
    for (int button : {1, 2}) {
        kzplat::NavScript s;
        s.action = kzplat::NavScript::Action::ExtraButton;
        s.extraButton = button;
        kzplat::ScriptNavReply(s);
        Client client;
        NavDialogRef d = nullptr;
        ASSERT_EQ(
            NavCreateGetFileDialog(nullptr, nullptr, ClientEvents, nullptr, nullptr, &client, &d),
            noErr);
        ASSERT_EQ(NavDialogRun(d), noErr);
        // The run is over but the window still exists; it lives until NavDialogDispose.
        EXPECT_TRUE(IsValidWindowPtr(client.window));
        EXPECT_TRUE(client.adjusted);
        EXPECT_EQ(client.clicked, button);
        EXPECT_EQ(NavDialogGetUserAction(d), kNavUserActionCancel);
        NavDialogDispose(d);
        EXPECT_FALSE(IsValidWindowPtr(client.window)); // the window went with the dialog
    }
}

TEST(DialogExtraButtons, AMissingButtonIsReportedAndCancels) {
    // Static, so that the lambda can use it without a capture. A capturing lambda would not
    // convert to the plain function pointer the handler needs.
    static std::string reported;
    kzplat::SetUnscriptedRequestHandler([](const char* text) { reported = text; });
    kzplat::NavScript s;
    s.action = kzplat::NavScript::Action::ExtraButton;
    // The client creates buttons 1 and 2, so number 3 has nothing to click.
    s.extraButton = 3;
    kzplat::ScriptNavReply(s);
    Client client;
    NavDialogRef d = nullptr;
    ASSERT_EQ(NavCreateGetFileDialog(nullptr, nullptr, ClientEvents, nullptr, nullptr, &client, &d),
              noErr);
    ASSERT_EQ(NavDialogRun(d), noErr);
    EXPECT_EQ(client.clicked, 0);
    EXPECT_EQ(NavDialogGetUserAction(d), kNavUserActionCancel);
    EXPECT_NE(reported.find("no extra button 3"), std::string::npos);
    NavDialogDispose(d);
    // Taken out again so that later tests do not report into this one's string.
    kzplat::SetUnscriptedRequestHandler(nullptr);
}

// Picks an entry of the type menu as soon as the dialog starts. menuType counts from 0, so 1 is
// the second entry, and the test reads the same index and name back from the record.
void SelectSecondType(NavEventCallbackMessage message, NavCBRecPtr rec, void*) {
    if (message != kNavCBStart) return;
    NavMenuItemSpec item{};
    item.menuCreator = 0x6578746E; // 'extn'
    item.menuType = 1;
    // menuItemName is a Pascal string: one length byte and four characters make the 5 bytes
    // copied, without the literal's terminator. The split keeps D out of the hex escape.
    std::memcpy(item.menuItemName,
                "\x04"
                "Data",
                5);
    EXPECT_EQ(NavCustomControl(rec->context, kNavCtlSelectCustomType, &item), noErr);
}

TEST(DialogRecord, SaveRepliesCarryTheScriptedFlagsAndTheRunIsRecorded) {
    kztest::TempFolder folder("kznavrec");
    kzplat::NavScript s;
    // For a save, the path is the destination folder and the file name is given separately.
    s.paths = {folder.Path()};
    s.name = "Out.txt";
    s.translationNeeded = true;
    s.extensionHidden = true;
    kzplat::ScriptNavReply(s);
    NavDialogCreationOptions o;
    NavGetDefaultDialogCreationOptions(&o);
    o.clientName = CFStringCreateWithCString(nullptr, "KzMender", kCFStringEncodingUTF8);
    NavDialogRef d = nullptr;
    ASSERT_EQ(NavCreatePutFileDialog(&o, 0x54455854, 0x2A2A2A2A, SelectSecondType, nullptr, &d),
              noErr);
    // Released before the run, yet the record still shows the name, so the dialog does not depend
    // on the caller's reference.
    CFRelease(o.clientName);
    ASSERT_EQ(NavDialogRun(d), noErr);
    const kzplat::NavDialogRecord& r = kzplat::LastNavDialog();
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.creator, 0x2A2A2A2Au);
    EXPECT_EQ(r.fileType, 0x54455854u);
    EXPECT_EQ(r.clientName, "KzMender");
    EXPECT_FALSE(r.hasObjectFilter);
    EXPECT_EQ(r.customTypeIndex, 1);
    EXPECT_EQ(r.customTypeName, "Data");
    NavReplyRecord reply;
    ASSERT_EQ(NavDialogGetReply(d, &reply), noErr);
    EXPECT_TRUE(reply.translationNeeded);
    EXPECT_TRUE(reply.saveFileExtensionHidden);
    EXPECT_FALSE(reply.isStationery);
    EXPECT_EQ(kzplat::NavSavesCompleted(), 0);
    EXPECT_EQ(NavCompleteSave(&reply, kNavTranslateInPlace), noErr);
    // Makes the next completion fail with this code, to show that the result is passed through to
    // the client.
    kzplat::SetNavCompleteSaveResult(-36);
    EXPECT_EQ(NavCompleteSave(&reply, kNavTranslateCopy), -36);
    // The failed completion counts as well.
    EXPECT_EQ(kzplat::NavSavesCompleted(), 2);
    NavDisposeReply(&reply);
    NavDialogDispose(d);
}

} // namespace

namespace {

TEST(MutableArrays, AppendsRetainUpToTheLimitAndImmutableArraysRefuse) {
    CFStringRef s = CFStringCreateWithCString(nullptr, "a", kCFStringEncodingUTF8);
    CFMutableArrayRef open = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    // The capacity differs from open's: 0 means no limit, while 2 is a hard one, so seven of the
    // nine appends below are ignored here.
    CFMutableArrayRef limited = CFArrayCreateMutable(nullptr, 2, &kCFTypeArrayCallBacks);
    for (int i = 0; i < 9; ++i) {
        CFArrayAppendValue(open, s);
        CFArrayAppendValue(limited, s);
    }
    EXPECT_EQ(CFArrayGetCount(open), 9);
    EXPECT_EQ(CFArrayGetCount(limited), 2);
    EXPECT_EQ(CFArrayGetValueAtIndex(open, 8), s);
    // One reference from creation, nine from the open array and two from the limited one. A
    // refused append must not retain, or this count would be higher.
    EXPECT_EQ(CFGetRetainCount(s), 1 + 9 + 2);
    const void* values[] = {s};
    CFArrayRef fixed = CFArrayCreate(nullptr, values, 1, &kCFTypeArrayCallBacks);
    // The cast gets past the type system alone; the array was created immutable and keeps its
    // single value.
    CFArrayAppendValue(const_cast<CFMutableArrayRef>(fixed), s);
    EXPECT_EQ(CFArrayGetCount(fixed), 1);
    CFRelease(fixed);
    CFRelease(open);
    CFRelease(limited);
    // Releasing the arrays must give back each reference they took, which leaves the creator's
    // own.
    EXPECT_EQ(CFGetRetainCount(s), 1);
    EXPECT_EQ(CFArrayCreateMutable(nullptr, -1, nullptr), nullptr);
    CFRelease(s);
}

} // namespace
