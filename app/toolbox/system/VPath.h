// What files and folders share: their result codes and modes, the colon path that names an
// item, and the system side that resolves it to a file reference. The system side keeps the
// parent folder of an item not yet resolved, so its source stands above the folders
// (VFileObject_Mac.cpp).
#pragma once

#include <kzmac/Files.h>

#include <cstdint>

#include "toolbox/core/FileErrors.h"
#include "toolbox/core/VObject.h"
#include "toolbox/core/VStream.h"
#include "toolbox/core/VUniString.h"

class VDate;
class VHour;
class VFolder;

// Result codes of files, beside those shared with streams (StreamResult).
using FileResult = ResultCode<struct FileResultFamily>;
constexpr FileResult kErrReplaceFailed{210};
constexpr FileResult kErrNoPermission{211};
constexpr FileResult kErrCloseFailed{212};
constexpr FileResult kErrNotWritable{213};
constexpr FileResult kErrSaveRefused{215};
constexpr FileResult kErrAlreadyExists{217};
constexpr FileResult kErrBadNewName{219};
constexpr FileResult kErrBadPermission{-2};

// States of a path.
constexpr int32_t kPathUnresolved = 0;
constexpr int32_t kPathMissing = 1;
constexpr int32_t kPathOtherKind = 2;
constexpr int32_t kPathExists = 3;
// A file open with permission p is in state p + kPathExists.

// Fork permissions and the fork-size selectors.
constexpr int32_t kPermissionAny = 0;
constexpr int32_t kPermissionRead = 1;
constexpr int32_t kPermissionWrite = 2;
constexpr int32_t kPermissionReadWrite = 3;
constexpr int32_t kPermissionShared = 4;
constexpr int32_t kSizeDataFork = 0;
constexpr int32_t kSizeResourceFork = 1;
constexpr int32_t kSizeBothForks = 2;

// Mode bits: write for anyone, and for the owner.
constexpr uint16_t kModeAnyoneWrite = 0222;
constexpr uint16_t kModeOwnerWrite = 0200;
constexpr uint16_t kStationeryFlag = 0x0800;
constexpr uint16_t kNodeFolderFlag = 0x10;
constexpr OSType kAnyFileKind = 0x3F3F3F3F;
// Longest name of an item, in UTF-16 units.
constexpr int32_t kMaxItemNameUnits = 255;
// Largest copy buffer.
constexpr int32_t kCopyBufferBytes = 32768;

// The toolbox code of a system error; with a stack, a nonzero code also leaves a record whose
// detail text is "OSErr =" and the number.
int32_t MapOSErrToFileError(OSErr err, VFileErrorStack* stack);

// A name that stays inside its folder: not empty, at most 255 units, no ':', not "." or "..".
// A '/' is an ordinary character of the name.
bool IsBareItemName(const VString& name);

// Copies size bytes in passes of at most 32768 through one buffer of the memory manager;
// 0 or 200 when everything went, else the failing code (100 without a buffer).
int32_t CopyStreamBytes(VStream& source, VStream& sink, int32_t size);

// Kinds and system file types through gSystem's file-type map. Without gSystem a kind is
// its file type and nothing is stationery.
// The kind of a file of the Mac type, stationery flag and (for 'TEXT', may be null) name:
// 0 when the map knows none.
OSType KindOfMacFile(OSType macType, bool stationery, const VString* name);
// The file type that files of the kind are given: the kind itself when the map gives 0.
OSType MacTypeOfKind(OSType kind);
bool IsStationeryKind(OSType kind);

// Item names in the catalog's UTF-16 form, without a text-encoding hint. False when the name
// is longer than an item name may be, or when the units cannot be stored.
constexpr TextEncoding kNoEncodingHint = 0;
bool NameUnits(const VString& name, HFSUniStr255& out);
bool SetFromUnits(VString& out, const HFSUniStr255& units);

class VPath : public VObject {
public:
    VPath();
    VPath(const VPath& other);
    VPath(const char* path, CharSetCode charSet);
    explicit VPath(const VString& path);
    VPath(const VPath& folder, const VString& name);
    ~VPath() override;
    VPath& operator=(const VPath&) = delete;

    virtual bool Exists();
    virtual bool IsOtherKind();
    // 0, or a file code when the item's name cannot be had.
    virtual int32_t GetName(VString& out) const;
    // False when the path cannot be had.
    virtual bool GetFullPath(VString& out) const = 0;
    virtual VFolder* GetParentFolder() const;
    virtual bool IsFolder() const = 0;
    virtual void GetFSSpec(FSSpec* out) const = 0;
    virtual bool GetPosixPath(VString& out) const = 0;
    virtual int32_t MakeWritable();
    virtual bool IsWritable();

    int32_t GetState();
    const VText& GetPathText() const { return fPath; }
    void GetPathAsCString(char* buffer, int32_t size, CharSetCode charSet) const;
    int32_t GetNameWithExtension(VString& out) const;
    void GetExtension(VString& out) const;

protected:
    int32_t fState = kPathUnresolved;
    VText fPath;
    VString* fExtension = nullptr;
};

// The system side of one item: either a resolved reference, or the parent and name where the
// item would be.
class VFileObject_Mac : public VObject {
public:
    VFileObject_Mac() = default;
    ~VFileObject_Mac() override;
    VFileObject_Mac(const VFileObject_Mac&) = delete;
    VFileObject_Mac& operator=(const VFileObject_Mac&) = delete;

    virtual int32_t SetFromPath(const VString& path);
    virtual int32_t SetFromFolderAndName(const VFolder& folder, const VString& name);
    virtual int32_t SetFromFSSpec(const FSSpec& spec);
    virtual int32_t SetFromFSRef(const FSRef& ref);
    virtual int32_t SetPermissions(uint16_t bits, bool add);
    virtual int32_t GetPermissions(uint16_t* bits) const;
    virtual int32_t Create();
    virtual int32_t Delete();
    virtual int32_t Rename(const VString& name);
    virtual VObject* GetOwner() const;

    // 0, or the memory manager's code when the parent or name cannot be copied.
    int32_t Assign(const VFileObject_Mac& other);
    VFolder* GetParentFolder() const;
    int32_t GetName(VString& out) const;
    bool GetHFSPath(VString& out) const;
    bool GetPosixPath(VString& out) const;
    void GetFSSpec(FSSpec* out) const;
    int64_t GetModificationDate(VDate* date, VHour* time) const;
    // Whether the item exists; when it does and was not resolved, it becomes resolved.
    bool Refresh(bool* isFolder);
    // Copies the reference and answers the resolved flag.
    bool GetFSRef(FSRef* out) const;
    bool IsResolved() const { return fResolved; }

protected:
    bool SpecOfUnresolved(FSSpec* spec, VString& out) const;
    void Forget();
    void TakeRef(const FSRef& ref);
    // Unresolved with a copy of the folder and the name; false when memory runs out.
    bool KeepParentAndName(const VFolder& folder, const VString& name);

    VString* fName = nullptr;
    VFolder* fParent = nullptr;
    FSRef fRef{};
    bool fResolved = false;
};
