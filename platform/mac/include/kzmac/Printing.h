// The Print Manager: sessions, print settings, page formats, the printers and the pages of a
// document.
//
// One printer exists, "Test Printer" (id "Test_Printer"), with two papers, Letter (612 × 792
// points) and A4 (595 × 842), at 72 dpi. Every object is a reference-counted CF object of the
// low arena: PMRetain and PMRelease (or CFRetain and CFRelease) keep and drop it, and a stale or
// foreign reference is refused, never dereferenced.
//
// Settings and page formats start empty: a new object must be given the session's defaults (or
// come from a flattened block or a classic print record) before it is used; an empty or foreign
// one answers kPMInvalidPrintSettings or kPMInvalidPageFormat. Validation brings values back
// into range (copies 1 to 9999, first page 1 or more, last page not below the first, the page
// range inside 1 … kPMPrintAllPages, a known colour mode, orientation and paper, scale 1 to
// 10000 %) and says whether it changed anything.
//
// Flattened objects are this layer's own versioned blobs, big-endian on every host:
//   settings, 30 bytes: 'KzPS', version 1 (16 bits), copies, first page, last page, page range
//     minimum and maximum, colour mode (32 bits each);
//   page format, 18 bytes: 'KzPF', version 1, paper (1 Letter, 2 A4), orientation (16 bits
//     each), scale in percent (64-bit IEEE real).
// A block of another size, tag or version, or with a value out of its kind (an unknown paper,
// orientation or colour mode, a scale that is not a finite positive number), is foreign:
// either unflatten answers kPMInvalidPageFormat and makes nothing.
//
// The classic print record (120 bytes, big-endian) is made and read deterministically: version
// 3; the printer information (device 0, 72 dpi both ways, the page rectangle), the paper
// rectangle and the printer information copy in points scaled by 100 / scale; the style's page
// size in 1/120 inch of the unrotated paper; one band of the page; first page, last page
// (9999 for all pages) and copies; and, in the first driver words, orientation, colour mode,
// scale in percent and paper. Reading takes the paper from the style's page size (Letter when
// neither paper matches) and each driver word only when it lies in its range.
//
// Pages draw into a 32-bit port the size of the page rectangle, white at the start of each
// page. With a file destination, each page ends as a PNG file beside the destination's file:
// "dir/name.ext" gives "dir/name-1.png", "dir/name-2.png", … (numbered within the document);
// the destination's own file is the caller's.
#pragma once

#include <kzmac/CFArray.h>
#include <kzmac/CFString.h>
#include <kzmac/CFURL.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacTypes.h>

