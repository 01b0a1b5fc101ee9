/*
 * Runs a list-box column through its whole life: it holds the column's settings, builds the
 * control its cells show, draws them, opens text editors on them and stores the column as a chunk
 * or a stream record. Effective font and format come from the column's own objects, or from the
 * grid defaults where it has none. The value kind of a variable data source decides which control
 * view is built, and the setters rebuild that view while controls are active. DrawCell makes the
 * text drawer on first need, lends it a row's overrides and then puts the column's font back. The
 * writers and readers of each format depend on the same field order.
 */
#include "grid/VGridColumn.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "drawing/painters/VPainter.h"
#include "forms/definitions/FormChunks.h"
#include "forms/definitions/FormStreamState.h"
#include "forms/definitions/LabelReferences.h"
#include "forms/execution/ChoiceListStore.h"
#include "grid/GridDefaults.h"
#include "grid/GridHeaderDrawing.h"
#include "grid/GridStreamTexts.h"
#include "grid/VGridControl.h"
#include "grid/VGridControlView.h"
#include "grid/VGridData.h"
#include "grid/VGridFormat.h"
#include "grid/VGridHeader.h"
#include "grid/VGridInputControl.h"
#include "grid/VGridTextEditor.h"
#include "toolbox/core/VArrayString.h"
#include "toolbox/core/VArrayValue.h"
#include "toolbox/core/VShape.h"
#include "toolbox/core/VStream.h"
#include "toolbox/system/VIntlMgr.h"

namespace {

// Serves as both background colours of a new column and as the background of the cell editors.
constexpr PackedColor kColumnWhite = MakePackedColor(0xFFFFFF);
// The text the drawer is made with, so that its first measure has a line to go by.
constexpr const char* kDrawerSampleText = "mercredi 7 avril 2004 \xC3\xA0 16h06";
constexpr int32_t kDesignInset = 2;
constexpr int32_t kMaskBytes = 8;
// The format parts a Boolean control is built from; SetFormat rebuilds the control view when its
// mask touches one of them.
constexpr uint32_t kFormatBooleanBits = kGridFormatBooleanDisplay | kGridFormatFirstText |
                                        kGridFormatSecondText | kGridFormatCheckBoxTitle;
// The three faces go into a mask together, so a row style without bold also turns off the bold of
// the column font.
constexpr uint32_t kFaceBits = kGridFontBold | kGridFontItalic | kGridFontUnderline;

// A text of the format that names a string-list entry (":list,item") resolved.
void ResolvedText(VString* text) {
    // Characters count from 1, so this looks at the first one. Text without a leading colon is
    // literal and stays as it is.
    if (text->GetLength() == 0 || text->GetUniChar(1) != ':') return;
    // The resolver works in place on a Pascal string, so the text makes a round trip through the
    // Mac character set and is limited to 255 bytes.
    Str255 p = {0};
    text->ToPString(p, 255, kCharSetMac);
    ResolveIndexedStringReference(p);
    text->FromMacPString(p);
}

// Sets each face on or off rather than adding to it: a style of 0 gives plain text whatever the
// font had before.
void ApplyStyle(VGridFont& font, int32_t style) {
    font.SetBold(style & kGridFaceBold);
    font.SetItalic(style & kGridFaceItalic);
    font.SetUnderline(style & kGridFaceUnderline);
}

} // namespace

// --- the grid view's defaults ---

PackedColor IGridHeaderView::RowBackColor(VPainter*, bool, PackedColor color) {
    return color;
}

// False means the row has no value of its own: the colour is left unset and the caller keeps the
// one it had.
bool IGridHeaderView::RowArrayBackColor(int32_t, PackedColor*) {
    return false;
}

bool IGridHeaderView::RowArrayTextColor(int32_t, PackedColor*) {
    return false;
}

bool IGridHeaderView::RowArrayStyle(int32_t, int32_t*) {
    return false;
}

int32_t IGridHeaderView::DefaultAlignmentForDataKind(int32_t dataKind) {
    // Data kinds 3, 4 and 5 align right, the others left. DrawCell uses this scale in the design
    // view, where there is no value to ask.
    return dataKind >= 3 && dataKind <= 5 ? kGridAlignRight : kGridAlignLeft;
}

int32_t IGridHeaderView::DefaultAlignmentForValueKind(VValueKind kind) {
    const int32_t k = int32_t(kind);
    // This is the value's own kind, a different numbering from the data kinds above: here 2 to 7
    // align right.
    return k >= 2 && k <= 7 ? kGridAlignRight : kGridAlignLeft;
}

bool IGridHeaderView::IsEditedCell(int32_t, int32_t) const {
    return false;
}

// --- lists ---

