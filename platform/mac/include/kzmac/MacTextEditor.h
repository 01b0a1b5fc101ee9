// The multilingual text engine: text objects over a styled UTF-16 buffer with attribute runs,
// undo, echo mode and word-wrapped layout, drawn into their window's port; and the drawing of
// Unicode text in a box with an ATSUI style.
#pragma once

#include <kzmac/ATSUnicode.h>
#include <kzmac/CarbonEvents.h>
#include <kzmac/Events.h>
#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

extern "C" {

// A default font for one script: the font's id, its size (all bits set: the script's default
// size), the text encoding and the style bits.
struct TXNMacOSPreferredFontDescription {
    uint32_t fontID;
    Fixed pointSize;
    TextEncoding encoding;
    uint8_t fontStyle;
};

typedef OptionBits TXNInitOptions;

// Starts the engine for the process; a later call replaces the default fonts. paramErr when
// fonts are counted but none are given.
OSStatus TXNInitTextension(const TXNMacOSPreferredFontDescription* iDefaultFonts,
                           ItemCount iCountDefaultFonts, TXNInitOptions iUsageFlags);
// Ends the engine for the process; nothing when it was not started.
void TXNTerminateTextension(void);

typedef struct OpaqueTXNObject* TXNObject;
typedef uint32_t TXNFrameID;
typedef OptionBits TXNFrameOptions;
typedef uint32_t TXNFrameType;
typedef OSType TXNFileType;
typedef uint32_t TXNPermanentTextEncodingType;
typedef void* TXNObjectRefcon;
typedef uint32_t TXNOffset;
typedef OSType TXNDataType;
typedef OSType TXNControlTag;
typedef OSType TXNTypeRunAttributes;
typedef uint32_t TXNTypeRunAttributeSizes;
typedef OptionBits TXNContinuousFlags;
typedef uint32_t TXNScrollUnit;
typedef Boolean TXNScrollBarState;
typedef uint32_t TXNActionKey;
typedef uint32_t TXNBackgroundType;
typedef OptionBits TXNTextBoxOptions;
typedef int32_t Fract;

enum : OSStatus {
    kTXNIllegalToCrossDataBoundariesErr = -22003,
    kTXNInvalidRunIndex = -22011,
    kTXNAttributeTagInvalidForRunErr = -22009,
    kTXNSomeOrAllTagsInvalidForRunErr = -22010,
    kTXNCopyNotAllowedInEchoModeErr = -22014,
    kTXNDataTypeNotAllowedErr = -22015,
    kTXNOutsideOfLineErr = -22017,
    kTXNOutsideOfFrameErr = -22018,
    kTXNInvalidFrameIDErr = -22002,
    // A null, disposed or forged text object: it is never read.
    kTXNInvalidObjectErr = -22019,
    // A user edit (cut, paste, typing) of a read-only object: nothing changes.
    kTXNReadOnlyErr = -22020,
};

// What an undo or redo step did.
enum : TXNActionKey {
    kTXNTypingAction = 0,
    kTXNCutAction = 1,
    kTXNPasteAction = 2,
    kTXNClearAction = 3,
    kTXNChangeFontAction = 4,
    kTXNChangeFontColorAction = 5,
    kTXNChangeFontSizeAction = 6,
    kTXNChangeStyleAction = 7,
};

// Frame options of TXNNewObject.
enum : TXNFrameOptions {
    kTXNWantHScrollBarMask = 1u << 2,
    kTXNWantVScrollBarMask = 1u << 3,
    kTXNReadOnlyMask = 1u << 5,
    kTXNNoSelectionMask = 1u << 7,
    kOutputTextInUnicodeEncodingMask = 1u << 9,
    kTXNDoNotInstallDragProcsMask = 1u << 10,
    kTXNAlwaysWrapAtViewEdgeMask = 1u << 11,
    kTXNSingleLineOnlyMask = 1u << 14,
    kTXNDisableDragAndDropMask = 1u << 15,
    kTXNMonostyledTextMask = 1u << 17,
};

enum : TXNFrameType {
    kTXNTextEditStyleFrameType = 1,
};
enum : TXNFileType {
    kTXNTextensionFile = 0x7478746E,  // 'txtn'
    kTXNTextFile = 0x54455854,        // 'TEXT'
    kTXNUnicodeTextFile = 0x75747874, // 'utxt'
};
enum : TXNPermanentTextEncodingType {
    kTXNSystemDefaultEncoding = 0,
    kTXNMacOSEncoding = 1,
    kTXNUnicodeEncoding = 2,
};
enum : TXNDataType {
    kTXNTextData = 0x54455854,        // 'TEXT': Mac Roman bytes
    kTXNUnicodeTextData = 0x75747874, // 'utxt': UTF-16 in host order
};

// Offsets count UTF-16 characters.
enum : TXNOffset {
    kTXNStartOffset = 0,
    kTXNEndOffset = 0x7FFFFFFF,
    kTXNUseCurrentSelection = 0xFFFFFFFF,
};

enum : TXNScrollUnit {
    kTXNScrollUnitsInPixels = 0,
    kTXNScrollUnitsInLines = 1,
    kTXNScrollUnitsInViewRects = 2,
};
enum : TXNScrollBarState {
    kScrollBarsSyncWithFocus = 0,
    kScrollBarsAlwaysActive = 1,
};

// Object controls and their values.
enum : TXNControlTag {
    kTXNLineDirectionTag = 0x6C6E6472,             // 'lndr': kTXNLeftToRight or kTXNRightToLeft
    kTXNIOPrivilegesTag = 0x696F7076,              // 'iopv': kTXNReadWrite or kTXNReadOnly
    kTXNDrawSelectionWhenInactiveTag = 0x64736C6E, // 'dsln': 1 draws the selection inactive
    kTXNSelectionStateTag = 0x736C7374,            // 'slst': kTXNSelectionOn or kTXNSelectionOff
    kTXNWordWrapStateTag = 0x77777273,             // 'wwrs': kTXNAutoWrap or kTXNNoAutoWrap
    kTXNVisibilityTag = 0x76697362,                // 'visb': 1 visible, 0 hidden
    kTXNKeyboardSyncStateTag = 0x6B627379,         // 'kbsy': kTXNSyncKeyboard or kTXNNoSyncKeyboard
    kTXNJustificationTag = 0x6A757374,             // 'just': kTXNFlushDefault … kTXNCenter
};
enum : uint32_t {
    kTXNLeftToRight = 0,
    kTXNRightToLeft = 1,
    kTXNReadWrite = 0,
    kTXNReadOnly = 1,
    kTXNSelectionOff = 0,
    kTXNSelectionOn = 1,
    kTXNAutoWrap = 0,
    kTXNNoAutoWrap = 1,
    kTXNSyncKeyboard = 0,
    kTXNNoSyncKeyboard = 1,
};
enum : int32_t {
    kTXNFlushDefault = 0,
    kTXNFlushLeft = 1,
    kTXNFlushRight = 2,
    kTXNCenter = 4,
};

union TXNControlData {
    uint32_t uValue;
    int32_t sValue;
};

// Type attributes: tag, size of the value and the value (or a pointer to it).
enum : TXNTypeRunAttributes {
    kTXNQDFontNameAttribute = 0x666E746E,     // 'fntn': pointer to a Str255 family name
    kTXNQDFontFamilyIDAttribute = 0x666F6E74, // 'font': family number in dataValue
    kTXNQDFontSizeAttribute = 0x73697A65,     // 'size': see the sizes below
    kTXNQDFontStyleAttribute = 0x66616365,    // 'face': QuickDraw face bits in dataValue
    kTXNQDFontColorAttribute = 0x6B6C6F72,    // 'klor': pointer to an RGBColor
    kTXNTextEncodingAttribute = 0x656E6364,   // 'encd': TextEncoding in dataValue
};
enum : TXNTypeRunAttributeSizes {
    kTXNQDFontNameAttributeSize = 256,
    kTXNQDFontFamilyIDAttributeSize = 2,
    // 'size' given with size 4 is 16.16 fixed point; with size 2 whole points. A read answers
    // fixed point whatever the size asked.
    kTXNFontSizeAttributeSize = 4,
    kTXNQDFontSizeAttributeSize = 2,
    kTXNQDFontStyleAttributeSize = 1,
    kTXNQDFontColorAttributeSize = 6,
    kTXNTextEncodingAttributeSize = 4,
};

union TXNAttributeData {
    void* dataPtr;
    uint32_t dataValue;
};
struct TXNTypeAttributes {
    TXNTypeRunAttributes tag;
    TXNTypeRunAttributeSizes size;
    TXNAttributeData data;
};

// Which of the asked attributes are the same over the whole range.
enum : TXNContinuousFlags {
    kTXNFontContinuousMask = 1u << 0,
    kTXNSizeContinuousMask = 1u << 1,
    kTXNStyleContinuousMask = 1u << 2,
    kTXNColorContinuousMask = 1u << 3,
    kTXNEncodingContinuousMask = 1u << 5,
};

enum : TXNBackgroundType {
    kTXNBackgroundTypeRGB = 1,
};
struct TXNBackground {
    TXNBackgroundType bgType;
    union {
        RGBColor color;
    } bg;
};

struct TXNLongRect {
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
};

// Options of TXNDrawUnicodeTextBox.
enum : TXNTextBoxOptions {
    kTXNSetFlushnessMask = 1u << 0,
    kTXNSetJustificationMask = 1u << 1,
    kTXNUseFontFallBackMask = 1u << 2,
    kTXNDontUpdateBoxRectMask = 1u << 5, // the box is left as given
    kTXNDontDrawTextMask = 1u << 6,      // measure only
    kTXNDontWrapTextMask = 1u << 9,      // one line per paragraph, never wrapped
};
constexpr Fract kTXNFractOne = 0x40000000;
struct TXNTextBoxOptionsData {
    TXNTextBoxOptions optionTags;
    Fract flushness; // 0 left, 0.5 centred, 1.0 right (kTXNFractOne)
    Fract justification;
    Fixed rotation;
    void* options;
};

// --- Text objects. Every call on a null, disposed or forged object answers
// kTXNInvalidObjectErr (or nothing) and reads nothing through it.

// A new object on a window (or none), showing its text in iFrame (the view rectangle, in the
// window's local coordinates). Without kTXNSingleLineOnlyMask lines wrap at words within the
// view's width. The text starts empty, in the default font of TXNInitTextension at 12 points,
// black. A file is not read: iFileSpec must be null (paramErr otherwise).
OSStatus TXNNewObject(const FSSpec* iFileSpec, WindowRef iWindow, const Rect* iFrame,
                      TXNFrameOptions iFrameOptions, TXNFrameType iFrameType, TXNFileType iFileType,
                      TXNPermanentTextEncodingType iPermanentEncoding, TXNObject* oTXNObject,
                      TXNFrameID* oTXNFrameID, TXNObjectRefcon iRefCon);
void TXNDeleteObject(TXNObject iTXNObject);
OSStatus TXNActivate(TXNObject iTXNObject, TXNFrameID iTXNFrameID, TXNScrollBarState iActiveState);
// The focused object shows its caret and takes the keys its window's text and keyboard events
// bring (the object's own handler on the window's event target).
void TXNFocus(TXNObject iTXNObject, Boolean iBecomingFocused);
// A mouse-down in the window's local coordinates: places the caret, Shift extends the selection,
// a double click selects a word; follows the mouse while the button is down.
void TXNClick(TXNObject iTXNObject, const EventRecord* iEvent);
// A key: the character in the message's low byte (Mac Roman). Backspace (8) and forward delete
// (127) delete, arrows (28–31, with Shift extending and Command going to the line's or text's
// ends), home (1), end (4), page up (11), page down (12); return (13) breaks the line unless
// single-line; other printable characters replace the selection. Nothing on a read-only object.
void TXNKeyDown(TXNObject iTXNObject, const EventRecord* iEvent);
void TXNAdjustCursor(TXNObject iTXNObject, RgnHandle ioCursorRgn);

// The clipboard: the current scrap's 'utxt' and 'TEXT' flavours. Cut and copy of an object in
// echo mode put nothing on the clipboard and answer kTXNCopyNotAllowedInEchoModeErr; the text
// stays. Paste takes 'utxt', else 'TEXT'; a single-line object takes the text up to its first
// line break.
OSStatus TXNCut(TXNObject iTXNObject);
OSStatus TXNCopy(TXNObject iTXNObject);
OSStatus TXNPaste(TXNObject iTXNObject);
// Undo and redo of the user's edits (typing, deleting, cut, paste, text-input events) and of
// attribute changes over a range; consecutive typing undoes as one step, and a new edit forgets
// what could be redone. TXNSetData is not an undoable step and leaves both histories (a step
// restores the whole text it saw). At most 32 steps are kept.
void TXNUndo(TXNObject iTXNObject);
void TXNRedo(TXNObject iTXNObject);
Boolean TXNCanUndo(TXNObject iTXNObject, TXNActionKey* oTXNActionKey);
Boolean TXNCanRedo(TXNObject iTXNObject, TXNActionKey* oTXNActionKey);

// Replaces iStartOffset..iEndOffset (kTXNUseCurrentSelection: the selection; offsets beyond the
// text are cut to its end) with 'utxt' or 'TEXT' data; the caret follows the new text, which
// takes the attributes of the range's first character (the typing attributes for a caret). A
// programmatic change: read-only does not stop it; the view does not scroll.
OSStatus TXNSetData(TXNObject iTXNObject, TXNDataType iDataType, const void* iDataPtr,
                    ByteCount iDataSize, TXNOffset iStartOffset, TXNOffset iEndOffset);
// A new handle with the range as 'utxt' or 'TEXT' (the caller disposes it); null and noErr for
// an empty range.
OSStatus TXNGetDataEncoded(TXNObject iTXNObject, TXNOffset iStartOffset, TXNOffset iEndOffset,
                           Handle* oDataHandle, TXNDataType iEncoding);
OSStatus TXNSetSelection(TXNObject iTXNObject, TXNOffset iStartOffset, TXNOffset iEndOffset);
void TXNGetSelection(TXNObject iTXNObject, TXNOffset* oStartOffset, TXNOffset* oEndOffset);

// Attributes over a range (kTXNUseCurrentSelection: the selection; an empty selection sets the
// attributes the next typed text takes). Kept as runs over the text. A font name no family has
// is passed over (the other attributes are set); a size of 0 or less, a missing pointer or an
// unknown tag answers its error and sets nothing. Read-only does not stop it.
OSStatus TXNSetTypeAttributes(TXNObject iTXNObject, ItemCount iAttrCount,
                              const TXNTypeAttributes iAttributes[], TXNOffset iStartOffset,
                              TXNOffset iEndOffset);
// The selection's attributes: each is filled from the selection's first character (or the
// typing attributes for a caret) and oContinuousFlags says which are the same over it.
// 'fntn' needs dataPtr to a 256-byte buffer, 'klor' to an RGBColor.
OSStatus TXNGetContinuousTypeAttributes(TXNObject iTXNObject, TXNContinuousFlags* oContinuousFlags,
                                        ItemCount iCount, TXNTypeAttributes ioTypeAttributes[]);
// Echo mode: the object draws one iEchoCharacter per character and refuses to copy its text.
OSStatus TXNEchoMode(TXNObject iTXNObject, UniChar iEchoCharacter, TextEncoding iEncoding,
                     Boolean iOn);
OSStatus TXNSetBackground(TXNObject iTXNObject, const TXNBackground* iBackgroundInfo);

// Controls: each tag's value; kTXNAttributeTagInvalidForRunErr for a tag that is not known.
OSStatus TXNSetTXNObjectControls(TXNObject iTXNObject, Boolean iClearAll, ItemCount iControlCount,
                                 const TXNControlTag iControlTags[],
                                 const TXNControlData iControlData[]);
OSStatus TXNGetTXNObjectControls(TXNObject iTXNObject, ItemCount iControlCount,
                                 const TXNControlTag iControlTags[], TXNControlData oControlData[]);

// The view rectangle (QuickDraw, local to the window) and the destination rectangle the text is
// laid out in (its width is the wrap width; its top and left move as the text scrolls).
void TXNSetRectBounds(TXNObject iTXNObject, const Rect* iViewRect, const TXNLongRect* iDestRect,
                      Boolean iUpdate);
// oTextRect: the laid-out text's extent, from the destination's top-left.
OSStatus TXNGetRectBounds(TXNObject iTXNObject, Rect* oViewRect, TXNLongRect* oDestinationRect,
                          TXNLongRect* oTextRect);
void TXNGetViewRect(TXNObject iTXNObject, Rect* oViewRect);
OSStatus TXNRecalcTextLayout(TXNObject iTXNObject);
// Draws into the window's port (iDrawPort, when given, instead), clipped to the view.
void TXNDraw(TXNObject iTXNObject, GWorldPtr iDrawPort);
// Scrolls by the deltas (pixels, lines or views); answers the distances actually moved.
OSStatus TXNScroll(TXNObject iTXNObject, TXNScrollUnit iVerticalScrollUnit,
                   TXNScrollUnit iHorizontalScrollUnit, int32_t* ioVerticalDelta,
                   int32_t* ioHorizontalDelta);
// Points are in the window's local coordinates; the nearest offset of the line under the point
// (its start left of it, its end right of it). A point above the first line or below the last
// answers kTXNOutsideOfFrameErr and the nearest offset of that line.
OSStatus TXNPointToOffset(TXNObject iTXNObject, Point iPoint, TXNOffset* oOffset);
// The point at the offset's left on its line's top (of the line's ascent box).
OSStatus TXNOffsetToPoint(TXNObject iTXNObject, TXNOffset iOffset, Point* oPoint);
OSStatus TXNGetLineCount(TXNObject iTXNObject, ItemCount* oLineTotal);
// Width and height of a line in 16.16 fixed point; kTXNOutsideOfLineErr beyond the last line.
OSStatus TXNGetLineMetrics(TXNObject iTXNObject, uint32_t iLineNumber, Fixed* oLineWidth,
                           Fixed* oLineHeight);

// Draws (or with kTXNDontDrawTextMask only measures) iText in ioBox with the style into the
// current port, wrapping at words within the box unless kTXNDontWrapTextMask; lines start at the
// box's top. Unless kTXNDontUpdateBoxRectMask the box becomes the laid-out text's box (its
// top-left kept).
OSStatus TXNDrawUnicodeTextBox(const UniChar iText[], UniCharCount iLen, Rect* ioBox,
                               ATSUStyle iStyle, const TXNTextBoxOptionsData* iOptions);

} // extern "C"
