/*
 * Draws form objects in their window through the current look. DrawControlFormObject handles
 * active objects: it copies the record, lets DrawActiveKind choose a routine by display kind, then
 * adds a frame when the object has a theme variant or the focus. DrawEnterableObjectValue does the
 * same for field records with a live value, and DrawFormObjectWithLook draws a field from a table
 * descriptor and raw data handed in by the caller. Most drawing goes through a VIObj descriptor
 * whose flags are adjusted just before Draw. Stored colours are applied ahead of the drawing that
 * depends on them, and each completed draw ends by normalizing the theme drawing state.
 */
#include "forms/definitions/ControlObjectDrawing.h"

#include <kzmac/Controls.h>
#include <kzmac/QDPorts.h>
#include <kzmac/TextEdit.h>

#include <cstdint>
#include <cstring>

#include "drawing/printing/PrintJobs.h"
#include "drawing/quickdraw/FontMapping.h"
#include "drawing/quickdraw/PictureDrawing.h"
#include "drawing/quickdraw/PortSavers.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "drawing/quickdraw/TextDrawingHelpers.h"
#include "forms/definitions/DefaultButtonRedraw.h"
#include "forms/definitions/FormHierLists.h"
#include "forms/definitions/StaticObjectDrawing.h"
#include "forms/definitions/ValueRenderers.h"
#include "language/ValueCells.h"
#include "looks/core/LooksServices.h"
#include "looks/core/VIObj.h"
#include "looks/core/VI_Handler.h"
#include "looks/core/VI_Manager.h"
#include "shell/windows/WindowHelpers.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "textedit/VFrameTextEdit.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/PortHelpers.h"

namespace {

// These two repeat kDropDown and kPopupByLook below; IsTextEntryObject tests them.
constexpr uint8_t kDropDownListKind = 21;
constexpr uint8_t kLookPopupKind = 26;

// Display kinds as drawn here.
enum : uint8_t {
    kEnterableVariable = 0,
    kVariable = 1,
    kButton = 2,
    kRadioButton = 3,
    kCheckBox = 4,
    kClassicPopup = 5,
    kHighlightButton = 8,
    kHighlightRadio = 9,
    kThermometer = 12,
    kRuler = 13,
    kDial = 14,
    kTabControl = 16,
    kPictureMenu = 17,
    kBevelButton = 18,
    kBevelToggle = 19,
    kBevelToggle2 = 20,
    kDropDown = 21,
    kLookTracked = 22,
    kHierarchicalList = 23,
    kHierarchicalPopup = 24,
    kComboBox = 25,
    kPopupByLook = 26,
    kPictureButton = 27,
    kDefaultButton = 28,
    kSplitter = 29,
};

// The highlight-check cache of kind 9.
constexpr int16_t kHighlightUnknown = 0;
constexpr int16_t kHighlightByInversion = 1;
constexpr int16_t kHighlightByColor = 2;
// Around a button's rectangle, room for its default ring.
constexpr int16_t kButtonRingRoom = 5;
// Bytes of the extended-properties block read here.
constexpr int32_t kExtrasVerticalScrollBar = 7;
constexpr int32_t kExtrasEnterableByte = 34;
// The field types read here.
constexpr uint8_t kFieldTypeText = 5;
constexpr uint8_t kFieldTypeBoolean = 6;
constexpr uint8_t kFieldTypePicture = 3;

// The redraw request of the theme's default button (DefaultButtonRedraw.h), in host order.
void SendRedrawRequest(ControlRef control, const Rect& w) {
    // The request travels in a small block whose reference is kept as a property of the control.
    // The block is made on the first request and reused later, so a control has one block however
    // often it is drawn.
    if (!IsValidControlHandle(control)) return;
    Handle block = RedrawBlockOf(control);
    bool sameCorner = false;
    if (block) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(*block);
        sameCorner = LoadS16Native(bytes + kRedrawBlockRect) == w.top &&
                     LoadS16Native(bytes + kRedrawBlockRect + 2) == w.left;
    }
    if (sameCorner) {
        // Only an existing request is renewed, and only when the button shows through the clip.
        RgnHandle clip = NewRgn();
        if (!clip) return;
        GetClip(clip);
        const bool shows = RectInRgn(&w, clip);
        DisposeRgn(clip);
        if (!shows) return;
    } else {
        // Reached when there is no block yet or the button's top left corner has moved. The
        // rectangle is stored in the order top, left, bottom, right, which the comparison above
        // relies on.
        if (!block) block = NewHandleClear(kRedrawBlockSize);
        if (!block) return;
        auto* bytes = reinterpret_cast<uint8_t*>(*block);
        const int16_t rect[4] = {w.top, w.left, w.bottom, w.right};
        std::memcpy(bytes + kRedrawBlockRect, rect, sizeof rect);
        const int32_t given = 1;
        std::memcpy(bytes + kRedrawBlockRectGiven, &given, sizeof given);
    }
    const int32_t request = 1;
    std::memcpy(reinterpret_cast<uint8_t*>(*block) + kRedrawBlockRequest, &request, sizeof request);
    const uint32_t ref = ToRef32(block);
    SetControlProperty(control, kRedrawRequestCreator, kRedrawRequestTag, sizeof ref, &ref);
}

