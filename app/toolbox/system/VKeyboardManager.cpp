/*
 * Turns key events into UTF-16 units through the current layout's Unicode data, and switches the
 * system keyboard to the layout that the settings name for a language. The settings come from the
 * host's keyboard-mapping record, else from an older settings object, else from the built-in
 * table, and end up as entries owned by one VKeyboardSettingsV2. PutOffSettings only notes that a
 * load is due; the public calls that depend on the settings go through CatchUp, which does the
 * load and the first switch. RefreshLayout keeps the layout data in step with the system before
 * each translation. Settings objects also register their addresses, so that an address handed over
 * from outside can be checked before it is used.
 */
#include "toolbox/system/VKeyboardManager.h"

#include <kzmac/CFString.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Script.h>

#include <cstring>
#include <initializer_list>
#include <new>
#include <set>

#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/IntlLanguages.h"
#include "toolbox/system/VIntlMgr.h"

namespace {

// The copy belongs to the entry that asked for it, so the source may be a local that ends right
// after the entry is made, as in LoadSettingsFromHandle.
VText* CopyText(const VString& source) {
    return new VText(source);
}

// The built-in names are ASCII, where the Mac set and UTF-16 agree unit for unit.
void SetFromMacAscii(VText& text, const char* name) {
    for (const char* p = name; *p; ++p)
        text.AppendUniChar(static_cast<uint8_t>(*p));
}

// The bytes of a live handle, or -1 when it is not one.
Size LiveHandleSize(Handle h) {
    // The answer -1 keeps a bad handle apart from a live block of 0 bytes. Callers that test for a
    // minimum size refuse both with one comparison.
    if (!h) return -1;
    const Size size = GetHandleSize(h);
    // GetHandleSize alone cannot tell a failure from an empty block, so MemError is asked as well;
    // a null master pointer means that the block has been purged.
    if (MemError() != noErr || !*h) return -1;
    return size;
}

// The settings objects that exist now; each kind is kept apart from the other, so that
// neither passes for the other.
struct LiveKeyboardSettings {
    // Addresses only: the sets own nothing and do not keep an object alive.
    std::set<const void*> settings;
    std::set<const void*> settingsV2;
};

LiveKeyboardSettings gLiveSettings;

std::set<const void*>* LiveSettings() {
    return &gLiveSettings.settings;
}

std::set<const void*>* LiveSettingsV2() {
    return &gLiveSettings.settingsV2;
}

// Before the default manager exists, the system language is resolved directly, so a keyboard
// switch can be asked for that early.
int32_t DefaultManagerLanguage() {
    return gDefaultIntlMgr ? gDefaultIntlMgr->GetLanguage() : ResolveLanguageId(kLanguageSystem);
}

} // namespace

VKeyboardInfo::VKeyboardInfo(const VString& keyboardName, int32_t keyboardId, int32_t dialectCode,
                             const VString& dialectName, int16_t mappingMode)
    : fKeyboardName(CopyText(keyboardName)), fKeyboardId(keyboardId), fDialectCode(dialectCode),
      fDialectName(CopyText(dialectName)), fMappingMode(mappingMode) {}

VKeyboardInfo::~VKeyboardInfo() {
    delete fKeyboardName;
    delete fDialectName;
}

VKeyboardInfo_old::VKeyboardInfo_old(const VString& keyboardName, int32_t keyboardId,
                                     int32_t dialectCode, const VString& dialectName,
                                     int16_t mappingMode)
    : fKeyboardName(CopyText(keyboardName)), fKeyboardId(keyboardId), fDialectCode(dialectCode),
      fDialectName(CopyText(dialectName)), fMappingMode(mappingMode) {}

VKeyboardInfo_old::~VKeyboardInfo_old() {
    delete fKeyboardName;
    delete fDialectName;
}

VKeyboardSettingsV2::VKeyboardSettingsV2() {
    try {
        LiveSettingsV2()->insert(this);
    } catch (const std::bad_alloc&) {
        // Unregistered, the object is refused wherever it is handed over as an address.
    }
}

