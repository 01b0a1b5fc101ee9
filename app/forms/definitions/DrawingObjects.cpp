/*
 * Moves the drawn shapes of a form between memory and the stream, copies them, and sets their
 * patterns and pen. Reading takes pen, patterns and colours from the drawing state the stream has
 * built up so far, then the bounds and the rest from the shape's own chunk. Writing puts the
 * drawing state out first and the shape's chunk after it, so that a reader has the state at hand
 * when it meets the shape. The matrix shares this path but closes its chunk itself.
 */
#include "forms/definitions/DrawingObjects.h"

#include <cstring>

#include "forms/definitions/FormStreamState.h"

namespace {

// Reads the optional bytes that end most chunks, each only while the chunk has bytes left.
int32_t ReadOptionalBytes(IffContext* reader, uint8_t* const* fields, int32_t count) {
    // A chunk that ends early is no error: the fields it does not reach keep the values they had.
    for (int32_t i = 0; i < count && ChunkBytesLeft(reader) > 0; ++i) {
        const int32_t err = ReadU8(reader, fields[i]);
        if (err != kIffOk) return err;
    }
    return kIffOk;
}

// Size and constructor come from T, so each kind needs a Clone of its own; an inherited one would
// build the base kind. Null means that there was no memory or that the copy's themes do not match
// the source's in number, and then no half copy is left behind.
template <typename T> LayoutObject* CloneDrawing(const T& source) {
    void* block = NewZeroedLayoutObject(sizeof(T));
    if (!block) return nullptr;
    T* copy = new (block) T(source);
    if (copy->themes.Count() != source.themes.Count()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

} // namespace

DrawingObject::DrawingObject(const DrawingObject& source)
    : LayoutObject(source), penWidth(source.penWidth), penHeight(source.penHeight),
      hasFrame(source.hasFrame), filled(source.filled), fineLine(source.fineLine) {
    std::memcpy(fillPattern, source.fillPattern, 8);
    std::memcpy(framePattern, source.framePattern, 8);
}

DrawState DrawingObject::GetDrawState() const {
    DrawState s;
    std::memcpy(s.fillPattern, fillPattern, 8);
    std::memcpy(s.framePattern, framePattern, 8);
    s.penWidth = penWidth;
    s.penHeight = penHeight;
    s.foreColor = foreColor;
    s.backColor = backColor;
    s.filled = filled;
    s.hasFrame = hasFrame;
    s.fineLine = fineLine;
    return s;
}

void DrawingObject::TakeDrawState(const DrawState& s) {
    std::memcpy(fillPattern, s.fillPattern, 8);
    std::memcpy(framePattern, s.framePattern, 8);
    penWidth = s.penWidth;
    penHeight = s.penHeight;
    foreColor = s.foreColor;
    backColor = s.backColor;
    filled = s.filled;
    hasFrame = s.hasFrame;
    fineLine = s.fineLine;
}

// The object must be a DrawingObject, as the cast is unchecked. When complete is false, the caller
// must pop the chunk.
int32_t WriteLayoutObjectChunk(LayoutObject* object, FormWriter* writer, int32_t tag,
                               bool complete) {
    auto* drawing = static_cast<DrawingObject*>(object);
    int32_t err = WriteDrawChunk(false, drawing->GetDrawState(), writer);
    if (err != kIffOk) return err;
    IffContext* c = writer->context;
    err = IffPushChunk(c, tag, kIffUnknownSize);
    if (err == kIffOk) err = WriteRect(c, object->bounds);
    if (err != kIffOk || !complete) return err;
    err = object->WriteNameLookVariant(c);
    const uint8_t tail[5] = {object->optionByte, object->layer, object->rowDisplayMode,
                             object->hidden, object->spareByte};
    if (err == kIffOk) err = IffWriteChunkBytes(c, tail, 5);
    if (err == kIffOk) err = IffPopChunk(c);
    return err;
}

int32_t DrawingObject::ReadChunk(FormReadState* state, IffContext* reader) {
    TakeDrawState(state->draw);
    int32_t err = ReadRect(reader, &bounds);
    // The chunk may end after the bounds or after the name, but look and variant are read as a
    // pair: a chunk that goes on past the name must hold both.
    if (err != kIffOk || ChunkBytesLeft(reader) == 0) return err;
    err = ReadPString(reader, name, 31);
    if (err != kIffOk || ChunkBytesLeft(reader) == 0) return err;
    err = ReadLook(reader);
    if (err == kIffOk) err = ReadWord(reader, &themeVariant);
    if (err != kIffOk) return err;
    uint8_t* const tail[] = {&optionByte, &layer, &rowDisplayMode, &hidden, &spareByte};
    return ReadOptionalBytes(reader, tail, 5);
}

int32_t DrawingObject::WriteChunk(FormWriter* writer) {
    return WriteLayoutObjectChunk(this, writer, ChunkTag(), true);
}

bool DrawingObject::GetFillPattern(uint8_t* pattern, int8_t* flag) const {
    std::memcpy(pattern, fillPattern, 8);
    *flag = int8_t(filled);
    return true;
}

void DrawingObject::SetFillPattern(const uint8_t* pattern, int8_t flag) {
    std::memcpy(fillPattern, pattern, 8);
    filled = uint8_t(flag);
}

void DrawingObject::SetFramePattern(const uint8_t* pattern, int8_t flag) {
    std::memcpy(framePattern, pattern, 8);
    hasFrame = uint8_t(flag);
}

// A zero in either direction asks for the fine line: 0 by 3 becomes a 1 by 1 pen with fineLine
// set, while 2 by 3 is kept as given and clears the flag.
void DrawingObject::SetPenSize(int16_t width, int16_t height) {
    if (width != 0 && height != 0) {
        penWidth = width;
        penHeight = height;
        fineLine = 0;
    } else {
        penWidth = penHeight = 1;
        fineLine = 1;
    }
}

LayoutObject* RectObject::Clone() const {
    return CloneDrawing(*this);
}
LayoutObject* RoundRectObject::Clone() const {
    return CloneDrawing(*this);
}
LayoutObject* OvalObject::Clone() const {
    return CloneDrawing(*this);
}
LayoutObject* LineObject::Clone() const {
    return CloneDrawing(*this);
}
LayoutObject* MatrixObject::Clone() const {
    return CloneDrawing(*this);
}

// Unlike the other shapes, the fields up to the column count are required here; the four bytes
// after it may be absent.
int32_t MatrixObject::ReadChunk(FormReadState* state, IffContext* reader) {
    TakeDrawState(state->draw);
    int32_t err = ReadRect(reader, &bounds);
    if (err == kIffOk) err = ReadPString(reader, name, 31);
    if (err == kIffOk) err = ReadLook(reader);
    if (err == kIffOk) err = ReadWord(reader, &themeVariant);
    if (err == kIffOk) err = ReadU8(reader, &optionByte);
    if (err == kIffOk) err = ReadWord(reader, &rowCount);
    if (err == kIffOk) err = ReadWord(reader, &columnCount);
    if (err != kIffOk) return err;
    uint8_t* const tail[] = {&layer, &rowDisplayMode, &hidden, &spareByte};
    return ReadOptionalBytes(reader, tail, 4);
}

int32_t MatrixObject::WriteChunk(FormWriter* writer) {
    // The shared writer stops after the bounds with the chunk open, so that the counts can go
    // between the option byte and the layer.
    int32_t err = WriteLayoutObjectChunk(this, writer, kChunkMatrix, false);
    IffContext* c = writer->context;
    if (err == kIffOk) err = WriteNameLookVariant(c);
    if (err == kIffOk) err = WriteU8(c, optionByte);
    if (err == kIffOk) err = Write16(c, rowCount);
    if (err == kIffOk) err = Write16(c, columnCount);
    const uint8_t tail[4] = {layer, rowDisplayMode, hidden, spareByte};
    if (err == kIffOk) err = IffWriteChunkBytes(c, tail, 4);
    if (err == kIffOk) err = IffPopChunk(c);
    return err;
}
