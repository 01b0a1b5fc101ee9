/*
 * Runs the dialog calls on templates written as hex text and added to a temporary resource file.
 * SetUp stores dialog 128 and its items, and most tests open that dialog, queue steps with
 * ScriptDialog and let ModalDialog consume them until an item is hit. Steps left in the queue
 * carry over to the next run, so a test must use up what it queues. Runs without a script go to a
 * handler that collects their text in Reports. Other checks read the port's drawing log, the list
 * of runs and the arena's byte count, and the last test opens the application's own resources.
 */
#include <gtest/gtest.h>
#include <kzmac/Controls.h>
#include <kzmac/Dialogs.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Palettes.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "Bytes.h"
#include "PascalStrings.h"
#include "TempFolder.h"

namespace {

using kztest::Hex;
using kztest::PStr;

// Resource types are four ASCII letters packed with the first one highest: 0x44, 0x4C, 0x4F, 0x47
// spell DLOG.
constexpr ResType kDLOG = 0x444C4F47, kDITL = 0x4449544C, kALRT = 0x414C5254;
// An empty Pascal string: just a length byte of 0.
const unsigned char kNoName[1] = {0};

// Dialog 128 "Ask": content 300 x 120 at (200, 100), visible, items 128.
const char* const kAskDialog = R"(
    00 64 00 C8 00 DC 01 F4   # bounds: top 100, left 200, bottom 220, right 500
    00 05                     # procID
    01 00 00 00               # visible, no close box
    00 00 00 00               # refCon
    00 80                     # items 128
    03 41 73 6B               # "Ask"
    00 00                     # no position
)";
// Items 128: OK, Cancel, a disabled static text, an edit text, a disabled user item.
const char* const kAskItems = R"(
    00 04
    00000000  005A 00DC 006E 0122  04  02 4F4B                 # 1 button "OK" 90,220,110,290
    00000000  005A 0082 006E 00C8  04  06 43616E63656C         # 2 button "Cancel"
    00000000  000A 000A 001E 0122  88  08 4E616D65205E303A     # 3 text "Name ^0:" disabled
    00000000  0028 000A 003C 0122  10  03 616263 00            # 4 edit "abc", padded
    00000000  0056 00D8 0072 0126  80  00                      # 5 user item, disabled
)";

// Gives each test a fresh resource file holding dialog 128, with the request handler switched to
// Capture for as long as the test runs.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = fFolder.Path("dialogs.rsrc");
        ASSERT_EQ(kzplat::CreateResFileAtPath(path.c_str()), noErr);
        // The opened file becomes the current one, and AddResource writes to the current file, so
        // this must come before any Add.
        fFile = kzplat::OpenResFileAtPath(path.c_str(), 0);
        ASSERT_GT(fFile, 0);
        Add(kDLOG, 128, kAskDialog);
        Add(kDITL, 128, kAskItems);
        kzplat::SetUnscriptedRequestHandler(&Dialogs::Capture);
        // The list is static and shared by all tests, so what an earlier one left is dropped here.
        Reports().clear();
    }
    void TearDown() override {
        // From here on, an unscripted run outside these tests counts as a failure again.
        kzplat::SetUnscriptedRequestHandler(fPrevious);
        CloseResFile(fFile);
    }
    // Turns hex text into a handle and adds it as a resource. The handle then belongs to the
    // resource file and must not be disposed here. A failed ASSERT leaves only this function, not
    // the test that called it.
    void Add(ResType type, int16_t id, const char* hex) {
        Handle h = kztest::NewHandleWith(Hex(hex));
        ASSERT_NE(h, nullptr);
        AddResource(h, type, id, kNoName);
        ASSERT_EQ(ResError(), noErr);
    }
    // Kept in a static function because Capture is handed over as a plain function pointer and has
    // no fixture object to store into.
    static std::vector<std::string>& Reports() {
        static std::vector<std::string> reports;
        return reports;
    }
    static void Capture(const char* text) { Reports().push_back(text); }
    static void FailUnscripted(const char* text) {
        ADD_FAILURE() << "unscripted modal request: " << text;
    }

    kztest::TempFolder fFolder{"kzdlg"};
    short fFile = 0;
    // Not read back from the system: it holds FailUnscripted, and that is what TearDown installs.
    void (*fPrevious)(const char*) = &Dialogs::FailUnscripted;
};

// The box starts out empty and GetDialogItem leaves outputs alone for an item it lacks, so a wrong
// number gives an empty rectangle and not stray values.
Rect ItemBox(DialogRef d, DialogItemIndex n) {
    Rect box{};
    GetDialogItem(d, n, nullptr, nullptr, &box);
    return box;
}

