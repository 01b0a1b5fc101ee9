// What the tests of a hierarchical list under the user's hand share: the text-edit input tests'
// shown window with its port current, the ticks far from 0, a list of fruits, the points of a
// list's rows and key-down events.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "FrameTextEditTestSupport.h"
#include "HierListTestSupport.h"
#include "dialogs/HierLists.h"

namespace kzdialogtest {

// The window's content lies at this global point (VWindow::SetPosition of the fixture).
constexpr int16_t kWindowLeft = 60;
constexpr int16_t kWindowTop = 80;
// Every row is this high (the list's minimal line height).
constexpr int16_t kRowHeight = 20;

class HierListInputTestBase : public kztextedit::TextEditInputTest {
public:
    void SetUp() override {
        TextEditInputTest::SetUp();
        SetPort(GetWindowPort(Window()));
        // Far from tick 0, so that no first click is quick enough to pair with the list's
        // initial click time.
        kzplat::AdvanceTicks(600);
    }

    // The middle of a row's text, in window coordinates.
    Point TextPoint(int32_t row) const {
        return Point{
            int16_t(fList->content.top + kRowHeight * (row - fList->topRow - 1) + kRowHeight / 2),
            int16_t(fList->content.left + 80)};
    }
    // The middle of a row's disclosure widget.
    Point WidgetPoint(int32_t row) const {
        Point p = TextPoint(row);
        p.h = int16_t(fList->content.left + fList->disclosureWidth / 2);
        return p;
    }
    // A new list in fList, rows of kRowHeight at the least: "Apple" (1) with "Ant" (11) and
    // "Axe" (12) under it, then the top-level items given; the top-level items' handles, Apple's
    // first.
    void NewAppleList(const std::vector<std::pair<const char*, int32_t>>& after) {
        fList = HListInit(false, 255);
        ASSERT_NE(nullptr, fList);
        HListItemHandle first = nullptr, last = nullptr;
        fTopItems = {kztest::Append(fList, "Apple", 1, &first, &last)};
        HListItemHandle cf = nullptr, cl = nullptr;
        kztest::Append(fList, "Ant", 11, &cf, &cl);
        kztest::Append(fList, "Axe", 12, &cf, &cl);
        (*fTopItems[0])->firstChild = cf;
        for (const auto& [text, reference] : after)
            fTopItems.push_back(kztest::Append(fList, text, reference, &first, &last));
        fList->firstItem = first;
        fList->lastItem = last;
        fList->dialogMode = 0;
        fList->minLineHeight = kRowHeight;
    }
    // A key-down of the character now.
    static EventRecord KeyDownNow(uint8_t c, EventModifiers mods = 0) {
        EventRecord e{};
        e.what = keyDown;
        e.when = TickCount();
        e.message = c;
        e.modifiers = mods;
        return e;
    }
    static Point Global(Point local) {
        return Point{int16_t(local.v + kWindowTop), int16_t(local.h + kWindowLeft)};
    }

    HListRef fList = nullptr;
    std::vector<HListItemHandle> fTopItems;
};

} // namespace kzdialogtest
