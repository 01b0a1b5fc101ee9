// The Print Manager over one test printer: CF objects for sessions, settings, page formats and
// the printer; our own flattened blobs; the classic print record; pages in 32-bit worlds, and
// PNG files for a file destination.
#include <kzmac/Printing.h>

#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/StoredFields.h>
#include <kzmac/Test.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../os/posix/FileSystem.h"
#include "CFInternal.h"

namespace {

using kzplat::cf::Object;

// The four ids must stay distinct: the Live helpers below pass them as the one description of the
// type they expect before casting the reference.
constexpr CFTypeID kSessionTypeID = 60;
constexpr CFTypeID kSettingsTypeID = 61;
constexpr CFTypeID kPageFormatTypeID = 62;
constexpr CFTypeID kPrinterTypeID = 63;

// Validation applies this limit and PMSetCopies does not: a count of 20000 is stored as given and
// becomes 9999 once ClampSettings runs.
constexpr uint32_t kMaxCopies = 9999;
// Scales are percentages, so 1.0 means one hundredth of full size and 10000.0 a hundredfold
// enlargement.
constexpr double kMinScale = 1.0;
constexpr double kMaxScale = 10000.0;
constexpr double kDefaultScale = 100.0;
constexpr int16_t kResolution = 72;
// The page loses this much on both sides of each dimension, 36 points in total, so Letter at 612 ×
// 792 leaves a page of 576 × 756.
constexpr int16_t kMargin = 18; // points of unprintable paper on each side

// The papers of the test printer, in points, and their ids in flattened blobs.
struct Paper {
    // Stored in flattened formats and in a driver word of the classic record, so renumbering would
    // change what saved data refers to.
    uint16_t id;
    // Sizes are for portrait; FormatRects swaps them for the landscape orientations.
    int16_t width;
    int16_t height;
};
constexpr uint16_t kPaperLetter = 1;
constexpr uint16_t kPaperA4 = 2;
// The first entry doubles as the fallback for an unknown id, and the order here is the order of
// the list from PMSessionCreatePageFormatList.
constexpr Paper kPapers[] = {{kPaperLetter, 612, 792}, {kPaperA4, 595, 842}};

// Also serves as the validity test for paper ids: ClampFormat and PMUnflattenPageFormat treat a
// null result as an unknown paper.
const Paper* FindPaper(uint16_t id) {
    for (const Paper& p : kPapers)
        if (p.id == id) return &p;
    return nullptr;
}

// Flattened blobs.
constexpr uint32_t kSettingsTag = 0x4B7A5053; // 'KzPS'
// Differs from the settings tag so that a blob handed to the wrong unflatten call is turned down.
constexpr uint32_t kFormatTag = 0x4B7A5046;   // 'KzPF'
// The unflatten calls compare for equality, so raising this number makes them reject blobs written
// before the change.
constexpr uint16_t kBlobVersion = 1;
// Tag 4, version 2, then six 32-bit values: 4 + 2 + 24 = 30.
constexpr size_t kSettingsBlobSize = 30;
// Tag 4, version 2, paper 2, orientation 2 and the scale as an 8-byte double: 18.
constexpr size_t kFormatBlobSize = 18;

// The classic print record.
constexpr size_t kOldRecordSize = 120;
constexpr int16_t kOldRecordVersion = 3;
// Stands for an open end in the last page field: larger numbers are capped to it on writing, and
// on reading it leaves the default of all pages in place.
constexpr int16_t kOldAllPages = 9999;
// This block takes 14 bytes, three words and a rectangle, so it ends exactly where the paper
// rectangle begins at 16.
constexpr size_t kOldInfo = 2;      // printer information: device, resolutions, page rectangle
constexpr size_t kOldPaper = 16;    // paper rectangle
constexpr size_t kOldStyle = 24;    // device word, page height and width in 1/120 inch
constexpr size_t kOldInfoCopy = 32; // printer information copy
constexpr size_t kOldBands = 46;    // row bytes, band height and width, device bytes, bands
constexpr size_t kOldJob = 62;      // first page, last page, copies, …
// The 19 words fill the record to its end: 82 + 38 = 120.
constexpr size_t kOldDriver = 82;   // 19 driver words
// The first four driver words carry our own values so that a record made here can be read back
// with its orientation, colour mode, scale and paper.
constexpr size_t kDriverOrientation = kOldDriver;
constexpr size_t kDriverColorMode = kOldDriver + 2;
constexpr size_t kDriverScale = kOldDriver + 4;
constexpr size_t kDriverPaper = kOldDriver + 6;

// Holds plain values and owns no references, which is why NewSettings passes no finalizer.
struct Settings : Object {
    // False on a freshly created object; the getters, setters, flatten calls and
    // PMSessionBeginDocument refuse the settings until defaults, a blob or an old record have
    // filled them.
    bool initialised;
    uint32_t copies;
    // The pages to print. The setters check neither value against the other; ClampSettings
    // restores first ≤ last.
    uint32_t firstPage;
    uint32_t lastPage;
    // The range a choice of pages may come from. It is kept apart from firstPage and lastPage, and
    // no code here compares the two pairs.
    uint32_t rangeMin;
    uint32_t rangeMax;
    PMColorMode colorMode;
};

struct PageFormat : Object {
    bool initialised;
    // An id from kPapers. No setter exists: it comes from the defaults, the format list, a blob or
    // an old record.
    uint16_t paper;
    PMOrientation orientation;
    // In percent. A larger scale makes the rectangles smaller in points, because more paper is
    // covered by one drawn point.
    double scale;
};

// Carries no state of its own; the type id alone marks it as the printer, and its name and id are
// constants.
struct Printer : Object {};

// Moves from idle to in document to in page and back. A page can be open only inside a document,
// and pagePort is set exactly while inPage is true.
struct Session : Object {
    // Set by a failed page or by the caller, and kept until PMSessionBeginDocument or
    // PMSessionSetError replaces it.
    OSStatus error;
    PMDestinationType destType;
    // Kept and handed back as given; its content is not checked and does not affect how pages are
    // written.
    CFStringRef destFormat; // retained, or null
    CFURLRef destLocation;  // retained, or null
    CFStringRef docFormat;  // retained, or null
    bool inDocument;
    bool inPage;
    int32_t pageNumber; // of the document, the page open or the last one ended
    // Owned by the session; PMSessionGetGraphicsContext lends it out, and FinishPage or the
    // finalizer disposes of it.
    GWorldPtr pagePort;
};

// Runs when the session is destroyed. A page still open then is discarded without being written,
// since FinishPage is not called here.
void FinalizeSession(Object* obj) {
    auto* s = static_cast<Session*>(obj);
    if (s->destFormat) CFRelease(s->destFormat);
    if (s->destLocation) CFRelease(s->destLocation);
    if (s->docFormat) CFRelease(s->docFormat);
    if (s->pagePort) DisposeGWorld(s->pagePort);
}

// Callers test the result for null and report an invalid reference themselves; this holds for the
// two helpers below as well.
Session* LiveSession(PMPrintSession ref) {
    return static_cast<Session*>(kzplat::cf::Live(ref, kSessionTypeID));
}
Settings* LiveSettings(PMPrintSettings ref) {
    return static_cast<Settings*>(kzplat::cf::Live(ref, kSettingsTypeID));
}
PageFormat* LiveFormat(PMPageFormat ref) {
    return static_cast<PageFormat*>(kzplat::cf::Live(ref, kPageFormatTypeID));
}

// The one printer, made once and never freed.
Printer* ThePrinter() {
    // The initialiser runs once, on first use, so a null from a failed Make is kept for the rest
    // of the run and callers must check for it.
    static Printer* printer = [] {
        Printer* p = kzplat::cf::Make<Printer>(kPrinterTypeID, nullptr);
        if (p) p->constant = true;
        return p;
    }();
    return printer;
}

CFStringRef PrinterName() {
    return CFSTR("Test Printer");
}
// This is the string PMSessionSetCurrentPrinter matches, with an underscore; the display name with
// a space is not accepted there.
CFStringRef PrinterID() {
    return CFSTR("Test_Printer");
}

bool IsPrinter(PMPrinter printer) {
    return printer && kzplat::cf::Live(printer, kPrinterTypeID) != nullptr;
}

// Also the starting point of ReadOldRecord, so these values are what remains wherever a record
// holds something unusable.
void DefaultSettings(Settings& s) {
    s.initialised = true;
    s.copies = 1;
    s.firstPage = 1;
    s.lastPage = kPMPrintAllPages;
    s.rangeMin = 1;
    s.rangeMax = kPMPrintAllPages;
    s.colorMode = kPMColor;
}

// The paper argument lets the format list build one default format per paper.
void DefaultFormat(PageFormat& f, uint16_t paper = kPaperLetter) {
    f.initialised = true;
    f.paper = paper;
    f.orientation = kPMPortrait;
    f.scale = kDefaultScale;
}

// The object comes back not yet initialised; the caller must fill it and set the flag before
// handing it out as usable.
Settings* NewSettings() {
    return kzplat::cf::Make<Settings>(kSettingsTypeID, nullptr);
}
PageFormat* NewFormat() {
    return kzplat::cf::Make<PageFormat>(kPageFormatTypeID, nullptr);
}

// A range test, so it relies on the mode constants being consecutive between these two.
bool KnownColorMode(PMColorMode mode) {
    return mode >= kPMBlackAndWhite && mode <= kPMColorModeSpecialColor;
}
bool KnownOrientation(uint32_t orientation) {
    return orientation >= kPMPortrait && orientation <= kPMReverseLandscape;
}
// Looser than the validation range: 0.5 passes here and is raised to 1.0 later by ClampFormat. The
// finite test is needed because infinity is greater than zero.
bool UsableScale(double scale) {
    return std::isfinite(scale) && scale > 0;
}

// Needs low ≤ high. The result tells whether the value moved, which becomes the answer of the
// validate calls.
bool Clamp(uint32_t& value, uint32_t low, uint32_t high) {
    const uint32_t before = value;
    if (value < low) value = low;
    if (value > high) value = high;
    return value != before;
}

// Brings every value into range; true when one moved.
bool ClampSettings(Settings& s) {
    // The results are joined with |= and not ||, because || would skip the remaining clamps after
    // the first change.
    bool changed = Clamp(s.copies, 1, kMaxCopies);
    changed |= Clamp(s.firstPage, 1, kPMPrintAllPages);
    // The first page must be clamped before this line, since it is the lower bound here: first 5
    // and last 3 give last 5.
    changed |= Clamp(s.lastPage, s.firstPage, kPMPrintAllPages);
    changed |= Clamp(s.rangeMin, 1, kPMPrintAllPages);
    changed |= Clamp(s.rangeMax, s.rangeMin, kPMPrintAllPages);
    // An unknown mode has no nearest neighbour worth keeping, so it goes back to the default
    // colour mode.
    if (!KnownColorMode(s.colorMode)) {
        s.colorMode = kPMColor;
        changed = true;
    }
    return changed;
}

// Unknown papers and orientations fall back to the defaults, while a finite scale out of range
// goes to the nearer limit.
bool ClampFormat(PageFormat& f) {
    bool changed = false;
    if (!FindPaper(f.paper)) {
        f.paper = kPaperLetter;
        changed = true;
    }
    if (!KnownOrientation(f.orientation)) {
        f.orientation = kPMPortrait;
        changed = true;
    }
    // Needs its own test: NaN compares false with both limits and would slip through the range
    // check below.
    if (!std::isfinite(f.scale)) {
        f.scale = kDefaultScale;
        changed = true;
    } else if (f.scale < kMinScale || f.scale > kMaxScale) {
        // A scale of 0.5 becomes 1 and one of 20000 becomes 10000.
        f.scale = f.scale < kMinScale ? kMinScale : kMaxScale;
        changed = true;
    }
    return changed;
}

bool Landscape(const PageFormat& f) {
    return f.orientation == kPMLandscape || f.orientation == kPMReverseLandscape;
}

// Page and paper in points at the format's scale.
void FormatRects(const PageFormat& f, PMRect& page, PMRect& paper) {
    const Paper* p = FindPaper(f.paper);
    // Keeps the rectangles defined for an unknown id by using the first paper, Letter.
    if (!p) p = &kPapers[0];
    double width = p->width, height = p->height;
    // Swapping before the margins come off keeps the margin at 18 points on each side in both
    // directions; Letter becomes 792 wide and 612 high.
    if (Landscape(f)) std::swap(width, height);
    // At 200 percent the factor is 0.5, so the Letter page of 576 × 756 shrinks to 288 × 378
    // points. A scale that cannot be divided by counts as full size.
    const double factor = UsableScale(f.scale) ? 100.0 / f.scale : 1.0;
    // Fields run top, left, bottom, right. The origin is the corner of the printable page, so the
    // page starts at zero.
    page = {0, 0, (height - 2 * kMargin) * factor, (width - 2 * kMargin) * factor};
    // The paper reaches beyond that origin: Letter at 100 percent is -18, -18, 774, 594, which is
    // again 792 high and 612 wide.
    paper = {-kMargin * factor, -kMargin * factor, (height - kMargin) * factor,
             (width - kMargin) * factor};
}

// Rounds, then saturates, because a small scale can outgrow a word: A4 at 1 percent is 806 × 100 =
// 80600 points high and is stored as 32767.
int16_t ToWord(double v) {
    const double r = std::round(v);
    if (r > 32767) return 32767;
    if (r < -32768) return -32768;
    return static_cast<int16_t>(r);
}

// For page numbers and counts. Capping instead of cutting to 16 bits keeps a huge last page from
// wrapping to a small or negative one. The limit must not be negative.
int16_t ToWord(uint32_t v, int16_t high) {
    return v > static_cast<uint32_t>(high) ? high : static_cast<int16_t>(v);
}

// Writes 8 bytes, big-endian. The cast to unsigned keeps the two's complement bits, so a paper top
// of -18 is stored as FFEE.
void StoreRect(uint8_t* at, const PMRect& r) {
    Store16BE(at, static_cast<uint16_t>(ToWord(r.top)));
    Store16BE(at + 2, static_cast<uint16_t>(ToWord(r.left)));
    Store16BE(at + 4, static_cast<uint16_t>(ToWord(r.bottom)));
    Store16BE(at + 6, static_cast<uint16_t>(ToWord(r.right)));
}

// Writes 14 bytes. MakeOldRecord calls it for both copies of the printer information so that they
// agree.
void StoreInfo(uint8_t* at, const PMRect& page) {
    Store16BE(at, 0); // device
    Store16BE(at + 2, kResolution);
    Store16BE(at + 4, kResolution);
    StoreRect(at + 6, page);
}

// Adding 1 before dividing by 3 rounds to nearest: 595 points give 2976 / 3 = 992, and 842 give
// 4211 / 3 = 1403.
int16_t InchTwelfths(int16_t points) {
    return static_cast<int16_t>((points * 5 + 1) / 3); // points × 120 / 72, rounded
}

// Fills r, which must have room for kOldRecordSize bytes. The page range has no place in the
// record, so it does not survive a round trip.
void MakeOldRecord(const Settings& s, const PageFormat& f, uint8_t* r) {
    // Clears the gaps between the blocks and the unused driver words, which would otherwise carry
    // leftover stack bytes into the caller's handle.
    std::memset(r, 0, kOldRecordSize);
    PMRect page{}, paper{};
    FormatRects(f, page, paper);
    const Paper* p = FindPaper(f.paper);
    if (!p) p = &kPapers[0];
    Store16BE(r, kOldRecordVersion);
    StoreInfo(r + kOldInfo, page);
    StoreRect(r + kOldPaper, paper);
    Store16BE(r + kOldStyle, 0);
    // The size is the paper's portrait size whatever the orientation, because ReadOldRecord
    // recognises the paper by comparing it with kPapers.
    Store16BE(r + kOldStyle + 2, static_cast<uint16_t>(InchTwelfths(p->height)));
    Store16BE(r + kOldStyle + 4, static_cast<uint16_t>(InchTwelfths(p->width)));
    StoreInfo(r + kOldInfoCopy, page);
    const int16_t width = ToWord(page.right - page.left);
    const int16_t height = ToWord(page.bottom - page.top);
    // Four bytes for a 32-bit pixel: a width of 576 gives 2304. From a width of 8192 on the result
    // no longer fits and is stored as 32767.
    Store16BE(r + kOldBands, static_cast<uint16_t>(ToWord(static_cast<double>(width) * 4)));
    Store16BE(r + kOldBands + 2, static_cast<uint16_t>(height));
    Store16BE(r + kOldBands + 4, static_cast<uint16_t>(width));
    Store16BE(r + kOldBands + 6, 0);
    // One band is enough, as the band height and width above are those of the whole page.
    Store16BE(r + kOldBands + 8, 1);
    Store16BE(r + kOldJob, static_cast<uint16_t>(ToWord(s.firstPage, kOldAllPages)));
    Store16BE(r + kOldJob + 2, static_cast<uint16_t>(ToWord(s.lastPage, kOldAllPages)));
    Store16BE(r + kOldJob + 4, static_cast<uint16_t>(ToWord(s.copies, kOldAllPages)));
    Store16BE(r + kDriverOrientation, f.orientation);
    Store16BE(r + kDriverColorMode, static_cast<uint16_t>(s.colorMode));
    // The word has no room for a fraction, so a scale of 66.6 comes back from the record as 67.
    Store16BE(r + kDriverScale, static_cast<uint16_t>(ToWord(f.scale)));
    Store16BE(r + kDriverPaper, f.paper);
}

// Starts from the defaults and replaces a value only when the record's field passes its test, so a
// damaged record still yields usable objects.
void ReadOldRecord(const uint8_t* r, Settings& s, PageFormat& f) {
    DefaultSettings(s);
    DefaultFormat(f);
    const int16_t first = LoadS16BE(r + kOldJob);
    const int16_t last = LoadS16BE(r + kOldJob + 2);
    const int16_t copies = LoadS16BE(r + kOldJob + 4);
    // Loaded as signed, so words from 8000 hex up are negative and fail this test just as zero
    // does.
    if (copies >= 1) s.copies = static_cast<uint32_t>(copies);
    if (first >= 1) s.firstPage = static_cast<uint32_t>(first);
    // Depends on firstPage being settled above: first 7 and last 3 give last 7. Zero, negative
    // numbers and 9999 or more leave the default, all pages.
    if (last >= 1 && last < kOldAllPages)
        s.lastPage =
            static_cast<uint32_t>(last) < s.firstPage ? s.firstPage : static_cast<uint32_t>(last);
    const int16_t pageV = LoadS16BE(r + kOldStyle + 2);
    const int16_t pageH = LoadS16BE(r + kOldStyle + 4);
    bool paperFound = false;
    for (const Paper& p : kPapers)
        if (InchTwelfths(p.height) == pageV && InchTwelfths(p.width) == pageH) {
            f.paper = p.id;
            paperFound = true;
        }
    // The driver word is consulted only when the size matched no paper; if it names none either,
    // the format stays on Letter.
    if (!paperFound && FindPaper(LoadU16BE(r + kDriverPaper)))
        f.paper = LoadU16BE(r + kDriverPaper);
    const uint16_t orientation = LoadU16BE(r + kDriverOrientation);
    if (KnownOrientation(orientation)) f.orientation = orientation;
    const uint16_t color = LoadU16BE(r + kDriverColorMode);
    if (KnownColorMode(color)) s.colorMode = color;
    const int16_t scale = LoadS16BE(r + kDriverScale);
    // A zero word, as in a record without our driver values, fails the test and leaves 100
    // percent.
    if (scale >= kMinScale && scale <= kMaxScale) f.scale = scale;
}

// A new handle holding the bytes; null when no memory is left.
Handle HandleWith(const uint8_t* bytes, size_t count) {
    // The new handle belongs to whoever receives it; the flatten calls pass it on to their caller.
    Handle h = NewHandle(static_cast<Size>(count));
    if (!h) return nullptr;
    std::memcpy(*h, bytes, count);
    return h;
}

// The bytes of a live handle; false for anything else.
bool HandleBytes(Handle h, const uint8_t*& bytes, size_t& count) {
    if (!h) return false;
    // A size of zero can be a real answer, so MemError has to be asked to tell an empty handle
    // from a bad one. It must be read right after this call.
    const Size size = GetHandleSize(h);
    if (MemError() != noErr || !*h) return false;
    // Points into the handle's own block without copying, so it holds only as long as the handle
    // is not resized, moved or disposed of.
    bytes = reinterpret_cast<const uint8_t*>(*h);
    count = static_cast<size_t>(size);
    return true;
}

// Null matches nothing, not even another null, so callers can pass optional strings straight in.
bool SameString(CFStringRef a, CFStringRef b) {
    return a && b && CFStringCompare(a, b, 0) == kCFCompareEqualTo;
}

// The table is static and refilled with the same constants on each call; callers borrow it and
// must not release the strings.
CFStringRef const* OfferedFormats(size_t& count) {
    static CFStringRef formats[5];
    formats[0] = kPMDocumentFormatDefault;
    formats[1] = kPMDocumentFormatPDF;
    formats[2] = kPMDocumentFormatPostScript;
    formats[3] = kPMDocumentFormatPICT;
    formats[4] = kPMDocumentFormatPICTPS;
    count = 5;
    return formats;
}

void Replace(CFStringRef& slot, CFStringRef value) {
    // Retaining before releasing matters when value is already in the slot: the other order could
    // free the string before it is kept. A null value just empties the slot.
    if (value) CFRetain(value);
    if (slot) CFRelease(slot);
    slot = value;
}

// The same order for the same reason; CFURLRef is a separate pointer type and needs its own
// overload.
void Replace(CFURLRef& slot, CFURLRef value) {
    if (value) CFRetain(value);
    if (slot) CFRelease(slot);
    slot = value;
}

std::string Utf8(CFStringRef s) {
    if (!s) return {};
    const CFIndex length = CFStringGetLength(s);
    // CFStringGetLength counts UTF-16 units, and a unit needs at most three bytes in UTF-8, so
    // four for each plus the terminator is enough.
    std::vector<char> buffer(static_cast<size_t>(length) * 4 + 1);
    if (!CFStringGetCString(s, buffer.data(), static_cast<CFIndex>(buffer.size()),
                            kCFStringEncodingUTF8))
        return {};
    return buffer.data();
}

// "dir/name.ext" → "dir/name-N.png".
std::string PagePath(CFURLRef location, int32_t page) {
    // A Copy call, so the path must be released; Utf8 turns a null path into an empty string,
    // which FinishPage reports as an error.
    CFStringRef path = CFURLCopyFileSystemPath(location, kCFURLPOSIXPathStyle);
    std::string p = Utf8(path);
    if (path) CFRelease(path);
    if (p.empty()) return {};
    const size_t slash = p.rfind('/');
    // Marks where the file name starts, so that a dot in a folder name is not taken for an
    // extension: "/out.d/report" gives "/out.d/report-1.png".
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = p.rfind('.');
    // Strictly greater keeps a name that begins with its only dot: ".report" becomes
    // ".report-1.png" rather than "-1.png".
    if (dot != std::string::npos && dot > nameStart) p.erase(dot);
    return p + "-" + std::to_string(page) + ".png";
}

// The session's page ends: a file destination writes it.
OSStatus FinishPage(Session& s) {
    OSStatus result = noErr;
    // Pages for the printer or preview are not written anywhere; they only pass through the
    // clean-up below.
    if (s.destType == kPMDestinationFile && s.destLocation && s.pagePort) {
        const std::string path = PagePath(s.destLocation, s.pageNumber);
        result = path.empty()
                     ? static_cast<OSStatus>(kPMGeneralError)
                     : static_cast<OSStatus>(kzplat::WritePortPNG(s.pagePort, path.c_str()));
    }
    // Must come after the PNG is written, as the pixels go with the port. It runs even when
    // writing failed, so the session can begin another page.
    if (s.pagePort) DisposeGWorld(s.pagePort);
    s.pagePort = nullptr;
    s.inPage = false;
    // A page that succeeds leaves an earlier error in place, so PMSessionError still reports it at
    // the end of the document.
    if (result != noErr) s.error = result;
    return result;
}

// The description file of the printer: written once per run into a private folder.
const char kPPDText[] = "*PPD-Adobe: \"4.3\"\n"
                        "*FormatVersion: \"4.3\"\n"
                        "*LanguageEncoding: ISOLatin1\n"
                        "*ModelName: \"Test Printer\"\n"
                        "*NickName: \"Test Printer\"\n"
                        "*OpenUI *PageSize/Media Size: PickOne\n"
                        "*DefaultPageSize: Letter\n"
                        "*PageSize Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"\n"
                        "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
                        "*CloseUI: *PageSize\n";

// Shared by DescriptionFile and the exit handler, which takes no arguments and has to find the
// folder this way. Empty means none was made yet.
std::string& PPDFolder() {
    static std::string folder;
    return folder;
}

void RemovePPDFolder() {
    if (!PPDFolder().empty()) kzplat::os::RemoveTree(PPDFolder());
}

int16_t DescriptionFile(std::string& path) {
    namespace os = kzplat::os;
    std::string& folder = PPDFolder();
    os::FileStat st;
    // Looks on disk again because the folder may have been deleted during the run; in that case a
    // new one is made.
    if (folder.empty() || os::Stat(folder, st) != noErr) {
        std::string made;
        const int16_t err = os::MakePrivateDir(os::EnvOr("TMPDIR", "/tmp"), "kzppd-", made);
        if (err != noErr) return err;
        // Must come before the assignment below, since an empty folder is the sign that no handler
        // is registered yet. The string already exists at this point, so at exit the handler runs
        // before the string is destroyed.
        if (folder.empty()) std::atexit(RemovePPDFolder);
        folder = made;
    }
    path = folder + "/TestPrinter.ppd";
    // A file from an earlier call is reused, which keeps URLs already handed out pointing at the
    // same content.
    if (os::Stat(path, st) == noErr) return noErr;
    // The minus one leaves the string's terminating zero out of the file.
    const std::vector<uint8_t> bytes(kPPDText, kPPDText + sizeof kPPDText - 1);
    return os::WriteWholeFile(path, bytes, 0600);
}

} // namespace