// An item the dialog lacks leaves the handle null, for which GetDialogItemText gives an empty
// string.
std::string ItemText(DialogRef d, DialogItemIndex n) {
    Handle h = nullptr;
    GetDialogItem(d, n, nullptr, &h, nullptr);
    Str255 text;
    GetDialogItemText(h, text);
    return kztest::PascalText(text);
}

TEST_F(Dialogs, ANewDialogHoldsItsTemplates) {
    DialogRef d = GetNewDialog(128, nullptr, kFirstWindowOfClass);
    ASSERT_NE(d, nullptr);
    WindowRef w = GetDialogWindow(d);
    ASSERT_TRUE(IsValidWindowPtr(w));
    EXPECT_EQ(GetDialogFromWindow(w), d);
    EXPECT_EQ(GetDialogPort(d), GetWindowPort(w));
    EXPECT_EQ(GetWindowKind(w), kDialogWindowKind);
    WindowClass windowClass = 0;
    EXPECT_EQ(GetWindowClass(w, &windowClass), noErr);
    EXPECT_EQ(windowClass, kMovableModalWindowClass); // procID 5
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(FrontWindow(), w);
    Rect content{};
    ASSERT_EQ(GetWindowBounds(w, kWindowContentRgn, &content), noErr);
    EXPECT_EQ(content.left, 200);
    EXPECT_EQ(content.top, 100);
    EXPECT_EQ(content.right, 500);
    EXPECT_EQ(content.bottom, 220);
    // Dialogs live in the arena, which is what lets other tests find leaks by comparing
    // ArenaBytesInUse.
    EXPECT_TRUE(kzplat::IsArenaAddress(d));

    // The item list begins with the count less one: its 0004 means five items.
    ASSERT_EQ(CountDITL(d), 5);
    struct Expected {
        // The high bit, 0x80, marks a disabled item and the rest is the kind: 0x88 is a static
        // text (8) that is disabled, and 0x80 alone a disabled user item (0).
        DialogItemType type;
        Rect box;
    } const expected[] = {{4, {90, 220, 110, 290}},
                          {4, {90, 130, 110, 200}},
                          {0x88, {10, 10, 30, 290}},
                          {16, {40, 10, 60, 290}},
                          {0x80, {86, 216, 114, 294}}};
    for (DialogItemIndex n = 1; n <= 5; ++n) {
        // The outputs start with values no item has, so each one must really be written. For item
        // 5 this shows that its handle is set to null.
        DialogItemType type = -1;
        Handle h = reinterpret_cast<Handle>(1);
        Rect box{};
        GetDialogItem(d, n, &type, &h, &box);
        EXPECT_EQ(type, expected[n - 1].type) << n;
        EXPECT_TRUE(EqualRect(&box, &expected[n - 1].box)) << n;
        // Items 1 and 2 are buttons, whose item handle is a real control. It must belong to the
        // dialog's window and have the same box as the item.
        if (n <= 2) {
            ControlRef c = reinterpret_cast<ControlRef>(h);
            EXPECT_TRUE(IsValidControlHandle(c)) << n;
            EXPECT_EQ(GetControlOwner(c), w);
            Rect bounds{};
            GetControlBounds(c, &bounds);
            EXPECT_TRUE(EqualRect(&bounds, &expected[n - 1].box));
        }
        if (n == 5) {
            EXPECT_EQ(h, nullptr);
        }
    }
    EXPECT_EQ(ItemText(d, 3), "Name ^0:"); // the template, not the substituted text
    EXPECT_EQ(ItemText(d, 4), "abc");
    // The default item is 1, there is no cancel item, and the edit text has the focus with
    // all of its text selected.
    EXPECT_EQ(kzplat::DialogDefaultItem(d), 1);
    EXPECT_EQ(kzplat::DialogCancelItem(d), 0);
    DialogItemIndex focus = 0;
    int16_t start = -1, end = -1;
    ASSERT_TRUE(kzplat::DialogTextSelection(d, &focus, &start, &end));
    EXPECT_EQ(focus, 4);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 3);
    // Items the dialog lacks leave the outputs alone.
    DialogItemType type = 77;
    // Items count from 1, so both 6 and 0 are outside this dialog's five.
    GetDialogItem(d, 6, &type, nullptr, nullptr);
    GetDialogItem(d, 0, &type, nullptr, nullptr);
    EXPECT_EQ(type, 77);
    DisposeDialog(d);
}

