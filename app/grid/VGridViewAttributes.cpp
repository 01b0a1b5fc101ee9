// The grid view's attribute API by column number: the setters (column 0 addresses every column
// where the API says so) and the getters with their answers for no column.
#include <algorithm>

#include "grid/GridDefaults.h"
#include "grid/VCellScrolledView.h"
#include "grid/VGridColumn.h"
#include "grid/VGridControlView.h"
#include "grid/VGridData.h"
#include "grid/VGridFormat.h"
#include "grid/VGridHeader.h"
#include "grid/VGridTextEditor.h"
#include "grid/VGridView.h"
#include "shell/windows/HelpTips.h"
#include "ui/VCommand.h"
#include "ui/VViewSplitter.h"
#include "ui/VariableScopes.h"

namespace {

// Both colours GetColumnColors answers for a column that does not exist.
constexpr PackedColor kGridWhite = MakePackedColor(0xFFFFFF);
constexpr UniChar kInterprocessMark = 0x25CA;
constexpr int32_t kScopeInterprocess = 2;
// Mask bits of SetColumnColors.
constexpr uint32_t kEvenRowsBit = 0x1;
constexpr uint32_t kOddRowsBit = 0x2;

// Each existing column addressed: the one numbered, or for 0 every column when all is allowed.
template <typename Fn> void EachColumn(const VGridView& view, int32_t column, bool all, Fn fn) {
    // Column 0 without permission for all is a silent no-op, so single-column setters such as
    // SetColumnName ignore it. With permission, numbers run from 1 to the column count and a
    // number without a column is skipped.
    if (column == 0) {
        if (!all) return;
        for (int32_t n = 1; n <= view.GetColumnCount(); ++n)
            if (VGridColumn* c = view.GetColumn(n)) fn(c, n);
        return;
    }
    // A number with no column behind it calls nothing, which is why callers that must know whether
    // anything happened keep their own flag.
    if (VGridColumn* c = view.GetColumn(column)) fn(c, column);
}

// Follows the same addressing as EachColumn; a column without a header is passed over.
template <typename Fn> void EachHeader(const VGridView& view, int32_t column, bool all, Fn fn) {
    EachColumn(view, column, all, [&](VGridColumn* c, int32_t n) {
        if (VGridHeader* h = c->GetHeader()) fn(h, n);
    });
}

// Null for a missing column, for a column with no data source and for a source of another kind. It
// creates nothing, so getters and ResetColumn can use it without altering the column; setters that
// need a source go through VarDataMade.
VGridVarData* VarDataOf(const VGridColumn* column) {
    return column ? dynamic_cast<VGridVarData*>(column->GetDataSource()) : nullptr;
}

// The name taken as at most 255 characters, its prefix removed when the scope is to be taken
// from it; the scope it leaves.
int32_t BareName(const VString& name, int32_t scope, VStr<255>& bare) {
    VStr<255> taken;
    // The cut to 255 happens before the scope is parsed, so a prefix uses up part of that length.
    taken.FromString(name);
    return ParseVariableScope(bare, taken, scope);
}

// Clamps before narrowing, since a plain cast would not keep the size: 40000 becomes 32767 here,
// where the bare cast would give -25536.
int16_t ToWidth(int32_t width) {
    return int16_t(std::clamp<int32_t>(width, INT16_MIN, INT16_MAX));
}

} // namespace

// Gives the column's variable source, making one if it has none or has one of another kind.
// Setting a variable or a display mode can therefore change what the column draws its data from.
// The new source is handed over to the column; the returned pointer is for immediate use.
VGridVarData* VGridView::VarDataMade(VGridColumn* column) {
    if (!column) return nullptr;
    if (VGridVarData* own = VarDataOf(column)) return own;
    auto* made = new VGridVarData;
    if (!made) return nullptr;
    // A source of another kind is deleted and replaced.
    column->SetDataSource(made);
    return made;
}

// Marks one column's visible strip for redrawing in the current pane. Without a content view there
// is nothing to mark.
void VGridView::InvalidateColumnStrip(int32_t column) {
    VCellScrolledView* content = ContentViewOf(GetCurrentPane());
    if (!content) return;
    int32_t h = 0, v = 0;
    content->GetScrollPosition(&h, &v);
    // The strip starts at the vertical scroll position and is as tall as the content view, so it
    // covers the rows now in view rather than the top of the grid.
    content->InvalidateRect(GetColumnLeft(column, true), v, GetColumnWidth(column, true),
                            content->GetHeight(), kInvalMark);
}