VKeyboardSettingsV2::~VKeyboardSettingsV2() {
    // The address leaves the registry before the entries go, so FromLiveAddress does not hand out
    // an object whose list is being emptied. Erasing an address that was never registered does
    // nothing.
    LiveSettingsV2()->erase(this);
    fEntries.DeleteAll(false);
}

// The address is looked up as a plain value and not followed, so a stale one can be asked about.
// Once the memory is reused by a new object of the same kind, the same address answers that new
// object.
VKeyboardSettingsV2* VKeyboardSettingsV2::FromLiveAddress(const void* address) {
    if (!address || !LiveSettingsV2()->count(address)) return nullptr;
    return static_cast<VKeyboardSettingsV2*>(const_cast<void*>(address));
}

VKeyboardSettings::VKeyboardSettings() {
    try {
        LiveSettings()->insert(this);
    } catch (const std::bad_alloc&) {
        // Unregistered, the object is refused wherever it is handed over as an address.
    }
}

VKeyboardSettings::~VKeyboardSettings() {
    LiveSettings()->erase(this);
    // The list does not delete its entries by itself; nothing else owns them.
    fEntries.DeleteAll(false);
}

VKeyboardSettings* VKeyboardSettings::FromLiveAddress(const void* address) {
    if (!address || !LiveSettings()->count(address)) return nullptr;
    return static_cast<VKeyboardSettings*>(const_cast<void*>(address));
}

void ForgetLiveKeyboardSettingsBut(const VKeyboardSettingsV2* kept) {
    gLiveSettings.settings.clear();
    // Membership is noted before the set is cleared: an object that was not known beforehand is
    // not made known here.
    const bool keep = kept && gLiveSettings.settingsV2.count(kept);
    gLiveSettings.settingsV2.clear();
    if (keep) gLiveSettings.settingsV2.insert(kept);
}

bool OnlyLiveKeyboardSettingsAre(const VKeyboardSettingsV2* kept) {
    if (!gLiveSettings.settings.empty()) return false;
    const std::set<const void*>& v2 = gLiveSettings.settingsV2;
    // An empty registry also answers true, even when kept is given. With a null kept, one
    // registered V2 object is enough for false.
    return v2.empty() || (v2.size() == 1 && kept && v2.count(kept));
}

// On failure the version is left as it was; LoadSettings relies on this by setting it to
// kKeyboardMappingUnreadable first. A block of 63 bytes is refused, one of 64 is read.
bool ReadKeyboardMappingVersion(Handle record, int32_t* version) {
    if (LiveHandleSize(record) < kKeyboardMappingHeaderSize) return false;
    *version =
        LoadS32Native(reinterpret_cast<const uint8_t*>(*record) + kKeyboardMappingVersionOffset);
    return true;
}

VKeyboardManager::VKeyboardManager() {
    ScriptLanguageRecord language{};
    GetTextServiceLanguage(&language);
    fTextServiceScript = language.fScript;
    fLoadedLayoutId = GetScriptVariable(fTextServiceScript, smScriptKeys);
}

void VKeyboardManager::LookUpLoadedLayout() {
    // Set before the queries, so a lookup that fails is not tried again; the layout data then
    // stays null until RefreshLayout meets another identifier.
    fLayoutLookedUp = true;
    KeyboardLayoutRef layout = nullptr;
    const void* data = nullptr;
    if (KLGetKeyboardLayoutWithIdentifier(fLoadedLayoutId, &layout) == noErr &&
        KLGetKeyboardLayoutProperty(layout, kKLuchrData, &data) == noErr)
        fUchrData = static_cast<const UCKeyboardLayout*>(data);
}

VKeyboardManager::~VKeyboardManager() {
    delete fSettings;
}

