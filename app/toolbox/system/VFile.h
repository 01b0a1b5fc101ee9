// Files of the toolbox: colon paths resolved lazily to file references, opened on a fork,
// read and written at the fork's mark, with result codes and an error trail.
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
class VFile;
class VFileStream;
class VFileTranslator;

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

// The folder's reference (when resolved) and the name give the child's reference.
bool MakeChildFSRef(const VFolder& folder, const VString& name, FSRef* ref, bool* isFolder);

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

class VFile_Mac : public VFileObject_Mac {
public:
    VFile_Mac(VFile* owner, VFileErrorStack* errors) : fOwner(owner), fErrors(errors) {}
    ~VFile_Mac() override;

    int32_t SetFromPath(const VString& path) override;
    int32_t SetFromFolderAndName(const VFolder& folder, const VString& name) override;
    int32_t SetFromFSSpec(const FSSpec& spec) override;
    int32_t SetFromFSRef(const FSRef& ref) override;
    int32_t Create() override;
    VObject* GetOwner() const override;

    int32_t CreateAndOpen(bool open);
    int32_t OpenFork(int32_t permission, bool resourceFork);
    int32_t CloseFork();
    int32_t FlushFork();
    int32_t ReadFork(void* buffer, int32_t* count);
    int32_t WriteFork(const void* buffer, int32_t count);
    int32_t SetForkPosition(int64_t offset, bool fromStart);
    // The size of the open fork, or from the catalog by selector; -1 on a system error.
    int64_t GetForkSize(int32_t selector);
    int32_t SetForkSize(int64_t size);
    VPath* ResolveAlias() const;
    bool IsAlias() const;
    void ReadKindAndCreator(OSType* kind, OSType* creator) const;
    int32_t RenameAndUpdatePath(const VString& name, VText& path);
    // Replaces the existing resolved file by a new empty one, never losing the old one on a
    // failure.
    int32_t ReplaceExisting();
    // Puts the file `fresh` of the same folder in the place of this resolved one under this
    // one's name. The old file steps aside until the new one is in place and then goes; on a
    // failure both are left as they were (fresh under its own name, for the caller to
    // remove).
    int32_t PutInPlace(const FSRef& fresh);
    bool IsForkOpen() const { return fFork != 0; }

private:
    void FinderInfoFor(FSCatalogInfo& info) const;

    VFile* fOwner;
    FSIORefNum fFork = 0;
    VFileErrorStack* fErrors;
};

class VFile : public VPath {
public:
    VFile(const VString& path, OSType kind, OSType creator, long options);
    VFile(const char* path, CharSetCode charSet, OSType kind, OSType creator, long options);
    VFile(const VFolder& folder, const VString& name, OSType kind, OSType creator, long options);
    VFile(const FSSpec& spec, OSType kind, OSType creator);
    VFile(const FSRef& ref, OSType kind, OSType creator);
    ~VFile() override;
    VFile(const VFile&) = delete;
    VFile& operator=(const VFile&) = delete;

    bool Exists() override;
    bool GetFullPath(VString& out) const override;
    VFolder* GetParentFolder() const override;
    bool IsFolder() const override { return false; }
    void GetFSSpec(FSSpec* out) const override;
    bool GetPosixPath(VString& out) const override;
    int32_t MakeWritable() override;
    bool IsWritable() override;
    virtual int32_t Read(void* buffer, int32_t* count);
    virtual int32_t Write(const void* buffer, int32_t count);
    virtual int32_t ReadAt(void* buffer, int32_t* count, int32_t position);
    virtual int32_t WriteAt(const void* buffer, int32_t count, int32_t position);

    int32_t ReadAtCount(void* buffer, int32_t count, int32_t position);
    int32_t Open(int32_t permission, bool resourceFork);
    int32_t Close(bool report);
    int32_t SetPosition(int32_t position);
    int32_t SetSize(int32_t size);
    // Sizes beyond 0x7FFFFFFF answer 0x7FFFFFFF; -1 for a missing file or a system error.
    int32_t GetSize(int32_t selector);
    int32_t Create(bool replace);
    int32_t Delete();
    int32_t Rename(const VString& name);
    int32_t CopyTo(const VString& path, bool replace, bool resourceFork);
    int32_t CopyForkTo(VFile& target, bool replace, bool resourceFork);
    int32_t AttachStream(VFileStream* stream);
    // The completion that the close after writing runs; an owned one goes with the file.
    void SetNavTranslator(VFileTranslator* translator, bool owns);
    VFileTranslator* GetNavTranslator() const { return fSaveCompletion; }
    VFileStream* GetAttachedStream() const { return fStream; }
    VPath* ResolveAlias();
    bool IsAlias();
    int32_t AddPermissions(uint16_t bits);
    // The file-type map's stationery flag for the file's kind.
    bool IsStationery() const;
    int64_t GetModificationDate(VDate& date, VHour& time) const;

    OSType GetKind() const { return fKind; }
    OSType GetCreator() const { return fCreator; }
    long GetOptions() const { return fOptions; }
    VFileErrorStack& GetErrors() { return fErrors; }
    VFile_Mac& GetSystem() { return fSystem; }

private:
    friend class VFileIterator;
    // The kind a folder listing found for the file, 0 included.
    void TakeListedKind(OSType kind) { fKind = kind; }
    void TakeKind(OSType kind, OSType creator);
    void PathFromSystem();

    OSType fKind = 0;
    OSType fCreator = 0;
    VFileTranslator* fSaveCompletion = nullptr;
    VFileStream* fStream = nullptr;
    bool fOwnsSaveCompletion = false;
    long fOptions = 0;
    VFileErrorStack fErrors;
    VFile_Mac fSystem;
};
