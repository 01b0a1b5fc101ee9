// Modules: packages of structure objects (methods, forms, tables, menus, lists, pictures,
// styles …) installed into a structure together. Each module is described by a "MOD4" resource
// of the structure, which gives each of its objects a state and a key: objects in states 2 and 3
// are stored scrambled, and objects in state 3 are private, hidden from the language. The
// module manager reads every module resource when a structure is opened or compacted, checks
// that the scrambled mark of every method resource agrees with its module, answers whether an
// object may be used, whether it is stored plain and which key unscrambles it, and builds the
// list of the project methods a method may call.
//
// The "MOD4" resource. Numbers are big-endian unless the first byte is 2 (then little-endian):
//   0  1  byte order (2 little-endian, any other value big-endian)
//   1  2  version, signed
//   3     name, second, third and fourth strings, each in the string stream form: a 32-bit
//         length n; for n > 0 a 32-bit character set (0 Mac, 1 ANSI, 2 UTF-16) and n + 1 units
//         of one byte, or two bytes for UTF-16, the last one a terminator
//      4  a 32-bit value
//         fifth string (up to 255 characters), sixth string
//     40  from version 768 on: ten reserved 32-bit words
//         ten object lists: a 32-bit count, then 8-byte entries of a 16-bit id, a 16-bit state
//         and a 32-bit key (no key for state 1: the field is skipped and the key is 0)
// From version 768 on, every whole 32-bit word from the first object list to the end is
// scrambled: word i, taken big-endian whatever the byte order, is XORed with the module's key
// and with word i mod 16 of the scramble table (ModuleKeys.h); a tail of 1 to 3 bytes is not.
// A string longer than its field's capacity is skipped and the field stays empty.
//
// A module resource is trusted no further than its bytes: a list count or string length that
// asks for more than the bytes left marks the module damaged before anything is read or
// reserved for it, and the load answers 3. A resource that simply ends early yields no data from
// the failed read on. The memory copies of the module and map resources are released after
// parsing on every path, except a copy with changes its file has not written yet.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "dbfiles/PseudoResFile.h"
#include "dbfiles/TableDefinitions.h"
#include "toolbox/core/VArrayList.h"
#include "toolbox/core/VObject.h"
#include "toolbox/core/VUniString.h"

class VHandleStream;
class VString;

// The module resources, their companion maps, the damaged-installation mark, and the types of
// the objects whose scrambled mark the load checks.
constexpr ResType kModuleResourceType = 0x4D4F4434;         // 'MOD4'
constexpr ResType kModuleMapResourceType = 0x4D415034;      // 'MAP4'
constexpr ResType kDamagedModulesResourceType = 0x786D6440; // 'xmd@'
constexpr int16_t kDamagedModulesResourceId = 1;
constexpr ResType kMethodResourceType = 0x43434B7A;          // 'CCKz'
constexpr ResType kTableDefinitionResourceType = 0x46494B7A; // 'FIKz'
constexpr ResType kTableListResourceType = 0x50524B7A;       // 'PRKz'
constexpr int16_t kTableListResourceId = 0;
// The looked-up type before the first lookup: four spaces.
constexpr ResType kNoLookedUpType = 0x20202020;

// The byte-order code of a little-endian module resource.
constexpr uint8_t kModuleLittleEndian = 2;
// Versions: below the first the module is too old, above the last too new; from the scrambled
// one on the object lists are scrambled; from the keyed one on the entries' keys are used.
constexpr int16_t kModuleOldestVersion = 512;
constexpr int16_t kModuleNewestVersion = 1023;
constexpr int16_t kModuleScrambledVersion = 768;
constexpr int16_t kModuleKeyedVersion = 769;
constexpr int32_t kModuleReservedWords = 10;
constexpr int32_t kModuleEntrySize = 8;
constexpr int32_t kModuleObjectListCount = 10;
// Object states: below kObjectScrambled stored plain; kObjectPrivate also hidden. An entry in
// kObjectNoKey state carries no key.
constexpr int16_t kObjectNoKey = 1;
constexpr int16_t kObjectScrambled = 2;
constexpr int16_t kObjectPrivate = 3;