void VKeyboardManager::RefreshLayout() {
    // This must come first: until the lookup, the identifier is known but its data is not, and the
    // equal-identifier return below would leave the data null.
    if (!fLayoutLookedUp) LookUpLoadedLayout();
    ScriptLanguageRecord language{};
    GetTextServiceLanguage(&language);
    fTextServiceScript = language.fScript;
    KeyboardLayoutRef current = nullptr;
    const void* value = nullptr;
    // Starting from the loaded identifier means that a failed query keeps the present layout.
    int32_t id = fLoadedLayoutId;
    if (KLGetCurrentKeyboardLayout(&current) == noErr &&
        KLGetKeyboardLayoutProperty(current, kKLIdentifier, &value) == noErr)
        id = static_cast<int32_t>(reinterpret_cast<intptr_t>(value));
    // The Japanese script overrides whatever layout the system reports as current.
    if (fTextServiceScript == smJapanese) id = kJapaneseKeyboardLayoutId;
    if (id == fLoadedLayoutId) return;
    // Cleared first, so that a layout without Unicode data stops translation instead of going on
    // with the previous layout's tables.
    fUchrData = nullptr;
    KeyboardLayoutRef layout = nullptr;
    const void* data = nullptr;
    if (KLGetKeyboardLayoutWithIdentifier(id, &layout) == noErr &&
        KLGetKeyboardLayoutProperty(layout, kKLuchrData, &data) == noErr)
        fUchrData = static_cast<const UCKeyboardLayout*>(data);
    // Recorded even when no data was found, so the search is not repeated for each key; it runs
    // again when the identifier changes.
    fLoadedLayoutId = id;
}

bool VKeyboardManager::TranslateKeyEvent(const EventRecord* event, UniChar* unit) {
    CatchUp();
    if (!event || !unit) return false;
    // These keys carry the character the caller must keep as it is.
    const uint32_t m = event->message;
    if ((m == 0x5C || m == 0xB4 || m == 0x8000005C || m == 0x800000B4) && event->modifiers == 0)
        return false;
    RefreshLayout();
    if (!fUchrData) return false;
    // Works on a copy: translating a key reads the dead-key state but does not advance it. Only
    // TrackDeadKeys stores a new state.
    uint32_t state = fDeadKeyState;
    UniCharCount length = 0;
    // The Event Manager's keyDown, keyUp and autoKey are 3, 4 and 5, so subtracting keyDown gives
    // the key actions 0, 1 and 2. The modifier byte is shifted down in the same way: shift,
    // 0x0200, is passed as 0x02. Of the units produced, only the first is answered.
    const OSStatus err =
        UCKeyTranslate(fUchrData, static_cast<uint16_t>((m & keyCodeMask) >> 8),
                       static_cast<uint16_t>(event->what - keyDown), (event->modifiers >> 8) & 0xFF,
                       LMGetKbdType(), 0, &state, kKeyTranslateOutputUnits, &length, fOutput);
    // A key that only starts a dead-key sequence gives no unit to answer.
    if (err != noErr || length == 0) return false;
    *unit = fOutput[0];
    return true;
}

bool VKeyboardManager::TrackDeadKeys(const EventRecord* event) {
    CatchUp();
    if (!event || event->what != keyUp || event->when == fLastKeyEvent.when ||
        event->message == fLastKeyEvent.message)
        return false;
    RefreshLayout();
    bool changed = false;
    if (fUchrData) {
        const uint32_t before = fDeadKeyState;
        UniCharCount length = 0;
        // The release is translated as a key-down action and works on the member itself, so the
        // state it leaves is the one the next TranslateKeyEvent starts from.
        UCKeyTranslate(fUchrData, static_cast<uint16_t>((event->message & keyCodeMask) >> 8),
                       kUCKeyActionDown, (event->modifiers >> 8) & 0xFF, LMGetKbdType(), 0,
                       &fDeadKeyState, kKeyTranslateOutputUnits, &length, fOutput);
        changed = fDeadKeyState != before;
    }
    // Stored even when there was no layout data; GetLastKeyEvent answers this event, and zeros
    // before the first one.
    fLastKeyEvent = *event;
    return changed;
}

void VKeyboardManager::GetLastKeyEvent(EventRecord* event) const {
    if (event) *event = fLastKeyEvent;
}

// Needs fSettings to be set, which SelectKeyboardForLanguage has checked. With duplicate codes the
// first entry in the list wins. The entry stays owned by the list.
VKeyboardInfo* VKeyboardManager::FindEntry(int32_t dialectCode) const {
    // Like every table keyed by language, a dialect without an entry takes its language's.
    for (int32_t code : {dialectCode, DefaultSublanguageOf(dialectCode)}) {
        const int32_t count = fSettings->fEntries.GetCount();
        // List positions run from 1 to count.
        for (int32_t i = 1; i <= count; ++i) {
            VKeyboardInfo* entry = fSettings->fEntries.GetItem(i);
            if (entry && entry->GetDialectCode() == code) return entry;
        }
        // The code was already its own default, so a second pass would search for the same value.
        if (DefaultSublanguageOf(dialectCode) == dialectCode) break;
    }
    return nullptr;
}

