// The list-box view: a cell view whose columns are VGridColumn records, each holding one
// VGridHeader, and whose rows are element numbers of the arrays the columns are bound to (row 5
// shows element 5 of every column's array). On top of the cell view it keeps the list box's
// options (grid lines and their colours, sorting by header click, moving rows, locked columns),
// the font and colours that reset columns take, the in-cell editing state, the boolean array
// that mirrors the row selection and three optional row arrays (style, text colour, background
// colour per row, numbered 0, 1 and 2).
//
// A grid view is always the base part of the form editor's view or of a running form's view;
// it is never made by itself.
//
// Rules:
//  - Columns are numbered from 1 to the column count; a number outside it, or an empty slot,
//    finds nothing: a setter then does nothing and a getter answers its value for no column.
//    Column 0 addresses every column only for the setters that say so.
//  - The view owns its editor with the value the editor was loaded with, its header and column
//    marks, its selection and row-array references, its event recorder and its corner gadget;
//    the cell view part owns the columns, and each column its header, font, format and data
//    source. The owner is not owned.
//  - editColumn and editRow are both nonzero exactly while a cell is edited. The view never
//    stores a typed value or raises an event as it goes: an editor still open then is closed
//    without either.
//  - A variable name given with scope 10 takes its scope from its prefix (ParseVariableScope);
//    a data source keeps at most 31 characters of it, a header 63.
#pragma once

#include <cstdint>
#include <span>

#include "forms/objects/MethodRunWatch.h"
#include "grid/GridEditorHost.h"
#include "grid/GridHeaderDrawing.h"
#include "grid/VCellView.h"
#include "grid/VGridFont.h"
#include "toolbox/core/ValueCell.h"

class VArrayBoolean;
class VFormObject;
class VFrame;
class VGridColumn;
class VGridEventRecorder;
class VGridFormat;
class VGridHeader;
class VGridInputControl;
class VGridRightGadget;
class VGridVarData;
class VRect;
class VString;

// Row-array numbers.
constexpr int32_t kRowArrayStyle = 0;
constexpr int32_t kRowArrayTextColor = 1;
constexpr int32_t kRowArrayBackColor = 2;
// What a row-array read answers without a reference.
constexpr int32_t kRowArrayUnset = -255;
// The header height without a look handler to ask.
constexpr int32_t kGridHeaderHeightNoLook = 17;
// Widths ResetColumn gives.
constexpr int16_t kGridResetWidth = 120;
constexpr int16_t kGridResetMinWidth = 10;
constexpr int16_t kGridResetMaxWidth = 32000;
// The selection mode of a new view: several rows may be selected.
constexpr int16_t kGridSelectionSeveral = 3;

class VGridView : public VCellView, public IGridHeaderView, public IGridEditorGrid {
public:
    ~VGridView() override;
    VGridView(const VGridView&) = delete;
    VGridView& operator=(const VGridView&) = delete;

    // SetColumnWidth, SetColumnVisible and IsColumnVisible keep the cell view's forms too; the
    // view calls those by their qualified names.

    // Overrides with no effect of their own: painting updates are not forwarded, and going away
    // is the cell view's.
    void UpdateWindowRect(WindowRef window, const VRect* rect, bool validate) override;
    void PrepareToDie() override;

    // Lookups.
    VGridColumn* GetColumn(int32_t column) const;
    VGridHeader* GetHeader(int32_t column) const;
    bool HasColumn(int32_t column) const;
    bool HasRow(int32_t row) const;

