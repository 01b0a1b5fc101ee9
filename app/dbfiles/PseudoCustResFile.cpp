/*
 * Keeps a structure file's companion usable whether or not it exists on disk. Nearly each override
 * tests IsMapLoaded first: without a map, readers and editors answer an empty result and set
 * noErr, so an absent companion is no error, while the adding calls and ChangedResource go through
 * EnsureCreated, which makes the file. With a map, the call goes on to the base class by its
 * qualified name; virtual calls the base then makes come back through these overrides and pass the
 * test. Open and EnsureCreated both take the file out of the manager's chain after the base has
 * run. GetCompanion is the entry point that builds, names and opens the object.
 */
#include "dbfiles/PseudoCustResFile.h"

#include <cstring>

#include "dbfiles/PseudoResManager.h"

// Keeps the name up to and including its last "." and puts the suffix behind it. "Base.KzB" has
// length 8; the scan stops at 5, five characters are copied and the three of the suffix follow,
// which gives "Base.KzA" with length 8 again. A null name counts as an empty one and gives the
// bare suffix.
void MakeCompanionName(const unsigned char* structureName, unsigned char* companionName) {
    int32_t length = structureName ? structureName[0] : 0;
    while (length > 0 && structureName[length] != '.')
        --length;
    constexpr int32_t kSuffixLength = sizeof kCompanionSuffix - 1;
    constexpr int32_t kMaxName = 63;
    // The stem is cut to 60 characters, so that stem and suffix together stay within 63 and the
    // length byte written last fits the name field.
    if (length > kMaxName - kSuffixLength) length = kMaxName - kSuffixLength;
    if (length > 0) std::memcpy(companionName + 1, structureName + 1, size_t(length));
    std::memcpy(companionName + 1 + length, kCompanionSuffix, kSuffixLength);
    companionName[0] = static_cast<unsigned char>(length + kSuffixLength);
}

// Only stores what a later creation needs; the disk is not looked at until Open or EnsureCreated.
CPseudoCustResFile::CPseudoCustResFile(const FSSpec& spec, OSType creator, bool readOnly)
    : CPseudoResFile(spec, readOnly), fCreator(creator) {}

// The base's own answer is dropped on purpose: a companion that is not there leaves the map
// unloaded, the error is cleared and the answer is false. The object stays usable, and a later
// write can still create the file.
bool CPseudoCustResFile::Open(bool openInUse) {
    CPseudoResFile::Open(openInUse);
    // Unlinked whether or not the open succeeded, so that the file does not stay in the chain in
    // either case.
    if (gPseudoResManager) gPseudoResManager->Unlink(this);
    SetKind(kPseudoKindCompanion);
    SetError(noErr);
    return IsMapLoaded();
}

bool CPseudoCustResFile::EnsureCreated() {
    if (IsMapLoaded()) return true;
    // Tested before Create, so a companion of a read-only structure answers wrPermErr and nothing
    // is made on disk.
    if (IsReadOnly()) return SetError(wrPermErr), false;
    const bool made = CPseudoResFile::Create(fCreator, fFileType);
    // As in Open, the unlinking does not depend on success; the kind is set only when the file was
    // made.
    if (gPseudoResManager) gPseudoResManager->Unlink(this);
    if (made) SetKind(kPseudoKindCompanion);
    return made && IsMapLoaded();
}

bool CPseudoCustResFile::IsOpen() {
    return IsMapLoaded();
}

// The variant that GetScrambleState also reports is of no interest here and is thrown away.
bool CPseudoCustResFile::IsScrambled(Handle data) {
    if (!IsMapLoaded()) return SetError(noErr), false;
    bool variant = false;
    return GetScrambleState(data, &variant);
}

// An unopened companion has nothing to write, whatever update says, so the object just deletes
// itself. It must therefore have been made with new, and the caller's pointer is dead afterwards.
OSErr CPseudoCustResFile::Close(bool update) {
    if (!IsMapLoaded()) {
        delete this;
        // Set directly, since SetError would be a member call on an object that has just been
        // deleted.
        gPseudoLastError = noErr;
        return noErr;
    }
    return CPseudoResFile::Close(update);
}