// A layout that is found is kept in the entry, so later switches skip the search. A failure is not
// kept and is tried again next time. An entry whose mode is neither by name nor by identifier
// gives null.
KeyboardLayoutRef VKeyboardManager::LayoutOfEntry(VKeyboardInfo& entry) const {
    if (entry.GetLayout()) return entry.GetLayout();
    KeyboardLayoutRef layout = nullptr;
    if (entry.GetMappingMode() == kKeyboardMappingByName) {
        VText* name = const_cast<VText*>(entry.GetKeyboardName());
        if (!name) return nullptr;
        const int32_t length = name->GetLength();
        const auto* units = static_cast<const UniChar*>(name->LockBuffer());
        CFStringRef cfName = CFStringCreateWithCharacters(kCFAllocatorDefault, units, length);
        // The string has its own copy of the characters by now, so the buffer need not stay locked
        // during the layout search.
        name->UnlockBuffer();
        if (!cfName) return nullptr;
        if (KLGetKeyboardLayoutWithName(cfName, &layout) != noErr) layout = nullptr;
        CFRelease(cfName);
    } else if (entry.GetMappingMode() == kKeyboardMappingById) {
        if (KLGetKeyboardLayoutWithIdentifier(entry.GetKeyboardId(), &layout) != noErr)
            layout = nullptr;
    }
    if (layout) entry.SetLayout(layout);
    return layout;
}

void VKeyboardManager::SwitchScriptOnly(int32_t languageId) {
    int32_t keyScript = GetScriptManagerVariable(smKeyScript);
    // Both values start from the present state, so a language for which the two calls below write
    // nothing keeps the current script and layout.
    int32_t layoutId = GetScriptVariable(static_cast<int16_t>(keyScript), smScriptKeys);
    LanguageKeyboardLayout(languageId, &layoutId);
    LanguageScript(languageId, &keyScript);
    SetScriptVariable(static_cast<int16_t>(keyScript), smScriptKeys, layoutId);
    SetScriptVariable(smCurrentScript, smScriptKeys, layoutId);
    // Comes last, so that the wanted layout is already recorded for the script when the switch to
    // it happens.
    KeyScript(static_cast<int16_t>(keyScript));
}

// Answers true only when an entry's layout was put in place. If the language is already current
// and force is false, nothing happens. If no entry matches a new language, only the script is
// switched and the answer is false.
bool VKeyboardManager::SelectKeyboardForLanguage(int32_t languageId, bool force) {
    CatchUp();
    if (!fSettings || fSettings->fSwitchingEnabled == 0) return false;
    int32_t id = languageId;
    if (id == kLanguageNotSet) id = DefaultManagerLanguage();
    bool switched = false;
    if (id != fCurrentKeyboardLanguage || force) {
        // Only the search uses the resolved language; id itself is remembered, so a request for
        // the system language stays recorded as that.
        const int32_t wanted = id == kLanguageSystem ? DefaultManagerLanguage() : id;
        if (VKeyboardInfo* entry = FindEntry(wanted)) {
            if (KeyboardLayoutRef layout = LayoutOfEntry(*entry)) {
                int32_t keyScript = GetScriptManagerVariable(smKeyScript);
                int32_t layoutId = GetScriptVariable(static_cast<int16_t>(keyScript), smScriptKeys);
                const void* groupValue = nullptr;
                int32_t group = smRoman;
                if (KLGetKeyboardLayoutProperty(layout, kKLGroupIdentifier, &groupValue) == noErr)
                    group = static_cast<int32_t>(reinterpret_cast<intptr_t>(groupValue));
                LanguageKeyboardLayout(id, &layoutId);
                LanguageScript(id, &keyScript);
                SetScriptVariable(static_cast<int16_t>(keyScript), smScriptKeys, layoutId);
                SetScriptVariable(smCurrentScript, smScriptKeys, layoutId);
                if (group == kKeyboardGroupUnicode) {
                    // In both branches the layout is set after KeyScript, so it is the chosen
                    // layout that stands at the end and not one brought in by the script switch.
                    KLSetCurrentKeyboardLayout(layout);
                    KeyScript(kKeyScriptUnicodeForced);
                    KLSetCurrentKeyboardLayout(layout);
                } else {
                    KeyScript(static_cast<int16_t>(group | smKeyForceKeyScriptMask));
                    KLSetCurrentKeyboardLayout(layout);
                }
                switched = true;
            }
            // Also reached when the entry gives no layout, as with mapping mode 0. The language
            // then counts as handled, the script-only switch below is skipped, and the keyboard
            // stays as it is.
            fCurrentKeyboardLanguage = id;
        }
    }
    if (!switched && id != fCurrentKeyboardLanguage) {
        SwitchScriptOnly(id);
        fCurrentKeyboardLanguage = id;
    }
    return switched;
}

