/*
 * Turns a script text into checked lines, then carries them out by tick through the platform's
 * event queue, the dialog engine, the picture writer or a command to the default process. Loading
 * parses the whole text before it keeps anything, so one bad line leaves no script behind. After
 * that, RunDueEventScriptLines must be called again and again: it measures the ticks since the
 * load and hands the due lines to RunLine in file order. Loading, running and ending share the one
 * gScript, which ClearEventScript resets.
 */
#include "startup/EventScript.h"

#include <kzmac/Events.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Menus.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzPressScript.h"
#include "shell/lifecycle/RunStatus.h"
#include "shell/processes/ProcessEvents.h"

namespace {

using Kind = EventScriptLine::Kind;

// A point of the menu bar: a mouse-down there is a menu bar click.
constexpr Point kMenuBarPoint = {5, 60};
// The tick numbers a line may give: up to a day.
constexpr long long kLastScriptTick = 60LL * 60 * 60 * 24;

// A key written as a word. RunLine packs both codes into one event message, the key code above the
// character code: return (36, 0x0D) becomes 0x240D.
struct NamedKey {
    const char* name;
    uint8_t charCode;
    uint8_t keyCode;
};
constexpr NamedKey kNamedKeys[] = {
    {"return", 0x0D, 36}, {"enter", 0x03, 76}, {"tab", 0x09, 48},
    {"escape", 0x1B, 53}, {"space", 0x20, 49}, {"delete", 0x08, 51},
};

struct NamedModifier {
    const char* name;
    uint16_t bit;
};
constexpr NamedModifier kNamedModifiers[] = {
    {"cmd", cmdKey}, {"shift", shiftKey}, {"option", optionKey}, {"control", controlKey}};

// The progress of the loaded script. fNext is the index of the first line not yet run; fStart is
// an absolute tick count, while fEndTick is counted from fStart like the ticks of the lines, and
// means something only once no line is left to run.
struct ScriptState {
    std::string fFile;
    std::vector<EventScriptLine> fLines;
    size_t fNext = 0;
    uint32_t fStart = 0;
    uint32_t fEndTick = 0;
    bool fLoaded = false;
    bool fEnded = false;
};
ScriptState gScript;

// Splits a line into words; a word between double quotes may hold spaces. False for a quote
// that is not closed.
bool SplitWords(const std::string& line, std::vector<std::string>* words) {
    // A quote opens a quoted word only where a word starts; inside an unquoted word it is an
    // ordinary character. There is no escape for a quote within quotes. The pair "" gives an empty
    // word, which is why the parser tests some words for emptiness.
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size()) break;
        std::string word;
        if (line[i] == '"') {
            const size_t close = line.find('"', i + 1);
            if (close == std::string::npos) return false;
            word = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                word += line[i++];
        }
        words->push_back(word);
    }
    return true;
}

// The whole word must be the number: "12x" and an empty word are refused. On false *value keeps
// what it had.
bool ReadNumber(const std::string& word, long long lo, long long hi, long long* value) {
    if (word.empty()) return false;
    // strtoll reports an overflow through errno and does not reset it on success, so an old error
    // would otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    *value = v;
    return true;
}

// The modifier words from words[from] on; false naming the first that is none.
bool ReadModifiers(const std::vector<std::string>& words, size_t from, uint16_t* modifiers,
                   std::string* bad) {
    // The bits are joined with or, so order and repetition do not matter. The modifiers read
    // before a bad word stay set; the caller then drops the whole line.
    for (size_t i = from; i < words.size(); ++i) {
        bool known = false;
        for (const NamedModifier& m : kNamedModifiers)
            if (words[i] == m.name) {
                *modifiers = uint16_t(*modifiers | m.bit);
                known = true;
            }
        if (!known) {
            *bad = words[i];
            return false;
        }
    }
    return true;
}

