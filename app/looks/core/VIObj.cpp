/*
 * Fills a control descriptor from a form object and its record, and brackets the drawing of it.
 * FillFrom clears the descriptor, takes the language manager and bounds, lets the record type
 * choose one fill routine, and derives state and size last from what that routine left.
 * BeginDrawing settles whether the control looks active and hands over to the drawing context,
 * whose BeginContext saves the port state that EndContext puts back; an offscreen pass fits
 * between the two. Title, grid and label readers work on fTitle, which the fills point at the
 * descriptor's own buffer.
 */
#include "looks/core/VIObj.h"

#include <kzmac/CFString.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/Resources.h>
#include <kzmac/TextEncodingConverter.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawing/printing/PrintJobs.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "looks/descriptions/VI_TabInfoBlock.h"
#include "shell/globals/StartupValues.h"
#include "shell/windows/AppWindows.h"
#include "shell/windows/LayoutExtras.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/LanguageServices.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "toolbox/system/VIntlMgr.h"

namespace {

// The language of the default international manager.
constexpr int32_t kDefaultLanguage = 0;
// The enterable byte of a field's extended properties: bit 0 is its enabled state.
constexpr int32_t kExtendedEnterableByte = int32_t(offsetof(LayoutObjectExtras, enterable));
// The table-field type that draws a field as a boolean field.
constexpr int16_t kBooleanFieldType = 6;
// The subform's scroll-bar options: a vertical bar widens the object, a horizontal one heightens
// it.
constexpr uint16_t kSubformVerticalScrollBar = 0x02;
constexpr uint16_t kSubformHorizontalScrollBar = 0x04;
// The colour depth assumed for a port that has neither a pixel map nor a device.
constexpr int32_t kDefaultDepth = 32;

// A copy of a record's fixed part, read by value: the handle may move while services run.
template <typename Record> Record ReadRecord(FormRecordHandle record) {
    Record copy;
    std::memcpy(&copy, *record, sizeof copy);
    return copy;
}

// The length-byte string that ends a field or active-object record.
void CopyDisplayFormat(FormRecordHandle record, size_t offset, uint8_t* out) {
    const size_t size = size_t(GetHandleSize(reinterpret_cast<Handle>(record)));
    out[0] = 0;
    if (size <= offset) return;
    const uint8_t* format = reinterpret_cast<const uint8_t*>(*record) + offset;
    // The length byte is held to what the handle really contains: with 100 bytes, an offset of 90
    // and a length byte of 20, min(20, 9) copies 9 characters.
    const size_t length = std::min<size_t>(format[0], size - offset - 1);
    out[0] = uint8_t(length);
    std::memcpy(out + 1, format + 1, length);
}

// Records keep the handler as a 32-bit reference, which is turned back into a pointer here.
VI_Handler* HandlerOf(uint32_t ref) {
    return reinterpret_cast<VI_Handler*>(FromRef32(ref));
}

// The range test relies on the numeric order of ValueKind. The three kinds compared one by one are
// tested apart from it, so an array kind added outside the range needs a comparison of its own.
bool IsArrayKind(ValueKind kind) {
    const int k = int(kind);
    return (k >= int(ValueKind::kArrayOfArray) && k <= int(ValueKind::kArrayBoolean)) ||
           kind == ValueKind::kArrayInteger64 || kind == ValueKind::kArrayBlob ||
           kind == ValueKind::kArrayTime;
}

// The world's own pixel map decides first, then the map of the given device or, without one, of
// the main device. The fixed depth is the last resort.
int32_t DepthOf(CGrafPtr world, GDHandle device) {
    if (PixMapHandle map = GetGWorldPixMap(world); map && *map) return (*map)->pixelSize;
    if (!device) device = GetMainDevice();
    if (device && *device) {
        PixMapHandle map = (*device)->gdPMap;
        if (map && *map) return (*map)->pixelSize;
    }
    return kDefaultDepth;
}

// A real read from text to an integer count: NaN and values out of the 32-bit range give 0.
int32_t CountFromReal(double value) {
    // The range is tested before the cast because converting a real that does not fit is undefined
    // in C++. Fractions are cut towards zero: 3.9 gives 3 and -2.5 gives -2.
    if (!std::isfinite(value) || value >= 2147483647.0 || value <= -2147483648.0) return 0;
    return int32_t(value);
}

bool IsBangTitle(const uint8_t* title) {
    return title[0] == 1 && title[1] == '!';
}

} // namespace

// ----- VIStruct -----