// Calls do not add up: a second one before the first use replaces the language and force of the
// first.
void VKeyboardManager::PutOffSettings(int32_t languageId, bool force) {
    fPutOff = true;
    fPutOffLanguage = languageId;
    fPutOffForce = force;
}

void VKeyboardManager::CatchUp() {
    if (!fPutOff) return;
    // Cleared before the work, because LoadSettings can reach MakeDefaultSettings, and
    // SelectKeyboardForLanguage follows; both call CatchUp and would otherwise start the load
    // again without end.
    fPutOff = false;
    LoadSettings();
    fKeyboardSyncAtStart = fKeyboardSync;
    SelectKeyboardForLanguage(fPutOffLanguage, fPutOffForce);
}

// Replaces the settings object, so a pointer taken earlier from GetSettings is no longer valid.
// The older settings are asked for only when the engine answers the mapping request with an error.
void VKeyboardManager::LoadSettings() {
    delete fSettings;
    fSettings = new VKeyboardSettingsV2;
    if (!fSettings) return;
    Handle record = nullptr;
    if (EngineLoadKeyboardMapping(&record) == noErr) {
        if (!record) return;
        int32_t version = kKeyboardMappingUnreadable;
        const bool live = ReadKeyboardMappingVersion(record, &version);
        if (live) LoadSettingsFromHandle(fSettings, record);
        // The version is still unreadable here when the handle was not live or when the record
        // itself says -1. Either way no entries were read, so the built-in rows are put in and
        // saved.
        if (fSettings->fEntries.IsEmpty() || version == kKeyboardMappingUnreadable)
            MakeDefaultSettings(true);
        fKeyboardSync = fSettings->fKeyboardSync;
        // A handle that is not a live record is not the host's to take back either.
        if (live) EngineDisposeKeyboardMapping(record);
        return;
    }
    VKeyboardSettings* old = EngineLoadKeyboardSettings();
    if (!old) return;
    fSettings->fVersion = old->fVersion;
    fSettings->fSwitchingEnabled = old->fSwitchingEnabled;
    fSettings->fEntries.DeleteAll(false);
    const int32_t count = old->fEntries.GetCount();
    for (int32_t i = 1; i <= count; ++i) {
        const VKeyboardInfo_old* e = old->fEntries.GetItem(i);
        // The new entry takes both names by reference, so one without them cannot be copied and is
        // left out.
        if (!e || !e->GetKeyboardName() || !e->GetDialectName()) continue;
        auto* entry =
            new VKeyboardInfo(*e->GetKeyboardName(), e->GetKeyboardId(), e->GetDialectCode(),
                              *e->GetDialectName(), e->GetMappingMode());
        if (entry) fSettings->fEntries.AddTail(entry);
    }
    if (fSettings->fEntries.IsEmpty()) MakeDefaultSettings(true);
    delete old;
}

