/*
 * Owns the managers for each language and the converters for each character-set class, makes them
 * on first request and shares them by reference count. The root keeps a reference of its own to
 * what it stores, and the getters add one for the caller to release. The keyboard calls pass
 * through to fKeyboardManager. CreateIntlManagerRoot sets up the single root, the default manager
 * and the string services, and DisposeIntlManagerRoot takes them down in the opposite order. The
 * language questions at the end borrow a manager for the length of one call.
 */
#include "toolbox/system/VIntlManagerRoot.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Script.h>

#include <new>

#include "toolbox/core/Ref32.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VStringServices.h"
#include "toolbox/system/IntlLanguages.h"
#include "toolbox/system/IntlStringServices.h"
#include "toolbox/system/VIntlConverterData.h"

VIntlManagerRoot* gIntlManagerRoot = nullptr;

VIntlManagerRoot::VIntlManagerRoot(int32_t forcedLanguage) {
    // Set first, so that code reached from the rest of the constructor can find the root.
    // CreateIntlManagerRoot also relies on it, since it does not keep the result of new.
    gIntlManagerRoot = this;

    const UnicodeMapping composition{
        CreateTextEncoding(kTextEncodingUnicodeDefault, kTextEncodingDefaultVariant,
                           kUnicode16BitFormat),
        CreateTextEncoding(kTextEncodingUnicodeDefault, kUnicodeCanonicalCompVariant,
                           kUnicode16BitFormat),
        kUnicodeUseLatestMapping};
    // Without a composer the root still works; ComposeUnicode then answers the length it was
    // given.
    if (CreateUnicodeToTextInfo(&composition, &fComposer) != noErr) fComposer = nullptr;

    KeyScript(smKeyEnableKybds);
    if (forcedLanguage > 0) {
        // Both values start from the current settings, so a look-up that leaves one untouched
        // writes back what was in force.
        int32_t keyScript = GetScriptManagerVariable(smKeyScript);
        int32_t layout = GetScriptVariable(static_cast<int16_t>(keyScript), smScriptKeys);
        LanguageKeyboardLayout(forcedLanguage, &layout);
        ::LanguageScript(forcedLanguage, &keyScript);
        // The layout is stored for the scripts before KeyScript switches, so the switch finds the
        // language's layout in place.
        SetScriptVariable(static_cast<int16_t>(keyScript), smScriptKeys, layout);
        SetScriptVariable(smCurrentScript, smScriptKeys, layout);
        KeyScript(static_cast<int16_t>(keyScript));
    }

    const int32_t flags = GetScriptVariable(GetSystemScript(), smScriptFlags);
    fDoubleByteSystem = (flags & smsfSingByteMask) ? 0 : 1;
    fApplicationLanguage = LanguageForScript(GetApplicationScript());

    // The default manager is made for the forced language but registered under kLanguageSystem, so
    // a later request for the system language gets the forced one.
    fDefaultManager = NewManager(forcedLanguage, kLanguageUSEnglish);
    if (fDefaultManager) {
        try {
            fManagers.emplace(kLanguageSystem, fDefaultManager);
            // The second reference, for the map; the first belongs to fDefaultManager. It follows
            // emplace so that a failed insertion leaves no extra count.
            fDefaultManager->Retain();
        } catch (const std::bad_alloc&) {
            // Unregistered, language 0 is made anew on request.
        }
    }
}

// Gives back only the root's own references, so an object that a caller still holds outlives the
// root. The default manager is released twice, once for fDefaultManager and once for the map, and
// once more if it is current.
VIntlManagerRoot::~VIntlManagerRoot() {
    for (VIntlConverterData*& converter : fConverters) {
        if (converter) converter->Release();
        converter = nullptr;
    }
    if (fCurrentManager) fCurrentManager->Release();
    fCurrentManager = nullptr;
    if (fDefaultManager) fDefaultManager->Release();
    fDefaultManager = nullptr;
    for (auto& [language, manager] : fManagers)
        if (manager) manager->Release();
    fManagers.clear();
    if (fComposer) DisposeUnicodeToTextInfo(&fComposer);
    if (gIntlManagerRoot == this) gIntlManagerRoot = nullptr;
}

VIntlMgr* VIntlManagerRoot::NewManager(int32_t languageId, int32_t fallbackLanguage) {
    auto* manager = new VIntlMgr;
    if (!manager) return nullptr;
    // Only missing tables lead to a second Init with the fallback language. The result of that one
    // is not passed on, so a non-null manager does not prove that its tables were found.
    if (manager->Init(languageId, *this) == kErrIntlTablesMissing)
        manager->Init(fallbackLanguage, *this);
    return manager;
}