// The table list ('PRKz' 0): the table count at 0, table n's definition id at 78 + 14 (n - 1).
constexpr int32_t kTableListFirstIdOffset = 78;
constexpr int32_t kTableListEntrySize = 14;

// The project method list ('TPKz' 0), big-endian entries of kProjectMethodEntrySize bytes
// (dbfiles/TableDefinitions.h): the name (32 bytes), the 'CCKz' id at 32, and the flag byte
// whose bit 0 marks a method that a module hides.
constexpr int32_t kProjectMethodIdOffset = 32;
constexpr int32_t kProjectMethodFlagsOffset = 34;
constexpr uint8_t kProjectMethodHiddenBit = 0x01;

// One object of a module.
struct ObjetKz {
    int16_t id;    // resource id; for table definitions ("FIKz") the table number
    int16_t state; // below 2 plain; 2 and 3 scrambled; 3 private
    uint32_t key;  // the key that unscrambles the object's resource
};

// One parsed module resource; the manager's list owns it.
class Module : public VObject {
public:
    // Parses the module resource (null: an empty module of version 769), the scrambled part
    // unscrambled in a copy; the resource itself is left as it is. A copy that cannot be made
    // leaves the module damaged. The map resource is accepted and not kept: nothing consults
    // it.
    Module(Handle moduleResource, Handle mapResource);
    ~Module() override = default;
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // Whether the id is in the list of the type; out gets the entry found, or the last entry
    // walked. Types no list serves answer false.
    bool FindObject(ResType type, int16_t id, ObjetKz* out) const;

    int16_t GetVersion() const { return fVersion; }
    int16_t GetResourceId() const { return fResourceId; }
    void SetResourceId(int16_t id) { fResourceId = id; }
    // A count or string length asked for more bytes than the resource had left, or memory for
    // the resource's copy or a list could not be had.
    bool IsDamaged() const { return fDamaged; }
    // The module's key, made from the name and the third string.
    uint32_t GetModuleKey() const;
    const VString& GetName() const { return fName; }
    const VString& GetString(int32_t which) const; // 1 to 6; 1 is the name
    int32_t GetValue() const { return fValue; }
    // List 1 to 10 (ModuleListIndexOfType gives the list of a type); null outside.
    const VArrayListOf<ObjetKz>* GetList(int32_t list) const;

private:
    void Read(VHandleStream& stream, Handle resource);
    bool ReadString(VHandleStream& stream, VString& target);
    void ReadObjectList(VHandleStream& stream, VArrayListOf<ObjetKz>& list);
    void ReadScrambledObjectLists(VHandleStream& stream, Handle resource);

    int16_t fVersion = kModuleKeyedVersion;
    int16_t fResourceId = 0;
    bool fDamaged = false;
    VStr<31> fName;
    VStr<31> fSecond;
    VStr<31> fThird;
    VStr<31> fFourth;
    int32_t fValue = 0;
    VStr<255> fFifth;
    VStr<31> fSixth;
    VArrayListOf<ObjetKz> fLists[kModuleObjectListCount];
};

// The list (1 to 10) that serves a resource type: 'CCKz', 'FOKz', 'FIKz', '#GMO', 'BAKz',
// 'MEN4', 'List', 'PICT', 'STKz', then 'Styl' and 'Stlx' both; 0 for any other type.
int32_t ModuleListIndexOfType(ResType type);

// The module key of a name and a third string: for each, its first two UTF-16 characters c1 and
// c2 (0 where missing) make c2-low × 2^24 + c2-high × 2^16 + c1-low × 2^8 + c1-high; the third
// string's number shifted right by 8 with its sign copied in is ORed into the name's, and the
// result XORed with the key constant of the settings in force.
uint32_t MakeModuleKey(const VString& name, const VString& third);
// Scrambles (or unscrambles: the same operation) the whole 32-bit words of the bytes with the
// key and the scramble table in force; a tail of fewer than 4 bytes is left.
void ScrambleModuleWords(uint8_t* bytes, int32_t length, uint32_t key);

