/*
 * Drives the open and save dialogs from scripted replies and checks what the client's callbacks
 * see and what the reply holds. A test queues a NavScript, creates a dialog with a Seen as user
 * data, runs it, and compares the messages, filtered names and reply with the script. EventProc
 * and FilterProc fill the Seen during the run, and CaptureUnscripted collects the text of requests
 * that could not be met. The last tests go below the dialogs, to stale references and the
 * descriptor calls.
 */
#include <kzmac/Navigation.h>
#include <kzmac/Test.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr OSType kText = 0x54455854;         // 'TEXT'
constexpr OSType kPopupCreator = 0x6578746E; // 'extn'

// Shared by both callbacks through their user data, so it must outlive the run. location and
// cancelOnClick are instructions from the test; the other fields are what the callbacks observed.
struct Seen {
    std::vector<NavEventCallbackMessage> messages;
    std::set<std::string> filtered;
    NavMenuItemSpec popup{};
    bool cancelOnClick = false;
    Point click{0, 0};
    std::string location; // set at kNavCBStart when not empty
};

// Global because the handler receives just the text, with no user data to reach a test's own
// object.
std::vector<std::string> gUnscripted;

void CaptureUnscripted(const char* text) {
    gUnscripted.push_back(text);
}

// Turns any failure into an empty string, so a bad reference shows up as a wrong path in the
// caller's comparison.
std::string PathOf(const FSRef& ref) {
    uint8_t path[1024];
    return FSRefMakePath(&ref, path, sizeof path) == noErr ? reinterpret_cast<char*>(path) : "";
}

// Logs each message before acting on it, so the order is kept even when a check below returns
// early. ASSERT is usable here because the function returns void; it leaves this callback, not the
// whole test.
void EventProc(NavEventCallbackMessage message, NavCBRecPtr rec, void* ud) {
    auto* seen = static_cast<Seen*>(ud);
    seen->messages.push_back(message);
    if (message == kNavCBStart && !seen->location.empty()) {
        FSRef ref;
        ASSERT_EQ(
            FSPathMakeRef(reinterpret_cast<const uint8_t*>(seen->location.c_str()), &ref, nullptr),
            noErr);
        AEDesc desc;
        ASSERT_EQ(AECreateDesc(typeFSRef, &ref, sizeof ref, &desc), noErr);
        EXPECT_EQ(NavCustomControl(rec->context, kNavCtlSetLocation, &desc), noErr);
        // Disposed of right after the call, so the dialog must have taken what it needs from the
        // descriptor by then.
        AEDisposeDesc(&desc);
    }
    // Copied by value, because the test reads the entry after the run has ended.
    if (message == kNavCBPopupMenuSelect)
        seen->popup = *static_cast<NavMenuItemSpec*>(rec->eventData.eventDataParms.param);
    if (message == kNavCBEvent && seen->cancelOnClick) {
        // The event record: what (2 bytes), message, when, then where (v, h).
        const auto* bytes = static_cast<const uint8_t*>(rec->eventData.eventDataParms.param);
        uint16_t what;
        std::memcpy(&what, bytes, 2);
        EXPECT_EQ(what, 1); // mouse-down
        // where starts at byte 10: 2 for what, 4 for message and 4 for when.
        std::memcpy(&seen->click, bytes + 10, sizeof(Point));
        NavCustomControl(rec->context, kNavCtlCancel, nullptr);
    }
}

// Accepts each item, so it hides nothing; its purpose is to record what was offered and to check
// the folder flag against the file system.
Boolean FilterProc(AEDesc* item, void* info, void* ud, NavFilterModes) {
    EXPECT_EQ(item->descriptorType, typeFSRef);
    FSRef ref;
    EXPECT_EQ(AEGetDescData(item, &ref, sizeof ref), noErr);
    const std::string path = PathOf(ref);
    // Keeps just the last path component. The temporary folder differs from run to run, the names
    // in it do not.
    static_cast<Seen*>(ud)->filtered.insert(path.substr(path.find_last_of('/') + 1));
    auto* fi = static_cast<NavFileOrFolderInfo*>(info);
    EXPECT_EQ(fi->isFolder != 0, fs::is_directory(path)) << path;
    return true;
}

