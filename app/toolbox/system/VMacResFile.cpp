#include <kzmac/MacMemory.h>
#include <kzmac/QDPictures.h>
#include <kzmac/Resources.h>

#include <cstring>

#include "toolbox/core/VArrayString.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VString.h"
#include "toolbox/core/VTypedArrays.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VResourceFile.h"

namespace {

// Makes a file current for a scope and the previous one current again on every path.
class CurrentFile {
public:
    explicit CurrentFile(int16_t refNum) : fSaved(CurResFile()) {
        UseResFile(refNum);
        fOk = CurResFile() == refNum;
    }
    ~CurrentFile() { UseResFile(fSaved); }
    // False when the file is no longer open: nothing may then touch whatever file is current.
    bool ok() const { return fOk; }
    CurrentFile(const CurrentFile&) = delete;
    CurrentFile& operator=(const CurrentFile&) = delete;

private:
    short fSaved;
    bool fOk = false;
};

// Look-ups in its scope read the entries only, not the data.
class NoLoad {
public:
    NoLoad() { SetResLoad(false); }
    ~NoLoad() { SetResLoad(true); }
    NoLoad(const NoLoad&) = delete;
    NoLoad& operator=(const NoLoad&) = delete;
};

void ToPName(const VString* name, Str255 pname) {
    pname[0] = 0;
    if (name) name->ToPString(pname, kMaxByteBufferLength, kCharSetMac);
}

// A new array of count elements, or null when it or its elements cannot be had.
template <typename Array> Array* NewArray(int32_t count) {
    if (count < 0) return nullptr;
    auto* array = new Array(count);
    if (array && array->GetCount() != count) {
        delete array;
        return nullptr;
    }
    return array;
}

} // namespace

VMacResFile::VMacResFile(int16_t refNum) : fRefNum(refNum) {}

VMacResFile::~VMacResFile() {
    if (IsOpen()) Update();
}

void VMacResFile::SetRefNum(int16_t refNum) {
    if (refNum == fRefNum) return;
    ClearStringCache();
    if (IsOpen()) Update();
    fRefNum = refNum;
}

Handle VMacResFile::FindEntry(ResType type, int16_t id) const {
    NoLoad entryOnly;
    return fSearchChain ? ::GetResource(type, id) : ::Get1Resource(type, id);
}

bool VMacResFile::RemoveEntry(Handle resource) {
    // A chain look-up may find another file's resource; only this file's may go.
    short id = 0;
    ResType type = 0;
    GetResInfo(resource, &id, &type, nullptr);
    if (ResError() != noErr) return false;
    {
        NoLoad entryOnly;
        if (::Get1Resource(type, id) != resource) return false;
    }
    ForgetCachedList(resource);
    ::RemoveResource(resource);
    if (ResError() != noErr) return false;
    ::DisposeHandle(resource);
    return true;
}

int16_t VMacResFile::AddResource(ResType type, int16_t id, const VString* name, const void* data,
                                 int32_t length) {
    // Id 0 is a real id, so a failure never answers it.
    if (!IsOpen() || length < 0) return -1;
    CurrentFile use(fRefNum);
    if (!use.ok()) return -1;
    if (id == -1) {
        id = fSearchChain ? UniqueID(type) : Unique1ID(type);
        if (ResError() != noErr) return -1;
    }
    // The new resource is made before the old one goes, so that running out of memory
    // leaves the old one in place.
    Handle fresh = gMemoryMgr->NewHandle(length, 0);
    if (!fresh) return -1;
    if (data && length > 0) VMemoryMgr::MoveBlock(data, *fresh, length);
    if (Handle old = FindEntry(type, id); old && !RemoveEntry(old)) {
        gMemoryMgr->DisposeHandle(fresh);
        return -1;
    }
    Str255 pname;
    ToPName(name, pname);
    ::AddResource(fresh, type, id, pname);
    if (ResError() != noErr) {
        gMemoryMgr->DisposeHandle(fresh);
        return -1;
    }
    return id;
}