// When EnsureCreated fails, its error stands and the handle has not been taken: it is still the
// caller's.
bool CPseudoCustResFile::AddResource(Handle data, ResType type, int16_t id, bool flag) {
    if (!EnsureCreated()) return false;
    return CPseudoResFile::AddResource(data, type, id, flag);
}

bool CPseudoCustResFile::AddResourceFromHandle(Handle data, ResType type, int16_t id,
                                               uint32_t date) {
    if (!EnsureCreated()) return false;
    return CPseudoResFile::AddResourceFromHandle(data, type, id, date);
}

bool CPseudoCustResFile::AddResourceFromData(const void* data, int32_t length, ResType type,
                                             int16_t id, uint32_t date) {
    if (!EnsureCreated()) return false;
    return CPseudoResFile::AddResourceFromData(data, length, type, id, date);
}

bool CPseudoCustResFile::GetResName(ResType type, int16_t id, unsigned char* name) {
    // The name is emptied as the base does on its failures, so a caller that ignores the result
    // does not read stale text. The void casts give both arms of the conditional the same type.
    if (!IsMapLoaded()) return SetError(noErr), (name ? void(name[0] = 0) : void()), false;
    return CPseudoResFile::GetResName(type, id, name);
}

// Does not create the file: the base names only resources that have an entry, and without a map
// there are none.
bool CPseudoCustResFile::SetResName(ResType type, int16_t id, const unsigned char* name) {
    if (!IsMapLoaded()) return SetError(noErr), false;
    return CPseudoResFile::SetResName(type, id, name);
}

Handle CPseudoCustResFile::GetResNamesOfType(ResType type) {
    if (!IsMapLoaded()) return SetError(noErr), nullptr;
    return CPseudoResFile::GetResNamesOfType(type);
}

VWordArray* CPseudoCustResFile::GetResIDsOfType(ResType type) {
    if (!IsMapLoaded()) return SetError(noErr), nullptr;
    return CPseudoResFile::GetResIDsOfType(type);
}

VLongArray* CPseudoCustResFile::GetTypes() {
    if (!IsMapLoaded()) return SetError(noErr), nullptr;
    return CPseudoResFile::GetTypes();
}

// Answers 0 without a map, while the base answers -1 for a resource that an open file lacks.
int32_t CPseudoCustResFile::GetResourceSize(ResType type, int16_t id) {
    if (!IsMapLoaded()) return SetError(noErr), 0;
    return CPseudoResFile::GetResourceSize(type, id);
}

ResType CPseudoCustResFile::GetIndType(int16_t index) {
    if (!IsMapLoaded()) return SetError(noErr), kPseudoNoType;
    return CPseudoResFile::GetIndType(index);
}

// Without a map the date is left as the caller set it.
Handle CPseudoCustResFile::ReadResourceCopy(ResType type, int16_t id, uint32_t* date) {
    if (!IsMapLoaded()) return SetError(noErr), nullptr;
    return CPseudoResFile::ReadResourceCopy(type, id, date);
}

Handle CPseudoCustResFile::Get1Resource(ResType type, int16_t id, bool withHidden) {
    if (!IsMapLoaded()) return SetError(noErr), nullptr;
    return CPseudoResFile::Get1Resource(type, id, withHidden);
}

bool CPseudoCustResFile::VisitResource(ResType type, int16_t id, bool withHidden,
                                       IPseudoResVisitor* visitor) {
    if (!IsMapLoaded()) return SetError(noErr), false;
    return CPseudoResFile::VisitResource(type, id, withHidden, visitor);
}

Handle CPseudoCustResFile::Get1IndResource(ResType type, int16_t index) {
    if (!IsMapLoaded()) return SetError(noErr), nullptr;
    return CPseudoResFile::Get1IndResource(type, index);
}

// Without a map nothing is added to the arrays; the base would add a slot for each of the count
// positions.
int32_t CPseudoCustResFile::CollectResources(ResType type, int32_t count, VPtrArray* handles,
                                             VWordArray* ids, VPtrArray* names) {
    if (!IsMapLoaded()) return SetError(noErr), 0;
    return CPseudoResFile::CollectResources(type, count, handles, ids, names);
}

