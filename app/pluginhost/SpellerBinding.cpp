#include "pluginhost/SpellerBinding.h"

#include <kzmac/Files.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>

#include "dbfiles/SpecialFolders.h"
#include "shell/helpers/StringHelpers.h"
#include "toolbox/system/VFolder.h"
#include "toolbox/system/VLibrary.h"

namespace {

// The kit's functions, all of which a kit must export; the binding calls the session's.
constexpr const char* kKitFunctions[] = {
    "Spell_Version",
    "Spell_Initialize",
    "Spell_Character_Definitions",
    "Spell_Get_Supported_Options",
    "Spell_Get_Options",
    "Spell_Set_Options",
    "Spell_Open_Main_Dictionary",
    "Spell_Close_Main_Dictionary",
    "Spell_Open_User_Dictionary",
    "Spell_Close_User_Dictionary",
    "Spell_Add_User_Dictionary",
    "Spell_Del_User_Dictionary",
    "Spell_Clear_User_Dictionary",
    "Spell_Get_Entries_User_Dictionary",
    "Spell_List_User_Dictionary",
    "Spell_Check",
    "Spell_Terminate",
};
constexpr size_t kInitialize = 1;
constexpr size_t kSetOptions = 5;
constexpr size_t kTerminate = 16;

// The options every session gets once it is open.
constexpr int32_t kSessionOptions = 133;
constexpr int32_t kSessionOptionsValue = 414;

using InitializeProc = int16_t (*)(uint32_t* session);
using SetOptionsProc = int16_t (*)(uint32_t session, int32_t option, int32_t value);
using TerminateProc = int16_t (*)(uint32_t session);

// The one binding the application shares (reset with the plug-in host's state-table entry),
// with the kit's function that ends its session.
struct LoadedSpellKit {
    SpellerBinding binding;
    TerminateProc terminate = nullptr;
};
LoadedSpellKit gSpellKit;

bool IsSecondKitLanguage(int32_t language) {
    return language >= kSecondSpellKitFirstLanguage && language <= kSecondSpellKitLastLanguage;
}

// The kit's bundle in the kit folder of the extensions folder, when both exist.
bool FindKitBundle(int32_t language, FSSpec* bundle) {
    Str255 folderName;
    GetIndStringCached(folderName, kSpellKitTextsList, kSpellKitFolderItem);
    if (folderName[0] == 0) return false;
    Str255 bundleName = {0};
    if (IsSecondKitLanguage(language)) {
        bundleName[0] = sizeof kSecondSpellKitName - 1;
        std::memcpy(bundleName + 1, kSecondSpellKitName, bundleName[0]);
    } else {
        GetIndStringCached(bundleName, kSpellKitTextsList, kSpellKitBundleItem);
    }
    if (bundleName[0] == 0) return false;
    static const char kBundleSuffix[] = ".bundle";
    constexpr uint8_t kSuffixLength = sizeof kBundleSuffix - 1;
    if (bundleName[0] > 255 - kSuffixLength) return false;
    std::memcpy(bundleName + 1 + bundleName[0], kBundleSuffix, kSuffixLength);
    bundleName[0] = static_cast<uint8_t>(bundleName[0] + kSuffixLength);

    std::unique_ptr<VFolder> extensions(GetFolderOfKind(kFolderKindExtensions, false));
    if (!extensions) return false;
    FSSpec kitFolderSpec{};
    if (FileSpecInFolder(*extensions, folderName, &kitFolderSpec) != noErr) return false;
    VFolder kitFolder(kitFolderSpec);
    if (!kitFolder.Exists()) return false;
    return FileSpecInFolder(kitFolder, bundleName, bundle) == noErr;
}

void Clear() {
    gSpellKit = LoadedSpellKit{};
}

} // namespace

const SpellerBinding& CurrentSpellerBinding() {
    return gSpellKit.binding;
}

int32_t DefaultSpellLanguage() {
    Str255 text;
    GetIndStringCached(text, kSpellKitTextsList, kSpellKitLanguageItem);
    int64_t value = 0;
    bool negative = false;
    uint8_t at = 1;
    if (text[0] > 0 && text[1] == '-') {
        negative = true;
        ++at;
    }
    for (; at <= text[0]; ++at) {
        if (text[at] < '0' || text[at] > '9') return 0;
        value = value * 10 + (text[at] - '0');
        if (value > INT32_MAX) return 0;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

void LoadSpellKit(int32_t language) {
    if (gSpellKit.binding.kit) return;
    FSSpec bundle{};
    if (!FindKitBundle(language, &bundle)) return;
    auto kit = std::make_unique<VLibrary>(bundle);
    if (!kit->IsLoaded()) return;
    void* functions[std::size(kKitFunctions)] = {};
    for (size_t i = 0; i < std::size(kKitFunctions); ++i) {
        functions[i] = kit->GetSymbolByCString(kKitFunctions[i]);
        if (!functions[i]) {
            kit->Unload();
            return;
        }
    }
    uint32_t session = 0;
    if (reinterpret_cast<InitializeProc>(functions[kInitialize])(&session) != 0 || session == 0) {
        kit->Unload();
        return;
    }
    reinterpret_cast<SetOptionsProc>(functions[kSetOptions])(session, kSessionOptions,
                                                             kSessionOptionsValue);
    gSpellKit.terminate = reinterpret_cast<TerminateProc>(functions[kTerminate]);
    gSpellKit.binding.kit = kit.release();
    gSpellKit.binding.speller = session;
    gSpellKit.binding.language = language;
}

void UnloadSpellKit() {
    if (!gSpellKit.binding.kit) return;
    if (gSpellKit.binding.speller && gSpellKit.terminate)
        gSpellKit.terminate(gSpellKit.binding.speller);
    gSpellKit.binding.kit->Unload();
    delete gSpellKit.binding.kit;
    Clear();
}

bool SpellerBindingAtStart() {
    return gSpellKit.binding.kit == nullptr && gSpellKit.binding.speller == 0 &&
           gSpellKit.binding.dictionary == 0 && gSpellKit.binding.language == 0 &&
           gSpellKit.terminate == nullptr;
}
