// The event script's lines as they read: each command with its words, and every kind of bad
// line as an error naming the file, the line and the cause.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Test.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "dialogs/DialKzPressScript.h"
#include "shell/lifecycle/RunStatus.h"
#include "startup/EventScript.h"

namespace {

using Kind = EventScriptLine::Kind;

TEST(EventScript, EachCommandReads) {
    const std::string text = "# a run of the window\n"
                             "\n"
                             "0 press FDOtherOps bCheckAll\n"
                             "10 click 120 240\n"
                             "10 click 5 6 cmd shift\n"
                             "20 key q cmd\n"
                             "20 key return\n"
                             "30 menu 8001 2\r\n"
                             "40 png front \"pictures/page 2.png\"\n"
                             "40 png \"Maintenance of Sample\" p.png\n"
                             "   50   quit\n";
    std::vector<EventScriptLine> lines;
    std::string error;
    ASSERT_TRUE(ParseEventScript(text, "run.txt", &lines, &error)) << error;
    // Eleven lines give nine commands: the comment and the blank line yield no entry.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0].fKind, Kind::kPress);
    EXPECT_EQ(lines[0].fNumber, 3);
    EXPECT_EQ(lines[0].fName, "FDOtherOps");
    EXPECT_EQ(lines[0].fText, "bCheckAll");
    EXPECT_EQ(lines[1].fKind, Kind::kClick);
    EXPECT_EQ(lines[1].fTicks, 10u);
    EXPECT_EQ(lines[1].fFirst, 120);
    EXPECT_EQ(lines[1].fSecond, 240);
    EXPECT_EQ(lines[1].fModifiers, 0);
    EXPECT_EQ(lines[2].fModifiers, cmdKey | shiftKey);
    EXPECT_EQ(lines[3].fKind, Kind::kKey);
    EXPECT_EQ(lines[3].fChar, 'q');
    EXPECT_EQ(lines[3].fModifiers, cmdKey);
    // The key name "return" reads as the carriage return character.
    EXPECT_EQ(lines[4].fChar, 0x0D);
    EXPECT_EQ(lines[5].fKind, Kind::kMenu);
    EXPECT_EQ(lines[5].fFirst, 8001);
    // The CR before the line feed is not part of the item, which reads as plain 2.
    EXPECT_EQ(lines[5].fSecond, 2);
    EXPECT_EQ(lines[6].fKind, Kind::kPng);
    EXPECT_EQ(lines[6].fName, "front");
    // The quotes are dropped and the space between them is kept, so the path stays one word.
    EXPECT_EQ(lines[6].fText, "pictures/page 2.png");
    EXPECT_EQ(lines[7].fName, "Maintenance of Sample");
    EXPECT_EQ(lines[8].fKind, Kind::kQuit);
    EXPECT_EQ(lines[8].fTicks, 50u);
    EXPECT_EQ(lines[8].fNumber, 11);
}

TEST(EventScript, ABadLineNamesTheFileTheLineAndTheCause) {
    struct Row {
        const char* line;
        const char* error;
    };
    // The tick of twenty digits is larger than 64 bits can hold and must be refused like "-1", not
    // wrapped into range. 40000 lies above 32767, the greatest coordinate, and item 0 below 1, the
    // first menu item.
    const Row rows[] = {
        {"quit", "s.txt:2: the tick \"quit\" is not a number from 0 to 5184000"},
        {"-1 quit", "s.txt:2: the tick \"-1\" is not a number from 0 to 5184000"},
        {"99999999999999999999 quit",
         "s.txt:2: the tick \"99999999999999999999\" is not a number from 0 to 5184000"},
        {"12", "s.txt:2: the tick is not followed by a command"},
        {"12 jump", "s.txt:2: \"jump\" is no command (click, key, menu, press, png, quit)"},
        {"12 click 5", "s.txt:2: click needs a point: click <h> <v>"},
        {"12 click 5 x", "s.txt:2: the point of click is not two numbers from -32768 to 32767"},
        {"12 click 5 40000", "s.txt:2: the point of click is not two numbers from -32768 to 32767"},
        {"12 click 5 6 hyper", "s.txt:2: \"hyper\" is no modifier (cmd, shift, option, control)"},
        {"12 key", "s.txt:2: key needs a character: key <char>"},
        {"12 key ab",
         "s.txt:2: \"ab\" is neither one character nor a key name (return, enter, tab, escape, "
         "space, delete)"},
        {"12 key a meta", "s.txt:2: \"meta\" is no modifier (cmd, shift, option, control)"},
        {"12 menu 8001", "s.txt:2: menu needs a menu id and an item: menu <id> <item>"},
        {"12 menu 8001 0",
         "s.txt:2: the menu id and item are not numbers (an id from -32768 to 32767, an item "
         "from 1 to 32767)"},
        {"12 press FDOtherOps", "s.txt:2: press needs a form and an object: press <form> <object>"},
        {"12 press \"\" bOK", "s.txt:2: the form and object names must have 1 to 255 characters"},
        {"12 png front",
         "s.txt:2: png needs a window and a path: png <window-title or front> <path>"},
        {"12 png front \"\"", "s.txt:2: the picture's path is empty"},
        {"12 quit now", "s.txt:2: quit takes nothing after it"},
        {"12 press \"FDOther bOK", "s.txt:2: a double quote is not closed"},
        {"4 quit", "s.txt:2: the tick 4 comes before the tick of the line before (5)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // Starts with one entry, because an empty vector could not show that a failed parse had
        // cleared it.
        std::vector<EventScriptLine> lines(1);
        std::string error;
        EXPECT_FALSE(ParseEventScript(std::string("5 quit\n") + row.line + "\n6 quit\n", "s.txt",
                                      &lines, &error));
        EXPECT_EQ(error, row.error);
        EXPECT_EQ(lines.size(), 1u); // left as it was
    }
}

TEST(EventScript, AnEmptyScriptHasNoLines) {
    // Two entries to begin with: a successful parse replaces what the vector held, even when the
    // script has no commands.
    std::vector<EventScriptLine> lines(2);
    std::string error;
    EXPECT_TRUE(ParseEventScript("", "e.txt", &lines, &error));
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(ParseEventScript("# nothing\n\n   \n", "e.txt", &lines, &error));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(error, "");
}

// A loaded script on the virtual clock: each line runs once its tick has come, in order; the
// events reach the platform's queue, the menu choice its menu tracking, the press the engine's
// press script (no dialog is open), the picture its file; a picture of no window is reported
// with the line and makes the run fail; after the last line the event source goes.
TEST(EventScript, TheLinesRunWhenTheirTickComes) {
    kztest::TempFolder folder("script");
    const std::string path = folder.Path("run.txt");
    std::ofstream(path) << "0 press FormX bOK\n"
                           "5 menu 8001 2\n"
                           "10 click 100 200\n"
                           "10 key q cmd\n"
                           "# the pictures\n"
                           "20 png \"Pic Window\" "
                        << folder.Path("a.png") << "\n"
                        << "20 png Nobody " << folder.Path("b.png") << "\n";
    // The run status and the press script outlive a single test, so both are reset here and again
    // at the end; a press left over would spoil the count below.
    ResetRunStatus();
    DialKzClearPressScript();
    ::setenv(kEventScriptVariable, path.c_str(), 1);
    std::string error;
    ASSERT_TRUE(LoadEventScriptFromEnvironment(&error)) << error;
    ::unsetenv(kEventScriptVariable);
    EXPECT_TRUE(EventScriptActive());
    // A Pascal string: the length byte, then five characters. The literal is split because "F" is
    // a hex digit and would otherwise be read as part of the \x05 escape.
    const unsigned char form[] = "\x05"
                                 "FormX";
    // The clock has not moved since loading, so only the line at tick 0 is due; the menu line at
    // tick 5 must leave no choice yet.
    RunDueEventScriptLines();
    EXPECT_EQ(DialKzCountScriptedPresses(form), 1);
    EXPECT_EQ(kzplat::PopUpChoicesLeft(), 0u);

    kzplat::AdvanceTicks(5);
    RunDueEventScriptLines();
    EXPECT_EQ(kzplat::PopUpChoicesLeft(), 1u);
    EventRecord e{};
    // The menu choice arrives as a press in the menu bar, with the item waiting for the menu
    // tracking. Only the mouseDown is taken here; its mouseUp stays in the queue.
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(e.what, mouseDown);
    EXPECT_EQ(FindWindow(e.where, nullptr), inMenuBar);

    // Tick 10 is reached, and one call runs both lines that carry it, the click before the key.
    kzplat::AdvanceTicks(5);
    RunDueEventScriptLines();
    std::vector<EventKind> kinds;
    // Five events are expected; the limit of eight ends the loop if more keep coming, and still
    // lets extra ones show in the comparison.
    for (int i = 0; i < 8 && GetNextEvent(everyEvent, &e); ++i) {
        if (e.what == nullEvent) continue;
        kinds.push_back(e.what);
        if (e.what == mouseDown) {
            EXPECT_EQ(e.where.h, 100);
            EXPECT_EQ(e.where.v, 200);
        }
        if (e.what == keyDown) {
            // The low byte of a key event's message is the character code; the bits above it hold
            // other data, such as the key code.
            EXPECT_EQ(e.message & 0xFF, uint32_t('q'));
            EXPECT_TRUE(e.modifiers & cmdKey);
        }
        kzplat::AdvanceTicks(1);
    }
    // The first mouseUp belongs to the menu press taken earlier; the click's pair and the key's
    // pair follow.
    EXPECT_EQ(kinds, (std::vector<EventKind>{mouseUp, mouseDown, mouseUp, keyDown, keyUp}));

    // The window has to exist and bear its title before the lines at tick 20 run. The five events
    // moved the clock from 10 to 15, and the ten ticks added below bring it to 25.
    WindowRef window = kzplat::NewTestWindow(Rect{100, 100, 160, 220});
    ASSERT_NE(window, nullptr);
    const unsigned char title[] = "\x0A"
                                  "Pic Window";
    SetWTitle(window, title);
    kzplat::AdvanceTicks(10);
    testing::internal::CaptureStderr();
    RunDueEventScriptLines();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              path + ":7: no visible window is titled \"Nobody\"\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.Path("a.png")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("b.png")));
    // One picture that fails marks the whole run as failed, although the other was written.
    EXPECT_EQ(GetRunExitStatus(), kRunFailed);
    // All lines have run, but the script stays active until kEventScriptEndTicks more ticks have
    // passed.
    EXPECT_TRUE(EventScriptActive());

    // Switched on first, so that finding it off afterwards shows that the script's end removed it.
    DialKzSetEventSource(true);
    kzplat::AdvanceTicks(kEventScriptEndTicks);
    RunDueEventScriptLines();
    EXPECT_FALSE(EventScriptActive());
    EXPECT_FALSE(DialKzHasEventSource());

    kzplat::DisposeTestWindow(window);
    ClearEventScript();
    // The end of the script switched the event source off for the whole process; later tests need
    // it back.
    DialKzSetEventSource(true);
    DialKzClearPressScript();
    ResetRunStatus();
}

TEST(EventScript, NoVariableNoScript) {
    ::unsetenv(kEventScriptVariable);
    std::string error;
    // An unset variable counts as success with no script, not as an error, so an ordinary start
    // goes on.
    EXPECT_TRUE(LoadEventScriptFromEnvironment(&error));
    EXPECT_FALSE(EventScriptActive());
    EXPECT_EQ(error, "");
}

} // namespace
