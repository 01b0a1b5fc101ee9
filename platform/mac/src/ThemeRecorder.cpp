/*
 * Keeps one process-wide list of theme calls, oldest first, which Record appends to and the query
 * functions expose by reference or copy out. Calls marked for the port also go to the current
 * port's drawing log, in the text ThemeCall::Line gives. Two live counters sit beside the list:
 * ResetThemeRecorder zeroes them together with it, whereas ClearThemeCalls leaves them alone.
 */
#include "ThemeRecorder.h"

#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cstdio>
#include <vector>

#include "WindowPorts.h"

namespace {

// The latest calls; when the record is full the older half goes.
constexpr size_t kMaxCalls = 65536;

std::vector<kzplat::ThemeCall>& Calls() {
    static std::vector<kzplat::ThemeCall> calls;
    return calls;
}

} // namespace

namespace kzplat {

namespace appearance {

long gLiveCallbacks = 0;
long gLiveDrawingStates = 0;

void Record(const char* name, const std::string& args, const Rect* bounds, URefCon data,
            bool toPort) {
    try {
        std::vector<ThemeCall>& calls = Calls();
        // At 65536 entries the oldest 32768 are erased together, so the costly shift of the vector
        // comes once per 32768 calls instead of on each call at the limit.
        if (calls.size() >= kMaxCalls)
            calls.erase(calls.begin(), calls.begin() + static_cast<long>(kMaxCalls / 2));
        ThemeCall call;
        call.name = name;
        call.args = args;
        if (bounds) call.bounds = *bounds;
        call.data = data;
        if (toPort) {
            GrafPtr port = nullptr;
            GetPort(&port);
            ports::LogDrawing(port, call.Line());
        }
        calls.push_back(std::move(call));
    } catch (...) {
        // A record that cannot be kept is lost; the drawing goes on.
    }
}

std::string RectText(const Rect& r) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
    return buf;
}

std::string Answer(OSStatus err, long value) {
    return err == noErr ? "-> " + std::to_string(value) : "-> error " + std::to_string(err);
}

void ResetThemeRecorder() {
    Calls().clear();
    Calls().shrink_to_fit();
    gLiveCallbacks = 0;
    gLiveDrawingStates = 0;
}

} // namespace appearance

std::string ThemeCall::Line() const {
    return args.empty() ? name : name + " " + args;
}

// The reference is to the live list: a later Record, clear or reset changes it and may invalidate
// iterators into it.
const std::vector<ThemeCall>& ThemeCalls() {
    return Calls();
}

std::vector<std::string> ThemeCallLines() {
    std::vector<std::string> out;
    out.reserve(Calls().size());
    for (const ThemeCall& c : Calls())
        out.push_back(c.Line());
    return out;
}

std::vector<ThemeCall> ThemeCallsNamed(const char* name) {
    std::vector<ThemeCall> out;
    for (const ThemeCall& c : Calls())
        if (name && c.name == name) out.push_back(c);
    return out;
}

void ClearThemeCalls() {
    Calls().clear();
}

long LiveThemeCallbacks() {
    return appearance::gLiveCallbacks;
}

long LiveThemeDrawingStates() {
    return appearance::gLiveDrawingStates;
}

} // namespace kzplat
