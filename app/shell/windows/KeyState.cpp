/*
 * Reads the keyboard map afresh for every query and tests one bit of it, so no key state is kept.
 */
#include "shell/windows/KeyState.h"

#include <kzmac/Events.h>

#include <cstdint>

namespace {

bool KeyHeld(uint8_t keyCode) {
    KeyMap keys{};
    GetKeys(keys);
    const auto* bytes = reinterpret_cast<const uint8_t*>(keys);
    // Key code 55 is bit 7 of byte 6.
    return (bytes[keyCode >> 3] >> (keyCode & 7)) & 1;
}

} // namespace

bool IsShiftKeyHeld() {
    return KeyHeld(kVK_Shift);
}

bool IsOptionKeyHeld() {
    return KeyHeld(kVK_Option);
}

bool IsControlKeyHeld() {
    return KeyHeld(kVK_Control);
}

bool IsCommandKeyHeld() {
    return KeyHeld(kVK_Command);
}