extern "C" {

OSStatus PMRetain(PMObject object) {
    if (!object || !CFRetain(object)) return kPMInvalidParameter;
    return noErr;
}

// Takes sessions, settings, formats and the printer alike, so it asks for none of the four
// specific type ids.
OSStatus PMRelease(PMObject object) {
    if (!object || !kzplat::cf::Live(object, 0)) return kPMInvalidParameter;
    CFRelease(object);
    return noErr;
}

OSStatus PMCreateSession(PMPrintSession* printSession) {
    if (!printSession) return kPMInvalidParameter;
    *printSession = nullptr;
    // The code below sets nothing but destType; the finalizer and PMSessionBeginDocument count on
    // the other fields starting as null, false and zero.
    Session* s = kzplat::cf::Make<Session>(kSessionTypeID, FinalizeSession);
    if (!s) return memFullErr;
    // Lets a document begin without a call to PMSessionSetDestination.
    s->destType = kPMDestinationPrinter;
    *printSession = reinterpret_cast<PMPrintSession>(static_cast<Object*>(s));
    return noErr;
}

// The answer is either the stored error or kPMInvalidParameter for a bad session, and a stored
// kPMInvalidParameter looks the same.
OSStatus PMSessionError(PMPrintSession printSession) {
    Session* s = LiveSession(printSession);
    return s ? s->error : kPMInvalidParameter;
}

OSStatus PMSessionSetError(PMPrintSession printSession, OSStatus printError) {
    Session* s = LiveSession(printSession);
    if (!s) return kPMInvalidParameter;
    s->error = printError;
    return noErr;
}

// The new settings are still uninitialised; PMSessionDefaultPrintSettings has to run before the
// getters and setters accept them.
OSStatus PMCreatePrintSettings(PMPrintSettings* printSettings) {
    if (!printSettings) return kPMInvalidParameter;
    Settings* s = NewSettings();
    *printSettings = reinterpret_cast<PMPrintSettings>(static_cast<Object*>(s));
    return s ? noErr : memFullErr;
}

// As with settings, the format is unusable until PMSessionDefaultPageFormat has filled it.
OSStatus PMCreatePageFormat(PMPageFormat* pageFormat) {
    if (!pageFormat) return kPMInvalidParameter;
    PageFormat* f = NewFormat();
    *pageFormat = reinterpret_cast<PMPageFormat>(static_cast<Object*>(f));
    return f ? noErr : memFullErr;
}

// The session must be live but does not influence the defaults. Values set earlier are
// overwritten.
OSStatus PMSessionDefaultPrintSettings(PMPrintSession printSession, PMPrintSettings printSettings) {
    Settings* s = LiveSettings(printSettings);
    if (!LiveSession(printSession) || !s) return kPMInvalidParameter;
    DefaultSettings(*s);
    return noErr;
}

OSStatus PMSessionDefaultPageFormat(PMPrintSession printSession, PMPageFormat pageFormat) {
    PageFormat* f = LiveFormat(pageFormat);
    if (!LiveSession(printSession) || !f) return kPMInvalidParameter;
    DefaultFormat(*f);
    return noErr;
}

// Changes the settings in place; result is optional, reads false on failure, and is true when at
// least one value was moved.
OSStatus PMSessionValidatePrintSettings(PMPrintSession printSession, PMPrintSettings printSettings,
                                        Boolean* result) {
    if (result) *result = false;
    if (!LiveSession(printSession)) return kPMInvalidParameter;
    Settings* s = LiveSettings(printSettings);
    if (!s || !s->initialised) return kPMInvalidPrintSettings;
    const bool changed = ClampSettings(*s);
    if (result) *result = changed;
    return noErr;
}

// Returns the wrong-object and the uninitialised case with the same code, and corrects paper,
// orientation and scale in place.
OSStatus PMSessionValidatePageFormat(PMPrintSession printSession, PMPageFormat pageFormat,
                                     Boolean* result) {
    if (result) *result = false;
    if (!LiveSession(printSession)) return kPMInvalidParameter;
    PageFormat* f = LiveFormat(pageFormat);
    if (!f || !f->initialised) return kPMInvalidPageFormat;
    const bool changed = ClampFormat(*f);
    if (result) *result = changed;
    return noErr;
}

OSStatus PMSessionCreatePageFormatList(PMPrintSession printSession, PMPrinter printer,
                                       CFArrayRef* pageFormatList) {
    if (!pageFormatList) return kPMInvalidParameter;
    *pageFormatList = nullptr;
    if (!LiveSession(printSession) || !IsPrinter(printer)) return kPMInvalidParameter;
    CFMutableArrayRef list = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    if (!list) return memFullErr;
    for (const Paper& p : kPapers) {
        PageFormat* f = NewFormat();
        if (!f) {
            // Releasing the array also releases the formats already added, so nothing from the
            // earlier rounds is left behind.
            CFRelease(list);
            return memFullErr;
        }
        DefaultFormat(*f, p.id);
        CFArrayAppendValue(list, static_cast<Object*>(f));
        // The array retained the format when it was added; dropping our own reference leaves the
        // array as its owner.
        CFRelease(static_cast<Object*>(f));
    }
    *pageFormatList = list;
    return noErr;
}

// Values are written as they stand, without clamping. The offsets must match those in
// PMUnflattenPrintSettings.
OSStatus PMFlattenPrintSettings(PMPrintSettings printSettings, Handle* flatSettings) {
    if (!flatSettings) return kPMInvalidParameter;
    *flatSettings = nullptr;
    Settings* s = LiveSettings(printSettings);
    if (!s || !s->initialised) return kPMInvalidPrintSettings;
    uint8_t b[kSettingsBlobSize];
    Store32BE(b, kSettingsTag);
    Store16BE(b + 4, kBlobVersion);
    Store32BE(b + 6, s->copies);
    Store32BE(b + 10, s->firstPage);
    Store32BE(b + 14, s->lastPage);
    Store32BE(b + 18, s->rangeMin);
    Store32BE(b + 22, s->rangeMax);
    Store32BE(b + 26, s->colorMode);
    *flatSettings = HandleWith(b, sizeof b);
    return *flatSettings ? noErr : memFullErr;
}

OSStatus PMUnflattenPrintSettings(Handle flatSettings, PMPrintSettings* printSettings) {
    if (!printSettings) return kPMInvalidParameter;
    *printSettings = nullptr;
    const uint8_t* b = nullptr;
    size_t size = 0;
    if (!HandleBytes(flatSettings, b, size)) return kPMInvalidParameter;
    // The size comes first so that the loads after it stay inside the handle. Copies and pages are
    // not checked here; out-of-range ones are left for PMSessionValidatePrintSettings.
    if (size != kSettingsBlobSize || LoadU32BE(b) != kSettingsTag ||
        LoadU16BE(b + 4) != kBlobVersion || !KnownColorMode(LoadU32BE(b + 26)))
        return kPMInvalidPageFormat;
    Settings* s = NewSettings();
    if (!s) return memFullErr;
    s->initialised = true;
    s->copies = LoadU32BE(b + 6);
    s->firstPage = LoadU32BE(b + 10);
    s->lastPage = LoadU32BE(b + 14);
    s->rangeMin = LoadU32BE(b + 18);
    s->rangeMax = LoadU32BE(b + 22);
    s->colorMode = LoadU32BE(b + 26);
    *printSettings = reinterpret_cast<PMPrintSettings>(static_cast<Object*>(s));
    return noErr;
}

OSStatus PMFlattenPageFormat(PMPageFormat pageFormat, Handle* flatFormat) {
    if (!flatFormat) return kPMInvalidParameter;
    *flatFormat = nullptr;
    PageFormat* f = LiveFormat(pageFormat);
    if (!f || !f->initialised) return kPMInvalidPageFormat;
    uint8_t b[kFormatBlobSize];
    Store32BE(b, kFormatTag);
    Store16BE(b + 4, kBlobVersion);
    // The id is stored rather than the measurements, so a reader needs the same kPapers numbering.
    Store16BE(b + 6, f->paper);
    Store16BE(b + 8, f->orientation);
    StoreF64BE(b + 10, f->scale);
    *flatFormat = HandleWith(b, sizeof b);
    return *flatFormat ? noErr : memFullErr;
}

OSStatus PMUnflattenPageFormat(Handle flatFormat, PMPageFormat* pageFormat) {
    if (!pageFormat) return kPMInvalidParameter;
    *pageFormat = nullptr;
    const uint8_t* b = nullptr;
    size_t size = 0;
    if (!HandleBytes(flatFormat, b, size)) return kPMInvalidParameter;
    // Nothing is allocated until the whole blob has passed. A scale of 0.5 is accepted, just as
    // PMSetScale accepts it.
    if (size != kFormatBlobSize || LoadU32BE(b) != kFormatTag || LoadU16BE(b + 4) != kBlobVersion ||
        !FindPaper(LoadU16BE(b + 6)) || !KnownOrientation(LoadU16BE(b + 8)) ||
        !UsableScale(LoadF64BE(b + 10)))
        return kPMInvalidPageFormat;
    PageFormat* f = NewFormat();
    if (!f) return memFullErr;
    f->initialised = true;
    f->paper = LoadU16BE(b + 6);
    f->orientation = LoadU16BE(b + 8);
    f->scale = LoadF64BE(b + 10);
    *pageFormat = reinterpret_cast<PMPageFormat>(static_cast<Object*>(f));
    return noErr;
}

OSStatus PMSessionMakeOldPrintRecord(PMPrintSession printSession, PMPrintSettings printSettings,
                                     PMPageFormat pageFormat, Handle* printRecordHandle) {
    if (!printRecordHandle) return kPMInvalidParameter;
    *printRecordHandle = nullptr;
    if (!LiveSession(printSession)) return kPMInvalidParameter;
    Settings* s = LiveSettings(printSettings);
    if (!s || !s->initialised) return kPMInvalidPrintSettings;
    PageFormat* f = LiveFormat(pageFormat);
    if (!f || !f->initialised) return kPMInvalidPageFormat;
    uint8_t r[kOldRecordSize];
    MakeOldRecord(*s, *f, r);
    *printRecordHandle = HandleWith(r, sizeof r);
    return *printRecordHandle ? noErr : memFullErr;
}

OSStatus PMSessionConvertOldPrintRecord(PMPrintSession printSession, Handle printRecordHandle,
                                        PMPrintSettings* printSettings, PMPageFormat* pageFormat) {
    // Both outputs are cleared before any check, so a caller that ignores the error finds null
    // instead of an old reference.
    if (printSettings) *printSettings = nullptr;
    if (pageFormat) *pageFormat = nullptr;
    if (!LiveSession(printSession) || !printSettings || !pageFormat) return kPMInvalidParameter;
    const uint8_t* r = nullptr;
    size_t size = 0;
    // A longer handle is accepted and the bytes after the first 120 are ignored; a shorter one
    // would be read past its end.
    if (!HandleBytes(printRecordHandle, r, size) || size < kOldRecordSize)
        return kPMInvalidParameter;
    Settings* s = NewSettings();
    PageFormat* f = NewFormat();
    // One of the two may have been made, and it has to be released so that the caller gets both or
    // neither.
    if (!s || !f) {
        if (s) CFRelease(static_cast<Object*>(s));
        if (f) CFRelease(static_cast<Object*>(f));
        return memFullErr;
    }
    ReadOldRecord(r, *s, *f);
    *printSettings = reinterpret_cast<PMPrintSettings>(static_cast<Object*>(s));
    *pageFormat = reinterpret_cast<PMPageFormat>(static_cast<Object*>(f));
    return noErr;
}

// Declares s in the function that uses it and returns from that function on failure. The last
// statement has no semicolon because the use supplies it. A bad reference is thus reported before
// a null output pointer.
#define KZ_SETTINGS_OR_FAIL(ref)                                                                   \
    Settings* s = LiveSettings(ref);                                                               \
    if (!s || !s->initialised) return kPMInvalidPrintSettings

// The counterpart for page formats; it declares f.
#define KZ_FORMAT_OR_FAIL(ref)                                                                     \
    PageFormat* f = LiveFormat(ref);                                                               \
    if (!f || !f->initialised) return kPMInvalidPageFormat

OSStatus PMGetCopies(PMPrintSettings printSettings, uint32_t* copies) {
    KZ_SETTINGS_OR_FAIL(printSettings);
    if (!copies) return kPMInvalidParameter;
    *copies = s->copies;
    return noErr;
}

// The unnamed flag is ignored. Zero is stored as given and becomes 1 at validation.
OSStatus PMSetCopies(PMPrintSettings printSettings, uint32_t copies, Boolean) {
    KZ_SETTINGS_OR_FAIL(printSettings);
    s->copies = copies;
    return noErr;
}

OSStatus PMGetFirstPage(PMPrintSettings printSettings, uint32_t* first) {
    KZ_SETTINGS_OR_FAIL(printSettings);
    if (!first) return kPMInvalidParameter;
    *first = s->firstPage;
    return noErr;
}

// Not compared with the last page, so callers may set the two in either order and validate
// afterwards.
OSStatus PMSetFirstPage(PMPrintSettings printSettings, uint32_t first, Boolean) {
    KZ_SETTINGS_OR_FAIL(printSettings);
    s->firstPage = first;
    return noErr;
}

OSStatus PMGetLastPage(PMPrintSettings printSettings, uint32_t* last) {
    KZ_SETTINGS_OR_FAIL(printSettings);
    if (!last) return kPMInvalidParameter;
    *last = s->lastPage;
    return noErr;
}

OSStatus PMSetLastPage(PMPrintSettings printSettings, uint32_t last, Boolean) {
    KZ_SETTINGS_OR_FAIL(printSettings);
    s->lastPage = last;
    return noErr;
}

OSStatus PMGetPageRange(PMPrintSettings printSettings, uint32_t* minPage, uint32_t* maxPage) {
    KZ_SETTINGS_OR_FAIL(printSettings);
    // Both pointers are checked before either is written, so a failure leaves the caller's
    // variables alone.
    if (!minPage || !maxPage) return kPMInvalidParameter;
    *minPage = s->rangeMin;
    *maxPage = s->rangeMax;
    return noErr;
}

OSStatus PMSetPageRange(PMPrintSettings printSettings, uint32_t minPage, uint32_t maxPage) {
    KZ_SETTINGS_OR_FAIL(printSettings);
    // Unlike the first and last page setters, this one refuses zero and reversed pairs at once and
    // keeps the old range.
    if (minPage == 0 || minPage > maxPage) return kPMValueOutOfRange;
    s->rangeMin = minPage;
    s->rangeMax = maxPage;
    return noErr;
}

OSStatus PMGetColorMode(PMPrintSettings printSettings, PMColorMode* colorMode) {
    KZ_SETTINGS_OR_FAIL(printSettings);
    if (!colorMode) return kPMInvalidParameter;
    *colorMode = s->colorMode;
    return noErr;
}

OSStatus PMSetColorMode(PMPrintSettings printSettings, PMColorMode colorMode) {
    KZ_SETTINGS_OR_FAIL(printSettings);
    if (!KnownColorMode(colorMode)) return kPMValueOutOfRange;
    s->colorMode = colorMode;
    return noErr;
}

OSStatus PMGetOrientation(PMPageFormat pageFormat, PMOrientation* orientation) {
    KZ_FORMAT_OR_FAIL(pageFormat);
    if (!orientation) return kPMInvalidParameter;
    *orientation = f->orientation;
    return noErr;
}

OSStatus PMSetOrientation(PMPageFormat pageFormat, PMOrientation orientation, Boolean) {
    KZ_FORMAT_OR_FAIL(pageFormat);
    if (!KnownOrientation(orientation)) return kPMValueOutOfRange;
    f->orientation = orientation;
    return noErr;
}

OSStatus PMGetScale(PMPageFormat pageFormat, double* scale) {
    KZ_FORMAT_OR_FAIL(pageFormat);
    if (!scale) return kPMInvalidParameter;
    *scale = f->scale;
    return noErr;
}

// Takes any finite scale above zero; the limits of 1 and 10000 are applied by
// PMSessionValidatePageFormat.
OSStatus PMSetScale(PMPageFormat pageFormat, double scale) {
    KZ_FORMAT_OR_FAIL(pageFormat);
    if (!UsableScale(scale)) return kPMValueOutOfRange;
    f->scale = scale;
    return noErr;
}

OSStatus PMGetAdjustedPageRect(PMPageFormat pageFormat, PMRect* pageRect) {
    KZ_FORMAT_OR_FAIL(pageFormat);
    if (!pageRect) return kPMInvalidParameter;
    // FormatRects computes both rectangles together; the one not asked for lands here and is
    // dropped.
    PMRect paper{};
    FormatRects(*f, *pageRect, paper);
    return noErr;
}

OSStatus PMGetAdjustedPaperRect(PMPageFormat pageFormat, PMRect* paperRect) {
    KZ_FORMAT_OR_FAIL(pageFormat);
    if (!paperRect) return kPMInvalidParameter;
    PMRect page{};
    FormatRects(*f, page, *paperRect);
    return noErr;
}

#undef KZ_SETTINGS_OR_FAIL
#undef KZ_FORMAT_OR_FAIL

OSStatus PMServerCreatePrinterList(PMServer server, CFArrayRef* printerList) {
    if (!printerList) return kPMInvalidParameter;
    *printerList = nullptr;
    if (server != kPMServerLocal) return kPMInvalidParameter;
    Printer* p = ThePrinter();
    if (!p) return memFullErr;
    // The array takes its own reference to the shared printer, and the caller owns the array.
    const void* values[] = {static_cast<Object*>(p)};
    *printerList = CFArrayCreate(kCFAllocatorDefault, values, 1, &kCFTypeArrayCallBacks);
    return *printerList ? noErr : memFullErr;
}

// The printer is lent without a retain, so the caller has no reference of its own to release.
OSStatus PMSessionGetCurrentPrinter(PMPrintSession printSession, PMPrinter* currentPrinter) {
    if (!currentPrinter) return kPMInvalidParameter;
    *currentPrinter = nullptr;
    if (!LiveSession(printSession)) return kPMInvalidParameter;
    Printer* p = ThePrinter();
    if (!p) return kPMNoDefaultPrinter;
    *currentPrinter = reinterpret_cast<PMPrinter>(static_cast<Object*>(p));
    return noErr;
}

// With one printer there is no choice to store; the call just confirms that the id is the right
// one.
OSStatus PMSessionSetCurrentPrinter(PMPrintSession session, CFStringRef printerName) {
    if (!LiveSession(session) || !SameString(printerName, PrinterID())) return kPMInvalidParameter;
    return noErr;
}

CFStringRef PMPrinterGetName(PMPrinter printer) {
    return IsPrinter(printer) ? PrinterName() : nullptr;
}

CFStringRef PMPrinterGetID(PMPrinter printer) {
    return IsPrinter(printer) ? PrinterID() : nullptr;
}

// The URL belongs to the caller, but the file behind it goes away at normal exit together with its
// private folder.
OSStatus PMPrinterGetDescriptionURL(PMPrinter printer, CFStringRef descriptionType,
                                    CFURLRef* fileURL) {
    if (!fileURL) return kPMInvalidParameter;
    *fileURL = nullptr;
    if (!IsPrinter(printer) || !SameString(descriptionType, kPMPPDDescriptionType))
        return kPMInvalidParameter;
    std::string path;
    const int16_t err = DescriptionFile(path);
    if (err != noErr) return err;
    CFStringRef text =
        CFStringCreateWithCString(kCFAllocatorDefault, path.c_str(), kCFStringEncodingUTF8);
    if (!text) return memFullErr;
    *fileURL =
        CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, false);
    CFRelease(text);
    return *fileURL ? noErr : memFullErr;
}