// Entries are added to those already in the list. A version of 0 or less changes nothing, whereas
// a good header with an unusable entries block still sets the version, switching and sync values.
void VKeyboardManager::LoadSettingsFromHandle(VKeyboardSettingsV2* settings, Handle record) {
    if (!settings || LiveHandleSize(record) < kKeyboardMappingHeaderSize) return;
    const auto* header = reinterpret_cast<const uint8_t*>(*record);
    const int32_t version = LoadS32Native(header + kKeyboardMappingVersionOffset);
    if (version <= 0) return;
    settings->fVersion = version;
    settings->fSwitchingEnabled = LoadS32Native(header + kKeyboardMappingSwitchingOffset);
    settings->fKeyboardSync = LoadS32Native(header + kKeyboardMappingSyncOffset);
    const int32_t count = LoadS32Native(header + kKeyboardMappingCountOffset);
    const int32_t entrySize = LoadS32Native(header + kKeyboardMappingEntrySizeOffset);
    Handle entries = static_cast<Handle>(
        FromRef32(static_cast<uint32_t>(LoadS32Native(header + kKeyboardMappingEntriesOffset))));
    // The size needed is count times entrySize: 3 entries of 1030 bytes need 3090. The product is
    // taken in 64 bits, since a large count would overflow 32. An entrySize above 1030 is
    // accepted; the extra bytes are stepped over.
    const Size available = LiveHandleSize(entries);
    // Only entries that lie whole inside a live block are read.
    if (available < 0 || count <= 0 || entrySize < kKeyboardMappingEntrySize ||
        static_cast<int64_t>(count) * entrySize > available)
        return;
    // Making entries allocates memory, which can move an unlocked block and leave base pointing at
    // the old place. The state is saved and put back, so a handle that the caller had locked stays
    // locked.
    const SignedByte state = HGetState(entries);
    HLock(entries);
    const auto* base = reinterpret_cast<const uint8_t*>(*entries);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* e = base + static_cast<ptrdiff_t>(i) * entrySize;
        VText keyboardName;
        VText dialectName;
        LoadMappingName(keyboardName, e + kKeyboardMappingKeyboardNameOffset);
        LoadMappingName(dialectName, e + kKeyboardMappingDialectNameOffset);
        auto* entry =
            new VKeyboardInfo(keyboardName, LoadS32Native(e + kKeyboardMappingKeyboardIdOffset),
                              LoadS32Native(e + kKeyboardMappingDialectCodeOffset), dialectName,
                              LoadS16Native(e + kKeyboardMappingModeOffset));
        if (entry) settings->fEntries.AddTail(entry);
    }
    HSetState(entries, state);
}

// The rows go after entries already in the list. When this is called from a load, CatchUp finds
// nothing put off and returns at once.
void VKeyboardManager::MakeDefaultSettings(bool save) {
    CatchUp();
    if (!fSettings) fSettings = new VKeyboardSettingsV2;
    if (!fSettings) return;
    for (const DefaultKeyboardRow& row : kDefaultKeyboardTable) {
        VText keyboardName;
        VText dialectName;
        SetFromMacAscii(keyboardName, row.keyboardName);
        SetFromMacAscii(dialectName, row.dialectName);
        auto* entry = new VKeyboardInfo(keyboardName, row.keyboardId, row.dialectCode, dialectName,
                                        row.mappingMode);
        if (entry) fSettings->fEntries.AddTail(entry);
    }
    if (save) EngineSaveKeyboardSettings(fSettings);
}

// Appends, so the text should be empty on entry. Reading ends at the first zero unit or after 254
// units, at byte 507, and so stays inside the 510 bytes of the name field even when the terminator
// is missing.
void LoadMappingName(VText& text, const uint8_t* p) {
    for (int32_t i = 0; i < kKeyboardMappingNameMaxChars; ++i) {
        const UniChar unit = LoadU16Native(p + 2 * i);
        if (!unit) break;
        text.AppendUniChar(unit);
    }
}

// A null name is stored as an empty one. Bytes after the terminator are left as they were.
void StoreMappingName(uint8_t* p, const VText* name) {
    int32_t n = name ? name->GetLength() : 0;
    if (n > kKeyboardMappingNameMaxChars) n = kKeyboardMappingNameMaxChars;
    if (n < 0) n = 0;
    for (int32_t i = 0; i < n; ++i)
        Store16Native(p + 2 * i, name->GetUniChar(i + 1));
    // With the longest name, 254 units, the terminator takes bytes 508 and 509, the last two of
    // the field.
    Store16Native(p + 2 * n, 0);
}
