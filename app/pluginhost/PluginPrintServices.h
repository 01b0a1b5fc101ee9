// What the printing selectors (130, 581 to 584) ask of the drawing above the plug-in host: the
// application's print record (the current print job's), its system objects, its flattened form,
// the print destination and the byte-order swap of a flattened record. The drawing installs its
// implementation at start-up; until then (and in the tests of the layers below it) printing is
// not available and the defaults do nothing.
//
// Handles given here have been found live by the selectors; the caller keeps them unless a call
// says otherwise.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// The system print objects of the print record, as selector 130 hands them out.
struct PluginPrintObjects {
    Handle oldRecord = nullptr; // the old-style print record, the print record's own
    void* settings = nullptr;   // the print settings object
    void* pageFormat = nullptr; // the page format object
    void* session = nullptr;    // the print session, with the record's printer current
    int16_t resFile = -1;       // the printing resource file reference
};

class IPluginPrintServices {
public:
    // Whether the print session exists and the application has a print record. Default false.
    virtual bool Available();
    // The settings and page format validated in the session (defaults made for invalid or
    // missing ones) and handed out. Default: nothing.
    virtual void PrintObjects(PluginPrintObjects* out);
    // The record's settings and page format flattened: the caller owns the handle. Null for a
    // record that still holds only an old-style print record, or a flattened result of 65 bytes
    // or less. Default: null.
    virtual Handle FlattenedRecord();
    // The record's changed mark is cleared and its settings and page format are restored from a
    // copy of the flattened handle; with allPages (and system print objects) the page range is
    // then reset to all pages, one copy. False when the handle is refused (its stored flattened
    // copy is disposed then). Default: false.
    virtual bool RestoreFlattened(Handle flattened, bool allPages);
    // The print destination kind (1 printer, 2 PostScript file, 3 PDF file, 4 PICT file,
    // 5 preview, 6 fax; any other does nothing), for the file kinds the file at the colon path
    // (length-byte), made empty first. Default: nothing.
    virtual void SetDestination(int32_t kind, const uint8_t* path);
    // Converts the flattened handle from the other byte order in place; false when it cannot.
    // Default: false.
    virtual bool SwapFlattened(Handle flattened);
    // The name of the record's current printer (length-byte, at most 254 characters, out holds
    // 256 bytes); empty when there is none. Default: empty.
    virtual void CurrentPrinterName(uint8_t* out);
    // Makes the printer whose identifier equals the name (length-byte) the record's current
    // printer; false when there is no such printer. Default: false.
    virtual bool ChoosePrinterByName(const uint8_t* name);
    // The shared print session is taken (made when it is not there) and given back. Default:
    // nothing.
    virtual void BeginSession();
    virtual void EndSession();

protected:
    ~IPluginPrintServices() = default;
};

// Null puts the default back. The object stays the caller's and must outlive every call made
// while it is installed.
void SetPluginPrintServices(IPluginPrintServices* services);
IPluginPrintServices& PluginPrintServices();
