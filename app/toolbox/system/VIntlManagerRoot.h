// The international root: the per-language managers, the per-class converters, Unicode
// composition and the keyboard manager, and the global language questions.
#pragma once

#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>
#include <kzmac/TextEncodingConverter.h>

#include <cstdint>
#include <map>

#include "toolbox/core/VObject.h"
#include "toolbox/system/CharsetTables.h"
#include "toolbox/system/VIntlMgr.h"
#include "toolbox/system/VKeyboardManager.h"

class VIntlConverterData;

// Script Manager variable that InitKeyboards sets to 1.
constexpr int16_t kScriptManagerKeyboardsVariable = -7;

#pragma pack(push, 2)
// What the host service of a class's tables fills. The tables may lie in a mapped file, so
// the four table addresses are pointer-sized.
struct ConverterTablesRecord {
    uint8_t fMapped;
    uint8_t fPad;
    const uint8_t* fMacToUnicode;
    const uint8_t* fUnicodeToMac;
    const uint8_t* fUnicodeToAnsi;
    const uint8_t* fAnsiToUnicode;
};
#pragma pack(pop)
static_assert(sizeof(ConverterTablesRecord) == 2 + 4 * sizeof(void*), "tables record size");

// A byte length and the 32-bit reference of the handle of UTF-16 text.
struct CompositionRecord {
    int32_t fLength;
    uint32_t fText;
};
static_assert(sizeof(CompositionRecord) == 8, "composition record size");

class VIntlManagerRoot : public VObject, public IIntlLanguageSource {
public:
    // The forced language id, or kLanguageNotSet.
    explicit VIntlManagerRoot(int32_t forcedLanguage);
    ~VIntlManagerRoot() override;
    VIntlManagerRoot(const VIntlManagerRoot&) = delete;
    VIntlManagerRoot& operator=(const VIntlManagerRoot&) = delete;

    // One more reference for the caller; negative ids stand for 0. Null only when memory
    // runs out.
    VIntlMgr* GetIntlMgr(int32_t languageId);
    // One more reference for the caller, or null for a class outside 0 to 16.
    VIntlConverterData* GetConverter(CharsetClass charsetClass) override;
    // Gives back one reference taken with GetConverter; the root's own one stays.
    void ReleaseConverter(CharsetClass charsetClass);
    // Takes a converter reference that stays with the caller until ReleaseConverter.
    bool GetConverterTables(CharsetClass charsetClass, ConverterTablesRecord* record);

    bool SetCurrentLanguage(int32_t languageId, bool force);
    VIntlMgr* GetCurrentIntlMgr();
    void InitKeyboards();

    // Answers the new length in bytes.
    int32_t ComposeUnicode(UniChar* buffer, int32_t byteLength);
    void ComposeUnicodeHandle(CompositionRecord* record);

    bool TranslateKeyEvent(const EventRecord* event, UniChar* unit);
    bool TrackDeadKeys(const EventRecord* event);
    void GetLastKeyEvent(EventRecord* event) const;
    // The built-in dialect table and its size in bytes.
    static int32_t GetDefaultKeyboardTable(const DefaultKeyboardRow** table);

    VKeyboardManager& GetKeyboardManager() { return fKeyboardManager; }
    bool IsDoubleByteSystem() const { return fDoubleByteSystem != 0; }
    int32_t GetApplicationLanguage() const { return fApplicationLanguage; }

    int32_t ResolveLanguage(int32_t languageId) override;
    bool LanguageScript(int32_t languageId, int32_t* script) override;
    int32_t MacLanguageForLanguage(int32_t languageId) override;

private:
    // Makes the language's manager the current one (the old one released).
    void UseManagerOf(int32_t languageId);
    VIntlMgr* NewManager(int32_t languageId, int32_t fallbackLanguage);

    std::map<int32_t, VIntlMgr*> fManagers;
    VIntlMgr* fDefaultManager = nullptr;
    VIntlMgr* fCurrentManager = nullptr;
    VKeyboardManager fKeyboardManager;
    uint8_t fDoubleByteSystem = 0;
    int32_t fApplicationLanguage = kLanguageNotSet;
    VIntlConverterData* fConverters[kCharsetClassCount] = {};
    UnicodeToTextInfo fComposer = nullptr;
};

// The one root; null before CreateIntlManagerRoot and after DisposeIntlManagerRoot.
extern VIntlManagerRoot* gIntlManagerRoot;

VIntlMgr* CreateIntlManagerRoot(int32_t forcedLanguage);
void DisposeIntlManagerRoot();
// One more reference for the caller, or null without a root.
VIntlMgr* GetIntlMgrForLanguage(int32_t languageId);
bool IsRightToLeftLanguage(int32_t languageId);
bool IsComplexScriptLanguage(int32_t languageId);
bool IsDoubleByteLanguage(int32_t languageId);
