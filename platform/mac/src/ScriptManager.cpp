// The Script Manager of one Roman script (plus the optional two-byte test script).
#include <kzmac/KeyTranslation.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Script.h>
#include <kzmac/Test.h>

#include <map>
#include <utility>

#include "ScriptState.h"

namespace {

constexpr int32_t kScriptManagerVersion = 0x0710;
// The font numbers of the Japanese script.
constexpr int16_t kFirstJapaneseFont = 16384;
constexpr int16_t kLastJapaneseFont = 16895;

// Values stored by callers sit in the two maps and win over the defaults that the getters compute,
// so an absent key means "use the default" and a stored 0 is still an answer.
struct ScriptState {
    int16_t keyScript = smRoman;
    bool twoByteScript = false;
    int16_t direction = 0; // GetSysDirection: 0 left to right, -1 right to left
    std::map<int16_t, int32_t> managerVariables; // set by the caller
    std::map<std::pair<int16_t, int16_t>, int32_t> scriptVariables;
};

ScriptState& State() {
    static ScriptState state;
    return state;
}

// Expects a resolved code: the system and current placeholders match neither script here and would
// count as disabled.
bool ScriptEnabled(int16_t script) {
    return script == smRoman || (script == smJapanese && State().twoByteScript);
}

// Turns the two placeholder codes into a real script. Other codes pass through unchecked, so
// callers follow it with ScriptEnabled.
int16_t ResolveScript(int16_t script) {
    if (script == smSystemScript) return smRoman;
    if (script == smCurrentScript) return State().keyScript;
    return script;
}

LangCode SystemLanguage() {
    LangCode lang = langEnglish;
    RegionCode region = 0;
    if (!kzplat::script::LocaleCodes(lang, region)) return langEnglish;
    return lang;
}

// The two ranges leave a gap for single-byte characters: 0x83 starts a pair, while 0xB1 stands
// alone.
bool ShiftJisLead(uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

} // namespace

namespace kzplat {

void SetSystemDirection(int16_t direction) {
    // Just -1 selects right to left; another value, such as 1, is stored as 0.
    State().direction = direction == -1 ? -1 : 0;
}

void SetTwoByteScript(bool on) {
    State().twoByteScript = on;
    // The key script must stay an enabled one, so switching Japanese off while it is current falls
    // back to Roman. The keyboard layout is not selected again here.
    if (!on && State().keyScript == smJapanese) State().keyScript = smRoman;
}

namespace script {

int32_t ScriptKeyboardLayout(int16_t script) {
    return GetScriptVariable(script, smScriptKeys);
}

void SetScriptKeyboardLayout(int16_t script, int32_t layoutId) {
    // Stores without the enabled check that SetScriptVariable makes, so a layout can be recorded
    // for Japanese while it is off. GetScriptVariable returns 0 for it until the script is
    // enabled.
    State().scriptVariables[{ResolveScript(script), smScriptKeys}] = layoutId;
}

bool EnabledScript(int16_t script, int16_t* resolved) {
    *resolved = ResolveScript(script);
    // The resolved code is written even when the result is false.
    return ScriptEnabled(*resolved);
}

void Reset() {
    State() = ScriptState{};
}

} // namespace script
} // namespace kzplat

extern "C" {

int32_t GetScriptManagerVariable(int16_t selector) {
    ScriptState& s = State();
    // The stored value is looked up before the switch, so a caller can override even the version.
    auto stored = s.managerVariables.find(selector);
    if (stored != s.managerVariables.end()) return stored->second;
    switch (selector) {
    case smVersion:
        return kScriptManagerVersion;
    case smEnabled:
        return s.twoByteScript ? 2 : 1;
    case smBidirect:
        return 0;
    case smSysScript:
        return smRoman;
    case smLastScript:
        return s.keyScript;
    case smKeyScript:
        return s.keyScript;
    case smDoubleByte:
        return s.twoByteScript ? 1 : 0;
    case smKCHRCache:
        // This read can have a side effect, as the 'KCHR' data is built on first use.
        return kzplat::keytrans::CurrentKCHRRef();
    case smRegionCode: {
        LangCode lang;
        RegionCode region;
        if (kzplat::script::LocaleCodes(lang, region) && region != kTextRegionDontCare)
            return region;
        return 0;
    }
    default:
        return 0;
    }
}

// Refuses the three selectors whose values follow from other state. Other selectors are stored
// unchecked, and GetScriptManagerVariable then returns them in place of its defaults.
OSErr SetScriptManagerVariable(int16_t selector, int32_t param) {
    // The key script moves only through KeyScript.
    if (selector == smKeyScript || selector == smSysScript || selector == smEnabled)
        return smBadVerb;
    State().managerVariables[selector] = param;
    return noErr;
}

int32_t GetScriptVariable(int16_t script, int16_t selector) {
    // Resolving first makes placeholder and real codes share one map entry: a value set through
    // smSystemScript is found again through smRoman.
    script = ResolveScript(script);
    if (!ScriptEnabled(script)) return 0;
    ScriptState& s = State();
    auto stored = s.scriptVariables.find({script, selector});
    if (stored != s.scriptVariables.end()) return stored->second;
    switch (selector) {
    case smScriptFlags:
        return script == smRoman ? smsfSingByteMask : 0;
    case smScriptEncoding:
        return script;
    case smScriptLang:
        return script == smRoman ? SystemLanguage() : 11;
    case smScriptKeys:
        return script == smRoman ? 0 : 16384;
    default:
        return 0;
    }
}

OSErr SetScriptVariable(int16_t script, int16_t selector, int32_t param) {
    script = ResolveScript(script);
    if (!ScriptEnabled(script)) return smBadScript;
    State().scriptVariables[{script, selector}] = param;
    return noErr;
}

void KeyScript(int16_t code) {
    if (code < 0) return; // verbs: every keyboard is always enabled here
    // The force flag is masked out, so a forced code selects the same script as the plain one.
    const int16_t script = static_cast<int16_t>(code & ~smKeyForceKeyScriptMask);
    if (script == smUnicodeScript) return; // the Unicode group holds the current layout already
    if (!ScriptEnabled(script)) return;
    // The key script changes even when SelectLayoutById finds no such layout, since its result is
    // not used. Without a stored smScriptKeys value the id is 0 for Roman and 16384 for Japanese.
    State().keyScript = script;
    kzplat::keyboards::SelectLayoutById(GetScriptVariable(script, smScriptKeys));
}

int16_t FontScript(void) {
    GrafPtr port = nullptr;
    GetPort(&port);
    // With no current port, or with the two-byte script off, the font number is not consulted.
    if (!port || !State().twoByteScript) return smRoman;
    const int16_t font = GetPortTextFont(port);
    return font >= kFirstJapaneseFont && font <= kLastJapaneseFont ? smJapanese : smRoman;
}

int16_t GetSysDirection(void) {
    return State().direction;
}

// Tells whether the byte at textOffset is a whole character or half of a pair. textBuf must begin
// on a character boundary, and the byte at textOffset itself must be readable.
int16_t CharacterByteType(Ptr textBuf, int16_t textOffset, ScriptCode script) {
    script = ResolveScript(script);
    if (!textBuf || textOffset < 0 || script != smJapanese || !State().twoByteScript)
        return smSingleByte;
    // The walk has to start at the beginning, because a trail byte can have a value that is also a
    // lead byte. For 83 83 41 and offset 1, i jumps from 0 to 2 and passes the offset, so the byte
    // is a last byte. For offset 2, i stops exactly there and 41 is a single byte.
    const auto* bytes = reinterpret_cast<const uint8_t*>(textBuf);
    int i = 0;
    while (i < textOffset)
        i += ShiftJisLead(bytes[i]) ? 2 : 1;
    if (i > textOffset) return smLastByte;
    return ShiftJisLead(bytes[textOffset]) ? smFirstByte : smSingleByte;
}

OSErr GetTextServiceLanguage(ScriptLanguageRecord* slRecordPtr) {
    if (!slRecordPtr) return paramErr;
    // Both fields describe the key script, as smCurrentScript resolves to the same value. A
    // language stored with SetScriptVariable is honoured.
    slRecordPtr->fScript = State().keyScript;
    slRecordPtr->fLanguage =
        static_cast<LangCode>(GetScriptVariable(smCurrentScript, smScriptLang));
    return noErr;
}

Handle GetIntlResource(int16_t theID) {
    // 'itl0', 'itl1', 'itl2', none, 'itl4'.
    static constexpr ResType kTypes[] = {0x69746C30, 0x69746C31, 0x69746C32, 0, 0x69746C34};
    // The range test must come before the table lookup. The zero entry at index 3 keeps the other
    // types at the index of their number.
    if (theID < 0 || theID > 4 || kTypes[theID] == 0) return nullptr;
    return GetResource(kTypes[theID], 0);
}

} // extern "C"