// Answers null for a record that has no runtime object. The record itself must be valid, as it is
// dereferenced without a test.
VFormObject* ObjectOf(FormRecordHandle record) {
    return FromRef32As<VFormObject>((*record)->runtimeObject);
}

// The runtime object is preferred; the layout record serves when there is none, so callers get a
// descriptor either way.
VIObj DescriptorOf(FormRecordHandle record) {
    VFormObject* object = ObjectOf(record);
    return object ? VIObj::VIObjFromFormObject(object) : VIObj::VIObjFromLayoutObject(record);
}

// With flag 0 and on false the flags stay as they are, which is how the splitter is drawn without
// touching any.
void SetFlag(VIObj& descriptor, uint8_t flag, bool on) {
    descriptor.fFlags =
        static_cast<uint8_t>(on ? descriptor.fFlags | flag : descriptor.fFlags & ~flag);
}

// The list reference a hierarchical object's value holds (a long, or a real cut to one).
int32_t HierListReferenceOf(const ValueCell& cell) {
    if (cell.fType == ValueKind::kLongint) return cell.uValue.fLongint;
    if (cell.fType != ValueKind::kReal) return 0;
    // The test is written as a negated range so that a value that is not a number, which fails
    // both comparisons, is refused as well. The range has to be checked before the cast, since
    // converting a real that does not fit is undefined in C++. Within the range the fraction is
    // dropped: 7.9 names list 7.
    const double real = cell.uValue.fReal;
    // A value out of the 32-bit range (or not a number) names no list.
    if (!(real >= double(INT32_MIN) && real <= double(INT32_MAX))) return 0;
    return int32_t(real);
}

// The value of the record's object, owned by this holder.
class ObjectValue {
public:
    // Fetches the value and the disabled state in one call; the destructor disposes of the value.
    // Anything taken from fCell, such as a picture handle, must be used while the holder is still
    // in scope.
    explicit ObjectValue(FormRecordHandle record) {
        FormObjectDrawing().GetValue(record, &fCell, &fDisabled);
    }
    ~ObjectValue() { DisposeValue(fCell); }
    // Copying is barred because two holders would dispose of the same value.
    ObjectValue(const ObjectValue&) = delete;
    ObjectValue& operator=(const ObjectValue&) = delete;

    // Numbers and booleans are true when not zero. Other kinds are false, so a text value "1" does
    // not count as true.
    bool IsTrue() const {
        switch (fCell.fType) {
        case ValueKind::kReal:
            return fCell.uValue.fReal != 0;
        case ValueKind::kLongint:
            return fCell.uValue.fLongint != 0;
        case ValueKind::kInteger:
            return fCell.uValue.fInteger != 0;
        case ValueKind::kBoolean:
            return fCell.uValue.fBoolean != 0;
        default:
            return false;
        }
    }

    ValueCell fCell{};
    bool fDisabled = false;
};

