// The interface-object descriptor: everything a look handler needs to draw or track one form
// object (drawing kind, rectangle, state, title, value, colours, font, owner), plus the port
// state saved around one drawing. A descriptor is short-lived, usually on the caller's stack:
// filled from a form object (or by hand), then drawn, tracked or used to set the port's
// colours, and destroyed.
//
// Three parts: VIObj itself, the descriptive VIStruct part (which VIObj::Clear zeroes) and the
// VIObj_DrawingContext (begun and ended inside one handler call, always left cleared, so that a
// descriptor can be drawn again).
//
// Ownership: the descriptor holds one reference to its international manager (released when it
// is replaced and at destruction), owns the tab description it made at fill (fOwnsData) and its
// background world. Everything else it points to (title, group-box text, range record, form
// object, handler) belongs to someone else and must outlive the descriptor's use.
#pragma once

#include <kzmac/CFBase.h>
#include <kzmac/CarbonEvents.h>
#include <kzmac/MacTypes.h>
#include <kzmac/QDDevices.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "looks/core/LooksServices.h"
#include "shell/windows/FormRecords.h"
#include "toolbox/core/VObject.h"

class VI_BevelInfoBlock;
class VI_Handler;
class VIntlMgr;
class VFormObject;
class VFormContext;

// Drawing kinds (fKind); any other value draws nothing and tracks nothing.
enum VIKind : int16_t {
    kVIKindBackground = 0,
    kVIKindLine = 1,
    kVIKindRectangle = 2,
    kVIKindGroupBox = 3,
    kVIKindPushButton = 4,
    kVIKindRadioButton = 5,
    kVIKindCheckBox = 6,
    kVIKindBooleanField = 7,
    kVIKindFrame = 8, // an object whose content its owner draws
    kVIKindOval = 9,
    kVIKindRoundRect = 10,
    kVIKindThermometer = 11,
    kVIKindRuler = 12,
    kVIKindDial = 13,
    kVIKindPopUpMenu = 14,
    kVIKindBevelButton = 15,
    kVIKindButtonGrid = 16,
    kVIKindSeparator = 17,
    kVIKindTabControl = 18,
    kVIKindComboBox = 19,
    kVIKindScrollBar = 20,
};
constexpr int16_t kVIKindCount = 21;

// Object types (fObjectType): the display types of active objects, plus the types the fill
// assigns to records itself.
constexpr uint8_t kVITypeField = 0;
constexpr uint8_t kVITypeVariable = 1;
constexpr uint8_t kVITypePushButton = 2;
constexpr uint8_t kVITypeRadioButton = 3;
constexpr uint8_t kVITypeCheckBox = 4;
constexpr uint8_t kVITypeStaticText = 5;
constexpr uint8_t kVITypeThermometer = 12;
constexpr uint8_t kVITypeRuler = 13;
constexpr uint8_t kVITypeDial = 14;
constexpr uint8_t kVITypeTabControl = 16;
constexpr uint8_t kVITypeBevelButton = 18;
constexpr uint8_t kVITypeBevelToggle = 19;
constexpr uint8_t kVITypeBevelToggle2 = 20;
constexpr uint8_t kVITypeEnterablePopUp = 21;
constexpr uint8_t kVITypeButtonGrid = 22; // also a list-box record
constexpr uint8_t kVITypeSubform = 23;
constexpr uint8_t kVITypeHListPopUp = 24;
constexpr uint8_t kVITypeComboBox = 25;
constexpr uint8_t kVITypeArrayPopUp = 26;
constexpr uint8_t kVITypePushButton2 = 28;
constexpr uint8_t kVITypeSeparator = 29;
constexpr uint8_t kVITypeNone = 255;

// fState.
constexpr int32_t kVIStateNormal = 0;
constexpr int32_t kVIStatePressed = 1;     // mouse inside while pressed
constexpr int32_t kVIStateLeft = 2;        // the mouse left the object while pressed
constexpr int32_t kVIStateClicked = 3;     // released inside; also the designated object
constexpr int32_t kVIStateMenuPressed = 4; // the menu part of a bevel button is pressed