TEST_F(Dialogs, DisposingGivesEverythingBack) {
    // Measured before the dialog exists, so anything it fails to give back shows up as a
    // difference.
    const size_t before = kzplat::ArenaBytesInUse();
    DialogRef d = GetNewDialog(128, nullptr, kFirstWindowOfClass);
    ASSERT_NE(d, nullptr);
    WindowRef w = GetDialogWindow(d);
    Handle text = nullptr, button = nullptr;
    // The handles are fetched while the dialog is alive, as there is no way to ask for them
    // afterwards.
    GetDialogItem(d, 3, nullptr, &text, nullptr);
    GetDialogItem(d, 1, nullptr, &button, nullptr);
    DisposeDialog(d);
    EXPECT_FALSE(kzplat::IsLiveDialog(d));
    EXPECT_FALSE(IsValidWindowPtr(w));
    EXPECT_FALSE(IsValidControlHandle(reinterpret_cast<ControlRef>(button)));
    EXPECT_FALSE(kzplat::IsLiveHandle(text));
    EXPECT_EQ(kzplat::ArenaBytesInUse(), before);
    DisposeDialog(d); // ignored
    EXPECT_EQ(GetDialogWindow(d), nullptr);
    EXPECT_EQ(CountDITL(d), 0);
}

// Templates that are missing or do not hold together give no dialog and leave nothing behind.
TEST_F(Dialogs, BrokenTemplatesGiveNoDialog) {
    // Checks that a failed call gives null, leaves no window and keeps no memory. The byte count
    // is taken here, after the caller has added its resources, so their handles are not mistaken
    // for a leak.
    auto expectNone = [](int16_t id) {
        const size_t before = kzplat::ArenaBytesInUse();
        EXPECT_EQ(GetNewDialog(id, nullptr, kFirstWindowOfClass), nullptr);
        EXPECT_EQ(kzplat::ArenaBytesInUse(), before);
        EXPECT_EQ(FrontWindow(), nullptr);
    };
    expectNone(300);
    EXPECT_EQ(ResError(), resNotFound);
    struct Case {
        const char* name;
        const char* dlog;
        // Null or an empty string adds no item list. The dialogs that are long enough to name one
        // ask for list 321, written 0141.
        const char* ditl;
    } const cases[] = {
        {"no item list", "0000 0000 0010 0010 0001 0100 0000 00000000 0141 00", nullptr},
        {"title past the end", "0000 0000 0010 0010 0001 0100 0000 00000000 0141 09 41", ""},
        {"bounds upside down", "0010 0010 0000 0000 0001 0100 0000 00000000 0141 00", "0000"},
        {"short template", "0000 0000 0010 0010 0001", ""},
    };
    int16_t id = 140;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Add(kDLOG, id, c.dlog);
        // At most one case may carry text here, since the list's ID is the same for all of them.
        if (c.ditl && *c.ditl) Add(kDITL, 321, c.ditl);
        expectNone(id++);
    }
    // Item lists: an item running past the end, an unknown type, a picture without its id,
    // a list without its count.
    const char* const lists[] = {"0000 00000000 0000 0000 0010 0010 04 05 4F4B",
                                 "0000 00000000 0000 0000 0010 0010 02 00",
                                 "0000 00000000 0000 0000 0010 0010 40 01 00 00", "00"};
    int16_t list = 400;
    for (const char* items : lists) {
        SCOPED_TRACE(items);
        Add(kDITL, list, items);
        char dlog[80];
        // Writes the list's ID into the template as four hex digits, the high byte first as
        // resources store it: 400 becomes 0190.
        std::snprintf(dlog, sizeof dlog, "0000 0000 0010 0010 0001 0100 0000 00000000 %04X 00",
                      static_cast<unsigned>(list));
        Add(kDLOG, id, dlog);
        expectNone(id++);
        ++list;
    }
    // Template 128 is good, so the refusal here comes from passing storage of the caller's own.
    int storage = 0;
    EXPECT_EQ(GetNewDialog(128, &storage, kFirstWindowOfClass), nullptr);
    EXPECT_EQ(FrontWindow(), nullptr);
}

TEST_F(Dialogs, WindowsAreStackedAsAsked) {
    const Rect r{50, 50, 100, 100};
    WindowRef other = kzplat::NewTestWindow(r);
    // The last argument says what the dialog goes behind: null puts it at the back,
    // kFirstWindowOfClass in front, and a window directly behind that window.
    DialogRef behindAll = GetNewDialog(128, nullptr, nullptr);
    EXPECT_EQ(FrontWindow(), other);
    DialogRef front = GetNewDialog(128, nullptr, kFirstWindowOfClass);
    EXPECT_EQ(FrontWindow(), GetDialogWindow(front));
    DialogRef middle = GetNewDialog(128, nullptr, GetDialogWindow(front));
    EXPECT_EQ(FrontWindow(), GetDialogWindow(front));
    SelectWindow(GetDialogWindow(behindAll));
    EXPECT_EQ(FrontWindow(), GetDialogWindow(behindAll));
    DisposeDialog(middle);
    DisposeDialog(front);
    DisposeDialog(behindAll);
    kzplat::DisposeTestWindow(other);
}