ValueDrawingContext ContextFor(FormRecordHandle record, const Rect& window,
                               const ValueCell& value) {
    // The context does not take over the value: the ObjectValue it came from disposes of it and
    // has to outlive the context. Both rectangles start as the object's whole bounds.
    ValueDrawingContext context;
    context.value = value;
    context.windowRect = window;
    context.textRect = window;
    context.record = record;
    return context;
}

// The byte at an offset exists only when the block is longer than that offset: offset 7 needs at
// least 8 bytes. Otherwise the caller's default is answered, so each caller decides what a missing
// block means.
uint8_t ExtrasByte(uint32_t extras, int32_t at, uint8_t missing) {
    Handle block = HandleFromRef(extras);
    if (!block || !*block || GetHandleSize(block) <= at) return missing;
    return static_cast<uint8_t>((*block)[at]);
}

// The default ring of a button: kind 28 loses it while another button is the current object.
bool HasDefaultRing(uint8_t kind, int16_t look, FormRecordHandle record, FormRecordHandle current) {
    if (kind == kDefaultButton) {
        if (look == kPlatinumLook) return true;
        // With no current object, or one that is not an active object, nothing competes for the
        // ring and the default button keeps it.
        if (!current || !*current || (*current)->type != kActiveObjectRecordType) return true;
        if (current == record) return true;
        // Only another button takes the ring away. With a check box (kind 4) current the default
        // button still shows it; with a plain button (kind 2) current it does not.
        const uint8_t currentKind = RecordAs<ActiveObjectRecord>(current)->displayKind;
        return currentKind != kButton && currentKind != kDefaultButton;
    }
    // A plain button gets a ring only while it is the current object, and never in these two
    // looks.
    if (look == kPlatinumLook || look == kThemeLook) return false;
    return current == record;
}

// What the drawing of an active object's kind works from.
struct ActiveDrawing {
    FormRecordHandle record;
    // Refers to the copy that DrawControlFormObject made, so it stays put while the record's
    // handle moves. Anything to be remembered has to be written through record instead.
    const ActiveObjectRecord& object;
    const Rect& w;
    FormRecordHandle current;
    IFormObjectDrawing& drawing;
    int16_t look;
    uint8_t kind;
    bool focused;
};

// Kinds 0 and 1: an entry area drawn by its row view or its text record, else the value (a
// picture, or its text).
void DrawVariableKind(const ActiveDrawing& a) {
    if (a.kind == kEnterableVariable) {
        // The colours must be in the port first, because the foreground colour read back below is
        // handed to the text view.
        a.drawing.ApplyStoredColors(a.record, true);
        if (VFrameTextEdit* view = a.drawing.GetRowView(a.record)) {
            RGBColor fore;
            GetForeColor(&fore);
            view->SetTextColor(fore, 0);
            // Without autoFlag the area gets a white ground before the text is drawn over it.
            if (!a.object.autoFlag) FillRect(&a.w, GetWhitePattern());
            DrawValueInTextView(view, a.record, a.w);
            return;
        }
    }
    ObjectValue value(a.record);
    if (value.fCell.fType == ValueKind::kPicture) {
        a.drawing.ApplyStoredColors(a.record, false);
        DrawPictureValue(a.record,
                         reinterpret_cast<PicHandle>(value.fCell.uValue.fPicture.fHandle.get()));
        return;
    }
    a.drawing.ApplyStoredColors(a.record, true);
    // A text record is looked for only with kind 0; kind 1 goes straight to drawing its value as
    // text.
    TEHandle entry =
        a.kind == kEnterableVariable ? a.drawing.GetEntryTextRecord(a.record) : nullptr;
    if (entry && *entry) {
        // The rectangle is copied out because the text record sits in a relocatable handle and
        // drawing may move it. The erase comes first since TEUpdate draws text without clearing
        // what was there.
        Rect view = (**entry).viewRect;
        EraseRect(&view);
        TEUpdate(&view, entry);
        CallNormalizeThemeDrawingState();
    } else {
        DrawValueText(ContextFor(a.record, a.w, value.fCell), ObjectOf(a.record));
    }
}

