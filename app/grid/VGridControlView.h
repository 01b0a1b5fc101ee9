// The views that host a column's cell control. The column makes one (no parent: it is not a
// child of the grid); the grid places it over the cell it draws or handles, gives it the
// cell's value, asks it to draw or take a click, and reads the value back. The view owns its
// control and its command, which holds the value, the enabled state (the column's enterable
// flag) and, for a drop-down, the choices.
//
// Rules:
//  - The destructor deletes the control first, then the command.
//  - The view answers its own command for its own id (FindCommand), nothing for any other.
//  - A disabled command takes no click and no action.
#pragma once

#include <cstdint>

#include "grid/GridColumnDrawing.h"
#include "ui/VView.h"

class VArrayString;
class VClic;
class VCommand;
class VGridControl;
class VValue;

class VGridControlView : public VView {
public:
    ~VGridControlView() override;

    // True when the point (parent coordinates) lies in the control's box; false without one.
    bool ContainsPoint(const VPoint& point) const override;
    // The control's drawing, in the painter's coordinates, which are the view's parent's.
    void DrawBackground(VPainter& painter) override;
    VCommand* FindCommand(int32_t commandId) override;
    virtual void SetTitle(const VString& text);

    // The control's click handling when there is a control and an enabled command; false
    // otherwise.
    virtual bool Click(VClic& click);
    // The control's action under the same condition.
    virtual bool Act(VClic& click);
    // A copy of the value becomes the command's; notify tells the command's controls.
    virtual void SetValue(const VValue* value, bool notify);
    // Lent: the command's value, or null.
    virtual VValue* GetValue() const;
    virtual bool IsCheckBox() const;
    virtual bool IsDropDown() const;

    VGridControl* GetControl() const { return fControl; }
    VCommand* GetOwnCommand() const { return fCommand; }

protected:
    explicit VGridControlView(VView* parent);
    // The view's command and control; the control is made after the command.
    void Install(VCommand* command, VGridControl* control);

    VGridControl* fControl = nullptr;
    VCommand* fCommand = nullptr;
};

class VGridCheckBoxView : public VGridControlView, public IGridCheckBoxView {
public:
    // Command kGridCheckBoxCommand with a long 0 (three states) or a false boolean.
    VGridCheckBoxView(VView* parent, bool threeStates);
    ~VGridCheckBoxView() override;

    VCommand* FindCommand(int32_t commandId) override;
    bool IsCheckBox() const override;

    // IGridCheckBoxView: what the cell format's drawing asks of the view.
    void PlaceInCell(const VRect& cell) override;
    void SetValueQuietly(int32_t value) override;
    void Draw(VPainter* painter) override;
    using VGridControlView::Draw;
};

class VGridDropDownView : public VGridControlView {
public:
    // Command kGridDropDownCommand holding a copy of the choices (none: an empty list).
    VGridDropDownView(VView* parent, const VArrayString* choices);
    ~VGridDropDownView() override;

    VCommand* FindCommand(int32_t commandId) override;
    bool IsDropDown() const override;
};