TEST_F(Dialogs, PositionWordsPlaceTheContent) {
    // 300 x 120 on the 1024 x 768 screen below its 22-pixel menu bar.
    struct Case {
        const char* position;
        // Centred, left is (1024 - 300) / 2 = 362. The height left over is 768 - 22 - 120 = 626:
        // half of it gives a top of 22 + 313 = 335, a third gives 22 + 208 = 230. The word 0000
        // keeps the template's own place.
        int16_t left, top;
    } const cases[] = {
        {"0000", 200, 100}, {"280A", 362, 22 + 626 / 2}, {"300A", 362, 22 + 626 / 3}};
    int16_t id = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // The title is empty, a single length byte that ends at offset 21. The next 00 pads it so
        // that the position word starts at an even offset, 22.
        Add(kDLOG, id,
            (std::string("00 64 00 C8 00 DC 01 F4 0005 0100 0000 00000000 0080 00 00 ") +
             c.position)
                .c_str());
        DialogRef d = GetNewDialog(id++, nullptr, kFirstWindowOfClass);
        ASSERT_NE(d, nullptr);
        Rect content{};
        GetWindowBounds(GetDialogWindow(d), kWindowContentRgn, &content);
        EXPECT_EQ(content.left, c.left);
        EXPECT_EQ(content.top, c.top);
        EXPECT_EQ(content.right - content.left, 300);
        EXPECT_EQ(content.bottom - content.top, 120);
        DisposeDialog(d);
    }
    // An invisible template makes a hidden window.
    Add(kDLOG, 250, "00 64 00 C8 00 DC 01 F4 0005 0000 0000 00000000 0080 00 00");
    DialogRef d = GetNewDialog(250, nullptr, kFirstWindowOfClass);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(IsWindowVisible(GetDialogWindow(d)));
    DisposeDialog(d);
}

// Each scripted step is one event; the run ends at the first enabled item hit.
TEST_F(Dialogs, ModalRunsFollowTheScript) {
    DialogRef d = GetNewDialog(128, nullptr, kFirstWindowOfClass);
    ASSERT_NE(d, nullptr);
    using K = kzplat::DialogStep::Kind;
    // These helpers build single steps; the cases below string them together into scripts.
    auto click = [](DialogItemIndex n) {
        kzplat::DialogStep s;
        s.kind = K::Click;
        s.item = n;
        return s;
    };
    auto key = [](char c, EventModifiers mods = 0) {
        kzplat::DialogStep s;
        s.kind = K::Key;
        s.key = c;
        s.modifiers = mods;
        return s;
    };
    struct Case {
        const char* name;
        std::vector<kzplat::DialogStep> steps;
        DialogItemIndex expected;
        size_t left; // steps not taken
    } const cases[] = {
        {"a click", {click(2)}, 2, 0},
        {"a disabled item is no hit", {click(3), click(1)}, 1, 0},
        // The user item's centre lies in button 1, the first item there.
        {"the first item under the click", {click(5)}, 1, 0},
        {"the run stops at the hit", {click(1), click(2)}, 1, 1},
        {"Return hits the default item", {key(0x0D)}, 1, 0},
        {"Enter too", {key(0x03)}, 1, 0},
        {"Escape without a cancel item", {key(0x1B), click(2)}, 2, 0},
        {"a typed key hits the edit text", {key('z')}, 4, 0},
        {"a Command key does not type", {key('z', cmdKey), click(1)}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kzplat::ScriptDialog(c.steps);
        // No item has this number, so an untouched output cannot pass for a hit.
        DialogItemIndex hit = -5;
        ModalDialog(nullptr, &hit);
        // Worked out for the click on item 5: its box, 216 to 294 by 86 to 114, has its centre at
        // (255, 100), inside button 1's 220 to 290 by 90 to 110.
        EXPECT_EQ(hit, c.expected);
        EXPECT_EQ(kzplat::DialogStepsLeft(), c.left);
        kzplat::ScriptDialog(std::vector<kzplat::DialogStep>{}); // nothing
        // Uses up steps a case left over, as the next case would otherwise begin with them. Only
        // the case with two clicks needs this, and it costs one more run.
        while (kzplat::DialogStepsLeft()) {
            ModalDialog(nullptr, &hit);
        }
    }
    // The default and cancel items can be set to items the dialog has.
    EXPECT_EQ(SetDialogDefaultItem(d, 2), noErr);
    EXPECT_EQ(SetDialogCancelItem(d, 1), noErr);
    EXPECT_EQ(SetDialogCancelItem(d, 6), paramErr);
    EXPECT_EQ(SetDialogDefaultItem(nullptr, 1), paramErr);
    struct KeyCase {
        char key;
        EventModifiers mods;
        DialogItemIndex expected;
    } const keys[] = {{0x0D, 0, 2}, {0x1B, 0, 1}, {'.', cmdKey, 1}};
    for (const KeyCase& k : keys) {
        kzplat::ScriptDialog({key(k.key, k.mods)});
        DialogItemIndex hit = 0;
        ModalDialog(nullptr, &hit);
        EXPECT_EQ(hit, k.expected) << int(k.key);
    }
    // Nine cases, one run to use up the leftover click, and three key cases make 13. A new case
    // above changes this number.
    ASSERT_EQ(kzplat::DialogRuns().size(), 13u);
    EXPECT_TRUE(kzplat::DialogRuns().back().scripted);
    EXPECT_EQ(kzplat::DialogRuns().back().resourceID, 128);
    EXPECT_FALSE(kzplat::DialogRuns().back().alert);
    EXPECT_TRUE(Reports().empty());
    DisposeDialog(d);
}

TEST_F(Dialogs, KeysEditTheFocusedText) {
    DialogRef d = GetNewDialog(128, nullptr, kFirstWindowOfClass);
    ASSERT_NE(d, nullptr);
    std::vector<kzplat::DialogStep> steps;
    // The escape \x08 is Backspace and ends there, because Q is not a hex digit.
    for (char c : std::string("xy\x08Q")) {
        kzplat::DialogStep s;
        s.kind = kzplat::DialogStep::Kind::Key;
        s.key = c;
        steps.push_back(s);
    }
    kzplat::ScriptDialog(steps);
    DialogItemIndex hit = 0;
    // "abc" all selected: x replaces it, y follows, Backspace takes y back, Q follows.
    const char* const after[] = {"x", "xy", "x", "xQ"};
    for (const char* text : after) {
        // Takes one key at a time: a typed key hits the edit text, item 4, and a hit ends the run.
        ModalDialog(nullptr, &hit);
        EXPECT_EQ(hit, 4);
        EXPECT_EQ(ItemText(d, 4), text);
    }
    // A scripted text replaces the item's text and hits nothing.
    kzplat::DialogStep typed;
    typed.kind = kzplat::DialogStep::Kind::Text;
    typed.item = 4;
    typed.text = "Kim";
    kzplat::ScriptDialog({typed});
    // The text step hits nothing, so a click on item 1 is queued behind it to end the run.
    kzplat::ScriptDialog(1);
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, 1);
    EXPECT_EQ(ItemText(d, 4), "Kim");
    DialogItemIndex focus = 0;
    int16_t start = 0, end = 0;
    kzplat::DialogTextSelection(d, &focus, &start, &end);
    // The replaced text leaves the caret behind its last letter, at 3 for "Kim".
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 3);
    // The selection is clamped to the text.
    SelectDialogItemText(d, 4, 1, 99);
    kzplat::DialogTextSelection(d, &focus, &start, &end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 3);
    // Asking for a static text changes nothing: the focus stays on item 4.
    SelectDialogItemText(d, 3, 0, 1); // not an edit text
    kzplat::DialogTextSelection(d, &focus, &start, &end);
    EXPECT_EQ(focus, 4);
    DisposeDialog(d);
}