// --- column setters ---

void VGridView::SetColumnName(int32_t column, const VString& name) {
    EachColumn(*this, column, false, [&](VGridColumn* c, int32_t) { c->name.FromString(name); });
}

void VGridView::SetColumnVariable(int32_t column, const VString& name, int32_t scope) {
    EachColumn(*this, column, false, [&](VGridColumn* c, int32_t) {
        VStr<255> bare;
        const int32_t decided = BareName(name, scope, bare);
        // May replace the existing source, so the name and scope are set on what this returns, not
        // on a source looked up earlier.
        VGridVarData* source = VarDataMade(c);
        if (!source) return;
        source->SetVariableName(bare);
        // The scope is kept apart from the bare name; GetColumnVariable and GetColumnVariableScope
        // read the two separately.
        source->SetScope(decided);
    });
}

void VGridView::SetColumnDisplayMode(int32_t column, uint8_t dataKind) {
    EachColumn(*this, column, false, [&](VGridColumn* c, int32_t) {
        if (VGridVarData* source = VarDataMade(c)) source->SetDataKind(dataKind);
    });
}

void VGridView::SetColumnsFont(int32_t column, const VGridFont& font, uint32_t mask) {
    EachColumn(*this, column, true, [&](VGridColumn* c, int32_t) { c->SetFont(font, mask); });
}

void VGridView::SetColumnFormat(int32_t column, const VGridFormat& format, uint32_t mask) {
    EachColumn(*this, column, true, [&](VGridColumn* c, int32_t) { c->SetFormat(format, mask); });
}

// Turning entry off first closes an edit in progress in that column, then changes the flag, the
// control's command and the display. Turning it on leaves any edit alone. With column 0 the edit
// is closed when the loop reaches the column being edited.
void VGridView::SetColumnEnterable(int32_t column, bool enterable) {
    EachColumn(*this, column, true, [&](VGridColumn* c, int32_t n) {
        // The typed value is not stored when the column stops being enterable; the editing
        // ends as any other does while the column still admits it.
        if (!enterable && editColumn == n && editRow != 0) {
            (void)EndEditing(n, false);
            // EndEditing may leave the edit open. Any remaining column, row or editor is then
            // dropped by force, so that no editor stays on a column that no longer accepts entry.
            if (editColumn != 0 || editRow != 0 || editor) AbandonEditing();
        }
        c->enterable = enterable ? 1 : 0;
        // A column drawn by a control carries its own enabled state in the control's command,
        // which has to follow the flag.
        if (VGridControlView* control = c->GetControlView())
            if (VCommand* command = control->GetOwnCommand()) command->SetEnabled(enterable, false);
        InvalidateColumnStrip(n);
    });
}

void VGridView::SetColumnText(int32_t column, const VString& text) {
    // The text is kept as the column's entry filter, and GetColumnText reads it from there.
    EachColumn(*this, column, true,
               [&](VGridColumn* c, int32_t) { c->entryFilter.FromString(text); });
}

void VGridView::SetColumnChoiceList(int32_t column, int16_t listId) {
    EachColumn(*this, column, true, [&](VGridColumn* c, int32_t) { c->SetChoiceList(listId); });
}

void VGridView::SetColumnRequiredList(int32_t column, int16_t listId) {
    EachColumn(*this, column, true, [&](VGridColumn* c, int32_t) { c->SetRequiredList(listId); });
}

void VGridView::SetColumnExcludedList(int32_t column, int16_t listId) {
    EachColumn(*this, column, true, [&](VGridColumn* c, int32_t) { c->excludedList = listId; });
}

void VGridView::SetColumnColors(int32_t column, const VGridColor& colors, uint32_t mask) {
    PackedColor even, odd;
    colors.GetColors(&even, &odd);
    EachColumn(*this, column, true, [&](VGridColumn* c, int32_t) {
        PackedColor first, second;
        // SetColors takes both colours at once, so the current pair is read first and the masked
        // ones replaced. With mask 0x1 the even-row colour changes and the odd-row colour is
        // written back as it was; with mask 0 both stay.
        c->colors.GetColors(&first, &second);
        if (mask & kEvenRowsBit) first = even;
        if (mask & kOddRowsBit) second = odd;
        c->colors.SetColors(first, second);
    });
}

