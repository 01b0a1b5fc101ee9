// Text Services Manager: the documents that receive text input. There is no inline input,
// so fixing a document has nothing to confirm.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/TextEdit.h>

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

// The procedures of the text-edit glue, called before and after the inline input area of a
// text-edit record is updated. Without inline input nothing calls them; the procedure
// pointers are the routines themselves.
typedef void (*TSMTEPreUpdateProcPtr)(TEHandle textH, SRefCon refCon);
typedef void (*TSMTEPostUpdateProcPtr)(TEHandle textH, long fixLen, long inputAreaStart,
                                       long inputAreaEnd, long pinStart, long pinEnd,
                                       SRefCon refCon);
typedef TSMTEPreUpdateProcPtr TSMTEPreUpdateUPP;
typedef TSMTEPostUpdateProcPtr TSMTEPostUpdateUPP;
TSMTEPreUpdateUPP NewTSMTEPreUpdateUPP(TSMTEPreUpdateProcPtr userRoutine);
TSMTEPostUpdateUPP NewTSMTEPostUpdateUPP(TSMTEPostUpdateProcPtr userRoutine);
void DisposeTSMTEPreUpdateUPP(TSMTEPreUpdateUPP userUPP);
void DisposeTSMTEPostUpdateUPP(TSMTEPostUpdateUPP userUPP);

} // extern "C"