int16_t VIStruct::KindOfObjectType(int16_t type) {
    // Several types share one kind, and a type without a case becomes a frame. The fills in VIObj
    // don't go through this table: they call SetObjectType with deriveKind false and choose the
    // kind themselves, so a new type has to be entered in both places.
    switch (type) {
    case kVITypePushButton:
    case kVITypePushButton2:
        return kVIKindPushButton;
    case kVITypeRadioButton:
        return kVIKindRadioButton;
    case kVITypeCheckBox:
        return kVIKindCheckBox;
    case kVITypeThermometer:
        return kVIKindThermometer;
    case kVITypeRuler:
        return kVIKindRuler;
    case kVITypeDial:
        return kVIKindDial;
    case kVITypeTabControl:
        return kVIKindTabControl;
    case kVITypeBevelButton:
    case kVITypeBevelToggle:
    case kVITypeBevelToggle2:
        return kVIKindBevelButton;
    case kVITypeButtonGrid:
        return kVIKindButtonGrid;
    case kVITypeHListPopUp:
    case kVITypeArrayPopUp:
        return kVIKindPopUpMenu;
    case kVITypeComboBox:
        return kVIKindComboBox;
    case kVITypeSeparator:
        return kVIKindSeparator;
    default:
        return kVIKindFrame;
    }
}

void VIStruct::SetObjectType(int16_t type, bool deriveKind) {
    // The type is stored as one byte, while the kind is derived from the full 16-bit argument.
    // With deriveKind false a kind set earlier survives.
    fObjectType = uint8_t(type);
    if (deriveKind) fKind = KindOfObjectType(type);
}

// Assigns the VIStruct part alone; what VIObj adds to it is reset line by line in VIObj::Clear.
void VIStruct::ClearStruct() {
    *this = VIStruct{};
}

// ----- VIObj_DrawingContext -----

VIObj_DrawingContext::~VIObj_DrawingContext() {
    // Frees the offscreen world and nothing else. Port, pen, font and colours go back in
    // EndContext, so a begun context still needs that call.
    if (fOffscreen) DisposeGWorld(fOffscreen);
}

// Forgets fOffscreen without disposing of it, so the world must be gone before this runs;
// EndContext sees to that.
void VIObj_DrawingContext::Reset() {
    fBegun = 0;
    fRecordingPicture = 0;
    fPrinting = 0;
    fSavedWorld = nullptr;
    fSavedDevice = nullptr;
    fDepth = 0;
    fSavedPort = nullptr;
    fActive = 0;
    fWindow = nullptr;
    fOffscreenBounds = Rect{};
    fOffscreen = nullptr;
    fDrawsIntoCurrentPort = 0;
    fSavedPen = PenState{};
    fSavedTextMode = 0;
    fSavedFore = RGBColor{};
    fSavedBack = RGBColor{};
    fSavedFont = 0;
    fSavedSize = 0;
    fSavedFace = 0;
    fReserved2 = 0;
    fReserved3 = 0;
}

void VIObj_DrawingContext::BeginContext(GWorldPtr world, int16_t mode, WindowRef window) {
    GrafPtr port = nullptr;
    GetPort(&port);
    // Taken before any SetGWorld, since this is the port EndContext returns to. With a given
    // world, fSavedWorld is the drawing target itself, so fSavedPort is the sole record of where
    // the caller was.
    fSavedPort = port;
    if (world) {
        fDrawsIntoCurrentPort = 0;
        fSavedWorld = world;
        fSavedDevice = GetGWorldDevice(world);
        SetGWorld(world, fSavedDevice);
    } else {
        fDrawsIntoCurrentPort = 1;
        GetGWorld(&fSavedWorld, &fSavedDevice);
    }
    // BeginOffscreen later creates its world with this depth, so the copies between the two worlds
    // keep the same pixel size.
    fDepth = DepthOf(fSavedWorld, fSavedDevice);
    fPrinting = IsPrintingPort();
    fRecordingPicture = IsPortPictureBeingDefined(fSavedWorld);
    fBegun = 1;

    // An explicit mode is taken at its word and the window is stored as given, even null. In any
    // other mode the window is looked up from the port when none is given, and a port without a
    // window counts as active, as does the front document window.
    if (mode == kVIModeActive || mode == kVIModeInactive) {
        fWindow = window;
        fActive = mode == kVIModeActive;
    } else {
        fWindow = window ? window : GetWindowFromPort(fSavedWorld);
        fActive = !fWindow || IsWindowActive(fWindow) || fWindow == GetFrontDocumentWindow();
    }

    // Read after the switch of worlds, so these are the settings of the port being drawn into and
    // not of the one that was current on entry.
    GetPenState(&fSavedPen);
    fSavedTextMode = GetPortTextMode(fSavedWorld);
    GetForeColor(&fSavedFore);
    GetBackColor(&fSavedBack);
    fSavedFont = GetPortTextFont(fSavedWorld);
    fSavedSize = GetPortTextSize(fSavedWorld);
    fSavedFace = int16_t(GetPortTextFace(fSavedWorld));
}