// Changes the widths inside a batch and lays out once at the end, however many columns were
// addressed.
void VGridView::SetColumnWidth(int32_t column, int32_t width) {
    bool any = false;
    BeginLayoutBatch();
    EachColumn(*this, column, true, [&](VGridColumn*, int32_t n) {
        any = true;
        // The stretched column keeps its stretch until the next layout; the width is the one it
        // returns to.
        if (n == stretchedColumn)
            stretchedColumnWidth = ToWidth(width);
        else
            VCellView::SetColumnWidth(width, n, false);
    });
    EndLayoutBatch();
    // No layout is run when no column matched. A nonzero layoutBatch after EndLayoutBatch means an
    // outer batch is still open, and then the update is not run here either.
    if (any && layoutBatch == 0) UpdateColumnLayout(false);
}

void VGridView::SetColumnVisible(int32_t column, bool visible) {
    bool any = false;
    BeginLayoutBatch();
    EachColumn(*this, column, true, [&](VGridColumn* c, int32_t n) {
        any = true;
        // The requested setting is recorded on the column itself as well as applied through the
        // base class, so both must be changed together.
        c->visibleSetting = visible ? 1 : 0;
        VCellView::SetColumnVisible(n, visible, true);
    });
    EndLayoutBatch();
    if (any && layoutBatch == 0) UpdateColumnLayout(true);
}

void VGridView::SetColumnScriptId(int32_t column, int16_t methodId) {
    EachColumn(*this, column, false, [&](VGridColumn* c, int32_t) { c->methodId = methodId; });
}

void VGridView::SetColumnScriptData(int32_t column, uint32_t first, uint32_t second) {
    EachColumn(*this, column, true,
               [&](VGridColumn* c, int32_t) { c->SetEventMask(first, second); });
}

void VGridView::SetHeaderName(int32_t column, const VString& name) {
    EachHeader(*this, column, false, [&](VGridHeader* h, int32_t) { h->name.FromString(name); });
}

void VGridView::SetHeaderVariable(int32_t column, const VString& name, int32_t scope) {
    EachHeader(*this, column, false, [&](VGridHeader* h, int32_t) {
        VStr<255> bare;
        // BareName fills bare as well as returning the scope, so it has to run before the name is
        // stored.
        h->scope = BareName(name, scope, bare);
        h->variableName.FromString(bare);
    });
}

void VGridView::SetHeaderTitle(int32_t column, const VString& title) {
    EachHeader(*this, column, false, [&](VGridHeader* h, int32_t) { h->title.FromString(title); });
}

void VGridView::SetHeadersFont(int32_t column, const VGridFont& font, uint32_t mask) {
    EachHeader(*this, column, true, [&](VGridHeader* h, int32_t) {
        // A header may have no font of its own. One is made on first use so that the merge has
        // something to write to, and the mask then picks which attributes are taken from the given
        // font.
        if (!h->font) h->font = new VGridFont;
        if (h->font) h->font->Merge(font, mask);
    });
}

void VGridView::SetHeaderTip(int32_t column, int16_t tipNumber) {
    EachHeader(*this, column, false, [&](VGridHeader* h, int32_t) {
        h->tipNumber = tipNumber;
        // The old reference is cleared before the lookup. A tip number of 0, or one for which no
        // reference is found, thus leaves list and item at 0 instead of pointing at the previous
        // tip; the number itself is kept in every case.
        h->tipListId = 0;
        h->tipItem = 0;
        if (tipNumber == 0) return;
        int16_t list = 0, item = 0;
        if (FindDesignTipReference(tipNumber, &list, &item)) {
            h->tipListId = list;
            h->tipItem = item;
        }
    });
}