void LoadListTexts(int16_t listId, VArrayString* texts) {
    if (!texts) return;
    texts->SetCount(0, true);
    if (listId == kColumnNoList) return;
    IFormChoiceLists& lists = FormChoiceLists();
    HListRecord* list = lists.NewList();
    if (!list) return;
    // A failed load skips the items but still reaches DisposeList, so the record made by NewList
    // is given back either way.
    if (lists.LoadList(listId, list) == noErr) {
        const int32_t n = lists.CountTopLevelItems(list);
        for (int32_t i = 1; i <= n; ++i) {
            Str255 text = {0};
            // An unreadable item is passed over without a blank in its place, so the texts after
            // it move up: if item 2 of 3 fails, item 3 becomes the second text.
            if (!lists.GetTopLevelItemText(list, i, text)) continue;
            VStr<255> s;
            s.FromMacPString(text);
            texts->AppendString(&s, false);
        }
    }
    lists.DisposeList(list);
}

// --- the column ---

VGridColumn::VGridColumn(int16_t w) : VCellColumn(w) {
    colors.SetColors(kColumnWhite, kColumnWhite);
}

VGridColumn::~VGridColumn() {
    Release();
}

// Each pointer is cleared after its delete, so calling this again does no harm; the destructor and
// both readers rely on it. Plain fields such as the list ids, the event mask and the method id
// keep their values.
void VGridColumn::Release() {
    SetHeaderCell(nullptr);
    delete fFont;
    fFont = nullptr;
    delete fFormat;
    fFormat = nullptr;
    delete fDataSource;
    fDataSource = nullptr;
    DeleteControlView();
    delete fTextDrawer;
    fTextDrawer = nullptr;
    delete fChoiceArray;
    fChoiceArray = nullptr;
}

VGridHeader* VGridColumn::GetHeader() const {
    // Gives null when there is no header cell and also when the cell is not a VGridHeader.
    return dynamic_cast<VGridHeader*>(headerCell);
}

void VGridColumn::SetHeader(VGridHeader* header) {
    SetHeaderCell(header);
}

void VGridColumn::SetDataSource(VGridData* source) {
    // Setting the source already held must do nothing, since the delete below would destroy the
    // very object being kept.
    if (source == fDataSource) return;
    delete fDataSource;
    fDataSource = source;
}

IGridCheckBoxView* VGridColumn::GetCheckBoxView() {
    return fControlView && fControlView->IsCheckBox()
               ? static_cast<VGridCheckBoxView*>(fControlView)
               : nullptr;
}

IGridTextDrawer* VGridColumn::GetTextDrawer() {
    return fTextDrawer;
}

bool VGridColumn::RunsMethodFor(int32_t event) const {
    // The two words cover events 0 to 63. Event 37 is bit 5 of the second word (37 >> 5 = 1, 37 &
    // 31 = 5); event 64 gives word 2 and is refused.
    if (event < 0 || (event >> 5) > 1) return false;
    return (eventMask[event >> 5] >> (event & 31)) & 1;
}

void VGridColumn::SetEventMask(uint32_t first, uint32_t second) {
    eventMask[0] = first;
    eventMask[1] = second;
}

void VGridColumn::GetEffectiveFont(VGridFont& out) const {
    // The choice is between whole fonts, not attribute by attribute: once the column has its own
    // font, the default is not consulted. With neither, a freshly built VGridFont answers.
    const VGridFont* from = fFont ? fFont : DefaultColumnFont();
    out.Merge(from ? *from : VGridFont(), kGridFontAll);
}

void VGridColumn::GetEffectiveFormat(VGridFormat& out) const {
    const VGridFormat* from = fFormat ? fFormat : DefaultGridFormat();
    out.CopyFrom(from ? *from : VGridFormat(), kGridFormatAll);
}

// --- cell controls ---

void VGridColumn::DeleteControlView() {
    delete fControlView;
    fControlView = nullptr;
}

// The new view replaces the pointer without deleting what it held, so callers run
// DeleteControlView first. The same holds for MakeCheckBoxView.
void VGridColumn::MakeDropDownView(const VArrayString* texts) {
    auto* view = new VGridDropDownView(nullptr, texts);
    if (!view) return;
    if (VCommand* command = view->GetOwnCommand()) command->SetEnabled(enterable != 0, false);
    if (VGridControl* control = view->GetControl()) control->SetOwnerColumn(this);
    fControlView = view;
}

void VGridColumn::MakeListDropDown(int16_t listId) {
    // With no list there is no control view, and the cells are drawn without a drop-down.
    if (listId == kColumnNoList) return;
    VArrayString texts;
    LoadListTexts(listId, &texts);
    MakeDropDownView(&texts);
}

// SetControlsActive asks for three states when a numeric column is shown as a check box; Boolean
// columns get two.
void VGridColumn::MakeCheckBoxView(bool threeStates, const VGridFormat& format) {
    auto* view = new VGridCheckBoxView(nullptr, threeStates);
    if (!view) return;
    VStr<255> title;
    format.GetCheckBoxTitle(&title);
    view->SetTitle(title);
    if (VCommand* command = view->GetOwnCommand()) command->SetEnabled(enterable != 0, false);
    if (VGridControl* control = view->GetControl()) {
        control->SetOwnerColumn(this);
        // The control needs the complete effective font at creation; later changes reach it
        // through SetFont.
        VGridFont font;
        GetEffectiveFont(font);
        control->SetFont(font);
    }
    fControlView = view;
}

