#include "language/Modules.h"

#include <kzmac/MacMemory.h>

#include <cstring>

#include "dbfiles/DbFilesServices.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "language/ModuleKeys.h"
#include "language/RuntimeErrors.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VArray.h"
#include "toolbox/core/VStream.h"

namespace {

// The open structure's module manager and the list of the methods its module may use.
struct ModulesState {
    ModuleMgr* currentModuleMgr = nullptr;
    VArrayListOf<short>* accessibleMethodList = nullptr;
    int16_t accessibleMethodCount = 0;
};
ModulesState gModules;

// The types of the ten object lists, in list order; the tenth list serves two.
constexpr ResType kListTypes[kModuleObjectListCount] = {
    0x43434B7A, // 'CCKz' methods
    0x464F4B7A, // 'FOKz'
    0x46494B7A, // 'FIKz' table definitions
    0x23474D4F, // '#GMO'
    0x42414B7A, // 'BAKz'
    0x4D454E34, // 'MEN4' menus
    0x4C697374, // 'List'
    0x50494354, // 'PICT'
    0x53544B7A, // 'STKz'
    0x5374796C, // 'Styl'
};
constexpr ResType kSecondStyleType = 0x53746C78; // 'Stlx'

constexpr int32_t kUtf16CharSet = 2;

// The number two characters of a string give the module key.
uint32_t KeyPart(const VString& s) {
    const int32_t length = s.GetLength();
    const uint32_t c1 = length >= 1 ? s.GetUniChar(1) : 0;
    const uint32_t c2 = length >= 2 ? s.GetUniChar(2) : 0;
    return (c2 & 0xFF) << 24 | (c2 >> 8) << 16 | (c1 & 0xFF) << 8 | (c1 >> 8);
}

int32_t BytesLeft(VHandleStream& stream) {
    return stream.GetSize() - stream.GetPos();
}

// Detaches a resource's memory copy from the pseudo resource file that holds it and frees it.
// A handle no file holds is not ours to free, and a copy with changes not yet written stays
// with its file: freeing it would lose them.
void ReleaseResourceCopy(Handle data) {
    if (!data) return;
    CPseudoResFile* file = FindPseudoResOwner(data);
    int16_t typeIndex = 0, entryIndex = 0;
    PseudoResMapEntry entry{};
    if (!file || !file->FindEntryByHandle(data, &typeIndex, &entryIndex) ||
        !file->GetEntry(typeIndex, entryIndex, &entry, nullptr) ||
        (entry.attributes & kPseudoAttrChanged))
        return;
    PseudoDetachResource(data);
    if (gPseudoLastError == noErr) DisposeHandle(data);
}

} // namespace

// --- keys ---

uint32_t MakeModuleKey(const VString& name, const VString& third) {
    const int32_t shifted = static_cast<int32_t>(KeyPart(third)) >> 8;
    return (KeyPart(name) | static_cast<uint32_t>(shifted)) ^
           GetModuleScrambleSettings().keyConstant;
}

void ScrambleModuleWords(uint8_t* bytes, int32_t length, uint32_t key) {
    if (!bytes || length < 4) return;
    const ModuleScrambleSettings& s = GetModuleScrambleSettings();
    for (int32_t i = 0; i < length / 4; ++i) {
        uint8_t* word = bytes + 4 * static_cast<int64_t>(i);
        Store32BE(word, LoadU32BE(word) ^ key ^ s.table[i % kModuleScrambleTableSize]);
    }
}

int32_t ModuleListIndexOfType(ResType type) {
    if (type == kSecondStyleType) return kModuleObjectListCount;
    for (int32_t i = 0; i < kModuleObjectListCount; ++i)
        if (kListTypes[i] == type) return i + 1;
    return 0;
}

// --- Module ---

Module::Module(Handle moduleResource, Handle) {
    if (!moduleResource) return;
    // The resource is read, and unscrambled, in a copy: its file's copy stays as it is stored.
    Handle copy = moduleResource;
    if (HandToHand(&copy) != noErr || !copy) {
        fDamaged = true;
        return;
    }
    {
        VHandleStream stream(&copy);
        if (stream.OpenReading() == 0) {
            if (stream.GetSize() > 0) Read(stream, copy);
            stream.CloseReading();
        }
    }
    DisposeHandle(copy);
}

