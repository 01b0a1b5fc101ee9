// The event script of a whole-program run: a text file, named by the environment variable
// KZ_EVENT_SCRIPT, that feeds the application its events while it runs without a screen.
//
// One line per event; blank lines and lines starting with "#" are skipped. A line is its tick
// (a decimal count of ticks, 1/60 s, after the script was loaded, never less than the tick of
// the line before) and a command with its words; a word holding spaces is written between
// double quotes:
//
//   <ticks> click <h> <v> [cmd] [shift] [option] [control]
//                            a mouse-down and a mouse-up at the global point
//   <ticks> key <char> [cmd] [shift] [option] [control]
//                            a key-down of one character, or of return, enter, tab, escape,
//                            space, delete
//   <ticks> menu <id> <item> a click in the menu bar that chooses the item of the menu
//   <ticks> press <form> <object>
//                            the next press of the named object of a dialog on that form
//   <ticks> png <window> <path>
//                            the window of that title (front: the front visible window)
//                            written as a PNG file at the path
//   <ticks> quit             the 'QUIT' message to the default process
//
// Mouse, key and menu events go to the platform's event queue (a menu's choice to its menu
// tracking). A press goes at once to an open modeless dialog on its form (the maintenance
// window), else to the dialog engine's press script, which a modal dialog on the form takes when
// it waits; the presses the engine posts go to the platform's queue too. Pictures go to
// WritePortPNG. Some time
// after the last line (kEventScriptEndTicks) the script no longer counts as an event source, so
// a run whose script does not quit still ends.
//
// A line that does not read is an error naming the file, the line number and the cause; a
// line that cannot be carried out (no window of the title, a picture not written) is reported
// the same way on standard error and makes the run fail, and the run goes on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr const char kEventScriptVariable[] = "KZ_EVENT_SCRIPT";
constexpr uint32_t kEventScriptEndTicks = 60;

struct EventScriptLine {
    enum class Kind { kClick, kKey, kMenu, kPress, kPng, kQuit };
    int32_t fNumber = 0; // its line in the file
    uint32_t fTicks = 0;
    Kind fKind = Kind::kQuit;
    int32_t fFirst = 0;  // click h, menu id
    int32_t fSecond = 0; // click v, menu item
    uint8_t fChar = 0;   // key
    uint16_t fModifiers = 0;
    std::string fName; // press form, png window
    std::string fText; // press object, png path
};

// Reads the script's text; on a bad line answers false with the error
// "<file>:<line>: <cause>" in *error.
bool ParseEventScript(const std::string& text, const std::string& fileName,
                      std::vector<EventScriptLine>* lines, std::string* error);

// Loads the script the environment names (nothing when the variable is unset or empty): true
// when there is none or it loaded; false with the error (the file that cannot be read, or a
// bad line) in *error. A loaded script makes the run have an event source.
bool LoadEventScriptFromEnvironment(std::string* error);
// Carries out the lines whose tick has come (the main loop calls it at each pass).
void RunDueEventScriptLines();
// Whether a script is loaded and not yet ended.
bool EventScriptActive();
// Forgets the script.
void ClearEventScript();
