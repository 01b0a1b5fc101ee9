/*
 * Turns resources of the application, the preferences and the open structure into the fonts, text
 * metrics and settings words that the rest of the program reads. Values are layered: a built-in
 * default comes first, then the application's resource, then the preference, and a failed read
 * leaves the earlier layer in place. The interface fonts and their metrics are shared globals, so
 * a change of the font set must be followed by a new measurement. LoadInterfaceFontSettings has to
 * run before StoreNumberAndDatePreferences, because it overwrites the number-format words that the
 * latter puts in.
 */
#include "shell/lifecycle/StartupPreferences.h"

#include <kzmac/Gestalt.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Menus.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "dbfiles/PreferenceResources.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/SpecialFolders.h"
#include "shell/globals/AppSettings.h"
#include "shell/globals/AppState.h"
#include "shell/globals/ShellMaintenance.h"
#include "shell/globals/ShellServices.h"
#include "shell/windows/VKzMenuBar.h"
#include "storage/Tables.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/system/VSystem.h"

InterfaceFontSettings gInterfaceFontSettings = {};
// The set in use: the application's at first, replaced as a whole when a structure's fonts load.
// SaveFontPreferences writes from here.
InterfaceFontSet gInterfaceFonts = {};
InterfaceFontMetrics gSmallTextMetrics = {};
InterfaceFontMetrics gLargeTextMetrics = {};
InterfaceFontMetrics gFixedTextMetrics = {};

namespace {

constexpr int16_t kDefaultTextFont = 1;
constexpr int16_t kDefaultLargeSize = 12;
constexpr int16_t kDefaultSmallSize = 9;
constexpr int16_t kDefaultFixedFont = 4;
constexpr int16_t kDefaultFixedSize = 9;
constexpr ResType kBromType = 0x42524F4D; // 'BROM'
constexpr int16_t kBromId = 128;
// Binary-coded decimal, as Gestalt reports the system version: 0x1020 is 10.2.0.
constexpr int32_t kQuartzSystemVersion = 0x1020;
constexpr uint32_t kQuartzOff = 0;
constexpr uint32_t kQuartzFine = 3;
constexpr uint32_t kQuartzWithMetrics = 7;
constexpr int32_t kFirstNumberFormatWord = 14;

// n counts words, not bytes, so n = 5 reads bytes 10 and 11. Nothing here checks the length; the
// callers make sure that the buffer reaches that far.
int16_t Word(const uint8_t* bytes, int n) {
    return LoadS16BE(bytes + 2 * n);
}

// Fonts and sizes are tested differently: font 0 is a valid value and stays, while size 0 is
// replaced. Five zero words therefore give fonts 0 and 0 with sizes 12, 9 and 9.
InterfaceFontSet FontSetAt(const uint8_t* bytes, int first) {
    InterfaceFontSet set{Word(bytes, first), Word(bytes, first + 1), Word(bytes, first + 2),
                         Word(bytes, first + 3), Word(bytes, first + 4)};
    if (set.textFont < 0) set.textFont = kDefaultTextFont;
    if (set.largeSize <= 0) set.largeSize = kDefaultLargeSize;
    if (set.smallSize <= 0) set.smallSize = kDefaultSmallSize;
    if (set.fixedFont < 0) set.fixedFont = kDefaultFixedFont;
    if (set.fixedSize <= 0) set.fixedSize = kDefaultFixedSize;
    return set;
}

// The first `size` bytes of a preference; false (the buffer unchanged) when it is missing or
// short. Negative ids are the structure's, the others the application's preferences.
// Sorted index builds: -1 not looked up yet, 0 off, 1 allowed.
int8_t gSortedBuilds = -1;

// Every result but kPrefRead counts as missing, so callers can keep the value they already hold.
bool ReadPreferenceBytes(ResType type, int16_t id, void* buffer, int32_t size) {
    return ReadPrefValue(type, id, buffer, size, id < 0) == kPrefRead;
}

// GetResource searches from the current resource file down the chain, so the caller's choice of
// current file decides which resource answers. A longer resource is accepted and cut to size. The
// handle stays the Resource Manager's and must not be disposed of here.
bool ReadApplicationResource(ResType type, int16_t id, void* buffer, int32_t size) {
    Handle h = GetResource(type, id);
    if (!h || !*h || GetHandleSize(h) < size) return false;
    std::memcpy(buffer, *h, size_t(size));
    return true;
}

// Leaves the font and size set in the current port, so a port that nobody else draws in must be
// current. Ascent 12, descent 3 and leading 1 give a line height of 16.
InterfaceFontMetrics Measure(int16_t font, int16_t size) {
    FontInfo info{};
    TextFont(font);
    TextSize(size);
    GetFontInfo(&info);
    return InterfaceFontMetrics{static_cast<int16_t>(info.ascent + info.descent + info.leading),
                                info.leading};
}

} // namespace

