// A list-box column: the cell view's column record with the column's object name, its data
// source, header, font, format and background colours, its lists and cell control, its entry
// filter, its object method and event mask, and the text drawer with which it draws its cells.
// The cell view owns the column; the column owns its header cell and everything below marked
// owned.
//
// "GCLM" chunk body, big-endian as written, read in both orders; texts are form-chunk texts:
//   name (cut to 63), visible setting (1), width, minimum width, maximum width (2 each),
//   resizable (1), enterable (1), [entry filter (cut to 255), choice list, required list,
//   excluded list (2 each)], [mask length (4), mask (at most 8 bytes taken, the rest skipped),
//   object-method id (2)], [control kind (1)]
// A bracketed group is read only when the chunk still has bytes. A mask length below 0 reads
// as 0; one past the chunk answers -8 and keeps the default mask.
//
// Stream record: name, width, minimum, maximum (16-bit), visible setting, resizable, enterable
// (1 each), entry filter, the three list ids (16-bit), mask length (32-bit) and mask, method id
// (16-bit), then header, data source, font and format each after a byte 1 (present) or 0, the
// background colours, the control kind (1).
//
// Both readers release what the column owns first and keep what they read before a failure.
#pragma once

#include <cstdint>

#include "grid/GridColumnDrawing.h"
#include "grid/VCell.h"
#include "grid/VGridFont.h"
#include "toolbox/core/VUniString.h"

struct IffContext;
class IGridHeaderView;
class VArrayString;
class VArrayValue;
class VGridControlView;
class VGridData;
class VGridFormat;
class VGridHeader;
class VGridInputControl;
class VGridTextEditor;
class VPainter;
class VStream;

constexpr int32_t kChunkGridColumn = 0x47434C4D; // 'GCLM'
// A list id that names no list, and a row array entry that gives no value.
constexpr int16_t kColumnNoList = -1;
constexpr int32_t kRowArrayNone = -255;
// The text drawer's text-engine options, and the right-to-left one.
constexpr uint32_t kColumnDrawerOptions = 0x60040;
constexpr uint32_t kColumnDrawerRightToLeft = 0x100;

// Empties texts; with list id -1, or a list that cannot be loaded, it stays empty. Otherwise the
// texts of the list's first-level items, in list order.
void LoadListTexts(int16_t listId, VArrayString* texts);

class VGridColumn : public VCellColumn, public IGridFormatColumn {
public:
    explicit VGridColumn(int16_t width);
    ~VGridColumn() override;
    VGridColumn(const VGridColumn&) = delete;
    VGridColumn& operator=(const VGridColumn&) = delete;

    int32_t LoadFromStream(VStream* stream, uint32_t tag) override;
    int32_t SaveToStream(VStream* stream, uint32_t tag) override;

    // Deletes the header cell, font, format, data source, control view, text drawer and choice
    // array.
    void Release();

    void SetChoiceList(int16_t id);
    void SetRequiredList(int16_t id);
    // Null clears it; adopt takes the array over, else a clone is kept.
    void SetChoiceArray(VArrayValue* array, bool adopt);
    void SetControlsActive(bool flag);
    void SetFont(const VGridFont& font, uint32_t mask);
    void SetFormat(const VGridFormat& format, uint32_t mask);
    // Replaces the data source (adopted; null: none).
    void SetDataSource(VGridData* source);
    void SetHeader(VGridHeader* header);

    void GetEffectiveFont(VGridFont& out) const;
    void GetEffectiveFormat(VGridFormat& out) const;
    VGridControlView* GetControlView() const { return fControlView; }
    int32_t GetControlKind() const override { return controlKind; }
    IGridCheckBoxView* GetCheckBoxView() override;
    IGridTextDrawer* GetTextDrawer() override;
    VGridHeader* GetHeader() const;
    VGridData* GetDataSource() const { return fDataSource; }
    VGridFont* GetFont() const { return fFont; }
    VGridFormat* GetFormat() const { return fFormat; }
    VArrayValue* GetChoiceArray() const { return fChoiceArray; }
    VGridTextEditor* GetTextEditor() const { return fTextDrawer; }
    bool AreControlsActive() const { return controlsActive != 0; }
    // Bit (event & 31) of word (event >> 5); false outside the two words.
    bool RunsMethodFor(int32_t event) const;
    void SetEventMask(uint32_t first, uint32_t second);

    // Takes the other's settings; the name, the header's object name and the editing flag stay,
    // and the method id becomes 0.
    void CopyFrom(const VGridColumn& other);
    // A new editor box for the cell (the caller's), or null when the cell is not edited as text.
    VGridInputControl* CreateEditor(IGridHeaderView* view, int32_t row);
    void DrawCell(IGridHeaderView* view, VPainter* painter, int32_t columnNumber, int32_t row,
                  int32_t left, int32_t top, int32_t width, int32_t height, bool selected);

    int32_t WriteChunk(IffContext* writer, int16_t width);
    // The reader stands on a "GCLM".
    int32_t ReadChunk(IffContext* reader);

    VStr<63> name;
    uint8_t enterable = 1;
    VStr<255> entryFilter;
    int16_t choiceList = kColumnNoList;
    int16_t requiredList = kColumnNoList;
    int16_t excludedList = kColumnNoList;
    uint8_t controlKind = kGridControlStandard;
    uint8_t resizable = 1;
    VGridColor colors;
    uint8_t visibleSetting = 1;
    uint8_t controlsActive = 0;
    int16_t methodId = 0;
    uint32_t eventMask[2] = {0, 0};
    uint8_t editing = 0;

private:
    void DeleteControlView();
    // A drop-down view with the texts (not retained), enabled as the column is enterable.
    void MakeDropDownView(const VArrayString* texts);
    void MakeListDropDown(int16_t listId);
    void MakeCheckBoxView(bool threeStates, const VGridFormat& format);
    // The choices rule: the array, else the required list, else the choice list.
    void MakeChoicesView();
    void MakeBooleanView(const VGridFormat& format);
    void MakeTextDrawer(IGridHeaderView* view);
    int32_t ReadChunkMask(IffContext* reader);

    VGridData* fDataSource = nullptr;
    VArrayValue* fChoiceArray = nullptr;
    VGridFont* fFont = nullptr;
    VGridFormat* fFormat = nullptr;
    VGridControlView* fControlView = nullptr;
    VGridTextEditor* fTextDrawer = nullptr;
};