// What the filter saw, and what it answers.
struct FilterLog {
    // Copies, because the record the filter is shown belongs to the running dialog.
    std::vector<EventRecord> events;
    DialogRef dialog = nullptr;
};
// Global because the filter is a plain function; a test resets it before use.
FilterLog gFilter;

// Logs each event and takes only the x key. True means the filter has dealt with the event and its
// item number ends the run; false passes the event on to the dialog.
Boolean TakeKeyX(DialogRef dialog, EventRecord* e, DialogItemIndex* itemHit) {
    gFilter.events.push_back(*e);
    gFilter.dialog = dialog;
    // The message packs the key code above the character, so it is masked before the comparison.
    if (e->what == keyDown && (e->message & charCodeMask) == 'x') {
        *itemHit = 7;
        return true;
    }
    return false;
}

TEST_F(Dialogs, TheFilterSeesEachEventFirst) {
    gFilter = FilterLog{};
    DialogRef d = GetNewDialog(128, nullptr, kFirstWindowOfClass);
    ASSERT_NE(d, nullptr);
    kzplat::DialogStep null;
    null.kind = kzplat::DialogStep::Kind::Null;
    kzplat::DialogStep x;
    x.kind = kzplat::DialogStep::Kind::Key;
    x.key = 'x';
    // Two steps in one run: the filter lets the null event pass, and the run goes on to the key.
    kzplat::ScriptDialog({null, x});
    DialogItemIndex hit = 0;
    ModalDialog(NewModalFilterUPP(TakeKeyX), &hit);
    EXPECT_EQ(hit, 7);                // the filter's answer, though the dialog has no item 7
    EXPECT_EQ(ItemText(d, 4), "abc"); // the key never reached the edit text
    ASSERT_EQ(gFilter.events.size(), 2u);
    EXPECT_EQ(gFilter.events[0].what, nullEvent);
    EXPECT_EQ(gFilter.events[1].what, keyDown);
    EXPECT_EQ(gFilter.dialog, d);
    // A click is a mouse-down at the centre of the item's box, in global coordinates.
    gFilter.events.clear();
    kzplat::ScriptDialog(2);
    ModalDialog(TakeKeyX, &hit);
    EXPECT_EQ(hit, 2);
    ASSERT_EQ(gFilter.events.size(), 1u);
    EXPECT_EQ(gFilter.events[0].what, mouseDown);
    // The content's corner at (200, 100) plus the middle of button 2, (165, 100), gives (365,
    // 200).
    EXPECT_EQ(gFilter.events[0].where.h, 200 + (130 + 200) / 2);
    EXPECT_EQ(gFilter.events[0].where.v, 100 + (90 + 110) / 2);
    // Return's key message carries its key code.
    gFilter.events.clear();
    kzplat::DialogStep ret;
    ret.kind = kzplat::DialogStep::Kind::Key;
    ret.key = 0x0D;
    kzplat::ScriptDialog({ret});
    ModalDialog(TakeKeyX, &hit);
    ASSERT_EQ(gFilter.events.size(), 1u);
    const uint32_t message = gFilter.events[0].message; // a packed field: copied out
    // Key code 0x24 in the upper byte, the character 0x0D in the lower.
    EXPECT_EQ(message, 0x240Du);
    DisposeModalFilterUPP(TakeKeyX);
    DisposeDialog(d);
}