// The caller must release the result. A manager that fell back to another language is still stored
// under the language asked for, so later requests get it without a new attempt.
VIntlMgr* VIntlManagerRoot::GetIntlMgr(int32_t languageId) {
    if (languageId < 0) languageId = kLanguageSystem;
    auto found = fManagers.find(languageId);
    if (found != fManagers.end()) {
        found->second->Retain();
        return found->second;
    }
    VIntlMgr* manager = NewManager(languageId, fDefaultManager ? fDefaultManager->GetLanguage()
                                                               : kLanguageUSEnglish);
    if (!manager) return nullptr;
    try {
        fManagers.emplace(languageId, manager);
    } catch (const std::bad_alloc&) {
        return manager; // the caller holds the only reference
    }
    // A new manager starts with one reference, which goes to the map or the caller; this makes it
    // 2, one for each.
    manager->Retain();
    return manager;
}

VIntlConverterData* VIntlManagerRoot::GetConverter(CharsetClass charsetClass) {
    if (charsetClass < 0 || charsetClass >= kCharsetClassCount) return nullptr;
    VIntlConverterData*& slot = fConverters[charsetClass];
    // The reference from creation stays with the slot, so after the first request the count is 2:
    // the root's and the caller's.
    if (!slot) slot = new VIntlConverterData(charsetClass);
    if (!slot) return nullptr;
    slot->Retain();
    return slot;
}

void VIntlManagerRoot::ReleaseConverter(CharsetClass charsetClass) {
    if (charsetClass < 0 || charsetClass >= kCharsetClassCount) return;
    VIntlConverterData* converter = fConverters[charsetClass];
    // A release beyond the references handed out must not take the root's own.
    if (converter && converter->GetRefCount() > 1) converter->Release();
}

// A true answer leaves the reference from GetConverter standing, to be given back with
// ReleaseConverter for the same class. The table pointers belong to the converter and must not be
// freed.
bool VIntlManagerRoot::GetConverterTables(CharsetClass charsetClass,
                                          ConverterTablesRecord* record) {
    if (!record) return false;
    VIntlConverterData* converter = GetConverter(charsetClass);
    if (!converter) return false;
    record->fMapped = converter->IsMapped() ? 1 : 0;
    record->fPad = 0;
    record->fMacToUnicode = converter->GetTable(ConverterTable::MacToUni);
    record->fUnicodeToMac = converter->GetTable(ConverterTable::UniToMac);
    record->fUnicodeToAnsi = converter->GetTable(ConverterTable::UniToAnsi);
    record->fAnsiToUnicode = converter->GetTable(ConverterTable::AnsiToUni);
    return true;
}

void VIntlManagerRoot::UseManagerOf(int32_t languageId) {
    // The new manager is fetched before the old one is released, so choosing the same language
    // again cannot drop its last reference. The reference from GetIntlMgr becomes the root's.
    VIntlMgr* manager = GetIntlMgr(languageId);
    if (fCurrentManager) fCurrentManager->Release();
    fCurrentManager = manager;
}

// The answer concerns the keyboard only; the current manager has changed even when it is false.
bool VIntlManagerRoot::SetCurrentLanguage(int32_t languageId, bool force) {
    UseManagerOf(languageId);
    return fKeyboardManager.SelectKeyboardForLanguage(languageId, force);
}

VIntlMgr* VIntlManagerRoot::GetCurrentIntlMgr() {
    if (fCurrentManager) fCurrentManager->Retain();
    return fCurrentManager;
}

void VIntlManagerRoot::InitKeyboards() {
    SetScriptManagerVariable(kScriptManagerKeyboardsVariable, 1);
    // The current language as SetCurrentLanguage sets it; the keyboard settings are read, and
    // the keyboard switched for the language, when keys or the settings are first needed.
    UseManagerOf(kLanguageSystem);
    fKeyboardManager.PutOffSettings(kLanguageSystem, false);
}

// Lengths are in bytes, not units. An "e" followed by U+0301 is 4 bytes and composes to U+00E9, so
// the buffer gets 2 bytes and the answer is 2. Each failure answers byteLength and leaves the
// buffer as it was.
int32_t VIntlManagerRoot::ComposeUnicode(UniChar* buffer, int32_t byteLength) {
    if (byteLength == 0) return 0;
    if (!buffer || byteLength < 0 || !fComposer) return byteLength;
    char* output = gMemoryMgr ? gMemoryMgr->NewPtr(byteLength) : NewPtr(byteLength);
    if (!output) return byteLength;
    ByteCount read = 0;
    ByteCount written = 0;
    int32_t answer = byteLength;
    const OSStatus err = ConvertFromUnicodeToText(
        fComposer, static_cast<ByteCount>(byteLength), buffer, 0, 0, nullptr, nullptr, nullptr,
        static_cast<ByteCount>(byteLength), &read, &written, output);
    // An equal length is taken as nothing composed, and the buffer is not rewritten.
    if (err == noErr && written != static_cast<ByteCount>(byteLength) &&
        written <= static_cast<ByteCount>(byteLength)) {
        BlockMoveData(output, buffer, static_cast<Size>(written));
        answer = static_cast<int32_t>(written);
    }
    if (gMemoryMgr)
        gMemoryMgr->DisposePtr(output);
    else
        DisposePtr(output);
    return answer;
}

