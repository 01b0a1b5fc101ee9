/*
 * Turns a Mac virtual key code into the framework's own key number, and a key number into the list
 * item that names it. Both lookups walk a fixed table of pairs. A code without a pair goes through
 * the current keyboard layout, which can give only a digit or a capital letter. Code 36, for
 * example, becomes key 13, whose name is item 37.
 */
#include "toolbox/system/KeyCodes.h"

#include <kzmac/KeyTranslation.h>
#include <kzmac/Script.h>

#include "toolbox/core/Ref32.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

struct KeyPair {
    uint8_t from;
    uint8_t to;
};

constexpr KeyPair kKeyCodes[] = {
    // Digit row.
    {29, 48},
    {18, 49},
    {19, 50},
    {20, 51},
    {21, 52},
    {23, 53},
    {22, 54},
    {26, 55},
    {28, 56},
    {25, 57},
    // Return, enter, tab, space, delete, escape.
    {36, 13},
    {76, 152},
    {52, 152},
    {48, 9},
    {49, 32},
    {51, 149},
    {53, 153},
    {44, 61},
    // Keypad.
    {65, 46},
    {67, 42},
    {69, 43},
    {75, 47},
    {78, 45},
    {82, 128},
    {83, 129},
    {84, 130},
    {85, 131},
    {86, 132},
    {87, 133},
    {88, 134},
    {89, 135},
    {91, 136},
    {92, 137},
    // Function keys.
    {122, 158},
    {120, 159},
    {99, 160},
    {118, 161},
    {96, 162},
    {97, 163},
    {98, 164},
    {100, 165},
    {101, 166},
    {109, 167},
    {103, 168},
    {111, 169},
    {105, 155},
    {107, 156},
    {113, 157},
    // Navigation.
    {114, 154},
    {115, 138},
    {119, 139},
    {116, 140},
    {121, 141},
    {117, 150},
    {123, 142},
    {124, 143},
    {126, 144},
    {125, 145}};

// From key number to list item: the left column holds right-hand values of kKeyCodes, not key
// codes.
constexpr KeyPair kKeyNames[] = {
    {158, 5},  {159, 6},  {160, 7},  {161, 8},  {162, 9},  {163, 10}, {164, 11}, {165, 12},
    {166, 13}, {167, 14}, {168, 15}, {169, 16}, {155, 17}, {156, 18}, {157, 19}, {154, 20},
    {150, 21}, {138, 22}, {139, 23}, {140, 24}, {141, 25}, {142, 26}, {143, 27}, {144, 28},
    {145, 29}, {9, 30},   {32, 31},  {149, 33}, {152, 34}, {153, 35}, {13, 37}};

// The modifier byte of the Shift key, as KeyTranslate takes it in bits 8-15.
constexpr uint16_t kShiftModifierByte = 0x02;

} // namespace

int32_t MacKeyCodeToKey(int32_t keyCode) {
    const auto code = static_cast<uint8_t>(keyCode & 0x7F);
    for (const KeyPair& k : kKeyCodes)
        if (k.from == code) return k.to;
    // The current layout is the one the keyboard settings switched to.
    if (gIntlManagerRoot) gIntlManagerRoot->GetKeyboardManager().CatchUp();
    const void* table = FromRef32(static_cast<uint32_t>(GetScriptManagerVariable(smKCHRCache)));
    // A fresh zero state means that no dead key is pending from an earlier call.
    uint32_t state = 0;
    // Shift makes letters come out as capitals, which the range test below needs: 0x02 << 8 | 0
    // asks for shifted key code 0, an 'A' on a US layout.
    const auto c = static_cast<uint8_t>(
        KeyTranslate(table, static_cast<uint16_t>(kShiftModifierByte << 8 | code), &state));
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ? c : 0;
}

int32_t KeyNameIndex(int32_t key) {
    for (const KeyPair& k : kKeyNames)
        if (k.from == key) return k.to;
    return 0;
}
