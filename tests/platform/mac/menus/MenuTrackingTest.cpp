// Menu Manager: pop-up and menu-bar tracking on scripted choices, custom menu definitions and
// the menu sizes.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/Menus.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "PascalStrings.h"

namespace {

using kztest::PStr;

// What the definition procedure below was sent, one line a message.
std::vector<std::string>& Messages() {
    // One list serves every test in the program, which is why the fixture empties it in SetUp.
    static std::vector<std::string> messages;
    return messages;
}

// Gives left, top, right, bottom, whereas a braced Rect lists top, left, bottom, right. Rect{200,
// 100, 240, 160} therefore reads "100,200,160,240" in the expected texts.
std::string RectText(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// What GridDefProc answers to the init message. SetUp puts it back to noErr, so a test that makes
// creation fail does not affect the next one.
OSErr gInitAnswer = noErr;

// A 3 x 2 grid of 20-pixel cells, numbered row by row; each cell is painted black when it is
// the one highlighted, and the port's bounds are written down when drawing.
void GridDefProc(int16_t message, MenuRef menu, Rect* menuRect, Point hitPt, int16_t* whichItem) {
    // The message decides what whichItem points to: an OSErr for init, an item number for pop-up,
    // a MenuTrackingData for find and an MDEFHiliteItemData for highlight. A cast must therefore
    // stay inside its own case.
    switch (message) {
    case kMenuInitMsg:
        Messages().push_back("init");
        *reinterpret_cast<OSErr*>(whichItem) = gInitAnswer;
        break;
    case kMenuSizeMsg:
        Messages().push_back("size");
        // Three columns and two rows of 20 pixels. The pop-up case reads these values back to
        // build the rectangle, so the size has to be set before the menu is placed.
        SetMenuWidth(menu, 60);
        SetMenuHeight(menu, 40);
        break;
    case kMenuPopUpMsg:
        // On entry whichItem holds the item the caller asked to pop up at, and it is logged before
        // the rectangle is filled in. A call with top 200 and left 100 arrives as h 200, v 100 and
        // yields top 200, left 100, bottom 240, right 160.
        Messages().push_back("popup h " + std::to_string(hitPt.h) + " v " +
                             std::to_string(hitPt.v) + " item " + std::to_string(*whichItem));
        // h holds the top, v the left.
        *menuRect = Rect{hitPt.h, hitPt.v, int16_t(hitPt.h + GetMenuHeight(menu)),
                         int16_t(hitPt.v + GetMenuWidth(menu))};
        break;
    case kMenuDrawMsg: {
        GrafPtr port = nullptr;
        // Logging the current port's bounds beside the menu's rectangle lets a test see that
        // drawing goes to a port exactly as large as the menu, in the same coordinates.
        GetPort(&port);
        Rect bounds{};
        GetPortBounds(port, &bounds);
        Messages().push_back("draw " + RectText(*menuRect) + " port " + RectText(bounds));
        EraseRect(menuRect);
        break;
    }
    case kMenuFindItemMsg: {
        auto* data = reinterpret_cast<MenuTrackingData*>(whichItem);
        // For the point h 145, v 225 in a menu at left 100, top 200, column is 45 / 20 = 2 and row
        // is 25 / 20 = 1, which makes item 1 * 3 + 2 + 1 = 6.
        const int column = (hitPt.h - menuRect->left) / 20;
        const int row = (hitPt.v - menuRect->top) / 20;
        // Division rounds towards zero, so a point a few pixels left of or above the menu would
        // still give column or row 0. This test rejects it. Right and bottom are exclusive, which
        // keeps column below 3 and row below 2.
        const bool inside = hitPt.h >= menuRect->left && hitPt.h < menuRect->right &&
                            hitPt.v >= menuRect->top && hitPt.v < menuRect->bottom;
        data->itemSelected = inside ? MenuItemIndex(row * 3 + column + 1) : 0;
        data->itemUnderMouse = data->itemSelected;
        Messages().push_back("find " + std::to_string(data->itemSelected));
        break;
    }
    case kMenuHiliteItemMsg: {
        auto* data = reinterpret_cast<MDEFHiliteItemData*>(whichItem);
        Messages().push_back("hilite " + std::to_string(data->previousItem) + " " +
                             std::to_string(data->newItem));
        // A new item of 0 means nothing is to be highlighted, and cell would be -1.
        if (data->newItem != 0) {
            // The reverse of the find case: item 6 is cell 5, in row 5 / 3 = 1 and column 5 % 3 =
            // 2, so with the menu at left 100, top 200 the black square starts at left 140, top
            // 220.
            const int cell = data->newItem - 1;
            Rect r{int16_t(menuRect->top + (cell / 3) * 20),
                   int16_t(menuRect->left + (cell % 3) * 20), 0, 0};
            r.bottom = int16_t(r.top + 20);
            r.right = int16_t(r.left + 20);
            PaintRect(&r);
        }
        break;
    }
    // An unexpected message lands in the log too, so a test that compares the whole list fails on
    // it.
    default:
        Messages().push_back("other " + std::to_string(message));
    }
}

std::vector<std::string>& Reports() {
    static std::vector<std::string> reports;
    return reports;
}

// Stands in for FailUnscripted in a test that expects unscripted requests, and keeps their texts
// for checking.
void Capture(const char* text) {
    Reports().push_back(text ? text : "");
}

// Turns a modal request that no test scripted into a test failure. TearDown installs it, so
// Capture does not outlast the test that set it.
void FailUnscripted(const char* text) {
    ADD_FAILURE() << "unscripted modal request: " << (text ? text : "");
}

class MenuTracking : public ::testing::Test {
protected:
    void SetUp() override {
        Messages().clear();
        Reports().clear();
        gInitAnswer = noErr;
    }
    void TearDown() override {
        // A test may already have disposed of a menu it made, so the reference is checked first.
        for (MenuRef m : fMenus)
            if (IsValidMenu(m)) DisposeMenu(m);
        kzplat::SetUnscriptedRequestHandler(&FailUnscripted);
    }
    // The menu gets no items of its own; its cells exist in GridDefProc alone. Creation already
    // sends the init message, so tests that compare the log must allow for it or clear it.
    MenuRef Grid(MenuID id) {
        const MenuDefSpec spec{kMenuDefProcPtr, &GridDefProc};
        MenuRef menu = nullptr;
        EXPECT_EQ(CreateCustomMenu(&spec, id, 0, &menu), noErr);
        fMenus.push_back(menu);
        return menu;
    }
    // The items use AppendMenu's notation: a semicolon separates items, a leading parenthesis
    // disables one and a slash precedes its command key.
    MenuRef Standard(MenuID id, const char* items) {
        MenuRef menu = NewMenu(id, PStr("Menu").buf);
        AppendMenu(menu, PStr(items).buf);
        fMenus.push_back(menu);
        return menu;
    }
    std::vector<MenuRef> fMenus;
};

TEST_F(MenuTracking, ACustomMenuIsSizedPlacedDrawnOffscreenAndFindsThePointsItem) {
    MenuRef menu = Grid(2578);
    ASSERT_TRUE(IsValidMenu(menu));
    EXPECT_EQ(Messages(), std::vector<std::string>{"init"});
    // Drops the init message so that the list below holds what tracking alone sends.
    Messages().clear();
    // The second row's third cell: (100 + 45, 200 + 25).
    kzplat::ScriptPopUp(Point{225, 145});
    // The position is given as top, then left, then the item to pop up at. The answer packs the
    // menu's id into the high 16 bits and the item into the low 16.
    EXPECT_EQ(PopUpMenuSelect(menu, 200, 100, 4), MenuResult((2578 << 16) | 6));
    const std::vector<std::string> expected = {
        "size",
        "popup h 200 v 100 item 4",
        "draw 100,200,160,240 port 100,200,160,240",
        "find 6",
        "hilite 0 6",
    };
    EXPECT_EQ(Messages(), expected);
    ASSERT_EQ(kzplat::MenuRuns().size(), 1u);
    const kzplat::MenuRun& run = kzplat::MenuRuns()[0];
    EXPECT_TRUE(run.scripted);
    EXPECT_EQ(RectText(run.bounds), "100,200,160,240");
    // Cell 6 is painted black, cell 1 stays white; outside the menu there is no pixel.
    EXPECT_EQ(run.PixelAt(145, 225), 0x000000u);
    // PixelAt takes the horizontal position first, unlike Point. Column 99 is one pixel left of
    // the menu's edge, and its answer differs from white, 0xFFFFFF, by the set top byte.
    EXPECT_EQ(run.PixelAt(105, 205), 0xFFFFFFu);
    EXPECT_EQ(run.PixelAt(99, 205), 0xFFFFFFFFu);
    EXPECT_EQ(kzplat::PopUpChoicesLeft(), 0u);
}

TEST_F(MenuTracking, ThePopUpAnswersTheScriptedItemOrNothing) {
    MenuRef menu = Standard(300, "One;(Two;Three");
    // The choices below are written as menu, item, byPoint and where. A menu of 0 leaves the
    // choice with the menu that is popped up, here 300.
    struct Row {
        const char* name;
        kzplat::PopUpChoice choice;
        MenuResult answer;
    };
    kzplat::PopUpChoice byPoint;
    byPoint.byPoint = true;
    // With the top at 50 and rows 18 pixels high, v is 89: two whole rows down and 3 pixels into
    // the third.
    byPoint.where = Point{int16_t(50 + 2 * 18 + 3), 20}; // the third row
    kzplat::PopUpChoice outside = byPoint;
    // Here v is 10, above the menu's top of 50.
    outside.where = Point{10, 20};
    kzplat::PopUpChoice past;
    past.item = 4;
    const Row rows[] = {
        {"an item", {0, 3, false, {0, 0}}, MenuResult((300 << 16) | 3)},
        {"dismissed", {0, 0, false, {0, 0}}, 0},
        {"a disabled item", {0, 2, false, {0, 0}}, 0},
        {"past the items", past, 0},
        {"a point on a row", byPoint, MenuResult((300 << 16) | 3)},
        {"a point outside", outside, 0},
    };
    for (const Row& row : rows) {
        kzplat::ScriptPopUp(row.choice);
        EXPECT_EQ(PopUpMenuSelect(menu, 50, 10, 1), row.answer) << row.name;
    }
    // Item 0 stands for the menu as a whole. Item 1 itself stays enabled, yet it can no longer be
    // chosen.
    DisableMenuItem(menu, 0);
    kzplat::ScriptPopUp(1);
    EXPECT_EQ(PopUpMenuSelect(menu, 50, 10, 1), 0) << "a disabled menu";
    CalcMenuSize(menu);
    EXPECT_EQ(GetMenuHeight(menu), 3 * 18);
    // The longest text, "Three", counts 5 characters of 8 pixels, plus 40 for the margins: 80. The
    // disabled item still takes a row in the height.
    EXPECT_EQ(GetMenuWidth(menu), 5 * 8 + 40);
}

TEST_F(MenuTracking, ACustomMenusCellsPastItsItemsCountAsEnabled) {
    MenuRef menu = Grid(2579);
    // The grid has no items, yet cell 5 is accepted, while a standard menu of three items answers
    // 0 for item 4. The numbering belongs to the definition procedure.
    kzplat::ScriptPopUp(5);
    EXPECT_EQ(PopUpMenuSelect(menu, 100, 100, 1), MenuResult((2579 << 16) | 5));
    // A point the procedure finds no cell for chooses nothing and highlights nothing.
    Messages().clear();
    kzplat::ScriptPopUp(Point{10, 10});
    EXPECT_EQ(PopUpMenuSelect(menu, 100, 100, 1), 0);
    // With the find message last in the log, no highlight message can have followed it.
    EXPECT_EQ(Messages().back(), "find 0");
}

TEST_F(MenuTracking, AnUnscriptedPopUpIsReportedAndChoosesNothing) {
    // The requests below are meant to be unscripted, so they are collected instead of failing the
    // test.
    kzplat::SetUnscriptedRequestHandler(&Capture);
    MenuRef menu = Standard(301, "One");
    EXPECT_EQ(PopUpMenuSelect(menu, 50, 10, 1), 0);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_NE(Reports()[0].find("pop-up menu 301"), std::string::npos);
    // Even a pop-up without a script leaves a run behind, marked as unscripted.
    ASSERT_EQ(kzplat::MenuRuns().size(), 1u);
    EXPECT_FALSE(kzplat::MenuRuns()[0].scripted);
    EXPECT_EQ(MenuSelect(Point{5, 30}), 0);
    EXPECT_EQ(Reports().size(), 2u);
    // A menu that is not live is not tracked and takes no choice.
    kzplat::ScriptPopUp(1);
    EXPECT_EQ(PopUpMenuSelect(reinterpret_cast<MenuRef>(0x1234), 0, 0, 1), 0);
    // The choice is still waiting, which shows that the menu is checked before a scripted choice
    // is used up.
    EXPECT_EQ(kzplat::PopUpChoicesLeft(), 1u);
}

TEST_F(MenuTracking, CreatingACustomMenuChecksItsSpecificationAndItsInitAnswer) {
    // Starts non-null so that the null checks below prove that a failed creation clears it.
    MenuRef menu = reinterpret_cast<MenuRef>(1);
    const MenuDefSpec good{kMenuDefProcPtr, &GridDefProc};
    const MenuDefSpec noProc{kMenuDefProcPtr, nullptr};
    const MenuDefSpec otherKind{1, &GridDefProc};
    EXPECT_EQ(CreateCustomMenu(nullptr, 5, 0, &menu), paramErr);
    EXPECT_EQ(menu, nullptr);
    EXPECT_EQ(CreateCustomMenu(&noProc, 5, 0, &menu), paramErr);
    EXPECT_EQ(CreateCustomMenu(&otherKind, 5, 0, &menu), paramErr);
    EXPECT_EQ(CreateCustomMenu(&good, 5, 0, nullptr), paramErr);
    // The bad specifications and the missing result pointer are refused before the procedure is
    // called at all.
    EXPECT_TRUE(Messages().empty());
    // From here the specification is good, and it is the procedure's own error that
    // CreateCustomMenu passes on.
    gInitAnswer = memFullErr;
    EXPECT_EQ(CreateCustomMenu(&good, 5, 0, &menu), memFullErr);
    EXPECT_EQ(menu, nullptr);
    EXPECT_EQ(Messages(), std::vector<std::string>{"init"});
}

TEST_F(MenuTracking, AMenuBarClickOpensTheScriptedMenuAndKeepsItsTitleHighlighted) {
    MenuRef file = Standard(129, "New/N;Open/O");
    MenuRef edit = Standard(130, "Undo/Z;(Cut/X");
    InsertMenu(file, 0);
    InsertMenu(edit, 0);
    kzplat::PopUpChoice choice;
    choice.menu = 130;
    choice.item = 1;
    kzplat::ScriptPopUp(choice);
    // The script names the menu, not the click: the same point is used for all three calls here,
    // with different answers. The title then stays highlighted until HiliteMenu(0).
    EXPECT_EQ(MenuSelect(Point{5, 60}), MenuResult((130 << 16) | 1));
    EXPECT_EQ(kzplat::HilitedMenuID(), 130);
    ASSERT_EQ(kzplat::MenuRuns().size(), 1u);
    EXPECT_EQ(kzplat::MenuRuns()[0].bounds.top, GetMBarHeight());
    HiliteMenu(0);
    choice.item = 2; // disabled
    kzplat::ScriptPopUp(choice);
    EXPECT_EQ(MenuSelect(Point{5, 60}), 0);
    EXPECT_EQ(kzplat::HilitedMenuID(), 0);
    choice.menu = 999; // no such menu in the bar
    choice.item = 1;
    kzplat::ScriptPopUp(choice);
    EXPECT_EQ(MenuSelect(Point{5, 60}), 0);
    // The lower-case letter finds the key given as O, item 2 of menu 129. The key X belongs to the
    // disabled Cut, so it answers 0.
    EXPECT_EQ(MenuKey('o'), MenuResult((129 << 16) | 2));
    EXPECT_EQ(MenuKey('x'), 0);
    // Takes the menus out of the bar before TearDown disposes of them.
    ClearMenuBar();
}

TEST_F(MenuTracking, TrackingFollowsTheMouseToItsRelease) {
    MenuRef menu = Standard(302, "One");
    EventRecord down{};
    down.what = mouseDown;
    down.where = Point{60, 20};
    kzplat::PostEvent(down);
    EventRecord up = down;
    up.what = mouseUp;
    up.when = 5;
    // Both events are queued before tracking starts. The test takes the press itself, and tracking
    // must take the release; otherwise EventAvail would still find it.
    kzplat::PostEvent(up);
    EventRecord first{};
    ASSERT_TRUE(GetNextEvent(mDownMask, &first));
    kzplat::ScriptPopUp(1);
    EXPECT_EQ(PopUpMenuSelect(menu, 50, 10, 1), MenuResult((302 << 16) | 1));
    EventRecord left{};
    EXPECT_FALSE(EventAvail(mUpMask, &left));
}

TEST_F(MenuTracking, AChoiceInASubmenuAnswersTheSubmenusIdAndItem) {
    MenuRef top = Standard(310, "Fruit;Trees;(Off");
    MenuRef sub = Standard(4, "Apple;Pear");
    MenuRef off = Standard(5, "Gone");
    // Passing hierMenu puts a menu in the submenu list instead of the bar, where the ids set on
    // the items below can be looked up.
    InsertMenu(sub, hierMenu);
    InsertMenu(off, hierMenu);
    ASSERT_EQ(SetMenuItemHierarchicalID(top, 2, 4), noErr);
    ASSERT_EQ(SetMenuItemHierarchicalID(top, 3, 5), noErr);
    CharParameter cmd = 0;
    GetItemCmd(top, 2, &cmd);
    EXPECT_EQ(cmd, hMenuCmd);
    struct Row {
        const char* name;
        kzplat::PopUpChoice choice;
        MenuResult answer;
    };
    // The answer carries the id of the menu the item is in, so Pear gives 4 and not 310. Menu 5
    // hangs under the disabled third item, and no item leads to menu 6, so neither can be reached.
    const Row rows[] = {
        {"the submenu's second item", {4, 2, false, {0, 0}}, MenuResult((4 << 16) | 2)},
        {"the submenu dismissed", {4, 0, false, {0, 0}}, 0},
        {"a submenu under a disabled item", {5, 1, false, {0, 0}}, 0},
        {"a menu no item leads to", {6, 1, false, {0, 0}}, 0},
        {"an item of the menu itself", {310, 1, false, {0, 0}}, MenuResult((310 << 16) | 1)},
    };
    for (const Row& row : rows) {
        kzplat::ScriptPopUp(row.choice);
        EXPECT_EQ(PopUpMenuSelect(top, 40, 10, 1), row.answer) << row.name;
    }
    DeleteMenu(4);
    DeleteMenu(5);
}

} // namespace
