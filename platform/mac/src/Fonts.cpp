/*
 * Answers font family questions from a fixed table, so the results do not depend on the fonts
 * installed on the host. Names and numbers are looked up through ByName and ByNumber, which keeps
 * the FM, ATS and older calls in agreement. An iterator keeps its position in the caller's own
 * struct. Activating a font file loads nothing: its path joins a process-wide list, which
 * ActivatedFontFiles copies out and Reset empties.
 */
#include <kzmac/Files.h>
#include <kzmac/Fonts.h>
#include <kzmac/Test.h>
#include <kzmac/TextUtils.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Family {
    FMFontFamily number;
    const char* name;
};

// In number order, as the iterator walks them. Family 1 is the application font's alias.
constexpr Family kFamilies[] = {
    {0, "Lucida Grande"}, {2, "New York"},   {3, "Geneva"},   {4, "Monaco"},
    {20, "Times"},        {21, "Helvetica"}, {22, "Courier"}, {23, "Symbol"},
    {1024, "Tahoma"},     {1025, "Arial"},   {1026, "%Menu"},
};
constexpr uint32_t kFamilyCount = sizeof kFamilies / sizeof kFamilies[0];
// Marks a struct that FMCreateFontFamilyIterator has set up; the other iterator calls refuse one
// without it.
constexpr uint32_t kIteratorTag = 0x4B7A4649; // 'KzFI'

const Family* ByNumber(FMFontFamily number) {
    // applFont has no row of its own, so it is swapped for the number of the family that stands in
    // for it.
    if (number == applFont) number = kKzApplFontFamily;
    for (const auto& f : kFamilies)
        if (f.number == number) return &f;
    return nullptr;
}

// Nothing checks the length here. The text must fit the length byte, and out needs one byte more
// than the text.
void ToPascal(const char* text, unsigned char* out) {
    const size_t n = std::strlen(text);
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, text, n);
}

const Family* ByName(ConstStr255Param name) {
    if (!name) return nullptr;
    Str255 candidate;
    for (const auto& f : kFamilies) {
        ToPascal(f.name, candidate);
        // The two false flags make the match ignore case and diacritical marks, so "geneva" finds
        // Geneva.
        if (RelString(name, candidate, false, false) == 0) return &f;
    }
    return nullptr;
}

// The items whose fonts were asked to be activated, as POSIX paths, in order.
std::vector<std::string>& Activated() {
    static std::vector<std::string> paths;
    return paths;
}

void RecordActivation(const FSSpec& spec) {
    FSRef ref;
    uint8_t path[4096] = {0};
    // A spec that cannot be turned into a path is dropped without a word, and the activation call
    // still reports success.
    if (FSpMakeFSRef(&spec, &ref) != noErr || FSRefMakePath(&ref, path, sizeof path) != noErr)
        return;
    // emplace_back can run out of memory, and the exception must not leave through the C function
    // that called this.
    try {
        Activated().emplace_back(reinterpret_cast<const char*>(path));
    } catch (...) {
    }
}

} // namespace

namespace kzplat {

std::vector<std::string> ActivatedFontFiles() {
    return Activated();
}

namespace fonts {
void Reset() {
    Activated().clear();
}
} // namespace fonts

} // namespace kzplat

extern "C" {

OSStatus FMCreateFontFamilyIterator(const FMFilter*, void*, OptionBits,
                                    FMFontFamilyIterator* ioIterator) {
    if (!ioIterator) return paramErr;
    *ioIterator = FMFontFamilyIterator{};
    // The rest of the struct has just been zeroed, so the walk starts at index 0 in reserved[1].
    ioIterator->reserved[0] = kIteratorTag;
    return noErr;
}

OSStatus FMGetNextFontFamily(FMFontFamilyIterator* ioIterator, FMFontFamily* oFontFamily) {
    if (!ioIterator || !oFontFamily || ioIterator->reserved[0] != kIteratorTag) return paramErr;
    const uint32_t index = ioIterator->reserved[1];
    // At the end neither the output nor the index changes, so further calls give the same answer.
    if (index >= kFamilyCount) return kFMIterationCompleted;
    *oFontFamily = kFamilies[index].number;
    ioIterator->reserved[1] = index + 1;
    return noErr;
}

OSStatus FMDisposeFontFamilyIterator(FMFontFamilyIterator* ioIterator) {
    // Clearing the struct also wipes the tag, so using or disposing of the iterator again gives
    // paramErr.
    if (!ioIterator || ioIterator->reserved[0] != kIteratorTag) return paramErr;
    *ioIterator = FMFontFamilyIterator{};
    return noErr;
}

OSStatus FMGetFontFamilyName(FMFontFamily iFontFamily, Str255 oName) {
    if (!oName) return paramErr;
    // The name is emptied first, so an unknown family leaves an empty string and not old bytes.
    oName[0] = 0;
    const Family* f = ByNumber(iFontFamily);
    if (!f) return kFMInvalidFontFamilyErr;
    ToPascal(f->name, oName);
    return noErr;
}

FMFontFamily FMGetFontFamilyFromName(ConstStr255Param iName) {
    const Family* f = ByName(iName);
    return f ? f->number : FMFontFamily{kInvalidFontFamily};
}

ATSFontFamilyRef ATSFontFamilyFindFromQuickDrawName(ConstStr255Param iName) {
    const Family* f = ByName(iName);
    // 0 is "unspecified", so a reference is the family's place in the list plus one.
    return f ? static_cast<ATSFontFamilyRef>(f - kFamilies + 1) : kATSFontFamilyRefUnspecified;
}

OSStatus ATSFontFamilyGetName(ATSFontFamilyRef iFamily, ATSOptionFlags, CFStringRef* oName) {
    if (!oName) return paramErr;
    *oName = nullptr;
    // Valid references run from 1 to kFamilyCount, which keeps iFamily - 1 inside the table. The
    // caller owns the string returned and must release it.
    if (iFamily == kATSFontFamilyRefUnspecified || iFamily > kFamilyCount)
        return kFMInvalidFontFamilyErr;
    *oName =
        CFStringCreateWithCString(nullptr, kFamilies[iFamily - 1].name, kCFStringEncodingMacRoman);
    return *oName ? noErr : memFullErr;
}

OSStatus ATSFontActivateFromFileSpecification(const FSSpec* iFile, ATSFontContext, ATSFontFormat,
                                              void*, ATSOptionFlags,
                                              ATSFontContainerRef* oContainer) {
    if (oContainer) *oContainer = 0;
    if (iFile) RecordActivation(*iFile);
    return noErr;
}

// An unknown name gives 0, which is also the number of the first family in the table.
// FMGetFontFamilyFromName keeps the two apart.
void GetFNum(ConstStr255Param name, int16_t* familyID) {
    if (!familyID) return;
    const Family* f = ByName(name);
    *familyID = f ? f->number : 0;
}

void GetFontName(int16_t familyID, Str255 name) {
    if (name) FMGetFontFamilyName(familyID, name);
}

int16_t GetSysFont(void) {
    return systemFont;
}

// Returns the alias and not a number from the table; ByNumber resolves it when the name is asked
// for.
int16_t GetAppFont(void) {
    return applFont;
}

int16_t GetDefFontSize(void) {
    return kKzSystemFontSize;
}

} // extern "C"
