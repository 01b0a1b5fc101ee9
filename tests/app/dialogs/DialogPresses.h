// Built-in dialogs driven as a user drives them, for tests (with kztest::DialKzFixture, or a
// DialogScreen where the fixture cannot be the test's): the presses of a dialog's objects are
// scripted per form through the engine's press script and go onto the platform's queue, so the
// real event path runs. Before each press the observer installed sees the dialog being pressed
// (the dialog of the window under the press), as the user sees it, to read its variables and
// its parent window or to set what the user typed. Once a press, an observer or an expectation
// is given, a modal dialog that waits with nothing scripted fails the test with its form's name
// and variables, unless the test expects it (ExpectUnscripted), which then ends it cancelled.
#pragma once

#include <kzmac/Events.h>
#include <kzmac/MacWindows.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

struct DialKzRecord;

namespace kzdialogtest {

using PressObserver = std::function<void(DialKzRecord* dialog, const std::string& object)>;

class DialogPresses {
public:
    DialogPresses();
    ~DialogPresses();
    DialogPresses(const DialogPresses&) = delete;
    DialogPresses& operator=(const DialogPresses&) = delete;

    // Appends presses of the objects (object or variable names) to the form's script.
    void Press(const std::string& form, std::initializer_list<std::string> objects);
    void Press(const std::string& form, const std::vector<std::string>& objects);
    // Called before each press is posted (null: nobody looks).
    void Observe(PressObserver observer);
    // The next modal dialogs that wait with nothing scripted end cancelled; their forms' names
    // and variables texts are kept instead of failing the test.
    void ExpectUnscripted();
    const std::vector<std::string>& UnscriptedForms() const { return fUnscriptedForms; }
    const std::vector<std::string>& UnscriptedTexts() const { return fUnscriptedTexts; }
    // The forms of the presses posted so far, one per press.
    const std::vector<std::string>& PressedForms() const { return fPressedForms; }
    // Presses still scripted for the form.
    int Left(const std::string& form) const;

private:
    // Puts the poster and the unscripted handler in place (after the fixture's SetUp).
    void Install();
    static void Post(const EventRecord& event);
    static void Unscripted(const unsigned char* formName, const char* text);
    PressObserver fObserver;
    bool fExpectUnscripted = false;
    std::vector<std::string> fUnscriptedForms;
    std::vector<std::string> fUnscriptedTexts;
    std::vector<std::string> fPressedForms;
    std::vector<std::string> fPending;
};

// What the dialogs need of the form engine and the shell while it lives, as
// kztest::DialKzFixture sets it up: the looks, the form objects and their contexts, the window
// table and kinds, a running process record with its own variables, no process switch.
class DialogScreen {
public:
    DialogScreen();
    ~DialogScreen();
    DialogScreen(const DialogScreen&) = delete;
    DialogScreen& operator=(const DialogScreen&) = delete;

private:
    struct State;
    State* fState;
};

// The dialog's text variable as a text (256-byte read), and an element of its text array.
std::string DialogString(DialKzRecord* dialog, const char* variable);
std::string DialogArrayString(DialKzRecord* dialog, const char* variable, int32_t element);
// The error alerts' forms ("ErrorAction", "ErrorAction1", "ErrorRuntime", "ErrorRuntime1":
// "Mess0", "Mess1", "Mess3", "bCancel" stops, "bAccept" continues) in a new resource file at
// the path, opened in front of the chain; its reference, -1 when it could not be made.
int16_t OpenAlertForms(const std::string& path);
// A click (mouse down, then up) at the point of the window (local coordinates), posted on the
// platform's queue for the event path to take.
void PostClick(WindowRef window, Point local);

} // namespace kzdialogtest
