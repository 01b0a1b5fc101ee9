/*
 * Holds what an open or save dialog needs: its filters, texts, position, extra kinds and default
 * folder. The settings for opening are read from a binary resource or built from lists of types
 * and names, those for saving from the lists. Both ways turn types into kinds through the map of
 * gSystem, adding a kind where the map has none, and pass the finished filters to AddFilter, which
 * takes ownership. The destructor removes the remembered temporary kinds from the map, so those
 * kinds last no longer than the settings.
 */
#include "toolbox/system/VFileDialogFilter.h"

#include <kzmac/MacMemory.h>
#include <kzmac/QuickTime.h>

#include <cstring>

#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VArrayString.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VTypedArrays.h"
#include "toolbox/system/VFile.h"
#include "toolbox/system/VResourceFile.h"
#include "toolbox/system/VSystem.h"

namespace {

constexpr OSType kImporterComponentType = 0x67726970; // 'grip'
constexpr uint32_t kImporterCanImport = 0x1000;
constexpr uint8_t kFgetTextMaxChars = kFgetTextBytes - 1;

// A 32-byte text field: a length-byte string of at most 31 characters or a string reference.
void ReadText(const uint8_t* field, VResourceFile* file, VString& out) {
    // The field is copied because the length byte may have to be lowered: a length of 200 becomes
    // 31, which keeps the string within the 32 bytes.
    uint8_t text[kFgetTextBytes];
    std::memcpy(text, field, kFgetTextBytes);
    if (text[0] > kFgetTextMaxChars) text[0] = kFgetTextMaxChars;
    if (file)
        file->ResolveStringReference(out, text);
    else
        out.FromMacPString(text);
}

// Answers true without a system object, so code that runs after a false answer may use gSystem
// without testing it.
bool Known(OSType kind) {
    return !gSystem || gSystem->IsKnownType(kind);
}

} // namespace

VFileDialogFilter::VFileDialogFilter() = default;

VFileDialogFilter::~VFileDialogFilter() {
    delete fButton1;
    delete fButton2;
    for (int32_t i = 1; i <= fFilters.GetCount(); ++i)
        delete fFilters.GetItem(i);
    delete fDefaultLocation;
    if (gSystem)
        for (int32_t i = 1; i <= fTemporaryKinds.GetCount(); ++i)
            gSystem->RemoveTypeMapping(fTemporaryKinds.GetItem(i));
}

// A null filter counts as success and adds nothing. After an error the filter is already deleted,
// so the caller must not touch it again.
int32_t VFileDialogFilter::AddFilter(VFileFilter* filter) {
    if (!filter) return 0;
    const int32_t count = fFilters.GetCount();
    fFilters.AddTail(filter);
    if (fFilters.GetCount() == count + 1) return 0;
    delete filter;
    return kErrMemory;
}

int32_t VFileDialogFilter::AddExtraKind(OSType kind) {
    const int32_t count = fExtraKinds.GetCount();
    fExtraKinds.AddTail(kind);
    return fExtraKinds.GetCount() == count + 1 ? 0 : kErrMemory;
}

void VFileDialogFilter::KeepTemporaryKind(OSType kind) {
    const int32_t count = fTemporaryKinds.GetCount();
    fTemporaryKinds.AddTail(kind);
    // A kind that cannot be remembered would outlive the settings: take it back at once.
    if (fTemporaryKinds.GetCount() != count + 1 && gSystem) gSystem->RemoveTypeMapping(kind);
}

void VFileDialogFilter::SetCustomButtons(const VString& title1, const VString& title2) {
    delete fButton1;
    delete fButton2;
    fButton1 = fButton2 = nullptr;
    if (title1.GetLength() > 0 && (fButton1 = new VStr<kButtonTitleChars>))
        fButton1->FromString(title1);
    if (title2.GetLength() > 0 && (fButton2 = new VStr<kButtonTitleChars>))
        fButton2->FromString(title2);
}

bool VFileDialogFilter::GetCustomButtonTitle(int32_t button, VString& out) const {
    const VString* title = button == 1 ? fButton1 : button == 2 ? fButton2 : nullptr;
    if (!title) return false;
    out.FromString(*title);
    return true;
}

