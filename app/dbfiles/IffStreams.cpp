#include "dbfiles/IffStreams.h"

#include <kzmac/MacMemory.h>

#include <cstring>
#include <new>

#include "storage/DataFile.h"
#include "toolbox/core/StoredFields.h"

namespace {

constexpr int32_t kFormReversed = 0x4D524F46; // "MROF"
constexpr int32_t kListReversed = 0x5453494C; // "TSIL"
constexpr int32_t kCatReversed = 0x20544143;  // " TAC"
constexpr int32_t kSeekPastEnd = -39;
constexpr int32_t kSeekBeforeStart = -40;

bool IsTopLevelGroup(int32_t id) {
    return id == kIffForm || id == kIffList || id == kIffCat;
}

bool IsGroup(int32_t id) {
    return IsTopLevelGroup(id) || id == kIffProp;
}

// The bytes the handle has past the stream's start (the stream never reads beyond them, even
// when the handle was shrunk behind its back).
int64_t HandleRoom(const IffStream& s) {
    if (!s.handle || !*s.handle) return 0;
    const int64_t room = int64_t(GetHandleSize(s.handle)) - s.start;
    return room > 0 ? room : 0;
}

int32_t SeekTo(IffContext* c) {
    return IffStreamSeek(c->stream, c->position, kIffSeekFromStart) == 0 ? 0 : kIffWriteFailed;
}

int32_t WriteAtContext(IffContext* c, const void* data, int32_t n) {
    if (SeekTo(c) != 0) return kIffWriteFailed;
    return IffStreamWrite(c->stream, data, n);
}

bool BoundKnown(int32_t bound) {
    return bound != kIffUnknownSize;
}

int32_t Call(IffHandler handler, IffContext* context) {
    return handler ? handler(context) : IffIgnoreGroup(context);
}

} // namespace

// --- the stream ---

IffStream* IffOpenHandleStream(Handle handle, int32_t start) {
    if (!handle || start < 0) return nullptr;
    const Size length = GetHandleSize(handle);
    if (start > length) return nullptr;
    auto* stream = new (std::nothrow) IffStream;
    if (!stream) return nullptr;
    stream->handle = handle;
    stream->start = start;
    stream->size = static_cast<int32_t>(length - start);
    stream->capacity = stream->size;
    return stream;
}

int32_t IffCloseStream(IffStream* stream) {
    if (!stream) return kIffOk;
    const Size wanted = Size(stream->start) + stream->size;
    if (stream->handle && GetHandleSize(stream->handle) != wanted)
        SetHandleSize(stream->handle, wanted); // only shrinks: cannot fail
    delete stream;
    return kIffOk;
}

int32_t IffStreamRead(IffStream* stream, void* buffer, int32_t n) {
    if (!stream || n <= 0) return 0;
    int64_t left = int64_t(stream->size) - stream->position;
    const int64_t room = HandleRoom(*stream) - stream->position;
    if (room < left) left = room;
    if (left <= 0) return 0;
    const int32_t count = n < left ? n : static_cast<int32_t>(left);
    std::memcpy(buffer, *stream->handle + stream->start + stream->position, size_t(count));
    stream->position += count;
    return count;
}

int32_t IffStreamWrite(IffStream* stream, const void* data, int32_t n) {
    if (!stream || !stream->handle || n < 0 || stream->position < 0) return kIffMisuse;
    const int64_t end = int64_t(stream->position) + n;
    if (end > stream->capacity) {
        const int64_t capacity = end + kIffGrowthSlack;
        if (int64_t(stream->start) + capacity > INT32_MAX) return memFullErr;
        SetHandleSize(stream->handle, static_cast<Size>(stream->start + capacity));
        const OSErr err = MemError();
        if (err != noErr) return err;
        stream->capacity = static_cast<int32_t>(capacity);
    }
    if (n > 0) std::memcpy(*stream->handle + stream->start + stream->position, data, size_t(n));
    stream->position = static_cast<int32_t>(end);
    if (stream->position > stream->size) stream->size = stream->position;
    return kIffOk;
}

int32_t IffStreamSeek(IffStream* stream, int32_t offset, int16_t mode) {
    if (!stream) return kIffMisuse;
    int64_t target = 0;
    switch (mode) {
    case kIffSeekNone:
        return kIffOk;
    case kIffSeekFromStart:
        target = offset;
        break;
    case kIffSeekFromEnd:
        target = int64_t(stream->size) + offset;
        break;
    case kIffSeekFromPosition:
        target = int64_t(stream->position) + offset;
        break;
    default:
        return kIffMisuse;
    }
    if (target > stream->size) {
        stream->position = stream->size;
        return kSeekPastEnd;
    }
    if (target < 0) {
        stream->position = 0;
        return kSeekBeforeStart;
    }
    stream->position = static_cast<int32_t>(target);
    return kIffOk;
}

