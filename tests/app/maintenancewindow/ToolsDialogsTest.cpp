// The tools preferences dialog on "FDPreferences" and the stop dialog on "FDStop", driven as
// the user drives them: the stop-after count of a copy of the tools settings goes back only on
// OK, and the stop dialog answers continue, stop or stop all, its stop button disabled for a
// repair, also when the maintenance engine asks through the window's services.
#include <gtest/gtest.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPictures.h>

#include <string>
#include <vector>

#include "DialogTyping.h"
#include "ToolDialogsTestSupport.h"
#include "dialogs/DialKzPressScript.h"
#include "maintenance/MaintenanceServices.h"
#include "maintenance/ToolsSettings.h"
#include "maintenancewindow/ACancelOpDial.h"
#include "maintenancewindow/AIndexSelectDial.h"
#include "maintenancewindow/ASetPrefDial.h"
#include "maintenancewindow/ATableSelectDial.h"
#include "maintenancewindow/DamageRegisters.h"
#include "maintenancewindow/MaintenanceLoop.h"
#include "shell/processes/ProcessEvents.h"

namespace {

using tooldialogtest::IsEnterable;

using ToolsDialogsTest = tooldialogtest::ToolDialogTest;

// What the preferences dialog showed before each press.
struct PrefsShown {
    int32_t neverStop;
    int32_t stopAfter;
    int32_t count;
    bool enterable;
    bool operator==(const PrefsShown&) const = default;
};

// One thing the user does: press the object after typing the keys (a tab leaves the field).
struct UserAct {
    std::string typedBefore;
    std::string object;
};

TEST_F(ToolsDialogsTest, ThePreferencesEditTheStopAfterCountOnlyOnOK) {
    const struct {
        const char* what;
        int32_t before;
        std::vector<UserAct> acts;
        bool accepted;
        int32_t after;
        PrefsShown opened;
    } rows[] = {
        {"never stop as opened", 0, {{"", "bOK"}}, true, 0, {1, 0, 0, false}},
        {"a count as opened", 5, {{"", "bOK"}}, true, 5, {0, 1, 5, true}},
        {"never stop chosen", 5, {{"", "bNeverStop"}, {"", "bOK"}}, true, 0, {0, 1, 5, true}},
        {"stop after without a number leaves 0, never stop",
         0,
         {{"", "bStopAfter"}, {"", "bOK"}},
         true,
         0,
         {1, 0, 0, false}},
        // The field turned enterable takes the caret in front of its 0.
        {"stop after, 3 typed in front of the 0",
         0,
         {{"", "bStopAfter"}, {"", "vNbErrors"}, {"3\t", "bOK"}},
         true,
         30,
         {1, 0, 0, false}},
        {"a count typed over",
         5,
         {{"", "vNbErrors"}, {"\b12\t", "bOK"}},
         true,
         12,
         {0, 1, 5, true}},
        {"cancelled after a change of the buttons",
         5,
         {{"", "bNeverStop"}, {"", "bCancel"}},
         false,
         5,
         {0, 1, 5, true}},
        {"cancelled after a new count",
         0,
         {{"", "bStopAfter"}, {"", "vNbErrors"}, {"\b7\t", "bCancel"}},
         false,
         0,
         {1, 0, 0, false}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ToolsSettings settings;
        settings.checkStructureAtOpen = 2;
        settings.errorLimit = row.before;
        settings.reserved[1] = 77;
        std::vector<PrefsShown> shown;
        kzdialogtest::DialogPresses presses;
        presses.Observe([&](DialKzRecord* d, const std::string&) {
            shown.push_back({DialKzGetLong(d, "bNeverStop"), DialKzGetLong(d, "bStopAfter"),
                             DialKzGetLong(d, "vNbErrors"), IsEnterable(d, "vNbErrors")});
            // The keys go just before the press's mouse-down.
            if (shown.size() <= row.acts.size())
                for (char c : row.acts[shown.size() - 1].typedBefore)
                    kzdialogtest::PostKey(c);
        });
        std::vector<std::string> objects;
        for (const UserAct& act : row.acts)
            objects.push_back(act.object);
        presses.Press("FDPreferences", objects);
        EXPECT_EQ(row.accepted, EditToolsPreferences(settings));
        EXPECT_EQ(presses.Left("FDPreferences"), 0);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), row.opened);
        EXPECT_EQ(settings.errorLimit, row.after);
        EXPECT_EQ(settings.checkStructureAtOpen, 2) << "the rest of the record is kept";
        EXPECT_EQ(settings.reserved[1], 77);
        EXPECT_EQ(settings.stamp, kToolsSettingsStamp);
    }
}