namespace {

// Puts the saved pen, text mode and font back into the current port where they changed, and the
// colours when asked.
void RestorePortState(const VIObj_DrawingContext& c, bool restoreColors) {
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    PenState pen{};
    GetPenState(&pen);
    if (std::memcmp(&pen, &c.fSavedPen, sizeof pen) != 0) SetPenState(&c.fSavedPen);
    if (GetPortTextMode(port) != c.fSavedTextMode) TextMode(c.fSavedTextMode);
    if (GetPortTextFont(port) != c.fSavedFont) TextFont(c.fSavedFont);
    if (GetPortTextSize(port) != c.fSavedSize) TextSize(c.fSavedSize);
    if (int16_t(GetPortTextFace(port)) != c.fSavedFace) TextFace(StyleParameter(c.fSavedFace));
    // Colours are set without a comparison. A caller that passes false keeps the colours the
    // drawing left behind.
    if (restoreColors) {
        RGBForeColor(&c.fSavedFore);
        RGBBackColor(&c.fSavedBack);
    }
}

} // namespace

void VIObj_DrawingContext::EndContext(bool restoreColors) {
    // Without a begun context there is no saved state to put back, so a second call does nothing.
    if (!fBegun) return;
    // An offscreen pass still open here is thrown away without being copied; its pixels reach the
    // target through EndOffscreen.
    if (fOffscreen) {
        DisposeGWorld(fOffscreen);
        fOffscreen = nullptr;
    }
    // The saved settings belong to the drawing target. With a given world they must go back while
    // that world is current, before SetPort leaves it; otherwise the target is the caller's own
    // port, and they are restored after SetPort has selected it.
    if (!fDrawsIntoCurrentPort) {
        SetGWorld(fSavedWorld, fSavedDevice);
        RestorePortState(*this, restoreColors);
        SetPort(fSavedPort);
    } else {
        SetGWorld(fSavedWorld, fSavedDevice);
        SetPort(fSavedPort);
        RestorePortState(*this, restoreColors);
    }
    Reset();
}

void VIObj_DrawingContext::BeginOffscreen(const Rect& rect, GWorldPtr source) {
    // One pass at a time: a nested call is ignored and the first world stays in use.
    if (!fBegun || fOffscreen) return;
    RGBColor fore{}, back{};
    GetForeColor(&fore);
    GetBackColor(&back);
    fOffscreenBounds = rect;
    GWorldPtr world = nullptr;
    // The world gets rect as its bounds, so drawing code uses the same coordinates offscreen as in
    // the target. If it can't be made, fOffscreen stays null, drawing goes straight to the current
    // port and EndOffscreen does nothing.
    if (NewGWorld(&world, int16_t(fDepth), &rect, nullptr, nullptr, useTempMem) != noErr || !world)
        return;
    fOffscreen = world;
    SetGWorld(world, nullptr);
    // CopyBits tints its result with the port's fore and back colours, so the theme state is made
    // normal before the erase and the copy below.
    CallNormalizeThemeDrawingState();
    TextFont(fSavedFont);
    TextSize(fSavedSize);
    TextFace(StyleParameter(fSavedFace));
    PenMode(fSavedPen.pnMode);
    TextMode(fSavedTextMode);
    EraseRect(&rect);
    if (source) {
        // The whole source is mapped onto rect, which scales it when the sizes differ. Without a
        // source, the target's pixels under rect are copied one to one.
        Rect whole{};
        GetPortBounds(source, &whole);
        CopyBits(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(world), &whole, &rect,
                 srcCopy, nullptr);
    } else {
        CopyBits(GetPortBitMapForCopyBits(fSavedWorld), GetPortBitMapForCopyBits(world), &rect,
                 &rect, srcCopy, nullptr);
    }
    // These are the colours current when the pass began, put in after the copy so that they don't
    // tint it.
    RGBForeColor(&fore);
    RGBBackColor(&back);
}

void VIObj_DrawingContext::EndOffscreen() {
    if (!fOffscreen) return;
    // The target has to be current before its state is made normal, because CopyBits takes its
    // tint from the current port. The port is left with that normal state; the saved one comes
    // back with EndContext.
    SetGWorld(fSavedWorld, fSavedDevice);
    CallNormalizeThemeDrawingState();
    CopyBits(GetPortBitMapForCopyBits(fOffscreen), GetPortBitMapForCopyBits(fSavedWorld),
             &fOffscreenBounds, &fOffscreenBounds, srcCopy, nullptr);
    DisposeGWorld(fOffscreen);
    // Cleared so that neither EndContext nor the destructor disposes of the world again, and so
    // that a new pass can begin.
    fOffscreen = nullptr;
    fOffscreenBounds = Rect{};
}

// ----- VIObj: construction and filling -----

VIObj::VIObj() {
    // Clear releases before it resets, so it reads fKind, fData, fOwnsData, fBackgroundWorld and
    // fIntlMgr; they need their initial values before a constructor body runs.
    Clear();
    fState = kVIStateNormal;
    fOwnsData = 0;
}

VIObj::VIObj(FormRecordHandle record, FillTag) {
    Clear();
    FillFromObjectRecord(record);
}