InterfaceFontSettings ParseInterfaceFontSettings(const uint8_t* bytes, int32_t length) {
    // Parsing a zero-filled full-size copy lets short input go through the same range checks. With
    // 10 bytes the first set is read as stored, and the second gets fonts 0 and the default sizes.
    uint8_t full[kInterfaceFontSize] = {};
    if (bytes && length > 0)
        std::memcpy(full, bytes, size_t(length < kInterfaceFontSize ? length : kInterfaceFontSize));
    InterfaceFontSettings s{};
    s.macOSX = FontSetAt(full, 0);
    s.other = FontSetAt(full, 5);
    for (int i = 0; i < 3; ++i)
        s.numberFormat[i] = Word(full, kFirstNumberFormatWord + i);
    return s;
}

void LoadInterfaceFontSettings() {
    Handle h = GetResource(kInterfaceFontType, kInterfaceFontId);
    const uint8_t* bytes = h && *h ? reinterpret_cast<const uint8_t*>(*h) : nullptr;
    // A missing resource passes null and length 0, which parses as all zero words.
    gInterfaceFontSettings = ParseInterfaceFontSettings(bytes, bytes ? GetHandleSize(h) : 0);
    gInterfaceFonts = gInterfaceFontSettings.macOSX; // this program runs on Mac OS X only
}

void ComputeInterfaceFontMetrics() {
    // The metrics size lists drawn on screen: a job that shows nothing measures no text.
    if (ShellMaintenance().ShowsNothing()) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // Measuring changes the port's font and size, so it happens in a port of its own. When none
    // can be made, the earlier metrics stay.
    CGrafPtr scratch = CreateNewPort();
    if (!scratch) return;
    SetPort(scratch);
    gSmallTextMetrics = Measure(gInterfaceFonts.textFont, gInterfaceFonts.smallSize);
    gLargeTextMetrics = Measure(gInterfaceFonts.textFont, gInterfaceFonts.largeSize);
    gFixedTextMetrics = Measure(gInterfaceFonts.fixedFont, gInterfaceFonts.fixedSize);
    // The caller's port comes back before the scratch port goes, so the current port is never a
    // disposed one.
    if (saved) SetPort(saved);
    DisposePort(scratch);
}

OSErr LoadFontPreferences() {
    Handle h = PseudoGetResource(kStructureFontType, kStructureFontId, true);
    // Twelve bytes cover the five font words and the flag, the only part read. A resource that is
    // present but too short may leave no error behind, hence resNotFound. On failure the fonts and
    // metrics keep their values.
    if (!h || !*h || GetHandleSize(h) < 12)
        return gPseudoLastError != noErr ? gPseudoLastError : OSErr{resNotFound};
    const auto* b = reinterpret_cast<const uint8_t*>(*h);
    // The resource stores the small size before the large one, and the struct has them the other
    // way round, hence the word order 0, 2, 1, 3, 4.
    InterfaceFontSet set{Word(b, 0), Word(b, 2), Word(b, 1), Word(b, 3), Word(b, 4)};
    // The conversion changes only the set in memory. SaveFontPreferences later writes the
    // converted sizes with flag 0, so they are not converted a second time.
    if (Word(b, 5) != 0) {
        set.smallSize = ShellDrawing().ConvertOldPointSize(set.smallSize);
        set.largeSize = ShellDrawing().ConvertOldPointSize(set.largeSize);
        set.fixedSize = ShellDrawing().ConvertOldPointSize(set.fixedSize);
    }
    gInterfaceFonts = set;
    ComputeInterfaceFontMetrics();
    return noErr;
}

void FormatStructureFonts(const InterfaceFontSet& fonts, uint8_t out[kStructureFontSize]) {
    // Clearing first supplies the zero flag at bytes 10 and 11 and the zero words after it.
    std::memset(out, 0, kStructureFontSize);
    Store16BE(out + 0, uint16_t(fonts.textFont));
    Store16BE(out + 2, uint16_t(fonts.smallSize));
    Store16BE(out + 4, uint16_t(fonts.largeSize));
    Store16BE(out + 6, uint16_t(fonts.fixedFont));
    Store16BE(out + 8, uint16_t(fonts.fixedSize));
}

