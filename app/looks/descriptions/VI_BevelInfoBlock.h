// The description of a bevel button, parsed from its format text: the title, the picture and
// background references, the title placement, the style code, the margins, the pressed offset,
// the menu mode and the underline flag.
//
// The format is a stored format. Fields in order, each ended by the application's separator
// string (the first of gSeparatorStrings): title, picture reference, background reference,
// placement, show title, show picture, style code, horizontal margin, vertical margin, pressed
// offset; then the menu mode, ended by a separator or by the end of the text, and, only when
// the menu mode was ended by a separator and no further separator follows, the underline flag
// (the rest of the text). Numbers are read as PStringToLong reads them (an empty field is 0).
// A missing separator ends the parse silently: the fields not reached keep their values, and
// the description is valid only once the menu-mode field was read.
//
// Here the description gives what tracking needs: whether it is valid, its style code (whether
// it can be clicked), its menu mode and which part a point lies in. The pictures it names and
// the layout of the title, picture and arrow part come with the bevel drawing.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/VObject.h"

class VIObj;

// Style codes with a meaning of their own to tracking and layout.
constexpr int16_t kBevelStylePlain = 1; // the plain bevel only; also the default
constexpr int16_t kBevelStyleStates = 4;
constexpr int16_t kBevelStyleStretched = 1966;
constexpr int16_t kBevelStyleTiled = 1967;
constexpr int16_t kBevelStyleListHeader = 1970;
constexpr int16_t kBevelStyleGroupBox = 1971;
constexpr int16_t kBevelStyleDisclosure = 1972;

// Menu modes.
constexpr int16_t kBevelNoMenu = 0;
constexpr int16_t kBevelWholeMenu = 1; // the whole button opens the menu
constexpr int16_t kBevelArrowMenu = 2; // a separate arrow part on the right

// HitTest answers.
constexpr int16_t kBevelPartNone = 0;
constexpr int16_t kBevelPartButton = 1;
constexpr int16_t kBevelPartMenu = 2;

// Defaults of the margins of style 4.
constexpr int16_t kBevelDefaultMargin = 10;
// A narrow arrow part is hit within this distance around it.
constexpr int16_t kBevelNarrowArrowWidth = 10;
constexpr int16_t kBevelArrowSlop = 2;

class VI_BevelInfoBlock : public VObject {
public:
    // Defaults, no owner.
    VI_BevelInfoBlock();
    // Defaults, then the descriptor's title parsed as the format; the button part is the
    // descriptor's rectangle.
    explicit VI_BevelInfoBlock(const VIObj& object);
    ~VI_BevelInfoBlock() override = default;
    VI_BevelInfoBlock(const VI_BevelInfoBlock&) = delete;
    VI_BevelInfoBlock& operator=(const VI_BevelInfoBlock&) = delete;

    // Empty title and references, placement 0, nothing shown, invalid, style 1, margins 10 and
    // 10, layout needed, no offset, not styled, no menu, no underline, empty part rectangles.
    void SetDefaults();
    // See the header note; an empty format sets the style code 1 and nothing else.
    void ParseFormat(ConstStr255Param format);
    // False for the styles that cannot be clicked: 1966, 1967, 1971, 2000, 2002 and 2011.
    bool IsTrackableStyle() const;
    // Menu mode 1: the menu part everywhere; 2: the menu part inside the arrow part (enlarged
    // by 2 on every side when it is at most 10 wide), else none; otherwise the button part
    // inside the button part's rectangle, else none.
    int16_t HitTest(Point point) const;

    uint8_t fValid = 0;
    uint8_t fLayoutNeeded = 1;
    Str255 fTitleText{};
    Str255 fPictureRef{};
    Str255 fBackgroundRef{};
    int16_t fTitlePlacement = 0;
    uint8_t fShowTitle = 0;
    uint8_t fShowPicture = 0;
    int16_t fStyleCode = kBevelStylePlain;
    int16_t fMarginH = kBevelDefaultMargin;
    int16_t fMarginV = kBevelDefaultMargin;
    int16_t fPressedOffset = 0;
    Rect fArrowPartBounds{};
    Rect fButtonPartBounds{};
    uint8_t fStyledTitle = 0;
    int16_t fMenuMode = kBevelNoMenu;
    uint8_t fUnderlineWhenActive = 0;
};

// A descriptor's access to its bevel description: the one its bevel-button form object keeps
// (not owned), or one made from the descriptor (owned, deleted with the holder).
class VI_BevelInfoBlockRef : public VObject {
public:
    explicit VI_BevelInfoBlockRef(VIObj* object);
    ~VI_BevelInfoBlockRef() override;
    VI_BevelInfoBlockRef(const VI_BevelInfoBlockRef&) = delete;
    VI_BevelInfoBlockRef& operator=(const VI_BevelInfoBlockRef&) = delete;

    // Null only when the description could not be made.
    VI_BevelInfoBlock* Block() const { return fBlock; }

    VI_BevelInfoBlock* fBlock = nullptr;
    uint8_t fOwnsBlock = 0;
};