// The cause of a bad line, empty when it reads.
std::string ParseLine(const std::vector<std::string>& words, EventScriptLine* line) {
    // Expects at least one word, which ParseEventScript makes sure of by skipping blank lines.
    long long v = 0;
    if (!ReadNumber(words[0], 0, kLastScriptTick, &v))
        return "the tick \"" + words[0] + "\" is not a number from 0 to " +
               std::to_string(kLastScriptTick);
    line->fTicks = uint32_t(v);
    if (words.size() < 2) return "the tick is not followed by a command";
    const std::string& command = words[1];
    // The count is unsigned; the size test just above keeps it from wrapping round when the tick
    // stands alone.
    const size_t args = words.size() - 2;
    std::string bad;
    if (command == "click") {
        line->fKind = Kind::kClick;
        // A minimum and not an exact count, since modifiers may follow the point. The commands
        // without modifiers compare the count exactly.
        if (args < 2) return "click needs a point: click <h> <v>";
        long long h = 0, vv = 0;
        if (!ReadNumber(words[2], -32768, 32767, &h) || !ReadNumber(words[3], -32768, 32767, &vv))
            return "the point of click is not two numbers from -32768 to 32767";
        line->fFirst = int32_t(h);
        line->fSecond = int32_t(vv);
        if (!ReadModifiers(words, 4, &line->fModifiers, &bad))
            return "\"" + bad + "\" is no modifier (cmd, shift, option, control)";
    } else if (command == "key") {
        line->fKind = Kind::kKey;
        if (args < 1) return "key needs a character: key <char>";
        const std::string& key = words[2];
        if (key.size() == 1) {
            // A single character keeps key code 0, as fSecond is not touched; the named keys bring
            // their own. The cast keeps a byte above 127 positive where char is signed.
            line->fChar = uint8_t(key[0]);
        } else {
            bool known = false;
            for (const NamedKey& k : kNamedKeys)
                if (key == k.name) {
                    line->fChar = k.charCode;
                    line->fSecond = k.keyCode;
                    known = true;
                }
            if (!known)
                return "\"" + key +
                       "\" is neither one character nor a key name (return, enter, tab, "
                       "escape, space, delete)";
        }
        if (!ReadModifiers(words, 3, &line->fModifiers, &bad))
            return "\"" + bad + "\" is no modifier (cmd, shift, option, control)";
    } else if (command == "menu") {
        line->fKind = Kind::kMenu;
        if (args != 2) return "menu needs a menu id and an item: menu <id> <item>";
        long long id = 0, item = 0;
        if (!ReadNumber(words[2], -32768, 32767, &id) || !ReadNumber(words[3], 1, 32767, &item))
            return "the menu id and item are not numbers (an id from -32768 to 32767, an item "
                   "from 1 to 32767)";
        line->fFirst = int32_t(id);
        line->fSecond = int32_t(item);
    } else if (command == "press") {
        line->fKind = Kind::kPress;
        if (args != 2) return "press needs a form and an object: press <form> <object>";
        // 255 is the most a Str255 can hold after its length byte, so ToPString never has to cut
        // these names.
        if (words[2].empty() || words[3].empty() || words[2].size() > 255 || words[3].size() > 255)
            return "the form and object names must have 1 to 255 characters";
        line->fName = words[2];
        line->fText = words[3];
    } else if (command == "png") {
        line->fKind = Kind::kPng;
        if (args != 2) return "png needs a window and a path: png <window-title or front> <path>";
        if (words[2].empty() || words[2].size() > 255)
            return "the window title must have 1 to 255 characters";
        if (words[3].empty()) return "the picture's path is empty";
        line->fName = words[2];
        line->fText = words[3];
    } else if (command == "quit") {
        line->fKind = Kind::kQuit;
        if (args != 0) return "quit takes nothing after it";
    } else {
        return "\"" + command + "\" is no command (click, key, menu, press, png, quit)";
    }
    return {};
}

void ReportLineFailure(const EventScriptLine& line, const std::string& cause) {
    std::fprintf(stderr, "%s:%d: %s\n", gScript.fFile.c_str(), line.fNumber, cause.c_str());
    std::fflush(stderr);
    SetRunExitStatus(kRunFailed);
}

