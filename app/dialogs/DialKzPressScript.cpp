#include "dialogs/DialKzPressScript.h"

#include <deque>
#include <map>
#include <new>
#include <string>

namespace {

// The presses left per form (keyed by the form's name as given).
std::map<std::string, std::deque<std::string>>& Presses() {
    static std::map<std::string, std::deque<std::string>> presses;
    return presses;
}

std::deque<EventRecord>& OwnQueue() {
    static std::deque<EventRecord> queue;
    return queue;
}

DialKzEventPoster gPoster = nullptr;
DialKzUnscriptedHandler gUnscripted = nullptr;
bool gEventSource = true;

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

void DialKzSetEventPoster(DialKzEventPoster poster) {
    gPoster = poster;
}

void DialKzPostEvent(const EventRecord& event) {
    if (gPoster) {
        gPoster(event);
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
    gEventSource = present;
}

bool DialKzHasEventSource() {
    return gEventSource;
}

void DialKzSetUnscriptedHandler(DialKzUnscriptedHandler handler) {
    gUnscripted = handler;
}

DialKzUnscriptedHandler DialKzGetUnscriptedHandler() {
    return gUnscripted;
}