bool VMacResFile::RemoveNamedResource(ResType type, const VString& name) {
    return RemoveResource(type, GetIdByName(type, name));
}

bool VMacResFile::RemoveResource(ResType type, int16_t id) {
    if (!IsOpen()) return false;
    CurrentFile use(fRefNum);
    if (!use.ok()) return false;
    Handle h = FindEntry(type, id);
    return h && RemoveEntry(h);
}

bool VMacResFile::RemoveResourceHandle(Handle resource) {
    if (!IsOpen() || !resource) return false;
    ForgetCachedList(resource);
    ::RemoveResource(resource);
    return ResError() == noErr;
}

Handle VMacResFile::GetResource(ResType type, int16_t id, bool* isCopy) {
    if (isCopy) *isCopy = false;
    if (!IsOpen()) return nullptr;
    CurrentFile use(fRefNum);
    if (!use.ok()) return nullptr;
    // Pictures come through the picture call, from the whole chain.
    if (type == kResTypePicture) return reinterpret_cast<Handle>(::GetPicture(id));
    if (fSearchChain) return ::GetResource(type, id);
    return ::Get1Resource(type, id);
}

Handle VMacResFile::GetNamedResource(ResType type, const VString& name, bool* isCopy) {
    if (isCopy) *isCopy = false;
    if (!IsOpen()) return nullptr;
    const int16_t number = name.GetWord(kCurrentElement);
    VMacStr<15> back;
    back.FromWord(number, kCurrentElement);
    const int16_t id = back.CompareLiteral(name, true) == 0 ? number : GetIdByName(type, name);
    return GetResource(type, id, isCopy);
}

int16_t VMacResFile::GetIdByName(ResType type, const VString& name) {
    if (!IsOpen()) return 0;
    Str255 pname;
    ToPName(&name, pname);
    return GetIdByPName(type, pname);
}

int16_t VMacResFile::GetIdByCName(ResType type, const char* name) {
    if (!IsOpen()) return 0;
    VMacStr<kMaxByteBufferLength> text;
    text.FromMacCString(name ? name : "");
    return GetIdByName(type, text);
}

int16_t VMacResFile::GetIdByPName(ResType type, const uint8_t* name) {
    if (!IsOpen()) return 0;
    if (!name) return -1;
    CurrentFile use(fRefNum);
    if (!use.ok()) return 0;
    Handle h;
    {
        NoLoad entryOnly;
        h = fSearchChain ? ::GetNamedResource(type, name) : ::Get1NamedResource(type, name);
    }
    if (!h) return -1;
    short id = -1;
    GetResInfo(h, &id, nullptr, nullptr);
    return ResError() == noErr ? id : -1;
}

int16_t VMacResFile::GetIdByIndex(ResType type, int16_t index) {
    if (!IsOpen()) return 0;
    CurrentFile use(fRefNum);
    if (!use.ok()) return 0;
    Handle h;
    {
        NoLoad entryOnly;
        h = fSearchChain ? ::GetIndResource(type, index) : ::Get1IndResource(type, index);
    }
    if (!h) return -1;
    short id = -1;
    GetResInfo(h, &id, nullptr, nullptr);
    return ResError() == noErr ? id : -1;
}

int16_t VMacResFile::GetResourceId(Handle resource) {
    if (!IsOpen()) return 0;
    short id = 0;
    GetResInfo(resource, &id, nullptr, nullptr);
    return ResError() == noErr ? id : 0;
}

VArrayLong* VMacResFile::GetTypes() {
    if (!IsOpen()) return nullptr;
    CurrentFile use(fRefNum);
    if (!use.ok()) return nullptr;
    auto* types = NewArray<VArrayLong>(fSearchChain ? CountTypes() : Count1Types());
    if (!types) return nullptr;
    for (int32_t n = 1; n <= types->GetCount(); ++n) {
        ResType type = 0;
        if (fSearchChain)
            GetIndType(&type, static_cast<short>(n));
        else
            Get1IndType(&type, static_cast<short>(n));
        types->FromLong(static_cast<int32_t>(type), n);
    }
    return types;
}

