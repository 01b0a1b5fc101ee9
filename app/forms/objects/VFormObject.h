// The runtime object of one object of an open form. A form context builds one for each object
// record of its form; the record's runtime-object field points back to it. Every behaviour of
// a form object at run time is a virtual operation; this class gives the defaults, which are
// what the static objects (shapes, lines, static texts, pictures, groups, matrices) need, and
// the derived classes override the rest.
//
// The object owns its value cell, its value cache, its static text source (a static text or
// group box whose text holds references keeps the text as defined there, and the record's
// text becomes the merged text), its method lines, its format object, its entry filter and one
// reference to its language manager. It never owns its record (the form owns it) nor its
// context. Contexts are reached through IFormObjectContexts (FormObjectServices.h).
#pragma once

#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QuickDraw.h>

#include <KzPluginTypes.h>

#include <cstdint>

#include "drawing/quickdraw/PackedColor.h"
#include "forms/objects/MethodRunWatch.h"
#include "forms/objects/VCVCache.h"
#include "shell/windows/FormRecords.h"
#include "toolbox/core/VObject.h"
#include "toolbox/core/ValueCell.h"

class VFormContext;
class VFormObjectRef;
class VI_Handler;
class VIntlMgr;
class VPainter;
class VString;
class VFrame;
class VView;

// Bits of the selector of IsVisibleInContext; -1 selects every object.
constexpr int32_t kSelectHeaderBand = 0x1;
constexpr int32_t kSelectRowBand = 0x2;
constexpr int32_t kSelectBreakBand = 0x4;
constexpr int32_t kSelectFooterBand = 0x8;
constexpr int32_t kSelectAllBands = 0xF;
constexpr int32_t kSelectInvert = 0x10;
constexpr int32_t kSelectPartly = 0x20;
constexpr int32_t kSelectNoPluginAreas = 0x40;
constexpr int32_t kSelectOpaqueKinds = 0x80;
constexpr int32_t kSelectRowStateBits = 0x100;

// Form events the base sends.
constexpr int32_t kFormEventLoseFocus = 14;
constexpr int32_t kFormEventGainFocus = 15;
constexpr int32_t kFormEventMouseEnter = 35;
constexpr int32_t kFormEventMouseLeave = 36;
constexpr int32_t kFormEventMouseMove = 37;

// Bits of the edit menu's state that UpdateEditCommands gives.
constexpr uint32_t kEditCommandUndo = 0x1;
constexpr uint32_t kEditCommandCut = 0x2;
constexpr uint32_t kEditCommandCopy = 0x4;
constexpr uint32_t kEditCommandPaste = 0x8;
constexpr uint32_t kEditCommandClear = 0x10;
constexpr uint32_t kEditCommandSelectAll = 0x20;

// An active object (type 9) of display kind 10 or 11: a plug-in area.
bool IsPluginAreaObject(FormRecordHandle record);

class VFormObject : public VObject {
public:
    VFormObject(VFormContext* context, FormRecordHandle record, int32_t page);
    ~VFormObject() override;
    VFormObject(const VFormObject&) = delete;
    VFormObject& operator=(const VFormObject&) = delete;