VIObj::VIObj(VFormObject* object, FillTag) {
    Clear();
    FillFromFormObject(object);
}

VIObj VIObj::VIObjFromLayoutObject(FormRecordHandle record) {
    // The descriptor is built directly in the caller's storage. That matters because fTitle may
    // point into its own fTitleBuffer, and because its destructor releases what it owns.
    return VIObj(record, FillTag{});
}

VIObj VIObj::VIObjFromFormObject(VFormObject* object) {
    return VIObj(object, FillTag{});
}

VIObj::~VIObj() {
    ReleaseOwned();
    if (fIntlMgr) fIntlMgr->Release();
    fIntlMgr = nullptr;
}

void VIObj::ReleaseOwned() {
    // fKind tells what fData points to: a tab description made by FillActiveKind, or for a group
    // box the text handle named by the record, which is not deleted here. The kind must therefore
    // stay unchanged from the fill until this call.
    if (fKind == kVIKindTabControl && fData && fOwnsData)
        delete static_cast<VI_TabInfoBlock*>(fData);
    fData = nullptr;
    fOwnsData = 0;
    DisposeBackground();
}

void VIObj::Clear() {
    // What the descriptor owns goes before its fields are zeroed, so that a refill leaks
    // nothing: the tab description it made, its background copy and its international manager.
    ReleaseOwned();
    ClearStruct();
    // ClearStruct doesn't reach the members VIObj declares itself, so a new one needs its own line
    // here or it keeps its value across a refill.
    fForceActive = 0;
    fAllowTitleReference = 0;
    fOwnsData = 0;
    fHandler = nullptr;
    fFontSet = 0;
    fFormObject = nullptr;
    fFormContext = nullptr;
    fRecordFlag = 0;
    fTransparentPicture = 0;
    fObjectType = kVITypeNone;
    // The new manager is fetched before the old one is released, so that if both are the same
    // object, it doesn't lose its last reference in between.
    VIntlMgr* replaced = fIntlMgr;
    fIntlMgr = GetIntlMgrForLanguage(kDefaultLanguage);
    if (replaced) replaced->Release();
}

void VIObj::FillFromObjectRecord(FormRecordHandle record) {
    if (!record || !*record) {
        Clear();
        fState = kVIStateNormal;
        fOwnsData = 0;
        return;
    }
    // The record is described through its runtime object. When that is null, FillFrom stops after
    // clearing, and the descriptor is blank with the normal state.
    auto* object = reinterpret_cast<VFormObject*>(FromRef32((*record)->runtimeObject));
    FillFrom(object, record);
}

void VIObj::FillFromFormObject(VFormObject* object) {
    FillFrom(object, object ? LooksFormObjects().GetRecord(object) : nullptr);
}

void VIObj::FillFrom(VFormObject* object, FormRecordHandle record) {
    Clear();
    fState = kVIStateNormal;
    if (!object) return;
    ILooksFormObjects& objects = LooksFormObjects();
    // GetIntlMgr hands over a reference, so the pointer is kept without taking another; the
    // default manager set by Clear is released first.
    if (VIntlMgr* own = objects.GetIntlMgr(object)) {
        if (fIntlMgr) fIntlMgr->Release();
        fIntlMgr = own;
    }
    // Needed before the record is looked at, because FillSubform enlarges these bounds.
    objects.GetBoundsInWindow(object, &fBounds);

    if (record && *record) {
        switch ((*record)->type) {
        case kFieldRecordType:
            FillField(record, object);
            break;
        case kRectRecordType:
            FillShape(record, kVIKindRectangle);
            break;
        case kRoundRectRecordType:
            FillShape(record, kVIKindRoundRect);
            break;
        case kOvalRecordType:
            FillShape(record, kVIKindOval);
            break;
        case kLineRecordType:
            FillShape(record, kVIKindLine);
            break;
        case kTextRecordType:
            FillStaticText(record);
            break;
        case kActiveObjectRecordType:
            FillFromActiveObject(record, object);
            break;
        case kSubformRecordType:
            FillSubform(record);
            break;
        case kGroupRecordType:
            FillGroup(record);
            break;
        case kMatrixRecordType:
            FillMatrix(record);
            break;
        case kGroupBoxRecordType:
            FillGroupBox(record);
            break;
        case kListBoxRecordType:
            FillListBox(record, object);
            break;
        default:
            // An unknown record type keeps the cleared kind, yet the object, context, state and
            // size below are still filled in.
            break;
        }
    }

    fFormObject = object;
    fFormContext = objects.GetFormContext(object);
    // Reads the enabled flag the fill has just set, so it can't move above the switch: a
    // designated object looks clicked only while it is enabled.
    fState = objects.IsDesignatedObject(object) && (fFlags & kVIFlagEnabled) ? kVIStateClicked
                                                                             : kVIStateNormal;
    // Taken after the fill so that a subform's scroll bars count: with a bar 15 wide, a subform
    // 100 wide gets a width of 115.
    fWidth = int16_t(fBounds.right - fBounds.left);
    fHeight = int16_t(fBounds.bottom - fBounds.top);
}

