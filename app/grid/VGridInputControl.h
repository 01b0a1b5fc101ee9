// The editor boxes the grid view keeps over a cell while it is edited: a text box, and a text
// box with a drop-down arrow that offers the column's choices. The box's editor lives in the
// window that holds the grid (the text engine draws in window coordinates); the box places it
// over its own area, shows the cell's value in it and reads the typed value back.
//
// Rules:
//  - A box without editor (no window holds the grid) answers null, 1 or false to every editor
//    operation and draws only its background.
//  - The drawing guard exists only between SuspendDrawing and ResumeDrawing; the destructor
//    ends a suspension before it deletes the editor.
//  - The drop-down's command 20000 is laid out as the cell controls' (GridControlCommands.h):
//    the choices are its target, a string array of its own, and the chosen value its value;
//    the choices' current element is the value's place among them, 0 when it is none of them.
//  - The box's arrow is the cell controls' VGridDropDown, hosted by the box and made with it;
//    its list is the box's child and tells the box of a choice with 20000.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <memory>

#include "grid/GridControlCommands.h"
#include "grid/GridEditorHost.h"
#include "grid/VGridFormat.h"
#include "grid/VGridTextEditor.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/core/ValueCell.h"
#include "ui/VView.h"

class VArrayString;
class VCommand;
class VGridDropDown;
class VNoDrawFrameTextEdit;
class VValue;

// The editor's text lies this far inside the box.
constexpr int32_t kGridEditorInset = 2;
// The box's background.
constexpr int32_t kGridEditorBackground = 0xFFFFFF;
// The key codes the box with drop-down steps its choices with.
constexpr uint8_t kGridKeyUp = 30;
constexpr uint8_t kGridKeyDown = 31;

class VGridInputControl : public VView {
public:
    explicit VGridInputControl(VView* parent);
    ~VGridInputControl() override;

    virtual void DisplayValue(const VValue* value, const VGridFormat* format, bool selectAll) = 0;
    // A new value (the caller's) or null.
    virtual VValue* GetValue() = 0;
    virtual void Cut() = 0;
    virtual void Copy() = 0;
    virtual void Paste() = 0;
    virtual void ClearAll() = 0;
    virtual void SelectAll() = 0;
    virtual void SuspendDrawing() {}
    virtual void ResumeDrawing() {}
    virtual void SetModified(bool modified) = 0;
    virtual bool IsModified() = 0;
    virtual void GetTextRect(VRect& rect) = 0;

    void SetGridLines(bool horizontal, bool vertical) {
        fHorizontalLine = horizontal ? 1 : 0;
        fVerticalLine = vertical ? 1 : 0;
    }
    bool DrawsHorizontalLine() const { return fHorizontalLine != 0; }
    bool DrawsVerticalLine() const { return fVerticalLine != 0; }
    // The grid view keeps and deletes it.
    void SetLoadedValue(VValue* value) { fLoadedValue = value; }
    VValue* GetLoadedValue() const { return fLoadedValue; }
    // Null when the parent is no grid view.
    IGridEditorGrid* GetGrid() const { return fGrid; }

private:
    uint8_t fHorizontalLine = 0;
    uint8_t fVerticalLine = 0;
    VValue* fLoadedValue = nullptr;
    IGridEditorGrid* fGrid = nullptr;
};

// The editor lies in the window, which deletes it when it closes, before or after the box.
class VGridInputTextBox : public VGridInputControl, private IGridEditorKeeper {
public:
    VGridInputTextBox(VView* parent, ValueKind kind);
    ~VGridInputTextBox() override;

    void SetPosition(int32_t h, int32_t v, bool redraw) override;
    void SetSize(int32_t width, int32_t height, bool redraw) override;
    void UpdateWindowOrigin(bool parentScrolls) override;
    void DrawBackground(VPainter& painter) override;
    void SetVisible(bool visible) override;
    void MouseWheel(VClic& click) override;
    int16_t HandleKey(VKeySwitch& key) override;
    void LoseFocus(VFrame* newFocus) override;
    void GainFocus() override;
    bool HandleClick(VClic& click) override;

    void DisplayValue(const VValue* value, const VGridFormat* format, bool selectAll) override;
    VValue* GetValue() override;
    void Cut() override;
    void Copy() override;
    void Paste() override;
    void ClearAll() override;
    void SelectAll() override;
    void SuspendDrawing() override;
    void ResumeDrawing() override;
    void SetModified(bool modified) override;
    bool IsModified() override;
    void GetTextRect(VRect& rect) override;

    // Places the editor's text over the box; redraw draws it there at once.
    void LayoutEditor(bool redraw);

    VGridTextEditor* GetEditor() const { return fEditor.get(); }
    bool IsDrawingSuspended() const { return fDrawingGuard != nullptr; }
    int32_t GetVerticalPlacement() const { return fVerticalPlacement; }
    void SetVerticalPlacement(int32_t code) { fVerticalPlacement = code; }
    // The column's entry filter (at most 255 characters): it formats the shown values and
    // filters the typing.
    void SetFormatText(const VString& text);
    const VStr<255>& GetFormatText() const { return fFormatText; }

protected:
    // The editor gains the focus and the keyboard takes the grid's language.
    void FocusEditor();
    void FormatTextBytes(Str255 out) const;

private:
    // The window deleted the editor first: the box forgets it and its drawing guard.
    void EditorGoing(VGridTextEditor* editor) override;

    std::unique_ptr<VGridTextEditor> fEditor;
    std::unique_ptr<VNoDrawFrameTextEdit> fDrawingGuard;
    int32_t fVerticalPlacement = kPlaceBottom;
    int32_t fBackground = kGridEditorBackground;
    VStr<255> fFormatText;
};

class VGridInputTextBoxWithDropDown : public VGridInputTextBox {
public:
    // choices may be null (an empty list: no choice to offer).
    VGridInputTextBoxWithDropDown(VView* parent, const VArrayString* choices,
                                  const VGridFormat& format, ValueKind kind);
    ~VGridInputTextBoxWithDropDown() override;

    void DrawBackground(VPainter& painter) override;
    int16_t HandleKey(VKeySwitch& key) override;
    int32_t SendMessage(VFrame* sender, int32_t message, void* param) override;
    bool HandleClick(VClic& click) override;
    // The command for 20000, null otherwise.
    VCommand* FindCommand(int32_t commandId) override;
    void DisplayValue(const VValue* value, const VGridFormat* format, bool selectAll) override;
    void GetTextRect(VRect& rect) override;

    // Null only when it could not be made.
    VGridDropDown* GetArrow() const { return fArrow.get(); }
    // The command's choices; null only when they could not be made.
    VArrayString* GetChoices() const;
    const VGridFormat& GetFormat() const { return fFormat; }

private:
    // Shows choice i (1-based) in the editor, all of it selected, and marks the box changed.
    void ShowChoice(int32_t i);
    void ShowCommandValue();

    VGridFormat fFormat;
    std::unique_ptr<VCommand> fCommand;
    std::unique_ptr<VGridDropDown> fArrow;
};