void DrawButtonKind(const ActiveDrawing& a) {
    a.drawing.ApplyStoredColors(a.record, false);
    // The theme's default button is its system control's to draw: it is only asked to.
    if (a.kind == kDefaultButton && a.look == kThemeLook) {
        // Without a system control nothing is drawn for this button.
        if (a.object.controlRef)
            SendRedrawRequest(reinterpret_cast<ControlRef>(FromRef32(a.object.controlRef)), a.w);
        return;
    }
    // A negative inset enlarges the rectangle by 5 on each side: left 10 and right 90 become 5 and
    // 95. The clip then lets the default ring show outside the button but nothing beyond it.
    Rect room = a.w;
    InsetRect(&room, -kButtonRingRoom, -kButtonRingRoom);
    RectClipGuard clip(room);
    VIObj descriptor = DescriptorOf(a.record);
    SetFlag(descriptor, kVIFlagFocus, a.focused);
    // The theme's own default button has already returned above, so the ring is decided here only
    // for the other cases.
    SetFlag(descriptor, kVIFlagDefaultButton, HasDefaultRing(a.kind, a.look, a.record, a.current));
    descriptor.Draw(kVIModeFromWindow, nullptr);
}

// The kinds the look draws from the object's descriptor, with one flag set or cleared.
void DrawByDescriptor(const ActiveDrawing& a, uint8_t flag, bool on) {
    // The colours are applied before the descriptor is built and drawn. The given flag replaces
    // whatever the descriptor had for it, while its other flags stand.
    a.drawing.ApplyStoredColors(a.record, false);
    VIObj descriptor = DescriptorOf(a.record);
    SetFlag(descriptor, flag, on);
    descriptor.Draw(kVIModeFromWindow, nullptr);
}

void DrawHighlightRadio(const ActiveDrawing& a) {
    // A disabled object is only embossed; its highlight is not shown even when the value is true.
    if (a.drawing.IsDisabled(a.record)) {
        EmbossRectContents(&a.w);
        return;
    }
    int16_t cache = a.object.highlightCheck;
    if (cache == kHighlightUnknown) {
        // Tested once; later draws reuse the answer.
        cache = RectShowsHighlightColor(a.w) ? kHighlightByColor : kHighlightByInversion;
        // Written through the handle, because a.object is a copy that is lost after this draw.
        RecordAs<ActiveObjectRecord>(a.record)->highlightCheck = cache;
    }
    if (IsPrintingPort()) return;
    ObjectValue value(a.record);
    if (!value.IsTrue()) return;
    // Both ways invert what is already on the screen, so the ground must have been drawn afresh
    // beforehand; a second pass over the same pixels would take the highlight off again.
    if (cache == kHighlightByColor)
        HiliteInvertRect(a.w);
    else
        InvertRect(&a.w);
}

void DrawClassicPopupOf(FormRecordHandle record, const Rect& w) {
    ObjectValue value(record);
    DrawClassicPopup(ContextFor(record, w, value.fCell), value.fDisabled);
}

void DrawLookPopupOf(FormRecordHandle record, const Rect& w) {
    ObjectValue value(record);
    ValueDrawingContext context = ContextFor(record, w, value.fCell);
    DrawLookPopup(context, value.fDisabled);
    // Without this the holder would dispose of the value as it was before the pop-up worked on its
    // own context.
    value.fCell = context.value; // what the pop-up left of it
}

void DrawHierarchicalList(const ActiveDrawing& a) {
    ObjectValue value(a.record);
    IFormHierLists& lists = FormHierLists();
    // A value that names no list, including one of a kind that cannot hold a reference, leaves the
    // area untouched.
    if (HListRecord* list = lists.ListOfReference(HierListReferenceOf(value.fCell)))
        lists.Redraw(list);
}

void DrawHierarchicalPopup(const ActiveDrawing& a) {
    a.drawing.ApplyStoredColors(a.record, false);
    // Looks 1 and 2 show the list's own pop-up box, drawn by the hierarchical lists.
    if (a.look == kClassicLook || a.look == kWindows311Look) {
        ObjectValue value(a.record);
        IFormHierLists& lists = FormHierLists();
        if (HListRecord* list = lists.ListOfReference(HierListReferenceOf(value.fCell))) {
            lists.DrawPopupBox(list, a.w);
            // The embossing comes after the box because it works on the pixels already drawn.
            if (value.fDisabled) EmbossRectContents(&a.w);
        }
    } else if (a.look >= kWindows2000Look && a.look <= kThemeLook) {
        // A look outside both groups draws nothing.
        DrawLookPopupOf(a.record, a.w);
    }
}