void VFileDialogFilter::GetPosition(int16_t& h, int16_t& v) const {
    h = fPositionH;
    v = fPositionV;
}

void VFileDialogFilter::SetPosition(int16_t h, int16_t v) {
    fPositionH = h;
    fPositionV = v;
}

// With fMatchExtensions set every kind counts as extra; otherwise the kind must be in the list,
// where a position found is above 0.
bool VFileDialogFilter::IsExtraKind(OSType kind) const {
    return fMatchExtensions || fExtraKinds.FindPos(kind) > 0;
}

bool VFileDialogFilter::MatchesExtensions() const {
    return fMatchExtensions || fExtraKinds.GetCount() > 0;
}

void VFileDialogFilter::SetDefaultLocation(VPath* location) {
    // Setting the same location again must not delete it, or the settings would keep a pointer to
    // a deleted object.
    if (location == fDefaultLocation) return;
    delete fDefaultLocation;
    fDefaultLocation = location;
}

void VFileDialogFilter::BuildFromTypes(const VArrayLong& types, const VArrayString& names,
                                       int32_t mode, OSType creator, bool forSaving) {
    SetDefaultFilter(1);
    for (int32_t i = 1; i <= names.GetCount(); ++i) {
        const VString* name = names.GetStringPtr(i);
        auto* filter = name ? new VFileFilter(*name, 0, 0) : new VFileFilter;
        if (!filter) return;
        // The names set the number of filters: with three names and two types the third gets type
        // 0, which in kTypeModeKind leaves that filter without a kind and so accepting every file.
        OSType type = i <= types.GetCount() ? static_cast<OSType>(types.GetLong(i)) : 0;
        OSType kind = 0;
        if (!forSaving && type == kAnyFileKind) {
            kind = kAnyFileKind;
        } else if (mode == kTypeModeMacType) {
            kind = gSystem ? gSystem->GetTypeOfMacFile(type, false, nullptr) : type;
            if (kind == 0 && gSystem) {
                kind = gSystem->AddTypeForMacType(type);
                KeepTemporaryKind(kind);
            }
        } else if (mode == kTypeModeExtension) {
            VSystem::NormalizeExtensionCode(type);
            kind = gSystem ? gSystem->GetTypeOfExtension(type) : type;
            if (kind == 0 && gSystem) {
                kind = gSystem->AddTypeForExtension(type);
                KeepTemporaryKind(kind);
            }
        } else if (mode == kTypeModeKind) {
            kind = type;
        }
        if (kind != 0) {
            // An unknown kind is not added to the list but is still set as the main kind. The
            // creator is stored only for saving; opening stores 0.
            if (Known(kind)) filter->AddKind(kind, forSaving ? creator : 0);
            filter->SetMainKind(kind);
        }
        if (AddFilter(filter) != 0) return;
    }
}

VGetFileDialogFilter::VGetFileDialogFilter(VResourceFile* file, int16_t id) {
    if (!file) return;
    bool isCopy = false;
    Handle resource = file->GetResource(kResTypeGetFileDialog, id, &isCopy);
    if (!resource) return;
    auto* bytes = static_cast<const uint8_t*>(file->LockResource(resource));
    if (bytes) ReadResource(bytes, file->GetResourceSize(resource), file);
    file->UnlockResource(resource);
    // A copied handle belongs to this code and is disposed of; any other goes back through the
    // resource file.
    if (isCopy)
        DisposeHandle(resource);
    else
        file->ReleaseResourceHandle(resource);
}