bool CPseudoCustResFile::RemoveResource(Handle data) {
    if (!IsMapLoaded()) return SetError(noErr), false;
    return CPseudoResFile::RemoveResource(data);
}

bool CPseudoCustResFile::RemoveResourceByID(ResType type, int16_t id, bool withHidden) {
    if (!IsMapLoaded()) return SetError(noErr), false;
    return CPseudoResFile::RemoveResourceByID(type, id, withHidden);
}

bool CPseudoCustResFile::DropResource(ResType type, int16_t id) {
    if (!IsMapLoaded()) return SetError(noErr), false;
    return CPseudoResFile::DropResource(type, id);
}

bool CPseudoCustResFile::IsFresh(Handle data) {
    if (!IsMapLoaded()) return SetError(noErr), false;
    return CPseudoResFile::IsFresh(data);
}

int16_t CPseudoCustResFile::CountTypes() {
    if (!IsMapLoaded()) return SetError(noErr), 0;
    return CPseudoResFile::CountTypes();
}

Handle CPseudoCustResFile::GetResourceHandle(ResType type, int16_t id) {
    if (!IsMapLoaded()) return SetError(noErr), nullptr;
    return CPseudoResFile::GetResourceHandle(type, id);
}

// Without a map id and type are left untouched; the base fills in its "no info" values when it
// does not know the handle.
bool CPseudoCustResFile::GetResInfo(Handle data, int16_t* id, ResType* type) {
    if (!IsMapLoaded()) return SetError(noErr), false;
    return CPseudoResFile::GetResInfo(data, id, type);
}

void CPseudoCustResFile::LoadResource(Handle data) {
    if (!IsMapLoaded()) return void(SetError(noErr));
    CPseudoResFile::LoadResource(data);
}

Handle CPseudoCustResFile::ListResources() {
    if (!IsMapLoaded()) return SetError(noErr), nullptr;
    return CPseudoResFile::ListResources();
}

// Goes through EnsureCreated like the adding calls, because a change is a write; the base then
// still has to find the handle in the map.
bool CPseudoCustResFile::ChangedResource(Handle data, int16_t typeIndex, int16_t entryIndex) {
    if (!EnsureCreated()) return false;
    return CPseudoResFile::ChangedResource(data, typeIndex, entryIndex);
}

// Both indexes are set to 0, which is no entry since entries count from 1. Either pointer may be
// null.
bool CPseudoCustResFile::FindEntry(ResType type, int16_t id, int16_t* typeIndex,
                                   int16_t* entryIndex, bool withHidden) {
    if (!IsMapLoaded())
        return SetError(noErr), (typeIndex ? void(*typeIndex = 0) : void()),
               (entryIndex ? void(*entryIndex = 0) : void()), false;
    return CPseudoResFile::FindEntry(type, id, typeIndex, entryIndex, withHidden);
}

// Here and in Update and WriteMap, false together with noErr means that there was no file to
// write, not that a write failed.
bool CPseudoCustResFile::WriteChangedData() {
    if (!IsMapLoaded()) return SetError(noErr), false;
    return CPseudoResFile::WriteChangedData();
}

bool CPseudoCustResFile::Update() {
    if (!IsMapLoaded()) return SetError(noErr), false;
    return CPseudoResFile::Update();
}

bool CPseudoCustResFile::FindEntryByHandle(Handle data, int16_t* typeIndex, int16_t* entryIndex) {
    if (!IsMapLoaded())
        return SetError(noErr), (typeIndex ? void(*typeIndex = 0) : void()),
               (entryIndex ? void(*entryIndex = 0) : void()), false;
    return CPseudoResFile::FindEntryByHandle(data, typeIndex, entryIndex);
}

bool CPseudoCustResFile::SetEntryState(Handle data, int16_t state) {
    if (!IsMapLoaded()) return SetError(noErr), false;
    return CPseudoResFile::SetEntryState(data, state);
}

bool CPseudoCustResFile::LockResource(Handle data) {
    if (!IsMapLoaded()) return SetError(noErr), false;
    return CPseudoResFile::LockResource(data);
}