// fFlags.
constexpr uint8_t kVIFlagThreeState = 0x01;
constexpr uint8_t kVIFlagCleared = 0x02; // cleared at fill, not read
constexpr uint8_t kVIFlagDefaultButton = 0x04;
// Thermometers, rulers and dials: the value is a real; other objects: the enabled state.
constexpr uint8_t kVIFlagRealValue = 0x08;
constexpr uint8_t kVIFlagFocus = 0x10;
constexpr uint8_t kVIFlagEnabled = 0x40;
// fFlags2: a three-dimensional frame activates when the mouse is held still on it, or with
// both bits at once on the press. Only callers set the three high bits.
constexpr uint8_t kVIFlags2HoldActivates = 0x80;
constexpr uint8_t kVIFlags2PressActivates = 0x40;
constexpr uint8_t kVIFlags2CallerBits = 0xE0;

// VIObj::Draw and ApplyColors modes.
constexpr int16_t kVIModeFromWindow = 0;
constexpr int16_t kVIModeActive = 1;
constexpr int16_t kVIModeInactive = 2;

// The colours that a subform's frame is filled with, and those of a group record.
constexpr FormColor kVISubformForeColor = MakeFormColor(1000);
constexpr FormColor kVISubformBackColor = MakeFormColor(1001);
constexpr FormColor kVIGroupForeColor = MakeFormColor(255);
constexpr FormColor kVIGroupBackColor = MakeFormColor(0);

// The longest title a boolean field's labels are split from.
constexpr int32_t kBooleanLabelsMax = 63;
// The default labels of a boolean field without a title: items 1 and 2.
constexpr int16_t kBooleanLabelsList = 145;

// A precomputed range of a thermometer, ruler or dial; without one the range is parsed from
// the title.
struct VIRangeRecord {
    double fMinimum;
    double fMaximum;
    double fStep;
    double fLabelStep;
    int16_t fOptions;
    Str31 fFormat;
};

// The descriptive part.
class VIStruct {
public:
    VIStruct() = default;
    virtual ~VIStruct() = default;
    VIStruct(const VIStruct&) = default;
    VIStruct& operator=(const VIStruct&) = default;

    // Stores the object type (255 is none; a negative type is stored as its low byte); with
    // deriveKind also the drawing kind of that type.
    void SetObjectType(int16_t type, bool deriveKind);
    // The drawing kind of an object type: 8 for every type without a kind of its own.
    static int16_t KindOfObjectType(int16_t type);
    // Every field zero.
    void ClearStruct();

    int16_t fReserved1 = 0;
    int16_t fNotDrawn = 0; // set by a look that leaves the object to its caller
    int16_t fKind = 0;     // VIKind
    int16_t fStyle = 0;    // border or line style; 0 none
    Rect fBounds{};
    uint8_t fFlags = 0;
    uint8_t fFlags2 = 0;
    const uint8_t* fTitle = nullptr; // length-byte string; null is an empty title
    int16_t fJustification = 0;
    int32_t fValue = 0;
    uint8_t fObjectType = 0;
    uint8_t fLineDirection = 0; // lines: non-zero from bottom-left to top-right
    int32_t fPressed = 0;
    const VIRangeRecord* fRangeRecord = nullptr;
    FormColor fForeColor{};
    FormColor fBackColor{};
    // Tab controls: the VI_TabInfoBlock; group boxes: the title text handle; the style-list
    // operation: the style names' handle.
    void* fData = nullptr;
    GWorldPtr fBackgroundWorld = nullptr;
    Rect fBackgroundBounds{};
    double fRealValue = 0;
};

// The port state saved around one drawing operation.
class VIObj_DrawingContext {
public:
    VIObj_DrawingContext() = default;
    virtual ~VIObj_DrawingContext();
    VIObj_DrawingContext(const VIObj_DrawingContext&) = delete;
    VIObj_DrawingContext& operator=(const VIObj_DrawingContext&) = delete;

