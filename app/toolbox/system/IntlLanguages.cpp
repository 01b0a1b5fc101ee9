/*
 * Finds the system's language and translates between Windows language ids, Mac language codes,
 * scripts and keyboard layouts. Two fixed pair tables serve the Windows and Mac codes, while
 * scripts and layouts come from the application's resource table, which is loaded anew for each
 * search. ResolveLanguageId ties these together: it asks for the system's script and language,
 * then goes through the pair table, or through the resource table when the language is
 * unspecified. Lookups that start from a Windows id try the exact id first and then its default
 * sublanguage.
 */
#include "toolbox/system/IntlLanguages.h"

#include <kzmac/CFArray.h>
#include <kzmac/CFPreferences.h>
#include <kzmac/CFString.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/TextEncodingConverter.h>

#include <cctype>
#include <initializer_list>

#include "toolbox/core/StoredFields.h"

namespace {

// Rows are found by name, never by primaryId, which is not unique: 26 stands on both HR and SR.
struct LanguageNameRow {
    int32_t primaryId;
    const char* code;
    const char* name;
};

// Searched in this order; the primary id is kept for reference only.
const LanguageNameRow kLanguageNames[] = {
    {54, "AF", "Afrikaans"},
    {28, "SQ", "Albanian"},
    {1, "AR", "Arabic"},
    {77, "AS", "Assamese"},
    {44, "AZ", "Azerbaijani"},
    {35, "BE", "Byelorussian"},
    {2, "BG", "Bulgarian"},
    {69, "BN", "Bengali - Bangla"},
    {3, "CA", "Catalan"},
    {5, "CS", "Czech"},
    {6, "DA", "Danish"},
    {7, "DE", "German"},
    {101, "DIV", "Divehi"},
    {8, "EL", "Greek"},
    {9, "EN", "English - American"},
    {10, "ES", "Spanish"},
    {37, "ET", "Estonian"},
    {45, "EU", "Basque"},
    {56, "FO", "Faeroese"},
    {11, "FI", "Finnish"},
    {12, "FR", "French"},
    {41, "FA", "Persian"},
    {86, "GL", "Galician"},
    {71, "GU", "Gujarati"},
    {57, "HI", "Hindi"},
    {26, "HR", "Croatian"},
    {14, "HU", "Hungarian"},
    {43, "HY", "Armenian"},
    {33, "IN", "Indonesian"},
    {15, "IS", "Icelandic"},
    {16, "IT", "Italian"},
    {13, "IW", "Hebrew"},
    {17, "JA", "Japanese"},
    {55, "KA", "Georgian"},
    {63, "KK", "Kazakh"},
    {75, "KN", "Kannada"},
    {18, "KO", "Korean"},
    {96, "KS", "Kashmiri"},
    {87, "KOK", "Konkani"},
    {64, "KY", "Kirghiz"},
    {39, "LT", "Lithuanian"},
    {38, "LV", "Latvian - Lettish"},
    {47, "MK", "Macedonian"},
    {76, "ML", "Malayalam"},
    {88, "MNI", "Manipuri"},
    {80, "MN", "Mongolian"},
    {78, "MR", "Marathi"},
    {62, "MS", "Malay"},
    {97, "NE", "Nepali"},
    {19, "NL", "Dutch"},
    {20, "NO", "Norwegian"},
    {72, "OR", "Oriya"},
    {70, "PA", "Punjabi"},
    {21, "PL", "Polish"},
    {22, "PT", "Portuguese"},
    {24, "RO", "Romanian"},
    {25, "RU", "Russian"},
    {79, "SA", "Sanskrit"},
    {89, "SD", "Sindhi"},
    {27, "SK", "Slovak"},
    {36, "SL", "Slovenian"},
    {26, "SR", "Serbian"},
    {29, "SV", "Swedish"},
    {65, "SW", "Swahili"},
    {90, "SYR", "Syriac"},
    {73, "TA", "Tamil"},
    {74, "TE", "Telugu"},
    {30, "TH", "Thai"},
    {31, "TR", "Turkish"},
    {68, "TT", "Tatar"},
    {34, "UK", "Ukrainian"},
    {32, "UR", "Urdu"},
    {67, "UZ", "Uzbek"},
    {42, "VI", "Vietnamese"},
    {4, "ZH", "Chinese"},
};
// A row added or removed needs the same change in kLanguageNameTableRows, or the build stops here.
static_assert(sizeof(kLanguageNames) / sizeof(kLanguageNames[0]) == kLanguageNameTableRows);

struct CodePair {
    int32_t from;
    int32_t to;
};

// Not a full mirror of kWindowsToMac: there both 1034 and 3082 lead to Mac code 6, but 6 leads
// back only to 3082, so 1034 does not survive a round trip.
const CodePair kMacToWindows[] = {
    {0, 1033},   {1, 1036},  {2, 1031},  {3, 1040},  {4, 1043},  {5, 1053},   {6, 3082},
    {7, 1030},   {8, 2070},  {9, 1044},  {10, 1037}, {11, 1041}, {12, 1025},  {13, 1035},
    {14, 1032},  {15, 1039}, {17, 1055}, {18, 1050}, {19, 1028}, {22, 1054},  {23, 1042},
    {24, 1063},  {25, 1045}, {26, 1038}, {28, 1062}, {30, 1080}, {31, 1065},  {32, 1049},
    {33, 2052},  {36, 1052}, {37, 1048}, {38, 1029}, {39, 1051}, {40, 1060},  {42, 2074},
    {44, 1026},  {45, 1058}, {46, 1059}, {80, 1066}, {81, 1057}, {129, 1069}, {130, 1027},
    {141, 1078},
};

// Ids are matched exactly. Other dialects reach a row only through the retry with
// DefaultSublanguageOf in MacLanguageForLanguage.
const CodePair kWindowsToMac[] = {
    {1025, 12}, {1026, 44}, {1027, 130}, {1028, 19},  {1029, 38}, {1030, 7},  {1031, 2},
    {1032, 14}, {1033, 0},  {1034, 6},   {1035, 13},  {1036, 1},  {1037, 10}, {1038, 26},
    {1039, 15}, {1040, 3},  {1041, 11},  {1042, 23},  {1043, 4},  {1044, 9},  {1045, 25},
    {1048, 37}, {1049, 32}, {1050, 18},  {1051, 39},  {1052, 36}, {1053, 5},  {1054, 22},
    {1055, 17}, {1057, 81}, {1058, 45},  {1059, 46},  {1060, 40}, {1062, 28}, {1063, 24},
    {1065, 31}, {1066, 80}, {1069, 129}, {1078, 141}, {1080, 30}, {2052, 33}, {2070, 8},
    {2074, 42}, {3082, 6},
};

// Linear search for the first match. *to stays untouched when nothing matches, so a caller can put
// its default there beforehand, as WindowsLanguageForMacLanguage does.
bool FindPair(const CodePair* table, size_t count, int32_t from, int32_t* to) {
    for (size_t i = 0; i < count; ++i)
        if (table[i].from == from) {
            *to = table[i].to;
            return true;
        }
    return false;
}

// One table entry, decoded from its big-endian fields into a copy that stays valid after the
// resource is released.
struct LanguageEntry {
    int32_t languageId;
    int32_t script;
    int32_t layout;
};

// Visits the entries of the application's table in order until fn answers true. A table that
// is missing or shorter than its count visits only the entries it holds.
template <typename Fn> bool ForEachLanguageEntry(Fn&& fn) {
    Handle h = GetResource(kLanguageTableResType, kLanguageTableResId);
    if (!h || !*h) return false;
    const int32_t size = static_cast<int32_t>(GetHandleSize(h));
    // The loop reads through a raw pointer into the block while fn runs, so the block must not
    // move until HUnlock.
    HLock(h);
    const auto* data = reinterpret_cast<const uint8_t*>(*h);
    bool found = false;
    if (size >= 2) {
        int32_t count = LoadS16BE(data);
        // The stored count is cut to the whole entries that fit: in 50 bytes (50 - 2) / 22 gives
        // 2, even if the count says 5. A negative count visits none.
        const int32_t fits = (size - 2) / kLanguageTableEntrySize;
        if (count > fits) count = fits;
        for (int32_t i = 0; i < count && !found; ++i) {
            const uint8_t* e = data + 2 + i * kLanguageTableEntrySize;
            found = fn(LanguageEntry{LoadS32BE(e + kLanguageTableEntryIdOffset),
                                     LoadS16BE(e + kLanguageTableEntryScriptOffset),
                                     LoadS16BE(e + kLanguageTableEntryLayoutOffset)});
        }
    }
    HUnlock(h);
    ReleaseResource(h);
    return found;
}

// The first entry of the language; false when there is none.
bool FirstEntryOf(int32_t languageId, LanguageEntry* entry) {
    return ForEachLanguageEntry([&](const LanguageEntry& e) {
        // *entry is written only on a match, so callers may read it only after true.
        if (e.languageId != languageId) return false;
        *entry = e;
        return true;
    });
}

bool LocaleLanguage(const char* text, LangCode* lang) {
    // The conversion delivers a region as well, which is not needed here.
    RegionCode region;
    return LocaleStringToLangAndRegionCodes(text, lang, &region) == noErr;
}

// The first element of a preference array, or the preference itself, as ASCII.
bool PreferenceText(CFPropertyListRef value, char* buffer) {
    // The buffer must hold kLocaleTextMax bytes. The array element is borrowed from value, so the
    // caller releases value alone and only after this returns. An empty array, an item that is not
    // a string, or text that is not ASCII or does not fit answers false.
    if (!value) return false;
    CFTypeRef item = value;
    if (CFGetTypeID(value) == CFArrayGetTypeID()) {
        CFArrayRef list = static_cast<CFArrayRef>(value);
        if (CFArrayGetCount(list) < 1) return false;
        item = CFArrayGetValueAtIndex(list, 0);
    }
    if (!item || CFGetTypeID(item) != CFStringGetTypeID()) return false;
    return CFStringGetCString(static_cast<CFStringRef>(item), buffer, kLocaleTextMax,
                              kCFStringEncodingASCII);
}

} // namespace