bool CPseudoCustResFile::UnlockResource(Handle data) {
    if (!IsMapLoaded()) return SetError(noErr), false;
    return CPseudoResFile::UnlockResource(data);
}

bool CPseudoCustResFile::MarkPurgeable(Handle data) {
    if (!IsMapLoaded()) return SetError(noErr), false;
    return CPseudoResFile::MarkPurgeable(data);
}

bool CPseudoCustResFile::ClearPurgeable(Handle data) {
    if (!IsMapLoaded()) return SetError(noErr), false;
    return CPseudoResFile::ClearPurgeable(data);
}

bool CPseudoCustResFile::DetachResource(Handle data) {
    if (!IsMapLoaded()) return SetError(noErr), false;
    return CPseudoResFile::DetachResource(data);
}

bool CPseudoCustResFile::ScrambleResource(Handle data) {
    if (!IsMapLoaded()) return SetError(noErr), false;
    return CPseudoResFile::ScrambleResource(data);
}

uint16_t CPseudoCustResFile::GetIndAttributes(ResType type, int16_t index, int16_t* id) {
    if (!IsMapLoaded()) return SetError(noErr), (id ? void(*id = 0) : void()), uint16_t{0};
    return CPseudoResFile::GetIndAttributes(type, index, id);
}

uint32_t CPseudoCustResFile::GetResDate(Handle data) {
    if (!IsMapLoaded()) return SetError(noErr), 0;
    return CPseudoResFile::GetResDate(data);
}

uint32_t CPseudoCustResFile::GetResDateByID(ResType type, int16_t id, bool withHidden) {
    if (!IsMapLoaded()) return SetError(noErr), 0;
    return CPseudoResFile::GetResDateByID(type, id, withHidden);
}

int16_t CPseudoCustResFile::CountResources(ResType type, bool withHidden) {
    if (!IsMapLoaded()) return SetError(noErr), 0;
    return CPseudoResFile::CountResources(type, withHidden);
}

// With no ids in use the first of the range 1 to 32767 is free, so 1 is a valid answer.
int16_t CPseudoCustResFile::UniqueID(ResType type) {
    if (!IsMapLoaded()) return SetError(noErr), 1;
    return CPseudoResFile::UniqueID(type);
}

Handle CPseudoCustResFile::FindDuplicateIDs(PseudoProgressProc progress, void* userData) {
    if (!IsMapLoaded()) return SetError(noErr), nullptr;
    return CPseudoResFile::FindDuplicateIDs(progress, userData);
}

// A file that is not there has no allocation that could be wrong, so the check passes.
bool CPseudoCustResFile::CheckAllocation(PseudoProgressProc progress, void* userData) {
    if (!IsMapLoaded()) return SetError(noErr), true;
    return CPseudoResFile::CheckAllocation(progress, userData);
}

int16_t CPseudoCustResFile::TypeIndex(ResType type) {
    if (!IsMapLoaded()) return SetError(noErr), 0;
    return CPseudoResFile::TypeIndex(type);
}

bool CPseudoCustResFile::WriteMap() {
    if (!IsMapLoaded()) return SetError(noErr), false;
    return CPseudoResFile::WriteMap();
}

// The structure file's side of the companion: made and opened here, where its class is known.

CPseudoCustResFile* CPseudoResFile::GetCompanion(OSType creator) {
    // Made on the first call and kept, so the creator given in later calls has no effect.
    if (!fCompanion) {
        FSSpec spec = fSpec;
        MakeCompanionName(fSpec.name, spec.name);
        fCompanion = new CPseudoCustResFile(spec, creator, fReadOnly != 0);
        // Calls by handle find a companion through the registry, so one that could not be
        // registered is dropped at once and reported as lack of memory.
        if (fCompanion && !fCompanion->IsRegistered()) {
            delete fCompanion;
            fCompanion = nullptr;
            SetError(kPseudoErrNoMemory);
        }
        // The result is ignored: a companion without a file is still returned, ready to create it
        // on the first write.
        if (fCompanion) fCompanion->Open(true);
    }
    return fCompanion;
}

// Answers what is there, null included, and never makes a companion; for that there is
// GetCompanion.
CPseudoResFile* CPseudoResFile::CompanionFile() const {
    return fCompanion;
}
