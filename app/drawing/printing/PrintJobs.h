// Print job records, their flattened block, the application's one print session, the printers
// and destinations, and the questions drawing code asks about the printer's port.
//
// A print job record lives in a handle of 120 bytes, so that the same handle can still hold a
// classic print record (then its first word, the classic record's version, is non-zero and the
// record is converted before use). Its references (the Print Manager objects, the handles, the
// printer and its id) are 32-bit arena references.
//
// The flattened block, the exchange and storage form, is big-endian on every host:
//   0   32  header size, 66: the offset of the classic record
//   4   16  format version, 1
//   6   32  byte count S of the flattened print settings (unsigned)
//   10  32  byte count F of the flattened page format (unsigned)
//   14  16  content state: 0 use the classic record, 1 use the flattened objects, 2 apply the
//           plain values; written as 1
//   16  32  copies            20  32  first page        24  32  last page
//   28  16  orientation       30  64  scale (IEEE real) 38  16  colour mode
//   40  64  300.0             48  64  300.0             56  10 bytes reserved, written as 0
//   66  120 bytes: the classic print record (zeros when there is none)
//   186 S bytes of flattened settings, then F bytes of flattened page format
// Rules a reader keeps: a block under 186 bytes holds no classic record and is refused; S and
// F are unsigned and their sum with 186 is formed in 64 bits, so that only a block of exactly
// 186 + S + F bytes gives its objects; the swap touches the classic record only where the
// header says it lies at 66 and the block holds it.
#pragma once

#include <kzmac/CFArray.h>
#include <kzmac/CFString.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Printing.h>
#include <kzmac/QDPorts.h>

#include <cstddef>
#include <cstdint>

constexpr int32_t kPrintJobRecordSize = 120;
constexpr int32_t kClassicPrintRecordSize = 120;

// The flattened block's fixed part as laid out above: big-endian on every host, so it is read
// and written field by field at these offsets, never over the struct.
#pragma pack(push, 2)
struct FlattenedPrintJob {
    uint32_t headerSize;
    uint16_t version;
    uint32_t settingsSize;
    uint32_t formatSize;
    int16_t state;
    uint32_t copies;
    uint32_t firstPage;
    uint32_t lastPage;
    uint16_t orientation;
    double scale;
    uint16_t colorMode;
    double resolution1;
    double resolution2;
    uint16_t reservedWords[4]; // swapped with the header
    uint8_t reservedTail[2];
    uint8_t classicRecord[kClassicPrintRecordSize];
};
#pragma pack(pop)
static_assert(
    offsetof(FlattenedPrintJob, version) == 4 && offsetof(FlattenedPrintJob, settingsSize) == 6 &&
        offsetof(FlattenedPrintJob, formatSize) == 10 && offsetof(FlattenedPrintJob, state) == 14 &&
        offsetof(FlattenedPrintJob, copies) == 16 && offsetof(FlattenedPrintJob, firstPage) == 20 &&
        offsetof(FlattenedPrintJob, lastPage) == 24 &&
        offsetof(FlattenedPrintJob, orientation) == 28 &&
        offsetof(FlattenedPrintJob, scale) == 30 && offsetof(FlattenedPrintJob, colorMode) == 38 &&
        offsetof(FlattenedPrintJob, resolution1) == 40 &&
        offsetof(FlattenedPrintJob, resolution2) == 48 &&
        offsetof(FlattenedPrintJob, reservedWords) == 56 &&
        offsetof(FlattenedPrintJob, classicRecord) == 66,
    "FlattenedPrintJob's fields");
static_assert(sizeof(FlattenedPrintJob) == 186, "FlattenedPrintJob's size");

constexpr int32_t kFlattenedHeaderSize = int32_t(offsetof(FlattenedPrintJob, classicRecord));
// The header and the classic record: the least a flattened block holds.
constexpr int32_t kFlattenedFixedSize = int32_t(sizeof(FlattenedPrintJob));
constexpr int16_t kFlattenedVersion = 1;
constexpr double kFlattenedResolution = 300.0;

// The content states of a flattened block.
constexpr int16_t kFlattenedUseClassicRecord = 0;
constexpr int16_t kFlattenedUseObjects = 1;
constexpr int16_t kFlattenedApplyValues = 2;

// Destination kinds of a job record.
constexpr int32_t kPrintToPrinter = 1;
constexpr int32_t kPrintToPostScriptFile = 2;
constexpr int32_t kPrintToPDFFile = 3;
constexpr int32_t kPrintToPICTFile = 4;
constexpr int32_t kPrintToPreview = 5;
constexpr int32_t kPrintToFax = 6;

// The classic record's version from which its driver data is not ours to keep.
constexpr int16_t kForeignDriverDataVersion = 1024;

// The print-format setting that asks for PICT with PostScript.
constexpr int16_t kPrintFormatPICTWithPostScript = 1;

#pragma pack(push, 2)
struct PrintJobRecord {
    int16_t oldLayoutMarker; // non-zero: the handle still holds a classic print record
    uint8_t initialised;     // the settings and page format exist
    uint8_t changed;         // they changed since the classic record was made
    uint32_t printSettings;  // PMPrintSettings, owned
    uint32_t pageFormat;     // PMPageFormat, owned
    uint32_t classicRecord;  // handle of 120 bytes, or 0
    uint32_t flattened;      // handle of the last flattened block, or 0
    int16_t unusedWords[2];
    uint8_t convertedFlag;    // cleared when taken from a flattened block, set when converted
    uint8_t secondFlag;       // cleared when a classic-layout record is converted
    uint8_t printerChosen;    // a printer was chosen explicitly
    uint8_t destinationSet;   // the destination below is to be applied
    uint32_t printer;         // PMPrinter, retained
    uint32_t printerId;       // CFStringRef, retained
    int32_t destinationKind;  // kPrintTo…
    uint32_t destinationPath; // CFStringRef (a colon path), retained, or 0
    uint32_t reserved;
    uint8_t unused[72];
};
#pragma pack(pop)
static_assert(sizeof(PrintJobRecord) == kPrintJobRecordSize, "PrintJobRecord");