// The front visible window, or the visible window of the title.
WindowRef FindScriptWindow(const std::string& name) {
    // Goes from the front window backwards, so of several visible windows with the same title the
    // foremost is taken. The word front is compared before any title.
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w)) {
        if (!IsWindowVisible(w)) continue;
        if (name == "front") return w;
        Str255 title;
        GetWTitle(w, title);
        if (name == std::string(reinterpret_cast<const char*>(title + 1), title[0])) return w;
    }
    return nullptr;
}

void ToPString(const std::string& text, Str255 out) {
    // The first byte is the length; longer text is cut at 255 bytes, which keeps the copy inside
    // the buffer.
    out[0] = uint8_t(text.size() < 255 ? text.size() : 255);
    std::memcpy(out + 1, text.data(), out[0]);
}

// The presses the dialog engine posts go to the platform's queue, as every other scripted
// event, so that the button and the mouse follow them and they reach every process's loop.
void PostToPlatform(const EventRecord& event) {
    kzplat::PostEvent(event);
}

void PostAt(EventKind what, uint32_t message, Point where, uint16_t modifiers, uint32_t when) {
    EventRecord event{};
    event.what = what;
    event.message = message;
    event.when = when;
    event.where = where;
    event.modifiers = modifiers;
    kzplat::PostEvent(event);
}

void RunLine(const EventScriptLine& line) {
    // Events carry the tick at which the line really runs, which may be later than the one the
    // script gives. The releases below are stamped one tick after their presses.
    const uint32_t now = TickCount();
    switch (line.fKind) {
    case Kind::kClick: {
        // A Point holds v before h, the reverse of the script's order: "click 100 40" gives {40,
        // 100}.
        const Point where = {int16_t(line.fSecond), int16_t(line.fFirst)};
        PostAt(mouseDown, 0, where, line.fModifiers, now);
        // In event modifiers btnState means that the button is up, so it belongs to the release
        // and not to the press.
        PostAt(mouseUp, 0, where, uint16_t(line.fModifiers | btnState), now + 1);
        break;
    }
    case Kind::kKey: {
        const uint32_t message = uint32_t(line.fSecond) << 8 | line.fChar;
        PostAt(keyDown, message, Point{0, 0}, line.fModifiers, now);
        PostAt(keyUp, message, Point{0, 0}, line.fModifiers, now + 1);
        break;
    }
    case Kind::kMenu: {
        kzplat::PopUpChoice choice;
        choice.menu = int16_t(line.fFirst);
        choice.item = uint16_t(line.fSecond);
        // The choice is handed over before the click is posted, so that it is already waiting when
        // the click starts the menu tracking.
        kzplat::ScriptPopUp(choice);
        PostAt(mouseDown, 0, kMenuBarPoint, 0, now);
        PostAt(mouseUp, 0, kMenuBarPoint, btnState, now + 1);
        break;
    }
    case Kind::kPress: {
        // An open modeless dialog on the form (the maintenance window) is pressed now; a modal
        // one takes the press when it waits for an event.
        Str255 form, object;
        ToPString(line.fName, form);
        ToPString(line.fText, object);
        // Reached when no open dialog took the press.
        if (!DialKzPressOpenDialog(form, object)) DialKzScriptPress(form, object);
        break;
    }
    case Kind::kPng: {
        WindowRef window = FindScriptWindow(line.fName);
        if (!window) {
            ReportLineFailure(line, "no visible window is titled \"" + line.fName + "\"");
            break;
        }
        const OSErr err = kzplat::WritePortPNG(GetWindowPort(window), line.fText.c_str());
        if (err != noErr)
            ReportLineFailure(line, "the picture \"" + line.fText +
                                        "\" could not be written (error " + std::to_string(err) +
                                        ")");
        break;
    }
    case Kind::kQuit:
        // Posts a message and returns; the quit happens when the process handles it, so later
        // lines can still run if the main loop makes further passes.
        PostCommandToProcess(GetDefaultProcess(true), kQuitCommand, 0);
        break;
    }
}

} // namespace

