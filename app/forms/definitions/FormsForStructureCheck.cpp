/*
 * Lets the structure check use the form code for two jobs: collecting the method ids of a stored
 * list box, and moving one older form into another file. The list box bytes arrive without the
 * group the chunk reader needs, so they are copied behind a built FORM header, read through a
 * handler into a grid on the stack, and the ids are taken from that grid. The conversion loads a
 * form holder and saves it. Both are reached through one static object, so installing and removing
 * only set or clear a pointer.
 */
#include "forms/definitions/FormsForStructureCheck.h"

#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>

#include <cstring>

#include "dbfiles/IffStreams.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResources.h"
#include "forms/definitions/FormChunks.h"
#include "forms/definitions/LayoutEditor.h"
#include "forms/definitions/LayoutGrid.h"
#include "maintenance/StructureCheck.h"

namespace {

constexpr int32_t kChunkListBox = ChunkId("GDTL");
constexpr int32_t kChunkObjects = ChunkId("OBJS");
// The group header put in front of the list box's chunks: id, size, subtype.
constexpr int32_t kWrapperSize = 12;

struct ListBoxRead {
    VLayoutGrid* grid;
    int32_t result;
};

// The outcome travels in read->result, because the answer kIffStopped only ends the reading after
// this first group. Just the group's first chunk is looked at: a negative id is kept as the error,
// and another chunk id counts as malformed.
int32_t ReadListBoxGroup(IffContext* parent) {
    auto* read = static_cast<ListBoxRead*>(parent->client);
    IffContext child;
    int32_t err = IffOpenGroupReader(parent, &child);
    if (err != kIffOk) return read->result = err;
    const int32_t id = IffReadChunkHeader(&child);
    read->result = id == kChunkListBox ? read->grid->ReadChunk(nullptr, &child)
                                       : (id < 0 ? id : kIffMalformed);
    IffCloseGroupReader(&child);
    return kIffStopped;
}

void Store32(uint8_t* p, uint32_t v, bool swapped) {
    if (swapped)
        Store32LE(p, v);
    else
        Store32BE(p, v);
}

class FormsForStructureCheck final : public IStructureCheckForms {
public:
    bool ListBoxMethodIds(const uint8_t* chunks, int32_t size, bool swapped,
                          std::vector<int16_t>* ids) override {
        return ReadListBoxMethodIds(chunks, size, swapped, ids);
    }
    bool ConvertOldForm(int16_t id, int16_t oldFile, int16_t newFile) override {
        return ConvertOlderForm(id, oldFile, newFile);
    }
};

FormsForStructureCheck gForms;

} // namespace

bool ReadListBoxMethodIds(const uint8_t* chunks, int32_t size, bool swapped,
                          std::vector<int16_t>* ids) {
    // A group cannot be larger than its size field holds.
    if (size < 8 || size > 0x7FFFFFFF - kWrapperSize) return false;
    Handle h = NewHandle(Size(kWrapperSize + size));
    if (!h) return false;
    auto* b = reinterpret_cast<uint8_t*>(*h);
    Store32(b, uint32_t(kIffForm), swapped);
    // The size field counts the subtype and the chunks, not the id and itself: 100 bytes of chunks
    // give 104 here, in a handle of 112.
    Store32(b + 4, uint32_t(4 + size), swapped);
    Store32(b + 8, uint32_t(kChunkObjects), swapped);
    std::memcpy(b + kWrapperSize, chunks, size_t(size));
    VLayoutGrid grid(nullptr);
    // Starts as malformed, so a stream that never reaches the group handler fails too.
    ListBoxRead read{&grid, kIffMalformed};
    IffStream* stream = IffOpenHandleStream(h, 0);
    if (stream) {
        const IffClientFrame frame = {nullptr, nullptr, ReadListBoxGroup, nullptr};
        IffReadStream(stream, &frame, &read);
        IffCloseStream(stream);
    }
    DisposeHandle(h);
    if (!stream || read.result != kIffOk) return false;
    // The ids are appended, so what the caller's vector already held stays in front.
    ids->push_back(grid.methodId);
    for (int32_t column = 1; column <= grid.GetColumnCount(); ++column)
        ids->push_back(grid.GetColumnMethodId(column));
    return true;
}

bool ConvertOlderForm(int16_t id, int16_t oldFile, int16_t newFile) {
    CPseudoResFile* from = PseudoFindResFile(oldFile);
    CPseudoResFile* into = PseudoFindResFile(newFile);
    if (!from || !into) return false;
    LayoutEditor editor(id, id, from);
    editor.Load();
    if (editor.LastResult() != 0 || editor.DroppedFields()) return false;
    return editor.Save(into);
}

void InstallStructureCheckForms() {
    SetStructureCheckForms(&gForms);
}

void RemoveStructureCheckForms() {
    SetStructureCheckForms(nullptr);
}
