// The spell-check kit binding that the application and its plug-ins share: the kit bundle, its
// speller session, its dictionary and the language it was loaded for. The kit is a bundle in
// the kit folder of the application's extensions folder; code is never loaded from anywhere
// else (a database's folder above all).
#pragma once

#include <cstdint>

class VLibrary;

// The host's list of the kit's names: item 1 the kit folder, item 2 the main kit's bundle name
// (empty: no main kit), item 3 the default language as a number.
constexpr int16_t kSpellKitTextsList = 9004;
constexpr int16_t kSpellKitFolderItem = 1;
constexpr int16_t kSpellKitBundleItem = 2;
constexpr int16_t kSpellKitLanguageItem = 3;
// Languages of the second kit, whose bundle is named kSecondSpellKitName.
constexpr int32_t kSecondSpellKitFirstLanguage = 0x90000;
constexpr int32_t kSecondSpellKitLastLanguage = 0x9FFFF;
constexpr char kSecondSpellKitName[] = "nlsapinb";

struct SpellerBinding {
    VLibrary* kit = nullptr; // null: no kit loaded
    uint32_t speller = 0;    // the kit's session, 0 when none
    int16_t dictionary = 0;  // the personal dictionary, 0 when none
    int32_t language = 0;    // the language the kit was loaded for, 0 when none
};

// One binding for the whole application.
const SpellerBinding& CurrentSpellerBinding();
// Item 3 of the kit's list read as a number; 0 when it holds none.
int32_t DefaultSpellLanguage();
// Loads the kit for the language when none is loaded. A kit folder or bundle that is missing,
// a bundle without every one of the kit's functions, or a session the kit refuses leave the
// binding empty, the bundle unloaded.
void LoadSpellKit(int32_t language);
// Ends the session and unloads the kit; nothing without one.
void UnloadSpellKit();
bool SpellerBindingAtStart();