// A template because the record types share these field names but are separate structures.
template <typename Record> void VIObj::TakeLook(const Record& r) {
    fStyle = int16_t(r.themeVariant);
    fForeColor = r.foreColor;
    fBackColor = r.backColor;
    fHandler = HandlerOf(r.lookHandler);
}

template <typename Record> void VIObj::TakeFont(const Record& r) {
    fFont = r.fontNumber;
    fFace = r.face;
    fSize = r.fontSize;
    fFontSet = 1;
}

template <typename Record> void VIObj::FillShapeOf(const Record& r, int16_t kind, uint8_t type) {
    fKind = kind;
    SetObjectType(type, false);
    TakeLook(r);
    fLineDirection = r.fillOrDirection;
}

void VIObj::SetEnabledAndFocus(bool enabled, bool focus) {
    // Starts from zero, so it has to run before any other flag is set; FillFromActiveObject adds
    // the three-state flag afterwards. Enabling also sets the real-value flag, which
    // FillActiveKind corrects for thermometers, rulers and dials.
    fFlags = 0;
    if (enabled) fFlags |= kVIFlagEnabled | kVIFlagRealValue;
    if (focus) fFlags |= kVIFlagFocus;
}

void VIObj::FillField(FormRecordHandle record, VFormObject* object) {
    ILooksFormObjects& objects = LooksFormObjects();
    const FieldRecord r = ReadRecord<FieldRecord>(record);
    fKind = kVIKindFrame;
    SetObjectType(kVITypeField, false);
    fRecordFlag = r.entryByte;
    if (objects.GetFieldType(object) == kBooleanFieldType) fKind = kVIKindBooleanField;
    bool enabled;
    Handle extended = objects.GetExtendedProperties(object);
    // The enterable bit of the extended properties wins when the handle is long enough to hold
    // that byte. Otherwise the data source decides, and the answer is negated because
    // DataSourceExists returns true for a disabled source.
    if (extended && *extended && GetHandleSize(extended) > kExtendedEnterableByte)
        enabled = (uint8_t((*extended)[kExtendedEnterableByte]) & 1) != 0;
    else
        enabled = !objects.DataSourceExists(object);
    SetEnabledAndFocus(enabled, objects.HasFocus(object));
    fFlags2 &= uint8_t(~kVIFlags2CallerBits);
    TakeLook(r);
    CopyDisplayFormat(record, offsetof(FieldRecord, displayFormat), fTitleBuffer);
    // Points at the descriptor's copy and not into the record, whose handle may move during the
    // service calls that follow.
    fTitle = fTitleBuffer;
    fValue = objects.GetValueAsLong(object);
    fJustification = r.justification;
    TakeFont(r);
    fTransparentPicture = r.autoFlag;
    fBackgroundWorld = nullptr;
}

void VIObj::FillShape(FormRecordHandle record, int16_t kind) {
    const ShapeRecord r = ReadRecord<ShapeRecord>(record);
    FillShapeOf(r, kind, r.common.type);
}

void VIObj::FillStaticText(FormRecordHandle record) {
    const TextRecord r = ReadRecord<TextRecord>(record);
    fKind = kVIKindFrame;
    SetObjectType(kVITypeStaticText, false);
    TakeLook(r);
    fBackgroundWorld = nullptr;
}

void VIObj::FillFromActiveObject(FormRecordHandle record, VFormObject* object) {
    ILooksFormObjects& objects = LooksFormObjects();
    const ActiveObjectRecord r = ReadRecord<ActiveObjectRecord>(record);
    const uint8_t type = r.displayKind;
    fBackgroundWorld = nullptr;
    fReserved1 = 0;
    fNotDrawn = 0;
    SetObjectType(type, false);
    SetEnabledAndFocus(!objects.DataSourceExists(object), objects.HasFocus(object));
    fFlags2 &= uint8_t(~kVIFlags2CallerBits);
    const bool threeState = r.varByteD != 0;
    if (threeState) fFlags |= kVIFlagThreeState;
    TakeLook(r);
    CopyDisplayFormat(record, offsetof(ActiveObjectRecord, displayFormat), fTitleBuffer);
    fTitle = fTitleBuffer;
    fJustification = r.justification;
    fValue = objects.GetValueAsLong(object);
    fRecordFlag = r.entryByte;
    // Runs after title, value and flags are filled, because it rereads and replaces them: a pop-up
    // tests the title for "!", a hierarchical one takes fValue as its list, and a check box
    // reduces fValue to its states.
    FillActiveKind(record, object, type, threeState);
    TakeFont(r);
    fTransparentPicture = r.autoFlag;
}

