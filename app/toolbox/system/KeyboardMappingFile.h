// The keyboard-mapping file of the extensions folder: per dialect, the keyboard layout the
// application switches to, read and written for the keyboard manager through the host.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "KzPluginTypes.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VXmlPrefs.h"

constexpr char kKeyboardMappingFileName[] = "KeyboardMapping.xml";
constexpr OSType kKeyboardMappingFileKind = 0x4B584D4C; // 'KXML'
constexpr OSType kKeyboardMappingFileCreator = 0;

constexpr char kKeyboardMappingRootPath[] = "/KeyboardMapping";
constexpr char kKeyboardMappingVersionPath[] = "/KeyboardMapping/Version";
constexpr char kKeyboardMappingSwitchingPath[] = "/KeyboardMapping/Enable_Keyboard_Switching";
constexpr char kKeyboardMappingSyncPath[] = "/KeyboardMapping/KeyBoardSync";
constexpr char kKeyboardMappingListPath[] = "/KeyboardMapping/Mapping";
constexpr char kKeyboardMappingElement[] = "Keyboard";
constexpr char kForceDialectElement[] = "ForceDialect";

constexpr int32_t kKeyboardMappingFieldCount = 5;
// The file exists but does not read as a document: it is left as it is.
constexpr int16_t kErrKeyboardMappingUnreadable = 1;
// The longest number text of a DialectCode or KeyboardID that is converted.
constexpr int32_t kKeyboardMappingNumberChars = 14;

// Field numbers of a "Keyboard" element, in the order its children are written.
enum : int32_t {
    kKeyboardFieldDialectCode = 1,
    kKeyboardFieldDialectName = 2,
    kKeyboardFieldMappingMode = 3,
    kKeyboardFieldKeyboardId = 4,
    kKeyboardFieldKeyboardName = 5,
};

// One "Keyboard" element of the file.
class VXmlKeyboardMapping : public VXmlComplexNode {
public:
    VXmlKeyboardMapping();
    ~VXmlKeyboardMapping() override;
    VXmlKeyboardMapping(const VXmlKeyboardMapping&) = delete;
    VXmlKeyboardMapping& operator=(const VXmlKeyboardMapping&) = delete;

    VXmlComplexNode* Clone() const override;
    // Numbers outside 1 to 5 leave the string as it was.
    void GetFieldName(int32_t field, VString& name) const override;
    void GetFieldValue(int32_t field, VString& value) const override;
    void SetFieldValue(int32_t field, const VString& value) override;

    // Null only when memory ran out while the record was made.
    const VText* GetKeyboardName() const { return fKeyboardName; }
    const VText* GetDialectName() const { return fDialectName; }
    int32_t GetKeyboardId() const { return fKeyboardId; }
    int32_t GetDialectCode() const { return fDialectCode; }
    int16_t GetMappingMode() const { return fMappingMode; }

    void SetKeyboardName(const VString& name);
    void SetDialectName(const VString& name);
    void SetKeyboardId(int32_t id) { fKeyboardId = id; }
    void SetDialectCode(int32_t code) { fDialectCode = code; }
    void SetMappingMode(int16_t mode) { fMappingMode = mode; }

private:
    VText* fKeyboardName;
    int32_t fKeyboardId = 0;
    int32_t fDialectCode = 0;
    VText* fDialectName;
    int16_t fMappingMode = 0;
};

// The language id that "ForceDialect", a child of the file's root, names, or kLanguageNotSet.
// Needs neither the memory manager nor the international services: start-up asks it before
// either exists.
int32_t GetForcedDialect();

// The file read into a new keyboard-mapping record (its layout in VKeyboardManager.h). A missing
// or unreadable file gives a record of version -1 without entries; null only when memory runs
// out, so that nothing is rewritten from a half-read file.
Handle ReadKeyboardMappingFile();

// The host's services behind the keyboard requests; every answer is left in the block.
// Disposes of the record in fHandle; only records that ReadKeyboardMappingFile made and that
// are not yet disposed of are taken.
void DisposeKeyboardMappingRecord(EngineBlock* block);
// fHandle receives a new settings object of the older format (owned by the caller), or null
// when memory runs out.
void LoadOldKeyboardSettings(EngineBlock* block);
// Writes the live settings object in fHandle to the file; fError is the save's result code.
void SaveKeyboardSettingsFile(EngineBlock* block);
