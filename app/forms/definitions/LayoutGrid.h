// The list box as a design object, in its least form: what its 'GDTL' chunk holds (the frame
// fields and the list box's own), and, from the view's chunks that follow it, only the column
// count of 'GRID' and the object-method id of each column's 'GCLM'. The structure check asks
// it which method resources a list box's columns use.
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

constexpr int32_t kChunkGridColumn = ChunkId("GCLM");
constexpr int32_t kUnknownVariableScope = 10;
constexpr int32_t kProcessVariableScope = 1;
constexpr int32_t kInterprocessVariableScope = 2;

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

    Str31 variableName = {0};
    int32_t variableScope = kUnknownVariableScope;

private:
    int32_t ReadFrameFields(IffContext* reader);
    int32_t ReadColumns(IffContext* reader);

    // int16 method ids, one per column read.
    Handle fColumnMethods = nullptr;
};