void VIntlManagerRoot::ComposeUnicodeHandle(CompositionRecord* record) {
    if (!record) return;
    Handle text = static_cast<Handle>(FromRef32(record->fText));
    if (!text) return;
    const Size size = GetHandleSize(text);
    // A length beyond the handle's bytes, or a handle that is not live, is left alone.
    if (MemError() != noErr || !*text || record->fLength < 0 || record->fLength > size) return;
    // ComposeUnicode allocates memory, which can move an unlocked block and leave the pointer into
    // it stale. The saved state is put back afterwards, so a handle that came in locked stays
    // locked.
    const SignedByte state = HGetState(text);
    HLock(text);
    const int32_t length = ComposeUnicode(reinterpret_cast<UniChar*>(*text), record->fLength);
    HSetState(text, state);
    if (length == record->fLength) return;
    SetHandleSize(text, length);
    if (MemError() == noErr) record->fLength = length;
}

bool VIntlManagerRoot::TranslateKeyEvent(const EventRecord* event, UniChar* unit) {
    return fKeyboardManager.TranslateKeyEvent(event, unit);
}

bool VIntlManagerRoot::TrackDeadKeys(const EventRecord* event) {
    return fKeyboardManager.TrackDeadKeys(event);
}

void VIntlManagerRoot::GetLastKeyEvent(EventRecord* event) const {
    fKeyboardManager.GetLastKeyEvent(event);
}

// Answers the table's size in bytes, not its rows; table may be null when only the size is wanted.
int32_t VIntlManagerRoot::GetDefaultKeyboardTable(const DefaultKeyboardRow** table) {
    if (table) *table = kDefaultKeyboardTable;
    return static_cast<int32_t>(sizeof kDefaultKeyboardTable);
}

int32_t VIntlManagerRoot::ResolveLanguage(int32_t languageId) {
    return ResolveLanguageId(languageId);
}

bool VIntlManagerRoot::LanguageScript(int32_t languageId, int32_t* script) {
    return ::LanguageScript(languageId, script);
}

int32_t VIntlManagerRoot::MacLanguageForLanguage(int32_t languageId) {
    // Preset, so a look-up that stores nothing answers kMacLanguageUnknown.
    int32_t code = kMacLanguageUnknown;
    ::MacLanguageForLanguage(languageId, &code);
    return code;
}

namespace {

// The strings reach the managers through these while the root exists.
VIntlStringServices gRootStringServices(GetIntlMgrForLanguage);

} // namespace

VIntlMgr* CreateIntlManagerRoot(int32_t forcedLanguage) {
    // forcedLanguage counts only when there is no root yet; a later call keeps the existing root
    // and renews the default manager.
    if (!gIntlManagerRoot) new VIntlManagerRoot(forcedLanguage);
    VIntlMgr* manager = gIntlManagerRoot ? gIntlManagerRoot->GetIntlMgr(kLanguageSystem) : nullptr;
    if (gDefaultIntlMgr) gDefaultIntlMgr->Release();
    gDefaultIntlMgr = manager;
    if (gDefaultIntlMgr) SetStringServices(&gRootStringServices);
    // The reference belongs to gDefaultIntlMgr; a caller who keeps the pointer must retain it.
    return gDefaultIntlMgr;
}

void DisposeIntlManagerRoot() {
    // The strings are cut off first, so none asks for a manager while the root is going away.
    // Services installed by someone else are left in place.
    if (GetStringServices() == &gRootStringServices) SetStringServices(nullptr);
    if (gDefaultIntlMgr) gDefaultIntlMgr->Release();
    gDefaultIntlMgr = nullptr;
    delete gIntlManagerRoot;
    gIntlManagerRoot = nullptr;
}

VIntlMgr* GetIntlMgrForLanguage(int32_t languageId) {
    return gIntlManagerRoot ? gIntlManagerRoot->GetIntlMgr(languageId) : nullptr;
}

namespace {

// Releases the manager that GetIntlMgrForLanguage retained, after fn has its answer. Without a
// root or manager the answer is false, so fn must not keep the reference it is given.
template <typename Fn> bool AskManager(int32_t languageId, Fn&& fn) {
    VIntlMgr* manager = GetIntlMgrForLanguage(languageId);
    if (!manager) return false;
    const bool answer = fn(*manager);
    manager->Release();
    return answer;
}

} // namespace

bool IsRightToLeftLanguage(int32_t languageId) {
    return AskManager(languageId, [](VIntlMgr& m) { return m.IsRightToLeft(); });
}

bool IsComplexScriptLanguage(int32_t languageId) {
    return AskManager(languageId, [](VIntlMgr& m) { return m.IsComplexScript(); });
}

bool IsDoubleByteLanguage(int32_t languageId) {
    return AskManager(languageId, [](VIntlMgr& m) {
        // A manager without converter data counts as not double-byte.
        return m.GetConverterData() && m.GetConverterData()->GetKind() == kTableKindDoubleByte;
    });
}