// The count entered is the field's number when the field reports its change; one below 0
// means nothing and is taken as never stop.
TEST_F(ToolsDialogsTest, TheCountEnteredBecomesTheStopAfterCount) {
    const struct {
        int32_t entered;
        int32_t count;
    } rows[] = {{3, 3}, {250, 250}, {0, 0}, {-4, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.entered);
        ToolsSettings copy;
        copy.errorLimit = 9;
        ASetPrefDial dialog(&copy);
        ASSERT_NE(dialog.GetReference(), 0);
        dialog.SetLong("vNbErrors", row.entered);
        VStr<255> name;
        name.FromMacCString("vNbErrors");
        dialog.ObjectHit(name, 1);
        EXPECT_EQ(copy.errorLimit, row.count);
    }
}

TEST_F(ToolsDialogsTest, NeverStopTurnsTheCountOffAndStopAfterOn) {
    std::vector<PrefsShown> shown;
    std::vector<bool> enabled;
    kzdialogtest::DialogPresses presses;
    presses.Observe([&](DialKzRecord* d, const std::string&) {
        shown.push_back({DialKzGetLong(d, "bNeverStop"), DialKzGetLong(d, "bStopAfter"),
                         DialKzGetLong(d, "vNbErrors"), IsEnterable(d, "vNbErrors")});
        enabled.push_back(DialKzIsEnabled(d, "vNbErrors"));
    });
    presses.Press("FDPreferences", {"bNeverStop", "bStopAfter", "bCancel"});
    ToolsSettings settings;
    settings.errorLimit = 4;
    EXPECT_FALSE(EditToolsPreferences(settings));
    EXPECT_EQ(shown, (std::vector<PrefsShown>{{0, 1, 4, true}, {1, 0, 4, false}, {0, 1, 4, true}}));
    EXPECT_EQ(enabled, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(settings.errorLimit, 4);
}

TEST_F(ToolsDialogsTest, TheStopDialogAnswersTheButtonPressed) {
    const struct {
        const char* what;
        bool disableStop;
        std::vector<std::string> pressed;
        int16_t answer;
    } rows[] = {
        {"continue", false, {"bContinue"}, kStopContinue},
        {"stop", false, {"bStop"}, kStopPhase},
        {"stop all", false, {"bStopAll"}, kStopAll},
        {"stop disabled: its press does nothing, continue",
         true,
         {"bStop", "bContinue"},
         kStopContinue},
        {"stop disabled: stop all", true, {"bStopAll"}, kStopAll},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<bool> stopEnabled;
        kzdialogtest::DialogPresses presses;
        presses.Observe([&](DialKzRecord* d, const std::string&) {
            stopEnabled.push_back(DialKzIsEnabled(d, "bStop"));
        });
        presses.Press("FDStop", row.pressed);
        EXPECT_EQ(AskStopOperation(row.disableStop), row.answer);
        EXPECT_EQ(presses.Left("FDStop"), 0);
        EXPECT_EQ(stopEnabled, std::vector<bool>(row.pressed.size(), !row.disableStop));
    }
}

TEST_F(ToolsDialogsTest, TheStopDialogEndedWithoutAClickContinues) {
    kzdialogtest::DialogPresses presses;
    presses.ExpectUnscripted();
    EXPECT_EQ(AskStopOperation(false), kStopContinue);
    EXPECT_EQ(presses.UnscriptedForms(), (std::vector<std::string>{"FDStop"}));
}

// Headless with nothing to feed the dialog, nobody can answer it: the interrupt stands, as the
// phase's stop, or everything's when the stop button would be disabled.
TEST_F(ToolsDialogsTest, WithoutAnEventSourceTheStopStands) {
    kzdialogtest::DialogPresses presses;
    DialKzSetEventSource(false);
    const int16_t check = AskStopOperation(false);
    const int16_t repair = AskStopOperation(true);
    DialKzSetEventSource(true);
    EXPECT_EQ(check, kStopPhase);
    EXPECT_EQ(repair, kStopAll);
    EXPECT_TRUE(presses.UnscriptedForms().empty());
}

// The engine's question goes to the stop dialog; for a repair only stop all or continue.
TEST_F(ToolsDialogsTest, TheEngineAsksTheStopDialogThroughTheWindowServices) {
    InstallDamageRegisterServices();
    for (const bool repair : {false, true}) {
        SCOPED_TRACE(repair ? "repair" : "check");
        std::vector<bool> stopEnabled;
        kzdialogtest::DialogPresses presses;
        presses.Observe([&](DialKzRecord* d, const std::string&) {
            stopEnabled.push_back(DialKzIsEnabled(d, "bStop"));
        });
        presses.Press("FDStop", {"bStop", "bStopAll"});
        const int16_t answer = MaintenanceWindowServices().AskStopOperation(repair);
        if (repair) {
            EXPECT_EQ(answer, kStopAll);
            EXPECT_EQ(stopEnabled, (std::vector<bool>{false, false}));
        } else {
            EXPECT_EQ(answer, kStopPhase);
            EXPECT_EQ(stopEnabled, (std::vector<bool>{true}));
            EXPECT_EQ(presses.Left("FDStop"), 1);
            DialKzClearPressScript();
        }
    }
    RemoveDamageRegisterServices();
}

} // namespace

