/*
 * Keeps one process-wide record of whether the system has the text engine, together with two text
 * services callbacks whose bodies are empty. The first availability question asks the system for
 * its version and stores the answer; starting and ending the engine both go by that stored answer,
 * so they agree. Ending also resets what the engine class keeps for the process. The callbacks are
 * made and disposed of separately, and can be made again after disposal.
 */
#include "textedit/TextEngine.h"

#include <kzmac/Gestalt.h>
#include <kzmac/MacTextEditor.h>
#include <kzmac/TextServices.h>

#include "textedit/VTextEngine.h"

namespace {

constexpr OSType kGestaltSystemVersion = 0x73797376; // 'sysv'

enum class Availability : uint8_t { Unknown, Yes, No };

// Whether the system has the text engine, asked once, and the text services callbacks.
struct TextEngineState {
    Availability availability = Availability::Unknown;
    TSMTEPreUpdateUPP preUpdate = nullptr;
    TSMTEPostUpdateUPP postUpdate = nullptr;
};
TextEngineState gText;

void PreUpdate(TEHandle, SRefCon) {}
void PostUpdate(TEHandle, long, long, long, long, long, SRefCon) {}

} // namespace

bool IsTextEngineAvailable() {
    if (gText.availability == Availability::Unknown) {
        int32_t version = 0;
        const bool known = Gestalt(kGestaltSystemVersion, &version) == noErr;
        // A failed query counts as No and is kept like a real answer, so the system is not asked
        // again. A code of 0x08FF gives No, 0x0900 gives Yes.
        gText.availability = known && version >= kTextEngineLeastSystemVersion ? Availability::Yes
                                                                               : Availability::No;
    }
    return gText.availability == Availability::Yes;
}

int32_t InitTextEngine() {
    // A system without the engine answers noErr, the same as a successful start.
    if (!IsTextEngineAvailable()) return noErr;
    TXNMacOSPreferredFontDescription font{};
    font.fontID = kTextEngineStartFont;
    font.pointSize = kTextEngineStartSize;
    font.encoding = kTextEngineStartEncoding;
    font.fontStyle = kTextEngineStartStyle;
    return TXNInitTextension(&font, 1, 0);
}

void TerminateTextEngine() {
    if (IsTextEngineAvailable()) TXNTerminateTextension();
    // The next engine made after a new start initialises the text engine again.
    VTextEngine::ResetProcessState();
}

void CreateTSMUpdateProcs() {
    if (!gText.preUpdate) gText.preUpdate = NewTSMTEPreUpdateUPP(PreUpdate);
    if (!gText.postUpdate) gText.postUpdate = NewTSMTEPostUpdateUPP(PostUpdate);
}

void DisposeTSMUpdateProcs() {
    if (gText.preUpdate) DisposeTSMTEPreUpdateUPP(gText.preUpdate);
    if (gText.postUpdate) DisposeTSMTEPostUpdateUPP(gText.postUpdate);
    gText.preUpdate = nullptr;
    gText.postUpdate = nullptr;
}

bool HasTSMUpdateProcs() {
    return gText.preUpdate && gText.postUpdate;
}
