/*
 * Places a text editor over the grid cell being edited, shows the cell's value in it and turns the
 * typed text back into a value. The editor is a child of the window, not of the box, so moves,
 * resizes and origin changes of the box go through LayoutEditor, which converts to window
 * coordinates. The drop-down variant adds a command that holds the choices and the chosen value;
 * arrow keys and list choices end in the editor's text and mark the box modified. The window may
 * delete the editor first, so the box tests for it before use.
 */
#include "grid/VGridInputControl.h"

#include <kzmac/Events.h>

#include <algorithm>

#include "drawing/painters/VPainter.h"
#include "grid/VGridControl.h"
#include "grid/VGridDropDownList.h"
#include "textedit/VFrameTextEdit.h"
#include "toolbox/core/VArrayString.h"
#include "toolbox/system/VIntlMgr.h"
#include "toolbox/system/VSystem.h"
#include "ui/VClic.h"
#include "ui/VCommand.h"
#include "ui/VDropDown.h"
#include "ui/VKeySwitch.h"
#include "ui/VWindow.h"

void IGridEditorGrid::DrawCellGridLines(VPainter&, const VRect&, bool, bool) {}

// False means that the grid names no visible area, and LayoutEditor then leaves the editor
// unclipped by it.
bool IGridEditorGrid::GetVisibleContent(VRect&) {
    return false;
}

VGridInputControl::VGridInputControl(VView* parent)
    : VView(parent), fGrid(dynamic_cast<IGridEditorGrid*>(parent)) {}

VGridInputControl::~VGridInputControl() = default;

namespace {

// The window that directly holds the grid, or null.
VView* EditorWindowOf(VView* grid) {
    // Looks one level up and no further: a grid nested in another view gets null, and its text box
    // then has no editor.
    VView* holder = grid ? grid->GetParent() : nullptr;
    return holder && holder->IsWindow() ? holder : nullptr;
}

uint8_t CharacterOf(const VKeySwitch& key) {
    // The character code is the low byte of the event message: 0x7E1E gives 0x1E, which is 30 or
    // kGridKeyUp.
    const EventRecord& event = key.IsValid() ? key.GetEvent() : key.GetPendingEvent();
    return uint8_t(event.message & charCodeMask);
}

} // namespace

// The editor starts as an empty rectangle at the parent's window origin; LayoutEditor gives it its
// real place once the box is moved or sized. Registering the box as keeper lets the editor report
// its own deletion through EditorGoing.
VGridInputTextBox::VGridInputTextBox(VView* parent, ValueKind kind) : VGridInputControl(parent) {
    VView* window = EditorWindowOf(parent);
    if (!window) return;
    uint32_t options = kGridTextEditorOptions;
    if (IGridEditorGrid* grid = GetGrid()) {
        const VIntlMgr* intl = grid->GetOwnerIntlMgr();
        if (intl && intl->IsRightToLeft() && intl->IsComplexScript())
            options |= kGridTextEditorRightToLeft;
    }
    int32_t h = 0, v = 0;
    parent->GetWindowOrigin(&h, &v);
    const VRect bounds(h, v, 0, 0);
    fEditor = std::make_unique<VGridTextEditor>(window, options, &bounds, kind);
    if (fEditor) fEditor->SetKeeper(this);
}

VGridInputTextBox::~VGridInputTextBox() {
    // The guard was made on the editor, so it ends while the editor still exists. Clearing the
    // keeper next prevents the deletion below from calling back into a box that is being
    // destroyed.
    fDrawingGuard.reset();
    if (fEditor) fEditor->SetKeeper(nullptr);
    fEditor.reset();
}

void VGridInputTextBox::EditorGoing(VGridTextEditor* editor) {
    // A report about an editor other than the box's own changes nothing. For its own, the pointer
    // is released instead of reset, because the deletion is already under way and a reset would
    // delete the editor twice.
    if (!editor || editor != fEditor.get()) return;
    fDrawingGuard.reset();
    (void)fEditor.release();
}

void VGridInputTextBox::SetPosition(int32_t h, int32_t v, bool redraw) {
    // Compared before the base call, which stores the new position; afterwards the difference
    // would be lost.
    const bool changed = h != fLeft || v != fTop;
    VGridInputControl::SetPosition(h, v, redraw);
    if (changed) LayoutEditor(redraw);
}

void VGridInputTextBox::SetSize(int32_t width, int32_t height, bool redraw) {
    const bool changed = width != fWidth || height != fHeight;
    VGridInputControl::SetSize(width, height, redraw);
    if (changed) LayoutEditor(redraw);
}

