// The description of a bevel button, parsed from its format text: the title, the picture and
// background references, the title placement, the style code, the margins, the pressed offset,
// the menu mode and the underline flag; then the pictures it names, loaded, and the rectangles
// of the title, the picture, the background and the parts, laid out inside the button.
//
// The format is a stored format. Fields in order, each ended by the application's separator
// string (the first of gSeparatorStrings): title, picture reference, background reference,
// placement, show title, show picture, style code, horizontal margin, vertical margin, pressed
// offset; then the menu mode, ended by a separator or by the end of the text, and, only when
// the menu mode was ended by a separator and no further separator follows, the underline flag
// (the rest of the text). Numbers are read as PStringToLong reads them (an empty field is 0;
// every minus sign flips the sign). A missing separator ends the parse silently: the fields not
// reached keep their values, and the description is valid only once the menu-mode field was
// read.
//
// Picture references:
//   ""        no picture;
//   ":n"      the application's picture n with its mask (the form objects' bitmap cache), read
//             while the file on top of the application's resource-file stack is current;
//   "?n"      the structure's 'PICT' n with its 'MASK' n;
//   any other a process variable's picture, or an interprocess one when the name ("<>" first
//             expanded) begins with the interprocess prefix; no mask.
// A reference that names nothing gives no picture.
//
// Title escapes: a backslash not followed by another backslash (or last) is a line break, two
// backslashes are one backslash; in two-byte text only single-byte backslashes count.
//
// Layout: the look's LayoutBevel gives the frame F (fContentClip) and the two part rectangles;
// the picture shows one quarter of its height (four states stacked from the top: normal,
// pressed, clicked, disabled); the title is measured as styled text and placed against the
// picture by fTitlePlacement (0, 4 and anything outside -1..5 picture above, 2 title above, 1
// and -1 picture at the right, 3 picture at the left, 5 both centred), then cut to F.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "toolbox/core/VObject.h"

class VIObj;
class VFormObject;
class VCachedBitmap;

// Style codes with a meaning of their own to tracking, layout and drawing.
constexpr int16_t kBevelStyleSquare = 0;
constexpr int16_t kBevelStylePlain = 1; // the plain bevel only; also the default
constexpr int16_t kBevelStylePictureMenu = 3;
constexpr int16_t kBevelStyleStates = 4; // a background of four stacked states
constexpr int16_t kBevelStyleFramed = 7; // the style the base look draws a frame for
constexpr int16_t kBevelStyleStretched = 1966;
constexpr int16_t kBevelStyleTiled = 1967;
constexpr int16_t kBevelStyleSegment = 1969;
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

// Title placements.
constexpr int16_t kBevelTitleBelow = 0;
constexpr int16_t kBevelTitleLeft = 1;
constexpr int16_t kBevelTitleLeftToo = -1;
constexpr int16_t kBevelTitleAbove = 2;
constexpr int16_t kBevelTitleRight = 3;
constexpr int16_t kBevelTitleOver = 5;

// Defaults of the margins of style 4.
constexpr int16_t kBevelDefaultMargin = 10;
// A narrow arrow part is hit within this distance around it.
constexpr int16_t kBevelNarrowArrowWidth = 10;
constexpr int16_t kBevelArrowSlop = 2;
// The picture holds this many states stacked vertically.
constexpr int16_t kBevelPictureStates = 4;
// The space between the picture and the title.
constexpr int16_t kBevelTitleGap = 2;

class VI_BevelInfoBlock : public VObject {
public:
    // No owner, no pictures, defaults.
    VI_BevelInfoBlock();
    // A new description of the descriptor (null when it cannot be allocated): no owner, no
    // pictures, then ParseFromDescriptor with reset. The caller deletes it.
    static VI_BevelInfoBlock* VI_BevelInfoBlockFromDescriptor(VIObj* object);
    // Releases the pictures.
    ~VI_BevelInfoBlock() override;
    VI_BevelInfoBlock(const VI_BevelInfoBlock&) = delete;
    VI_BevelInfoBlock& operator=(const VI_BevelInfoBlock&) = delete;

