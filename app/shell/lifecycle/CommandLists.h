// The lists of the language's command names and themes that start-up builds for the method
// editor's menus, and the index lists of the script names of two-byte systems.
//
// Commands: the items of STR# 8 that are not empty and do not begin with '@' (the theme map of
// such an item is cleared). Themes: the items of STR# 4; 'FON#' 4 gives each command its theme
// (byte i: the theme of command i + 1). A theme lists at most 50 commands. The lists hold 1-based
// item numbers, each sorted by the items' texts.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <vector>

constexpr int16_t kCommandNameList = 8;
constexpr int16_t kThemeNameList = 4;
constexpr int16_t kScriptNameList = 104;
constexpr ResType kThemeMapType = 0x464F4E23; // 'FON#'
constexpr int16_t kThemeMapId = 4;
constexpr size_t kMaxCommandsPerTheme = 50;

struct ThemeCommands {
    int16_t theme; // item of STR# 4
    std::vector<int16_t> commands;
};

extern std::vector<int16_t> gCommandList;
extern std::vector<ThemeCommands> gThemeLists;
// Two-byte systems only: the symbol texts of STR# 104 by text and by their characters' codes.
extern std::vector<int16_t> gScriptNamesByText;
extern std::vector<int16_t> gScriptNamesByValue;

void BuildCommandAndThemeLists();
// Builds the lists when the command list is empty: a run that shows nothing leaves them to their
// first use (the tokenizer's look-up of a command by its name).
void EnsureCommandAndThemeLists();
// Empties the lists, which EnsureCommandAndThemeLists builds again at their next use.
void ForgetCommandAndThemeLists();
void BuildScriptNameLists();

// The comparisons the lists are sorted with: items of a string list by the system's text
// order, items of STR# 104 by their characters' codes (the bytes as one number), two bytes by
// the system's text order. Each
// answers less than 0, 0 or more than 0.
int CompareListItems(int16_t list, int16_t a, int16_t b);
int CompareScriptValues(int16_t a, int16_t b);
int CompareBytes(uint8_t a, uint8_t b);

void ResetCommandLists();