void VIObj::FillActiveKind(FormRecordHandle record, VFormObject* object, uint8_t type,
                           bool threeState) {
    ILooksFormObjects& objects = LooksFormObjects();
    switch (type) {
    case kVITypeVariable:
        fKind = kVIKindFrame;
        // Without the enabled flag FillFrom gives a variable the normal state, even when it is the
        // designated object.
        fFlags &= uint8_t(~(kVIFlagEnabled | kVIFlagRealValue));
        break;
    case kVITypePushButton:
    case kVITypePushButton2:
        fKind = kVIKindPushButton;
        break;
    case kVITypeRadioButton:
    case kVITypeCheckBox: {
        fKind = type == kVITypeRadioButton ? kVIKindRadioButton : kVIKindCheckBox;
        const int16_t value = int16_t(fValue);
        // A three-state value is held to 0..2, so 7 becomes 2 and -1 becomes 0. With two states -1
        // counts as on and becomes 1.
        if (threeState)
            fValue = std::clamp<int16_t>(value, 0, 2);
        else
            fValue = value != 0 ? 1 : 0;
        break;
    }
    case kVITypeThermometer:
    case kVITypeRuler:
    case kVITypeDial: {
        // Relies on thermometer, ruler and dial being numbered in the same order and without gaps
        // among both the types and the kinds.
        fKind = int16_t(kVIKindThermometer + (type - kVITypeThermometer));
        ValueCell cell;
        objects.GetValue(object, &cell);
        // The result of GetValue needs no test: a failed read leaves the cell undefined, so the
        // integer value already in fValue is used and the real-value flag is cleared.
        const bool real = cell.fType == ValueKind::kReal;
        fRealValue = real ? cell.uValue.fReal : double(fValue);
        if (real)
            fFlags |= kVIFlagRealValue;
        else
            fFlags &= uint8_t(~kVIFlagRealValue);
        objects.DisposeValueCell(&cell);
        break;
    }
    case kVITypeTabControl:
        fKind = kVIKindTabControl;
        // The description is the descriptor's; one that cannot be made leaves no tabs.
        fData = new VI_TabInfoBlock(record);
        fOwnsData = fData != nullptr;
        break;
    case kVITypeBevelButton:
    case kVITypeBevelToggle:
    case kVITypeBevelToggle2:
        fKind = kVIKindBevelButton;
        // A plain bevel button keeps no state, so it gets 0 whatever its variable holds; the two
        // toggles show their boolean.
        fValue = type == kVITypeBevelButton ? 0 : (objects.GetValueAsBoolean(object) ? 1 : 0);
        break;
    case kVITypeEnterablePopUp:
    case kVITypeHListPopUp:
    case kVITypeComboBox:
    case kVITypeArrayPopUp:
        FillPopUpTitle(record, object, type);
        break;
    case kVITypeButtonGrid:
        fKind = kVIKindButtonGrid;
        break;
    case kVITypeSeparator:
        fKind = kVIKindSeparator;
        break;
    default:
        fKind = kVIKindFrame;
        break;
    }
}

void VIObj::FillPopUpTitle(FormRecordHandle record, VFormObject* object, uint8_t type) {
    fKind = type == kVITypeComboBox ? kVIKindComboBox : kVIKindPopUpMenu;
    // A pop-up titled "!" keeps that title and shows no element.
    const bool bang = type != kVITypeComboBox && IsBangTitle(fTitleBuffer);
    if (bang) {
        fTitle = fTitleBuffer;
        return;
    }
    // Drops the display format copied in earlier, so that a pop-up with nothing to show ends up
    // with an empty title.
    fTitleBuffer[0] = 0;
    if (type == kVITypeHListPopUp) {
        ILooksResources& lists = LooksResources();
        const int32_t list = fValue;
        int32_t count = 0, current = 0;
        LooksHListItem item{};
        // The tests run from left to right, so item is read only for a live list with a current
        // item. A current item of 0, meaning none, leaves the title empty.
        if (lists.HListIsValid(list) && lists.HListGetInfo(list, &count, &current) &&
            current >= 1 && current <= count && lists.HListGetItem(list, current, &item))
            std::memcpy(fTitleBuffer, item.text, size_t(item.text[0]) + 1);
    } else {
        ILooksFormObjects& objects = LooksFormObjects();
        ValueCell cell;
        objects.GetValue(object, &cell);
        int32_t element = 0;
        // An array shows its current element. A combo box or a value that is no array asks for
        // element 0.
        if (type != kVITypeComboBox && IsArrayKind(cell.fType))
            element = cell.uValue.fArray.fCurrent;
        ValueKind kind = ValueKind::kUndefined;
        const uint8_t* text = nullptr;
        int32_t length = 0, icon = 0;
        if (objects.GetObjectArrayElement(record, element, &cell, &kind, &text, &length, &icon) &&
            text && length > 0) {
            // The length byte can count to 255, so a text of 300 characters keeps its first 255.
            // The copy is made before DisposeValueCell, which ends the life of text.
            const int32_t n = std::min<int32_t>(length, 255);
            fTitleBuffer[0] = uint8_t(n);
            std::memcpy(fTitleBuffer + 1, text, size_t(n));
        }
        objects.DisposeValueCell(&cell);
    }
    fTitle = fTitleBuffer;
}

