// The settings and results of one open or save dialog, and how the two kinds are built.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/VArrayList.h"
#include "toolbox/core/VObject.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VFileFilter.h"

class VArrayLong;
class VArrayString;
class VPath;
class VResourceFile;

constexpr ResType kResTypeGetFileDialog = 0x46474554; // 'FGET'
constexpr OSType kImportablePictureKind = 0x67726970; // 'grip'
constexpr OSType kAnyCreator = 0x2A2A2A2A;            // '****'

// The 'FGET' layout: flags, position, message, default index, count, then the entries.
constexpr int32_t kFgetFlagsOffset = 0;
constexpr int32_t kFgetPositionHOffset = 2;
constexpr int32_t kFgetPositionVOffset = 4;
constexpr int32_t kFgetMessageOffset = 6;
constexpr int32_t kFgetTextBytes = 32;
constexpr int32_t kFgetDefaultOffset = 38;
constexpr int32_t kFgetCountOffset = 40;
constexpr int32_t kFgetEntriesOffset = 42;
constexpr int32_t kFgetEntryKindOffset = 32;
constexpr int32_t kFgetEntryTypeCountOffset = 36;
constexpr int32_t kFgetEntryTypesOffset = 38;
enum : uint8_t {
    kFgetTranslate = 0x80,
    kFgetMatchExtensions = 0x40,
    kFgetPreviews = 0x20,
    kFgetReserved = 0x10,
    kFgetKeepAliases = 0x08,
    kFgetOpenPackages = 0x04,
    kFgetAllReadable = 0x02,
    kFgetMultipleFiles = 0x01,
};

constexpr int32_t kDialogTextChars = 255;
constexpr int32_t kButtonTitleChars = 80;

// How the types given with the names are read.
enum : int32_t {
    kTypeModeMacType = 0,
    kTypeModeExtension = 1,
    kTypeModeKind = 2,
};

class VFileDialogFilter : public VObject, public VFileFilterSettings {
public:
    VFileDialogFilter();
    ~VFileDialogFilter() override;
    VFileDialogFilter(const VFileDialogFilter&) = delete;
    VFileDialogFilter& operator=(const VFileDialogFilter&) = delete;

    void SetMessage(const VString& message) { fMessage.FromString(message); }
    const VString& GetMessage() const { return fMessage; }
    void SetWindowTitle(const VString& title) { fWindowTitle.FromString(title); }
    const VString& GetWindowTitle() const { return fWindowTitle; }
    // The settings own the filter from now on (also when it cannot be kept: it is disposed
    // of then, and the memory manager's code answered).
    int32_t AddFilter(VFileFilter* filter);
    int32_t CountFilters() const { return fFilters.GetCount(); }
    // 1-based; null outside 1..count.
    VFileFilter* GetFilter(int32_t index) const { return fFilters.GetItem(index); }
    int32_t AddExtraKind(OSType kind);

    // An empty title makes no button.
    void SetCustomButtons(const VString& title1, const VString& title2);
    bool GetCustomButtonTitle(int32_t button, VString& out) const;
    bool HasCustomButton() const { return fButton1 || fButton2; }
    // The extra button (1 or 2) that ended the dialog, else 0.
    int16_t GetChosenFilterIndex() const { return fClickedButton; }
    void SetClickedButton(int16_t button) { fClickedButton = button; }
    // The filter chosen in the pop-up (0: none, or a system entry).
    int16_t GetChosenFilter() const { return fChosenFilter; }
    void SetChosenFilter(int16_t index) { fChosenFilter = index; }
    int16_t GetDefaultFilter() const { return fDefaultFilter; }
    void SetDefaultFilter(int16_t index) { fDefaultFilter = index; }

    void GetPosition(int16_t& h, int16_t& v) const;
    void SetPosition(int16_t h, int16_t v);
    bool IsExtraKind(OSType kind) const override;
    bool MatchesExtensions() const override;

    // Takes the location (a folder); null: the system's choice.
    void SetDefaultLocation(VPath* location);
    VPath* GetDefaultLocation() const { return fDefaultLocation; }

    void* fParentWindow = nullptr;
    uint32_t fPreferenceKey = 0;
    bool fTranslate = false;
    bool fPreviews = false;
    bool fReservedFlag = false;
    bool fMatchExtensions = false;
    bool fKeepAliases = false;
    bool fOpenPackages = false;
    bool fAllReadable = false;
    bool fMultipleFiles = false;
    bool fNoPopupForOneFilter = true;
    bool fSupportPackages = false;

protected:
    // Remembers a kind made for these settings, removed from the map at destruction.
    void KeepTemporaryKind(OSType kind);
    // One filter per name, each with the kind its type gives in the mode.
    void BuildFromTypes(const VArrayLong& types, const VArrayString& names, int32_t mode,
                        OSType creator, bool forSaving);

private:
    int16_t fPositionH = -1;
    int16_t fPositionV = -1;
    VStr<kDialogTextChars> fMessage;
    VStr<kDialogTextChars> fWindowTitle;
    VStr<kDialogTextChars> fThirdText;
    VArrayListOf<VFileFilter*> fFilters; // owned
    int16_t fDefaultFilter = 1;
    int16_t fChosenFilter = 0;
    int16_t fClickedButton = 0;
    VStr<kButtonTitleChars>* fButton1 = nullptr;
    VStr<kButtonTitleChars>* fButton2 = nullptr;
    VArrayListOf<OSType> fExtraKinds;
    VPath* fDefaultLocation = nullptr;
    VArrayListOf<OSType> fTemporaryKinds;
};

class VGetFileDialogFilter : public VFileDialogFilter {
public:
    // From the 'FGET' resource of that id; a missing or short resource leaves the defaults
    // (and whatever complete entries it holds).
    VGetFileDialogFilter(VResourceFile* file, int16_t id);
    VGetFileDialogFilter(const VArrayLong& types, const VArrayString& names, int32_t typeMode);

private:
    void ReadResource(const uint8_t* bytes, int32_t size, VResourceFile* file);
};

class VPutFileDialogFilter : public VFileDialogFilter {
public:
    VPutFileDialogFilter(const VArrayLong& types, const VArrayString& names, int32_t typeMode,
                         OSType creator);
};

// Adds every picture kind the system can import to the filter and as extra kinds of the
// settings (a kind is made for a format that has none).
void AddImportableTypesToFilter(VFileFilter* filter, VFileDialogFilter* settings);
