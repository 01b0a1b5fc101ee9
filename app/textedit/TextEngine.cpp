#include "textedit/TextEngine.h"

#include <kzmac/Gestalt.h>
#include <kzmac/MacTextEditor.h>
#include <kzmac/TextServices.h>

#include "textedit/VTextEngine.h"

namespace {

constexpr OSType kGestaltSystemVersion = 0x73797376; // 'sysv'

enum class Availability : uint8_t { Unknown, Yes, No };
Availability gAvailability = Availability::Unknown;

TSMTEPreUpdateUPP gPreUpdate = nullptr;
TSMTEPostUpdateUPP gPostUpdate = nullptr;

void PreUpdate(TEHandle, SRefCon) {}
void PostUpdate(TEHandle, long, long, long, long, long, SRefCon) {}

} // namespace

bool IsTextEngineAvailable() {
    if (gAvailability == Availability::Unknown) {
        int32_t version = 0;
        const bool known = Gestalt(kGestaltSystemVersion, &version) == noErr;
        gAvailability = known && version >= kTextEngineLeastSystemVersion ? Availability::Yes
                                                                          : Availability::No;
    }
    return gAvailability == Availability::Yes;
}

int32_t InitTextEngine() {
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
    if (!gPreUpdate) gPreUpdate = NewTSMTEPreUpdateUPP(PreUpdate);
    if (!gPostUpdate) gPostUpdate = NewTSMTEPostUpdateUPP(PostUpdate);
}

void DisposeTSMUpdateProcs() {
    if (gPreUpdate) DisposeTSMTEPreUpdateUPP(gPreUpdate);
    if (gPostUpdate) DisposeTSMTEPostUpdateUPP(gPostUpdate);
    gPreUpdate = nullptr;
    gPostUpdate = nullptr;
}

bool HasTSMUpdateProcs() {
    return gPreUpdate && gPostUpdate;
}