namespace {

// The marks of the tool dialogs' lists as they draw (12 x 12): '#' black, '.' white.
std::vector<std::string> DrawnMark(int16_t id) {
    std::vector<std::string> rows;
    PicHandle picture = GetPicture(id);
    if (!picture) return rows;
    const Rect bounds{0, 0, 12, 12};
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != noErr) return rows;
    CGrafPtr keptPort = nullptr;
    GDHandle keptDevice = nullptr;
    GetGWorld(&keptPort, &keptDevice);
    SetGWorld(world, nullptr);
    EraseRect(&bounds);
    DrawPicture(picture, &bounds);
    for (int16_t v = 0; v < 12; ++v) {
        std::string row;
        for (int16_t h = 0; h < 12; ++h)
            row += kzplat::PortPixel(world, h, v) == 0x000000 ? '#' : '.';
        rows.push_back(row);
    }
    SetGWorld(keptPort, keptDevice);
    DisposeGWorld(world);
    return rows;
}

} // namespace

// The marks as they draw, by hand: a box for left out, a check in it for chosen, a bar for some
// chosen, and the locked ones with a gray (dotted) pen.
TEST_F(ToolsDialogsTest, TheMarksDrawTheirBoxes) {
    const std::vector<std::string> box = {
        "############", "#..........#", "#..........#", "#..........#",
        "#..........#", "#..........#", "#..........#", "#..........#",
        "#..........#", "#..........#", "#..........#", "############",
    };
    const std::vector<std::string> checked = {
        "############", "#..........#", "#.........##", "#........###",
        "#.......##.#", "#.#....##..#", "#.##...#...#", "#..##.##...#",
        "#...###....#", "#....#.....#", "#..........#", "############",
    };
    const std::vector<std::string> lockedBox = {
        "#.#.#.#.#.#.", "...........#", "#...........", "...........#",
        "#...........", "...........#", "#...........", "...........#",
        "#...........", "...........#", "#...........", ".#.#.#.#.#.#",
    };
    const std::vector<std::string> lockedChecked = {
        "#.#.#.#.#.#.", "...........#", "#.........#.", ".........#.#",
        "#.......#...", ".......#...#", "#.#.........", "...#...#...#",
        "#...#.#.....", ".....#.....#", "#...........", ".#.#.#.#.#.#",
    };
    const std::vector<std::string> some = {
        "############", "#..........#", "#..........#", "#..........#",
        "#..........#", "#..######..#", "#..######..#", "#..........#",
        "#..........#", "#..........#", "#..........#", "############",
    };
    const struct {
        int16_t id;
        const std::vector<std::string>& drawn;
    } rows[] = {{kTableLeftOutMark, box}, {kTableChosenMark, checked}, {807, lockedBox},
                {808, lockedChecked},     {kIndexNoneMark, box},       {kIndexAllMark, checked},
                {kIndexSomeMark, some}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(DrawnMark(row.id), row.drawn);
    }
}

namespace {

// Menu 262 item 12 and the 'PREF' message open the tools preferences on the run's settings,
// with no maintenance window open: OK keeps the count the dialog shows.
TEST_F(ToolsDialogsTest, TheMenuAndThePreferencesMessageOpenThePreferences) {
    for (const bool message : {false, true}) {
        SCOPED_TRACE(message ? "'PREF'" : "menu 262/12");
        ASSERT_EQ(MaintenanceWindow(), nullptr);
        gToolsSettings.errorLimit = 4;
        kzdialogtest::DialogPresses presses;
        presses.Press("FDPreferences", {"bNeverStop", "bOK"});
        if (message) {
            EventRecord event{};
            event.what = kCommandMessageKind;
            event.message = kPreferencesCommand;
            bool failed = false;
            HandleMaintenanceEvent(event, &failed);
        } else {
            DoMaintenanceMenuCommand((int32_t(262) << 16) | 12);
        }
        EXPECT_EQ(presses.Left("FDPreferences"), 0);
        EXPECT_EQ(gToolsSettings.errorLimit, 0);
    }
}

} // namespace