    // Saves the current port and world (makes world current when one is given), the depth, the
    // printing and picture-recording state, the window and activation (mode 1 active, 2
    // inactive, 0 from the window) and the port's pen, text mode, colours and font.
    void BeginContext(GWorldPtr world, int16_t mode, WindowRef window);
    // Only when begun: disposes of a remaining offscreen, puts the saved world, port and state
    // back (the colours only when asked), and clears every field.
    void EndContext(bool restoreColors);
    // Only when begun: draws into an offscreen world over rect that starts with what lies under
    // rect (the source world's whole bounds when given, else the saved port). When the world
    // cannot be made the drawing stays direct.
    void BeginOffscreen(const Rect& rect, GWorldPtr source);
    // Copies the offscreen onto rect of the saved port and disposes of it.
    void EndOffscreen();

    int32_t fBegun = 0;
    uint8_t fRecordingPicture = 0;
    uint8_t fPrinting = 0;
    GWorldPtr fSavedWorld = nullptr;
    GDHandle fSavedDevice = nullptr;
    int32_t fDepth = 0;
    CGrafPtr fSavedPort = nullptr;
    uint8_t fActive = 0;
    WindowRef fWindow = nullptr;
    Rect fOffscreenBounds{};
    GWorldPtr fOffscreen = nullptr;
    uint8_t fDrawsIntoCurrentPort = 0;
    PenState fSavedPen{};
    int16_t fSavedTextMode = 0;
    RGBColor fSavedFore{};
    RGBColor fSavedBack{};
    int16_t fSavedFont = 0;
    int16_t fSavedSize = 0;
    int16_t fSavedFace = 0;
    int32_t fReserved2 = 0;
    int32_t fReserved3 = 0;

private:
    void Reset();
};

class VIObj : public VObject, public VIStruct {
public:
    // A cleared descriptor: object type 255, kind 0, no handler, empty bounds, state 0.
    VIObj();
    ~VIObj() override;
    VIObj(const VIObj&) = delete;
    VIObj& operator=(const VIObj&) = delete;

    // A descriptor filled from a runtime object record (its form object), or from a form object.
    static VIObj VIObjFromLayoutObject(FormRecordHandle record);
    static VIObj VIObjFromFormObject(VFormObject* object);

    // With a record handle: fills from the form object the record points to; with null (or a
    // record without one): cleared, state 0, owning nothing.
    void FillFromObjectRecord(FormRecordHandle record);
    void FillFromFormObject(VFormObject* object);
    // The VIStruct part zero, no owner, handler, font or flags, object type 255 (no kind
    // derived), and the default international manager (the one it replaces released).
    void Clear();

    // The entry points; each uses fHandler when set, else the handler given, else the current
    // look. Mode: kVIModeFromWindow, kVIModeActive or kVIModeInactive.
    void Draw(int16_t mode, VI_Handler* handler);
    // True when the click counts.
    bool Track(Point mouse, VI_Handler* handler);
    // Begins the context, sets the handler's colours, ends the context leaving them set.
    void ApplyColors(int16_t mode, VI_Handler* handler);
    void GetContentRect(Rect* out, VI_Handler* handler);
    void GetColors(RGBColor* fore, RGBColor* back, VI_Handler* handler);
    // fPressed = the handler's button-kind answer.
    void UpdateButtonFlag(VI_Handler* handler);
    // fBounds, fWidth and fHeight = the handler's drawing rectangle.
    void FitToDrawRect(VI_Handler* handler);
    void FitToContent(int16_t a, int16_t b, VI_Handler* handler);
    VI_Handler* GetHandler(VI_Handler* handler) const;
    // The handler's layout of a bevel button: inner becomes the rectangle left for its content.
    void LayoutBevel(Rect* inner, VI_BevelInfoBlock* description);
    // The handler list boxes bind: the look manager's theme handler (null without a manager).
    static VI_Handler* ListBoxHandler();
    // The look manager's current handler (null without a manager).
    static VI_Handler* CurrentLookHandler();

