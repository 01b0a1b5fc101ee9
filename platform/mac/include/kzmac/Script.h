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
// The script of the current port's font: font numbers 16384 to 16895 are the two-byte
// script's while it is on (SetTwoByteScript), every other font is Roman.
int16_t FontScript(void);
int16_t GetSysDirection(void);
int16_t CharacterByteType(Ptr textBuf, int16_t textOffset, ScriptCode script);
OSErr GetTextServiceLanguage(ScriptLanguageRecord* slRecordPtr);

// What StyledLineBreak found.
typedef int8_t StyledLineBreakCode;
enum : int8_t {
    smBreakWord = 0,     // the line ends at a word break
    smBreakChar = 1,     // a word wider than the line is broken between characters
    smBreakOverflow = 2, // the whole run fits; textWidth is left with what remains
};
// The break of a line in the run [textStart, textEnd) of the text, measured in the current
// port's font against *textWidth (16.16 fixed point): after the blanks that follow the last
// word that fits, or, for the line's first run (*textOffset non-zero on entry), inside a word
// wider than the line at the last whole character that fits (at least one). A run that is not
// the line's first and holds no break ends the line before it. *textOffset receives the break.
// No break falls between the two bytes of a character of the port font's script.
StyledLineBreakCode StyledLineBreak(Ptr textPtr, int32_t textLen, int32_t textStart,
                                    int32_t textEnd, int32_t flags, Fixed* textWidth,
                                    int32_t* textOffset);
// The length of the text without its trailing blanks (spaces, tabs, returns and line feeds).
int32_t VisibleLength(Ptr textPtr, int32_t textLen);
// The system script's international resource: 0 the number, date and time settings ('itl0'),
// 1 the long-date names and form ('itl1'), 2 the sort hooks ('itl2'), 4 the tokens ('itl4'),
// each of id 0 from the resource chain; null when missing or for another id.
Handle GetIntlResource(int16_t theID);
OSStatus LocaleStringToLangAndRegionCodes(const char* localeString, LangCode* lang,
                                          RegionCode* region);

// TransliterateText targets: the form in the low byte, the case modifiers added to it.
enum : int16_t {
    smTransAscii = 0,
    smTransNative = 1,
    smTransAscii1 = 2,
    smTransAscii2 = 3,
    smTransKana1 = 4,
    smTransKana2 = 5,
    smTransGana2 = 7,
    smTransCase = 0xFE,
    smTransSystem = 0xFF,
    smTransLower = 0x4000,
    smTransUpper = static_cast<int16_t>(0x8000),
};
// TransliterateText source masks: the kinds of character that are converted.
enum : int32_t {
    smMaskAll = -1,
    smMaskAscii = 0x01,
    smMaskNative = 0x02,
    smMaskAscii1 = 0x04,
    smMaskAscii2 = 0x08,
    smMaskKana1 = 0x10,
    smMaskKana2 = 0x20,
    smMaskGana2 = 0x80,
};

// Converts the characters of srcHandle whose kind is in srcMask to the target form, then
// applies the case modifier to them; other characters are copied as they are. dstHandle may be
// srcHandle. Roman text (one byte each): ASCII is smMaskAscii and smMaskAscii1, the other bytes
// smMaskNative; only the case changes. Japanese text (the two-byte test script, Shift-JIS):
// ASCII (smMaskAscii, smMaskAscii1) and full-width Roman (smMaskAscii2) convert into each other
// for the targets smTransAscii, smTransAscii1 and smTransAscii2; half-width katakana
// (smMaskKana1, with a following voicing mark), katakana (smMaskKana2) and hiragana
// (smMaskGana2) for smTransKana1, smTransKana2 and smTransGana2; other two-byte characters
// are smMaskNative and keep their form. The case modifiers change ASCII and full-width letters
// (and, in Roman, the accented letters). paramErr for a handle that is not live or a form
// that is not listed; smBadScript for a script that is not enabled; memFullErr when the result
// does not fit (dstHandle then keeps its contents).
OSErr TransliterateText(Handle srcHandle, Handle dstHandle, int16_t target, int32_t srcMask,
                        ScriptCode script);

} // extern "C"