Handle VMacResFile::IndexedEntry(ResType type, int32_t index) const {
    NoLoad entryOnly;
    const auto i = static_cast<short>(index);
    return fSearchChain ? ::GetIndResource(type, i) : ::Get1IndResource(type, i);
}

VArrayString* VMacResFile::GetResourceNames(ResType type) {
    if (!IsOpen()) return nullptr;
    CurrentFile use(fRefNum);
    if (!use.ok()) return nullptr;
    auto* names =
        NewArray<VArrayString>(fSearchChain ? ::CountResources(type) : Count1Resources(type));
    if (!names) return nullptr;
    for (int32_t n = 1; n <= names->GetCount(); ++n) {
        Str255 pname = {0};
        if (Handle h = IndexedEntry(type, n)) GetResInfo(h, nullptr, nullptr, pname);
        auto* name = new VStr<kMaxByteBufferLength>;
        if (!name || !name->FromPString(pname, kCharSetMac)) {
            delete name;
            delete names;
            return nullptr;
        }
        names->SetStringPtr(name, n);
    }
    return names;
}

VArrayWord* VMacResFile::GetResourceIds(ResType type) {
    if (!IsOpen()) return nullptr;
    CurrentFile use(fRefNum);
    if (!use.ok()) return nullptr;
    auto* ids = NewArray<VArrayWord>(fSearchChain ? ::CountResources(type) : Count1Resources(type));
    if (!ids) return nullptr;
    for (int32_t n = 1; n <= ids->GetCount(); ++n) {
        short id = 0;
        if (Handle h = IndexedEntry(type, n)) GetResInfo(h, &id, nullptr, nullptr);
        ids->FromWord(id, n);
    }
    return ids;
}

int16_t VMacResFile::GetUniqueId(ResType type) {
    if (!IsOpen()) return 0;
    CurrentFile use(fRefNum);
    if (!use.ok()) return 0;
    return UniqueID(type);
}

void VMacResFile::ReleaseResourceHandle(Handle resource) {
    if (!resource) return;
    ForgetCachedList(resource);
    ::ReleaseResource(resource);
}

void VMacResFile::ReleaseResource(ResType type, int16_t id) {
    if (!IsOpen()) return;
    CurrentFile use(fRefNum);
    if (!use.ok()) return;
    if (Handle h = FindEntry(type, id)) ReleaseResourceHandle(h);
}

int32_t VMacResFile::Update() {
    if (!IsOpen()) return kErrNoResFile;
    UpdateResFile(fRefNum);
    return ResError();
}

Handle VMacResFile::GetIndResource(ResType type, int16_t index, bool* isCopy) {
    if (!IsOpen()) return nullptr;
    if (isCopy) *isCopy = false;
    CurrentFile use(fRefNum);
    if (!use.ok()) return nullptr;
    return fSearchChain ? ::GetIndResource(type, index) : ::Get1IndResource(type, index);
}

void VMacResFile::GetResourceNameOf(VString& name, Handle resource) {
    name.ClearChars(false);
    if (!IsOpen() || !resource) return;
    Str255 pname = {0};
    GetResInfo(resource, nullptr, nullptr, pname);
    if (ResError() == noErr) name.FromPString(pname, kCharSetMac);
}

void VMacResFile::GetResourceName(VString& name, ResType type, int16_t id) {
    name.ClearChars(false);
    if (!IsOpen()) return;
    CurrentFile use(fRefNum);
    if (!use.ok()) return;
    if (Handle h = FindEntry(type, id)) GetResourceNameOf(name, h);
}

bool VMacResFile::IsOpen() const {
    return fRefNum != kNoResFile;
}

int16_t VMacResFile::CountResources(ResType type) {
    if (!IsOpen()) return 0;
    CurrentFile use(fRefNum);
    if (!use.ok()) return 0;
    return fSearchChain ? ::CountResources(type) : Count1Resources(type);
}