OSErr SaveFontPreferences() {
    uint8_t bytes[kStructureFontSize];
    FormatStructureFonts(gInterfaceFonts, bytes);
    Handle h = PseudoGetResource(kStructureFontType, kStructureFontId, true);
    if (h && *h) {
        // Resizing can move the block, so the handle is dereferenced again only after this. It
        // also brings a shorter or longer existing resource to exactly 30 bytes.
        SetHandleSize(h, kStructureFontSize);
        if (MemError() != noErr) return MemError();
        std::memcpy(*h, bytes, sizeof bytes);
        PseudoChangedResource(h);
    } else {
        h = NewHandle(kStructureFontSize);
        if (!h) return memFullErr;
        std::memcpy(*h, bytes, sizeof bytes);
        PseudoAddResource(h, kStructureFontType, kStructureFontId);
        // The new handle belongs to this function until it has been added as a resource, so a
        // failed add must free it.
        if (gPseudoLastError != noErr) {
            DisposeHandle(h);
            return gPseudoLastError;
        }
    }
    return WriteStructureResource(h, true);
}

void ReadKeyAssignments(KeyAssignment out[3]) {
    for (int i = 0; i < 3; ++i)
        out[i] = kDefaultKeyAssignments[i];
    uint8_t bytes[kKeyAssignmentsSize];
    bool found = false;
    // Replaces all three pairs at once; assignments from different sources are never mixed. Bytes
    // 4C 03 01 00 give key 0x4C03 with modifiers 0x0100.
    auto take = [&] {
        for (int i = 0; i < 3; ++i)
            out[i] = KeyAssignment{LoadU16BE(bytes + 4 * i), LoadU16BE(bytes + 4 * i + 2)};
        found = true;
    };
    if (ReadApplicationResource(kKeyAssignmentsType, kKeyAssignmentsId, bytes, sizeof bytes))
        take();
    // Read second so that the preference wins over the application's resource.
    if (ReadPreferenceBytes(kKeyAssignmentsType, kKeyAssignmentsId, bytes, sizeof bytes)) take();
    // Drops bits such as Caps Lock: 0x0700 becomes 0x0300. The built-in defaults have no such bits
    // and need no masking.
    if (found)
        for (int i = 0; i < 3; ++i)
            out[i].modifiers &= kKeyAssignmentModifierMask;
}

void ReadNumberAndDatePreferences(int16_t* word1, int16_t* word2, int16_t* dateForm) {
    const int16_t previous = CurResFile();
    // Makes the resource search start at the application's file, whichever file was current. The
    // caller's file is restored once the reads are done, and no path returns in between.
    if (AppState().applicationResFileRef >= 0) UseResFile(AppState().applicationResFileRef);
    int16_t w1 = kDefaultNumberFormatWord1;
    int16_t w2 = kDefaultNumberFormatWord2;
    uint8_t bytes[4];
    if (ReadApplicationResource(kNumberFormatPrefType, kNumberFormatPrefId, bytes, 4)) {
        w1 = LoadS16BE(bytes);
        w2 = LoadS16BE(bytes + 2);
    }
    if (ReadPreferenceBytes(kNumberFormatPrefType, kNumberFormatPrefId, bytes, 4)) {
        w1 = LoadS16BE(bytes);
        w2 = LoadS16BE(bytes + 2);
    }
    int16_t form = 0;
    if (ReadApplicationResource(kDateFormType, kDateFormId, bytes, 2)) form = LoadS16BE(bytes);
    if (ReadPreferenceBytes(kDateFormType, kDateFormId, bytes, 2)) form = LoadS16BE(bytes);
    UseResFile(previous);
    // A caller may pass null for a value it does not want.
    if (word1) *word1 = w1;
    if (word2) *word2 = w2;
    if (dateForm) *dateForm = form;
}

int16_t ReadSortKind() {
    uint8_t bytes[2];
    return ReadPreferenceBytes(kSortKindPrefType, kSortKindPrefId, bytes, 2) ? LoadS16BE(bytes) : 0;
}

void FillStartupSettingsBlock() {
    // Without a block there is nowhere to store the words, so nothing is read either.
    if (!EnsureAppSettingsBlock()) return;
    SetAppSettingsWord(kSettingsWordSortKind, ReadSortKind());
    SetAppSettingsWord(kSettingsWordPrintPreview,
                       GetPrefByte(kPrintPreviewPrefType, kStructureOptionPrefId, 0) != 0 ? 1 : 0);
    KeyAssignment keys[3];
    ReadKeyAssignments(keys);
    for (int32_t i = 0; i < 3; ++i) {
        // The pairs lie one after another, key before modifiers: the third takes offsets 4 and 5
        // from the first key word. The casts keep the 16 bits unchanged.
        SetAppSettingsWord(kSettingsWordFirstKey + 2 * i, int16_t(keys[i].key));
        SetAppSettingsWord(kSettingsWordFirstKey + 2 * i + 1, int16_t(keys[i].modifiers));
    }
    // A missing preference counts as on here, through the default 1, whereas print preview above
    // defaults to off.
    SetAppSettingsWord(kSettingsWordStructureCheck,
                       GetPrefByte(kStructureCheckPrefType, kStructureOptionPrefId, 1) != 0 ? 1
                                                                                            : 0);
}

