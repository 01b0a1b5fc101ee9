// The system's language and the mappings between Windows language ids, Mac language codes,
// Mac script codes and keyboard layouts.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/Script.h>

#include <cstdint>

#include "toolbox/system/CharsetTables.h"

// Windows language ids that stand for the system's language.
constexpr int32_t kLanguageSystemAlternate = -1;
constexpr int32_t kLanguageSerbianLatin = 2074;
constexpr int32_t kLanguageSerbianCyrillic = 3098;
constexpr int16_t kMacLanguageSerbian = 42;
constexpr ScriptCode kScriptCyrillic = 7;
// The answer of MacLanguageForLanguage for an id no table knows.
constexpr int32_t kMacLanguageUnknown = -1;

// The application's language-id table: a 16-bit count, then entries of 22 bytes.
constexpr ResType kLanguageTableResType = FourCharCodeOf("XDLC");
constexpr int16_t kLanguageTableResId = 128;
constexpr int32_t kLanguageTableEntrySize = 22;
constexpr int32_t kLanguageTableEntryIdOffset = 0;
constexpr int32_t kLanguageTableEntryScriptOffset = 4;
constexpr int32_t kLanguageTableEntryLayoutOffset = 8;
constexpr int16_t kLanguageTableNoScript = -1;

// The longest locale text read from the preferences.
constexpr int32_t kLocaleTextMax = 1024;
constexpr int32_t kLanguageNameTableRows = 75;

ScriptCode GetSystemScript();
ScriptCode GetApplicationScript();
// A Mac language code, or langUnspecified.
LangCode GetSystemLanguage();

// Always true; *code is kMacLanguageUnknown for an id no table knows.
bool MacLanguageForLanguage(int32_t languageId, int32_t* code);
// The script of the language's first table entry; false, *script unchanged, when it has none.
bool LanguageScript(int32_t languageId, int32_t* script);
// True with the keyboard layout of the language's first table entry stored, when that entry
// has a script; no retry with the default sublanguage.
bool LanguageKeyboardLayout(int32_t languageId, int32_t* layout);
// The default-sublanguage id of the first table entry of the script, or kLanguageNotSet.
int32_t LanguageForScript(int32_t script);

// The Windows language id of a Mac language code; the system script decides Serbian.
int32_t WindowsLanguageForMacLanguage(int32_t macLanguage, ScriptCode systemScript);
// A manager's language: -2 becomes 0, and 0 and -1 the system's language.
int32_t ResolveLanguageId(int32_t languageId);

// The language code of the row whose English name equals the text, ignoring case; or null.
const char* LanguageCodeForName(const char* name);