void DrawPopupByLook(const ActiveDrawing& a) {
    // Three looks draw a pop-up here. The remaining ones go to the execution drawing, and they are
    // exactly those for which IsTextEntryObject answers true for this kind.
    if (a.look == kClassicLook)
        DrawClassicPopupOf(a.record, a.w);
    else if (a.look == kPlatinumLook || a.look == kThemeLook)
        DrawLookPopupOf(a.record, a.w);
    else
        a.drawing.DrawExecutionKind(a.record, a.kind);
}

void DrawActiveKind(FormRecordHandle record, const ActiveObjectRecord& object, const Rect& w,
                    FormRecordHandle current) {
    IFormObjectDrawing& drawing = FormObjectDrawing();
    // The look comes from the object's own handler, so two objects in one window may be drawn by
    // different looks.
    const int16_t look = GetLookNumber(FromRef32As<VI_Handler>(object.lookHandler));
    // Focus is shown only when the object has it and its window is the highlighted active one; an
    // object in a background window is drawn unfocused even while it keeps the focus.
    const ActiveDrawing a{record,
                          object,
                          w,
                          current,
                          drawing,
                          look,
                          object.displayKind,
                          drawing.HasFocus(record) && drawing.IsInHilitedActiveWindow(record)};
    switch (a.kind) {
    case kEnterableVariable:
    case kVariable:
        return DrawVariableKind(a);
    case kButton:
    case kDefaultButton:
        return DrawButtonKind(a);
    case kRadioButton:
    case kCheckBox:
        return DrawByDescriptor(a, kVIFlagFocus, a.focused);
    case kClassicPopup:
        return DrawClassicPopupOf(record, w);
    case kHighlightButton:
        // The only thing drawn for this kind is its disabled state; enabled, it leaves the form
        // beneath as it is.
        if (drawing.IsDisabled(record)) EmbossRectContents(&w);
        return;
    case kHighlightRadio:
        return DrawHighlightRadio(a);
    case kThermometer:
    case kRuler:
    case kDial:
        // Thermometers, rulers and dials are always drawn with the real-value flag set, whatever
        // the descriptor began with.
        return DrawByDescriptor(a, kVIFlagRealValue, true);
    case kLookTracked:
        drawing.ApplyStoredColors(record, false);
        return drawing.DrawExecutionKind(record, a.kind);
    case kTabControl:
    case kPictureMenu:
    case kBevelButton:
    case kBevelToggle:
    case kBevelToggle2:
    case kDropDown:
    case kComboBox:
    case kPictureButton:
        return drawing.DrawExecutionKind(record, a.kind);
    case kHierarchicalList:
        return DrawHierarchicalList(a);
    case kHierarchicalPopup:
        return DrawHierarchicalPopup(a);
    case kPopupByLook:
        return DrawPopupByLook(a);
    case kSplitter:
        return DrawByDescriptor(a, 0, false);
    default:
        // 6, 7 (the invisible button), 10, 11 and 15.
        return;
    }
}

} // namespace

// A forged number or a block too small is no block: it is neither read nor written.
Handle RedrawBlockOf(ControlRef control) {
    // The property holds a 32-bit reference to the block, not the block itself. A control that was
    // never asked to redraw has no such property and answers null, which SendRedrawRequest takes
    // as the sign to make one.
    uint32_t ref = 0;
    uint32_t size = 0;
    if (GetControlProperty(control, kRedrawRequestCreator, kRedrawRequestTag, sizeof ref, &size,
                           &ref) != noErr)
        return nullptr;
    Handle block = HandleFromRef(ref);
    if (!block || GetHandleSize(block) < kRedrawBlockSize || !*block) return nullptr;
    return block;
}