void VGridInputTextBox::UpdateWindowOrigin(bool parentScrolls) {
    VGridInputControl::UpdateWindowOrigin(parentScrolls);
    // The editor lies in window coordinates, so it has to follow even when the box keeps its place
    // in its parent.
    LayoutEditor(true);
}

// Works in the parent's coordinates first. A box at 10, 30 of 100 by 20 gives 12, 32 and 96 by 16
// after the inset of 2, then is cut to the text rectangle and to the grid's visible content.
// GetTextRect is virtual, so the drop-down variant keeps the arrow's width free here.
void VGridInputTextBox::LayoutEditor(bool redraw) {
    if (!fEditor) return;
    VRect area(fLeft, fTop, fWidth, fHeight);
    area.Inset(kGridEditorInset, kGridEditorInset);
    // A box narrower than its insets leaves the editor no room, never a negative one.
    area.SetSizeTo(std::max(area.GetWidth(), 0), std::max(area.GetHeight(), 0));
    VRect text;
    GetTextRect(text);
    area.Intersect(text);
    if (IGridEditorGrid* grid = GetGrid()) {
        VRect visible;
        if (grid->GetVisibleContent(visible)) area.Intersect(visible);
    }
    // From the parent's coordinates to the window's, which the editor lies in.
    const int32_t dh = fOriginH - fLeft, dv = fOriginV - fTop;
    area.SetPosTo(area.GetLeft() + dh, area.GetTop() + dv);
    // The editor first takes the whole area undrawn, and PlaceTextRect then works out the final
    // rectangle from it. Passing redraw only to the second pair keeps the intermediate place off
    // the screen.
    fEditor->SetPosition(area.GetLeft(), area.GetTop(), false);
    fEditor->SetSize(area.GetWidth(), area.GetHeight(), false);

    VText shown;
    fEditor->GetText(shown, 0, -1);
    VText sample;
    // An empty editor has no text to place by, so the sample text stands in for it; it is used for
    // the placement and never put into the editor.
    if (shown.GetLength() == 0) sample.FromCString(kGridSampleText, kCharSetMac);
    VRect placed;
    PlaceTextRect(placed, fEditor.get(), area, fVerticalPlacement,
                  shown.GetLength() == 0 ? sample : shown);
    fEditor->SetPosition(placed.GetLeft(), placed.GetTop(), redraw);
    fEditor->SetSize(placed.GetWidth(), placed.GetHeight(), redraw);
}

// Paints from back to front: background, grid lines, then the editor's text. The area starts at 0,
// 0 because drawing here is in the box's own coordinates. The painter's fill colour and clip are
// put back for whoever draws next.
void VGridInputTextBox::DrawBackground(VPainter& painter) {
    const PackedColor fill = painter.GetFillColor();
    painter.PushClip(false);
    painter.ClipToFrame(this, nullptr, true);
    painter.SetFillColor(MakePackedColor(fBackground));
    const VRect area(0, 0, fWidth, fHeight);
    painter.PaintRect(area);
    if (IGridEditorGrid* grid = GetGrid())
        grid->DrawCellGridLines(painter, area, DrawsHorizontalLine(), DrawsVerticalLine());
    if (fEditor) fEditor->Draw(painter);
    painter.SetFillColor(fill);
    painter.PopClip();
}

void VGridInputTextBox::SetVisible(bool visible) {
    VGridInputControl::SetVisible(visible);
    if (fEditor) fEditor->SetOption(kTextEditVisible, visible);
}

void VGridInputTextBox::MouseWheel(VClic& click) {
    if (fEditor) fEditor->MouseWheel(click);
}

int16_t VGridInputTextBox::HandleKey(VKeySwitch& key) {
    return fEditor ? fEditor->HandleKey(key) : 1;
}

void VGridInputTextBox::LoseFocus(VFrame* newFocus) {
    if (fEditor) fEditor->LoseFocus(newFocus);
}

void VGridInputTextBox::GainFocus() {
    FocusEditor();
}

void VGridInputTextBox::FocusEditor() {
    if (!fEditor) return;
    fEditor->GainFocus();
    if (IGridEditorGrid* grid = GetGrid()) {
        const int32_t language = grid->GetOwnerLanguage();
        // A language of 0 leaves the keyboard as it is.
        if (language != 0 && gSystem) gSystem->SelectLanguage(language);
    }
}

bool VGridInputTextBox::HandleClick(VClic& click) {
    if (fEditor) fEditor->Click(click);
    return true;
}

void VGridInputTextBox::FormatTextBytes(Str255 out) const {
    fFormatText.ToPString(out, 255, kCharSetMac);
}

void VGridInputTextBox::SetFormatText(const VString& text) {
    fFormatText.FromString(text);
}