OSStatus PMSessionSetDestination(PMPrintSession printSession, PMPrintSettings printSettings,
                                 PMDestinationType destType, CFStringRef destFormat,
                                 CFURLRef destLocation) {
    Session* s = LiveSession(printSession);
    if (!s) return kPMInvalidParameter;
    // The settings need only be live, not initialised, because the destination is kept in the
    // session and not in them.
    if (!LiveSettings(printSettings)) return kPMInvalidPrintSettings;
    if (destType < kPMDestinationPrinter || destType > kPMDestinationPreview)
        return kPMInvalidParameter;
    // FinishPage builds the page file names from this location, so a file destination cannot do
    // without one.
    if (destType == kPMDestinationFile && !destLocation) return kPMInvalidParameter;
    if (destLocation && CFGetTypeID(destLocation) != CFURLGetTypeID()) return kPMInvalidParameter;
    // The first write comes after the last check, so a refused call leaves the previous
    // destination whole. A null format or location clears the old one.
    s->destType = destType;
    Replace(s->destFormat, destFormat);
    Replace(s->destLocation, destLocation);
    return noErr;
}

OSStatus PMSessionGetDestinationType(PMPrintSession printSession, PMPrintSettings printSettings,
                                     PMDestinationType* destTypeP) {
    Session* s = LiveSession(printSession);
    if (!s || !destTypeP) return kPMInvalidParameter;
    if (!LiveSettings(printSettings)) return kPMInvalidPrintSettings;
    *destTypeP = s->destType;
    return noErr;
}