bool IsTextEntryObject(FormRecordHandle record) {
    if (!record || !*record || (*record)->type != kActiveObjectRecordType) return false;
    const ActiveObjectRecord* object = RecordAs<ActiveObjectRecord>(record);
    // A drop-down list counts in every look; a pop-up by look counts only in the looks that hand
    // it to the execution drawing.
    if (object->displayKind == kDropDownListKind) return true;
    if (object->displayKind != kLookPopupKind) return false;
    const int16_t look = GetLookNumber(FromRef32As<VI_Handler>(object->lookHandler));
    return look != kClassicLook && look != kPlatinumLook && look != kThemeLook;
}

void DrawControlFormObject(FormRecordHandle record, FormRecordHandle current) {
    if (!record || !*record || (*record)->type != kActiveObjectRecordType) return;
    // The record is read as a structure below, so a handle shorter than the fixed part is refused
    // first.
    if (GetHandleSize(reinterpret_cast<Handle>(record)) < kActiveObjectRecordFixedSize) return;
    if ((*record)->flags & kFormRecordHiddenFlag) return;
    IFormObjectDrawing& drawing = FormObjectDrawing();
    // A plug-in area that draws itself takes the place of everything below, the frame and focus
    // included.
    if (drawing.DrawPluginArea(record)) {
        CallNormalizeThemeDrawingState();
        return;
    }
    ActiveObjectRecord object;
    // Drawing can allocate and so move the record's handle; the copy keeps the fields steady
    // throughout.
    std::memcpy(static_cast<void*>(&object), *record, sizeof object);
    const Rect w = drawing.GetBoundsInWindow(record);
    PenNormal();
    DrawActiveKind(record, object, w, current);

    const uint8_t kind = object.displayKind;
    const bool hasFocus = drawing.HasFocus(record);
    // The focus alone is enough for a frame, even with theme variant 0. Combo boxes, default
    // buttons and splitters never get one here.
    if ((object.themeVariant != 0 || hasFocus) && kind != kComboBox && kind != kDefaultButton &&
        kind != kSplitter) {
        Rect frame = w;
        if (kind == kEnterableVariable &&
            ExtrasByte(object.extendedProperties, kExtrasVerticalScrollBar, 0) != 0)
            frame.right = static_cast<int16_t>(frame.right + GetScrollBarWidth());
        VIObj descriptor = DescriptorOf(record);
        descriptor.fKind = kVIKindFrame;
        descriptor.fBounds = frame;
        descriptor.fWidth = static_cast<int16_t>(frame.right - frame.left);
        descriptor.fHeight = static_cast<int16_t>(frame.bottom - frame.top);
        descriptor.SetObjectType(kind, false);
        descriptor.fHandler = FromRef32As<VI_Handler>(object.lookHandler);
        descriptor.fStyle = static_cast<int16_t>(object.themeVariant);
        bool focus = hasFocus;
        // An entry area that cannot take the focus never shows it in its frame; the other kinds
        // show it only in the highlighted active window.
        if (kind == kEnterableVariable && !object.focusable)
            focus = false;
        else if (focus)
            focus = drawing.IsInHilitedActiveWindow(record);
        SetFlag(descriptor, kVIFlagFocus, focus);
        descriptor.Draw(kVIModeFromWindow, nullptr);
    }
    CallNormalizeThemeDrawingState();
}

