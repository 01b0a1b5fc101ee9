// The shapes of a form: rectangles, round rectangles, ovals, lines and matrices. What they add
// to a layout object is the drawing state of the stream's 'DRAW' chunks. Chunks: 'RECT',
// 'RRCT', 'OVAL', 'LINE' (bounds, name, look as a long, variant, option, layer, row display
// mode, hidden, spare byte; optional from the look on, and from the option byte on field by
// field) and 'GRID' (the same up to the option byte, then row and column counts, then the four
// bytes from layer on, those optional).
#pragma once

#include "forms/definitions/LayoutObject.h"

class DrawingObject : public LayoutObject {
public:
    using LayoutObject::LayoutObject;
    DrawingObject(const DrawingObject& source);

    int32_t ReadChunk(FormReadState* state, IffContext* reader) override;
    int32_t ReadLegacyRecord(const uint8_t* bytes, int32_t available) override;
    int32_t WriteChunk(FormWriter* writer) override;
    Handle MakeRuntimeRecord() override;
    bool GetFillPattern(uint8_t* pattern, int8_t* flag) const override;
    void SetFillPattern(const uint8_t* pattern, int8_t flag) override;
    void SetFramePattern(const uint8_t* pattern, int8_t flag) override;
    void SetPenSize(int16_t width, int16_t height) override;

    // The 31-byte state: patterns, pen, the object's colours and the three flags.
    DrawState GetDrawState() const;
    void TakeDrawState(const DrawState& state);

    uint8_t fillPattern[8] = {};
    uint8_t framePattern[8] = {};
    int16_t penWidth = 0;
    int16_t penHeight = 0;
    uint8_t hasFrame = 0;
    uint8_t filled = 0;
    uint8_t fineLine = 0;

protected:
    // The chunk tag of the kind.
    virtual int32_t ChunkTag() const = 0;
};

// The drawing kinds' common chunk: 'DRAW' when the state changed, the chunk `tag` with bounds,
// and with complete the rest of the 'RECT' layout and the chunk closed (else left open).
int32_t WriteLayoutObjectChunk(LayoutObject* object, FormWriter* writer, int32_t tag,
                               bool complete);

class RectObject : public DrawingObject {
public:
    using DrawingObject::DrawingObject;
    int32_t GetDesignKind() const override { return 1; }
    int32_t GetRuntimeType() const override { return 2; }
    LayoutObject* Clone() const override;

protected:
    int32_t ChunkTag() const override { return kChunkRect; }
};

class RoundRectObject : public RectObject {
public:
    using RectObject::RectObject;
    int32_t GetDesignKind() const override { return 2; }
    int32_t GetRuntimeType() const override { return 3; }
    LayoutObject* Clone() const override;

protected:
    int32_t ChunkTag() const override { return kChunkRoundRect; }
};

class OvalObject : public DrawingObject {
public:
    using DrawingObject::DrawingObject;
    int32_t GetDesignKind() const override { return 3; }
    int32_t GetRuntimeType() const override { return 4; }
    LayoutObject* Clone() const override;

protected:
    int32_t ChunkTag() const override { return kChunkOval; }
};

class LineObject : public DrawingObject {
public:
    using DrawingObject::DrawingObject;
    int32_t GetDesignKind() const override { return 4; }
    int32_t GetRuntimeType() const override { return 6; }
    LayoutObject* Clone() const override;

protected:
    int32_t ChunkTag() const override { return kChunkLine; }
};

class MatrixObject : public DrawingObject {
public:
    using DrawingObject::DrawingObject;
    int32_t GetDesignKind() const override { return 9; }
    int32_t GetRuntimeType() const override { return 19; }
    bool IsMatrix() const override { return true; }
    int32_t ReadChunk(FormReadState* state, IffContext* reader) override;
    int32_t ReadLegacyRecord(const uint8_t* bytes, int32_t available) override;
    int32_t WriteChunk(FormWriter* writer) override;
    LayoutObject* Clone() const override;

    int16_t rowCount = 0;
    int16_t columnCount = 0;

protected:
    int32_t ChunkTag() const override { return kChunkMatrix; }
};