OSStatus PMSessionCopyDestinationFormat(PMPrintSession printSession, PMPrintSettings printSettings,
                                        CFStringRef* destFormatP) {
    Session* s = LiveSession(printSession);
    if (!s || !destFormatP) return kPMInvalidParameter;
    if (!LiveSettings(printSettings)) return kPMInvalidPrintSettings;
    *destFormatP = s->destFormat ? static_cast<CFStringRef>(CFRetain(s->destFormat)) : nullptr;
    return noErr;
}

OSStatus PMSessionCopyDestinationLocation(PMPrintSession printSession,
                                          PMPrintSettings printSettings, CFURLRef* destLocationP) {
    Session* s = LiveSession(printSession);
    if (!s || !destLocationP) return kPMInvalidParameter;
    if (!LiveSettings(printSettings)) return kPMInvalidPrintSettings;
    *destLocationP = s->destLocation ? static_cast<CFURLRef>(CFRetain(s->destLocation)) : nullptr;
    return noErr;
}

OSStatus PMSessionGetDocumentFormatGeneration(PMPrintSession printSession, CFArrayRef* docFormats) {
    if (!docFormats) return kPMInvalidParameter;
    *docFormats = nullptr;
    if (!LiveSession(printSession)) return kPMInvalidParameter;
    size_t count = 0;
    CFStringRef const* formats = OfferedFormats(count);
    *docFormats = CFArrayCreate(kCFAllocatorDefault,
                                reinterpret_cast<const void**>(const_cast<CFStringRef*>(formats)),
                                static_cast<CFIndex>(count), &kCFTypeArrayCallBacks);
    return *docFormats ? noErr : memFullErr;
}