void VGridInputTextBox::DisplayValue(const VValue* value, const VGridFormat* format,
                                     bool selectAll) {
    if (!fEditor) return;
    Str255 filter = {0};
    FormatTextBytes(filter);
    fEditor->DisplayValue(value, filter, format, selectAll);
}

// Converts the text by the editor's value kind, and hands over the choice, required and excluded
// lists with it. The new value belongs to the caller.
VValue* VGridInputTextBox::GetValue() {
    if (!fEditor) return nullptr;
    const ValueKind kind = fEditor->GetValueKind();
    VText text;
    // Dates and times convert with their literals.
    if (kind == ValueKind::kDate || kind == ValueKind::kTime)
        fEditor->GetText(text, 0, -1);
    else
        fEditor->GetEnteredText(text);
    return GridTextToValue(text, kind, fEditor->GetChoiceList(), fEditor->GetRequiredList(),
                           fEditor->GetExcludedList());
}

void VGridInputTextBox::Cut() {
    if (fEditor) fEditor->Cut();
}

void VGridInputTextBox::Copy() {
    if (fEditor) fEditor->Copy();
}

void VGridInputTextBox::Paste() {
    if (fEditor) fEditor->Paste();
}

void VGridInputTextBox::ClearAll() {
    if (fEditor) fEditor->Clear(true);
}

void VGridInputTextBox::SelectAll() {
    if (fEditor) fEditor->SelectAll();
}

// Suspensions do not nest: a second call keeps the existing guard, and one ResumeDrawing ends them
// both.
void VGridInputTextBox::SuspendDrawing() {
    if (fEditor && !fDrawingGuard)
        fDrawingGuard = std::make_unique<VNoDrawFrameTextEdit>(fEditor.get());
}

void VGridInputTextBox::ResumeDrawing() {
    fDrawingGuard.reset();
}

void VGridInputTextBox::SetModified(bool modified) {
    if (fEditor) fEditor->SetChanged(modified);
}

bool VGridInputTextBox::IsModified() {
    if (!fEditor) return false;
    // Pending inline input counts as a change. The pending flag is used up here and the editor's
    // changed flag set instead, so later calls still answer true; the query therefore alters
    // state.
    if (fEditor->GetTextEngine() && IsInlineInputPending()) {
        SetInlineInputPending(false);
        fEditor->SetChanged(true);
    }
    return fEditor->IsChanged();
}

void VGridInputTextBox::GetTextRect(VRect& rect) {
    rect = VRect(fLeft, fTop, fWidth, fHeight);
}

VGridInputTextBoxWithDropDown::VGridInputTextBoxWithDropDown(VView* parent,
                                                             const VArrayString* choices,
                                                             const VGridFormat& format,
                                                             ValueKind kind)
    : VGridInputTextBox(parent, kind), fCommand(std::make_unique<VCommand>(kGridDropDownCommand)) {
    fFormat.CopyFrom(format, kGridFormatAll);
    if (!fCommand) return;
    // Without choices the list is empty, as a cell's drop-down view keeps it.
    auto* copy = choices ? static_cast<VArrayString*>(choices->Clone()) : new VArrayString(0);
    if (copy) {
        copy->SetCurrentElement(copy->GetCount() >= 1 ? 1 : 0);
        fCommand->SetTarget(copy, false);
    }
    // The arrow and its list find the command through the box.
    fArrow = std::make_unique<VGridDropDown>(this);
}

VGridInputTextBoxWithDropDown::~VGridInputTextBoxWithDropDown() {
    // The arrow finds the command through the box's FindCommand, so it goes before the command
    // does.
    fArrow.reset();
    fCommand.reset();
}

VArrayString* VGridInputTextBoxWithDropDown::GetChoices() const {
    return VGridDropDownList::ChoicesOf(fCommand.get());
}

VCommand* VGridInputTextBoxWithDropDown::FindCommand(int32_t commandId) {
    return commandId == kGridDropDownCommand ? fCommand.get() : nullptr;
}

void VGridInputTextBoxWithDropDown::DrawBackground(VPainter& painter) {
    VGridInputTextBox::DrawBackground(painter);
    if (!fArrow) return;
    // The arrow lies in the parent's coordinates, as it does in a cell.
    painter.PushOffset(-fLeft, -fTop);
    fArrow->Draw(&painter);
    painter.PopOffset();
}