    // Column attribute setters; "0 = all" where noted.
    void SetColumnName(int32_t column, const VString& name);
    void SetColumnVariable(int32_t column, const VString& name, int32_t scope);
    void SetColumnDisplayMode(int32_t column, uint8_t dataKind);
    void SetColumnsFont(int32_t column, const VGridFont& font, uint32_t mask);      // 0 = all
    void SetColumnFormat(int32_t column, const VGridFormat& format, uint32_t mask); // 0 = all
    void SetColumnEnterable(int32_t column, bool enterable);                        // 0 = all
    void SetColumnText(int32_t column, const VString& text);                        // 0 = all
    void SetColumnChoiceList(int32_t column, int16_t listId);                       // 0 = all
    void SetColumnRequiredList(int32_t column, int16_t listId);                     // 0 = all
    void SetColumnExcludedList(int32_t column, int16_t listId);                     // 0 = all
    // Mask bit 0: the even rows' background from the first colour; bit 1: the odd rows' from
    // the second.
    void SetColumnColors(int32_t column, const VGridColor& colors, uint32_t mask); // 0 = all
    // The stretched column keeps the width as the one it returns to; the layout is recomputed
    // without redrawing.
    void SetColumnWidth(int32_t column, int32_t width); // 0 = all
    void SetColumnScriptId(int32_t column, int16_t methodId);
    void SetColumnScriptData(int32_t column, uint32_t first, uint32_t second); // 0 = all
    void SetHeaderName(int32_t column, const VString& name);
    void SetHeaderVariable(int32_t column, const VString& name, int32_t scope);
    void SetHeaderTitle(int32_t column, const VString& title);
    void SetHeadersFont(int32_t column, const VGridFont& font, uint32_t mask); // 0 = all
    // The list id and item come from the design tips, when there are any and the tip's text is
    // a string-list reference; else both 0.
    void SetHeaderTip(int32_t column, int16_t tipNumber);
    void ResetColumn(int32_t column);               // 0 = all
    void ApplyDefaultFontToHeaders(int32_t column); // 0 = all
    void SetColumnsLanguage(int32_t languageId);
    void SetHorizontalLines(bool shown) { horizontalLines = shown ? 1 : 0; }
    void SetVerticalLines(bool shown) { verticalLines = shown ? 1 : 0; }
    void SetHorizontalLineColor(PackedColor color) { horizontalLineColor = color; }
    void SetVerticalLineColor(PackedColor color) { verticalLineColor = color; }

    // Column and header getters; out objects are left alone for no column unless said.
    void GetColumnName(int32_t column, VString& out) const;
    void GetColumnVariable(int32_t column, VString& out) const;            // cleared first
    int32_t GetColumnVariableScope(int32_t column) const;                  // 10
    void GetColumnVariableDisplayName(int32_t column, VString& out) const; // cleared first
    // The column's font, or the default column font, with all bits.
    void GetColumnFont(int32_t column, VGridFont& out) const;
    void GetColumnFormat(int32_t column, VGridFormat& out) const;
    void GetColumnText(int32_t column, VString& out) const; // cleared first
    int16_t GetColumnChoiceList(int32_t column) const;      // 0
    int16_t GetColumnRequiredList(int32_t column) const;    // 0
    int16_t GetColumnExcludedList(int32_t column) const;    // 0
    int32_t GetColumnMinWidth(int32_t column) const;        // 0
    int32_t GetColumnMaxWidth(int32_t column) const;        // 0
    // 0xFFFFFF twice for no column.
    void GetColumnColors(int32_t column, VGridColor& out) const;
    int16_t GetColumnScriptId(int32_t column) const; // 0
    // Two words; 0 and 0 for no column.
    void GetColumnScriptData(int32_t column, uint32_t out[2]) const;
    // Exists, is visible and enterable, and is bound to a data source that is no picture array.
    bool IsColumnEditable(int32_t column) const;
    void GetHeaderName(int32_t column, VString& out) const;                // cleared first
    void GetHeaderVariable(int32_t column, VString& out) const;            // cleared first
    int32_t GetHeaderVariableScope(int32_t column) const;                  // 10
    void GetHeaderVariableDisplayName(int32_t column, VString& out) const; // cleared first
    // The header's font, or the default header font (also for no column).
    void GetHeaderFont(int32_t column, VGridFont& out) const;
    uint8_t GetHeaderPictureKind(int32_t column) const; // 0
    // Cleared first; the picture variable's name and scope for picture kind 1, else 10.
    int32_t GetHeaderPictureVariable(int32_t column, VString& out) const;
    int16_t GetHeaderTip(int32_t column) const; // 0
    bool GetHorizontalLines() const { return horizontalLines != 0; }
    bool GetVerticalLines() const { return verticalLines != 0; }
    PackedColor GetHorizontalLineColor() const { return horizontalLineColor; }
    PackedColor GetVerticalLineColor() const { return verticalLineColor; }
    bool GetRowsMovable() const { return rowsMovable != 0; }