void Module::Read(VHandleStream& stream, Handle resource) {
    uint8_t order = 0;
    stream.GetByte(&order);
    if (order == kModuleLittleEndian) stream.SetByteOrders(kByteOrderArgLittle, kByteOrderArgKeep);
    // A read that fails leaves the field as it was.
    const int16_t version = stream.GetWordValue();
    if (stream.GetError() != 0) return;
    fVersion = version;
    VString* const strings[] = {&fName, &fSecond, &fThird, &fFourth};
    for (VString* s : strings)
        if (!ReadString(stream, *s)) return;
    const int32_t value = stream.GetLongValue();
    if (stream.GetError() == 0) fValue = value;
    if (!ReadString(stream, fFifth) || !ReadString(stream, fSixth)) return;
    if (fVersion < kModuleScrambledVersion) {
        for (VArrayListOf<ObjetKz>& list : fLists) {
            if (fDamaged) return;
            ReadObjectList(stream, list);
        }
    } else {
        ReadScrambledObjectLists(stream, resource);
    }
}

bool Module::ReadString(VHandleStream& stream, VString& target) {
    // The length and the character set are looked at first, so that the characters are asked
    // for only when the resource holds them all.
    const int32_t start = stream.GetPos();
    const int32_t n = stream.GetLongValue();
    if (stream.GetError() != 0) return true;
    if (n <= 0) {
        target.Clear(kCurrentElement);
        return true;
    }
    const int32_t set = stream.GetLongValue();
    if (stream.GetError() != 0) return true;
    const int64_t units = int64_t{n} + 1;
    const int64_t bytes = set == kUtf16CharSet ? 2 * units : units;
    if (bytes > BytesLeft(stream)) {
        fDamaged = true;
        return false;
    }
    stream.SetPos(start);
    target.LoadFromStream(&stream, 0);
    return true;
}

void Module::ReadObjectList(VHandleStream& stream, VArrayListOf<ObjetKz>& list) {
    const int32_t count = stream.GetLongValue();
    if (stream.GetError() != 0) return;
    if (count < 0 || int64_t{count} * kModuleEntrySize > BytesLeft(stream) ||
        !list.EnsureCapacity(list.GetCount() + count)) {
        fDamaged = true;
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        ObjetKz entry{};
        entry.id = stream.GetWordValue();
        entry.state = stream.GetWordValue();
        const uint32_t key = static_cast<uint32_t>(stream.GetLongValue());
        entry.key = entry.state == kObjectNoKey ? 0 : key;
        list.AddTail(entry);
    }
}

void Module::ReadScrambledObjectLists(VHandleStream& stream, Handle resource) {
    for (int32_t i = 0; i < kModuleReservedWords; ++i)
        stream.GetLongValue();
    if (stream.GetError() != 0) return;
    // The stream holds the resource locked: its bytes stay where they are while it reads.
    const int32_t start = stream.GetPos();
    const int32_t size = stream.GetSize();
    if (size > start && *resource)
        ScrambleModuleWords(reinterpret_cast<uint8_t*>(*resource) + start, size - start,
                            GetModuleKey());
    for (VArrayListOf<ObjetKz>& list : fLists) {
        if (fDamaged) return;
        ReadObjectList(stream, list);
    }
}

uint32_t Module::GetModuleKey() const {
    return MakeModuleKey(fName, fThird);
}

const VString& Module::GetString(int32_t which) const {
    switch (which) {
    case 2:
        return fSecond;
    case 3:
        return fThird;
    case 4:
        return fFourth;
    case 5:
        return fFifth;
    case 6:
        return fSixth;
    default:
        return fName;
    }
}

const VArrayListOf<ObjetKz>* Module::GetList(int32_t list) const {
    return list >= 1 && list <= kModuleObjectListCount ? &fLists[list - 1] : nullptr;
}

bool Module::FindObject(ResType type, int16_t id, ObjetKz* out) const {
    const VArrayListOf<ObjetKz>* list = GetList(ModuleListIndexOfType(type));
    if (!list || !out) return false;
    const int32_t count = list->GetCount();
    for (int32_t i = 1; i <= count; ++i) {
        *out = list->GetItem(i);
        if (out->id == id) return true;
    }
    return false;
}

// --- ModuleMgr ---

ModuleMgr::ModuleMgr() {
    Handle tables = PseudoGetResource(kTableListResourceType, kTableListResourceId, false);
    if (!tables) return;
    fTableList = tables;
    if (HandToHand(&fTableList) != noErr) fTableList = nullptr;
}

