// Text Services Manager: the documents that receive text input. There is no inline input,
// so fixing a document has nothing to confirm.
#pragma once

#include <kzmac/MacTypes.h>

extern "C" {

struct OpaqueTSMDocumentID;
typedef OpaqueTSMDocumentID* TSMDocumentID;
typedef OSType InterfaceTypeList[1];
typedef long SRefCon;

enum : OSType {
    kTextServiceDocumentInterfaceType = 0x74647063, // 'tdoc'
    kUnicodeDocumentInterfaceType = 0x75646F63,     // 'udoc'
};

enum : OSErr {
    tsmUnsupportedTypeErr = -2501,
    tsmDocNotActiveErr = -2506,
    tsmInvalidDocIDErr = -2507,
};

// A document of the first supported interface type; the others are not looked at.
OSErr NewTSMDocument(int16_t numOfInterface, InterfaceTypeList supportedInterfaceTypes,
                     TSMDocumentID* idocID, SRefCon refcon);
OSErr DeleteTSMDocument(TSMDocumentID idocID);
// Makes the document the active one; the one active before stops being active.
OSErr ActivateTSMDocument(TSMDocumentID idocID);
OSErr DeactivateTSMDocument(TSMDocumentID idocID);
OSErr FixTSMDocument(TSMDocumentID idocID);
// Null when no document is active.
TSMDocumentID TSMGetActiveDocument(void);
OSErr UseInputWindow(TSMDocumentID idocID, Boolean useWindow);

} // extern "C"
