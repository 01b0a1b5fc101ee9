#include "dialogs/DialKzPressScript.h"

#include <deque>
#include <map>
#include <new>
#include <string>

namespace {

// The presses left per form (keyed by the form's name as given), the events posted while no
// poster is set, and what the event loop installed: its poster, the handler of waits no press
// ends, and whether events come at all.
struct PressScriptState {
    std::map<std::string, std::deque<std::string>> presses;
    std::deque<EventRecord> queue;
    DialKzEventPoster poster = nullptr;
    DialKzUnscriptedHandler unscripted = nullptr;
    bool eventSource = true;
};
PressScriptState gScript;

std::map<std::string, std::deque<std::string>>& Presses() {
    return gScript.presses;
}

std::deque<EventRecord>& OwnQueue() {
    return gScript.queue;
}

std::string Text(ConstStr255Param name) {
    return name ? std::string(reinterpret_cast<const char*>(name + 1), name[0]) : std::string();
}

} // namespace

void DialKzScriptPress(const std::string& formName, const std::string& objectName) {
    if (formName.empty() || objectName.empty() || objectName.size() > 255) return;
    try {
        Presses()[formName].push_back(objectName);
    } catch (const std::bad_alloc&) {
    }
}

void DialKzScriptPress(ConstStr255Param formName, ConstStr255Param objectName) {
    DialKzScriptPress(Text(formName), Text(objectName));
}

int32_t DialKzCountScriptedPresses(ConstStr255Param formName) {
    auto it = Presses().find(Text(formName));
    return it == Presses().end() ? 0 : int32_t(it->second.size());
}

bool DialKzTakeScriptedPress(ConstStr255Param formName, unsigned char* objectName) {
    auto it = Presses().find(Text(formName));
    if (it == Presses().end() || it->second.empty()) return false;
    const std::string name = it->second.front();
    it->second.pop_front();
    if (it->second.empty()) Presses().erase(it);
    if (objectName) {
        objectName[0] = uint8_t(name.size());
        name.copy(reinterpret_cast<char*>(objectName + 1), name.size());
    }
    return true;
}

void DialKzClearPressScript() {
    Presses().clear();
    OwnQueue().clear();
}

bool DialKzIsPressScriptClear() {
    return gScript.presses.empty() && gScript.queue.empty();
}

void DialKzSetEventPoster(DialKzEventPoster poster) {
    gScript.poster = poster;
}

void DialKzPostEvent(const EventRecord& event) {
    if (gScript.poster) {
        gScript.poster(event);
        return;
    }
    try {
        OwnQueue().push_back(event);
    } catch (const std::bad_alloc&) {
    }
}

bool DialKzTakeQueuedEvent(EventRecord* out) {
    if (OwnQueue().empty()) return false;
    if (out) *out = OwnQueue().front();
    OwnQueue().pop_front();
    return true;
}

void DialKzSetEventSource(bool present) {
    gScript.eventSource = present;
}

bool DialKzHasEventSource() {
    return gScript.eventSource;
}

void DialKzSetUnscriptedHandler(DialKzUnscriptedHandler handler) {
    gScript.unscripted = handler;
}

DialKzUnscriptedHandler DialKzGetUnscriptedHandler() {
    return gScript.unscripted;
}
