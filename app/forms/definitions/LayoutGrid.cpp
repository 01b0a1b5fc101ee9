/*
 * Reads a list box's frame fields and one object-method id per column from a form's chunks, and
 * keeps those ids in step with the columns of an attached view. ReadChunk takes the frame fields
 * and the optional tail, then hands on to ReadColumns, which builds the id list in one handle.
 * That handle's size is the sole record of the column count. Inserting and removing columns work
 * only with an adopted view, which the list box owns and deletes.
 */
#include "forms/definitions/LayoutGrid.h"

#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "forms/definitions/FormChunks.h"
#include "forms/definitions/FormStream.h"
#include "shell/globals/MemoryHelpers.h"
#include "toolbox/core/VShape.h"
#include "toolbox/core/VString.h"

namespace {

constexpr int32_t kChunkGridView = ChunkId("GRID");
constexpr int32_t kChunkGridColumn = ChunkId("GCLM");
constexpr uint8_t kInterprocessMark = 215; // U+25CA in the Mac character set

// Steps over a text field (long length, then length + 1 units) without keeping it.
int32_t SkipChunkText(IffContext* reader) {
    // A length of 0 or less has no units and no terminator after it. Otherwise the terminator
    // counts too: length 5 skips (5 + 1) * 2 = 12 bytes. The product is formed in 64 bits so that
    // a huge length cannot wrap past the check.
    int32_t length = 0;
    int32_t err = ReadLong(reader, &length);
    if (err != kIffOk || length <= 0) return err;
    if ((int64_t(length) + 1) * 2 > ChunkBytesLeft(reader)) return kIffPastTheChunk;
    return IffSkipBytes(reader, (length + 1) * 2);
}

// Steps over a length-prefixed event mask.
int32_t SkipMaskField(IffContext* reader) {
    int32_t length = 0;
    int32_t err = ReadLong(reader, &length);
    if (err != kIffOk || length <= 0) return err;
    if (length > ChunkBytesLeft(reader)) return kIffPastTheChunk;
    return IffSkipBytes(reader, length);
}

// The method id of a 'GCLM' chunk; 0 when the chunk ends before it.
int32_t ReadColumnMethodId(IffContext* reader, int16_t* id) {
    *id = 0;
    int32_t err = SkipChunkText(reader);
    uint8_t byte = 0;
    int16_t word = 0;
    if (err == kIffOk) err = ReadU8(reader, &byte);
    for (int i = 0; i < 3 && err == kIffOk; ++i)
        err = ReadWord(reader, &word);
    if (err == kIffOk) err = ReadU8(reader, &byte);
    if (err == kIffOk) err = ReadU8(reader, &byte);
    // A chunk that ends here, before the entry filter, is complete without a method id: the result
    // is kIffOk and the id stays 0.
    if (err != kIffOk || ChunkBytesLeft(reader) <= 0) return err;
    err = SkipChunkText(reader);
    for (int i = 0; i < 3 && err == kIffOk; ++i)
        err = ReadWord(reader, &word);
    if (err != kIffOk || ChunkBytesLeft(reader) <= 0) return err;
    err = SkipMaskField(reader);
    if (err == kIffOk) err = ReadWord(reader, id);
    return err;
}

} // namespace

VLayoutGrid::VLayoutGrid(LayoutObjectOwner* owner) : EditableObject(owner) {}

VLayoutGrid::VLayoutGrid(const VLayoutGrid& source) : EditableObject(source) {
    std::memcpy(variableName, source.variableName, sizeof variableName);
    variableScope = source.variableScope;
    // The handle must not be shared with the source, since both destructors would dispose it;
    // Clone makes the duplicate. The view is not carried over either, so a copy starts without
    // one.
    fColumnMethods = nullptr;
}

VLayoutGrid::~VLayoutGrid() {
    AdoptView(nullptr);
    if (fColumnMethods) DisposeHandle(fColumnMethods);
}

LayoutObject* VLayoutGrid::Clone() const {
    void* block = NewZeroedLayoutObject(sizeof(VLayoutGrid));
    if (!block) return nullptr;
    auto* copy = new (block) VLayoutGrid(*this);
    if (fColumnMethods) {
        copy->fColumnMethods = fColumnMethods;
        // HandToHand replaces the handle in the field with a duplicate. When it fails the field
        // still names the source's block, so it is set to null before the delete, or the copy's
        // destructor would dispose the source's ids.
        if (HandToHand(&copy->fColumnMethods) != noErr) {
            copy->fColumnMethods = nullptr;
            delete copy;
            return nullptr;
        }
    }
    return copy;
}