TEST_F(Dialogs, AnUnscriptedRunIsReportedAndPressesReturn) {
    DialogRef d = GetNewDialog(128, nullptr, kFirstWindowOfClass);
    ASSERT_NE(d, nullptr);
    // Sets what ^0 stands for. The report shows the text with it filled in, "Name Kim:", while the
    // item keeps its template.
    ParamText(PStr("Kim"), nullptr, nullptr, nullptr);
    DialogItemIndex hit = 0;
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, 1);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0], "dialog 128 \"Ask\": Name Kim:");
    ASSERT_EQ(kzplat::DialogRuns().size(), 1u);
    EXPECT_FALSE(kzplat::DialogRuns()[0].scripted);
    EXPECT_EQ(kzplat::DialogRuns()[0].answer, 1);
    EXPECT_EQ(kzplat::DialogRuns()[0].text, Reports()[0]);
    // Without an enabled default item the cancel item answers, else item 1.
    SetDialogDefaultItem(d, 0);
    SetDialogCancelItem(d, 2);
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, 2);
    SetDialogCancelItem(d, 0);
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, 1);
    // A scripted click on an item the dialog lacks is reported too.
    Reports().clear();
    // The click on the missing item 9 does not end the run, so the click on item 1 must follow.
    kzplat::ScriptDialog(9);
    kzplat::ScriptDialog(1);
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, 1);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_NE(Reports()[0].find("item 9"), std::string::npos);
    DisposeDialog(d);
    // Without a dialog in front there is nothing to run.
    hit = 5;
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, 0);
}

// Counts the drawings of the user item; global because Ring is a plain function.
int gRingCalls = 0;
// A user item's procedure, which frames button 1. QuickDraw draws into the current port, so the
// dialog's port must already be set when it is called.
void Ring(DialogRef dialog, DialogItemIndex item) {
    ++gRingCalls;
    GrafPtr port = nullptr;
    GetPort(&port);
    EXPECT_EQ(port, GetDialogPort(dialog));
    Rect r{};
    GetDialogItem(dialog, 1, nullptr, nullptr, &r);
    PenSize(3, 3);
    // Negative insets enlarge: 220,90,290,110 becomes 216,86,294,114, the rectangle the log shows.
    InsetRect(&r, -4, -4);
    FrameRoundRect(&r, 16, 16);
    // Pen settings belong to the port and would last beyond this call, so the 3 by 3 pen is put
    // back.
    PenNormal();
    EXPECT_EQ(item, 5);
}