void DrawEnterableObjectValue(FormRecordHandle record, bool drawValue) {
    if (!record || !*record || (*record)->type != kFieldRecordType) return;
    if (GetHandleSize(reinterpret_cast<Handle>(record)) < kFieldRecordFixedSize) return;
    if ((*record)->flags & kFormRecordHiddenFlag) return;
    IFormObjectDrawing& drawing = FormObjectDrawing();
    FieldRecord field;
    std::memcpy(static_cast<void*>(&field), *record, sizeof field);
    VFormObject* object = ObjectOf(record);
    // A record without a runtime object gets -1, which is neither picture nor boolean, so its
    // value is drawn as text.
    const int16_t type = object ? LooksFormObjects().GetFieldType(object) : -1;
    const Rect w = drawing.GetBoundsInWindow(record);
    const bool hasFocus = drawing.HasFocus(record);
    const bool active = drawing.IsInHilitedActiveWindow(record);
    if (type != kFieldTypePicture) {
        drawing.ApplyStoredColors(record, true);
        // The ground is filled even when drawValue is false, so such a call leaves an empty area
        // rather than the old value.
        if (!field.autoFlag) FillRect(&w, GetWhitePattern());
        if (drawValue && type == kFieldTypeBoolean) {
            SetTextFontMapped(field.fontNumber);
            TextSize(field.fontSize);
            TextFace(field.face);
            TextMode(srcOr);
            VIObj descriptor = DescriptorOf(record);
            SetFlag(descriptor, kVIFlagFocus, hasFocus && active);
            ObjectValue value(record);
            // Only two states are shown here: zero is unchecked and any other number checked. The
            // value is fetched afresh and replaces what the descriptor carried.
            descriptor.fValue = value.IsTrue() ? 1 : 0;
            {
                // The inner block ends the clip before the text settings are put back.
                RectClipGuard clip(w);
                descriptor.Draw(kVIModeFromWindow, nullptr);
            }
            TextFace(normal);
            TextMode(srcOr);
        } else if (drawValue) {
            Rect text = w;
            // Scrolling moves the text's top up while the field's bounds stay: top 40 with a
            // scroll position of 12 starts the text at 28. Without a row view, the clip to w below
            // hides the part above the field.
            text.top = static_cast<int16_t>(text.top - field.scrollPosition);
            if (VFrameTextEdit* view = drawing.GetRowView(record)) {
                RGBColor fore;
                GetForeColor(&fore);
                view->SetTextColor(fore, 0);
                DrawValueInTextView(view, record, text);
            } else {
                RectClipGuard clip(w);
                SetTextFontMapped(field.fontNumber);
                TextSize(field.fontSize);
                TextFace(field.face);
                TextMode(srcOr);
                TEHandle entry = drawing.GetEntryTextRecord(record);
                // A text record is drawn as it stands and the value is not asked for. The
                // rectangle is a copy for the same reason as in DrawVariableKind.
                if (entry && *entry) {
                    Rect view = (**entry).viewRect;
                    TEUpdate(&view, entry);
                } else {
                    VStr<255> value;
                    int16_t code = 0;
                    // When the value cannot be had as text, nothing is drawn. The field's own
                    // justification wins; 0 means none was set, and the code returned with the
                    // text is used.
                    if (drawing.GetValueAsText(record, &value, &code))
                        drawing.DrawTextInRect(record, value, text, IsPrintingPort(),
                                               field.justification ? field.justification : code);
                }
                TextFace(normal);
                TextMode(srcOr);
            }
        }
    } else if (drawValue) {
        ObjectValue value(record);
        // A picture field holding another kind of value draws nothing, and no ground is filled for
        // it either.
        if (value.fCell.fType == ValueKind::kPicture) {
            drawing.ApplyStoredColors(record, false);
            DrawPictureValue(
                record, reinterpret_cast<PicHandle>(value.fCell.uValue.fPicture.fHandle.get()));
        }
    }
    if (field.themeVariant != 0) {
        VIObj descriptor = DescriptorOf(record);
        descriptor.fKind = kVIKindFrame;
        descriptor.fBounds = w;
        descriptor.fWidth = static_cast<int16_t>(w.right - w.left);
        descriptor.fHeight = static_cast<int16_t>(w.bottom - w.top);
        // Only an existing block with an explicit 0 makes the field not enterable. No block, or
        // one too short to reach the byte, answers 1 and counts as enterable.
        const bool notEnterable =
            field.extendedProperties != 0 &&
            ExtrasByte(field.extendedProperties, kExtrasEnterableByte, 1) == 0;
        if (type == kFieldTypeBoolean) {
            descriptor.SetObjectType(kVITypeCheckBox, false);
            // The frame of a boolean never shows the focus, because its check box already did
            // above.
            SetFlag(descriptor, kVIFlagFocus, false);
        } else {
            descriptor.SetObjectType(notEnterable ? kVITypeVariable : kVITypeField, false);
            SetFlag(descriptor, kVIFlagFocus, hasFocus && field.focusable && active);
        }
        descriptor.Draw(kVIModeFromWindow, nullptr);
    }
    CallNormalizeThemeDrawingState();
}