// Stops at the first bad line. *lines is written only after the whole text has read well, so on
// false it is unchanged; both out pointers may be null.
bool ParseEventScript(const std::string& text, const std::string& fileName,
                      std::vector<EventScriptLine>* lines, std::string* error) {
    std::vector<EventScriptLine> parsed;
    std::istringstream in(text);
    std::string raw;
    int32_t number = 0;
    uint32_t lastTick = 0;
    while (std::getline(in, raw)) {
        ++number;
        // getline removes the line feed only; a file with CR LF endings would leave the CR stuck
        // to the last word, and "quit" would not be recognized.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::vector<std::string> words;
        std::string cause;
        if (!SplitWords(raw, &words)) {
            cause = "a double quote is not closed";
        } else if (words.empty() || words[0][0] == '#') {
            continue;
        } else {
            EventScriptLine line;
            line.fNumber = number;
            cause = ParseLine(words, &line);
            // Equal ticks are allowed and run in file order: after a line at 30, another 30 passes
            // and 20 is refused. The order lets the runner stop at the first line that is not yet
            // due.
            if (cause.empty() && line.fTicks < lastTick)
                cause = "the tick " + std::to_string(line.fTicks) +
                        " comes before the tick of the line before (" + std::to_string(lastTick) +
                        ")";
            if (cause.empty()) {
                lastTick = line.fTicks;
                parsed.push_back(line);
                continue;
            }
        }
        if (error) *error = fileName + ":" + std::to_string(number) + ": " + cause;
        return false;
    }
    if (lines) *lines = std::move(parsed);
    return true;
}

bool LoadEventScriptFromEnvironment(std::string* error) {
    // The old script goes first, so a failed load, or an unset variable, leaves none active.
    ClearEventScript();
    const char* path = std::getenv(kEventScriptVariable);
    if (!path || !*path) return true;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error)
            *error = std::string(path) + ": the event script cannot be read (" +
                     std::strerror(errno) + ")";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    std::vector<EventScriptLine> lines;
    if (!ParseEventScript(text.str(), path, &lines, error)) return false;
    gScript.fFile = path;
    gScript.fLines = std::move(lines);
    // The clock starts after the parsing, so the time spent reading the file does not make the
    // first lines late.
    gScript.fStart = TickCount();
    gScript.fLoaded = true;
    DialKzSetEventPoster(PostToPlatform);
    return true;
}

void RunDueEventScriptLines() {
    if (!gScript.fLoaded || gScript.fEnded) return;
    // The unsigned difference stays right even if the tick counter wraps between the load and this
    // call.
    const uint32_t elapsed = TickCount() - gScript.fStart;
    // Catches up after a slow pass: with lines at 10, 20 and 90 and 25 ticks elapsed, the first
    // two run now and the third waits.
    while (gScript.fNext < gScript.fLines.size() &&
           gScript.fLines[gScript.fNext].fTicks <= elapsed) {
        const EventScriptLine& line = gScript.fLines[gScript.fNext++];
        RunLine(line);
        // The end is counted from the pass that ran the last line, not from the line's own tick: a
        // line due at 120 but run at 125 ends the script at 185, leaving the application time to
        // handle its events.
        if (gScript.fNext == gScript.fLines.size())
            gScript.fEndTick = elapsed + kEventScriptEndTicks;
    }
    // With no lines the loop never sets an end, so the wait is counted from the load.
    if (gScript.fLines.empty()) gScript.fEndTick = kEventScriptEndTicks;
    if (gScript.fNext == gScript.fLines.size() && elapsed >= gScript.fEndTick) {
        // Nothing feeds the application events any more.
        gScript.fEnded = true;
        DialKzSetEventSource(false);
    }
}

bool EventScriptActive() {
    return gScript.fLoaded && !gScript.fEnded;
}

void ClearEventScript() {
    // Has to come before the reset, which clears the flag that tells whether a poster was
    // installed.
    if (gScript.fLoaded) DialKzSetEventPoster(nullptr);
    gScript = ScriptState{};
}
