// State shared by the Script Manager and the keyboard layouts. Internal to the stand-in layer.
#pragma once

#include <kzmac/Script.h>

#include <string>

namespace kzplat::script {

// The language and region of the process's locale (LC_ALL, LC_MESSAGES, LANG).
bool LocaleCodes(LangCode& lang, RegionCode& region);
// The locale's language as a list entry of the languages preference ("de", "pt-BR"), or empty.
std::string LocaleLanguageTag();

// The keyboard-layout id that a script's smScriptKeys holds.
int32_t ScriptKeyboardLayout(int16_t script);
void SetScriptKeyboardLayout(int16_t script, int32_t layoutId);

// The script that a script code stands for (the system and current script resolved); false
// when it is not enabled.
bool EnabledScript(int16_t script, int16_t* resolved);

void Reset();

} // namespace kzplat::script

namespace kzplat::keytrans {

// The 32-bit address of the current layout's 'KCHR' data, built on first use; 0 when none.
int32_t CurrentKCHRRef();
void Reset();

} // namespace kzplat::keytrans

namespace kzplat::keyboards {

// Makes the layout with that id current; false when there is none.
bool SelectLayoutById(int32_t id);
void Reset();

} // namespace kzplat::keyboards
