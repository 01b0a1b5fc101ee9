// The runtime object of every field and of every active object that has no class of its own:
// the object that the user types into, clicks and presses. It owns the text view (or the
// classic entry record) that shows and edits its text, and the system controls some kinds
// need: the push button of a default button in the theme look and the scroll bar of a text
// field.
//
// Two text engines are shared by every control object, one single-line and one multi-line;
// they draw and measure the texts of objects without a view of their own, and remember the
// settings last sent so that equal settings are sent once. They are made by the first
// construction and deleted by DisposeSharedTextEngines (at quit, with the picture caches); a
// construction after that makes them again.
//
// Text entry (keys, the focus's arrival and departure, the edit commands) lives in
// VFormObject_ControlText.cpp; clicks, presses, the focus rules and the cursor in
// VFormObject_ControlClicks.cpp. The view and controls are made and released with the page.
//
// The subclasses below behave as this class until their own behaviour is built.
#pragma once

#include <kzmac/Controls.h>
#include <kzmac/TextEdit.h>

#include <cstdint>

#include "forms/definitions/DefaultButtonRedraw.h"
#include "forms/objects/VFormObject.h"
#include "looks/descriptions/VI_BevelInfoBlock.h"

class VClic;
class VFrameTextEdit;
class VFrameTextEditDropInfo;

// The option words of the two shared engines.
constexpr uint32_t kSharedSingleLineOptions = 0x10044;
constexpr uint32_t kSharedMultiLineOptions = 0x900c5;

// The control property that the theme default button's draw handler keeps (its block holds a
// pointer to an offscreen world first), as the drawing of the button lays it out.
constexpr uint32_t kDefaultButtonPropertyCreator = kRedrawRequestCreator;
constexpr uint32_t kDefaultButtonPropertyTag = kRedrawRequestTag;
// The smallest block the draw handler keeps in that property.
constexpr int32_t kDefaultButtonPropertyMinSize = kRedrawBlockSize;

// The control definition of the field scroll bars: the live scroll bar.
constexpr int16_t kLiveScrollBarProc = 386;
// The definition the field and list scroll bars are made with: one for the whole process,
// kLiveScrollBarProc until set (and again once the form objects' services are removed).
int16_t GetScrollBarDefinition();
void SetScrollBarDefinition(int16_t definition);

// The engines and their caches of what was last sent.
struct SharedEngineCache {
    bool firstUse = true;
    uint32_t options = 0;
    uint32_t backColor = 0;
    uint32_t textColor = 0;
    int16_t font = 0;
    int16_t size = 0;
    uint8_t face = 0;
    int32_t alignment = 0;
    // How many settings were sent to the engine since it was made.
    int32_t sends = 0;
};

// Deletes both shared engines, clears their pointers and sets both first-use flags.
void DisposeSharedTextEngines();

// The control sub-kind of an active object backed by a system control of one of the control
// display kinds (its standard-action code, below 35); 0 for every other object.
int32_t GetControlSubKind(VFormObject* object);

class VFormObject_Control : public VFormObject {
public:
    VFormObject_Control(VFormContext* context, FormRecordHandle record, int32_t page);
    ~VFormObject_Control() override;

    // Geometry and drawing.
    int16_t GetMarginH() override;
    int16_t GetMarginV() override;
    int16_t GetVScrollBarWidth() override;
    int16_t GetHScrollBarHeight() override;
    void GetContentRect(Rect* out, bool includeFocus) override;
    void Draw(VPainter* painter, bool flag) override;

    // Text and properties.
    void GetText(VString* sink) override;
    void SetText(const VString* text) override;
    bool IsTextKind() override;
    bool SetJustification(int16_t code) override;
    int16_t GetJustification() override;
    void GetFormatText(Str255 out) override;
    void ShowHelpTip(int32_t row) override;
    void SetFormatText(ConstStr255Param text) override;
    bool SetFontNumber(int16_t number) override;
    bool SetFontSize(int16_t size) override;
    bool SetFontStyle(uint8_t face) override;
    bool SetColorIndices(FormColor fore, FormColor back) override;
    bool IsEnterable() override;
    void SetEnterable(bool enterable) override;
    void SetExtText(ConstStr255Param text) override;
    void SetExtLong(int32_t value) override;
    void GetDataSourceRef(PointerBlock* out) override;
    bool IsSameRadioGroup(VFormObject* other) override;
    bool HasView() override;
    VFrame* GetView() override;
    bool CanStartDrag() override;