void* VMacResFile::LockResource(Handle resource) {
    if (!resource) return nullptr;
    if (!*resource) LoadResource(resource);
    if (!*resource) return nullptr;
    HLock(resource);
    return *resource;
}

void VMacResFile::UnlockResource(Handle resource) {
    if (resource) HUnlock(resource);
}

int32_t VMacResFile::GetResourceSize(Handle resource) {
    return resource ? static_cast<int32_t>(GetHandleSize(resource)) : 0;
}

bool VMacResFile::SetResourceSize(Handle resource, int32_t size) {
    if (!IsOpen() || !resource) return false;
    ::SetResourceSize(resource, size);
    ChangedResource(resource);
    return GetHandleSize(resource) >= size;
}

Handle VMacResFile::DetachResource(Handle resource) {
    if (!IsOpen() || !resource) return nullptr;
    ForgetCachedList(resource);
    ::DetachResource(resource);
    if (ResError() != noErr) return nullptr;
    return gMemoryMgr->AdoptSystemHandle(resource, 0);
}

void VMacResFile::WriteResource(Handle resource) {
    if (!IsOpen() || !resource) return;
    ChangedResource(resource);
    if (ResError() == noErr) ::WriteResource(resource);
}

Handle VMacResFile::GetResourceByPName(ResType type, const uint8_t* name, bool* isCopy) {
    if (isCopy) *isCopy = false;
    if (!IsOpen()) return nullptr;
    return GetResource(type, GetIdByPName(type, name), isCopy);
}

Handle VMacResFile::GetResourceByCName(ResType type, const char* name, bool* isCopy) {
    if (isCopy) *isCopy = false;
    if (!IsOpen()) return nullptr;
    return GetResource(type, GetIdByCName(type, name), isCopy);
}

int32_t VMacResFile::GetResourceSizeOnDisk(ResType type, int16_t id) {
    if (!IsOpen()) return 0;
    CurrentFile use(fRefNum);
    if (!use.ok()) return 0;
    Handle h = FindEntry(type, id);
    if (!h) return 0;
    const long size = ::GetResourceSizeOnDisk(h);
    return ResError() == noErr && size > 0 ? static_cast<int32_t>(size) : 0;
}

bool VMacResFile::RemoveAllResources(ResType type) {
    if (!IsOpen()) return false;
    CurrentFile use(fRefNum);
    if (!use.ok()) return false;
    for (;;) {
        Handle h;
        {
            NoLoad entryOnly;
            h = fSearchChain ? ::GetIndResource(type, 1) : ::Get1IndResource(type, 1);
        }
        if (!h) return true;
        if (!RemoveEntry(h)) return false;
    }
}

void VMacResFile::SetResourceName(ResType type, int16_t id, const VString& name) {
    if (!IsOpen()) return;
    CurrentFile use(fRefNum);
    if (!use.ok()) return;
    Handle h;
    {
        NoLoad entryOnly;
        h = ::GetResource(type, id);
    }
    if (!h) return;
    Str255 pname;
    ToPName(&name, pname);
    SetResInfo(h, id, pname);
}

bool VMacResFile::HasResource(ResType type, int16_t id) {
    if (!IsOpen()) return false;
    CurrentFile use(fRefNum);
    if (!use.ok()) return false;
    return FindEntry(type, id) != nullptr;
}

void VMacResFile::BeginUse() {
    if (!IsOpen()) return;
    // Without room to remember the current file, this file is not made current.
    if (fSavedFiles.Push(CurResFile()) != 0) return;
    UseResFile(fRefNum);
}

void VMacResFile::EndUse() {
    if (!IsOpen() || fSavedFiles.IsEmpty()) return;
    const int16_t saved = fSavedFiles.Pop();
    if (saved != kNoResFile) UseResFile(saved);
}

CharSetCode VMacResFile::GetCharSet() const {
    return kCharSetMac;
}