// Puts widths, data kind, format, font and colours back to the grid's defaults. The variable's
// name and scope, the entry settings and the header are not touched.
void VGridView::ResetColumn(int32_t column) {
    bool any = false;
    PackedColor even, odd;
    defaultColors.GetColors(&even, &odd);
    const VGridFormat* shared = DefaultGridFormat();
    EachColumn(*this, column, true, [&](VGridColumn* c, int32_t n) {
        any = true;
        // The width fields are written directly, without the base class setter, so the layout
        // update at the end is what brings the view in line.
        c->width = kGridResetWidth;
        c->minWidth = kGridResetMinWidth;
        c->maxWidth = kGridResetMaxWidth;
        // The width a stretched column returns to is the reset one too.
        if (n == stretchedColumn) stretchedColumnWidth = kGridResetWidth;
        // A column without a variable source keeps what it has; resetting does not create or
        // replace a source.
        if (VGridVarData* source = VarDataOf(c))
            source->SetDataKind(static_cast<uint8_t>(GridDataKind::String));
        // When there is no shared default format, a freshly constructed one is applied in its
        // place.
        c->SetFormat(shared ? *shared : VGridFormat(), kGridFormatAll);
        c->SetFont(defaultFont, kGridFontAll);
        c->colors.SetColors(even, odd);
    });
    if (any && layoutBatch == 0) UpdateColumnLayout(false);
}

void VGridView::ApplyDefaultFontToHeaders(int32_t column) {
    EachHeader(*this, column, true, [&](VGridHeader* h, int32_t) {
        if (!h->font) h->font = new VGridFont;
        if (h->font) h->font->Merge(defaultFont, kGridFontAll);
    });
}

void VGridView::SetColumnsLanguage(int32_t languageId) {
    // Always addresses every column; those without a text editor are skipped.
    EachColumn(*this, 0, true, [&](VGridColumn* c, int32_t) {
        if (VGridTextEditor* drawer = c->GetTextEditor()) drawer->SetLanguage(languageId);
    });
}

// --- column getters ---

void VGridView::GetColumnName(int32_t column, VString& out) const {
    // Without a column, out keeps what the caller had in it, as it also does in GetColumnFont and
    // GetColumnFormat. GetColumnText, by contrast, clears it first.
    if (const VGridColumn* c = GetColumn(column)) out.FromString(c->name);
}

void VGridView::GetColumnVariable(int32_t column, VString& out) const {
    out.ClearChars(false);
    // An empty answer can mean no column, no variable source or an unnamed variable;
    // GetColumnVariableScope answers kGridScopeUnbound for the first two.
    if (const VGridVarData* source = VarDataOf(GetColumn(column)))
        out.FromString(source->GetVariableName());
}

int32_t VGridView::GetColumnVariableScope(int32_t column) const {
    const VGridVarData* source = VarDataOf(GetColumn(column));
    return source ? source->GetScope() : kGridScopeUnbound;
}

void VGridView::GetColumnVariableDisplayName(int32_t column, VString& out) const {
    out.ClearChars(false);
    if (const VGridVarData* source = VarDataOf(GetColumn(column))) source->GetDisplayName(out);
}

void VGridView::GetColumnFont(int32_t column, VGridFont& out) const {
    if (const VGridColumn* c = GetColumn(column)) c->GetEffectiveFont(out);
}

void VGridView::GetColumnFormat(int32_t column, VGridFormat& out) const {
    if (const VGridColumn* c = GetColumn(column)) c->GetEffectiveFormat(out);
}

void VGridView::GetColumnText(int32_t column, VString& out) const {
    out.ClearChars(false);
    if (const VGridColumn* c = GetColumn(column)) out.FromString(c->entryFilter);
}

int16_t VGridView::GetColumnChoiceList(int32_t column) const {
    const VGridColumn* c = GetColumn(column);
    return c ? c->choiceList : 0;
}

int16_t VGridView::GetColumnRequiredList(int32_t column) const {
    const VGridColumn* c = GetColumn(column);
    return c ? c->requiredList : 0;
}

int16_t VGridView::GetColumnExcludedList(int32_t column) const {
    const VGridColumn* c = GetColumn(column);
    return c ? c->excludedList : 0;
}

int32_t VGridView::GetColumnMinWidth(int32_t column) const {
    const VGridColumn* c = GetColumn(column);
    return c ? c->minWidth : 0;
}

int32_t VGridView::GetColumnMaxWidth(int32_t column) const {
    const VGridColumn* c = GetColumn(column);
    return c ? c->maxWidth : 0;
}

