// The list box as a design object, in its least form: what its 'GDTL' chunk holds (the frame
// fields and the list box's own), and, from the view's chunks that follow it, only the column
// count of 'GRID' and the object-method id of each column's 'GCLM'. The structure check asks
// it which method resources a list box's columns use.
//
// Its view, the grid library's design view a layer above, is reached through ILayoutGridView.
// The list box keeps one method id per column; the columns change only through InsertColumns
// and RemoveColumns, which change the view's columns alike, or through the reader (which keeps
// no view in step: the structure check reads without one).
//
// 'GDTL': bounds (4 words), name (length byte + characters), theme look and variant (words),
// option byte, layer, variable name (text field), scope byte (other than 1 or 2: 1),
// draggable, droppable, then while bytes remain: row display mode; event mask (long length,
// that many bytes, at most 8 kept), method id (word); hidden; editable long.
// 'GCLM' up to its method id: name (text), visible, width, minimum, maximum (words),
// resizable, enterable, then while bytes remain: entry filter (text), choice, required and
// excluded lists (words), then while bytes remain: event mask (as above), method id (word).
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "forms/definitions/EditableObjects.h"

class VRect;
class VStream;

constexpr int32_t kUnknownVariableScope = 10;
constexpr int32_t kProcessVariableScope = 1;
constexpr int32_t kInterprocessVariableScope = 2;

// What the list box asks of its view. The view belongs to the list box that adopted it and is
// deleted with it; a list box without one (the default) changes only its own column list.
class ILayoutGridView {
public:
    virtual ~ILayoutGridView() = default;
    // The view's own column insertion and deletion, with redraw.
    virtual void InsertColumns(int32_t position, int32_t count) = 0;
    virtual void DeleteColumns(int32_t first, int32_t count) = 0;
    virtual int32_t CountColumns() const = 0;
    // The view's own chunks ('GRID' and what follows it; the reader stands on 'GRID', the state
    // may be null) and its stream record. Each answers the first error of the chunk layer or
    // the stream, 0 on success. Reading makes the view's columns anew: the list box's own
    // columns are not brought in step by them.
    virtual int32_t WriteChunks(IffContext* writer) = 0;
    virtual int32_t ReadChunks(FormReadState* state, IffContext* reader) = 0;
    virtual int32_t SaveToStream(VStream* stream, uint32_t tag) = 0;
    virtual int32_t LoadFromStream(VStream* stream, uint32_t tag) = 0;
};

class VLayoutGrid : public EditableObject {
public:
    explicit VLayoutGrid(LayoutObjectOwner* owner);
    VLayoutGrid(const VLayoutGrid& source);
    ~VLayoutGrid() override;

    int32_t GetDesignKind() const override { return 37; }
    int32_t GetRuntimeType() const override { return 22; }
    bool IsFrameObject() const override { return true; }
    // 'GDTL' and the view's chunks after it, up to the last column's 'GCLM'.
    int32_t ReadChunk(FormReadState* state, IffContext* reader) override;
    // Without a view there is nothing to write: 0.
    int32_t WriteChunk(FormWriter* writer) override;
    // A frame object has no legacy record: nothing is consumed.
    int32_t ReadLegacyRecord(const uint8_t* bytes, int32_t available) override;
    LayoutObject* Clone() const override;
    void ScaleByPercent(int16_t, bool) override {}
    int32_t GetValueType() override { return 5; }
    int32_t GetDateFormatCode() const override { return 0; }
    int32_t GetOtherFormatCode() const override { return 0; }
    int32_t GetTimeFormatCode() const override { return 0; }
    bool GetFormatText(uint8_t*) override { return false; }
    void AdoptExtendedProperties(Handle) override {}
    // The variable name, for an interprocess variable with the interprocess mark in front when
    // it fits in 31 characters.
    void GetDataSourceName(uint8_t* out) override;

    // The columns read from the view's chunks.
    int32_t GetColumnCount() const;
    // The object-method id of column 1..count; 0 for none.
    int16_t GetColumnMethodId(int32_t column) const;
    // Nothing for a column outside 1..count.
    void SetColumnMethodId(int32_t column, int16_t methodId);
    // Nothing without a view or an owner, or for a position or count below 1. The view gets the
    // position as given; the list box's own columns, without methods, go in at the position
    // clamped to count + 1. When the list box cannot make room, the view's new columns are
    // deleted again, so that both keep the same columns.
    void InsertColumns(int32_t position, int32_t count);
    // Nothing without a view, for first outside 1..count or a count below 1; a block past the
    // last column is cut there. The view's columns go the same way.
    void RemoveColumns(int32_t first, int32_t count);

    // Takes the view over; one adopted before is deleted. Null: none.
    void AdoptView(ILayoutGridView* view);
    // A view that goes by itself: forgotten, not deleted, when it is the adopted one.
    void ForgetView(const ILayoutGridView* view);
    ILayoutGridView* GetView() const { return fView; }
    // The list box is shown in no form editor here: nothing is invalidated, and the clip, in
    // the editor's window, stays empty.
    void InvalidateRectInEditor(const VRect& rect);
    void GetEditorClip(VRect& clip) const;

    Str31 variableName = {0};
    int32_t variableScope = kUnknownVariableScope;

private:
    int32_t ReadFrameFields(IffContext* reader);
    int32_t ReadColumns(IffContext* reader);

    // int16 method ids, one per column.
    Handle fColumnMethods = nullptr;
    ILayoutGridView* fView = nullptr;
};