    // Row arrays (k: 0 style, 1 text colour, 2 background colour).
    void GetRowArrayVariable(int32_t k, VString& out) const; // cleared first
    int32_t GetRowArrayScope(int32_t k) const;               // 10
    // -255 without a reference; 0 for a variable that is no long-integer array or a row
    // outside 0 .. its count; else element row.
    int32_t GetRowStyle(int32_t row) const;
    int32_t GetRowTextColor(int32_t row) const;
    int32_t GetRowBackColor(int32_t row) const;

    // The view's own virtual operations. RowBackColor and RowTextColor (the cell colours) are
    // IGridHeaderView's; the view's overrides of them stand with the cell appearance below.
    // Scrolls by the splitter's pane scrolling, constrained.
    virtual void ScrollBy(int32_t dh, int32_t dv, int16_t paneRow, int16_t paneColumn, bool redraw);
    // Nothing here; the form editor's view routes invalidation and clipping through them.
    virtual void InvalidateFrameHook(VFrame* frame);
    virtual void InvalidateRectHook(const VRect& rect);
    virtual void ClipRectHook(VRect& rect);
    // The highest column the cell view reports visible; 0 for none.
    int32_t LastVisibleColumn() override;
    // The visible setting and the cell view's shown state, laid out again with redraw.
    virtual void SetColumnVisible(int32_t column, bool visible); // 0 = all
    // The shown state (false for no column).
    virtual bool IsColumnVisible(int32_t column) const;
    bool IsDesignView() const override { return false; }
    // Only then do the row arrays affect drawing and editing.
    virtual bool UsesRowArrays() const { return false; }

    // What the columns and headers ask of the view they draw in.
    VLookHandler* GetHeaderLookHandler() override;
    VView* GetGridFrame() override { return this; }
    bool IsTransparent() const override { return VFrame::IsTransparent(); }
    int32_t GetViewRowCount() const override { return rowCount; }
    bool ShowsVerticalLines() const override { return verticalLines != 0; }
    bool ShowsHorizontalLines() const override { return horizontalLines != 0; }
    PackedColor VerticalLineColor() const override { return verticalLineColor; }
    PackedColor HorizontalLineColor() const override { return horizontalLineColor; }
    // The row arrays' entries, only when the view uses them; colours from palette indexes.
    bool RowArrayBackColor(int32_t row, PackedColor* color) override;
    bool RowArrayTextColor(int32_t row, PackedColor* color) override;
    bool RowArrayStyle(int32_t row, int32_t* style) override;
    bool IsEditedCell(int32_t column, int32_t row) const override;
    bool HasOpenEditor() const override { return editor != nullptr; }
    // The owner's, as a form object: its international manager (not retained; null without an
    // owner) and the language of that manager (0 without one).
    VIntlMgr* GetOwnerIntlMgr() override;
    int32_t GetOwnerLanguage() override;

    // Settings the runtime and design views and the storage read.
    VFormObject* GetOwner() const { return owner; }
    VGridEventRecorder* GetEventRecorder() const { return eventRecorder; }
    // The corner frame of the current pane, when it is the gadget; the pane owns it.
    VGridRightGadget* GetCornerGadget() const;
    VGridInputControl* GetEditor() const { return editor; }
    VGridVarData* GetSelectionVariable() const { return selectionVariable; }
    VArrayBoolean* GetHeaderMarks() const { return headerMarks; }
    VArrayBoolean* GetColumnMarks() const { return columnMarks; }
    // k: 0 style, 1 text colour, 2 background colour; null for none or another k.
    VGridVarData* GetRowArrayReference(int32_t k) const;
    const VGridFont& GetDefaultFont() const { return defaultFont; }
    const VGridColor& GetDefaultColors() const { return defaultColors; }
    int32_t GetSortedColumn() const { return sortedColumn; }
    bool IsSortable() const { return sortable != 0; }
    int32_t GetLockedColumns() const { return lockedColumns; }
    int32_t GetStretchedColumn() const { return stretchedColumn; }
    int16_t GetStretchedColumnWidth() const { return stretchedColumnWidth; }
    int32_t GetControlColumn() const { return controlColumn; }
    int32_t GetControlRow() const { return controlRow; }
    int32_t GetPendingWork() const { return pendingWork; }

protected:
    // Parent may be null; owner is the list-box form object of a running view, null for the
    // form editor's.
    VGridView(VView* parent, VFormObject* owner);