void VGetFileDialogFilter::ReadResource(const uint8_t* bytes, int32_t size, VResourceFile* file) {
    if (size < kFgetEntriesOffset) return;
    const uint8_t flags = bytes[kFgetFlagsOffset];
    fTranslate = flags & kFgetTranslate;
    fMatchExtensions = flags & kFgetMatchExtensions;
    fPreviews = flags & kFgetPreviews;
    fReservedFlag = flags & kFgetReserved;
    fKeepAliases = flags & kFgetKeepAliases;
    fOpenPackages = flags & kFgetOpenPackages;
    fAllReadable = flags & kFgetAllReadable;
    fMultipleFiles = flags & kFgetMultipleFiles;
    SetPosition(LoadS16BE(bytes + kFgetPositionHOffset), LoadS16BE(bytes + kFgetPositionVOffset));
    VStr<kDialogTextChars> message;
    ReadText(bytes + kFgetMessageOffset, file, message);
    SetMessage(message);
    const int16_t count = LoadS16BE(bytes + kFgetCountOffset);
    const int16_t index = LoadS16BE(bytes + kFgetDefaultOffset);
    // With a count of 3, a default index of 0 to 3 is kept, while -1 or 4 becomes 1. The count is
    // the one stated in the resource, not the number of entries read below.
    SetDefaultFilter(index < 0 || index > count ? 1 : index);

    int32_t at = kFgetEntriesOffset;
    for (int16_t entry = 0; entry < count; ++entry) {
        // An entry that runs past the resource ends the list.
        if (size - at < kFgetEntryTypesOffset) break;
        const uint8_t* e = bytes + at;
        const int16_t types = LoadS16BE(e + kFgetEntryTypeCountOffset);
        // The types must fit in what is left: 50 bytes leave 12 after the 38-byte head of the
        // entry, so 3 types pass and 4 end the list.
        if (types < 0 || (size - at - kFgetEntryTypesOffset) / 4 < types) break;
        VStr<kFileFilterNameChars> name;
        ReadText(e, file, name);
        auto* filter = new VFileFilter(name, 0, 0);
        if (!filter) break;
        const OSType mainKind = LoadU32BE(e + kFgetEntryKindOffset);
        // The filter starts without a main kind, so AddKind makes this one the main kind as well.
        // It would skip an unknown kind, which is therefore set directly.
        if (Known(mainKind))
            filter->AddKind(mainKind, 0);
        else
            filter->SetMainKind(mainKind);
        if (mainKind == kImportablePictureKind) {
            AddImportableTypesToFilter(filter, this);
        } else {
            for (int16_t t = 0; t < types; ++t) {
                const OSType type = LoadU32BE(e + kFgetEntryTypesOffset + 4 * t);
                OSType kind = type;
                if (!Known(type)) {
                    kind = gSystem->GetTypeOfMacFile(type, false, nullptr);
                    if (kind == 0) {
                        kind = gSystem->AddTypeForMacType(type);
                        KeepTemporaryKind(kind);
                    }
                }
                filter->AddKind(kind, 0);
            }
        }
        if (AddFilter(filter) != 0) break;
        // The step covers the listed types even when they were not used, as for importable
        // pictures: with 3 types it is 38 + 12 = 50 bytes.
        at += kFgetEntryTypesOffset + 4 * types;
    }
}

VGetFileDialogFilter::VGetFileDialogFilter(const VArrayLong& types, const VArrayString& names,
                                           int32_t typeMode) {
    BuildFromTypes(types, names, typeMode, 0, false);
}

VPutFileDialogFilter::VPutFileDialogFilter(const VArrayLong& types, const VArrayString& names,
                                           int32_t typeMode, OSType creator) {
    BuildFromTypes(types, names, typeMode, creator, true);
}

// Walks through the installed importer components and derives a kind from the subtype, which is
// looked up as a file type first and added as an extension if that finds nothing. The settings may
// be null.
void AddImportableTypesToFilter(VFileFilter* filter, VFileDialogFilter* settings) {
    if (!filter) return;
    // Zero as subtype and manufacturer matches any; giving the flag as both value and mask demands
    // that it is set.
    ComponentDescription looking{kImporterComponentType, 0, 0, kImporterCanImport,
                                 kImporterCanImport};
    for (Component c = FindNextComponent(nullptr, &looking); c;
         c = FindNextComponent(c, &looking)) {
        ComponentDescription found{};
        if (GetComponentInfo(c, &found, nullptr, nullptr, nullptr) != noErr) continue;
        const OSType format = found.componentSubType;
        OSType kind = gSystem ? gSystem->GetTypeOfMacFile(format, false, nullptr) : format;
        if (kind == 0 && gSystem) kind = gSystem->AddTypeForExtension(format);
        if (kind == 0) continue;
        filter->AddKind(kind, 0);
        // As an extra kind it can also be matched by name extension when the file has another file
        // type.
        if (settings) settings->AddExtraKind(kind);
    }
}