ScriptCode GetSystemScript() {
    // Roman is the answer whenever the encoding cannot be turned into a script, so callers need no
    // error path.
    ScriptCode script = smRoman;
    if (RevertTextEncodingToScriptInfo(CFStringGetSystemEncoding(), &script, nullptr, nullptr) !=
        noErr)
        return smRoman;
    return script;
}

ScriptCode GetApplicationScript() {
    ScriptCode script = smRoman;
    // Same fallback as GetSystemScript, but starting from the application's encoding, which may
    // differ from the system's.
    if (RevertTextEncodingToScriptInfo(GetApplicationTextEncoding(), &script, nullptr, nullptr) !=
        noErr)
        return smRoman;
    return script;
}

LangCode GetSystemLanguage() {
    ScriptCode script;
    LangCode lang = langUnspecified;
    // Success alone is not enough: an encoding shared by several languages can convert and still
    // leave the language unspecified. The user's preferences are then asked.
    if (RevertTextEncodingToScriptInfo(CFStringGetSystemEncoding(), &script, &lang, nullptr) ==
            noErr &&
        lang != langUnspecified)
        return lang;

    char text[kLocaleTextMax];
    CFPropertyListRef languages =
        CFPreferencesCopyValue(CFSTR("AppleLanguages"), kCFPreferencesAnyApplication,
                               kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    if (!languages) return langUnspecified;
    const bool haveText = PreferenceText(languages, text);
    // The text has been copied into the buffer by now, so the list can go before the buffer is
    // used.
    CFRelease(languages);
    if (!haveText) return langUnspecified;
    if (LocaleLanguage(text, &lang)) return lang;

    // The preference may hold an English language name instead of a locale code: "german" finds
    // the row DE, and that code is converted in its place.
    const char* code = LanguageCodeForName(text);
    if (!code) return langUnspecified;
    if (LocaleLanguage(code, &lang)) return lang;

    // Reached only when the name was known but its code could not be converted. The Dock's locale
    // is the last source before giving up.
    CFPropertyListRef dockLocale = CFPreferencesCopyValue(
        CFSTR("loc"), CFSTR("com.apple.dock"), kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    if (!dockLocale) return langUnspecified;
    const bool haveLocale = PreferenceText(dockLocale, text);
    CFRelease(dockLocale);
    if (haveLocale && LocaleLanguage(text, &lang)) return lang;
    return langUnspecified;
}

bool MacLanguageForLanguage(int32_t languageId, int32_t* code) {
    if (!code) return false;
    // These ids stand for the system's language, so the code stored can also be langUnspecified.
    if (languageId == kLanguageSystem || languageId == kLanguageSystemAlternate ||
        languageId == kLanguageNotSet) {
        *code = GetSystemLanguage();
        return true;
    }
    constexpr size_t count = sizeof(kWindowsToMac) / sizeof(kWindowsToMac[0]);
    if (FindPair(kWindowsToMac, count, languageId, code)) return true;
    // An id without a row gets a second try as its default sublanguage. Comparing the two ids
    // spares a second search for the same value.
    const int32_t retry = DefaultSublanguageOf(languageId);
    if (retry != languageId && FindPair(kWindowsToMac, count, retry, code)) return true;
    *code = kMacLanguageUnknown;
    return true;
}

bool LanguageScript(int32_t languageId, int32_t* script) {
    if (!script) return false;
    // An entry marked as having no script does not end the search: the default sublanguage may
    // still supply one. LanguageKeyboardLayout differs here.
    for (int32_t id : {languageId, DefaultSublanguageOf(languageId)}) {
        LanguageEntry entry;
        if (FirstEntryOf(id, &entry) && entry.script != kLanguageTableNoScript) {
            *script = entry.script;
            return true;
        }
        // The id is its own default, so a second pass would load the table again for the same
        // result.
        if (DefaultSublanguageOf(languageId) == languageId) break;
    }
    return false;
}

bool LanguageKeyboardLayout(int32_t languageId, int32_t* layout) {
    if (!layout) return false;
    // Like every table keyed by language, a dialect without an entry takes its language's.
    for (int32_t id : {languageId, DefaultSublanguageOf(languageId)}) {
        LanguageEntry entry;
        if (FirstEntryOf(id, &entry)) {
            // Unlike in LanguageScript, an entry without a script settles the answer: the default
            // sublanguage's layout is not tried.
            if (entry.script == kLanguageTableNoScript) return false;
            *layout = entry.layout;
            return true;
        }
        if (DefaultSublanguageOf(languageId) == languageId) break;
    }
    return false;
}

int32_t LanguageForScript(int32_t script) {
    // Stays the answer when the table is missing or has no entry for the script. Otherwise the
    // first match wins, so the order of the table's entries decides among languages that share a
    // script.
    int32_t answer = kLanguageNotSet;
    ForEachLanguageEntry([&](const LanguageEntry& e) {
        if (e.script != script) return false;
        answer = DefaultSublanguageOf(e.languageId);
        return true;
    });
    return answer;
}

int32_t WindowsLanguageForMacLanguage(int32_t macLanguage, ScriptCode systemScript) {
    // Mac code 42 covers Serbian in both scripts, and the pair table would give 2074, the Latin
    // one. With script 7 the answer must be 3098, so this test comes before the search.
    if (macLanguage == kMacLanguageSerbian && systemScript == kScriptCyrillic)
        return kLanguageSerbianCyrillic;
    // Preset because FindPair leaves it alone when the Mac code has no row; unknown codes,
    // langUnspecified among them, thus end as US English.
    int32_t id = kLanguageUSEnglish;
    FindPair(kMacToWindows, sizeof(kMacToWindows) / sizeof(kMacToWindows[0]), macLanguage, &id);
    return id;
}

int32_t ResolveLanguageId(int32_t languageId) {
    // Folding "not set" into the system's language first lets one test send every concrete id
    // straight back, whether or not a table knows it.
    if (languageId == kLanguageNotSet) languageId = kLanguageSystem;
    if (languageId != kLanguageSystem && languageId != kLanguageSystemAlternate) return languageId;
    const ScriptCode script = GetSystemScript();
    const LangCode lang = GetSystemLanguage();
    // Without a language the script is the only hint left, and US English the last resort.
    if (lang == langUnspecified) {
        const int32_t id = LanguageForScript(script);
        return id == kLanguageNotSet ? kLanguageUSEnglish : id;
    }
    return WindowsLanguageForMacLanguage(lang, script);
}

const char* LanguageCodeForName(const char* name) {
    if (!name) return nullptr;
    for (const LanguageNameRow& row : kLanguageNames) {
        const char* a = row.name;
        const char* b = name;
        // Both texts must end together, so "English" does not match "English - American". The
        // casts keep characters above 127 from reaching tolower as negative values. The code
        // returned is static text that the caller must not free.
        while (*a && *b &&
               std::tolower(static_cast<unsigned char>(*a)) ==
                   std::tolower(static_cast<unsigned char>(*b))) {
            ++a;
            ++b;
        }
        if (!*a && !*b) return row.code;
    }
    return nullptr;
}