    // Empty title and references, placement 0, nothing shown, invalid, style 1, margins 10 and
    // 10, layout needed, no offset, not styled, no menu, no underline, empty part rectangles.
    // The pictures, their sizes and the owner stay.
    void SetDefaults();
    // With reset the defaults first; the owner is the descriptor's form object when that is a
    // bevel button; the button part is the descriptor's rectangle; then the descriptor's title
    // parsed as the format, the pictures loaded and the layout made.
    void ParseFromDescriptor(VIObj* object, bool reset);
    // The same for a bevel-button form object: its rectangle in the window, its display
    // format; the layout waits for the next drawing.
    void ParseFromFormObject(VFormObject* object, bool reset);
    // Layout when needed, else only the picture frames (which follow the state).
    void UpdateLayout(VIObj* object);
    // See the header note; an empty format sets the style code 1 and nothing else.
    void ParseFormat(ConstStr255Param format);
    // The picture reference when a picture is shown, the background reference for styles 4,
    // 1966 and 1967; each replaces the picture it had.
    void LoadPictures();
    // A new bitmap with one reference, or null (see the header note).
    static VCachedBitmap* LoadPictureReference(ConstStr255Param reference);
    // False for the styles that cannot be clicked: 1966, 1967, 1971, 2000, 2002 and 2011.
    bool IsTrackableStyle() const;
    // Menu mode 1: the menu part everywhere; 2: the menu part inside the arrow part (enlarged
    // by 2 on every side when it is at most 10 wide), else none; otherwise the button part
    // inside the button part's rectangle, else none.
    int16_t HitTest(Point point) const;
    // Only for a valid description: the parts, sizes, title and picture rectangles, then the
    // picture frames; the layout is then no longer needed.
    void Layout(VIObj* object);
    // fPictureDest and fBackgroundDest for the descriptor's state.
    void LayoutPictureFrames(VIObj* object);
    // The title's escapes converted in place; true when a line break was made.
    bool ConvertTitleEscapes(VIObj* object);
    // Whether the byte at the 0-based position of the length-byte text is a single-byte
    // backslash in fTitleEncoding's script.
    bool IsBackslashAt(ConstStr255Param text, int32_t position) const;

    uint8_t fValid = 0;
    uint8_t fLayoutNeeded = 1;
    Str255 fTitleText{};
    TextEncoding fTitleEncoding = 0;
    Str255 fPictureRef{};
    VCachedBitmap* fPicture = nullptr; // one reference held
    int16_t fPictureWidth = 0;
    int16_t fPictureHeight = 0;
    Str255 fBackgroundRef{};
    VCachedBitmap* fBackground = nullptr; // one reference held
    int16_t fBackgroundWidth = 0;
    int16_t fBackgroundHeight = 0;
    int16_t fTitlePlacement = 0;
    uint8_t fShowTitle = 0;
    uint8_t fShowPicture = 0;
    int16_t fStyleCode = kBevelStylePlain;
    int16_t fMarginH = kBevelDefaultMargin;
    int16_t fMarginV = kBevelDefaultMargin;
    int16_t fPressedOffset = 0;
    Rect fTitleBounds{};
    Rect fPictureClip{}; // where one quarter of the picture shows
    Rect fPictureDest{}; // the whole picture, moved so the wanted quarter is in the clip
    Rect fBackgroundDest{};
    Rect fArrowPartBounds{};
    Rect fButtonPartBounds{};
    Rect fContentClip{};
    uint8_t fStyledTitle = 0;
    int16_t fMenuMode = kBevelNoMenu;
    uint8_t fUnderlineWhenActive = 0;
    VFormObject* fOwnerObject = nullptr; // the bevel-button form object, or null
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
