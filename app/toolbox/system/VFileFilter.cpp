/*
 * Decides whether a file passes a dialog filter. AcceptsFile compares the file type and name
 * extension with the filter's kinds, translated through the map of gSystem; AcceptsItem tries the
 * type identifiers first and falls back on AcceptsFile. The identifier functions are looked up by
 * name at run time, once, and kept in a global record, so LoadTypeIdentifierFunctions must answer
 * true before they are called. Kinds and creators stand in two lists that share their positions.
 */
#include "toolbox/system/VFileFilter.h"

#include <kzmac/CFBundle.h>
#include <kzmac/CFString.h>
#include <kzmac/LaunchServices.h>

#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/system/VSystem.h"

namespace {

constexpr char kTypeIdentifierBundle[] = "com.apple.ApplicationServices";
constexpr int32_t kExtensionChars = 255;

typedef CFStringRef (*PreferredIdentifierProc)(CFStringRef tagClass, CFStringRef tag,
                                               CFStringRef conformingTo);
typedef CFStringRef (*StringForOSTypeProc)(OSType type);
typedef Boolean (*ConformsToProc)(CFStringRef identifier, CFStringRef conformsTo);

struct TypeIdentifierFunctions {
    bool looked = false;
    bool available = false;
    PreferredIdentifierProc preferredIdentifier = nullptr;
    StringForOSTypeProc stringForOSType = nullptr;
    ConformsToProc conformsTo = nullptr;
    CFStringRef extensionTagClass = nullptr;
    CFStringRef osTypeTagClass = nullptr;
};

TypeIdentifierFunctions gIdentifiers;

// The caller owns the string and must release it; null when it cannot be made.
CFStringRef Name(const char* text) {
    return CFStringCreateWithCString(nullptr, text, kCFStringEncodingMacRoman);
}

// For data the address is that of the variable, so the caller reads the value through it.
void* Lookup(CFBundleRef bundle, const char* name, bool data) {
    CFStringRef symbol = Name(name);
    if (!symbol) return nullptr;
    void* address = data ? CFBundleGetDataPointerForName(bundle, symbol)
                         : CFBundleGetFunctionPointerForName(bundle, symbol);
    CFRelease(symbol);
    return address;
}

// Without a system object every kind counts as known and is its own file type.
bool IsKnown(OSType kind) {
    return !gSystem || gSystem->IsKnownType(kind);
}

OSType MacTypeOf(OSType kind) {
    return gSystem ? gSystem->GetMacTypeOfType(kind) : kind;
}

OSType ExtensionOf(OSType kind) {
    return gSystem ? gSystem->GetExtensionOfType(kind) : 0;
}

// The item's identifier from its extension, or from its file type when it has none.
CFStringRef ItemIdentifier(const LSItemInfoRecord& info) {
    // The pointers are used untested, so LoadTypeIdentifierFunctions must have answered true
    // before. The caller releases the result.
    const TypeIdentifierFunctions& f = gIdentifiers;
    if (info.extension && CFStringGetLength(info.extension) > 0)
        return f.preferredIdentifier(f.extensionTagClass, info.extension, nullptr);
    CFStringRef tag = f.stringForOSType(info.filetype);
    if (!tag) return nullptr;
    CFStringRef identifier = f.preferredIdentifier(f.osTypeTagClass, tag, nullptr);
    CFRelease(tag);
    return identifier;
}

} // namespace

bool LoadTypeIdentifierFunctions() {
    TypeIdentifierFunctions& f = gIdentifiers;
    if (f.looked) return f.available;
    // Set before the attempt, so a failed lookup is not repeated either: later calls answer false
    // at once.
    f.looked = true;
    CFStringRef id = Name(kTypeIdentifierBundle);
    CFBundleRef bundle = id ? CFBundleGetBundleWithIdentifier(id) : nullptr;
    if (id) CFRelease(id);
    if (!bundle) return false;
    f.preferredIdentifier = reinterpret_cast<PreferredIdentifierProc>(
        Lookup(bundle, "UTTypeCreatePreferredIdentifierForTag", false));
    f.stringForOSType =
        reinterpret_cast<StringForOSTypeProc>(Lookup(bundle, "UTCreateStringForOSType", false));
    f.conformsTo = reinterpret_cast<ConformsToProc>(Lookup(bundle, "UTTypeConformsTo", false));
    if (f.preferredIdentifier) {
        auto* extension =
            static_cast<CFStringRef*>(Lookup(bundle, "kUTTagClassFilenameExtension", true));
        auto* osType = static_cast<CFStringRef*>(Lookup(bundle, "kUTTagClassOSType", true));
        f.extensionTagClass = extension ? *extension : nullptr;
        f.osTypeTagClass = osType ? *osType : nullptr;
    }
    // One missing function or tag class turns all identifier matching off.
    f.available = f.preferredIdentifier && f.stringForOSType && f.conformsTo &&
                  f.extensionTagClass && f.osTypeTagClass;
    return f.available;
}

VFileFilter::VFileFilter() = default;

VFileFilter::VFileFilter(const VString& name, OSType kind, OSType creator) {
    fName.FromString(name);
    if (kind != 0) AddKind(kind, creator);
    // Also set for a kind that AddKind skipped as unknown, so the main kind need not be in the
    // list.
    fMainKind = kind;
}

VFileFilter::VFileFilter(const char* name, OSType kind, OSType creator) {
    if (name) fName.FromCString(name, kCharSetMac);
    if (kind != 0) AddKind(kind, creator);
    fMainKind = kind;
}