    // The row array k's reference slot; null for another k.
    VGridVarData** RowArraySlot(int32_t k);
    // Element row of row array k: -255 without a reference, 0 for no long-integer array or a
    // row outside 0 .. its count.
    int32_t ReadRowArray(int32_t k, int32_t row) const;
    // The column's VGridVarData, made (data kind 1) when it has none or one of another kind;
    // null when none could be made.
    VGridVarData* VarDataMade(VGridColumn* column);
    // Ends the editing of the cell without storing and without events: the editor and its
    // loaded value are deleted, the column's editing flag and the edited cell cleared.
    void AbandonEditing();
    // Ends the editing of the cell whatever its column has become (hidden, retyped, its flag
    // stale), without events: through EndEditing when the column admits it, else the typed
    // value is stored when it still can be and the editing abandoned. True when stored.
    bool CloseEditing(bool store);
    // The column's whole height in the current pane's content view, invalidated.
    void InvalidateColumnStrip(int32_t column);

    uint8_t sortable = 1;
    uint8_t rowsMovable = 1;
    int32_t sortedColumn = 0;
    int32_t editColumn = 0;
    int32_t editRow = 0;
    uint8_t horizontalLines = 1;
    uint8_t verticalLines = 1;
    PackedColor horizontalLineColor = PackedColor::kNone;
    PackedColor verticalLineColor = PackedColor::kNone;
    VGridFont defaultFont;
    VGridColor defaultColors;
    VGridInputControl* editor = nullptr;
    VArrayBoolean* headerMarks = nullptr;
    VArrayBoolean* columnMarks = nullptr;
    VGridVarData* selectionVariable = nullptr;
    int32_t controlColumn = 0;
    int32_t controlRow = 0;
    int32_t pendingWork = 0;
    VGridEventRecorder* eventRecorder = nullptr;
    VFormObject* owner = nullptr;
    int32_t stretchedColumn = -1;
    int16_t stretchedColumnWidth = -1;
    VGridVarData* rowStyleVariable = nullptr;
    VGridVarData* rowTextColorVariable = nullptr;
    VGridVarData* rowBackColorVariable = nullptr;
    int32_t lockedColumns = 0;
    // A method run for an event may close the form, and the view goes with it.
    MethodRunWatches runWatches;

public:
    // Columns, layout and scrolling
    // Inserting makes each column with its header, the header with a font of its own (the
    // default header font, alignment 0); a column or header that cannot be made leaves its
    // slot empty. The selection flag is not used.
    void InsertColumns(int32_t at, int32_t count, bool adjustSelection) override;
    // Nothing for a position or count below 1 or a position past the count; an edited column
    // after the block moves left with it.
    void DeleteColumns(int32_t first, int32_t count, bool disposeFrames,
                       bool adjustSelection) override;
    // The last visible column is widened to the right edge of the current pane's content,
    // never narrowed; its own width is kept as the one it returns to.
    void UpdateColumnLayout(bool refresh) override;
    // The column layout follows, without redraw.
    void SetSize(int32_t width, int32_t height, bool redraw) override;
    // To the current pane, only along an axis whose scroll bar shows.
    void HandleWheel(VClic& click) override;
    // The stretched column gets its own width back; both stretch fields become -1.
    void RestoreStretch();
    void LayoutAndUpdateCorner();
    // The corner gadget shows, as high as the header, while the header and the vertical scroll
    // bar show.
    void UpdateCorner();
    // The least horizontal scroll that shows the column; one wider than the view aligns on its
    // left edge.
    void ScrollColumnIntoView(VSplittedPane* pane, int32_t column, bool redraw);
    // Row -1: the first selected row. To the top: by whole default rows (as it is when the
    // default height is below 1); else the least scroll that shows it.
    void ScrollRowIntoView(VSplittedPane* pane, int32_t row, bool toTop, bool redraw);
    // The column a header press at x (content coordinates) resizes, 0 for none: the pressed
    // column within 4 units before its right edge, else within 3 units after its left edge
    // the nearest column before it that shows (with the flag: marked resizable).
    int32_t ChooseResizeColumn(int32_t x, bool resizableOnly) const;
    // Whether the press resizes a column, which column receives; the column sizer then drags
    // its width.
    bool TrackColumnResize(VClic& click, const VPoint& point, bool resizableOnly, int32_t* column);
    // A press on the column's header (point in content coordinates) drags it through the column
    // dragger; true when the drag moved. target receives where it goes (ColumnMoveTarget), 0
    // for none; a column among the locked ones is not dragged (false). The caller moves it.
    bool TrackColumnMove(VClic& click, const VPoint& point, int32_t column, int32_t locked,
                         int32_t* target);
    // Where the dragged column goes for a drop at the pane position (0: it does not move): the
    // drop must lie strictly between the limits; its place is counted after the column leaves
    // its own, and none is among the locked columns, which are not dragged.
    int32_t ColumnMoveTarget(int32_t column, int32_t locked, int32_t drop, int32_t lowerLimit,
                             int32_t upperLimit, int32_t scroll) const;
    // Both rows in 1 .. the row count: element from of every column's array and of each row
    // array goes to to; every bound array then has to as its current element. The selection
    // array does not move.
    void MoveRow(int32_t from, int32_t to);
    void SetCurrentRowEverywhere(int32_t row);
    // The next column that IsColumnEditable admits, wrapping over the columns with the row
    // stepped and over the rows; false (both outs -1) for a cell outside the counts.
    bool NextEditableCell(int32_t column, int32_t row, bool backColumns, bool backRows,
                          int32_t* outColumn, int32_t* outRow);

protected:
    // The lowest row whose element of the selection array is true; 0 for none.
    int32_t FirstSelectedRow() const;

public:
    // In-cell editing
    // An editor box is open over the edited cell.
    bool IsEditing() const;
    void SetEditCell(int32_t column, int32_t row);
    // Either out may be null; true when a cell is edited.
    bool GetEditCell(int32_t* column, int32_t* row) const;
    bool IsEditCell(int32_t column, int32_t row) const;
    // Bound to a data source that is no boolean or picture array, with no required list, no
    // choice array and no check box: its cells are typed into. The other editable columns'
    // cells change through their cell control, without an editor box.
    bool IsColumnTextEditable(int32_t column) const;
    // Opens an editor box over the cell, loaded with its element; row -1 is the data source's
    // current element, 0 is row 1. Nothing while an editor is open.
    void CreateEditor(int32_t column, int32_t row, bool requireEnterable);
    // Stores a typed value that differs from the loaded one: element editRow takes it and
    // element 0 the value as it was. True when a value was stored.
    bool CommitEditor();
    // True when editing began; with the event, also that the column still stands after it.
    bool BeginEditing(int32_t column, int32_t row);
    bool BeginEditingWithEvent(int32_t column, int32_t row);
    // True when a value was stored.
    bool EndEditing(int32_t column, bool store);
    // Event 20 when a value was stored, then 14; nothing more once a method deleted the column.
    // False only when a method closed the form and the view with it: touch nothing of it then.
    bool EndEditingWithEvents(int32_t column, bool store);

