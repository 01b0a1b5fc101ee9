/*
 * Owns one text services document for its whole life and passes activation, deactivation and the
 * input-window setting on to the system.
 */
#include "toolbox/system/VTSMTEDoc.h"

VTSMTEDoc::VTSMTEDoc(bool useInputWindow) : fUseInputWindow(useInputWindow ? 1 : 0) {
    InterfaceTypeList types = {kUnicodeDocumentInterfaceType};
    if (NewTSMDocument(1, types, &fDocument, 0) != noErr) fDocument = nullptr;
}

VTSMTEDoc::~VTSMTEDoc() {
    if (fDocument) DeleteTSMDocument(fDocument);
}

OSErr VTSMTEDoc::Activate() {
    if (!fDocument) return noErr;
    ActivateTSMDocument(fDocument);
    return UseInputWindow(fDocument, fUseInputWindow);
}

// Pending input is fixed while the document is still active; deactivating first would leave that
// input without its active document.
void VTSMTEDoc::Deactivate() {
    if (!fDocument) return;
    FixTSMDocument(fDocument);
    DeactivateTSMDocument(fDocument);
}

bool VTSMTEDoc::IsActive() const {
    return fDocument && TSMGetActiveDocument() == fDocument;
}

bool VTSMTEDoc::IsAnyActive() {
    return TSMGetActiveDocument() != nullptr;
}