// --- the writer ---

int32_t IffOpenWriter(IffStream* stream, IffContext* context, int32_t bound) {
    if (!stream || !context) return kIffMisuse;
    if (BoundKnown(bound) && (bound < 0 || bound % 2 != 0)) return kIffMisuse;
    *context = IffContext{};
    context->stream = stream;
    context->bound = bound;
    return IffStreamSeek(stream, 0, kIffSeekFromStart) == 0 ? kIffOk : kIffWriteFailed;
}

int32_t IffPushChunk(IffContext* context, int32_t id, int32_t size) {
    if (!context || context->chunkId != 0 || id <= 0) return kIffMisuse;
    if (size < 0 && size != kIffUnknownSize) return kIffMisuse;
    if (BoundKnown(context->bound)) {
        const int64_t end = int64_t(context->position) + 8 + (size == kIffUnknownSize ? 0 : size);
        if (end > context->bound) return kIffMisuse;
    }
    if (!context->parent && (!IsTopLevelGroup(id) || context->position != 0)) return kIffMisuse;
    uint8_t header[8];
    Store32BE(header, static_cast<uint32_t>(id));
    Store32BE(header + 4, static_cast<uint32_t>(size));
    if (WriteAtContext(context, header, 8) != 0) return kIffWriteFailed;
    context->position += 8;
    context->chunkId = id;
    context->chunkSize = size;
    context->bytesSoFar = 0;
    return kIffOk;
}

int32_t IffWriteChunkBytes(IffContext* context, const void* data, int32_t n) {
    if (!context || context->chunkId <= 0 || n < 0) return kIffMisuse;
    if (BoundKnown(context->bound) && int64_t(context->position) + n > context->bound)
        return kIffMisuse;
    if (context->chunkSize != kIffUnknownSize &&
        int64_t(context->bytesSoFar) + n > context->chunkSize)
        return kIffMisuse;
    if (SeekTo(context) != 0) return kIffWriteFailed;
    // A failed growth answers the memory manager's code, and the context stays as it was.
    const int32_t err = IffStreamWrite(context->stream, data, n);
    if (err != kIffOk) return err;
    context->position += n;
    context->bytesSoFar += n;
    return kIffOk;
}

int32_t IffPopChunk(IffContext* context) {
    if (!context || context->chunkId <= 0) return kIffMisuse;
    IffStream* stream = context->stream;
    if (context->chunkSize == kIffUnknownSize) {
        uint8_t size[4];
        Store32BE(size, static_cast<uint32_t>(context->bytesSoFar));
        if (IffStreamSeek(stream, context->position - context->bytesSoFar - 4, kIffSeekFromStart) !=
                0 ||
            IffStreamWrite(stream, size, 4) != 0 ||
            IffStreamSeek(stream, context->bytesSoFar, kIffSeekFromPosition) != 0)
            return kIffWriteFailed;
    } else if (context->bytesSoFar != context->chunkSize) {
        return kIffMisuse;
    }
    if (context->bytesSoFar % 2 != 0) {
        const uint8_t pad = 0;
        if (WriteAtContext(context, &pad, 1) != 0) return kIffWriteFailed;
        ++context->position;
    }
    context->chunkId = 0;
    context->chunkSize = 0;
    context->bytesSoFar = 0;
    return kIffOk;
}

int32_t IffWriteChunk(IffContext* context, int32_t id, int32_t size, const void* data) {
    if (size == kIffUnknownSize) return kIffMisuse;
    int32_t err = IffPushChunk(context, id, size);
    if (err == kIffOk) err = IffWriteChunkBytes(context, data, size);
    if (err == kIffOk) err = IffPopChunk(context);
    return err;
}

int32_t IffStartGroup(IffContext* parent, int32_t groupId, int32_t size, int32_t subtype,
                      IffContext* child) {
    int32_t err = IffPushChunk(parent, groupId, size);
    if (err != kIffOk) return err;
    uint8_t bytes[4];
    Store32BE(bytes, static_cast<uint32_t>(subtype));
    err = IffWriteChunkBytes(parent, bytes, 4);
    if (err != kIffOk) return err;
    parent->subtype = subtype;
    return IffOpenGroupWriter(parent, child);
}