class NavigationTest : public ::testing::Test {
protected:
    // Sub holds its own file so that tests can tell a listing of the top folder from one of Sub.
    // The log is emptied before the handler is set, since it outlives each test.
    void SetUp() override {
        std::ofstream(dir + "/a.txt") << "a";
        std::ofstream(dir + "/b.txt") << "b";
        fs::create_directory(dir + "/Sub");
        std::ofstream(dir + "/Sub/c.txt") << "c";
        gUnscripted.clear();
        kzplat::SetUnscriptedRequestHandler(CaptureUnscripted);
    }
    void TearDown() override { kzplat::SetUnscriptedRequestHandler(nullptr); }

    // Flags in extra are added to the defaults first and clear is taken out last, so a flag named
    // in both ends up off. seen is passed on by address and must stay alive while the dialog runs.
    NavDialogRef Open(Seen& seen, NavDialogOptionFlags extra = 0, NavDialogOptionFlags clear = 0) {
        NavDialogCreationOptions o;
        EXPECT_EQ(NavGetDefaultDialogCreationOptions(&o), noErr);
        o.optionFlags = (o.optionFlags | extra) & ~clear;
        o.windowTitle = CFStringCreateWithCString(nullptr, "Open data file", kCFStringEncodingUTF8);
        NavDialogRef d = nullptr;
        EXPECT_EQ(NavCreateGetFileDialog(&o, nullptr, NewNavEventUPP(EventProc), nullptr,
                                         NewNavObjectFilterUPP(FilterProc), &seen, &d),
                  noErr);
        CFRelease(o.windowTitle); // the dialog keeps its own reference
        return d;
    }
    kztest::TempFolder fTemp{"kznav"};
    // Must stay after fTemp, which has to exist before its path is read.
    std::string dir = fTemp.Path();
};

std::vector<std::string> ReplyPaths(const NavReplyRecord& reply) {
    long n = 0;
    EXPECT_EQ(AECountItems(&reply.selection, &n), noErr);
    std::vector<std::string> out;
    // Apple event lists count from 1, so the loop includes n.
    for (long i = 1; i <= n; ++i) {
        FSRef ref;
        DescType type = 0;
        Size size = 0;
        EXPECT_EQ(
            AEGetNthPtr(&reply.selection, i, typeFSRef, nullptr, &type, &ref, sizeof ref, &size),
            noErr);
        EXPECT_EQ(type, typeFSRef);
        EXPECT_EQ(size, Size(sizeof ref));
        out.push_back(PathOf(ref));
    }
    return out;
}

TEST_F(NavigationTest, OpenReplyHoldsTheChosenFilesAfterFilteringTheFolder) {
    kzplat::NavScript s;
    s.paths = {dir + "/a.txt", dir + "/b.txt"};
    kzplat::ScriptNavReply(s);
    Seen seen;
    NavDialogRef d = Open(seen, kNavAllowMultipleFiles);
    ASSERT_EQ(NavDialogRun(d), noErr);
    EXPECT_EQ(NavDialogGetUserAction(d), kNavUserActionOpen);
    // The full sequence for an accepted dialog. The filter runs do not appear, since they arrive
    // through FilterProc and not as messages.
    const std::vector<NavEventCallbackMessage> order = {kNavCBCustomize, kNavCBStart, kNavCBAccept,
                                                        kNavCBUserAction, kNavCBTerminate};
    EXPECT_EQ(seen.messages, order);
    // The folder Sub is offered but its c.txt is not, so filtering covers one level and does not
    // descend.
    EXPECT_EQ(seen.filtered, (std::set<std::string>{"a.txt", "b.txt", "Sub"}));
    NavReplyRecord reply;
    ASSERT_EQ(NavDialogGetReply(d, &reply), noErr);
    EXPECT_TRUE(reply.validRecord);
    EXPECT_EQ(reply.saveFileName, nullptr);
    EXPECT_EQ(ReplyPaths(reply), s.paths);
    EXPECT_EQ(NavDisposeReply(&reply), noErr);
    EXPECT_EQ(NavDisposeReply(&reply), noErr); // a second dispose is harmless
    NavDialogDispose(d);
    EXPECT_TRUE(gUnscripted.empty());
}

