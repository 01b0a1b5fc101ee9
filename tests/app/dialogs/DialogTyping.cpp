/*
 * Plays typing and clicks into a dialog in the order a user makes them. Typist::Script turns the
 * clicks into presses and keeps the keys typed before each one; its observer posts those keys just
 * before the click. EventMessageHost answers the engine's callback during its lifetime and then
 * puts back the former engine and callback.
 */
#include "DialogTyping.h"

#include <kzmac/Events.h>
#include <kzmac/Test.h>

#include "PascalStrings.h"
#include "UsKeyCodes.h"
#include "dialogs/DialKzEngine.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/VKzEvent.h"
#include "ui/VEngine.h"

namespace kzdialogtest {

namespace {

VKzEvent* gMessage = nullptr;

} // namespace

EventMessageHost::EventMessageHost() : fKept(EngineCallback), fKeptEngine(gEngine) {
    gMessage = new VKzEvent(EventRecord{});
    fBridge = new VEngine(Answer);
    gEngine = fBridge;
}

EventMessageHost::~EventMessageHost() {
    delete fBridge;
    gEngine = fKeptEngine;
    EngineCallback = fKept;
    gMessage->Release();
    gMessage = nullptr;
}

void EventMessageHost::Answer(int32_t selector, EngineBlock* block) {
    constexpr int32_t kCurrentEventMessage = -561;
    if (selector == kCurrentEventMessage) {
        block->fHandle = reinterpret_cast<PA_Handle>(gMessage);
        return;
    }
    block->fError = eER_CallNotImplemented;
}

Act Click(const std::string& object) {
    return {Act::kClick, object};
}

Act Type(const std::string& keys) {
    return {Act::kType, keys};
}

void PostKey(char c) {
    bool shift = false;
    const uint32_t code = kztest::UsKeyCodeOf(c, &shift);
    EventRecord key{};
    key.what = keyDown;
    // The key code sits above the low byte and the character in it: 's' with key code 1 gives
    // 0x0173.
    key.message = code << 8 | uint8_t(c);
    key.modifiers = shift ? shiftKey : 0;
    key.when = TickCount();
    kzplat::PostEvent(key);
}

void Typist::Script(const std::string& form, const std::vector<Act>& acts) {
    std::string typed;
    for (const Act& act : acts) {
        if (act.kind == Act::kType) {
            typed += act.text;
            continue;
        }
        fPresses.Press(form, {act.text});
        // Each click gets an entry, even an empty one, to keep the indexes in step: Type("ab"),
        // Click("x"), Click("y") give "ab" and "".
        fBefore.push_back(typed);
        typed.clear();
    }
    fPresses.Observe([this](DialKzRecord*, const std::string&) {
        // fNext counts clicks over all forms together, so forms must be pressed in the order they
        // were scripted.
        if (fNext >= fBefore.size()) return;
        for (char c : fBefore[fNext])
            PostKey(c);
        ++fNext;
    });
}

std::string Typist::FocusedName(DialKzRecord* dialog) {
    VFormObject* object = dialog ? FocusedObject(dialog->formContext) : nullptr;
    if (!object || !object->GetRecord() || !*object->GetRecord()) return "";
    return kztest::PascalText((*object->GetRecord())->name);
}

} // namespace kzdialogtest