TEST_F(Dialogs, DrawingCallsUserItemsAndLogsTheRest) {
    gRingCalls = 0;
    DialogRef d = GetNewDialog(128, nullptr, kFirstWindowOfClass);
    ASSERT_NE(d, nullptr);
    Rect box = ItemBox(d, 5);
    // For a user item the handle slot holds its drawing procedure. The type is given without the
    // disable bit, so from here on the item is enabled; the box is handed back unchanged.
    SetDialogItem(d, 5, userItem, reinterpret_cast<Handle>(NewUserItemUPP(Ring)), &box);
    ParamText(PStr("Kim"), nullptr, nullptr, nullptr);
    CGrafPtr port = GetDialogPort(d);
    // Recording starts before the first run, as that run does the pending drawing.
    kzplat::RecordPort(port, true);
    GrafPtr before = nullptr;
    GetPort(&before);
    // The first run draws the pending update; the second finds nothing to draw.
    kzplat::ScriptDialog(1);
    kzplat::ScriptDialog(1);
    DialogItemIndex hit = 0;
    ModalDialog(nullptr, &hit);
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(gRingCalls, 1);
    GrafPtr after = nullptr;
    GetPort(&after);
    // The dialog's port is current only while it draws; the caller gets back the one it had.
    EXPECT_EQ(after, before);
    const std::vector<std::string> expected = {
        "DrawDialogItem 1 button \"OK\" 220,90,290,110",
        "DrawDialogItem 2 button \"Cancel\" 130,90,200,110",
        "DrawDialogItem 3 text \"Name Kim:\" 10,10,290,30",
        "DrawDialogItem 4 edit \"abc\" 10,40,290,60",
        "FrameRoundRect 216,86,294,114 oval 16,16 pen 3,3 mode 8 pat FFFFFFFFFFFFFFFF fore "
        "0000,0000,0000",
    };
    EXPECT_EQ(kzplat::PortLog(port), expected);
    // Changing an item's text asks for drawing again.
    SetDialogItemText(nullptr, PStr("x"));
    // The call before this one, with a null handle, must do nothing. The real change goes through
    // item 4's own handle.
    Handle edit = nullptr;
    GetDialogItem(d, 4, nullptr, &edit, nullptr);
    SetDialogItemText(edit, PStr("new"));
    EXPECT_EQ(ItemText(d, 4), "new");
    // Switching recording on again has to start an empty log: entry 3 below would otherwise still
    // be the line with "abc".
    kzplat::RecordPort(port, true);
    kzplat::ScriptDialog(1);
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(gRingCalls, 2);
    EXPECT_EQ(kzplat::PortLog(port)[3], "DrawDialogItem 4 edit \"new\" 10,40,290,60");
    DisposeDialog(d);
}

TEST_F(Dialogs, ItemTextsOfForeignHandlesAreEmpty) {
    // Starts with three letters, so the length of 0 must come from the call.
    Str255 text = {3, 'a', 'b', 'c'};
    GetDialogItemText(nullptr, text);
    EXPECT_EQ(text[0], 0);
    // 300 bytes do not fit a Str255, whose single length byte ends at 255.
    Handle h = kztest::NewHandleWith(std::string(300, 'q'));
    GetDialogItemText(h, text);
    EXPECT_EQ(text[0], 255); // at most 255 bytes
    DisposeHandle(h);
    text[0] = 3;
    // The handle is stale by now and must be recognised as such, not read.
    GetDialogItemText(h, text); // disposed
    EXPECT_EQ(text[0], 0);
}

// Alert 129: 260 x 100, items 129 (OK, Cancel, a text), stage 1 makes item 2 the default.
WindowClass gAlertClass = 0;
// An alert's window is gone when the alert returns, so its class can be read only from inside the
// run. Answering false leaves every event to the alert.
Boolean NoteClass(DialogRef dialog, EventRecord*, DialogItemIndex*) {
    GetWindowClass(GetDialogWindow(dialog), &gAlertClass);
    return false;
}