TEST_F(NavigationTest, FilterRunsOverTheLocationSetAtStart) {
    kzplat::NavScript s;
    s.paths = {dir + "/a.txt"};
    kzplat::ScriptNavReply(s);
    Seen seen;
    // The script still chooses a.txt from the top folder. Seeing just c.txt in the filter shows
    // that the location set at start decides what is listed.
    seen.location = dir + "/Sub";
    NavDialogRef d = Open(seen);
    ASSERT_EQ(NavDialogRun(d), noErr);
    EXPECT_EQ(seen.filtered, (std::set<std::string>{"c.txt"}));
    NavDialogDispose(d);
}

TEST_F(NavigationTest, CancelAndExtraButtonEndWithoutReply) {
    struct {
        kzplat::NavScript::Action action;
        NavEventCallbackMessage last;
    } const cases[] = {{kzplat::NavScript::Action::Cancel, kNavCBCancel},
                       {kzplat::NavScript::Action::ExtraButton, kNavCBEvent}};
    for (const auto& c : cases) {
        kzplat::NavScript s;
        s.action = c.action;
        s.extraButton = 2;
        s.clickWhere = Point{40, 130};
        kzplat::ScriptNavReply(s);
        Seen seen;
        // Affects the extra button case alone, where EventProc has to cancel; the other case
        // cancels by itself.
        seen.cancelOnClick = true;
        NavDialogRef d = Open(seen);
        ASSERT_EQ(NavDialogRun(d), noErr);
        EXPECT_EQ(NavDialogGetUserAction(d), kNavUserActionCancel);
        // Messages 0 and 1 are customize and start, so index 2 is the first one that the scripted
        // action causes.
        EXPECT_EQ(seen.messages[2], c.last);
        NavReplyRecord reply;
        EXPECT_EQ(NavDialogGetReply(d, &reply), userCanceledErr);
        // The call fails but still marks the record invalid, so a client that looks at the flag
        // alone is not misled.
        EXPECT_FALSE(reply.validRecord);
        if (c.action == kzplat::NavScript::Action::ExtraButton) {
            EXPECT_EQ(seen.click.v, 40);
            EXPECT_EQ(seen.click.h, 130);
        }
        NavDialogDispose(d);
    }
    EXPECT_TRUE(gUnscripted.empty());
}

TEST_F(NavigationTest, SaveReplyHoldsTheFolderAndTheNameAfterThePopUpChoice) {
    const void* names[] = {CFStringCreateWithCString(nullptr, "Text", kCFStringEncodingUTF8),
                           CFStringCreateWithCString(nullptr, "Data", kCFStringEncodingUTF8)};
    CFArrayRef popup = CFArrayCreate(nullptr, names, 2, &kCFTypeArrayCallBacks);
    // The array retained both names when it was created, so these references can go.
    CFRelease(names[0]);
    CFRelease(names[1]);
    kzplat::NavScript s;
    s.paths = {dir + "/Sub"};
    s.name = "Résumé.txt";
    s.replacing = true;
    // Counts from 1, while menuType in the callback counts from 0: entry 2, Data, arrives as 1.
    s.popupIndex = 2;
    kzplat::ScriptNavReply(s);
    Seen seen;
    NavDialogCreationOptions o;
    NavGetDefaultDialogCreationOptions(&o);
    o.popupExtension = popup;
    NavDialogRef d = nullptr;
    ASSERT_EQ(NavCreatePutFileDialog(&o, kText, typeWildCard, EventProc, &seen, &d), noErr);
    CFRelease(popup);
    ASSERT_EQ(NavDialogRun(d), noErr);
    EXPECT_EQ(NavDialogGetUserAction(d), kNavUserActionSaveAs);
    EXPECT_EQ(seen.popup.menuCreator, kPopupCreator);
    EXPECT_EQ(seen.popup.menuType, 1u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(seen.popup.menuItemName + 1),
                          seen.popup.menuItemName[0]),
              "Data");
    NavReplyRecord reply;
    ASSERT_EQ(NavDialogGetReply(d, &reply), noErr);
    EXPECT_TRUE(reply.replacing);
    EXPECT_EQ(ReplyPaths(reply), std::vector<std::string>{dir + "/Sub"});
    char name[64];
    ASSERT_TRUE(CFStringGetCString(reply.saveFileName, name, sizeof name, kCFStringEncodingUTF8));
    EXPECT_STREQ(name, "Résumé.txt");
    EXPECT_EQ(NavCompleteSave(&reply, kNavTranslateInPlace), noErr);
    NavDisposeReply(&reply);
    // Disposing of the reply invalidates it, so the same call that succeeded a moment ago is now
    // refused.
    EXPECT_EQ(NavCompleteSave(&reply, kNavTranslateInPlace), paramErr);
    NavDialogDispose(d);
}