    // The virtual operations, in their table's order.
    virtual int16_t GetMarginH();
    virtual int16_t GetMarginV();
    virtual int16_t GetVScrollBarWidth();
    virtual int16_t GetHScrollBarHeight();
    virtual void GetContentRect(Rect* out, bool flag);
    virtual void SetHidden(bool hidden, bool quiet, void* reference);
    virtual void GetText(VString* sink);
    virtual void SetText(const VString* text);
    virtual bool IsTextKind();
    virtual void AddVisibleRegion(RgnHandle shape, RgnHandle accumulated);
    virtual bool HitTest(Point point, int32_t row);
    virtual bool SetJustification(int16_t code);
    virtual int16_t GetJustification();
    virtual void GetFormatText(Str255 out);
    virtual void SetFormatText(ConstStr255Param text);
    virtual void GetTitle(Str255 out);
    virtual void SetTitle(ConstStr255Param text);
    virtual bool SetFontNumber(int16_t number);
    virtual bool SetFontSize(int16_t size);
    virtual bool SetFontStyle(uint8_t face);
    virtual bool SetColorIndices(FormColor fore, FormColor back);
    virtual bool IsEnterable();
    virtual void SetEnterable(bool enterable);
    virtual void SetExtText(ConstStr255Param text);
    virtual void SetExtLong(int32_t value);
    virtual void SetScrollBars(bool horizontal, bool vertical);
    virtual void GotoRow(int32_t row);
    virtual void ScrollToRow(int32_t row, bool flag);
    virtual bool MatchesRef(const VFormObjectRef* reference);
    virtual void ApplyColorIndices(FormColor fore, FormColor back, uint32_t lookHandler);
    // Sets the characters that move between objects in the 256-bit set: Tab, Return, Enter.
    virtual void GetNavigationKeys(uint8_t set[32]);
    // The edit menu's state as bits of enabled commands.
    virtual void UpdateEditCommands(uint32_t* enabledCommands);
    virtual void UpdateAtCycleEnd();
    // A press on the object: a drag, or the focus and the click; whether the focus moved.
    virtual bool TrackMouse(const EventRecord& event);
    virtual int32_t RunObjectMethod(int32_t event);
    // What a caller watches across a method of the object that may close its form.
    MethodRunWatches& RunWatches() { return fRunWatches; }
    virtual bool IsEventEnabled(int32_t event, int32_t* effectiveEvent);
    virtual void GetDataSourceRef(PointerBlock* out);
    // Shows the object's help tip at its bounds for the list row (-1: the current row).
    virtual void ShowHelpTip(int32_t row);
    virtual int16_t GetMethodId();
    virtual bool GetEventMask(FormEventMask* out);
    virtual bool IsSameRadioGroup(VFormObject* other);
    virtual void Undo();
    virtual void Redo();
    virtual void Cut();
    virtual void Copy();
    virtual void Paste();
    virtual void Clear();
    virtual void SelectAll();
    virtual void SetSelectionRange(int32_t start, int32_t end);
    virtual bool HasView();
    virtual void Draw(VPainter* painter, bool flag);
    virtual void DrawWithFlag(VPainter* painter);
    virtual VFrame* GetView();
    virtual bool CanStartDrag();
    virtual void SetLanguage(int32_t languageId);
    virtual void Press();
    virtual void SetActive(bool active, bool focused);
    virtual bool CanLoseFocus(bool validate);
    virtual void Idle();
    virtual void Click(const EventRecord& event);
    virtual bool HandleEvent(const EventRecord& event);
    virtual void MouseEntered();
    virtual void MouseLeft();
    virtual void MouseMoved();
    virtual bool KeyDown(const EventRecord& event);
    virtual void GainFocus(int32_t direction);
    virtual bool LoseFocus(bool validate);
    virtual void UpdateFromValue(bool flag);
    virtual void AttachToPage(bool flag);
    virtual void DetachFromPage(bool flag);
    virtual void ApplyVisibility(bool hidden, void* reference);
    virtual void Offset(const Rect& oldWindowRect, const Rect& newWindowRect);
    virtual bool ContainsPoint(Point point, int32_t row);
    virtual bool IsActiveObject();
    virtual bool IsActiveInRow(int32_t row);
    virtual bool CanTakeFocus(int32_t direction);
    virtual bool CanTakeFocusInRow(int32_t direction, int32_t row);
    virtual void AdjustCursor(Point point);
    virtual bool RefreshDynamicContent(bool dirty);
    virtual void NotifyRecordEvent();

    // Accessors.
    FormRecordHandle GetRecord() const { return fRecord; }
    VFormContext* GetFormContext() const { return fContext; }
    int32_t GetPage() const { return fPage; }
    bool IsDirty() const { return fDirty != 0; }
    bool IsHovered() const { return fHovered != 0; }
    bool WantsIdle() const { return fWantsIdle != 0; }
    Handle GetStaticTextSource() const { return fStaticTextSource; }
    const Rect& GetWindowRect() const { return fWindowRect; }
    uint32_t GetRowStateBits() const { return fRowStateBits; }
    void SetRowStateBits(uint32_t bits) { fRowStateBits = bits; }
    VCVCache& GetValueCache() { return fValueCache; }

    void GetDefinitionRect(Rect* out) const;
    void GetBoundsInWindow(Rect* out, int32_t row) const;
    // The language manager with one more reference; the caller releases it.
    VIntlMgr* GetIntlMgr() const;
    uint32_t GetTextEncoding() const;
    // The extended-properties block of a field or active object; with create, made when
    // missing. Null for other types (and when memory runs out).
    Handle GetExtendedProperties(bool create);
    // The drag-and-drop properties object of a field, active object or list box, else null.
    void* GetDragDropProperties() const;
    // Whether the object is a splitter, and its orientation (may be null).
    bool GetAutoSizeInfo(int16_t* orientation) const;
    void ReleaseFormatObject();
    void CallUpdateFromValue(bool flag) { UpdateFromValue(flag); }

    // Bounds, bands, visibility and redraw.
    int32_t GetThemeVariant() const;
    void OutsetByBorder(Rect* rect) const;
    bool IsOnCurrentPage() const;
    bool IsInVisibleRows(bool partly) const;
    bool IsInHeaderBand(bool useTop) const;
    bool IsInFooterBand(bool useBottom, bool belowFooterAllowed) const;
    bool IsVisibleInContext(int32_t selector) const;
    bool IsOpaqueKind() const;
    void GetVisibleBounds(Rect* out) const;
    void InvalidateIfVisible(bool force);
    void MarkDirty(bool force);
    bool SetBounds(const Rect& rect, bool redraw);
    void UpdateWindowRect();
    void AttachToPageClipped(bool flag);
    void DetachFromPageClipped(bool flag);
    void ScrollIntoView();
    bool IsBeingEdited() const;
    void DrawPictureInRect(PicHandle picture, const Rect& rect, uint8_t mode);
    // Merges the static text source into the record's text; *changed tells whether the
    // record's text was replaced.
    void RefreshStaticText(bool* changed);

