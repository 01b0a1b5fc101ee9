// Chunk streams in the IFF-85 interchange format inside a memory handle: form layouts and other
// records of the forms are stored this way. A writer opens a top-level FORM, LIST or CAT group,
// nests chunks and groups in it and closes them, patching the sizes it did not know when it
// opened them; a reader walks a stream and hands every group to the client's handlers.
//
// Chunk layout. Integers are in the writer's byte order; this system writes big-endian.
//
//   offset  width  field
//   0       4      chunk id: four characters, positive as a signed 32-bit number
//   4       4      size: data bytes, signed; not counting this header or the pad byte
//   8       size   data
//   8+size  0/1    pad byte 0 when size is odd, so that every chunk starts at an even offset
//
// Group chunks (FORM, LIST, "CAT " with its blank, PROP) begin their data with a 4-byte subtype
// (a form's type, "LAYO" …) followed by the nested chunks. Rules of a stream:
//   C1 It holds one top-level chunk, at offset 0, a FORM, LIST or CAT group.
//   C2 A PROP lies only inside a LIST, before the LIST's first member that is no PROP.
//   C3 Every chunk lies inside its group: its header and data end at or before the group's end.
//   C4 The size 0x80000001 (a chunk still open with its length unknown) never stays in a
//      finished stream.
//   C5 A top-level id read byte-reversed ("MROF", "TSIL", " TAC") marks a stream whose integers
//      are all in the other byte order; it is read with every header, subtype, word and long
//      swapped.
// The reader checks these on bytes that come from files: a chunk past its group, an odd group,
// an odd last chunk without its pad, or more than kIffMaxDepth nested groups give -9 (so that a
// crafted stream cannot walk the caller's stack down); nothing is ever read outside the stream,
// and the stream never outside its handle.
//
// Ownership: the stream record is the caller's from IffOpenHandleStream to IffCloseStream; the
// handle stays the caller's throughout (the stream only resizes it). Contexts are the caller's
// records, usually locals, one per open group level.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// Results.
constexpr int32_t kIffOk = 0;
constexpr int32_t kIffEndOfGroup = -1;   // the header reader at a group's end
constexpr int32_t kIffStopped = -2;      // a handler stopped the reading early; a success
constexpr int32_t kIffWriteFailed = -3;  // the stream could not be written or positioned
constexpr int32_t kIffNotAStream = -4;   // shorter than 8 bytes, or not a group at the top
constexpr int32_t kIffMisuse = -6;       // a call the context's state does not allow
constexpr int32_t kIffPastTheChunk = -8; // a read of more than the chunk has left
constexpr int32_t kIffMalformed = -9;    // the stream breaks a rule of its layout

// The size of a chunk whose length is not known yet, and "no bound" for a writer.
constexpr int32_t kIffUnknownSize = static_cast<int32_t>(0x80000001u);
// The slack the handle gets when it must grow, trimmed by IffCloseStream.
constexpr int32_t kIffGrowthSlack = 4000;
// Group levels a reader opens at most below the top-level one.
constexpr int32_t kIffMaxDepth = 256;

// Chunk ids.
constexpr int32_t kIffForm = 0x464F524D; // 'FORM'
constexpr int32_t kIffList = 0x4C495354; // 'LIST'
constexpr int32_t kIffCat = 0x43415420;  // 'CAT '
constexpr int32_t kIffProp = 0x50524F50; // 'PROP'

// Seek modes.
constexpr int16_t kIffSeekNone = 0;
constexpr int16_t kIffSeekFromStart = 1;
constexpr int16_t kIffSeekFromEnd = 2;
constexpr int16_t kIffSeekFromPosition = 3;

struct IffStream {
    Handle handle = nullptr;
    int32_t start = 0;    // of the stream inside the handle
    int32_t position = 0; // from the start
    int32_t size = 0;     // bytes from the start to the stream's end
    int32_t capacity = 0; // bytes before the handle must grow
};