TEST_F(NavigationTest, UnscriptedOrImpossibleRunsReportTheirTextAndCancel) {
    struct {
        bool script;
        std::vector<std::string> paths;
        int popupIndex;
        const char* expect;
    } const cases[] = {
        {false, {}, 0, "no scripted reply"},
        {true, {"/no/such/file"}, 0, "no item at /no/such/file"},
        {true, {"A", "B"}, 0, "several files"},
        {true, {"X"}, 3, "no pop-up entry 3"},
    };
    for (const auto& c : cases) {
        gUnscripted.clear();
        if (c.script) {
            kzplat::NavScript s;
            s.paths = c.paths;
            // A and B merely stand for two paths. Real files replace them so that the run fails
            // over their number and not because an item is absent.
            if (s.paths.size() > 1) s.paths = {dir + "/a.txt", dir + "/b.txt"};
            s.popupIndex = c.popupIndex;
            kzplat::ScriptNavReply(s);
        }
        Seen seen;
        // Multiple selection is switched off here, which is what makes two paths impossible to
        // satisfy.
        NavDialogRef d = Open(seen, 0, kNavAllowMultipleFiles);
        ASSERT_EQ(NavDialogRun(d), noErr);
        EXPECT_EQ(NavDialogGetUserAction(d), kNavUserActionCancel);
        // One report per run: for X with pop-up entry 3, the entry is what gets reported, and no
        // second text about the path follows.
        ASSERT_EQ(gUnscripted.size(), 1u) << c.expect;
        EXPECT_NE(gUnscripted[0].find("open dialog \"Open data file\""), std::string::npos);
        EXPECT_NE(gUnscripted[0].find(c.expect), std::string::npos) << gUnscripted[0];
        NavDialogDispose(d);
    }
}

TEST(NavigationCalls, StaleDialogsAndUnknownSelectorsAreRefused) {
    NavDialogRef d = nullptr;
    ASSERT_EQ(NavCreateGetFileDialog(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &d),
              noErr);
    // The dialog is alive, so the error is about selector 3. After disposal even the valid cancel
    // selector gives paramErr.
    EXPECT_EQ(NavCustomControl(d, 3, nullptr), kNavInvalidCustomControlMessageErr);
    NavDialogDispose(d);
    EXPECT_EQ(NavDialogRun(d), paramErr);
    EXPECT_EQ(NavDialogGetUserAction(d), kNavUserActionNone);
    EXPECT_EQ(NavCustomControl(d, kNavCtlCancel, nullptr), paramErr);
    NavDialogDispose(d); // a second dispose is ignored
}

TEST(AEDescriptors, DataRoundTripsAndListsRefuseBadIndexesAndTypes) {
    AEDesc desc;
    ASSERT_EQ(AECreateDesc(kText, "abc", 3, &desc), noErr);
    EXPECT_EQ(AEGetDescDataSize(&desc), 3);
    char buf[8] = {};
    // Two of the three bytes are asked for. The call adds no terminator of its own to rely on; the
    // zeroed buffer supplies it.
    EXPECT_EQ(AEGetDescData(&desc, buf, 2), noErr);
    EXPECT_STREQ(buf, "ab");
    long n = 0;
    // A plain text descriptor is not a list, so it has no items to count.
    EXPECT_EQ(AECountItems(&desc, &n), errAEWrongDataType);
    AEDisposeDesc(&desc);
    EXPECT_EQ(desc.descriptorType, typeNull);
    EXPECT_EQ(desc.dataHandle, nullptr);

    // The type says list but the handle was never created by a descriptor call. The handle itself
    // must be checked, or it would be followed to a wild address.
    AEDesc forged{typeAEList, reinterpret_cast<Handle>(0x1000)};
    EXPECT_EQ(AECountItems(&forged, &n), errAENotAEDesc);
}

} // namespace