void VIObj::FillSubform(FormRecordHandle record) {
    const SubformRecord r = ReadRecord<SubformRecord>(record);
    fKind = kVIKindFrame;
    SetObjectType(kVITypeSubform, false);
    fStyle = int16_t(r.themeVariant);
    // Subforms get fixed colours in place of record colours, which is why TakeLook is not used
    // here; groups are handled the same way.
    fForeColor = kVISubformForeColor;
    fBackColor = kVISubformBackColor;
    if (r.subformFlags & kSubformVerticalScrollBar)
        fBounds.right = int16_t(fBounds.right + GetScrollBarWidth());
    if (r.subformFlags & kSubformHorizontalScrollBar)
        fBounds.bottom = int16_t(fBounds.bottom + GetScrollBarWidth());
    fHandler = HandlerOf(r.lookHandler);
}

void VIObj::FillGroup(FormRecordHandle record) {
    const GroupRecord r = ReadRecord<GroupRecord>(record);
    fKind = kVIKindFrame;
    SetObjectType(kVITypeNone, false);
    fStyle = int16_t(r.themeVariant);
    fForeColor = kVIGroupForeColor;
    fBackColor = kVIGroupBackColor;
    fHandler = HandlerOf(r.lookHandler);
}

void VIObj::FillMatrix(FormRecordHandle record) {
    // Drawn as a rectangle, while the object type still tells it from a plain one.
    FillShapeOf(ReadRecord<MatrixRecord>(record), kVIKindRectangle, kMatrixRecordType);
}

void VIObj::FillGroupBox(FormRecordHandle record) {
    const TextRecord r = ReadRecord<TextRecord>(record);
    fKind = kVIKindGroupBox;
    SetObjectType(kGroupBoxRecordType, false);
    TakeLook(r);
    // This handle is still the record's text. fOwnsData stays 0 from Clear, so ReleaseOwned drops
    // the pointer without deleting anything.
    fData = HandleFromRef(r.text);
    fJustification = r.justification;
    TakeFont(r);
}

void VIObj::FillListBox(FormRecordHandle record, VFormObject* object) {
    ILooksFormObjects& objects = LooksFormObjects();
    const ListBoxRecord r = ReadRecord<ListBoxRecord>(record);
    fKind = kVIKindFrame;
    SetObjectType(kListBoxRecordType, false);
    fStyle = int16_t(r.themeVariant);
    SetEnabledAndFocus(!objects.DataSourceExists(object), objects.HasFocus(object));
    // List boxes share one handler and ignore any the record might name.
    fHandler = ListBoxHandler();
}

// ----- VIObj: drawing context and background -----

void VIObj::BeginDrawing(GWorldPtr world, int16_t mode) {
    ILooksFormObjects& objects = LooksFormObjects();
    // fForceActive overrides every mode the caller passes. A from-window mode is settled here
    // through the form context when there is a form object; without one it goes on unchanged and
    // BeginContext judges by the window.
    if (fForceActive)
        mode = kVIModeActive;
    else if (mode == kVIModeFromWindow && fFormObject)
        mode = objects.IsInActiveWindow(fFormContext) ? kVIModeActive : kVIModeInactive;
    WindowRef window = fFormContext ? objects.GetWindow(fFormContext) : nullptr;
    fContext.BeginContext(world, mode, window);
}

void VIObj::DisposeBackground() {
    if (fBackgroundWorld) DisposeGWorld(fBackgroundWorld);
    fBackgroundWorld = nullptr;
    fBackgroundBounds = Rect{};
}

bool VIObj::UseBackgroundWorld() {
    // On true the background world has become the current one, and the caller has to switch back
    // itself; on false the current world is untouched.
    if (!fBackgroundWorld) return false;
    SetGWorld(fBackgroundWorld, nullptr);
    return true;
}

// ----- VIObj: titles and formats -----

TextEncoding VIObj::GetTitleEncoding() const {
    return fFormObject ? LooksFormObjects().GetTextEncoding(fFormObject)
                       : GetApplicationTextEncoding();
}

CFStringRef VIObj::CopyTitleCFString() const {
    // The caller owns the returned string and releases it. An empty title or a failed conversion
    // falls through to the last line, which makes an empty string.
    const uint8_t* title = fTitle;
    const int32_t length = title ? title[0] : 0;
    if (length > 0) {
        if (fIntlMgr) {
            UniChar units[256];
            const uint8_t* src = title + 1;
            UniChar* dst = units;
            // dst is advanced past the units written, so dst - units is their count. If the
            // manager can't convert the text, the encoding route below is not tried.
            if (fIntlMgr->MacTextToUnicode(src, dst, units + 256, length)) {
                if (CFStringRef s =
                        CFStringCreateWithCharacters(nullptr, units, CFIndex(dst - units)))
                    return s;
            }
        } else if (CFStringRef s =
                       CFStringCreateWithPascalString(nullptr, title, GetTitleEncoding())) {
            return s;
        }
    }
    return CFStringCreateWithCharacters(nullptr, nullptr, 0);
}

