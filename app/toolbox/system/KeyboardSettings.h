// The keyboard settings: which keyboard each dialect switches to, in the current form and in the
// older one a host builds from the keyboard-mapping file. Each kind is known by the addresses of
// its live objects, so that an address handed over by the host is checked before it is used.
// VKeyboardManager.cpp, which keeps those live sets, defines them.
#pragma once

#include <kzmac/Keyboards.h>

#include <cstdint>

#include "toolbox/core/VArrayList.h"
#include "toolbox/core/VObject.h"

class VString;
class VText;

enum : int16_t {
    kKeyboardMappingNone = 0,
    kKeyboardMappingByName = 1,
    kKeyboardMappingById = 2,
};

constexpr int32_t kKeyboardSettingsVersion = 2;
constexpr int32_t kKeyboardSyncNotSet = -1;

class VKeyboardInfo : public VObject {
public:
    VKeyboardInfo(const VString& keyboardName, int32_t keyboardId, int32_t dialectCode,
                  const VString& dialectName, int16_t mappingMode);
    ~VKeyboardInfo() override;
    VKeyboardInfo(const VKeyboardInfo&) = delete;
    VKeyboardInfo& operator=(const VKeyboardInfo&) = delete;

    // Null only when memory ran out while the entry was made.
    const VText* GetKeyboardName() const { return fKeyboardName; }
    int32_t GetKeyboardId() const { return fKeyboardId; }
    int32_t GetDialectCode() const { return fDialectCode; }
    const VText* GetDialectName() const { return fDialectName; }
    int16_t GetMappingMode() const { return fMappingMode; }
    KeyboardLayoutRef GetLayout() const { return fLayout; }
    void SetLayout(KeyboardLayoutRef layout) { fLayout = layout; }

private:
    VText* fKeyboardName;
    int32_t fKeyboardId;
    int32_t fDialectCode;
    VText* fDialectName;
    int16_t fMappingMode;
    KeyboardLayoutRef fLayout = nullptr;
};

class VKeyboardInfo_old : public VObject {
public:
    VKeyboardInfo_old(const VString& keyboardName, int32_t keyboardId, int32_t dialectCode,
                      const VString& dialectName, int16_t mappingMode);
    ~VKeyboardInfo_old() override;
    VKeyboardInfo_old(const VKeyboardInfo_old&) = delete;
    VKeyboardInfo_old& operator=(const VKeyboardInfo_old&) = delete;

    const VText* GetKeyboardName() const { return fKeyboardName; }
    int32_t GetKeyboardId() const { return fKeyboardId; }
    int32_t GetDialectCode() const { return fDialectCode; }
    const VText* GetDialectName() const { return fDialectName; }
    int16_t GetMappingMode() const { return fMappingMode; }

private:
    VText* fKeyboardName;
    int32_t fKeyboardId;
    int32_t fDialectCode;
    VText* fDialectName;
    int16_t fMappingMode;
    KeyboardLayoutRef fLayout = nullptr;
};

class VKeyboardSettingsV2 : public VObject {
public:
    VKeyboardSettingsV2();
    ~VKeyboardSettingsV2() override;
    VKeyboardSettingsV2(const VKeyboardSettingsV2&) = delete;
    VKeyboardSettingsV2& operator=(const VKeyboardSettingsV2&) = delete;

    // The address as a settings object when it is one that exists now; otherwise null.
    static VKeyboardSettingsV2* FromLiveAddress(const void* address);

    int32_t fVersion = kKeyboardSettingsVersion;
    int32_t fSwitchingEnabled = 1;
    int32_t fKeyboardSync = kKeyboardSyncNotSet;
    VArrayListPtrOf<VKeyboardInfo*> fEntries;
};

// The older settings, as a host builds them from the keyboard-mapping file.
class VKeyboardSettings : public VObject {
public:
    VKeyboardSettings();
    ~VKeyboardSettings() override;
    VKeyboardSettings(const VKeyboardSettings&) = delete;
    VKeyboardSettings& operator=(const VKeyboardSettings&) = delete;

    // The address as a settings object when it is one that exists now; otherwise null.
    static VKeyboardSettings* FromLiveAddress(const void* address);

    int32_t fVersion = kKeyboardSettingsVersion;
    int32_t fSwitchingEnabled = 1;
    VArrayListPtrOf<VKeyboardInfo_old*> fEntries;
};
