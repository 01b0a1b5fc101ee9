// The drop-down: a list control with a frame, a content area and an arrow box. A click opens a
// pop-up window (VDropWindow) below or above the control holding the list a subclass builds,
// and the control runs its own event loop (TrackPopup) until the list asks to close (-994), a
// closing key, a click elsewhere, or the owner window going away ends it.
//
// The pop-up loop, per pass (WaitNextEvent, 2 ticks):
//   mouse down in the pop-up -> the window's HandleClick; anywhere else -> closed, cancelled,
//                               the click swallowed
//   mouse up                 -> the arrow box released; in the pop-up, the window's HandleClick
//   key down, auto-key       -> the control's own HandleKey (the subclass forwards or closes)
//   update of a window       -> drawn again and emptied
//   then, at every pass      -> mouse moved: the arrow test in the owner window, the hover test
//                               in the pop-up; not moved: a collapsed or hidden owner cancels
//
// Rules:
//  - The pop-up window and the painter held for it exist only inside TrackPopup; both are null
//    outside it. The painter is the control's window's and is released once, at the loop's end.
//  - The hover test reads the mouse in the pop-up's own port, whatever the arrow test read in
//    the owner window.
//  - The editor, when there is one, is a child of the control and lives while the control has
//    the focus.
//  - The five operations that fill, empty and open the pop-up, make the editor and hear of a
//    new selection are the subclass's.
#pragma once

#include <kzmac/Events.h>

#include <cstdint>

#include "ui/VControl.h"

class VDropWindow;

// Look widget kinds of the drop-down family.
enum : int32_t {
    kWidgetListRow = 3,
    kWidgetDropDownField = 4,
    kWidgetDropDownArrow = 30,
};
// The list asks the drop-down to end the pop-up loop; the list's current element changed.
constexpr int32_t kMsgClosePopup = -994;
constexpr int32_t kMsgListSelectionChanged = -1000;
// Messages 3 to 7 belong to the editor.
constexpr int32_t kFirstEditorMessage = 3;
constexpr int32_t kLastEditorMessage = 7;
// The pop-up's height when a subclass says nothing, its gap to the control, the room kept from
// the screen's edge and the menu bar, and the loop's sleep.
constexpr int32_t kDropDownListHeight = 70;
constexpr int32_t kPopupGap = 2;
constexpr int32_t kPopupWidthInset = 4;
constexpr int32_t kPopupScreenMargin = 4;
constexpr uint32_t kPopupSleepTicks = 2;
// What the loop's end flushes: mouse-down, key-down and key-up events.
constexpr uint16_t kPopupFlushMask = 26;

class VDropDown : public VListControl {
public:
    VDropDown(VView* parent, int32_t commandId);
    ~VDropDown() override;

    void SetSize(int32_t width, int32_t height, bool redraw) override;
    void DrawBackground(VPainter& painter) override;
    bool MouseDown(VClic& click) override;
    void MouseWheel(VClic& click) override;
    void KeyHook() override;
    void LoseFocus(VFrame* newFocus) override;
    void GainFocus() override;
    int32_t SendMessage(VFrame* sender, int32_t message, void* param) override;
    void WindowActivated(bool active) override;
    void PrepareToDie() override;
    int32_t QueryHookA() override;
    int32_t QueryHookB() override;

    // Whether the pop-up can open.
    virtual bool HasItems();
    virtual bool IsEditable();
    // The pop-up's height given the largest height the screen has for it.
    virtual int32_t GetListHeight(int32_t available);
    virtual int32_t GetListWidth(int32_t screenWidth);
    // The current value, drawn by subclasses.
    virtual void DrawContent(VPainter& painter, const VRect& contentRect);
    virtual void GetArrowRect(VRect& rect);
    virtual void GetContentRect(VRect& rect);
    // The pop-up loop; returns once the pop-up is closed again.
    virtual void TrackPopup(VClic& click);
    // Builds the list inside the placed pop-up window.
    virtual void FillPopupWindow(VDropWindow* window) = 0;
    // Disposes of what FillPopupWindow built, before the window goes.
    virtual void EmptyPopupWindow() = 0;
    // A click that should open the pop-up: the subclass runs TrackPopup and applies the choice.
    virtual void OpenPopup(VClic& click) = 0;
    // The in-place editor for an editable control gaining the focus; may be null.
    virtual VFrame* CreateEditor() = 0;
    // The list's current element changed.
    virtual void SelectionChanged() = 0;

    bool IsPopupOpen() const { return fPopupOpen != 0; }
    bool IsPopupCancelled() const { return fPopupCancelled != 0; }
    bool IsChoiceApplied() const { return fChoiceApplied != 0; }
    bool IsFramed() const { return fFramed != 0; }
    VDropWindow* GetPopupWindow() const { return fPopupWindow; }
    VFrame* GetEditor() const { return fEditor; }

protected:
    void SetEditable(bool editable) { fEditable = editable ? 1 : 0; }
    void SetFramed(bool framed) { fFramed = framed ? 1 : 0; }
    void SetChoiceApplied(bool applied) { fChoiceApplied = applied ? 1 : 0; }
    void SetDrawStyle(uint8_t style) { fDrawStyle = style; }
    // Ends the loop at its next pass; cancelled says no choice is to be applied.
    void ClosePopup(bool cancelled);

    VPainter* fPopupPainter = nullptr;
    VDropWindow* fPopupWindow = nullptr;
    VFrame* fEditor = nullptr;
    uint8_t fEditable = 0;
    uint8_t fPopupOpen = 0;
    uint8_t fPopupCancelled = 0;
    uint8_t fChoiceApplied = 0;
    uint8_t fFramed = 1;

private:
    // What one pass of the loop works with.
    struct PopupTracking {
        VRect arrowRect;
        bool pressed = false;
        VPoint lastMouse;
        VFrame* hovered = nullptr;
    };
    void DrawArrowBox(int32_t state, const VRect& arrowRect);
    void PlacePopup();
    void DrawPopupWindow();
    void HandlePopupEvent(const EventRecord& event, PopupTracking& tracking);
    void HandlePopupClick(const EventRecord& event, bool countClicks, PopupTracking& tracking);
    void TrackPopupMouse(PopupTracking& tracking);
    void HoverAt(const VPoint& point, PopupTracking& tracking);
    bool OwnerWindowGone();
    // The mouse in the pop-up's port, which becomes current.
    VPoint PopupMouse();
    void CloseEditor(VFrame* newFocus);
    // giveFocusBack false: the control is going, the window forgets it before it goes.
    void DisposePopupWindow(bool giveFocusBack);
};