OSStatus PMSessionSetDocumentFormatGeneration(PMPrintSession printSession, CFStringRef docFormat,
                                              CFArrayRef, CFTypeRef) {
    Session* s = LiveSession(printSession);
    if (!s) return kPMInvalidParameter;
    size_t count = 0;
    CFStringRef const* formats = OfferedFormats(count);
    for (size_t i = 0; i < count; ++i)
        if (SameString(docFormat, formats[i])) {
            // Keeps the table's own constant and not the caller's string; the two are equal in
            // content but may be different objects.
            Replace(s->docFormat, formats[i]);
            return noErr;
        }
    return kPMInvalidParameter;
}

// Settings and format are checked but not remembered, so PMSessionBeginPage needs the format again
// unless it is given a frame.
OSStatus PMSessionBeginDocument(PMPrintSession printSession, PMPrintSettings printSettings,
                                PMPageFormat pageFormat) {
    Session* s = LiveSession(printSession);
    if (!s) return kPMInvalidParameter;
    Settings* settings = LiveSettings(printSettings);
    if (!settings || !settings->initialised) return kPMInvalidPrintSettings;
    PageFormat* format = LiveFormat(pageFormat);
    if (!format || !format->initialised) return kPMInvalidPageFormat;
    if (s->inDocument) return kPMOutOfScope;
    s->inDocument = true;
    // Numbering and the stored error start afresh here, so the first page of each document is page
    // 1.
    s->pageNumber = 0;
    s->error = noErr;
    return noErr;
}

