// Keyboard layouts: key translation through the current layout's Unicode data, and keyboard
// switching by dialect following the keyboard settings.
#pragma once

#include <kzmac/Events.h>
#include <kzmac/Keyboards.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/VObject.h"
#include "toolbox/system/KeyboardSettings.h"

class VString;
class VText;

// The version of a keyboard-mapping record whose file could not be read.
constexpr int32_t kKeyboardMappingUnreadable = -1;

// The keyboard-mapping record, exchanged with the host (numbers in the processor's byte order):
//   header, 64 bytes: version (4, -1 when the file could not be read), switching enabled (4),
//   keyboard sync (4), entry count (4), entry size (4, always 1030), the entries block as a
//   32-bit handle reference (4, 0 for none), then zeros.
//   entry, 1030 bytes: keyboard name, 255 UTF-16 units NUL-ended (at most 254 characters)
//   at 0; keyboard id (4) at 510; dialect code (4) at 514; dialect name, 255 units NUL-ended,
//   at 518; mapping mode (2: 0 none, 1 by name, 2 by identifier) at 1028.
// Rules: the entries block holds count × entry size bytes; a header without entries has count
// 0 and no block; both names always hold their NUL within the 255 units.
constexpr int32_t kKeyboardMappingHeaderSize = 64;
constexpr int32_t kKeyboardMappingVersionOffset = 0;
constexpr int32_t kKeyboardMappingSwitchingOffset = 4;
constexpr int32_t kKeyboardMappingSyncOffset = 8;
constexpr int32_t kKeyboardMappingCountOffset = 12;
constexpr int32_t kKeyboardMappingEntrySizeOffset = 16;
constexpr int32_t kKeyboardMappingEntriesOffset = 20; // 32-bit handle reference
// An entry: two names of 255 UTF-16 units around the two numbers, then the mode.
constexpr int32_t kKeyboardMappingEntrySize = 1030;
constexpr int32_t kKeyboardMappingNameUnits = 255;
constexpr int32_t kKeyboardMappingNameMaxChars = 254;
constexpr int32_t kKeyboardMappingKeyboardNameOffset = 0;
constexpr int32_t kKeyboardMappingKeyboardIdOffset = 510;
constexpr int32_t kKeyboardMappingDialectCodeOffset = 514;
constexpr int32_t kKeyboardMappingDialectNameOffset = 518;
constexpr int32_t kKeyboardMappingModeOffset = 1028;

// The record's fields are in the host's order, at any alignment (LoadS32Native and the like
// of "toolbox/core/StoredFields.h"). An entry's name: NUL-ended UTF-16 of at most
// kKeyboardMappingNameMaxChars units; a longer text is cut.
void LoadMappingName(VText& text, const uint8_t* p);
void StoreMappingName(uint8_t* p, const VText* name);

// The layout identifier taken while the Japanese input script is active.
constexpr int32_t kJapaneseKeyboardLayoutId = 16384;
constexpr int16_t kKeyboardGroupUnicode = 126;
constexpr int16_t kKeyScriptUnicodeForced = 254;
constexpr int32_t kKeyTranslateOutputUnits = 16;

// One row of the built-in dialect table.
struct DefaultKeyboardRow {
    const char* dialectName;
    int32_t dialectCode;
    const char* keyboardName; // Mac character set
    int32_t keyboardId;
    int16_t mappingMode;
};
constexpr int32_t kDefaultKeyboardRowCount = 105;
extern const DefaultKeyboardRow kDefaultKeyboardTable[kDefaultKeyboardRowCount];

// The process's registry of the settings objects that exist now, of both kinds, which
// FromLiveAddress asks; part of the entry kSystemSettings of the process-wide table. Forgetting
// an object leaves it as it is and refuses its address from then on. kept (may be null) is the
// one the international services' keyboard manager holds, which stays known.
void ForgetLiveKeyboardSettingsBut(const VKeyboardSettingsV2* kept);
// Whether no settings object is known but kept (may be null).
bool OnlyLiveKeyboardSettingsAre(const VKeyboardSettingsV2* kept);