    // The form events of editing.
    static constexpr uint8_t kEventEditEnds = 14;
    static constexpr uint8_t kEventEditBegins = 15;
    static constexpr uint8_t kEventValueStored = 20;

protected:
    // Hands the event to the owner for the column's variable; it runs when the owner next
    // dispatches its pending event. False without an owner that takes events.
    bool PostColumnEvent(VGridColumn* column, uint8_t event);
    // The same, then has it run; the answer of the list box's method, 0 without an owner.
    // gone (may be null) learns whether the method closed the form and the view with it.
    int32_t RunColumnEvent(VGridColumn* column, uint8_t event, bool* gone = nullptr);
    // Runs the owner's pending event; true when the method closed the form and the view.
    bool DispatchWatched(int32_t* result);
    // Whether the column is still one of the view's (a method may have moved or deleted it).
    bool HoldsColumn(const VGridColumn* column) const;

private:
    // The owner's record form brings its menu commands and automatic buttons up to date.
    void MarkOwnerStatesDirty();

public:
    // Selection, sorting and cell appearance
    // The selection array's rows first .. first + count - 1 (first <= 0: every row; in
    // single-row selection, adding then takes row 1 only). Modes: kSelectReplace exactly those,
    // kSelectAdd (single-row selection: those alone), kSelectRemove. With grow, an array shorter
    // than the last row addressed grows to it first; one that cannot grow is left as it was.
    // changed (may be null): whether any row's state changed.
    void SelectRows(int32_t first, int32_t count, int16_t mode, bool* changed, bool grow);
    // The same on a boolean array cell (any other cell is left alone).
    void SetSelectionBits(ValueCell& array, int32_t first, int32_t count, int16_t mode,
                          bool* changed);
    // The row's selection element; false outside 1 .. the element count.
    bool IsRowSelectedInArray(int32_t row);
    // 0 without a boolean selection array.
    int32_t GetSelectionSize();
    // -1 without a selection variable.
    int32_t GetSelectionCurrentRow();
    // The three modes on header or column marks (first <= 0 is 1).
    void SelectInArray(VArrayBoolean* marks, int32_t first, int32_t count, int16_t mode,
                       bool* changed);
    // The header click: ends editing with the value stored, takes the focus and sorts by the
    // column with the selection along (a column without rows only loses its indicator).
    void SortByHeader(int32_t column, int32_t direction);
    void SortByColumns(std::span<const int32_t> columns, std::span<const int32_t> directions);
    void SortByColumn(int32_t column, int32_t direction, bool withSelection);
    // Directions: 1 ascending, 2 descending, -1 the opposite of the header's indicator; a
    // column past the end of the directions sorts ascending. Every bound array moves along,
    // over the rows the shortest column holds.
    void SortRows(std::span<const int32_t> columns, std::span<const int32_t> directions,
                  bool withSelection);
    bool IsSortedColumn(int32_t column) const override;
    PackedColor RowBackColor(VPainter* painter, bool selected, PackedColor color) override;
    PackedColor RowTextColor(VPainter* painter, bool selected, PackedColor color) override;
    // The right line (vertical) and the bottom line (horizontal) inside the box, in the line
    // colours (negative: kGridLineDefaultColor).
    void DrawCellGridLines(VPainter& painter, int32_t left, int32_t top, int32_t width,
                           int32_t height, bool horizontal, bool vertical);
    void DrawCellGridLines(VPainter& painter, const VRect& box, bool bottom, bool right) override;
    // The passes start on the window background (the cells not when the view is transparent).
    void BeginCellsPass(VPainter& painter, const VRegion* update, VSplittedPane* pane, int32_t x,
                        int32_t y, int32_t width, int32_t height, int16_t pass,
                        bool zoomed) override;
    void BeginColumnHeaderPass(VPainter& painter, const VRegion* update, VSplittedPane* pane,
                               int32_t x, int32_t y, int32_t width, int32_t height, int16_t pass,
                               bool zoomed) override;
    // A text starting with a colon becomes the string-list item it names.
    static void ResolveLabel(VString& text);
    int32_t DefaultAlignmentForDataKind(int32_t dataKind) override;
    // 2 for value kinds 2 to 7, and for strings in a right-to-left language; else 1. The
    // one-argument form takes the owner's language.
    int32_t DefaultAlignmentForValueKind(VValueKind kind, int32_t language);
    int32_t DefaultAlignmentForValueKind(VValueKind kind) override;
    // The columns' object names (31 characters, type 21) and their variables' pointer records.
    void GetColumnArrays(ValueCell& names, ValueCell& pointers);
    // The headers' object names and pointer records of their variables.
    void GetHeaderArrays(ValueCell& names, ValueCell& pointers);
    // Three pointer records: style, text colour and background colour references.
    void GetRowArrayPointers(ValueCell& pointers);

public:
    // Storage
    //
    // Stream record, every integer in the stream's own order:
    //   column count n (32), n column records (VGridColumn's, each with its header), default
    //   row height (16), column header height (16), headers shown, horizontal bar, vertical
    //   bar, sortable (8 each), selection mode (16), rowsMovable (8), defaultFont,
    //   defaultColors (their records), the style, text colour and background colour row-array
    //   names (untagged strings of at most 31 characters, U+25CA in front of an interprocess
    //   name, empty for none), lockedColumns (32), horizontal and vertical lines (8 each),
    //   horizontal and vertical line colours (32 each).
    //
    // Chunks, big-endian as written, read in both orders. 'GRID':
    //   0 n (4)   4 default row height (2)   6 column header height (2)   8 headers shown,
    //   9 horizontal bar, 10 vertical bar, 11 reserved 0, 12 sortable (1 each)   13 selection
    //   mode (2)   15 horizontal lines, 16 vertical lines (1 each)   17 and 21 the line colours
    //   (4 each), then, each only when the chunk still has bytes and the one before was read:
    //   [25 rowsMovable (1)] [the three row-array names as form-chunk texts] [lockedColumns
    //   (4)] [defaults-follow flag (1), written 1].
    // Then, siblings of 'GRID': with the flag, 'GFON' defaultFont and 'GCLR' defaultColors
    // (first then second colour, 4 each); per column: 'GFON' header font, 'GHDR', 'GFON'
    // column font, 'GFOR', 'GCLR', 'GVDT' when the column has a data source, 'GCLM'.
    //
    // Rules of both writers and readers:
    //  - The stretched column is stored with stretchedColumnWidth, never its stretched width.
    //  - Only columns that exist are written; n counts them.
    //  - The stored column header height is never applied.
    //  - The counts are the columns made: a negative n reads as 0, and a reader stops at its
    //    first column that fails, or when the chunk group ends first, keeping those made.
    //  - Every column made has its own header: a group without a 'GHDR' gets a new one, and a
    //    header goes to one column only.
    //  - A chunk of a group whose kind is already held ('GFON', 'GHDR', 'GFOR', 'GCLR', 'GVDT')
    //    is passed over; whatever is still held when the reading ends is deleted.
    static constexpr int32_t kChunkGridView = 0x47524944;   // 'GRID'
    static constexpr int32_t kChunkGridColors = 0x47434C52; // 'GCLR'
    static constexpr uint8_t kGridDefaultsFollow = 1;