void DrawFormObjectWithLook(const DataFileContext* db, FormRecordHandle record, Handle descriptors,
                            Handle data) {
    if (!record || !*record || (*record)->type != kFieldRecordType) return;
    if (GetHandleSize(reinterpret_cast<Handle>(record)) < kFieldRecordFixedSize) return;
    FieldRecord field;
    std::memcpy(static_cast<void*>(&field), *record, sizeof field);
    const Rect w = FormObjectDrawing().GetBoundsInWindow(record);
    // Text without a datum is the fallback: whatever fails in the checks below, the field still
    // gets its ground and its frame.
    uint8_t type = kFieldTypeText;
    bool haveDatum = false;
    uint32_t datum = 0;
    // The descriptors describe this field when its table number is 0, or when the database's
    // descriptor for its table is the very handle passed in. For another table they are ignored,
    // since the field number would pick an unrelated column.
    bool ownDescriptors = field.tableNumber == 0;
    if (!ownDescriptors && descriptors) {
        ownDescriptors = db && TableDescriptorOf(*db, field.tableNumber) == descriptors;
    }
    if (ownDescriptors && descriptors && *descriptors &&
        GetHandleSize(descriptors) >= kTableDescriptorHeaderSize) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(*descriptors);
        const int16_t count = LoadS16Native(bytes);
        const int32_t number = field.fieldNumber;
        // Field numbers start at 1, so field 3 lies two descriptors past the header. The offset
        // may be meaningless for a number below 1 and is used only after the range test that
        // follows.
        const Size at = kTableDescriptorHeaderSize + Size(kFieldDescriptorSize) * (number - 1) +
                        kFieldTypeOffset;
        if (number >= 1 && number <= count && GetHandleSize(descriptors) > at) {
            type = bytes[at];
            // Each field has 4 bytes of data: field 3 occupies bytes 8 to 11 and needs a handle of
            // at least 12. With less, the type is still known but there is no datum.
            if (data && *data && GetHandleSize(data) >= Size(4) * number) {
                datum = LoadU32Native(reinterpret_cast<const uint8_t*>(*data) + 4 * (number - 1));
                haveDatum = true;
            }
        }
    }
    // Built from the layout record even if a runtime object exists, because the value comes from
    // the data passed in and not from the object.
    VIObj descriptor = VIObj::VIObjFromLayoutObject(record);
    descriptor.ApplyColors(kVIModeFromWindow, nullptr);
    SetTextFontMapped(field.fontNumber);
    TextSize(field.fontSize);
    TextFace(field.face);
    TextMode(srcOr);
    if (type == kFieldTypeBoolean) {
        descriptor.fKind = kVIKindBooleanField;
        SetFlag(descriptor, kVIFlagThreeState, true);
        SetFlag(descriptor, kVIFlagFocus, false);
        // 1 true, 2 false, 0 the mixed state.
        descriptor.fValue = !haveDatum || datum == 1 ? 1 : datum == 2 ? 0 : datum == 0 ? 2 : 1;
        descriptor.Draw(kVIModeFromWindow, nullptr);
    } else {
        FillRect(&w, GetWhitePattern());
        // For these types the datum is a reference to a handle holding the bare characters. There
        // is no length byte; the size of the handle is the length of the text.
        Handle text = haveDatum ? HandleFromRef(datum) : nullptr;
        if (text && *text) DrawWrappedTextBox(*text, int32_t(GetHandleSize(text)), &w, 0);
    }
    if (field.themeVariant != 0) {
        descriptor.fKind = kVIKindFrame;
        descriptor.SetObjectType(kVITypeField, false);
        // The descriptor is used a second time for the frame, so the value and the three-state
        // flag left by a boolean must be cleared first.
        descriptor.fValue = 0;
        SetFlag(descriptor, kVIFlagThreeState, false);
        SetFlag(descriptor, kVIFlagFocus, false);
        descriptor.Draw(kVIModeFromWindow, nullptr);
    }
    // The port is shared with whatever is drawn next, so the plain face and mode are put back; the
    // font and size stay as this field set them.
    TextMode(srcOr);
    TextFace(normal);
    CallNormalizeThemeDrawingState();
}
