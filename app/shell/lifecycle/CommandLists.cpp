#include "shell/lifecycle/CommandLists.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <array>
#include <string>

#include "shell/helpers/StringHelpers.h"
#include "toolbox/system/TextCompare.h"

std::vector<int16_t> gCommandList;
std::vector<ThemeCommands> gThemeLists;
std::vector<int16_t> gScriptNamesByText;
std::vector<int16_t> gScriptNamesByValue;

namespace {

constexpr ResType kStringListType = 0x53545223; // 'STR#'

int16_t CountItems(int16_t list) {
    Handle h = GetResource(kStringListType, list);
    if (!h || !*h || GetHandleSize(h) < 2) return 0;
    return static_cast<int16_t>((uint8_t((*h)[0]) << 8) | uint8_t((*h)[1]));
}

// Items are mostly read in ascending order (the command list has hundreds): the cached reader
// keeps its place in the list, where each plain read would walk it from the start.
void Item(int16_t list, int16_t n, Str255 out) {
    GetIndStringCached(out, list, n);
}

bool Usable(ConstStr255Param text) {
    return text[0] > 0 && text[1] != '@';
}

// The code of a symbol text: its bytes (at most 3) as one big-endian number.
long ValueOf(int16_t n) {
    Str255 text;
    Item(kScriptNameList, n, text);
    long code = 0;
    for (int i = 1; i <= text[0] && i <= 3; ++i)
        code = code << 8 | text[i];
    return code;
}

// Sorts items of a string list by their texts, as CompareListItems orders them, each text read
// once rather than at every comparison (the command list has hundreds of items).
void SortByText(int16_t list, std::vector<int16_t>& items) {
    int16_t highest = 0;
    for (int16_t i : items)
        highest = std::max(highest, i);
    std::vector<std::array<unsigned char, 256>> texts(size_t(highest) + 1);
    for (int16_t i : items)
        Item(list, i, texts[size_t(i)].data());
    std::stable_sort(items.begin(), items.end(), [&](int16_t a, int16_t b) {
        const unsigned char* ta = texts[size_t(a)].data();
        const unsigned char* tb = texts[size_t(b)].data();
        return CompareTextOrder(ta + 1, tb + 1, ta[0], tb[0]) < 0;
    });
}

} // namespace

int CompareListItems(int16_t list, int16_t a, int16_t b) {
    Str255 ta, tb;
    Item(list, a, ta);
    Item(list, b, tb);
    return CompareTextOrder(ta + 1, tb + 1, ta[0], tb[0]);
}

int CompareScriptValues(int16_t a, int16_t b) {
    const long va = ValueOf(a), vb = ValueOf(b);
    return va < vb ? -1 : va > vb ? 1 : 0;
}

int CompareBytes(uint8_t a, uint8_t b) {
    return CompareTextOrder(&a, &b, 1, 1);
}

void BuildCommandAndThemeLists() {
    gCommandList.clear();
    gThemeLists.clear();
    const int16_t commands = CountItems(kCommandNameList);
    Handle map = GetResource(kThemeMapType, kThemeMapId);
    const Size mapSize = map && *map ? GetHandleSize(map) : 0;
    for (int16_t i = 1; i <= commands; ++i) {
        Str255 text;
        Item(kCommandNameList, i, text);
        if (Usable(text)) {
            gCommandList.push_back(i);
        } else if (text[0] > 0 && i <= mapSize) {
            (*map)[i - 1] = 0; // a hidden command belongs to no theme
        }
    }
    SortByText(kCommandNameList, gCommandList);
    const int16_t themes = CountItems(kThemeNameList);
    for (int16_t t = 1; t <= themes; ++t) {
        Str255 text;
        Item(kThemeNameList, t, text);
        if (!Usable(text)) continue;
        ThemeCommands theme{t, {}};
        for (int16_t command : gCommandList) {
            if (command > mapSize || uint8_t((*map)[command - 1]) != t) continue;
            if (theme.commands.size() < kMaxCommandsPerTheme) theme.commands.push_back(command);
        }
        if (!theme.commands.empty()) gThemeLists.push_back(std::move(theme));
    }
    std::stable_sort(gThemeLists.begin(), gThemeLists.end(),
                     [](const ThemeCommands& a, const ThemeCommands& b) {
                         return CompareListItems(kThemeNameList, a.theme, b.theme) < 0;
                     });
}

void EnsureCommandAndThemeLists() {
    if (gCommandList.empty()) BuildCommandAndThemeLists();
}

void ForgetCommandAndThemeLists() {
    gCommandList.clear();
    gThemeLists.clear();
}

void BuildScriptNameLists() {
    gScriptNamesByText.clear();
    gScriptNamesByValue.clear();
    if (!gTwoByteText) return;
    const int16_t count = CountItems(kScriptNameList);
    for (int16_t i = 1; i <= count; ++i)
        gScriptNamesByText.push_back(i);
    gScriptNamesByValue = gScriptNamesByText;
    SortByText(kScriptNameList, gScriptNamesByText);
    std::stable_sort(gScriptNamesByValue.begin(), gScriptNamesByValue.end(),
                     [](int16_t a, int16_t b) { return CompareScriptValues(a, b) < 0; });
}

void ResetCommandLists() {
    gCommandList.clear();
    gThemeLists.clear();
    gScriptNamesByText.clear();
    gScriptNamesByValue.clear();
}