void VGridColumn::MakeChoicesView() {
    if (fChoiceArray) {
        VArrayString texts;
        const int32_t n = fChoiceArray->GetCount();
        for (int32_t i = 1; i <= n; ++i) {
            VStr<255> s;
            // Array elements count from 1, and each is turned into text here because the drop-down
            // takes strings, whatever the array's element type.
            fChoiceArray->GetFormattedString(&s, nullptr, i);
            texts.AppendString(&s, false);
        }
        MakeDropDownView(&texts);
    } else if (requiredList != kColumnNoList) {
        MakeListDropDown(requiredList);
    } else {
        MakeListDropDown(choiceList);
    }
}

// A display that is neither check box nor texts builds nothing, which leaves the column without a
// control view.
void VGridColumn::MakeBooleanView(const VGridFormat& format) {
    if (format.GetBooleanDisplay() == kGridBooleanCheckBox) {
        MakeCheckBoxView(false, format);
    } else if (format.GetBooleanDisplay() == kGridBooleanTexts) {
        VStr<255> first, second;
        format.GetBooleanFirstText(&first);
        format.GetBooleanSecondText(&second);
        // Either text may be a string-list reference, so both are resolved before they become the
        // drop-down's entries, first text on top.
        ResolvedText(&first);
        ResolvedText(&second);
        VArrayString texts;
        texts.AppendString(&first, false);
        texts.AppendString(&second, false);
        MakeDropDownView(&texts);
    }
}

void VGridColumn::SetChoiceList(int16_t id) {
    if (id == choiceList) return;
    choiceList = id;
    // The choice list comes last in the choices rule, so a view built from a required list or an
    // array is not affected by the new id.
    if (controlsActive && requiredList == kColumnNoList && !fChoiceArray) {
        DeleteControlView();
        MakeListDropDown(id);
    }
}

void VGridColumn::SetRequiredList(int16_t id) {
    // While both a required list and an array are held, the call changes nothing. The same test
    // opens SetChoiceArray.
    if ((requiredList != kColumnNoList && fChoiceArray) || id == requiredList) return;
    // A required list and an array exclude each other here: setting one clears the other. The
    // array goes before requiredList is stored, because SetChoiceArray would refuse to act once
    // both were set.
    if (id != kColumnNoList) SetChoiceArray(nullptr, false);
    requiredList = id;
    if (controlsActive && !fChoiceArray) {
        DeleteControlView();
        // Clearing the required list brings the choice list back into effect, and with that at -1
        // too no view is made.
        MakeListDropDown(requiredList != kColumnNoList ? requiredList : choiceList);
    }
}

void VGridColumn::SetChoiceArray(VArrayValue* array, bool adopt) {
    if ((requiredList != kColumnNoList && fChoiceArray) || array == fChoiceArray) {
        // An adopted array belongs to the column even when the call is refused, so it is deleted
        // here. The exception is the array already held, which is still in use.
        if (adopt && array != fChoiceArray) delete array;
        return;
    }
    delete fChoiceArray;
    // The pointer must be null before SetRequiredList runs, as that method tests it and would
    // otherwise see an array that has just been deleted.
    fChoiceArray = nullptr;
    if (array) {
        SetRequiredList(kColumnNoList);
        // If the clone yields no VArrayValue the pointer stays null, and the view built below
        // falls back to the choice list.
        fChoiceArray = adopt ? array : dynamic_cast<VArrayValue*>(array->Clone());
    }
    if (controlsActive && requiredList == kColumnNoList) {
        DeleteControlView();
        if (fChoiceArray)
            MakeChoicesView();
        else
            MakeListDropDown(choiceList);
    }
}

void VGridColumn::SetControlsActive(bool flag) {
    // Repeating the current state returns at once and keeps the existing view.
    if (uint8_t(flag) == controlsActive) return;
    controlsActive = flag ? 1 : 0;
    DeleteControlView();
    // Controls are chosen by value kind, which is asked of a variable source. With another source,
    // or none, the flag is still stored but no view is built.
    auto* source = dynamic_cast<VGridVarData*>(fDataSource);
    if (!flag || !source) return;
    VGridFormat format;
    GetEffectiveFormat(format);
    switch (source->GetValueKind()) {
    case VValueKind::Boolean:
        MakeBooleanView(format);
        break;
    case VValueKind::Word:
    case VValueKind::Long:
    case VValueKind::Real:
        // For numbers the control kind can ask for a check box; otherwise they follow the choices
        // rule like the text-like kinds below.
        if (controlKind == kGridControlCheckBox) {
            MakeCheckBoxView(true, format);
            break;
        }
        MakeChoicesView();
        break;
    case VValueKind::Hour:
    case VValueKind::Date:
    case VValueKind::String:
    case VValueKind::Picture:
        MakeChoicesView();
        break;
    default:
        break;
    }
}

