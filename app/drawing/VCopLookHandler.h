// The framework's own grey look. The theme look keeps one as its fallback and hands it every
// colour, font and metric it does not answer itself; its widget drawing is the unknown-kind
// default until the grey look's drawing is built.
#pragma once

#include "drawing/frameworklooks/VLookHandler.h"

class VCopLookHandler : public VLookHandler {
public:
    VCopLookHandler();

    PackedColor GetColor(int32_t code) override;
    // 0 and 2 the system font at the system size; 1 and 3 the application font, 9, bold; 4, 5
    // and 7 the application font, 9; 6 the application font, 10; other kinds none.
    bool GetFont(CGrafPtr port, int32_t kind, VString* name, int16_t* size, uint8_t* bold,
                 uint8_t* italic) override;
    int32_t GetMetric(int32_t code) override;

    // Set at construction: the Appearance Manager 1.1 or later is there.
    bool HasNewAppearance() const { return fNewAppearance; }

private:
    bool fNewAppearance = false;
};

// The names of the system's current font families: the system font's and the application
// font's; the system font size.
void GetSystemFontFamilyName(VString* name);
void GetApplicationFontFamilyName(VString* name);
int16_t GetSystemFontSizeNow();
