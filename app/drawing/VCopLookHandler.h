// The framework's own grey look: separators, fields, list rows, buttons, bevel boxes, check
// boxes and radio buttons from named colour icons, scroll bar pieces, split areas and arrow
// boxes, and the colours, fonts and metrics they are drawn with. The theme look keeps one as its
// fallback and hands it every widget, colour, font and metric it does not answer itself.
//
// The accent colours (codes 34 and 49 to 58) come from one table that all instances share: the
// theme's accent colours, asked for by the first handler made while the Appearance Manager is
// there, and kept only when they reach entry 7. Without it the built-in accents answer.
#pragma once

#include <cstdint>

#include "drawing/frameworklooks/VLookHandler.h"

class VIcon;

class VCopLookHandler : public VLookHandler {
public:
    // Icons in the order of their states; see LookIconSlotOfState.
    static constexpr int kIconSlots = 9;

    VCopLookHandler();
    ~VCopLookHandler() override;
    VCopLookHandler(const VCopLookHandler&) = delete;
    VCopLookHandler& operator=(const VCopLookHandler&) = delete;

    // Draws every kind of the grey look; a kind it does not know is the white box framed in
    // black. Answers true for every kind, also without a painter (then nothing is drawn).
    bool DrawWidget(VPainter* painter, int32_t kind, int32_t state, int32_t left, int32_t top,
                    int32_t width, int32_t height, const VString* text, void* extra) override;
    PackedColor GetColor(int32_t code) override;
    // 0 and 2 the system font at the system size; 1 and 3 the application font, 9, bold; 4, 5
    // and 7 the application font, 9; 6 the application font, 10; other kinds none.
    bool GetFont(CGrafPtr port, int32_t kind, VString* name, int16_t* size, uint8_t* bold,
                 uint8_t* italic) override;
    int32_t GetMetric(int32_t code) override;

    // Set at construction: the Appearance Manager is there, at version 1.1 or later.
    bool HasNewAppearance() const { return fNewAppearance; }

    // The names of the icons, found in the application's resource file.
    static const char* CheckIconName(int slot);
    static const char* RadioIconName(int slot);
    static const char* ArrowIconName();

private:
    // The icon of the slot, loaded on first use; null while it cannot be made.
    VIcon* CheckIcon(int slot);
    VIcon* RadioIcon(int slot);
    VIcon* ArrowIcon();

    VIcon* fCheckIcons[kIconSlots] = {};
    VIcon* fRadioIcons[kIconSlots] = {};
    VIcon* fArrowIcon = nullptr;
    bool fNewAppearance = false;
};

// The shared accent table: asking the theme for it while none is held (a table that does not
// reach entry 7 is let go at once), whether it is held, and letting it go (the shut-down and
// the tests' reset; the next handler made asks for it again).
void LoadCopAccentTable();
bool HasCopAccentTable();
void DisposeCopAccentTable();

// The Appearance Manager's scroll-bar styles, asked only with the manager at 1.1 or later
// (newAppearance): a proportional thumb; both arrows together at the lower right.
bool AppearanceThumbIsProportional(bool newAppearance);
bool AppearanceArrowsAreTogether(bool newAppearance);

// The names of the system's current font families: the system font's and the application
// font's; the system font size.
void GetSystemFontFamilyName(VString* name);
void GetApplicationFontFamilyName(VString* name);
int16_t GetSystemFontSizeNow();