void VGridColumn::SetFont(const VGridFont& font, uint32_t mask) {
    if (!fFont) fFont = new VGridFont;
    if (!fFont) return;
    fFont->Merge(font, mask);
    // The control takes the complete effective font, after the merge, while the text drawer needs
    // just the attributes named in the mask.
    if (fControlView && fControlView->GetControl()) {
        VGridFont effective;
        GetEffectiveFont(effective);
        fControlView->GetControl()->SetFont(effective);
    }
    if (fTextDrawer) fTextDrawer->SetGridFont(font, mask);
}

void VGridColumn::SetFormat(const VGridFormat& format, uint32_t mask) {
    if (!fFormat) fFormat = new VGridFormat;
    if (!fFormat) return;
    fFormat->CopyFrom(format, mask);
    // Changes to other format parts keep the view, since a Boolean control does not depend on
    // them.
    if (controlsActive && (mask & kFormatBooleanBits)) {
        DeleteControlView();
        VGridFormat effective;
        GetEffectiveFormat(effective);
        MakeBooleanView(effective);
    }
}

void VGridColumn::CopyFrom(const VGridColumn& other) {
    // Copying onto itself would delete the font and the data source before they could be read.
    if (&other == this) return;
    delete fFont;
    fFont = nullptr;
    delete fDataSource;
    fDataSource = nullptr;
    DeleteControlView();
    // The drawer was made for the old source's value kind and font, so it goes too; DrawCell makes
    // another when it next needs one.
    delete fTextDrawer;
    fTextDrawer = nullptr;
    width = other.width;
    minWidth = other.minWidth;
    maxWidth = other.maxWidth;
    visible = other.visible;
    // A source that is not a variable source is not copied, and the column is then left without
    // one.
    if (other.fDataSource && other.fDataSource->IsVariableSource()) {
        if (auto* copy = new VGridVarData) {
            copy->CopyFrom(other.fDataSource);
            fDataSource = copy;
        }
    }
    VGridFont font;
    // The effective font is copied, not the other's pointer: where the other column relied on the
    // default, this one ends up with a font of its own. The format is treated the same way.
    other.GetEffectiveFont(font);
    SetFont(font, kGridFontAll);
    VGridFormat format;
    other.GetEffectiveFormat(format);
    SetFormat(format, kGridFormatAll);
    resizable = other.resizable;
    enterable = other.enterable;
    // The contents are copied into the header this column already has; with no header on either
    // side, none is created.
    if (VGridHeader* mine = GetHeader())
        if (const VGridHeader* theirs = other.GetHeader()) mine->CopyFrom(*theirs);
    PackedColor first, second;
    other.colors.GetColors(&first, &second);
    colors.SetColors(first, second);
    entryFilter.FromString(other.entryFilter);
    choiceList = other.choiceList;
    requiredList = other.requiredList;
    excludedList = other.excludedList;
    visibleSetting = other.visibleSetting;
    controlsActive = other.controlsActive;
    eventMask[0] = other.eventMask[0];
    eventMask[1] = other.eventMask[1];
    // A copy never shares an object method.
    methodId = 0;
    delete fChoiceArray;
    fChoiceArray =
        other.fChoiceArray ? dynamic_cast<VArrayValue*>(other.fChoiceArray->Clone()) : nullptr;
    controlKind = other.controlKind;
}

// --- editing ---

VGridInputControl* VGridColumn::CreateEditor(IGridHeaderView* view, int32_t row) {
    auto* source = dynamic_cast<VGridVarData*>(fDataSource);
    // Rows count from 1 to the source's row count, both included.
    if (!view || !source || row < 1 || row > source->GetRowCount()) return nullptr;
    const VValueKind kind = source->GetValueKind();
    if (kind == VValueKind::Boolean || kind == VValueKind::Picture) return nullptr;
    // These columns take their value from fixed choices or a check box, so no text box is opened.
    // A plain choice list does not prevent typing; it adds a drop-down to the box below.
    if (requiredList != kColumnNoList || fChoiceArray || controlKind == kGridControlCheckBox)
        return nullptr;
    VView* frame = view->GetGridFrame();
    if (!frame) return nullptr;
    VGridFont font;
    GetEffectiveFont(font);
    const auto type = ValueKind(source->GetTypeCode());
    VGridInputTextBox* box = nullptr;
    if (choiceList == kColumnNoList) {
        box = new VGridInputTextBox(frame, type);
    } else {
        VArrayString texts;
        LoadListTexts(choiceList, &texts);
        VGridFormat format;
        GetEffectiveFormat(format);
        box = new VGridInputTextBoxWithDropDown(frame, &texts, format, type);
    }
    if (!box) return nullptr;
    PackedColor color;
    // Row values go in before the test below, so a negative colour from a row array is also turned
    // into one by the view.
    if (view->RowArrayTextColor(row, &color)) font.SetColor(color);
    int32_t style = 0;
    if (view->RowArrayStyle(row, &style)) ApplyStyle(font, style);
    // A negative colour value is not a direct colour. The view supplies one, asked for as an
    // unselected row because the editor has its own white background.
    if (PackedColorValue(font.GetColor()) < 0) {
        VPainter measuring;
        font.SetColor(view->RowTextColor(&measuring, false, font.GetColor()));
    }
    if (VGridTextEditor* editor = box->GetEditor()) {
        // Alignment is left out of the mask, so the editor keeps the one it was made with.
        editor->SetGridFont(font, kGridFontAll & ~kGridFontAlignment);
        Str255 filter = {0};
        entryFilter.ToPString(filter, 255, kCharSetMac);
        editor->SetEntryFilter(filter);
        editor->SetBackColor(uint32_t(PackedColorValue(kColumnWhite)));
        editor->SetLists(choiceList, requiredList, excludedList);
        if (VIntlMgr* intl = view->GetOwnerIntlMgr()) editor->SetLanguage(intl->GetLanguage());
    }
    box->SetFormatText(entryFilter);
    return box;
}

