// Script Manager: one Roman script, its variables, the key script and the locale codes.
#pragma once

#include <kzmac/MacTypes.h>

extern "C" {

enum : int16_t {
    smRoman = 0,
    smJapanese = 1,
    smCentralEuroRoman = 29,
    smUnicodeScript = 126,
    smSystemScript = -1,
    smCurrentScript = -2,
    smAllScripts = -3,
};

enum : int16_t {
    langEnglish = 0,
    langUnspecified = -128,
    kTextLanguageDontCare = -128,
    kTextRegionDontCare = -128,
};

// Script Manager variables (GetScriptManagerVariable).
enum : int16_t {
    smVersion = 0,
    smEnabled = 4,
    smBidirect = 6,
    smSysScript = 18,
    smLastScript = 20,
    smKeyScript = 22,
    smDoubleByte = 36,
    smRegionCode = 40,
};

// Script variables (GetScriptVariable).
enum : int16_t {
    smScriptFlags = 22,
    smScriptEncoding = 26,
    smScriptLang = 28,
    smScriptKeys = 32,
};

// Bits of smScriptFlags.
enum : int32_t {
    smsfSingByte = 1,
};
enum : int32_t {
    smsfSingByteMask = 1 << smsfSingByte,
};

// KeyScript codes: a script, or one of the verbs.
enum : int16_t {
    smKeyEnableKybds = -7,
    smKeyForceKeyScriptMask = 0x80,
};

// CharacterByteType answers.
enum : int16_t {
    smSingleByte = 0,
    smFirstByte = -1,
    smLastByte = 1,
    smMiddleByte = 2,
};

// Script Manager result for a verb or selector it does not know.
enum : OSErr {
    smBadVerb = -1,
    smBadScript = -2,
};

struct ScriptLanguageRecord {
    ScriptCode fScript;
    LangCode fLanguage;
};
static_assert(sizeof(ScriptLanguageRecord) == 4, "ScriptLanguageRecord size");

int32_t GetScriptManagerVariable(int16_t selector);
OSErr SetScriptManagerVariable(int16_t selector, int32_t param);
int32_t GetScriptVariable(int16_t script, int16_t selector);
OSErr SetScriptVariable(int16_t script, int16_t selector, int32_t param);
void KeyScript(int16_t code);
int16_t FontScript(void);
int16_t GetSysDirection(void);
int16_t CharacterByteType(Ptr textBuf, int16_t textOffset, ScriptCode script);
OSErr GetTextServiceLanguage(ScriptLanguageRecord* slRecordPtr);
// The system script's international resource: 0 the number, date and time settings ('itl0'),
// 1 the long-date names and form ('itl1'), 2 the sort hooks ('itl2'), 4 the tokens ('itl4'),
// each of id 0 from the resource chain; null when missing or for another id.
Handle GetIntlResource(int16_t theID);
OSStatus LocaleStringToLangAndRegionCodes(const char* localeString, LangCode* lang,
                                          RegionCode* region);

} // extern "C"