    // Begins the drawing context into world (null: the current port) in mode.
    void BeginDrawing(GWorldPtr world, int16_t mode);

    // The copy of what lies under the object, made before tracking (with a form object) or the
    // background drawn under rect (without one).
    void PrepareBackground(const Rect& rect);
    // The background the handler draws under rect, for an object without a form object.
    void DrawBackgroundUnder(const Rect& rect, VI_Handler* handler);
    void DisposeBackground();
    // Makes the background world current; false when there is none.
    bool UseBackgroundWorld();

    // The title's text encoding: the form object's, else the application's default.
    TextEncoding GetTitleEncoding() const;
    // The title converted through the international manager; an empty string when that fails.
    // The caller releases it.
    CFStringRef CopyTitleCFString() const;
    // Columns and rows of a button grid from the title (two reals separated by the short
    // separator string); a missing, unreadable or out-of-range number gives 0.
    void GetGridSize(int32_t* columns, int32_t* rows) const;
    // A boolean field's two labels: without a title items 1 and 2 of the default labels (true);
    // else the title's first 63 characters split at the first ";" (true); without a ";" false,
    // with only the first label set.
    bool SplitBooleanLabels(Str255 first, Str255 second) const;

    int32_t fState = kVIStateNormal;
    int16_t fWidth = 0;
    int16_t fHeight = 0;
    int32_t fReserved = 0;
    VIObj_DrawingContext fContext;
    uint8_t fOwnsData = 0; // fData is a tab description this descriptor made
    uint8_t fForceActive = 0;
    int16_t fAllowTitleReference = 0;
    Str255 fTitleBuffer{}; // a title computed at fill (pop-up menus, combo boxes)
    uint8_t fRecordFlag = 0;
    uint8_t fFontSet = 0; // fFont, fSize and fFace are applied before drawing
    int16_t fFont = 0;
    int16_t fSize = 0;
    int16_t fFace = 0;
    int16_t fReleasedInside = 0; // 1 inside, 2 the menu part of a bevel button
    int16_t fTrackResult = 0;    // 1 a click, 2 a long press
    VIntlMgr* fIntlMgr = nullptr;
    uint8_t fTransparentPicture = 0;
    VFormObject* fFormObject = nullptr;
    VFormContext* fFormContext = nullptr;
    VI_Handler* fHandler = nullptr;

private:
    struct FillTag {};
    VIObj(FormRecordHandle record, FillTag);
    VIObj(VFormObject* object, FillTag);

    void ReleaseOwned();
    void FillFrom(VFormObject* object, FormRecordHandle record);
    void FillField(FormRecordHandle record, VFormObject* object);
    void FillShape(FormRecordHandle record, int16_t kind);
    void FillStaticText(FormRecordHandle record);
    void FillFromActiveObject(FormRecordHandle record, VFormObject* object);
    // The drawing kind (and what goes with it) of an active object's display type.
    void FillActiveKind(FormRecordHandle record, VFormObject* object, uint8_t displayType,
                        bool threeState);
    // What the records share: the theme variant as the style, the colours and the look
    // handler; the font; a shape's line direction; the enabled and focus bits.
    template <typename Record> void TakeLook(const Record& r);
    template <typename Record> void TakeFont(const Record& r);
    template <typename Record> void FillShapeOf(const Record& r, int16_t kind, uint8_t type);
    void SetEnabledAndFocus(bool enabled, bool focus);
    void FillPopUpTitle(FormRecordHandle record, VFormObject* object, uint8_t displayType);
    void FillSubform(FormRecordHandle record);
    void FillGroup(FormRecordHandle record);
    void FillMatrix(FormRecordHandle record);
    void FillGroupBox(FormRecordHandle record);
    void FillListBox(FormRecordHandle record, VFormObject* object);
};