// --- drawing ---

void VGridColumn::MakeTextDrawer(IGridHeaderView* view) {
    VView* frame = view->GetGridFrame();
    // Without a frame the column has no drawer: DrawCell tests for null before using it and tries
    // again for the next cell.
    if (!frame) return;
    uint32_t options = kColumnDrawerOptions;
    VIntlMgr* intl = view->GetOwnerIntlMgr();
    // Both conditions are needed: a right-to-left language without a complex script keeps the
    // ordinary options.
    if (intl && intl->IsRightToLeft() && intl->IsComplexScript())
        options |= kColumnDrawerRightToLeft;
    // The drawer does not sit at a place in the grid; the box to draw in comes with the drawing
    // call.
    const VRect nowhere(0, 0, 0, 0);
    const VValueKind kind = fDataSource ? fDataSource->GetValueKind() : VValueKind::String;
    fTextDrawer = new VGridTextEditor(frame, options, &nowhere, ValueKind(int32_t(kind)));
    if (!fTextDrawer) return;
    VStr<63> sample;
    sample.FromCString(kDrawerSampleText, kCharSetUtf8);
    fTextDrawer->SetText(sample, false);
    VGridFont font;
    GetEffectiveFont(font);
    fTextDrawer->SetGridFont(font, kGridFontAll);
    if (intl) fTextDrawer->SetLanguage(intl->GetLanguage());
}

