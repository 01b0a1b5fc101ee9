// The list box's cell text editor: the filtered text view with the value kind of the column's
// data and the column's three lists. An editor box shows a cell's value in it as entry text
// and turns the typed text back into a value; each column also keeps one as its text drawer,
// which only measures and draws cell texts in the column's font.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "forms/execution/EntryFilters.h"
#include "grid/GridColumnDrawing.h"
#include "toolbox/core/ValueCell.h"

class VGridFont;
class VGridFormat;
class VValue;

// The kind code by which the grid knows its own editor when the focus moves.
constexpr OSType kGridTextEditorKind = 0x4C425445; // 'LBTE'
// The editor's text-engine options, and the right-to-left one added for such a list box.
constexpr uint32_t kGridTextEditorOptions = 0x64051;
constexpr uint32_t kGridTextEditorRightToLeft = 0x100;
// A list id that names no list.
constexpr int16_t kGridNoList = -1;
// What an empty text is measured as, so that it still takes a full line.
constexpr const char* kGridSampleText =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Vertical placement codes of PlaceTextRect.
constexpr int32_t kPlaceTop = kGridPlaceTop;
constexpr int32_t kPlaceCentre = kGridPlaceCentred;
constexpr int32_t kPlaceBottom = kGridPlaceBottom;

class VGridTextEditor;

// Whoever keeps an editor that its window may delete first hears of its end here.
class IGridEditorKeeper {
public:
    virtual ~IGridEditorKeeper() = default;
    virtual void EditorGoing(VGridTextEditor* editor) = 0;
};

class VGridTextEditor : public VFilteredTextEdit, public IGridTextDrawer {
public:
    // The editor lies at bounds (window coordinates) in parent, the window holding the grid.
    VGridTextEditor(VView* parent, uint32_t options, const VRect* bounds, ValueKind kind);
    ~VGridTextEditor() override;

    OSType GetSignature() const override { return kGridTextEditorKind; }

    ValueKind GetValueKind() const { return fValueKind; }
    void SetValueKind(ValueKind kind) { fValueKind = kind; }
    int16_t GetChoiceList() const { return fChoiceList; }
    int16_t GetRequiredList() const { return fRequiredList; }
    int16_t GetExcludedList() const { return fExcludedList; }
    void SetLists(int16_t choice, int16_t required, int16_t excluded);

    // Applies the attributes the mask selects (the font's merge bits) to the whole text; the
    // style sheet is not applied.
    void SetGridFont(const VGridFont& font, uint32_t mask);
    // Shows value as entry text under the filter text; the column format's date code decides
    // the date format where the filter does not. A null value shows as the empty value of the
    // editor's kind.
    void DisplayValue(const VValue* value, ConstStr255Param formatText, const VGridFormat* format,
                      bool selectAll);

    // The text drawer's side.
    int32_t MeasureTextHeight(const VString& text, int32_t width) override;
    void DrawTextInBox(VPainter* painter, const VString& text, const VRect& box) override;

    // The keeper is told once when the editor goes; null tells no one.
    void SetKeeper(IGridEditorKeeper* keeper) { fKeeper = keeper; }

private:
    IGridEditorKeeper* fKeeper = nullptr;
    ValueKind fValueKind;
    int16_t fChoiceList = kGridNoList;
    int16_t fRequiredList = kGridNoList;
    int16_t fExcludedList = kGridNoList;
};

// The rectangle that text takes in rect when the editor measures it in rect's width, placed
// as by the measured height's PlaceTextRect.
void PlaceTextRect(VRect& out, VGridTextEditor* editor, const VRect& rect, int32_t placement,
                   const VString& text);

// The typed text as a new value of the kind (the caller's), checked against the lists with
// their alerts; null when it is no value of the kind or a list refuses it (the alert told).
VValue* GridTextToValue(const VString& text, ValueKind kind, int16_t choiceList,
                        int16_t requiredList, int16_t excludedList);

// The cell a value of the editor's kind starts from (a string of kind 24 holds 255 characters;
// text and picture kinds have no handle yet).
void PrepareGridValueCell(ValueCell& cell, ValueKind kind);
// Puts value into cell: as text for the kinds 24 and 2, else in the kind that matches the
// value's own kind, which *kind then names. False when nothing could be put (the cell keeps
// the empty value of *kind). The caller disposes of a text handle the cell holds.
bool GridValueToCell(const VValue* value, ValueCell& cell, ValueKind* kind);
// A new value of the cell's kind, or null for a kind that has no value.
VValue* GridCellToValue(const ValueCell& cell);
// Frees what the cell holds (a text handle).
void ReleaseGridValueCell(ValueCell& cell);