    // The page: views, system controls, visibility and moves.
    bool HandleEvent(const EventRecord& event) override;
    void UpdateFromValue(bool applyDefaults) override;
    void AttachToPage(bool flag) override;
    void DetachFromPage(bool flag) override;
    void ApplyVisibility(bool hidden, void* reference) override;
    void Offset(const Rect& oldWindowRect, const Rect& newWindowRect) override;

    // Text entry.
    bool KeyDown(const EventRecord& event) override;
    void GainFocus(int32_t direction) override;
    bool LoseFocus(bool validate) override;
    bool CanLoseFocus(bool validate) override;
    void SetActive(bool active, bool focused) override;
    void Idle() override;
    void GetNavigationKeys(uint8_t set[32]) override;
    void UpdateEditCommands(uint32_t* enabledCommands) override;
    void Undo() override;
    void Cut() override;
    void Copy() override;
    void Paste() override;
    void Clear() override;
    void SelectAll() override;
    void SetSelectionRange(int32_t start, int32_t end) override;
    // The text shown again from the value when it changed; whether the object was refreshed.
    bool RefreshDynamicContent(bool redraw) override;

    // Clicks, presses, focus rules and cursor.
    void Click(const EventRecord& event) override;
    void Press() override;
    bool ContainsPoint(Point point, int32_t row) override;
    bool IsActiveObject() override;
    bool IsActiveInRow(int32_t row) override;
    bool CanTakeFocus(int32_t direction) override;
    bool CanTakeFocusInRow(int32_t direction, int32_t row) override;
    void AdjustCursor(Point point) override;
    void MouseMoved() override;

    // Added operations.
    virtual void SetTextView(VFrameTextEdit* view);
    // Draws or measures a text with the object's font, face, size, colours and justification
    // (override: a justification code in place of the object's) through a shared engine.
    virtual void DrawTextInRect(const VString& text, const Rect& rect, int32_t flags,
                                const int16_t* justification);
    virtual void MeasureTextInRect(const VString& text, const Rect& rect, int32_t* width,
                                   int32_t* height, bool forceMultiLine,
                                   const int16_t* justification);
    // Applies the non-null font, face and size to the view, or measures the entry record
    // again.
    virtual void SetTextStyle(const int16_t* font, const uint8_t* face, const int16_t* size);
    virtual void NoteTextChanged();

    // Non-virtual members.
    bool WantsTextView();
    // A new view owned by the caller (null without memory); position may be null.
    VFrameTextEdit* CreateTextView(bool detached, const Rect* position);
    void AttachTextView();
    void ReleaseTextView();
    void ResetButtonValue(bool reset);
    void ApplyDefaultValue();
    bool IsClickInControl(Point local, ControlPartCode* part);
    void AttachFieldScrollBar(const Rect& bounds);
    // The hierarchical list of a hierarchical pop-up menu (kind 24): placed at the bounds and
    // kept in the record's group link when the page is shown, placed again when the object
    // moves, and let go of its owner when the page is left.
    void PlaceHierList(const Rect& bounds, bool keep);
    void ReleaseHierList();
    // The views' drop handler (data: the object): text dropped into the object's view goes as
    // a message to the process that owns the form's window; 1 when it was posted, else 0.
    static int32_t OnTextViewDrop(VFrameTextEdit* view, VFrameTextEditDropInfo* drop, void* data);
    void DrawViewFrame(VPainter* painter, VFrameTextEdit* view);
    // The view alone, and the looks' frame around it (object type and focus bit given).
    void DrawOwnView(VPainter* painter, VFrameTextEdit* view);
    void DrawFrameAroundView(int16_t objectType, bool focus);

    // Text entry: one typed key for an object with an entry record or a view; the value's
    // entry text into them; the selection when the focus comes from the keyboard; the modified
    // state (the view's flag when there is a view, else the record's).
    void HandleTextKey(const EventRecord& event);
    void LoadEntryText(bool select);
    void PlaceEntrySelection();
    bool IsModified();
    void SetModified(bool modified);
    // Whether the entry filter lets every character through: no filter, no items, or one item
    // at position -1.
    bool HasEmptyFilter() const;