ModuleMgr::~ModuleMgr() {
    const int32_t count = fModules.GetCount();
    for (int32_t i = 1; i <= count; ++i)
        delete fModules.GetItem(i);
    fModules.DeleteAll(true);
    delete gModules.accessibleMethodList;
    gModules.accessibleMethodList = nullptr;
    gModules.accessibleMethodCount = 0;
    if (fKeyFile != 0) {
        CPseudoResFile* file = FindPseudoResFileByRef(fKeyFile);
        if (file && file->GetKeyProvider() == this) file->SetKeyProvider(nullptr);
    }
    if (fTableList) DisposeHandle(fTableList);
    if (gModules.currentModuleMgr == this) gModules.currentModuleMgr = nullptr;
}

int16_t ModuleMgr::LoadModules(bool checkEveryType) {
    const int16_t count = PseudoCount1Resources(kModuleResourceType, true);
    if (PseudoGet1Resource(kDamagedModulesResourceType, kDamagedModulesResourceId))
        return kModulesDamaged;
    if (count > 0) {
        const int16_t answer = LoadModuleResources(count);
        if (answer != kModulesLoaded) return answer;
    }
    const int16_t answer = CheckScrambledMarks(checkEveryType);
    if (answer != kModulesLoaded) return answer;
    // The project methods are read after the modules; their list is built once they are.
    BuildAccessibleMethodList(nullptr, 0);
    CPseudoResFile* file = PseudoFindResFile(PseudoCurResFile());
    if (file) {
        file->SetKeyProvider(this);
        fKeyFile = file->GetFileRef();
    }
    return kModulesLoaded;
}

int16_t ModuleMgr::LoadModuleResources(int16_t count) {
    // Room for every handle first, so that each one fetched is also listed and released.
    VPtrArray handles(8, 0);
    VWordArray ids(8, 0);
    handles.Reserve(count, false);
    ids.Reserve(count, false);
    if (handles.GetCapacity() < count || ids.GetCapacity() < count) return kModulesDamaged;
    PseudoCollect1Resources(kModuleResourceType, count, &handles, &ids, nullptr);
    int16_t answer = kModulesLoaded;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t ref = 0;
        int16_t id = 0;
        const bool listed = handles.GetItem(i, &ref) && ids.GetItem(i, &id);
        Handle resource = listed ? static_cast<Handle>(FromRef32(ref)) : nullptr;
        if (answer == kModulesLoaded) {
            if (!resource) {
                answer = kModulesDamaged;
            } else {
                Handle map = PseudoGetResource(kModuleMapResourceType, id, false);
                Module* module = new Module(resource, map);
                ReleaseResourceCopy(map);
                if (module) {
                    module->SetResourceId(id);
                    const int32_t before = fModules.GetCount();
                    fModules.AddTail(module);
                    if (fModules.GetCount() == before) {
                        delete module;
                        module = nullptr;
                    }
                }
                if (!module)
                    answer = kModulesDamaged;
                else if (module->GetVersion() < kModuleOldestVersion)
                    answer = kModulesTooOld;
                else if (module->GetVersion() > kModuleNewestVersion)
                    answer = kModulesTooNew;
                else if (module->IsDamaged())
                    answer = kModulesDamaged;
            }
        }
        ReleaseResourceCopy(resource);
    }
    return answer;
}

int16_t ModuleMgr::CheckScrambledMarks(bool checkEveryType) {
    const auto checkType = [this](ResType type) {
        const int16_t count = PseudoCount1Resources(type, true);
        for (int16_t i = 1; i <= count && i > 0; ++i) {
            int16_t id = 0;
            const bool scrambled = PseudoGet1IndResScrambled(type, i, &id);
            if (scrambled == IsStoredPlain(type, id)) return false;
        }
        return true;
    };
    if (!checkEveryType) return checkType(kMethodResourceType) ? kModulesLoaded : kModulesDamaged;
    const int16_t types = PseudoCount1Types();
    for (int16_t t = 1; t <= types && t > 0; ++t)
        if (!checkType(PseudoGet1IndType(t))) return kModulesDamaged;
    return kModulesLoaded;
}

bool ModuleMgr::FindObject(ResType type, int16_t id) {
    fLookedUpType = type;
    fFoundModule = nullptr;
    const int32_t count = fModules.GetCount();
    for (int32_t i = 1; i <= count; ++i) {
        Module* module = fModules.GetItem(i);
        if (module && module->FindObject(type, id, &fCachedEntry)) {
            fFoundModule = module;
            return true;
        }
    }
    fCachedEntry = ObjetKz{};
    return false;
}