void StoreNumberAndDatePreferences() {
    int16_t w1 = 0, w2 = 0, form = 0;
    ReadNumberAndDatePreferences(&w1, &w2, &form);
    // Only the first two words are replaced; the third keeps what the font resource gave.
    gInterfaceFontSettings.numberFormat[0] = w1;
    gInterfaceFontSettings.numberFormat[1] = w2;
    SetAppSettingsWord(kSettingsWordDateMode, form);
}

void ReadPluginFolderNames() {
    ReloadPluginFolderNames();
}

bool SetQuartzTextRendering(bool on, bool fine) {
    if (GetSystemVersion() < kQuartzSystemVersion) return false;
    // fine matters only when on is true. Turning the rendering off also returns true, as the
    // result tells whether the system supports the flags.
    QDSwapTextFlags(!on ? kQuartzOff : fine ? kQuartzFine : kQuartzWithMetrics);
    return true;
}

void BuildStartMenuBar() {
    DisposeMenuBarList();
    auto* bar = new VKzMenuBar(0);
    if (!bar) return;
    SetMenuBarListEntry(1, bar);
    // Gives up the reference held since creation, so bar is not used after this.
    bar->Release();
}

// The list is a big-endian count followed by length-prefixed strings without gaps, so item n is
// found by stepping over those before it. For 00 02 03 a b c 02 d e and n = 2, the offset goes
// from 2 to 6, and three bytes are copied.
void GetIndexedPString(Str255 out, Handle list, int16_t n) {
    if (!out) return;
    out[0] = 0;
    if (!list || !*list || n < 1) return;
    const Size size = GetHandleSize(list);
    if (size < 2) return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*list);
    const int16_t count = LoadS16BE(bytes);
    if (n > count) return;
    Size at = 2;
    for (int16_t i = 1; i < n; ++i) {
        if (at >= size) return;
        at += 1 + bytes[at];
    }
    // The length byte and the whole text must lie inside the handle; otherwise out stays the empty
    // string set at the start.
    if (at >= size || at + 1 + bytes[at] > size) return;
    std::memcpy(out, bytes + at, size_t{bytes[at]} + 1);
}

bool HasResourceBROM() {
    return GetResource(kBromType, kBromId) != nullptr;
}

OSErr MakeFileWritableByAll(const FSSpec& spec) {
    FSRef ref;
    uint8_t path[4096] = {0};
    OSErr err = FSpMakeFSRef(&spec, &ref);
    if (err == noErr) err = OSErr(FSRefMakePath(&ref, path, sizeof path));
    if (err != noErr) return err;
    struct stat st;
    const char* p = reinterpret_cast<const char*>(path);
    // lstat does not follow links, so a symbolic link gives fnfErr just as a folder does, and its
    // target is left alone.
    if (::lstat(p, &st) != 0 || !S_ISREG(st.st_mode)) return fnfErr;
    // Keeps the existing permission bits and adds write for the owner alone: 0444 becomes 0644.
    if (::chmod(p, (st.st_mode & 07777) | S_IWUSR) != 0) return errno == EACCES ? permErr : ioErr;
    return noErr;
}

bool SortedIndexBuildsAllowed() {
    if (gSortedBuilds < 0) {
        bool off = false;
        // If the preferences file cannot be opened, off stays false, and allowed is the answer
        // remembered for the run.
        if (BeginPrefsResFile(fsRdPerm)) {
            // Only the file's own resource counts; its contents are not needed.
            SetResLoad(false);
            Handle h = Get1Resource(kSortedBuildsOffType, kSortedBuildsOffId);
            // Loading is a global Resource Manager switch, so it goes back on at once; left off,
            // later GetResource calls would return handles without data.
            SetResLoad(true);
            off = h != nullptr;
            if (h) ReleaseResource(h);
            EndPrefsResFile();
        }
        gSortedBuilds = off ? 0 : 1;
    }
    return gSortedBuilds == 1;
}

// Leaves the fonts and metrics at zero, not at the defaults, so they must be loaded and measured
// again before use.
void ResetStartupPreferences() {
    gSortedBuilds = -1;
    gInterfaceFontSettings = InterfaceFontSettings{};
    gInterfaceFonts = InterfaceFontSet{};
    gSmallTextMetrics = gLargeTextMetrics = gFixedTextMetrics = InterfaceFontMetrics{};
}