int32_t IffOpenGroupWriter(IffContext* parent, IffContext* child) {
    if (!parent || !child || parent->chunkId <= 0 || parent->position % 2 != 0) return kIffMisuse;
    int32_t bound = parent->bound;
    if (parent->chunkSize != kIffUnknownSize) {
        const int64_t end = int64_t(parent->position) + parent->chunkSize - parent->bytesSoFar;
        if (!BoundKnown(bound) || end < bound) bound = static_cast<int32_t>(end);
    }
    if (BoundKnown(bound) && bound % 2 != 0) return kIffMisuse;
    *child = IffContext{};
    child->parent = parent;
    child->frame = parent->frame;
    child->stream = parent->stream;
    child->position = parent->position;
    child->bound = bound;
    child->swap = parent->swap;
    child->depth = parent->depth + 1;
    child->client = parent->client;
    return kIffOk;
}

int32_t IffCloseGroupWriter(IffContext* child) {
    if (!child || !child->parent || child->chunkId > 0) return kIffMisuse;
    IffContext* parent = child->parent;
    parent->bytesSoFar += child->position - parent->position;
    parent->position = child->position;
    return IffPopChunk(parent);
}

// --- the reader ---

int32_t IffReadStream(IffStream* stream, const IffClientFrame* frame, void* client) {
    IffContext top;
    int32_t result = IffOpenReader(stream, &top, frame);
    if (result != kIffOk) return result;
    top.client = client;
    const int32_t id = IffReadChunkHeader(&top);
    if (id < 0) return id;
    const IffClientFrame none;
    const IffClientFrame& handlers = frame ? *frame : none;
    if (id == kIffForm)
        result = Call(handlers.form, &top);
    else if (id == kIffList)
        result = Call(handlers.list, &top);
    else
        result = Call(handlers.cat, &top);
    return result > 0 ? kIffNotAStream : result;
}

int32_t IffOpenReader(IffStream* stream, IffContext* context, const IffClientFrame* frame) {
    if (!stream || !context) return kIffMisuse;
    *context = IffContext{};
    if (stream->size < 8) return kIffNotAStream;
    context->stream = stream;
    context->frame = frame;
    context->bound = stream->size;
    return IffStreamSeek(stream, 0, kIffSeekFromStart) == 0 ? kIffOk : kIffMalformed;
}

int32_t IffReadChunkHeader(IffContext* c) {
    if (!c || !c->stream) return kIffMisuse;
    // What is left of the current chunk, with its pad.
    const int64_t left = int64_t(c->chunkSize) + (c->chunkSize % 2 != 0 ? 1 : 0) - c->bytesSoFar;
    if (left > 0) {
        if (left > INT32_MAX ||
            IffStreamSeek(c->stream, static_cast<int32_t>(left), kIffSeekFromPosition) != 0) {
            c->chunkId = kIffMalformed;
            return kIffMalformed;
        }
        c->position += static_cast<int32_t>(left);
    }
    c->chunkId = kIffMalformed;
    c->subtype = 0;
    c->bytesSoFar = 0;
    if (c->position == c->bound) {
        c->chunkSize = 0;
        c->chunkId = kIffEndOfGroup;
        return kIffEndOfGroup;
    }
    // Past the bound (an odd last chunk without its pad) is as malformed as too little room.
    const int64_t remaining = int64_t(c->bound) - c->position;
    if (remaining < 8) {
        c->chunkSize = remaining > 0 ? static_cast<int32_t>(remaining) : 0;
        return kIffMalformed;
    }
    uint8_t header[8];
    if (IffStreamSeek(c->stream, c->position, kIffSeekFromStart) != 0 ||
        IffStreamRead(c->stream, header, 8) != 8)
        return kIffMalformed;
    int32_t id = c->swap ? LoadS32LE(header) : LoadS32BE(header);
    int32_t size = c->swap ? LoadS32LE(header + 4) : LoadS32BE(header + 4);
    if (!c->parent) {
        if (id == kFormReversed || id == kListReversed || id == kCatReversed) {
            c->swap = 1;
            id = LoadS32LE(header);
            size = LoadS32LE(header + 4);
        } else if (!IsTopLevelGroup(id)) {
            c->chunkId = kIffNotAStream;
            return kIffNotAStream;
        }
    }
    c->position += 8;
    if (id <= 0) return kIffMalformed;
    if (size < 0 || size > remaining - 8) {
        c->chunkSize = static_cast<int32_t>(remaining - 8);
        return kIffMalformed;
    }
    c->chunkSize = size;
    c->chunkId = id;
    if (IsGroup(id)) {
        uint8_t subtype[4];
        const int32_t err = IffReadChunkBytes(c, subtype, 4);
        if (err != kIffOk) {
            c->chunkId = err;
            return err;
        }
        c->subtype = c->swap ? LoadS32LE(subtype) : LoadS32BE(subtype);
    }
    return id;
}