struct IffContext;
// A reader's handler: called with the context just past the group's subtype; answers 0 to go
// on, a negative error to stop, or kIffStopped to stop early.
using IffHandler = int32_t (*)(IffContext* context);

// The four handlers in their order. A null slot skips its groups as IffIgnoreGroup does.
struct IffClientFrame {
    IffHandler list = nullptr;
    IffHandler prop = nullptr;
    IffHandler form = nullptr;
    IffHandler cat = nullptr;
};

// One open group level, for writers and readers alike.
struct IffContext {
    IffContext* parent = nullptr;
    const IffClientFrame* frame = nullptr;
    IffStream* stream = nullptr;
    int32_t position = 0;            // from the stream's start
    int32_t bound = kIffUnknownSize; // the largest position of this level
    int32_t chunkId = 0;             // 0: none open; negative: the header reader's error
    int32_t chunkSize = 0;
    int32_t subtype = 0;    // of the current group chunk
    int32_t bytesSoFar = 0; // of the current chunk, written or read
    uint8_t swap = 0;
    int32_t depth = 0;      // group levels above this one (readers)
    void* client = nullptr; // the client's own, handed down to every child
};

// --- the stream ---

// A stream over the handle's bytes from start on (null when the handle is null or start lies
// outside it, or without memory).
IffStream* IffOpenHandleStream(Handle handle, int32_t start);
// Trims the handle to start + size and frees the record; 0.
int32_t IffCloseStream(IffStream* stream);
// Copies at most size - position bytes; answers the count (0 at the end).
int32_t IffStreamRead(IffStream* stream, void* buffer, int32_t n);
// Writes n bytes at the position, growing the handle (with kIffGrowthSlack) when they pass the
// capacity; a failed growth answers the memory manager's code and changes nothing.
int32_t IffStreamWrite(IffStream* stream, const void* data, int32_t n);
// Moves the position; beyond the size it stops at the size (-39), below 0 at 0 (-40).
int32_t IffStreamSeek(IffStream* stream, int32_t offset, int16_t mode);

// --- the writer ---

int32_t IffOpenWriter(IffStream* stream, IffContext* context, int32_t bound);
int32_t IffPushChunk(IffContext* context, int32_t id, int32_t size);
int32_t IffWriteChunkBytes(IffContext* context, const void* data, int32_t n);
int32_t IffPopChunk(IffContext* context);
int32_t IffWriteChunk(IffContext* context, int32_t id, int32_t size, const void* data);
int32_t IffStartGroup(IffContext* parent, int32_t groupId, int32_t size, int32_t subtype,
                      IffContext* child);
int32_t IffOpenGroupWriter(IffContext* parent, IffContext* child);
int32_t IffCloseGroupWriter(IffContext* child);

// --- the reader ---

// Reads the stream's top-level group through the frame; client reaches every context.
int32_t IffReadStream(IffStream* stream, const IffClientFrame* frame, void* client = nullptr);
int32_t IffOpenReader(IffStream* stream, IffContext* context, const IffClientFrame* frame);
// The next chunk's id, or a negative code.
int32_t IffReadChunkHeader(IffContext* context);
int32_t IffOpenGroupReader(IffContext* parent, IffContext* child);
int32_t IffCloseGroupReader(IffContext* child);
int32_t IffReadGroupChunk(IffContext* context);
int32_t IffReadListOrCat(IffContext* parent, const IffClientFrame* frame);
int32_t IffSkipBytes(IffContext* context, int32_t n);
int32_t IffReadChunkBytes(IffContext* context, void* buffer, int32_t n);
int32_t IffReadChunkWords(IffContext* context, void* buffer, int32_t n);
int32_t IffReadChunkLongs(IffContext* context, void* buffer, int32_t n);
// A length-prefixed string, which always takes an even number of bytes.
int32_t IffReadPString(IffContext* context, Str255 string);
int32_t IffIgnoreGroup(IffContext* context);