extern "C" {

typedef const void* PMObject;
typedef struct OpaquePMPrintSession* PMPrintSession;
typedef struct OpaquePMPrintSettings* PMPrintSettings;
typedef struct OpaquePMPageFormat* PMPageFormat;
typedef struct OpaquePMPrinter* PMPrinter;
typedef struct OpaquePMServer* PMServer;

#define kPMServerLocal ((PMServer) nullptr)
#define kPMNoPrintSettings ((PMPrintSettings) nullptr)
#define kPMNoPageFormat ((PMPageFormat) nullptr)

enum : OSStatus {
    kPMGeneralError = -30870,
    kPMOutOfScope = -30871,
    kPMNoDefaultPrinter = -30872,
    kPMNotImplemented = -30873,
    kPMNoSuchEntry = -30874,
    kPMInvalidPrintSettings = -30875,
    kPMInvalidPageFormat = -30876,
    kPMValueOutOfRange = -30877,
    kPMInvalidParameter = paramErr,
};

// The last page of "all pages".
constexpr uint32_t kPMPrintAllPages = 0xFFFFFFFF;

typedef uint16_t PMOrientation;
enum : PMOrientation {
    kPMPortrait = 1,
    kPMLandscape = 2,
    kPMReversePortrait = 3,
    kPMReverseLandscape = 4,
};

typedef uint32_t PMColorMode;
enum : PMColorMode {
    kPMBlackAndWhite = 1,
    kPMGray = 2,
    kPMColor = 3,
    kPMColorModeDuotone = 4,
    kPMColorModeSpecialColor = 5,
};

typedef uint16_t PMDestinationType;
enum : PMDestinationType {
    kPMDestinationInvalid = 0,
    kPMDestinationPrinter = 1,
    kPMDestinationFile = 2,
    kPMDestinationFax = 3,
    kPMDestinationPreview = 4,
};

struct PMRect {
    double top;
    double left;
    double bottom;
    double right;
};

// Document formats and graphics contexts (constant strings).
#define kPMDocumentFormatDefault CFSTR("com.kz.documentformat.default")
#define kPMDocumentFormatPDF CFSTR("application/pdf")
#define kPMDocumentFormatPostScript CFSTR("application/postscript")
#define kPMDocumentFormatPICT CFSTR("application/vnd.kz-pict")
#define kPMDocumentFormatPICTPS CFSTR("application/vnd.kz-pict-postscript")
#define kPMGraphicsContextDefault CFSTR("com.kz.graphicscontext.default")
#define kPMGraphicsContextQuickDraw CFSTR("com.kz.graphicscontext.quickdraw")
// The description file kind of PMPrinterGetDescriptionURL.
#define kPMPPDDescriptionType CFSTR("PMPPDDescriptionType")

OSStatus PMRetain(PMObject object);
OSStatus PMRelease(PMObject object);

// Sessions. The current printer starts as Test Printer, the destination as the printer.
OSStatus PMCreateSession(PMPrintSession* printSession);
OSStatus PMSessionError(PMPrintSession printSession);
OSStatus PMSessionSetError(PMPrintSession printSession, OSStatus printError);

// Settings and page formats: new, empty objects (see above).
OSStatus PMCreatePrintSettings(PMPrintSettings* printSettings);
OSStatus PMCreatePageFormat(PMPageFormat* pageFormat);
// Copies 1, pages 1 to all, colour; the current printer's first paper (Letter), portrait, 100 %.
OSStatus PMSessionDefaultPrintSettings(PMPrintSession printSession, PMPrintSettings printSettings);
OSStatus PMSessionDefaultPageFormat(PMPrintSession printSession, PMPageFormat pageFormat);
OSStatus PMSessionValidatePrintSettings(PMPrintSession printSession, PMPrintSettings printSettings,
                                        Boolean* result);
OSStatus PMSessionValidatePageFormat(PMPrintSession printSession, PMPageFormat pageFormat,
                                     Boolean* result);
// One page format per paper of the printer, defaulted otherwise; the caller releases the list.
OSStatus PMSessionCreatePageFormatList(PMPrintSession printSession, PMPrinter printer,
                                       CFArrayRef* pageFormatList);

// New handles with the flattened object, and new objects from a flattened block (see above).
OSStatus PMFlattenPrintSettings(PMPrintSettings printSettings, Handle* flatSettings);
OSStatus PMUnflattenPrintSettings(Handle flatSettings, PMPrintSettings* printSettings);
OSStatus PMFlattenPageFormat(PMPageFormat pageFormat, Handle* flatFormat);
OSStatus PMUnflattenPageFormat(Handle flatFormat, PMPageFormat* pageFormat);

// The classic 120-byte print record: a new handle from the objects, and new objects from a
// record of at least 120 bytes.
OSStatus PMSessionMakeOldPrintRecord(PMPrintSession printSession, PMPrintSettings printSettings,
                                     PMPageFormat pageFormat, Handle* printRecordHandle);
OSStatus PMSessionConvertOldPrintRecord(PMPrintSession printSession, Handle printRecordHandle,
                                        PMPrintSettings* printSettings, PMPageFormat* pageFormat);

// Values of the settings; the lock arguments are ignored.
OSStatus PMGetCopies(PMPrintSettings printSettings, uint32_t* copies);
OSStatus PMSetCopies(PMPrintSettings printSettings, uint32_t copies, Boolean lock);
OSStatus PMGetFirstPage(PMPrintSettings printSettings, uint32_t* first);
OSStatus PMSetFirstPage(PMPrintSettings printSettings, uint32_t first, Boolean lock);
OSStatus PMGetLastPage(PMPrintSettings printSettings, uint32_t* last);
OSStatus PMSetLastPage(PMPrintSettings printSettings, uint32_t last, Boolean lock);
// The pages the user may choose from; kPMValueOutOfRange when minPage is 0 or above maxPage.
OSStatus PMGetPageRange(PMPrintSettings printSettings, uint32_t* minPage, uint32_t* maxPage);
OSStatus PMSetPageRange(PMPrintSettings printSettings, uint32_t minPage, uint32_t maxPage);
OSStatus PMGetColorMode(PMPrintSettings printSettings, PMColorMode* colorMode);
OSStatus PMSetColorMode(PMPrintSettings printSettings, PMColorMode colorMode);

// Values of the page format. The rectangles are in points at the format's scale: the page is
// the printable area with its origin at 0, 0; the paper lies around it (negative top and left).
OSStatus PMGetOrientation(PMPageFormat pageFormat, PMOrientation* orientation);
OSStatus PMSetOrientation(PMPageFormat pageFormat, PMOrientation orientation, Boolean lock);
OSStatus PMGetScale(PMPageFormat pageFormat, double* scale);
OSStatus PMSetScale(PMPageFormat pageFormat, double scale);
OSStatus PMGetAdjustedPageRect(PMPageFormat pageFormat, PMRect* pageRect);
OSStatus PMGetAdjustedPaperRect(PMPageFormat pageFormat, PMRect* paperRect);

// Printers. The list holds the printers (retained by it); the caller releases it. Get calls
// answer objects the caller does not own; the description URL is the caller's to release.
OSStatus PMServerCreatePrinterList(PMServer server, CFArrayRef* printerList);
OSStatus PMSessionGetCurrentPrinter(PMPrintSession printSession, PMPrinter* currentPrinter);
// By printer id; an id no printer has answers kPMInvalidParameter and changes nothing.
OSStatus PMSessionSetCurrentPrinter(PMPrintSession session, CFStringRef printerName);
CFStringRef PMPrinterGetName(PMPrinter printer);
CFStringRef PMPrinterGetID(PMPrinter printer);
OSStatus PMPrinterGetDescriptionURL(PMPrinter printer, CFStringRef descriptionType,
                                    CFURLRef* fileURL);

// Destinations and document formats. A file destination needs a location. The formats offered
// are the caller's to release.
OSStatus PMSessionSetDestination(PMPrintSession printSession, PMPrintSettings printSettings,
                                 PMDestinationType destType, CFStringRef destFormat,
                                 CFURLRef destLocation);
OSStatus PMSessionGetDestinationType(PMPrintSession printSession, PMPrintSettings printSettings,
                                     PMDestinationType* destTypeP);
OSStatus PMSessionCopyDestinationFormat(PMPrintSession printSession, PMPrintSettings printSettings,
                                        CFStringRef* destFormatP);
OSStatus PMSessionCopyDestinationLocation(PMPrintSession printSession,
                                          PMPrintSettings printSettings, CFURLRef* destLocationP);
OSStatus PMSessionGetDocumentFormatGeneration(PMPrintSession printSession, CFArrayRef* docFormats);
// kPMInvalidParameter for a format the printer does not offer.
OSStatus PMSessionSetDocumentFormatGeneration(PMPrintSession printSession, CFStringRef docFormat,
                                              CFArrayRef graphicsContexts, CFTypeRef options);

// A document and its pages; out of order answers kPMOutOfScope. The graphics context is the
// page's port (a CGrafPtr), valid until the page ends.
OSStatus PMSessionBeginDocument(PMPrintSession printSession, PMPrintSettings printSettings,
                                PMPageFormat pageFormat);
OSStatus PMSessionEndDocument(PMPrintSession printSession);
OSStatus PMSessionBeginPage(PMPrintSession printSession, PMPageFormat pageFormat,
                            const PMRect* pageFrame);
OSStatus PMSessionEndPage(PMPrintSession printSession);
OSStatus PMSessionGetGraphicsContext(PMPrintSession printSession, CFStringRef graphicsContext,
                                     void** drawingContext);

} // extern "C"
