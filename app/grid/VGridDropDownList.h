// The list a cell's drop-down arrow opens: the framework drop-down over the choices its
// command holds (the command's target, a VArrayString). It draws nothing in the cell; while
// open, its pop-up holds a view scroller with a text list over the choices, and the choice
// made becomes the command's value and is announced to the parent with the command's id.
//
// Rules:
//  - The scroller and the text list exist only while the pop-up is open.
//  - A cancelled pop-up leaves the command's value and puts back the element that was current.
//  - At most one commit per key: the mark set by a commit is cleared by the next key.
//  - Empty or missing choices never open the pop-up.
//  - The arrow control owns the list; a list that its parent deletes first (a closing window
//    deletes every frame in it) tells the control, which then holds none.
#pragma once

#include <cstdint>

#include "grid/GridControlCommands.h"
#include "ui/VDropDown.h"

class VArrayString;
class VTextDropDownList;
class VViewScroller;
class VWindow;

constexpr OSType kGridDropListKind = 0x4C424444; // 'LBDD'
constexpr int32_t kGridDropListRowHeight = 14;
// Rows shown without scrolling, and what a preset maximum height keeps for the pop-up's edge.
constexpr int32_t kGridDropListVisibleRows = 7;
constexpr int32_t kGridDropListMaxSlack = 3;
constexpr int32_t kGridDropListNoMaximum = -1;

class VGridDropDownList;

// The control that owns a list hears when the list goes before it.
class IGridDropListOwner {
public:
    virtual void ForgetList(const VGridDropDownList* list) = 0;

protected:
    ~IGridDropListOwner() = default;
};

class VGridDropDownList : public VDropDown {
public:
    // Under parent, with the parent's command kGridDropDownCommand.
    explicit VGridDropDownList(VView* parent);
    ~VGridDropDownList() override;

    OSType GetSignature() const override;
    void DrawBackground(VPainter& painter) override;
    void DrawContent(VPainter& painter, const VRect& contentRect) override;
    void MouseWheel(VClic& click) override;
    int16_t HandleKey(VKeySwitch& key) override;
    int32_t SendMessage(VFrame* sender, int32_t message, void* param) override;
    bool HasItems() override;
    int32_t GetListHeight(int32_t available) override;
    int32_t GetListWidth(int32_t screenWidth) override;
    void GetArrowRect(VRect& rect) override;
    void GetContentRect(VRect& rect) override;
    // The list's content: a scroller filling the pop-up with the text list inside it.
    void FillPopupWindow(VDropWindow* window) override;
    // Deletes the scroller and the text list.
    void EmptyPopupWindow() override;
    // Opens the pop-up on the element holding the command's value and applies the choice.
    void OpenPopup(VClic& click) override;
    VFrame* CreateEditor() override;
    void SelectionChanged() override;
    // The list's content goes before the pop-up window that holds it.
    void PrepareToDie() override;

    // The choices (the command's target), or null.
    VArrayString* GetChoices() const;
    // The choices a drop-down command holds as its target, or null; every host of a list
    // reads them here.
    static VArrayString* ChoicesOf(const VCommand* command);
    // kGridDropListNoMaximum (any negative): none.
    void SetMaximumHeight(int32_t height) { fMaximumHeight = height; }
    int32_t GetMaximumHeight() const { return fMaximumHeight; }
    int32_t GetRowHeight() const { return fRowHeight; }
    void SetOwnerControl(IGridDropListOwner* control) { fOwnerControl = control; }
    VViewScroller* GetScroller() const { return fScroller; }
    VTextDropDownList* GetTextList() const { return fTextList; }
    // Whether frame is still in the window it was in (ownerRef, ownerWindow), found among the
    // live ones by its WindowRef: after a loop whose handlers may close the window. Compares
    // addresses only, so the frame itself may be gone.
    static bool StillIn(const VFrame* frame, WindowRef ownerRef, const VWindow* ownerWindow);

private:
    // The element whose text equals the command's value from element 1; 1 without a value,
    // 0 when no element holds it.
    int32_t FindValueElement(VArrayString* choices) const;
    void CommitCurrentChoice(VArrayString* choices);

    IGridDropListOwner* fOwnerControl = nullptr;
    VViewScroller* fScroller = nullptr;
    VTextDropDownList* fTextList = nullptr;
    int32_t fRowHeight = kGridDropListRowHeight;
    int32_t fMaximumHeight = kGridDropListNoMaximum;
};