    // Both answer the stream's error, 0 on success. The view is loaded without columns of its
    // own: any it has are deleted first.
    int32_t SaveToStream(VStream* stream, uint32_t tag) override;
    int32_t LoadFromStream(VStream* stream, uint32_t tag) override;
    // 'GRID' and the chunks after it; the first error of the chunk layer, 0 on success.
    int32_t WriteChunks(IffContext* writer);
    // The reader stands on the 'GRID' chunk (its header read by the caller); the state may be
    // null. The first error of the chunk layer, 0 on success; the columns made stay.
    int32_t ReadChunks(struct FormReadState* state, IffContext* reader);

private:
    struct HeldChunks;
    int32_t StoredColumnCount() const;
    // The width the column is stored with.
    int16_t StoredWidth(int32_t column, const VGridColumn& record) const;
    void DeleteAllColumns();
    // Stores a column that has its header at the next number; false (the column still the
    // caller's) when the list refuses it.
    bool AppendLoadedColumn(VGridColumn* column);
    // Row array k takes the name (U+25CA or another scope prefix in front); an empty name
    // leaves none. False when a non-empty one could not be made.
    bool SetStoredRowArray(int32_t k, const VString& name);
    void StoredRowArrayName(int32_t k, VString& out) const;
    // Marks resized and cleared, both layouts run with refresh, the corner gadget updated.
    void FinishLoading();
    int32_t SaveStreamSettings(VStream* stream);
    int32_t LoadStreamColumns(VStream* stream, int32_t count);
    int32_t LoadStreamSettings(VStream* stream);
    int32_t LoadStreamRowArrays(VStream* stream);
    int32_t WriteGridChunkItems(IffContext* writer);
    int32_t WriteColumnGroup(IffContext* writer, int32_t column, VGridColumn& record);
    int32_t ReadGridChunkItems(IffContext* reader, int32_t* count);
    int32_t ReadGridChunkTail(IffContext* reader, bool* defaultsFollow);
    int32_t ReadStoredDefaults(IffContext* reader, bool defaultsFollow, int32_t* pending);
    int32_t ReadColumnGroups(IffContext* reader, int32_t count, int32_t pending);
    int32_t ReadColumnChunk(IffContext* reader, int32_t id, HeldChunks& held);
    int32_t ReadHeldFont(IffContext* reader, HeldChunks& held);
    int32_t ReadHeldHeader(IffContext* reader, HeldChunks& held);
    int32_t ReadGroupColumn(IffContext* reader, HeldChunks& held);
};