TEST_F(Dialogs, AlertsRunOnceAndGoAway) {
    // Bounds, item list 0081 (129), stages and position. The low four bits of the stage word are
    // for stage 1, and the 8 there makes item 2 the default. Alert 130 has 0000 and keeps item 1.
    Add(kALRT, 129, "0028 0028 008C 012C  0081  0008  300A");
    Add(kDITL, 129, R"(0002
        00000000 0046 00BE 005A 00FA 04 02 4F4B
        00000000 0046 0078 005A 00B4 04 06 43616E63656C
        00000000 000A 000A 0032 00FA 88 06 5E30206F6E2E)"); // "^0 on."
    Add(kALRT, 130, "0028 0028 008C 012C  0081  0000");
    ParamText(PStr("Power"), nullptr, nullptr, nullptr);
    const Rect r{50, 50, 100, 100};
    WindowRef other = kzplat::NewTestWindow(r);
    struct Case {
        // The alert calls share this signature, so one loop can run them all.
        DialogItemIndex (*run)(int16_t, ModalFilterUPP);
        int16_t id;
        std::vector<kzplat::DialogStep> steps;
        DialogItemIndex expected;
    };
    kzplat::DialogStep ret;
    ret.kind = kzplat::DialogStep::Kind::Key;
    ret.key = 0x0D;
    // Sets only the item and relies on a new step being a click.
    kzplat::DialogStep one;
    one.item = 1;
    const Case cases[] = {{StopAlert, 129, {ret}, 2},
                          {NoteAlert, 130, {ret}, 1},
                          {CautionAlert, 129, {one}, 1},
                          {Alert, 129, {}, 2}};
    for (const Case& c : cases) {
        kzplat::ScriptDialog(c.steps);
        // Alert 129 comes twice in a row at the end and the second run still answers 2, so
        // repeating an alert does not move it on to its later stages.
        EXPECT_EQ(c.run(c.id, nullptr), c.expected) << c.id;
        EXPECT_EQ(FrontWindow(), other) << "the alert's window is gone";
    }
    // Only the last case has an empty script, and it answers with the default item.
    ASSERT_EQ(Reports().size(), 1u); // the unscripted run
    EXPECT_EQ(Reports()[0], "alert 129: Power on.");
    kzplat::ScriptDialog(1);
    EXPECT_EQ(NoteAlert(129, NoteClass), 1);
    EXPECT_EQ(gAlertClass, kAlertWindowClass);
    // Four cases and the filtered run.
    ASSERT_EQ(kzplat::DialogRuns().size(), 5u);
    EXPECT_TRUE(kzplat::DialogRuns()[0].alert);
    // Missing or broken alerts answer -1 and show nothing.
    Add(kALRT, 131, "0028 0028 008C 012C  0999  0000");
    Add(kALRT, 132, "0028 0028");
    EXPECT_EQ(StopAlert(128, nullptr), kAlertFailed);
    EXPECT_EQ(StopAlert(131, nullptr), kAlertFailed);
    EXPECT_EQ(StopAlert(132, nullptr), kAlertFailed);
    // Still five: an alert that cannot be shown is not counted as a run.
    EXPECT_EQ(kzplat::DialogRuns().size(), 5u);
    kzplat::DisposeTestWindow(other);
}

TEST_F(Dialogs, TheApplicationsMemoryDialogAndPalette) {
    const short app = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, 1);
    // The path comes from the build, and every check below needs the application's resources to be
    // open.
    ASSERT_GT(app, 0);
    DialogRef d = GetNewDialog(900, nullptr, kFirstWindowOfClass);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(CountDITL(d), 3);
    DialogItemType type = 0;
    Handle h = nullptr;
    GetDialogItem(d, 1, &type, &h, nullptr);
    EXPECT_EQ(type, ctrlItem + btnCtrl);
    EXPECT_TRUE(IsValidControlHandle(reinterpret_cast<ControlRef>(h)));
    GetDialogItem(d, 2, &type, &h, nullptr);
    EXPECT_EQ(type, statText + itemDisable);
    // Only a minimum length is asked for, so the wording can change without touching this test.
    EXPECT_GT(ItemText(d, 2).size(), 20u);
    GetDialogItem(d, 3, &type, &h, nullptr);
    EXPECT_EQ(type, userItem + itemDisable);
    // The user item frames the button 4 pixels out.
    Rect button = ItemBox(d, 1), ring = ItemBox(d, 3);
    InsetRect(&button, -4, -4);
    // The same 4 pixels that Ring uses for its frame around a button.
    EXPECT_TRUE(EqualRect(&button, &ring));
    kzplat::ScriptDialog(1);
    DialogItemIndex hit = 0;
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, 1);
    DisposeDialog(d);

    PaletteHandle pal = GetNewPalette(1010);
    ASSERT_NE(pal, nullptr);
    EXPECT_EQ((*pal)->pmEntries, 256);
    struct Entry {
        // The samples fit a 6 x 6 x 6 cube falling from white in steps of 0x3333, blue fastest: 36
        // x red + 6 x green + blue steps. Entry 6 is one green step, and 214 = 180 + 30 + 4 is the
        // darkest blue. The cube's black would be 215, but red shades begin there, blue ones at
        // 235, and black is last at 255.
        int16_t index;
        RGBColor rgb;
    } const entries[] = {{0, {0xFFFF, 0xFFFF, 0xFFFF}},   {1, {0xFFFF, 0xFFFF, 0xCCCC}},
                         {6, {0xFFFF, 0xCCCC, 0xFFFF}},   {214, {0, 0, 0x3333}},
                         {215, {0xEEEE, 0, 0}},           {235, {0, 0, 0xEEEE}},
                         {254, {0x1111, 0x1111, 0x1111}}, {255, {0, 0, 0}}};
    for (const Entry& e : entries) {
        // None of the expected colours is 1, 2, 3, so an entry that is not written fails.
        RGBColor c{1, 2, 3};
        GetEntryColor(pal, e.index, &c);
        EXPECT_EQ(c.red, e.rgb.red) << e.index;
        EXPECT_EQ(c.green, e.rgb.green) << e.index;
        EXPECT_EQ(c.blue, e.rgb.blue) << e.index;
    }
    DisposePalette(pal);
    // Closed last, after the dialog and the palette made from its resources are gone.
    CloseResFile(app);
}

} // namespace