int32_t VLayoutGrid::ReadLegacyRecord(const uint8_t*, int32_t) {
    return 0;
}

int32_t VLayoutGrid::WriteChunk(FormWriter*) {
    return kIffOk;
}

void VLayoutGrid::GetDataSourceName(uint8_t* out) {
    // The mark needs a byte of its own: a 30-character name grows to 31, while a 31-character name
    // is given without it. The result thus fits a 32-byte buffer.
    const bool mark = variableScope == kInterprocessVariableScope && variableName[0] < 31;
    out[0] = 0;
    if (mark) out[++out[0]] = kInterprocessMark;
    std::memcpy(out + 1 + out[0], variableName + 1, variableName[0]);
    out[0] = uint8_t(out[0] + variableName[0]);
}

int32_t VLayoutGrid::ReadFrameFields(IffContext* reader) {
    int32_t err = ReadRect(reader, &bounds);
    if (err == kIffOk) err = ReadPString(reader, name, 31);
    if (err == kIffOk) err = ReadWord(reader, &themeLook);
    if (err == kIffOk) err = ReadWord(reader, &themeVariant);
    if (err == kIffOk) err = ReadU8(reader, &optionByte);
    if (err == kIffOk) err = ReadU8(reader, &layer);
    if (err == kIffOk) {
        // The stored Unicode name is converted into a full-size Mac string first and then cut to
        // the 31 characters variableName holds. The temporary string is deleted whether or not the
        // read succeeded.
        VString* text = VString::NewStringOfKind(int32_t(StringKind::UniText));
        if (!text) return MemError() != noErr ? int32_t(MemError()) : int32_t(memFullErr);
        err = ReadChunkUniString(reader, text);
        if (err == kIffOk) {
            Str255 mac = {0};
            text->ToPString(mac, 255, kCharSetMac);
            CopyPString(variableName, mac, 31);
        }
        delete text;
    }
    uint8_t scope = 0;
    if (err == kIffOk) err = ReadU8(reader, &scope);
    if (err == kIffOk)
        variableScope = scope == kInterprocessVariableScope ? kInterprocessVariableScope
                                                            : kProcessVariableScope;
    return err;
}

int32_t VLayoutGrid::ReadChunk(FormReadState*, IffContext* reader) {
    int32_t err = ReadFrameFields(reader);
    if (err == kIffOk) err = ReadU8(reader, &draggable);
    if (err == kIffOk) err = ReadU8(reader, &droppable);
    // From here on the chunk may end early, and a field it does not reach keeps the value it had.
    // The method id has no check of its own: a chunk with an event mask must hold it too.
    if (err == kIffOk && ChunkBytesLeft(reader) > 0) err = ReadU8(reader, &rowDisplayMode);
    if (err == kIffOk && ChunkBytesLeft(reader) > 0) {
        err = ReadMaskField(reader);
        if (err == kIffOk) err = ReadWord(reader, &methodId);
    }
    if (err == kIffOk && ChunkBytesLeft(reader) > 0) err = ReadU8(reader, &hidden);
    if (err == kIffOk && ChunkBytesLeft(reader) > 0) err = ReadLong(reader, &editableLong);
    if (err != kIffOk) return err;
    return ReadColumns(reader);
}

int32_t VLayoutGrid::ReadColumns(IffContext* reader) {
    // The old ids go first, so a failed read leaves no columns rather than those of an earlier
    // read.
    if (fColumnMethods) {
        DisposeHandle(fColumnMethods);
        fColumnMethods = nullptr;
    }
    const int32_t id = IffReadChunkHeader(reader);
    if (id != kChunkGridView) return id < 0 && id != kIffEndOfGroup ? id : kIffMalformed;
    int32_t columns = 0;
    int32_t err = ReadLong(reader, &columns);
    if (err != kIffOk) return err;
    Handle methods = NewHandle(0);
    if (!methods) return MemError();
    int32_t read = 0;
    // Every column ends with its 'GCLM'; a group that ends first ends the columns.
    while (read < columns) {
        const int32_t next = IffReadChunkHeader(reader);
        if (next < 0) {
            if (next != kIffEndOfGroup) err = next;
            break;
        }
        if (next != kChunkGridColumn) continue;
        int16_t method = 0;
        err = ReadColumnMethodId(reader, &method);
        if (err != kIffOk) break;
        // The list grows by the columns really found: a count of 10 in 'GRID' followed by three
        // 'GCLM' chunks gives a 6-byte handle and three columns.
        if (SetHandleSizeChecked(methods, Size(read + 1) * 2) != noErr) {
            err = MemError() != noErr ? int32_t(MemError()) : int32_t(memFullErr);
            break;
        }
        Store16BE(reinterpret_cast<uint8_t*>(*methods) + 2 * read, uint16_t(method));
        ++read;
    }
    if (err != kIffOk) {
        DisposeHandle(methods);
        return err;
    }
    fColumnMethods = methods;
    return kIffOk;
}

