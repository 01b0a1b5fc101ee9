// Files of the toolbox: colon paths resolved lazily to file references, opened on a fork,
// read and written at the fork's mark, with result codes and an error trail.
#pragma once

#include <kzmac/Files.h>

#include <cstdint>

#include "toolbox/system/VPath.h"

class VFile;
class VFileTranslator;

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

// What a file asks of the one stream attached to it (VFileStream answers it): the buffered
// bytes written out before the file reads, the stream let go when the file goes, and the
// stream's size taken for the file's while it is attached.
class VAttachedFileStream {
public:
    virtual void Flush() = 0;
    virtual void FileGoes() = 0;
    virtual int32_t GetSize() = 0;

protected:
    ~VAttachedFileStream() = default;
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
    // The file object at an address handed over from outside, when one exists there; null for
    // a stale or forged address.
    static VFile* FromLiveAddress(const void* address);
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
    int32_t AttachStream(VAttachedFileStream* stream);
    // The completion that the close after writing runs; an owned one goes with the file.
    void SetNavTranslator(VFileTranslator* translator, bool owns);
    VFileTranslator* GetNavTranslator() const { return fSaveCompletion; }
    VAttachedFileStream* GetAttachedStream() const { return fStream; }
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
    void Enlist();
    void PathFromSystem();

    OSType fKind = 0;
    OSType fCreator = 0;
    VFileTranslator* fSaveCompletion = nullptr;
    VAttachedFileStream* fStream = nullptr;
    bool fOwnsSaveCompletion = false;
    long fOptions = 0;
    VFileErrorStack fErrors;
    VFile_Mac fSystem;
};
