// The application's text services document, which receives the system's text input.
#pragma once

#include <kzmac/TextServices.h>

#include "toolbox/core/VObject.h"

class VTSMTEDoc : public VObject {
public:
    // Without the document (the system refused it) every operation does nothing.
    explicit VTSMTEDoc(bool useInputWindow);
    ~VTSMTEDoc() override;
    VTSMTEDoc(const VTSMTEDoc&) = delete;
    VTSMTEDoc& operator=(const VTSMTEDoc&) = delete;

    // The system's answer to the input-window setting (0 without a document).
    OSErr Activate();
    // Confirms pending input first.
    void Deactivate();
    bool IsActive() const;
    static bool IsAnyActive();
    TSMDocumentID GetDocumentId() const { return fDocument; }

private:
    TSMDocumentID fDocument = nullptr;
    uint8_t fUseInputWindow;
};