// Works from back to front: background, grid lines, then label or value. A row's colour and style
// are collected in a second font with a mask of the attributes that differ, so the drawer can be
// changed and restored for just those.
void VGridColumn::DrawCell(IGridHeaderView* view, VPainter* painter, int32_t columnNumber,
                           int32_t row, int32_t left, int32_t top, int32_t w, int32_t h,
                           bool selected) {
    if (!painter) return;
    IGridHeaderView fallback;
    if (!view) view = &fallback;
    const bool last = columnNumber == view->LastVisibleColumn();
    const VRect cell(left, top, w, h);
    VGridFont font;
    GetEffectiveFont(font);
    VGridFormat format;
    GetEffectiveFormat(format);
    if (!fTextDrawer) MakeTextDrawer(view);

    if (!view->IsTransparent()) {
        PackedColor first, second, back;
        colors.GetColors(&first, &second);
        // A row array colour wins over the alternation. Otherwise odd rows take the second colour
        // and even rows the first: row 1 gets second, row 2 first. RowBackColor then has the last
        // word, for instance on selection.
        if (!(row >= 1 && row <= view->GetViewRowCount() && view->RowArrayBackColor(row, &back)))
            back = (row & 1) ? second : first;
        painter->SetFillColor(view->RowBackColor(painter, selected, back));
        // Leaves the pixel for the grid line free: a cell 80 wide with a vertical line is filled
        // for 79, and the line stands at left + 79. The last visible column has no such line and
        // is filled to its edge.
        const int32_t pw = w - (view->ShowsVerticalLines() && !last ? 1 : 0);
        const int32_t ph = h - (view->ShowsHorizontalLines() ? 1 : 0);
        painter->PaintRect(VRect(left, top, std::max(0, pw), std::max(0, ph)));
    }

    VGridFont second;
    uint32_t mask = 0;
    PackedColor text = view->RowTextColor(painter, selected, font.GetColor());
    PackedColor own;
    // The row array's colour replaces what the view answered, also on a selected row.
    if (view->RowArrayTextColor(row, &own)) text = own;
    if (text != font.GetColor()) {
        second.SetColor(text);
        mask |= kGridFontColor;
    }
    int32_t style = 0;
    if (view->RowArrayStyle(row, &style)) {
        ApplyStyle(second, style);
        mask |= kFaceBits;
    }

    VValue* value = nullptr;
    // The cell value is this method's to delete, which happens at the very end. The design view
    // has no data to show and does not ask for any.
    if (fDataSource && !view->IsDesignView()) value = fDataSource->GetCell(row);

    if (view->ShowsVerticalLines() && !last) {
        const PackedColor c = view->VerticalLineColor();
        // A negative line colour means none was chosen, and the grid's default is used.
        painter->SetLineColor(PackedColorValue(c) < 0 ? kGridLineDefaultColor : c);
        painter->DrawLine(left + w - 1, top, left + w - 1, top + h - 1);
    }
    if (view->ShowsHorizontalLines()) {
        const PackedColor c = view->HorizontalLineColor();
        painter->SetLineColor(PackedColorValue(c) < 0 ? kGridLineDefaultColor : c);
        painter->DrawLine(left, top + h - 1, left + w - 1, top + h - 1);
    }

    if (view->IsDesignView()) {
        VStr<255> label;
        auto* source = dynamic_cast<VGridVarData*>(fDataSource);
        if (source) {
            source->GetDisplayName(label);
            // The label is the source's name followed by the row in braces, such as "{3}" on row
            // 3. The buffer holds the longest 32-bit number with its sign, braces and terminator,
            // 14 bytes.
            char number[24];
            std::snprintf(number, sizeof number, "{%d}", int(row));
            label.AppendCString(number, kCharSetMac, nullptr);
        } else {
            label.FromCString("Array undefined", kCharSetMac);
        }
        const VRect inset(left + kDesignInset, top + kDesignInset,
                          std::max(0, w - 2 * kDesignInset), std::max(0, h - 2 * kDesignInset));
        VGridFont styled;
        styled.Merge(font, kGridFontAll);
        const uint32_t changed = styled.ApplyStyleSheet();
        // Style-sheet attributes are merged after the row's colour and style, so they win where
        // both set the same one.
        second.Merge(styled, changed);
        mask |= changed;
        if (font.GetAlignment() == kGridAlignDefault) {
            second.SetAlignment(
                view->DefaultAlignmentForDataKind(source ? source->GetDataKind() : 1));
            mask |= kGridFontAlignment;
        }
        if (fTextDrawer) {
            fTextDrawer->SetGridFont(second, mask);
            if (label.GetLength() > 0) {
                const int32_t lh = fTextDrawer->MeasureTextHeight(label, inset.GetWidth());
                // Places the label at the bottom of the inset. In a cell 20 high the inset starts
                // at 2 and is 16 high, so a text 12 high starts at 2 + 16 - 12 = 6.
                const VRect box(inset.GetLeft(), inset.GetTop() + inset.GetHeight() - lh,
                                inset.GetWidth(), lh);
                fTextDrawer->DrawTextInBox(painter, label, box);
            }
            // Puts the column font back with the same mask, so that nothing of this row remains
            // for the next cell. The value branch below does likewise.
            fTextDrawer->SetGridFont(font, mask);
        }
    } else if (value && row >= 1 && row <= view->GetViewRowCount()) {
        VRect area = cell;
        if (fControlView) {
            if (VGridControl* control = fControlView->GetControl()) {
                // The focus frame shows on the edited cell as long as no text editor is open.
                control->SetFocusFrame(view->IsEditedCell(columnNumber, row) &&
                                       !view->HasOpenEditor());
                if (fControlView->IsDropDown()) {
                    fControlView->SetPosition(left, top, false);
                    fControlView->SetSize(w, h, false);
                    fControlView->DrawBackground(*painter);
                    VRect content;
                    control->GetControlRect(&content);
                    const int32_t right = content.GetLeft() + content.GetWidth();
                    // The text gets the part of the cell the control leaves free. Alignment 0 has
                    // the control on the left, 2 on the right: with the cell at 100, 80 wide, and
                    // a control starting at 164, the text area is 64 wide from 100. Other
                    // alignments keep the full cell.
                    if (control->GetHorizontalAlignment() == 0)
                        area = VRect(right, top, std::max(0, left + w - right), h);
                    else if (control->GetHorizontalAlignment() == 2)
                        area = VRect(left, top, std::max(0, content.GetLeft() - left), h);
                }
            }
        }
        if (font.GetAlignment() == kGridAlignDefault) {
            second.SetAlignment(view->DefaultAlignmentForValueKind(value->GetValueKind()));
            mask |= kGridFontAlignment;
        }
        // DrawValue reaches the drawer through the column passed to it, so the row's overrides
        // must be in place before the call.
        if (fTextDrawer) fTextDrawer->SetGridFont(second, mask);
        format.DrawValue(this, painter, value, area);
        if (fTextDrawer) fTextDrawer->SetGridFont(font, mask);
    }
    delete value;
}

// --- storage ---