VFileFilter::~VFileFilter() {
    for (int32_t i = 1; i <= fTypeIdentifiers.GetCount(); ++i)
        delete fTypeIdentifiers.GetItem(i);
}

// An unknown kind is skipped and still answers 0; only a list that did not grow gives an error.
int32_t VFileFilter::AddKind(OSType kind, OSType creator) {
    if (!IsKnown(kind)) return 0;
    const int32_t count = fKinds.GetCount();
    fKinds.AddTail(kind);
    if (fKinds.GetCount() != count + 1) return kErrMemory;
    fCreators.AddTail(creator);
    if (fCreators.GetCount() != count + 1) {
        // Takes the kind back out so that both lists keep the same length and a position still
        // means one pair.
        fKinds.DeleteItem(count + 1, true);
        return kErrMemory;
    }
    if (fMainKind == 0) fMainKind = kind;
    return 0;
}

const VString* VFileFilter::GetTypeIdentifier(int32_t index) const {
    return fTypeIdentifiers.GetItem(index);
}

int32_t VFileFilter::CountTypeIdentifiers() const {
    return fTypeIdentifiers.GetCount();
}

int32_t VFileFilter::AddTypeIdentifier(const VString& identifier) {
    auto* copy = new VStr<kTypeIdentifierChars>;
    if (!copy) return kErrMemory;
    copy->FromString(identifier);
    const int32_t count = fTypeIdentifiers.GetCount();
    fTypeIdentifiers.AddTail(copy);
    if (fTypeIdentifiers.GetCount() == count + 1) return 0;
    delete copy;
    return kErrMemory;
}

bool VFileFilter::AcceptsFile(const uint8_t* name, OSType type,
                              const VFileFilterSettings* settings) const {
    const int32_t count = fKinds.GetCount();
    if (count == 0) return true;
    const bool matchExtensions = settings && settings->MatchesExtensions();
    OSType nameExtension = 0;
    // The extension is worked out only when it can count: for a file without a type, or when the
    // settings ask for it.
    if ((type == 0 || matchExtensions) && name) {
        VStr<kExtensionChars> text;
        text.FromMacPString(name);
        nameExtension = VSystem::GetExtensionCode(text);
    }
    for (int32_t i = 1; i <= count; ++i) {
        const OSType kind = fKinds.GetItem(i);
        if (kind == kAnyFileKind) return true;
        const OSType macType = MacTypeOf(kind);
        // A type of 0 never matches a kind without a file type, nor a missing extension one
        // without an extension.
        const bool sameType = type != 0 && type == macType;
        // A file with a type is judged by that type alone, unless the settings name the kind as
        // extra; then the extension may decide too.
        if (type != 0 && !(settings && settings->IsExtraKind(kind))) {
            if (sameType) return true;
            continue;
        }
        // Many formats share the text type, so here it proves only the text kind itself. For
        // another kind with that type the extension must agree in the next test.
        if (sameType && (macType != kMacTypeTextFile || kind == kMacTypeTextFile)) return true;
        if (nameExtension != 0 && nameExtension == ExtensionOf(kind)) return true;
    }
    return false;
}

bool VFileFilter::AcceptsItem(const FSRef& item, const VFileFilterSettings* settings) const {
    const int32_t identifiers = fTypeIdentifiers.GetCount();
    if (identifiers == 0 && fKinds.GetCount() == 0) return true;
    LSItemInfoRecord info;
    // An item whose information cannot be read is let through.
    if (LSCopyItemInfoForRef(&item, kLSRequestExtension | kLSRequestTypeCreator, &info) != noErr)
        return true;
    bool passes = false;
    if (identifiers > 0 && LoadTypeIdentifierFunctions()) {
        CFStringRef identifier = ItemIdentifier(info);
        for (int32_t i = 1; identifier && !passes && i <= identifiers; ++i) {
            uint8_t text[kTypeIdentifierChars + 1];
            fTypeIdentifiers.GetItem(i)->ToPString(text, kTypeIdentifierChars, kCharSetMac);
            CFStringRef wanted =
                CFStringCreateWithPascalString(nullptr, text, kCFStringEncodingMacRoman);
            if (wanted) {
                passes = gIdentifiers.conformsTo(identifier, wanted);
                CFRelease(wanted);
            }
        }
        if (identifier) CFRelease(identifier);
    }
    // The count is tested because AcceptsFile accepts everything when there are no kinds, which
    // would undo a failed identifier match.
    if (!passes && fKinds.GetCount() > 0) {
        // A length-byte string holding just a dot, passed on as it is when the item has no
        // extension or it cannot be converted.
        uint8_t extension[kExtensionChars + 1] = {1, '.'};
        if (info.extension) {
            uint8_t bare[kExtensionChars + 1];
            if (CFStringGetPascalString(info.extension, bare, sizeof bare,
                                        CFStringGetSystemEncoding())) {
                const bool dotted = bare[0] > 0 && bare[1] == '.';
                // A dot already there is copied over the prepared one, otherwise the characters
                // follow it: both txt and .txt give .txt with length 4. The bound of 255 drops a
                // character that the length byte could not count.
                int32_t n = dotted ? 0 : 1;
                for (int32_t i = 1; i <= bare[0] && n < kExtensionChars; ++i)
                    extension[++n] = bare[i];
                extension[0] = static_cast<uint8_t>(n);
            }
        }
        passes = AcceptsFile(extension, info.filetype, settings);
    }
    // The copying call hands over the extension string, so it is released here, after its last
    // use.
    if (info.extension) CFRelease(info.extension);
    return passes;
}