OSStatus PMSessionEndDocument(PMPrintSession printSession) {
    Session* s = LiveSession(printSession);
    if (!s) return kPMInvalidParameter;
    if (!s->inDocument) return kPMOutOfScope;
    // A page left open is finished first, and so still written for a file destination. The
    // document then ends even if that writing fails, and the failure is returned.
    const OSStatus result = s->inPage ? FinishPage(*s) : noErr;
    s->inDocument = false;
    return result;
}

OSStatus PMSessionBeginPage(PMPrintSession printSession, PMPageFormat pageFormat,
                            const PMRect* pageFrame) {
    Session* s = LiveSession(printSession);
    if (!s) return kPMInvalidParameter;
    if (!s->inDocument || s->inPage) return kPMOutOfScope;
    PMRect page{};
    if (pageFrame) {
        // A given frame takes precedence, and the page format is then not looked at, not even for
        // validity.
        page = *pageFrame;
    } else {
        PageFormat* f = LiveFormat(pageFormat);
        if (!f || !f->initialised) return kPMInvalidPageFormat;
        PMRect paper{};
        FormatRects(*f, page, paper);
    }
    // Only the size of the frame counts; its origin is moved to zero. Letter at 100 percent gives
    // a world 756 high and 576 wide.
    const Rect bounds{0, 0, ToWord(page.bottom - page.top), ToWord(page.right - page.left)};
    GWorldPtr world = nullptr;
    const QDErr err = NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0);
    if (err != noErr) {
        // Neither inPage nor the page number has changed yet, so a later attempt gets the same
        // number and leaves no gap in the file names.
        s->error = err;
        return err;
    }
    s->pagePort = world;
    s->inPage = true;
    ++s->pageNumber;
    return noErr;
}

