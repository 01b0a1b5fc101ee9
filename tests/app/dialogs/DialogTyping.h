// Typing into dialogs as a user does, for tests: the clicks on a dialog's objects and the keys
// typed between them go onto the platform's queue in the order the user makes them, so that the
// dialog's modal step takes them through the real event path. With the host's answer to the
// text views' question for the application event being handled.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DialogPresses.h"
#include "KzPluginTypes.h"

class VEngine;
class VKzEvent;
struct DialKzRecord;

namespace kzdialogtest {

// The host's side of the text views' keys: the application event that the process is handling
// (asked for with -561). The dialogs of the tests run outside any process and their modal wait
// takes classic event records from the platform's queue, so the message answered holds no
// system event and the text views type the record's character themselves. Every other request
// is answered as without a host. What the bridge makes while it serves goes with it.
class EventMessageHost {
public:
    EventMessageHost();
    ~EventMessageHost();
    EventMessageHost(const EventMessageHost&) = delete;
    EventMessageHost& operator=(const EventMessageHost&) = delete;

private:
    static void Answer(int32_t selector, EngineBlock* block);
    EngineProcPtr fKept;
    VEngine* fKeptEngine;
    VEngine* fBridge = nullptr;
};

// One thing the user does: a click on the object of that name, or keys typed (a tab character
// types Tab, '\b' Backspace).
struct Act {
    enum Kind { kClick, kType } kind;
    std::string text;
};
Act Click(const std::string& object);
Act Type(const std::string& keys);

// Posts a key-down of the character with its key code on the US keyboard layout (through which
// the text views translate typed keys); a capital is its letter's key with Shift.
void PostKey(char c);

// Scripts the acts on the form: the clicks become the form's presses, and the keys typed before
// a click are posted just before that click's mouse-down, after everything the earlier clicks
// posted, as the keyboard and mouse queue them. Keys after the last click are not typed.
class Typist {
public:
    void Script(const std::string& form, const std::vector<Act>& acts);
    // The name of the dialog's focused object ("" for none).
    static std::string FocusedName(DialKzRecord* dialog);
    DialogPresses& Presses() { return fPresses; }

private:
    DialogPresses fPresses;
    std::vector<std::string> fBefore;
    size_t fNext = 0;
};

} // namespace kzdialogtest