void VIObj::GetGridSize(int32_t* columns, int32_t* rows) const {
    *columns = 0;
    *rows = 0;
    const uint8_t* title = fTitle;
    if (!title || title[0] == 0) return;
    const uint8_t* separator = SeparatorString(kFormatNumberSeparator);
    const uint8_t* begin = title + 1;
    const uint8_t* end = begin + title[0];
    const uint8_t* split = end;
    // An empty separator would match at the very start and leave the columns empty, so the search
    // is skipped and the whole title is the column count. With ";" the title "4;3" gives 4 columns
    // and 3 rows, and "4" gives 4 and 0.
    if (separator[0] > 0)
        split = std::search(begin, end, separator + 1, separator + 1 + separator[0]);
    const auto readReal = [](const uint8_t* from, const uint8_t* to) {
        Str255 text{};
        const size_t n = size_t(std::min<ptrdiff_t>(to - from, 255));
        text[0] = uint8_t(n);
        std::memcpy(text + 1, from, n);
        return n == 0 ? 0.0 : LanguageServices().TextToReal(text);
    };
    *columns = CountFromReal(readReal(begin, split));
    if (split != end) *rows = CountFromReal(readReal(split + separator[0], end));
}

bool VIObj::SplitBooleanLabels(Str255 first, Str255 second) const {
    first[0] = 0;
    second[0] = 0;
    // The result tells whether there are two labels. An empty title counts as two, taken from the
    // string list.
    if (!fTitle || fTitle[0] == 0) {
        GetIndString(first, kBooleanLabelsList, 1);
        GetIndString(second, kBooleanLabelsList, 2);
        return true;
    }
    // The cut comes before the search, so a semicolon beyond the limit is not seen and the title
    // counts as a single label.
    const int32_t length = std::min<int32_t>(fTitle[0], kBooleanLabelsMax);
    const uint8_t* text = fTitle + 1;
    const uint8_t* semicolon = static_cast<const uint8_t*>(std::memchr(text, ';', size_t(length)));
    if (!semicolon) {
        first[0] = uint8_t(length);
        std::memcpy(first + 1, text, size_t(length));
        return false;
    }
    // For "Yes;No" the length is 6 and firstLength 3, which leaves 6 - 3 - 1 = 2 for "No". Only
    // the first semicolon splits; later ones stay in the second label.
    const int32_t firstLength = int32_t(semicolon - text);
    first[0] = uint8_t(firstLength);
    std::memcpy(first + 1, text, size_t(firstLength));
    const int32_t secondLength = length - firstLength - 1;
    second[0] = uint8_t(secondLength);
    std::memcpy(second + 1, semicolon + 1, size_t(secondLength));
    return true;
}

void VIObj::PrepareBackground(const Rect& rect) {
    DisposeBackground();
    VI_Handler* handler = GetHandler(nullptr);
    // Without a form object the background is drawn straight into the current port for rect and no
    // copy is kept. With one, rect plays no part and the copy covers fBounds.
    if (!fFormObject) {
        DrawBackgroundUnder(rect, handler);
        return;
    }
    ILooksFormObjects& objects = LooksFormObjects();
    FitToDrawRect(handler);
    // Read after FitToDrawRect, so that the copy covers the bounds as that call leaves them.
    const Rect area = fBounds;
    CGrafPtr savedWorld = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedWorld, &savedDevice);
    GWorldPtr world = nullptr;
    // On failure fBackgroundWorld stays null from the disposal above, and UseBackgroundWorld then
    // returns false.
    if (NewGWorld(&world, int16_t(DepthOf(savedWorld, savedDevice)), &area, nullptr, nullptr, 0) !=
            noErr ||
        !world)
        return;
    SetGWorld(world, nullptr);
    FormRecordHandle record = objects.GetRecord(fFormObject);
    // The object is hidden while its context draws the area, so the copy shows what lies beneath
    // it. The record's own hidden flag is read first, so that an object hidden before stays hidden
    // afterwards; both changes are made without a redraw.
    const bool hidden = record && *record && ((*record)->flags & kFormRecordHiddenFlag) != 0;
    objects.SetHidden(fFormObject, true, false);
    objects.DrawArea(fFormContext, area);
    objects.SetHidden(fFormObject, hidden, false);
    SetGWorld(savedWorld, savedDevice);
    // From here the descriptor owns the world, until DisposeBackground frees it on the next
    // preparation, refill or destruction.
    fBackgroundWorld = world;
    fBackgroundBounds = area;
}
