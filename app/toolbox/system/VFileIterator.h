// The items of one folder, walked forward as new file and folder objects.
#pragma once

#include <kzmac/Files.h>

#include <cstdint>

#include "toolbox/core/VList.h"
#include "toolbox/system/VFile.h"
#include "toolbox/system/VFolder.h"

class VFileFilter;

// Option bits of the folder iterators.
constexpr int32_t kIterateFolders = 0x02;
constexpr int32_t kIterateFiles = 0x04;
constexpr int32_t kIterateInvisible = 0x08;
constexpr int32_t kIterateResolveAliases = 0x10;
constexpr int32_t kIteratePlainSystemFlags = 0x20;

// Items are new objects that the caller owns.
class VFileIterator_Root : public VIteratorOf<VPath*> {
public:
    // fileKind, when not 0, becomes a kind filter.
    VFileIterator_Root(int32_t options, OSType fileKind);
    ~VFileIterator_Root() override;
    VFileIterator_Root(const VFileIterator_Root&) = delete;
    VFileIterator_Root& operator=(const VFileIterator_Root&) = delete;

    void SetList(VListOf<VPath*>*) override {}
    VPath* Current() override { return nullptr; }
    VPath* Previous() override { return nullptr; }
    VPath* Last() override { return nullptr; }
    int32_t FindItem(VPath* const&) override { return 0; }
    void SetIndex(int32_t) override {}
    // Takes the filter; null removes it.
    virtual void SetFilter(VFileFilter* filter);
    virtual bool IsAtEnd() const = 0;

    bool Accepts(const VFile& file) const;

protected:
    VFileFilter* fFilter = nullptr;
    bool fResolveAliases;
    bool fIncludeInvisible;
    bool fIncludeFolders;
    bool fIncludeFiles;
    bool fFlat;
};

class VFileIterator : public VFileIterator_Root {
public:
    VFileIterator(const VFolder& folder, int32_t options, OSType fileKind);
    ~VFileIterator() override;

    VPath* Next() override;
    VPath* First() override;
    // Items returned since First.
    int32_t GetIndex() const override { return fCount; }
    int32_t GetPosition() const { return fCount; }
    bool IsAtEnd() const override { return fAtEnd; }

private:
    VPath* FetchNext();
    void CloseCatalog();

    FSIterator fCatalog = nullptr;
    FSRef fFolderRef{};
    int32_t fCount = 0;
    bool fFolderResolved;
    bool fAtEnd = false;
};