void VGridInputTextBoxWithDropDown::DisplayValue(const VValue* value, const VGridFormat* format,
                                                 bool selectAll) {
    // Keeps three things in step: the current choice, the command's value and the editor's text. A
    // value that is none of the choices sets the current element to 0. The command gets a clone,
    // so the caller's value stays the caller's.
    if (VArrayString* choices = GetChoices()) {
        const int32_t found = value ? choices->Find(value, 1, true, kFindEqual) : kNotFound;
        choices->SetCurrentElement(found > 0 ? found : 0);
    }
    if (fCommand) fCommand->SetValue(nullptr, value ? value->Clone() : nullptr, true, true);
    VGridInputTextBox::DisplayValue(value, format, selectAll);
}

void VGridInputTextBoxWithDropDown::ShowChoice(int32_t i) {
    VArrayString* choices = GetChoices();
    VGridTextEditor* editor = GetEditor();
    if (!choices || !editor || i < 1 || i > choices->GetCount()) return;
    choices->SetCurrentElement(i);
    VText text;
    choices->GetFormattedString(&text, nullptr, i);
    Str255 filter = {0};
    FormatTextBytes(filter);
    editor->DisplayValue(&text, filter, &fFormat, true);
    SetModified(true);
}

int16_t VGridInputTextBoxWithDropDown::HandleKey(VKeySwitch& key) {
    if (!fCommand) return 1;
    const uint8_t c = CharacterOf(key);
    if (c == kGridKeyUp || c == kGridKeyDown) {
        VArrayString* choices = GetChoices();
        const int32_t count = choices ? choices->GetCount() : 0;
        if (count < 1) return 1;
        const int32_t i = choices->GetCurrentElement();
        // Stepping stops at the ends and does not wrap. Of 5 choices, with none current, up goes
        // to 5 and down to 1; from 1 up stays at 1, and from 5 down stays at 5.
        int32_t next = 0;
        if (c == kGridKeyUp)
            next = i < 1 ? count : std::max(i - 1, 1);
        else
            next = i < 1 ? 1 : std::min(i + 1, count);
        ShowChoice(next);
        return 1;
    }
    VGridTextEditor* editor = GetEditor();
    const VTextEngine* engine = editor ? editor->GetTextEngine() : nullptr;
    // Other keys reach the editor only while its text engine has the focus; otherwise they are
    // dropped with the answer 1.
    if (engine && engine->IsFocused()) return editor->HandleKey(key);
    return 1;
}

void VGridInputTextBoxWithDropDown::ShowCommandValue() {
    VGridTextEditor* editor = GetEditor();
    if (!editor || !fCommand) return;
    VText text;
    fCommand->GetValueText(text);
    Str255 filter = {0};
    FormatTextBytes(filter);
    editor->DisplayValue(&text, filter, &fFormat, true);
    SetModified(true);
}

int32_t VGridInputTextBoxWithDropDown::SendMessage(VFrame* sender, int32_t message, void* param) {
    if (message == kGridDropDownCommand) {
        ShowCommandValue();
        return 1;
    }
    // A mere selection change in the list is stopped here and not passed on; the text changes when
    // the command message arrives.
    if (message == kMsgListSelectionChanged) return 0;
    VGridInputTextBox::SendMessage(sender, message, param);
    return 0;
}

bool VGridInputTextBoxWithDropDown::HandleClick(VClic& click) {
    VGridTextEditor* editor = GetEditor();
    // The arrow's box is in the parent's coordinates.
    VClic atParent(click);
    // A click at 95, 5 in a box at 50, 20 becomes 145, 25, which can be compared with the arrow's
    // rectangle.
    atParent.SetPosBy(fLeft, fTop);
    VRect arrow;
    if (fArrow) fArrow->GetControlRect(&arrow);
    if (fArrow && fCommand && !arrow.IsEmpty() && arrow.ContainsPoint(atParent)) {
        // The list opens on what the text says when it is a value.
        if (VValue* typed = GetValue()) fCommand->SetValue(nullptr, typed, true, true);
        if (editor) editor->SelectAll();
        fArrow->GainFocus();
        // A handler inside the list's loop may close the window and so delete the box.
        const WindowRef ownerRef = GetWindowRef();
        const VWindow* ownerWindow = GetWindow();
        const bool opened = fArrow->HandleClick(atParent);
        if (ownerRef && !VGridDropDownList::StillIn(this, ownerRef, ownerWindow)) return true;
        if (opened) FocusEditor();
    } else if (editor) {
        editor->Click(click);
    }
    return true;
}

void VGridInputTextBoxWithDropDown::GetTextRect(VRect& rect) {
    VGridInputTextBox::GetTextRect(rect);
    const int32_t width = fArrow ? fArrow->GetBoxWidth() : 0;
    // A box 100 wide with an arrow of 16 leaves 84 for the text; an arrow wider than the box
    // leaves 0.
    rect.SetSizeTo(std::max(rect.GetWidth() - width, 0), rect.GetHeight());
}