int32_t VGridColumn::WriteChunk(IffContext* writer, int16_t w) {
    int32_t err = IffPushChunk(writer, kChunkGridColumn, kIffUnknownSize);
    if (err != kIffOk) return err;
    err = WriteChunkUniString(writer, name);
    if (err == kIffOk) err = WriteU8(writer, visibleSetting);
    if (err == kIffOk) err = Write16(writer, w);
    if (err == kIffOk) err = Write16(writer, minWidth);
    if (err == kIffOk) err = Write16(writer, maxWidth);
    if (err == kIffOk) err = WriteU8(writer, resizable);
    if (err == kIffOk) err = WriteU8(writer, enterable);
    if (err == kIffOk) err = WriteChunkUniString(writer, entryFilter);
    if (err == kIffOk) err = Write16(writer, choiceList);
    if (err == kIffOk) err = Write16(writer, requiredList);
    if (err == kIffOk) err = Write16(writer, excludedList);
    if (err == kIffOk) err = Write32(writer, kMaskBytes);
    if (err == kIffOk) err = Write32(writer, int32_t(eventMask[0]));
    if (err == kIffOk) err = Write32(writer, int32_t(eventMask[1]));
    if (err == kIffOk) err = Write16(writer, methodId);
    if (err == kIffOk) err = WriteU8(writer, controlKind);
    // The chunk is closed even after a failed write, which keeps the push and pop balanced; the
    // earlier error is the one reported.
    const int32_t closed = IffPopChunk(writer);
    return err != kIffOk ? err : closed;
}

int32_t VGridColumn::ReadChunkMask(IffContext* reader) {
    int32_t length = 0;
    int32_t err = ReadLong(reader, &length);
    if (err != kIffOk) return err;
    // A negative length announces nothing.
    if (length < 0) length = 0;
    if (length > ChunkBytesLeft(reader)) return kIffPastTheChunk;
    uint8_t bytes[kMaskBytes] = {};
    // Of a length of 12, 8 bytes are taken and 4 skipped; of a length of 4, the rest of the buffer
    // stays zero and so does the second word. The mask is stored after all reads have succeeded.
    const int32_t taken = std::min(length, kMaskBytes);
    for (int32_t i = 0; i < taken && err == kIffOk; ++i)
        err = ReadU8(reader, &bytes[i]);
    if (err != kIffOk) return err;
    if (length > taken) err = SkipChunkBytes(reader, length - taken);
    if (err != kIffOk) return err;
    // The words are in the stream's order, as the writer put them.
    eventMask[0] = uint32_t(DecodeLong(reader, bytes));
    eventMask[1] = uint32_t(DecodeLong(reader, bytes + 4));
    return kIffOk;
}

int32_t VGridColumn::ReadChunk(IffContext* reader) {
    Release();
    uint8_t b = 0;
    int16_t word = 0;
    int32_t err = ReadChunkText(reader, &name);
    // Each value passes through a temporary and is stored once its read has succeeded, so a field
    // that fails keeps what it had.
    if (err == kIffOk && (err = ReadU8(reader, &b)) == kIffOk) visibleSetting = b;
    if (err == kIffOk && (err = ReadWord(reader, &word)) == kIffOk) width = word;
    if (err == kIffOk && (err = ReadWord(reader, &word)) == kIffOk) minWidth = word;
    if (err == kIffOk && (err = ReadWord(reader, &word)) == kIffOk) maxWidth = word;
    if (err == kIffOk && (err = ReadU8(reader, &b)) == kIffOk) resizable = b;
    if (err == kIffOk && (err = ReadU8(reader, &b)) == kIffOk) enterable = b;
    // The chunk may end here without error. Fields not read then keep the values the column
    // already holds, since Release does not reset them; the two tests below work the same way.
    if (err != kIffOk || ChunkBytesLeft(reader) <= 0) return err;
    err = ReadChunkText(reader, &entryFilter);
    if (err == kIffOk && (err = ReadWord(reader, &word)) == kIffOk) choiceList = word;
    if (err == kIffOk && (err = ReadWord(reader, &word)) == kIffOk) requiredList = word;
    if (err == kIffOk && (err = ReadWord(reader, &word)) == kIffOk) excludedList = word;
    if (err != kIffOk || ChunkBytesLeft(reader) <= 0) return err;
    err = ReadChunkMask(reader);
    if (err == kIffOk && (err = ReadWord(reader, &word)) == kIffOk) methodId = word;
    if (err != kIffOk || ChunkBytesLeft(reader) <= 0) return err;
    if ((err = ReadU8(reader, &b)) == kIffOk) controlKind = b;
    return err;
}