void VGridView::GetColumnColors(int32_t column, VGridColor& out) const {
    // Preset so that out is always written, with white for both rows when there is no column.
    PackedColor first = kGridWhite, second = kGridWhite;
    if (const VGridColumn* c = GetColumn(column)) c->colors.GetColors(&first, &second);
    out.SetColors(first, second);
}

int16_t VGridView::GetColumnScriptId(int32_t column) const {
    const VGridColumn* c = GetColumn(column);
    return c ? c->methodId : 0;
}

void VGridView::GetColumnScriptData(int32_t column, uint32_t out[2]) const {
    const VGridColumn* c = GetColumn(column);
    // Both words are written in every case, so the caller's array must have room for two.
    out[0] = c ? c->eventMask[0] : 0;
    out[1] = c ? c->eventMask[1] : 0;
}

// Entry is possible when the column exists, is visible, is enterable and draws on a variable
// source whose value is not a picture. A column with another kind of source is never editable
// here, whatever its enterable flag says.
bool VGridView::IsColumnEditable(int32_t column) const {
    const VGridColumn* c = GetColumn(column);
    if (!c || !IsColumnVisible(column) || c->enterable == 0) return false;
    VGridVarData* source = VarDataOf(c);
    return source && source->GetValueKind() != VValueKind::Picture;
}

void VGridView::GetHeaderName(int32_t column, VString& out) const {
    out.ClearChars(false);
    if (const VGridHeader* h = GetHeader(column)) out.FromString(h->name);
}

void VGridView::GetHeaderVariable(int32_t column, VString& out) const {
    out.ClearChars(false);
    if (const VGridHeader* h = GetHeader(column)) out.FromString(h->variableName);
}

int32_t VGridView::GetHeaderVariableScope(int32_t column) const {
    const VGridHeader* h = GetHeader(column);
    return h ? h->scope : kGridScopeUnbound;
}

void VGridView::GetHeaderVariableDisplayName(int32_t column, VString& out) const {
    out.ClearChars(false);
    const VGridHeader* h = GetHeader(column);
    if (!h) return;
    out.FromString(h->variableName);
    // The name is stored bare, so the mark is added for display when the scope is interprocess;
    // other scopes show the plain name.
    if (h->scope == kScopeInterprocess) out.InsertUniChar(kInterprocessMark, 1);
}

void VGridView::GetHeaderFont(int32_t column, VGridFont& out) const {
    const VGridHeader* h = GetHeader(column);
    // Falls back in two steps: a missing header answers with the default header font, and if
    // neither source yields a font, a newly constructed one is merged into out.
    const VGridFont* from = h ? h->EffectiveFont() : DefaultHeaderFont();
    out.Merge(from ? *from : VGridFont(), kGridFontAll);
}

uint8_t VGridView::GetHeaderPictureKind(int32_t column) const {
    const VGridHeader* h = GetHeader(column);
    return h ? h->pictureKind : 0;
}

int32_t VGridView::GetHeaderPictureVariable(int32_t column, VString& out) const {
    out.ClearChars(false);
    const VGridHeader* h = GetHeader(column);
    // The picture name and scope are reported for the variable kind alone. For any other kind the
    // caller gets an empty name and the unbound scope, even if the header holds a picture.
    if (!h || h->pictureKind != kHeaderPictureVariable) return kGridScopeUnbound;
    out.FromString(h->pictureName);
    return h->pictureScope;
}

int16_t VGridView::GetHeaderTip(int32_t column) const {
    const VGridHeader* h = GetHeader(column);
    // Answers the number as it was set, not the list and item that SetHeaderTip looked up from it.
    return h ? h->tipNumber : 0;
}

// --- row-array references ---

void VGridView::GetRowArrayVariable(int32_t k, VString& out) const {
    out.ClearChars(false);
    // A number k without a reference gives an empty name here and kGridScopeUnbound from
    // GetRowArrayScope.
    if (const VGridVarData* ref = GetRowArrayReference(k)) out.FromString(ref->GetVariableName());
}

int32_t VGridView::GetRowArrayScope(int32_t k) const {
    const VGridVarData* ref = GetRowArrayReference(k);
    return ref ? ref->GetScope() : kGridScopeUnbound;
}