typedef Handle PrintJobHandle;

// The job the print commands run, with a port of its own or none.
struct PrintJob {
    PrintJobHandle record = nullptr;
    CGrafPtr port = nullptr;
};

// --- Session ---
// Retains the shared session, or creates it and remembers the current resource file; the user
// count increases either way.
void PrintSessionBegin();
// Releases it; when the count drops from 1 to 0 the session is forgotten and the remembered
// resource file becomes -1.
void PrintSessionEnd();
int16_t GetPrintSessionResFile();
// The shared session (null when none) and its user count.
PMPrintSession GetPrintSession();
int32_t GetPrintSessionUsers();

// --- Job records ---
// A new record in the current layout: nothing made yet, destination the printer. Null when no
// memory is left.
PrintJobHandle NewPrintJobRecord();
bool EnsurePrintJobObjects(PrintJobHandle record);
bool ValidatePrintJob(PrintJobHandle record);
void UpdateOldPrintRecord(PrintJobHandle record, bool make);
Handle GetOldPrintRecord(PrintJobHandle record);
PMPrintSettings GetPrintJobSettings(PrintJobHandle record);
PMPageFormat GetPrintJobPageFormat(PrintJobHandle record);
Handle FlattenPrintJobSettings(PrintJobHandle record);
Handle FlattenPrintJobPageFormat(PrintJobHandle record);
// Leaves the block in the record's flattened field (null when no memory was left).
void FlattenPrintJob(PrintJobHandle record);
void RestorePrintJobFromFlattened(PrintJobHandle record);
// Takes a copy of the block and restores from it; a block under 186 bytes (or none) clears the
// record's flattened block and answers false. The caller keeps its block.
bool SetPrintJobFromFlattened(PrintJobHandle record, Handle flattened);
// The record's flattened block, detached: the caller owns it. Null for a null record, one
// still in the classic layout, or when flattening failed.
Handle GetFlattenedPrintJob(PrintJobHandle record);
// Swaps a block between the byte orders in place.
void SwapFlattenedPrintJob(Handle flattened);
// When the block's first word is 0: cleared, with version 1.
void InitOldPrintRecord(uint8_t* classicRecord);
void ConvertStoredOldPrintRecord(PrintJobHandle record);
void ConvertOldLayoutPrintJob(PrintJobHandle record);
// Releases the objects, printer, id and path, disposes the flattened block and the classic
// record; the handle stays the caller's.
void DisposePrintJob(PrintJobHandle record);
// Takes the handle out of the variable and disposes of the job and the handle.
void DisposePrintJobHandle(PrintJobHandle* record);

// --- Printer and destination ---
// noErr when the printer of that id was made current; -50 (choice cleared) otherwise.
OSStatus ChoosePrinter(PrintJobHandle record, CFStringRef printerId);
void ApplyChosenPrinter(PrintJobHandle record);
CFStringRef RefreshJobPrinter(PrintJobHandle record);
// Retained for the caller (null when none).
PMPrinter GetPrintJobPrinter(PrintJobHandle record);
CFStringRef GetPrintJobPrinterId(PrintJobHandle record);
// The name of the record's current printer into out as a length-byte Mac Roman string of at most
// `most` characters (out holds most + 1 bytes); false, with out empty, when there is none.
bool GetCurrentPrinterName(PrintJobHandle record, uint8_t* out, uint8_t most);
// Makes the printer whose identifier equals the name (length-byte, Mac Roman) the record's
// current printer; false when there is no such printer or no record.
bool SetCurrentPrinterByName(PrintJobHandle record, const uint8_t* name);
// Records the destination to apply: a kind and, for the file kinds, the file's colon path
// (retained; null for none).
void SetPrintJobDestination(PrintJobHandle record, int32_t kind, CFStringRef path);
void ApplyPrintDestination(PrintJobHandle record);
void ApplyDocumentFormat();
PMPrintSession PreparePrintSession(PrintJobHandle record);
// The local printers' ids and, when asked, names (the caller releases them); answers 1.
int32_t BuildPrinterList(CFArrayRef* ids, CFArrayRef* names);
int32_t GetPrinterList(CFArrayRef* ids, CFArrayRef* names);
void ReleasePrinterLists(CFTypeRef first, CFTypeRef second);

// --- Ports ---
CGrafPtr GetPrintJobPort(const PrintJob* job);
// Whether the port is the current print job's (false for a null port or while nothing prints).
bool IsCurrentPrintJobPort(CGrafPtr port);
bool IsPrintingPort();
bool IsPrintingBlackAndWhite();

// The process-wide printing state the print commands set: the current job, whether printing
// runs through the session, and the print-format setting.
void SetCurrentPrintJob(PrintJob* job);
PrintJob* GetCurrentPrintJob();
void SetPrintingThroughSession(bool on);
void SetPrintFormatSetting(int16_t setting);
int16_t GetPrintFormatSetting();
// Forgets the session and the state above (the start and the tests' reset).
void ResetPrintingState();
bool IsPrintingStateAtStart();