OSStatus PMSessionEndPage(PMPrintSession printSession) {
    Session* s = LiveSession(printSession);
    if (!s) return kPMInvalidParameter;
    if (!s->inPage) return kPMOutOfScope;
    // The port lent by PMSessionGetGraphicsContext is gone after this call, whether or not the
    // page could be written.
    return FinishPage(*s);
}

OSStatus PMSessionGetGraphicsContext(PMPrintSession printSession, CFStringRef graphicsContext,
                                     void** drawingContext) {
    if (!drawingContext) return kPMInvalidParameter;
    *drawingContext = nullptr;
    Session* s = LiveSession(printSession);
    if (!s) return kPMInvalidParameter;
    // A null context name is taken as a request for the default, which here is the same QuickDraw
    // port.
    if (graphicsContext && !SameString(graphicsContext, kPMGraphicsContextDefault) &&
        !SameString(graphicsContext, kPMGraphicsContextQuickDraw))
        return kPMInvalidParameter;
    if (!s->inPage) return kPMOutOfScope;
    *drawingContext = s->pagePort;
    return noErr;
}

} // extern "C"

namespace kzplat {

// The string is borrowed from the session. Null means either a bad session or that no document
// format has been chosen.
CFStringRef PrintSessionDocumentFormat(PMPrintSession session) {
    Session* s = LiveSession(session);
    return s ? s->docFormat : nullptr;
}

} // namespace kzplat