    // Clicks: the standard action and the click event of a press or click that counted, in
    // the order the action code asks; whether a field may be entered by a click; whether a
    // point outside the object's bounds belongs to its view.
    void RunActionAndClickEvent(int32_t event);
    bool IsEnterableByClick();
    bool IsClickOutsideInView(Point point, int32_t row);
    // The standard-action code (0 for kinds that carry none, and above 34).
    int32_t GetActionCode() const;

    // Accessors.
    VFrameTextEdit* GetTextView() const { return fTextView; }
    VFrameTextEdit* GetRowView() const { return fRowView; }
    TEHandle GetTextRecord() const { return fTextRecord; }
    bool IsViewDeferred() const { return fViewDeferred != 0; }
    bool IsTextChanged() const { return fTextChanged != 0; }
    // The record's control (field: its scroll bar), when it is a live control.
    ControlRef GetRecordControl() const;

    // The shared engines (null when they do not exist) and their caches.
    static VFrameTextEdit* GetSharedEngine(bool multiLine);
    static VFrameTextEdit* GetCurrentSharedEngine();
    static const SharedEngineCache& GetSharedEngineCache(bool multiLine);

protected:
    // The global point in the window's coordinates (its port current for the conversion only);
    // without a window the point as it is.
    static Point WindowLocalPoint(WindowRef window, Point global);
    // Whether the mouse is over the window (no window: never); *mouse: its global point.
    static bool MouseIsOverWindow(WindowRef window, Point* mouse);

    // The field or active object's text attributes; false for other records.
    struct TextSettings {
        int16_t font = 0;
        int16_t size = 0;
        uint8_t face = 0;
        int16_t justification = 0;
        bool transparent = false;
        bool keyboardFocus = false;
    };
    bool GetTextSettings(TextSettings* out) const;
    uint8_t GetDisplayKind() const;
    bool IsField() const;
    bool IsActive() const;
    bool ExtrasByte(int32_t offset, uint8_t* out);
    // The line height (ascent + descent + leading) of the object's font, at least 1.
    int16_t MeasureLineHeight() const;
    // Three situations of a list form's rows: 0 not in the rows, 1 in the rows with a current
    // row, 2 in the rows without one.
    int32_t RowSituation() const;
    int16_t LookNumber() const;
    // The picture the object's value holds (a picture field, a kind-0 variable with more than
    // a trailer's bytes), or null.
    Handle PictureOfValue();
    // The clipboard's picture into a picture field or picture variable; whether it took it.
    bool PastePicture();
    // With an entry record, a vertical scroll bar and its control: the control follows the
    // record's text.
    void UpdateScrollBarOfRecord();
    // The typed text kept as the field's pending text in list-edit mode; true.
    bool KeepPendingText(const VString& text);
    // A click on a three-dimensional button, by the parts it was pressed and released on.
    void ClickBevelButton(const EventRecord& event, int32_t eventNumber);
    // Clicks on a field, on an enterable variable (kind 0) and on a part the look tracks
    // (kind 22).
    void ClickField(const EventRecord& event, VClic& click, Point local);
    void ClickEnterableVariable(const EventRecord& event, VClic& click, Point local);
    void ClickLookPart(const EventRecord& event);
    void TurnOffRadioGroup();
    // The pressed state drawn through the look, flushed, and held for 3 ticks.
    void DrawPressed();
    bool TakesFocus(int32_t direction, bool withEntryTests);
    void SetRecordControl(ControlRef control);
    void DisposeDefaultButtonControl(ControlRef control);

    TEHandle fTextRecord = nullptr;
    VFrameTextEdit* fTextView = nullptr;
    VFrameTextEdit* fRowView = nullptr;
    uint8_t fViewDeferred = 0;
    uint8_t fTextChanged = 0;
};

// Kinds 18 to 20: three-dimensional buttons. The button keeps the parsed description of its
// title, which the looks draw and track it from; it is parsed again whenever the title, the
// size or the face changes, and a move only asks for a new layout.
class VFormObject_BevelButton : public VFormObject_Control {
public:
    VFormObject_BevelButton(VFormContext* context, FormRecordHandle record, int32_t page);
    ~VFormObject_BevelButton() override;