// The field order differs from the chunk's: here the visible setting follows the widths. The
// choice array and the controls-active flag are not stored.
int32_t VGridColumn::SaveToStream(VStream* stream, uint32_t) {
    if (!stream) return kErrSystem;
    int32_t err = name.SaveToStream(stream, 0);
    if (err == 0) err = stream->PutWord(width);
    if (err == 0) err = stream->PutWord(minWidth);
    if (err == 0) err = stream->PutWord(maxWidth);
    if (err == 0) err = stream->PutByte(visibleSetting);
    if (err == 0) err = stream->PutByte(resizable);
    if (err == 0) err = stream->PutByte(enterable);
    if (err == 0) err = entryFilter.SaveToStream(stream, 0);
    if (err == 0) err = stream->PutWord(choiceList);
    if (err == 0) err = stream->PutWord(requiredList);
    if (err == 0) err = stream->PutWord(excludedList);
    if (err == 0) err = stream->PutLong(kMaskBytes);
    if (err == 0) err = stream->PutLong(int32_t(eventMask[0]));
    if (err == 0) err = stream->PutLong(int32_t(eventMask[1]));
    if (err == 0) err = stream->PutWord(methodId);
    VGridHeader* header = GetHeader();
    if (err == 0) err = stream->PutByte(header ? 1 : 0);
    if (err == 0 && header) err = header->SaveToStream(stream, 0);
    if (err == 0) err = stream->PutByte(fDataSource ? 1 : 0);
    // No tag is put here, though LoadFromStream reads one ahead of the source's data, so it has to
    // come from the source's own writer.
    if (err == 0 && fDataSource) err = fDataSource->SaveToStream(stream, 0);
    if (err == 0) err = stream->PutByte(fFont ? 1 : 0);
    if (err == 0 && fFont) err = fFont->SaveToStream(stream, 0);
    if (err == 0) err = stream->PutByte(fFormat ? 1 : 0);
    if (err == 0 && fFormat) err = fFormat->SaveToStream(stream, 0);
    if (err == 0) err = colors.SaveToStream(stream, 0);
    if (err == 0) err = stream->PutByte(controlKind);
    return err;
}

int32_t VGridColumn::LoadFromStream(VStream* stream, uint32_t) {
    if (!stream) return kErrSystem;
    Release();
    uint8_t b = 0;
    int16_t word = 0;
    int32_t length = 0;
    int32_t err = LoadStreamText(stream, &name);
    if (err == 0 && (err = stream->GetWord(&word)) == 0) width = word;
    if (err == 0 && (err = stream->GetWord(&word)) == 0) minWidth = word;
    if (err == 0 && (err = stream->GetWord(&word)) == 0) maxWidth = word;
    if (err == 0 && (err = stream->GetByte(&b)) == 0) visibleSetting = b;
    if (err == 0 && (err = stream->GetByte(&b)) == 0) resizable = b;
    if (err == 0 && (err = stream->GetByte(&b)) == 0) enterable = b;
    if (err == 0) err = LoadStreamText(stream, &entryFilter);
    if (err == 0 && (err = stream->GetWord(&word)) == 0) choiceList = word;
    if (err == 0 && (err = stream->GetWord(&word)) == 0) requiredList = word;
    if (err == 0 && (err = stream->GetWord(&word)) == 0) excludedList = word;
    if (err == 0) err = stream->GetLong(&length);
    if (err == 0) {
        // At most the two words; a negative length announces nothing.
        uint32_t mask[2] = {0, 0};
        int32_t i = 0;
        // Takes whole words only. A length of 6 gives one word and two skipped bytes, with the
        // second word 0; a length of 12 gives both words and four skipped bytes. The skipping
        // keeps the stream in step for the method id.
        for (; i < 2 && i * 4 + 4 <= length && err == 0; ++i) {
            int32_t v = 0;
            if ((err = stream->GetLong(&v)) == 0) mask[i] = uint32_t(v);
        }
        for (int32_t skip = i * 4; skip < length && err == 0; ++skip)
            err = stream->GetByte(&b);
        if (err == 0) {
            eventMask[0] = mask[0];
            eventMask[1] = mask[1];
        }
    }
    if (err == 0 && (err = stream->GetWord(&word)) == 0) methodId = word;
    if (err == 0) err = stream->GetByte(&b);
    if (err == 0 && b != 0) {
        auto* header = new VGridHeader(this, nullptr);
        if (!header) {
            err = kErrSystem;
        } else {
            // The column takes the header before its data is read, so after a failure the next
            // Release deletes it. The source and the format are handed over early in the same way.
            SetHeaderCell(header);
            err = header->LoadFromStream(stream, 0);
        }
    }
    if (err == 0) err = stream->GetByte(&b);
    if (err == 0 && b != 0) {
        int32_t tag = 0;
        if ((err = stream->GetLong(&tag)) == 0 && uint32_t(tag) == kGridVarDataTag) {
            auto* source = new VGridVarData;
            if (!source) {
                err = kErrSystem;
            } else {
                fDataSource = source;
                err = source->LoadFromStream(stream, 0);
            }
        }
    }
    if (err == 0) err = stream->GetByte(&b);
    if (err == 0 && b != 0) {
        // The font is read into a local first, so a failed read leaves the column without its own
        // font. SetFont then receives it with the style sheet already applied.
        VGridFont read;
        if ((err = read.LoadFromStream(stream, 0)) == 0) {
            read.ApplyStyleSheet();
            SetFont(read, kGridFontAll);
        }
    }
    if (err == 0) err = stream->GetByte(&b);
    if (err == 0 && b != 0) {
        auto* format = new VGridFormat;
        if (!format) {
            err = kErrSystem;
        } else {
            fFormat = format;
            err = format->LoadFromStream(stream, 0);
        }
    }
    if (err == 0) err = colors.LoadFromStream(stream, 0);
    if (err == 0 && (err = stream->GetByte(&b)) == 0) controlKind = b;
    return err;
}