int32_t VLayoutGrid::GetColumnCount() const {
    return fColumnMethods ? int32_t(GetHandleSize(fColumnMethods) / 2) : 0;
}

int16_t VLayoutGrid::GetColumnMethodId(int32_t column) const {
    if (column < 1 || column > GetColumnCount()) return 0;
    return int16_t(LoadU16BE(reinterpret_cast<const uint8_t*>(*fColumnMethods) + 2 * (column - 1)));
}

void VLayoutGrid::SetColumnMethodId(int32_t column, int16_t methodId) {
    if (column < 1 || column > GetColumnCount()) return;
    Store16BE(reinterpret_cast<uint8_t*>(*fColumnMethods) + 2 * (column - 1), uint16_t(methodId));
}

void VLayoutGrid::InsertColumns(int32_t position, int32_t count) {
    if (!fView || !owner || position < 1 || count < 1) return;
    const int32_t before = fView->CountColumns();
    fView->InsertColumns(position, count);
    // The view may make fewer than asked; the list box takes as many as it made.
    const int32_t made = fView->CountColumns() - before;
    if (made < 1) return;
    const int32_t columns = GetColumnCount();
    const int32_t at = std::min(position, columns + 1);
    const int64_t bytes = (int64_t{columns} + made) * 2;
    Handle methods = fColumnMethods ? fColumnMethods : NewHandle(0);
    if (!methods || bytes > INT32_MAX || SetHandleSizeChecked(methods, Size(bytes)) != noErr) {
        if (methods && methods != fColumnMethods) DisposeHandle(methods);
        fView->DeleteColumns(std::min(position, before + 1), made);
        return;
    }
    fColumnMethods = methods;
    // Dereferenced only after the resize, which may move the block. With 3 columns, position 2 and
    // 2 made, the handle has grown to 10 bytes, 4 bytes move from offset 2 to 6, and offsets 2 to
    // 5 become 0.
    auto* ids = reinterpret_cast<uint8_t*>(*methods);
    std::memmove(ids + 2 * (Size(at) - 1 + made), ids + 2 * (Size(at) - 1),
                 size_t(columns - at + 1) * 2);
    std::memset(ids + 2 * (Size(at) - 1), 0, size_t(made) * 2);
}

void VLayoutGrid::RemoveColumns(int32_t first, int32_t count) {
    const int32_t columns = GetColumnCount();
    if (!fView || first < 1 || first > columns || count < 1) return;
    count = std::min(count, columns - first + 1);
    auto* ids = reinterpret_cast<uint8_t*>(*fColumnMethods);
    // With 5 columns, first 2 and count 2, the 4 bytes at offset 6 move down to offset 2 and the
    // handle shrinks to 6 bytes. The move has to come before the shrink, which cuts off the tail.
    std::memmove(ids + 2 * (Size(first) - 1), ids + 2 * (Size(first) - 1 + count),
                 size_t(columns - first - count + 1) * 2);
    // Shrinking a handle never fails.
    SetHandleSize(fColumnMethods, Size(columns - count) * 2);
    fView->DeleteColumns(first, count);
}

void VLayoutGrid::AdoptView(ILayoutGridView* view) {
    ILayoutGridView* old = fView;
    // The field is switched before the old view is deleted, so a ForgetView call made with the old
    // view during its deletion does not clear the new one. Adopting the same view again deletes
    // nothing.
    fView = view;
    if (old != view) delete old;
}

void VLayoutGrid::ForgetView(const ILayoutGridView* view) {
    if (view && view == fView) fView = nullptr;
}

void VLayoutGrid::InvalidateRectInEditor(const VRect&) {}

void VLayoutGrid::GetEditorClip(VRect& clip) const {
    clip.Clear();
}