    // The new text merged field by field into the stored title.
    void SetFormatText(ConstStr255Param text) override;
    // Replaces the label (the title up to the first separator), keeping the other parts.
    void SetTitle(ConstStr255Param text) override;
    bool SetFontSize(int16_t size) override;
    bool SetFontStyle(uint8_t face) override;
    void Offset(const Rect& oldWindowRect, const Rect& newWindowRect) override;

    VI_BevelInfoBlock* GetBevelInfo() { return &fBevelInfo; }
    int32_t GetPressedPart() const { return fPressedPart; }
    void SetPressedPart(int32_t part) { fPressedPart = part; }
    // 1: drawn disabled with a value, the button first captures what lies under it
    // (CaptureBackgroundAsPicture); 0 (the default) and every other value: not.
    int16_t GetBackgroundMode() const { return fBackgroundMode; }
    void SetBackgroundMode(int16_t mode) { fBackgroundMode = mode; }

private:
    VI_BevelInfoBlock fBevelInfo;
    // -1 none; 1 the menu part released; 4 the body released after pressing the menu part.
    int32_t fPressedPart = -1;
    int16_t fBackgroundMode = 0;
};

// The settings of a picture pop-up menu or picture button: its picture (without one nothing
// is drawn or tracked) and the mask picture drawn with it, the columns and rows it is divided
// into (cells numbered row by row from 1), the menu's margins, the option flags
// (VPictureButtonFlags), the menu's frame hint and the button's animation interval in ticks.
// The handles belong to the resource chain or to the variable: nothing is freed here.
struct VPictureButtonInfoBlock {
    uint8_t fParsed = 0;
    Handle fPicture = nullptr;
    Handle fMask = nullptr;
    int32_t fMarginH = 0;
    int32_t fMarginV = 0;
    int32_t fColumns = 0;
    int32_t fRows = 0;
    int32_t fOptions = 0;
    int16_t fFrameHint = 0;
    int32_t fTicks = 0;
    Str255 fVariableName = {0};
};

// The option flags of a picture button.
enum VPictureButtonFlags : int32_t {
    kPictureButtonRepeats = 0x01,        // keeps advancing while held
    kPictureButtonWraps = 0x02,          // from the last frame to the first
    kPictureButtonRollover = 0x10,       // the frame after the normal ones while pointed at
    kPictureButtonPushes = 0x20,         // back to the first frame when released
    kPictureButtonOverBackground = 0x40, // drawn over a snapshot, with transparency
    kPictureButtonDisabledCell = 0x80,   // the last cell is the disabled image
};

// The common base of picture pop-up menus and picture buttons.
class VFormObject_PictureMenuButtonBase : public VFormObject_Control {
public:
    using VFormObject_Control::VFormObject_Control;

    VPictureButtonInfoBlock* GetPictureInfo() { return &fPictureInfo; }

private:
    VPictureButtonInfoBlock fPictureInfo;
};

// Kind 17: picture pop-up menu.
class VFormObject_PictureMenu : public VFormObject_PictureMenuButtonBase {
public:
    using VFormObject_PictureMenuButtonBase::VFormObject_PictureMenuButtonBase;
};

// Kind 27: picture button.
class VFormObject_PictureButton : public VFormObject_PictureMenuButtonBase {
public:
    using VFormObject_PictureMenuButtonBase::VFormObject_PictureMenuButtonBase;
};

// Kind 6, the scrollable area of an array: VFormObject_Array.h.

// Kind 25: combo box.
class VFormObject_ComboBox : public VFormObject_Control {
public:
    using VFormObject_Control::VFormObject_Control;
};

// Sets to 0 every other object of the current page that is in the object's radio group and
// true, invalidating each.
void ClearRadioGroup(VFormObject* object);
// The radio button (kind 3) of the object's group next to it in the chain that starts at first:
// backwards the last one before it, else the last one of the chain; forwards the first one
// after it, else the first one of the chain. Null when the group has no other member.
VFormObject* FindAdjacentRadioButton(VFormObject_Control* object, FormRecordHandle first,
                                     bool previous);