void ModuleMgr::Lookup(ResType type, int16_t id) {
    if (id != fCachedEntry.id || type != fLookedUpType) FindObject(type, id);
}

bool ModuleMgr::IsResourceUsable(ResType type, int16_t id) {
    Lookup(type, id);
    return fCachedEntry.state != kObjectPrivate;
}

bool ModuleMgr::IsStoredPlain(ResType type, int16_t id) {
    Lookup(type, id);
    return fCachedEntry.state < kObjectScrambled;
}

int16_t ModuleMgr::TableOfDefinition(int16_t id) const {
    if (!fTableList) return id;
    const int32_t size = GetHandleSize(fTableList);
    const auto* bytes = reinterpret_cast<const uint8_t*>(*fTableList);
    if (size < 2) return id;
    const int32_t tables = LoadS16BE(bytes);
    for (int32_t n = 1; n <= tables; ++n) {
        const int64_t at = kTableListFirstIdOffset + int64_t{kTableListEntrySize} * (n - 1);
        if (!FieldFits(static_cast<size_t>(size), static_cast<size_t>(at), 2)) break;
        if (LoadS16BE(bytes + at) == id) return static_cast<int16_t>(n);
    }
    return id;
}

uint32_t ModuleMgr::GetKey(ResType type, int16_t id) {
    if (id != fCachedEntry.id || type != fLookedUpType)
        FindObject(type, type == kTableDefinitionResourceType ? TableOfDefinition(id) : id);
    return fFoundModule && fFoundModule->GetVersion() >= kModuleKeyedVersion ? fCachedEntry.key : 0;
}

void ModuleMgr::BuildAccessibleMethodList(Handle methods, int16_t count) {
    if (!gModules.accessibleMethodList)
        gModules.accessibleMethodList = new VArrayListOf<short>;
    else
        gModules.accessibleMethodList->DeleteAll(true);
    gModules.accessibleMethodCount = 0;
    if (!methods || !*methods || count <= 0) return;
    const int32_t entries = GetHandleSize(methods) / kProjectMethodEntrySize;
    const int32_t n = count < entries ? count : entries;
    if (gModules.accessibleMethodList) gModules.accessibleMethodList->EnsureCapacity(n);
    for (int32_t i = 0; i < n; ++i) {
        // Re-read each time: a lookup allocates nothing, but the list's growth may move blocks.
        auto* entry = reinterpret_cast<uint8_t*>(*methods) + int64_t{i} * kProjectMethodEntrySize;
        const int16_t id = LoadS16BE(entry + kProjectMethodIdOffset);
        if (IsResourceUsable(kMethodResourceType, id)) {
            if (gModules.accessibleMethodList)
                gModules.accessibleMethodList->AddTail(static_cast<short>(i));
        } else {
            entry = reinterpret_cast<uint8_t*>(*methods) + int64_t{i} * kProjectMethodEntrySize;
            entry[kProjectMethodFlagsOffset] |= kProjectMethodHiddenBit;
        }
    }
    if (gModules.accessibleMethodList)
        gModules.accessibleMethodCount =
            static_cast<int16_t>(gModules.accessibleMethodList->GetCount());
}

// --- the globals ---

ModuleMgr* CurrentModuleMgr() {
    return gModules.currentModuleMgr;
}

void SetCurrentModuleMgr(ModuleMgr* manager) {
    gModules.currentModuleMgr = manager;
}

VArrayListOf<short>* AccessibleMethodList() {
    return gModules.accessibleMethodList;
}

int16_t AccessibleMethodCount() {
    return gModules.accessibleMethodCount;
}

int16_t RecreateModuleMgr() {
    DisposeCurrentModuleMgr();
    auto* manager = new ModuleMgr;
    if (!manager) return kModulesDamaged;
    gModules.currentModuleMgr = manager;
    return manager->LoadModules(false);
}

void DisposeCurrentModuleMgr() {
    ModuleMgr* manager = gModules.currentModuleMgr;
    gModules.currentModuleMgr = nullptr;
    delete manager;
}

bool ModulesAtStart() {
    return !gModules.currentModuleMgr && !gModules.accessibleMethodList &&
           gModules.accessibleMethodCount == 0;
}

void ForgetModules() {
    DisposeCurrentModuleMgr();
    delete gModules.accessibleMethodList;
    gModules.accessibleMethodList = nullptr;
    gModules.accessibleMethodCount = 0;
    SetModuleScrambleSettings(nullptr);
}