// The module manager of one open structure: the key provider of its pseudo resource file.
class ModuleMgr : public VObject, public IPseudoResKeyProvider {
public:
    // An empty manager with a copy of the structure's table list ('PRKz' 0), so that a purge or
    // a close of the file never leaves it reading freed memory.
    ModuleMgr();
    // Deletes every module in load order and AccessibleMethodList (setting it to none), stops
    // being the key provider of the file it was registered with, and stops being
    // CurrentModuleMgr.
    ~ModuleMgr() override;
    ModuleMgr(const ModuleMgr&) = delete;
    ModuleMgr& operator=(const ModuleMgr&) = delete;

    // Loads the modules of the current pseudo resource file: 0 loaded and consistent, 1 a module
    // older than 512, 2 one newer than 1023, 3 the structure holds the damaged-installation
    // mark, a module resource cannot be loaded or is damaged, or a method's scrambled mark
    // disagrees with its module. Every module and map resource fetched is released on every
    // path. With checkEveryType every resource of every type is checked instead of the methods
    // (no caller sets it). On 0 the manager becomes the file's key provider.
    int16_t LoadModules(bool checkEveryType);
    // False only for a private object (state 3).
    bool IsResourceUsable(ResType type, int16_t id);
    // True for an object whose state is below 2, and for objects in no module.
    bool IsStoredPlain(ResType type, int16_t id);
    // The object's key when its module is of version 769 or more, else 0. Never logged.
    uint32_t GetKey(ResType type, int16_t id) override;
    // Rebuilds AccessibleMethodList over the project method list (count entries of 44 bytes,
    // at most what the handle holds): the index of every usable method; a private one gets bit
    // 0 of its flag byte set instead. Without a list it is only made or emptied.
    void BuildAccessibleMethodList(Handle methods, int16_t count);
    // Looks the object up in the modules in load order and caches the answer.
    bool FindObject(ResType type, int16_t id);

    int32_t CountModules() const { return fModules.GetCount(); }
    // 1-based; null out of range.
    Module* GetModule(int32_t position) const { return fModules.GetItem(position); }
    // The pseudo resource file whose key provider the manager is (0 for none).
    int16_t GetKeyFile() const { return fKeyFile; }

private:
    // Looks up only when the type or id differ from the cached ones.
    void Lookup(ResType type, int16_t id);
    int16_t LoadModuleResources(int16_t count);
    int16_t CheckScrambledMarks(bool checkEveryType);
    // The table number whose definition resource is id, or id when none is.
    int16_t TableOfDefinition(int16_t id) const;

    VArrayListOf<Module*> fModules;
    ResType fLookedUpType = kNoLookedUpType;
    ObjetKz fCachedEntry{};
    Module* fFoundModule = nullptr;
    Handle fTableList = nullptr; // the manager's own copy
    int16_t fKeyFile = 0;
};

// The manager of the open structure, or null.
ModuleMgr* CurrentModuleMgr();
void SetCurrentModuleMgr(ModuleMgr* manager);
// The 0-based indexes of the usable project methods, or null before the first build; and their
// count.
VArrayListOf<short>* AccessibleMethodList();
int16_t AccessibleMethodCount();

// The manager's making for opening and compacting a structure: deletes the current manager,
// makes a new one for the current pseudo resource file, makes it current and loads its
// modules; answers LoadModules's answer (3 when no manager can be made, with none current).
int16_t RecreateModuleMgr();
// Deletes the current manager (nothing when there is none).
void DisposeCurrentModuleMgr();

// Deletes the manager and the list of usable methods and puts the scramble settings back to
// their defaults (RemoveModuleServices, language/ModuleServices.h).
void ForgetModules();
// Whether there is no manager and no list of usable methods.
bool ModulesAtStart();
