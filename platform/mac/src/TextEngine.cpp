/*
 * Keeps one process-wide record of whether the text engine is started, its options and its default
 * fonts. TXNInitTextension fills the record, TXNTerminateTextension returns it to its defaults,
 * and the two query functions answer from it.
 */
#include <kzmac/MacTextEditor.h>
#include <kzmac/Test.h>

#include <vector>

namespace kzplat {

namespace {

struct TextEngineState {
    bool started = false;
    TXNInitOptions options = 0;
    std::vector<TXNMacOSPreferredFontDescription> fonts;
};

TextEngineState gTextEngine;

} // namespace

namespace atsu {
void Reset();
}

namespace textengine {

void ResetObjects();

// Goes further than TXNTerminateTextension, which clears only the record.
void Reset() {
    ResetObjects();
    atsu::Reset();
    gTextEngine = TextEngineState{};
}

} // namespace textengine

bool IsTextEngineStarted() {
    return gTextEngine.started;
}

std::vector<TXNMacOSPreferredFontDescription> TextEngineDefaultFonts() {
    return gTextEngine.fonts;
}

} // namespace kzplat

extern "C" {

OSStatus TXNInitTextension(const TXNMacOSPreferredFontDescription* iDefaultFonts,
                           ItemCount iCountDefaultFonts, TXNInitOptions iUsageFlags) {
    if (iCountDefaultFonts > 0 && !iDefaultFonts) return paramErr;
    // The fonts are copied into a local list first, so running out of memory leaves the earlier
    // record whole and no exception reaches the C caller. A repeated call replaces the earlier
    // fonts and options.
    try {
        std::vector<TXNMacOSPreferredFontDescription> fonts;
        if (iCountDefaultFonts > 0) fonts.assign(iDefaultFonts, iDefaultFonts + iCountDefaultFonts);
        kzplat::gTextEngine.fonts = std::move(fonts);
    } catch (...) {
        return memFullErr;
    }
    kzplat::gTextEngine.options = iUsageFlags;
    kzplat::gTextEngine.started = true;
    return noErr;
}

void TXNTerminateTextension(void) {
    kzplat::gTextEngine = kzplat::TextEngineState{};
}

} // extern "C"
