// Which files of which kinds, extensions and type identifiers pass: one entry of a dialog's
// type pop-up, or a folder iterator's kind filter.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/VArrayList.h"
#include "toolbox/core/VObject.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VFile.h"

// Characters of a filter's name, and of one type identifier.
constexpr int32_t kFileFilterNameChars = 63;
constexpr int32_t kTypeIdentifierChars = 255;
constexpr OSType kMacTypeTextFile = 0x54455854; // 'TEXT'

// What a filter asks of the dialog settings it filters for; VFileDialogFilter answers it.
class VFileFilterSettings {
public:
    // Whether a file of the kind passes by its extension.
    virtual bool IsExtraKind(OSType kind) const = 0;
    // Whether files are matched by their extensions as well as by their types.
    virtual bool MatchesExtensions() const = 0;

protected:
    ~VFileFilterSettings() = default;
};

class VFileFilter : public VObject {
public:
    VFileFilter();
    // A kind other than 0 is added with its creator; the main kind is the kind given.
    VFileFilter(const VString& name, OSType kind, OSType creator);
    VFileFilter(const char* name, OSType kind, OSType creator);
    ~VFileFilter() override;
    VFileFilter(const VFileFilter&) = delete;
    VFileFilter& operator=(const VFileFilter&) = delete;

    // The name (a length-byte string in the Mac set or the extension alone) with its system
    // file type passes; settings may be null.
    virtual bool AcceptsFile(const uint8_t* name, OSType type,
                             const VFileFilterSettings* settings) const;
    virtual bool AcceptsItem(const FSRef& item, const VFileFilterSettings* settings) const;
    // 1-based; null outside 1..count.
    virtual const VString* GetTypeIdentifier(int32_t index) const;
    virtual int32_t CountTypeIdentifiers() const;
    // 0, or the memory manager's code when it cannot be kept.
    virtual int32_t AddTypeIdentifier(const VString& identifier);

    // Only kinds the file-type map knows are added (every kind while there is no system
    // object); the main kind takes the kind while it is 0. 0, or the memory manager's code.
    int32_t AddKind(OSType kind, OSType creator);
    void SetMainKind(OSType kind) { fMainKind = kind; }

    const VString& GetName() const { return fName; }
    OSType GetMainKind() const { return fMainKind; }
    int32_t CountKinds() const { return fKinds.GetCount(); }
    // 1-based; 0 outside 1..count.
    OSType GetKindAt(int32_t position) const { return fKinds.GetItem(position); }
    OSType GetCreatorAt(int32_t position) const { return fCreators.GetItem(position); }

private:
    VStr<kFileFilterNameChars> fName;
    OSType fMainKind = 0;
    VArrayListOf<OSType> fKinds;
    VArrayListOf<OSType> fCreators;
    VArrayListOf<VString*> fTypeIdentifiers; // owned
};

// The uniform-type-identifier functions of the system, looked up once per run; false (for
// the rest of the run) when any of the three functions or the two tag constants is missing.
bool LoadTypeIdentifierFunctions();
