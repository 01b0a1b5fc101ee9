// The cell controls a column shows in its cells: a check box, or a drop-down arrow that opens
// the column's choices. A control is hosted by a view (VGridControlView.h) or an in-cell editor
// that the grid places over a cell; it keeps its state in the host's command, found by the
// control's command id at each use, and draws and takes clicks in its box, placed in the
// host's rectangle by its alignments. Coordinates are the host's parent's: the grid draws and
// clicks in its own.
//
// Rules:
//  - The control owns neither its host nor its command; a drop-down owns its list.
//  - Without a host the box is empty; without a command (or its value) a control draws nothing
//    of its state and its action answers false.
//  - A title is drawn only by the owner column's text drawer; without one it is not drawn.
#pragma once

#include <cstdint>

#include "grid/GridControlCommands.h"
#include "grid/VGridDropDownList.h"
#include "grid/VGridFont.h"
#include "toolbox/core/VObject.h"
#include "toolbox/core/VUniString.h"

class IGridFormatColumn;
class VClic;
class VCommand;
class VPainter;
class VRect;
class VView;

// Alignments of the box in the host: horizontal 0 left, 1 centred, 2 right; vertical 0 top,
// 1 centred, 2 bottom; anything else as 0.
constexpr int32_t kGridControlAlignStart = 0;
constexpr int32_t kGridControlAlignCentre = 1;
constexpr int32_t kGridControlAlignEnd = 2;
// The host's rectangle gives the box this margin on every side.
constexpr int32_t kGridControlMargin = 2;

// The look's check-box widget, its states, and what makes a state the inactive variant.
constexpr int32_t kGridWidgetCheckBox = 13;
constexpr int32_t kGridCheckUnchecked = 0;
constexpr int32_t kGridCheckChecked = 1;
constexpr int32_t kGridCheckMixed = 2;
constexpr int32_t kGridInactiveStateOffset = 96;
constexpr int16_t kGridCheckBoxWidth = 14;
constexpr int16_t kGridCheckBoxHeight = 16;
// The title's area keeps these margins from the box and the host; its focus frame grows the
// measured title by these.
constexpr int32_t kGridTitleMarginH = 3;
constexpr int32_t kGridTitleMarginV = 2;
constexpr int32_t kGridTitleFocusGrowH = 2;
constexpr int32_t kGridTitleFocusGrowV = 1;

// The drop-down's arrow box, the pen of its focus frame and of its arrow, and the arrow's
// colours (look colour codes) when enabled and disabled.
constexpr int16_t kGridArrowSize = 7;
constexpr int16_t kGridDottedPattern = 3;
constexpr int16_t kGridSolidPattern = 6;
constexpr int32_t kGridArrowColorEnabled = 10;
constexpr int32_t kGridArrowColorDisabled = 21;
// The list opened by the arrow is this much narrower than the host.
constexpr int32_t kGridDropListWidthSlack = 5;

class VGridControl : public VObject {
public:
    ~VGridControl() override;

    // True when the click lies in the box; the action then runs with a copy of the click.
    virtual bool HandleClick(VClic& click);
    virtual void Draw(VPainter* painter);
    virtual bool Act(VClic& click) = 0;
    virtual void GainFocus();
    virtual void LoseFocus();

    // The box: the host's rectangle inset by the margin, the box's size placed by the
    // alignments. Empty without a host.
    void GetControlRect(VRect* out) const;

    void SetTitle(const VString& text);
    void GetTitle(VString* out) const;
    void SetFont(const VGridFont& font);
    const VGridFont& GetFont() const { return fFont; }
    void SetOwnerColumn(IGridFormatColumn* column) { fOwnerColumn = column; }
    IGridFormatColumn* GetOwnerColumn() const { return fOwnerColumn; }
    void SetFocusFrame(bool on) { fFocusFrame = on ? 1 : 0; }
    bool HasFocusFrame() const { return fFocusFrame != 0; }
    void SetAlignments(int32_t horizontal, int32_t vertical);
    int32_t GetHorizontalAlignment() const { return fHorizontalAlignment; }
    int32_t GetVerticalAlignment() const { return fVerticalAlignment; }
    void SetBoxSize(int16_t width, int16_t height);
    int16_t GetBoxWidth() const { return fWidth; }
    int16_t GetBoxHeight() const { return fHeight; }

    VView* GetHost() const { return fHost; }
    // Looked up in the host at each use: the host may replace or drop its command.
    VCommand* GetCommand() const;

protected:
    // Asks the host for the command of the id.
    VGridControl(VView* host, int32_t commandId);

    VView* fHost;
    int32_t fCommandId;
    VStr<255> fTitle;
    VGridFont fFont;
    IGridFormatColumn* fOwnerColumn = nullptr;
    uint8_t fFocusFrame = 0;
    int32_t fHorizontalAlignment = kGridControlAlignStart;
    int32_t fVerticalAlignment = kGridControlAlignStart;
    int16_t fWidth = 0;
    int16_t fHeight = 0;
};

class VGridCheckBox : public VGridControl {
public:
    // threeStates: the value is a long 0, 1 or 2, else a boolean.
    VGridCheckBox(VView* host, bool threeStates);
    ~VGridCheckBox() override;

    void Draw(VPainter* painter) override;
    // Steps the value (three states 0, 1, 2, anything else to 0; two states flip), stores it
    // with notification and sends the host kGridCheckBoxCommand with this control as its
    // parameter, unless the notice closed the host's window.
    bool Act(VClic& click) override;

    bool IsThreeStates() const { return fThreeStates != 0; }
    // The look's state of the value: 0, 1 or 2, minus the offset when disabled; -1 without a
    // command or value.
    int32_t GetWidgetState() const;

private:
    void DrawWithTitle(VPainter* painter, int32_t state, const VRect& box);

    uint8_t fThreeStates;
};

class VGridDropDown : public VGridControl, public IGridDropListOwner {
public:
    // The list is made in the host under the host's drop-down command.
    explicit VGridDropDown(VView* host);
    ~VGridDropDown() override;

    void Draw(VPainter* painter) override;
    // Places the list over the host and lets it track the click; false without a host.
    bool Act(VClic& click) override;
    void GainFocus() override;
    void LoseFocus() override;

    VGridDropDownList* GetList() const { return fList; }
    void ForgetList(const VGridDropDownList* list) override;

private:
    VGridDropDownList* fList = nullptr;
};