class VKeyboardManager : public VObject {
public:
    VKeyboardManager();
    ~VKeyboardManager() override;
    VKeyboardManager(const VKeyboardManager&) = delete;
    VKeyboardManager& operator=(const VKeyboardManager&) = delete;

    // False when the caller should keep the event's own character.
    bool TranslateKeyEvent(const EventRecord* event, UniChar* unit);
    // True when the dead-key state changed.
    bool TrackDeadKeys(const EventRecord* event);
    // languageId -2 stands for the default manager's language; true when a layout was
    // switched to.
    bool SelectKeyboardForLanguage(int32_t languageId, bool force);

    void LoadSettings();
    void LoadSettingsFromHandle(VKeyboardSettingsV2* settings, Handle record);
    void MakeDefaultSettings(bool save);
    // LoadSettings, then SelectKeyboardForLanguage(languageId, force), put off until the
    // manager is first used: reading the keyboard-mapping file is most of a short run's
    // start-up, and a run that never takes a key (a check or compaction from the command line)
    // never needs it. Every call below, and the key-code translation that reads the current
    // layout, first does what was put off (CatchUp); the settings, the layout and what the
    // first use finds are then those a load at start-up would have given.
    void PutOffSettings(int32_t languageId, bool force);
    // Does the load and switch that PutOffSettings put off, once; nothing when none is.
    void CatchUp();
    // True while the load is put off.
    bool SettingsPutOff() const { return fPutOff; }
    // The keyboard synchronisation that the put-off load found, doing the load first when it is
    // still put off: what an object made while the load was put off would have taken from a
    // load at start-up, whatever changed the setting since.
    int32_t GetKeyboardSyncAtStart() {
        CatchUp();
        return fKeyboardSyncAtStart;
    }

    void GetLastKeyEvent(EventRecord* event) const;
    int32_t GetKeyboardSync() const {
        const_cast<VKeyboardManager*>(this)->CatchUp();
        return fKeyboardSync;
    }
    int32_t GetCurrentKeyboardLanguage() const {
        const_cast<VKeyboardManager*>(this)->CatchUp();
        return fCurrentKeyboardLanguage;
    }
    VKeyboardSettingsV2* GetSettings() const {
        const_cast<VKeyboardManager*>(this)->CatchUp();
        return fSettings;
    }
    // The settings as they are, without the load that GetSettings catches up on.
    const VKeyboardSettingsV2* HeldSettings() const { return fSettings; }

private:
    // The layout data of fLoadedLayoutId (the text service script's keys when the manager was
    // made), looked up at the first key translation rather than when the manager is made, so
    // that a run that translates no key never builds the key layouts; RefreshLayout does it
    // first.
    void LookUpLoadedLayout();
    void RefreshLayout();
    void SwitchScriptOnly(int32_t languageId);
    VKeyboardInfo* FindEntry(int32_t dialectCode) const;
    KeyboardLayoutRef LayoutOfEntry(VKeyboardInfo& entry) const;

    bool fLayoutLookedUp = false;
    int16_t fTextServiceScript = 0;
    int32_t fLoadedLayoutId = 0;
    uint32_t fDeadKeyState = 0;
    const UCKeyboardLayout* fUchrData = nullptr;
    UniChar fOutput[kKeyTranslateOutputUnits] = {};
    int32_t fKeyboardSync = kKeyboardSyncNotSet;
    int32_t fCurrentKeyboardLanguage = 0;
    VKeyboardSettingsV2* fSettings = nullptr;
    EventRecord fLastKeyEvent = {};
    // What PutOffSettings put off: the language to switch the keyboard for once the settings
    // are loaded, and whether the switch is forced.
    bool fPutOff = false;
    int32_t fPutOffLanguage = 0;
    bool fPutOffForce = false;
    int32_t fKeyboardSyncAtStart = kKeyboardSyncNotSet;
};

// The version of a live keyboard-mapping record, or false when the handle is not one.
bool ReadKeyboardMappingVersion(Handle record, int32_t* version);