int32_t IffOpenGroupReader(IffContext* parent, IffContext* child) {
    if (!parent || !child) return kIffMisuse;
    const int64_t bound = int64_t(parent->position) + parent->chunkSize - parent->bytesSoFar;
    if (bound > parent->bound || bound % 2 != 0 || bound < parent->position) return kIffMalformed;
    if (parent->depth >= kIffMaxDepth) return kIffMalformed; // a crafted stream's nesting
    *child = IffContext{};
    child->parent = parent;
    child->frame = parent->frame;
    child->stream = parent->stream;
    child->position = parent->position;
    child->bound = static_cast<int32_t>(bound);
    child->swap = parent->swap;
    child->depth = parent->depth + 1;
    child->client = parent->client;
    return kIffOk;
}

int32_t IffCloseGroupReader(IffContext* child) {
    if (!child || !child->parent) return kIffMisuse;
    IffContext* parent = child->parent;
    parent->bytesSoFar += child->position - parent->position;
    parent->position = child->position;
    return kIffOk;
}

int32_t IffReadGroupChunk(IffContext* context) {
    int32_t result = IffReadChunkHeader(context);
    if (result == kIffForm || result == kIffList || result == kIffCat) {
        const IffClientFrame none;
        const IffClientFrame& handlers = context->frame ? *context->frame : none;
        const IffHandler handler = result == kIffForm   ? handlers.form
                                   : result == kIffList ? handlers.list
                                                        : handlers.cat;
        result = Call(handler, context);
    } else if (result == kIffProp) {
        result = kIffMalformed;
    }
    context->chunkId = result;
    return result;
}

int32_t IffReadListOrCat(IffContext* parent, const IffClientFrame* frame) {
    if (!parent) return kIffMisuse;
    IffContext child;
    if (IffOpenGroupReader(parent, &child) != kIffOk) return kIffMalformed;
    bool propertiesAllowed = parent->chunkId != kIffCat;
    if (propertiesAllowed) child.frame = frame;
    int32_t result = kIffOk;
    while (result == kIffOk) {
        const int32_t id = IffReadChunkHeader(&child);
        const IffClientFrame none;
        const IffClientFrame& handlers = child.frame ? *child.frame : none;
        if (id == kIffCat)
            result = Call(handlers.cat, &child);
        else if (id == kIffForm)
            result = Call(handlers.form, &child);
        else if (id == kIffList)
            result = Call(handlers.list, &child);
        else if (id == kIffProp)
            result = propertiesAllowed ? Call(handlers.prop, &child) : kIffMalformed;
        else
            result = id;
        propertiesAllowed = propertiesAllowed && id == kIffProp;
    }
    IffCloseGroupReader(&child);
    if (result > 0) return kIffMalformed;
    return result == kIffEndOfGroup ? kIffOk : result;
}

int32_t IffSkipBytes(IffContext* context, int32_t n) {
    if (!context || n <= 0) return kIffMisuse;
    if (int64_t(n) > int64_t(context->chunkSize) - context->bytesSoFar) return kIffPastTheChunk;
    if (IffStreamSeek(context->stream, context->position + n, kIffSeekFromStart) != 0)
        return kIffMalformed;
    context->position += n;
    context->bytesSoFar += n;
    return kIffOk;
}

int32_t IffReadChunkBytes(IffContext* context, void* buffer, int32_t n) {
    if (!context || n < 0) return kIffMisuse;
    if (int64_t(n) > int64_t(context->chunkSize) - context->bytesSoFar) return kIffPastTheChunk;
    if (n == 0) return kIffOk;
    if (IffStreamSeek(context->stream, context->position, kIffSeekFromStart) != 0 ||
        IffStreamRead(context->stream, buffer, n) != n)
        return kIffMalformed;
    context->position += n;
    context->bytesSoFar += n;
    return kIffOk;
}

int32_t IffReadChunkWords(IffContext* context, void* buffer, int32_t n) {
    const int32_t err = IffReadChunkBytes(context, buffer, n);
    if (err == kIffOk && context->swap) SwapShortArray(buffer, n);
    return err;
}

int32_t IffReadChunkLongs(IffContext* context, void* buffer, int32_t n) {
    const int32_t err = IffReadChunkBytes(context, buffer, n);
    if (err == kIffOk && context->swap) SwapLongArray(buffer, n);
    return err;
}

int32_t IffReadPString(IffContext* context, Str255 string) {
    int32_t err = IffReadChunkBytes(context, string, 1);
    if (err != kIffOk) return err;
    const int32_t length = string[0];
    // An even length is followed by a pad byte, so that the string takes an even count.
    err = IffReadChunkBytes(context, string + 1, length % 2 == 0 ? length + 1 : length);
    if (err != kIffOk) string[0] = 0;
    return err;
}

int32_t IffIgnoreGroup(IffContext*) {
    return kIffOk;
}