    // Values of fields and variables (VFormObjectValues.cpp). The cell a field read gives
    // shares the handles of the object's own cell, valid until the object's next read.
    bool GetFieldSource(Handle* table, int16_t* field, Handle* buffer);
    bool GetValue(ValueCell* out, uint8_t* flag, bool useCache);
    void SetValue(const ValueCell& cell, bool keepStamp);
    ValueKind GetValueKind();
    int32_t GetValueAsLong();
    double GetValueAsReal();
    bool GetValueAsBoolean();
    void SetValueFromLong(int32_t value);
    void SetValueFromBoolean(bool value);
    bool HasValueChanged(bool update);
    bool IsDisabled();
    void SetDisabled(bool disabled);
    // The object commands' store of the disabled bit into the variable an active object shows
    // (process or interprocess by the object's scope), with no value; other objects do nothing.
    void StoreInVariable(bool disabled) { SetDisabled(disabled); }
    bool GetValueAsText(VString* sink, int16_t* justification, bool useCache);
    bool GetValueAsEntryText(VString* sink);
    // The formatters append to the sink; a null manager is the default one.
    static bool FormatValueForDisplay(const ValueCell& cell, ConstStr255Param format, VString* sink,
                                      int16_t* justification, VIntlMgr* manager);
    static bool FormatValueForEntry(const ValueCell& cell, ConstStr255Param filterText,
                                    ConstStr255Param format, VString* sink, VIntlMgr* manager);

    // Form events, object methods and focus (VFormObjectEvents.cpp).
    int32_t SendEvent(int32_t event, int32_t recordMode);
    bool HasFocus() const;
    bool IsActiveInContext();
    bool IsFocusableInContext(int32_t row);
    bool CanBeFocused(int32_t direction, int32_t row);
    void FocusObject(int32_t direction);
    bool LeaveObject(bool validate, bool resetTextInput);
    bool KeyDownClipped(const EventRecord& event);
    bool HandleEventClipped(const EventRecord& event);
    void PressClipped();
    void SetActiveClipped(bool active, bool focused);
    void MouseEnteredClipped(Point point, bool flag);
    void MouseLeftClipped(Point point);
    void MouseMovedClipped(Point point);
    bool CanLoseFocusClipped(bool validate);
    void IdleIfActive();
    static void ResetKeyboardLanguage();

    // Colours and looks (VFormObjectLooks.cpp).
    VI_Handler* GetLookHandler() const;
    bool ApplyStoredColors(bool adjustForRow);
    // *pendingText (may be null) receives -12 when the text colour is the look's and no text
    // colour out was given, else 0.
    bool AdjustColorsForRow(RGBColor* back, RGBColor* other, RGBColor* text, int32_t* pendingText);
    // The colour of a look colour code from the look manager's own theme handler, packed
    // 0x00BBGGRR.
    static PackedColor GetLookColorRGB(int32_t code);
    // The colour of a form objects' colour index (a row array's colour), packed 0x00BBGGRR by
    // the high byte of each component; a negative index is a marker and stays as it is.
    static PackedColor PaletteIndexToColor(int32_t index);

    // The entry filter the object keeps while it is being edited; null when it has none.
    Handle GetEntryFilter() const { return fEntryFilter; }

protected:
    bool IsHidden() const;
    // During a display-detail pass, an object overlapping the row band takes no redraw.
    bool SkipsRedrawInDetailPass() const;
    // Sets the dirty flag for an attribute change unless hidden or in a display-detail pass.
    void NoteAttributeChange();

    FormRecordHandle fRecord;
    VFormContext* fContext;
    Handle fEntryFilter = nullptr;
    ValueCell* fValueCell = nullptr;
    VCVCache fValueCache;
    int32_t fPage;
    uint8_t fDirty = 0;
    uint8_t fHovered = 0;
    uint8_t fWantsIdle = 0;
    Handle fStaticTextSource = nullptr;
    Rect fWindowRect{0, 0, 0, 0};
    int32_t fValueStamp = -1;
    uint32_t fRowStateBits = 0;
    IRefCountable* fFormatObject = nullptr;
    Handle fMethodLines = nullptr;
    int16_t fMethodLineCount = 0;
    int16_t fMethodRunDepth = 0;
    VIntlMgr* fIntlMgr = nullptr;
    // The calls of this object's method that watch it (MethodRunWatch.h).
    MethodRunWatches fRunWatches;
};
