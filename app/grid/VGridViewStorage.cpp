// The grid view's two stored forms: the stream record of a list box's runtime object and the
// chunks of a form definition (the layouts are described in VGridView.h).
#include <kzmac/MacTypes.h>

#include <algorithm>
#include <memory>

#include "dbfiles/IffStreams.h"
#include "forms/definitions/FormChunks.h"
#include "forms/definitions/FormStreamState.h"
#include "grid/GridDefaults.h"
#include "grid/GridStreamTexts.h"
#include "grid/VGridColumn.h"
#include "grid/VGridData.h"
#include "grid/VGridFont.h"
#include "grid/VGridFormat.h"
#include "grid/VGridHeader.h"
#include "grid/VGridView.h"
#include "toolbox/core/VStream.h"
#include "toolbox/core/VTypedArrays.h"
#include "toolbox/core/VUniString.h"
#include "ui/VariableScopes.h"

namespace {

// The chunk functions report a refused allocation with the Memory Manager's code, while the stream
// functions use kErrMemory. Callers of the two forms therefore see different codes for the same
// failure.
constexpr int32_t kChunkNoMemory = memFullErr;

int32_t WriteColorsChunk(IffContext* writer, const VGridColor& colors) {
    PackedColor first, second;
    colors.GetColors(&first, &second);
    int32_t err = IffPushChunk(writer, VGridView::kChunkGridColors, kIffUnknownSize);
    if (err != kIffOk) return err;
    err = Write32(writer, PackedColorValue(first));
    if (err == kIffOk) err = Write32(writer, PackedColorValue(second));
    // The chunk is closed even when a write failed, so pushes and pops stay paired. The earlier
    // error is the one returned, as it tells more than what closing reports.
    const int32_t closed = IffPopChunk(writer);
    return err != kIffOk ? err : closed;
}

int32_t ReadColorsChunk(IffContext* reader, PackedColor* first, PackedColor* second) {
    int32_t a = 0, b = 0;
    int32_t err = ReadLong(reader, &a);
    if (err == kIffOk) err = ReadLong(reader, &b);
    // Both values must have been read before the outputs are touched. The callers leave theirs
    // uninitialised and may use them only after kIffOk.
    if (err != kIffOk) return err;
    *first = MakePackedColor(a);
    *second = MakePackedColor(b);
    return kIffOk;
}

// Every element false, count elements.
void ClearMarks(VArrayBoolean* marks, int32_t count) {
    if (!marks) return;
    // The count alone does not settle elements that were there before, so the loop writes each one
    // and no mark from an earlier set of columns survives.
    marks->SetCount(count, false);
    for (int32_t i = 1; i <= marks->GetCount(); ++i)
        marks->FromBoolean(false, i);
}

} // namespace

// What a column group has read before its 'GCLM' takes it.
struct VGridView::HeldChunks {
    std::unique_ptr<VGridFont> font;
    std::unique_ptr<VGridHeader> header;
    std::unique_ptr<VGridFormat> format;
    std::unique_ptr<VGridColor> colors;
    std::unique_ptr<VGridVarData> source;
};

// --- shared ---

int32_t VGridView::StoredColumnCount() const {
    // Counts records, not column numbers, because both writers skip an empty slot. With
    // columnCount 5 and one slot empty it answers 4, which must match the records that follow or
    // the reader would run into the settings.
    int32_t n = 0;
    for (int32_t column = 1; column <= columnCount; ++column)
        if (GetColumn(column)) ++n;
    return n;
}

int16_t VGridView::StoredWidth(int32_t column, const VGridColumn& record) const {
    // A stretched column is wider on screen than its own setting. If column 3 shows 240 and
    // stretchedColumnWidth is 100, then 100 is stored; -1 means that no such width is kept, and
    // the record's width is used.
    return column == stretchedColumn && stretchedColumnWidth != -1 ? stretchedColumnWidth
                                                                   : record.width;
}

void VGridView::DeleteAllColumns() {
    if (columnCount > 0) DeleteColumns(1, columnCount, true, true);
}

// On true the list owns the record, and the caller must let go of it; on false the caller still
// owns it and the counts are unchanged. The loaders therefore release their unique_ptr only after
// this call.
bool VGridView::AppendLoadedColumn(VGridColumn* column) {
    VIndexedList* list = GetColumnRecords();
    if (!list) return false;
    const int32_t number = columnCount + 1;
    // A record left past the count would otherwise be lost under the new one.
    list->DeleteItem(number, false);
    if (list->SetItem(column, number) != 0) return false;
    columnCount = number;
    // A loaded column counts as visible at once, so both counts rise together.
    visibleColumnCount = number;
    return true;
}

bool VGridView::SetStoredRowArray(int32_t k, const VString& name) {
    VGridVarData** slot = RowArraySlot(k);
    if (!slot) return true;
    // The old reference goes before the new name is looked at, which is how an empty name unbinds
    // the array. The slot is null until the new reference is complete, so a failure leaves no
    // dangling pointer.
    delete *slot;
    *slot = nullptr;
    if (name.GetLength() == 0) return true;
    VText bare;
    // The stored name carries its scope in its spelling. Parsing splits it into the bare name and
    // a scope number, which the reference keeps apart; StoredRowArrayName asks the reference for
    // the display form again.
    const int32_t scope = ParseVariableScope(bare, name, kScopeFromName);
    auto* reference = new VGridVarData;
    if (!reference) return false;
    reference->SetVariableName(bare);
    reference->SetScope(scope);
    reference->SetDataKind(static_cast<uint8_t>(GridDataKind::String));
    *slot = reference;
    return true;
}

void VGridView::StoredRowArrayName(int32_t k, VString& out) const {
    if (const VGridVarData* reference = GetRowArrayReference(k))
        reference->GetDisplayName(out);
    else
        out.Clear(kCurrentElement);
}

// Both loaders call this on failure too, so the view is laid out for whatever columns did arrive.
// The marks come first, as they must have one element per loaded column.
void VGridView::FinishLoading() {
    ClearMarks(headerMarks, columnCount);
    ClearMarks(columnMarks, columnCount);
    UpdateColumnLayout(true);
    UpdateRowLayout(true);
    UpdateCorner();
}

// --- the stream record ---

int32_t VGridView::SaveToStream(VStream* stream, uint32_t) {
    if (!stream) return kErrSystem;
    // The order is count, column records, settings. LoadFromStream reads it the same way, and
    // nothing in the stream marks where a part begins.
    int32_t err = stream->PutLong(StoredColumnCount());
    for (int32_t column = 1; err == 0 && column <= columnCount; ++column) {
        VGridColumn* record = GetColumn(column);
        if (!record) continue;
        // The record writes its own width: the stretch is taken off around it.
        const int16_t shown = record->width;
        // The record is changed for the length of one call, and the shown width is put back before
        // the loop tests the error, so a failed save does not alter the display.
        record->width = StoredWidth(column, *record);
        err = record->SaveToStream(stream, 0);
        record->width = shown;
    }
    if (err == 0) err = SaveStreamSettings(stream);
    return err;
}

// The items have neither tags nor lengths, so their order and sizes must stay in step with
// LoadStreamSettings. Moving a byte here would shift whatever is read after it.
int32_t VGridView::SaveStreamSettings(VStream* stream) {
    int32_t err = stream->PutWord(defaultRowHeight);
    if (err == 0) err = stream->PutWord(columnHeaderHeight);
    if (err == 0) err = stream->PutByte(columnHeadersShown);
    if (err == 0) err = stream->PutByte(HasHorizontalScrollBar() ? 1 : 0);
    if (err == 0) err = stream->PutByte(HasVerticalScrollBar() ? 1 : 0);
    if (err == 0) err = stream->PutByte(sortable);
    if (err == 0) err = stream->PutWord(selectionMode);
    if (err == 0) err = stream->PutByte(rowsMovable);
    if (err == 0) err = defaultFont.SaveToStream(stream, 0);
    if (err == 0) err = defaultColors.SaveToStream(stream, 0);
    for (int32_t k = kRowArrayStyle; err == 0 && k <= kRowArrayBackColor; ++k) {
        VText name;
        StoredRowArrayName(k, name);
        // The name goes through a VStr<31> in this form, whereas the chunk form writes the VText
        // itself.
        VStr<31> stored;
        stored.FromString(name);
        err = stored.SaveToStream(stream, 0);
    }
    if (err == 0) err = stream->PutLong(lockedColumns);
    if (err == 0) err = stream->PutByte(horizontalLines);
    if (err == 0) err = stream->PutByte(verticalLines);
    if (err == 0) err = stream->PutLong(PackedColorValue(horizontalLineColor));
    if (err == 0) err = stream->PutLong(PackedColorValue(verticalLineColor));
    return err;
}

int32_t VGridView::LoadFromStream(VStream* stream, uint32_t) {
    if (!stream) return kErrSystem;
    // The old columns go before the first read, so a stream that fails at once leaves an empty
    // grid and not the former one.
    DeleteAllColumns();
    int32_t count = 0;
    int32_t err = stream->GetLong(&count);
    if (err == 0) err = LoadStreamColumns(stream, count);
    // Past a column that failed the stream no longer lies on an item boundary.
    if (err == 0) err = LoadStreamSettings(stream);
    FinishLoading();
    return err;
}

// Columns appended before an error stay in the view. A count of 0 or below reads none and is not
// an error.
int32_t VGridView::LoadStreamColumns(VStream* stream, int32_t count) {
    for (int32_t column = 1; column <= count; ++column) {
        std::unique_ptr<VGridColumn> record(new VGridColumn(0));
        if (!record) return kErrMemory;
        const int32_t err = record->LoadFromStream(stream, 0);
        if (err != 0) return err;
        // Stored columns may come without a header. One is made here, so each column that reaches
        // the view has one.
        if (!record->GetHeader()) {
            auto* header = new VGridHeader(record.get(), nullptr);
            if (!header) return kErrMemory;
            record->SetHeader(header);
        }
        if (!AppendLoadedColumn(record.get())) return kErrMemory;
        record.release();
    }
    return 0;
}

// An item is applied as soon as it is read. When the stream fails midway, the earlier settings are
// the new ones and the later ones keep their present values.
int32_t VGridView::LoadStreamSettings(VStream* stream) {
    int16_t word = 0;
    uint8_t byte = 0;
    int32_t err = stream->GetWord(&word);
    if (err == 0) SetRowHeight(word, 0, true);
    // The stored header height is not applied: the view keeps its look's.
    if (err == 0) err = stream->GetWord(&word);
    if (err == 0 && (err = stream->GetByte(&byte)) == 0) ShowColumnHeaders(byte != 0, false);
    if (err == 0 && (err = stream->GetByte(&byte)) == 0)
        ShowHorizontalScrollBarsOfRow(byte != 0, true);
    if (err == 0 && (err = stream->GetByte(&byte)) == 0)
        ShowVerticalScrollBarsOfColumn(byte != 0, true);
    if (err == 0 && (err = stream->GetByte(&byte)) == 0) sortable = byte;
    if (err == 0 && (err = stream->GetWord(&word)) == 0) selectionMode = word;
    if (err == 0 && (err = stream->GetByte(&byte)) == 0) rowsMovable = byte;
    if (err == 0) err = defaultFont.LoadFromStream(stream, 0);
    if (err == 0) err = defaultColors.LoadFromStream(stream, 0);
    if (err == 0) err = LoadStreamRowArrays(stream);
    if (err == 0) err = stream->GetLong(&lockedColumns);
    if (err == 0 && (err = stream->GetByte(&byte)) == 0) horizontalLines = byte;
    if (err == 0 && (err = stream->GetByte(&byte)) == 0) verticalLines = byte;
    int32_t color = 0;
    if (err == 0 && (err = stream->GetLong(&color)) == 0)
        horizontalLineColor = MakePackedColor(color);
    if (err == 0 && (err = stream->GetLong(&color)) == 0)
        verticalLineColor = MakePackedColor(color);
    return err;
}

int32_t VGridView::LoadStreamRowArrays(VStream* stream) {
    const VText none;
    // The three arrays are unbound before any name is read. If the second name fails, the third is
    // left unbound and does not keep an array from before the load.
    for (int32_t k = kRowArrayStyle; k <= kRowArrayBackColor; ++k)
        SetStoredRowArray(k, none);
    for (int32_t k = kRowArrayStyle; k <= kRowArrayBackColor; ++k) {
        VText name;
        const int32_t err = LoadStreamText(stream, &name);
        if (err != 0) return err;
        if (!SetStoredRowArray(k, name)) return kErrMemory;
    }
    return 0;
}

// --- chunks: writing ---

int32_t VGridView::WriteChunks(IffContext* writer) {
    if (!writer) return kIffMisuse;
    int32_t err = IffPushChunk(writer, kChunkGridView, kIffUnknownSize);
    if (err != kIffOk) return err;
    err = WriteGridChunkItems(writer);
    // The grid chunk is closed before the default font, the colours and the column groups, so
    // these follow it as neighbours and are not nested in it. ReadStoredDefaults and
    // ReadColumnGroups look for them there.
    const int32_t closed = IffPopChunk(writer);
    if (err == kIffOk) err = closed;
    if (err == kIffOk) err = defaultFont.WriteChunk(writer);
    if (err == kIffOk) err = WriteColorsChunk(writer, defaultColors);
    for (int32_t column = 1; err == kIffOk && column <= columnCount; ++column)
        if (VGridColumn* record = GetColumn(column))
            err = WriteColumnGroup(writer, column, *record);
    return err;
}

// The order differs from the stream record: a reserved byte follows the scroll bars, and the line
// settings come before rowsMovable. The part up to the line colours is read by ReadGridChunkItems
// and the rest by ReadGridChunkTail, so a new item belongs at the end.
int32_t VGridView::WriteGridChunkItems(IffContext* writer) {
    int32_t err = Write32(writer, StoredColumnCount());
    if (err == kIffOk) err = Write16(writer, defaultRowHeight);
    if (err == kIffOk) err = Write16(writer, columnHeaderHeight);
    if (err == kIffOk) err = WriteU8(writer, columnHeadersShown);
    if (err == kIffOk) err = WriteU8(writer, HasHorizontalScrollBar() ? 1 : 0);
    if (err == kIffOk) err = WriteU8(writer, HasVerticalScrollBar() ? 1 : 0);
    if (err == kIffOk) err = WriteU8(writer, 0);
    if (err == kIffOk) err = WriteU8(writer, sortable);
    if (err == kIffOk) err = Write16(writer, selectionMode);
    if (err == kIffOk) err = WriteU8(writer, horizontalLines);
    if (err == kIffOk) err = WriteU8(writer, verticalLines);
    if (err == kIffOk) err = Write32(writer, PackedColorValue(horizontalLineColor));
    if (err == kIffOk) err = Write32(writer, PackedColorValue(verticalLineColor));
    if (err == kIffOk) err = WriteU8(writer, rowsMovable);
    for (int32_t k = kRowArrayStyle; err == kIffOk && k <= kRowArrayBackColor; ++k) {
        VText name;
        StoredRowArrayName(k, name);
        err = WriteChunkUniString(writer, name);
    }
    if (err == kIffOk) err = Write32(writer, lockedColumns);
    // Tells the reader that the next two chunks are the grid's default font and colours. Without
    // it they would be taken for the first column's.
    if (err == kIffOk) err = WriteU8(writer, kGridDefaultsFollow);
    return err;
}

int32_t VGridView::WriteColumnGroup(IffContext* writer, int32_t column, VGridColumn& record) {
    VGridHeader* header = record.GetHeader();
    // Gives a column without a header something to write, so the group keeps its usual chunks. It
    // belongs to this function and goes when the function returns.
    std::unique_ptr<VGridHeader> standIn;
    if (!header) {
        standIn.reset(new VGridHeader(&record, nullptr));
        if (!standIn) return kChunkNoMemory;
        header = standIn.get();
    }
    const VGridFont fresh;
    const VGridFont* headerFont = header->EffectiveFont();
    // The order within a group carries meaning, as both fonts use the same chunk id. A font before
    // the header chunk becomes the header's, and one after it the column's. Written after the
    // header, this font would go to the column, and the column's own would be dropped as a second
    // one.
    int32_t err = (headerFont ? headerFont : &fresh)->WriteChunk(writer);
    if (err == kIffOk) err = header->WriteChunk(writer);
    VGridFont font;
    record.GetEffectiveFont(font);
    if (err == kIffOk) err = font.WriteChunk(writer);
    VGridFormat format;
    record.GetEffectiveFormat(format);
    if (err == kIffOk) err = format.WriteChunk(writer);
    if (err == kIffOk) err = WriteColorsChunk(writer, record.colors);
    // A column without a source writes no chunk for it, and on reading the new record is then
    // given none from the group.
    if (err == kIffOk && record.GetDataSource()) err = record.GetDataSource()->WriteChunk(writer);
    // The column chunk comes last because it closes the group: on reading it, ReadGroupColumn
    // collects what went before. The width is passed in, so the record need not be changed as in
    // SaveToStream.
    if (err == kIffOk) err = record.WriteChunk(writer, StoredWidth(column, record));
    return err;
}

// --- chunks: reading ---

int32_t VGridView::ReadChunks(FormReadState*, IffContext* reader) {
    // The caller must already have read the grid chunk's header; this function starts with its
    // content. A refusal here happens before the existing columns are deleted.
    if (!reader || reader->chunkId != kChunkGridView) return kIffMisuse;
    DeleteAllColumns();
    int32_t count = 0;
    bool defaultsFollow = false;
    int32_t err = ReadGridChunkItems(reader, &count);
    if (err == kIffOk) err = ReadGridChunkTail(reader, &defaultsFollow);
    // Carries a chunk id from ReadStoredDefaults to ReadColumnGroups, with 0 for none. A header
    // can be read just once, so dropping the id would lose the first chunk of the first column.
    int32_t pending = 0;
    if (err == kIffOk) err = ReadStoredDefaults(reader, defaultsFollow, &pending);
    if (err == kIffOk && count > 0) err = ReadColumnGroups(reader, count, pending);
    FinishLoading();
    return err;
}

int32_t VGridView::ReadGridChunkItems(IffContext* reader, int32_t* count) {
    int32_t n = 0;
    int16_t word = 0;
    uint8_t byte = 0;
    int32_t err = ReadLong(reader, &n);
    if (err != kIffOk) return err;
    *count = std::max(n, 0);
    if ((err = ReadWord(reader, &word)) != kIffOk) return err;
    SetRowHeight(word, 0, true);
    // The stored header height is not applied: the view keeps its look's.
    if ((err = ReadWord(reader, &word)) != kIffOk) return err;
    if ((err = ReadU8(reader, &byte)) != kIffOk) return err;
    ShowColumnHeaders(byte != 0, false);
    if ((err = ReadU8(reader, &byte)) != kIffOk) return err;
    ShowHorizontalScrollBarsOfRow(byte != 0, true);
    if ((err = ReadU8(reader, &byte)) != kIffOk) return err;
    ShowVerticalScrollBarsOfColumn(byte != 0, true);
    // The reserved byte.
    if ((err = ReadU8(reader, &byte)) != kIffOk) return err;
    if ((err = ReadU8(reader, &byte)) != kIffOk) return err;
    sortable = byte;
    if ((err = ReadWord(reader, &word)) != kIffOk) return err;
    selectionMode = word;
    if ((err = ReadU8(reader, &byte)) != kIffOk) return err;
    horizontalLines = byte;
    if ((err = ReadU8(reader, &byte)) != kIffOk) return err;
    verticalLines = byte;
    int32_t color = 0;
    if ((err = ReadLong(reader, &color)) != kIffOk) return err;
    horizontalLineColor = MakePackedColor(color);
    if ((err = ReadLong(reader, &color)) != kIffOk) return err;
    verticalLineColor = MakePackedColor(color);
    return kIffOk;
}

// Older chunks end after the line colours; each later group is there only with the one before.
int32_t VGridView::ReadGridChunkTail(IffContext* reader, bool* defaultsFollow) {
    uint8_t byte = 0;
    // Running out of bytes at a group boundary is a normal end, not an error, and what was not
    // stored keeps its present value. A chunk that ends after the three names leaves lockedColumns
    // alone and defaultsFollow false.
    if (ChunkBytesLeft(reader) <= 0) return kIffOk;
    int32_t err = ReadU8(reader, &byte);
    if (err != kIffOk) return err;
    rowsMovable = byte;
    if (ChunkBytesLeft(reader) <= 0) return kIffOk;
    for (int32_t k = kRowArrayStyle; k <= kRowArrayBackColor; ++k) {
        VText name;
        if ((err = ReadChunkUniString(reader, &name)) != kIffOk) return err;
        if (!SetStoredRowArray(k, name)) return kChunkNoMemory;
    }
    if (ChunkBytesLeft(reader) <= 0) return kIffOk;
    if ((err = ReadLong(reader, &lockedColumns)) != kIffOk) return err;
    if (ChunkBytesLeft(reader) <= 0) return kIffOk;
    if ((err = ReadU8(reader, &byte)) != kIffOk) return err;
    *defaultsFollow = byte != 0;
    return kIffOk;
}

// A chunk header read here that is not the one looked for is left to the column groups.
int32_t VGridView::ReadStoredDefaults(IffContext* reader, bool defaultsFollow, int32_t* pending) {
    const VGridFont fresh;
    const VGridFont* columnFont = DefaultColumnFont();
    // The default font starts from the default column font, or from a fresh one when there is
    // none. This happens before the flag is tested, so a form without stored defaults gets it too.
    defaultFont.Merge(columnFont ? *columnFont : fresh, kGridFontAll);
    if (!defaultsFollow) return kIffOk;
    int32_t id = IffReadChunkHeader(reader);
    if (id == kChunkGridFont) {
        const int32_t err = defaultFont.ReadChunk(reader);
        if (err != kIffOk) return err;
        // The colours are looked for only after a font. If the next chunk is a header instead, its
        // id goes out through pending and becomes the first chunk of the first column.
        id = IffReadChunkHeader(reader);
        if (id == kChunkGridColors) {
            PackedColor first, second;
            const int32_t read = ReadColorsChunk(reader, &first, &second);
            if (read == kIffOk) defaultColors.SetColors(first, second);
            return read;
        }
    }
    // The end of the group is not an error at this point. It is passed on as the pending id, and
    // ReadColumnGroups then ends at once with kIffOk.
    if (id < 0 && id != kIffEndOfGroup) return id;
    *pending = id;
    return kIffOk;
}

int32_t VGridView::ReadColumnGroups(IffContext* reader, int32_t count, int32_t pending) {
    // Whatever is still held when the reading ends goes with this.
    HeldChunks held;
    // Ends when the stored number of columns has been appended, since ReadGroupColumn raises
    // columnCount. An earlier end of the group is accepted as well and leaves the view with fewer
    // columns than announced.
    while (columnCount < count) {
        const int32_t id = pending != 0 ? pending : IffReadChunkHeader(reader);
        // The pending id stands for one header only. If it were kept, the same chunk would be
        // handled again on the next turn, with no new header read.
        pending = 0;
        if (id == kIffEndOfGroup) return kIffOk;
        if (id < 0) return id;
        const int32_t err = ReadColumnChunk(reader, id, held);
        if (err != kIffOk) return err;
    }
    return kIffOk;
}

// Parts are collected in held until the column chunk arrives. The first chunk of a kind wins: a
// second one before the column is passed over with its content unread, and so is an unknown id,
// which leaves it to the next header read to move on.
int32_t VGridView::ReadColumnChunk(IffContext* reader, int32_t id, HeldChunks& held) {
    switch (id) {
    case kChunkGridFont:
        return ReadHeldFont(reader, held);
    case kChunkGridHeader:
        return ReadHeldHeader(reader, held);
    case kChunkGridFormat: {
        if (held.format) return kIffOk;
        std::unique_ptr<VGridFormat> format(new VGridFormat);
        if (!format) return kChunkNoMemory;
        const int32_t err = format->ReadChunk(reader);
        // A part is held only when it was read completely. On an error the local pointer frees it,
        // and ReadColumnGroups stops.
        if (err == kIffOk) held.format = std::move(format);
        return err;
    }
    case kChunkGridColors: {
        if (held.colors) return kIffOk;
        std::unique_ptr<VGridColor> colors(new VGridColor);
        if (!colors) return kChunkNoMemory;
        PackedColor first, second;
        const int32_t err = ReadColorsChunk(reader, &first, &second);
        if (err != kIffOk) return err;
        colors->SetColors(first, second);
        held.colors = std::move(colors);
        return kIffOk;
    }
    case int32_t(kGridVarDataTag): {
        if (held.source) return kIffOk;
        std::unique_ptr<VGridVarData> source(new VGridVarData);
        if (!source) return kChunkNoMemory;
        const int32_t err = source->ReadChunk(reader);
        if (err == kIffOk) held.source = std::move(source);
        return err;
    }
    case kChunkGridColumn:
        // Ends the group: the new column takes what is held, and the slots are empty for the next
        // one.
        return ReadGroupColumn(reader, held);
    default:
        return kIffOk;
    }
}

int32_t VGridView::ReadHeldFont(IffContext* reader, HeldChunks& held) {
    if (held.font) return kIffOk;
    std::unique_ptr<VGridFont> font(new VGridFont);
    if (!font) return kChunkNoMemory;
    const int32_t err = font->ReadChunk(reader);
    if (err == kIffOk) held.font = std::move(font);
    return err;
}

int32_t VGridView::ReadHeldHeader(IffContext* reader, HeldChunks& held) {
    if (held.header) return kIffOk;
    // The column does not exist yet, so the header starts without one. ReadGroupColumn fills the
    // link in later.
    std::unique_ptr<VGridHeader> header(new VGridHeader(nullptr, nullptr));
    if (!header) return kChunkNoMemory;
    const int32_t err = header->ReadChunk(reader);
    if (err != kIffOk) return err;
    if (held.font) {
        if (!header->font) header->font = new VGridFont;
        if (!header->font) return kChunkNoMemory;
        header->font->Merge(*held.font, kGridFontAll);
        // Emptying the slot makes room for the column's own font. For the sequence font, header,
        // font, column, the second font would otherwise be skipped and the column would get the
        // header's.
        held.font.reset();
    }
    held.header = std::move(header);
    return kIffOk;
}

int32_t VGridView::ReadGroupColumn(IffContext* reader, HeldChunks& held) {
    std::unique_ptr<VGridColumn> record(new VGridColumn(0));
    if (!record) return kChunkNoMemory;
    const int32_t err = record->ReadChunk(reader);
    if (err != kIffOk) return err;
    if (held.font) {
        record->SetFont(*held.font, kGridFontAll);
        // SetFont returns nothing that is tested here, so a font still missing afterwards is taken
        // as a refused allocation. The format below is handled the same way.
        if (!record->GetFont()) return kChunkNoMemory;
        held.font.reset();
    }
    if (held.format) {
        record->SetFormat(*held.format, kGridFormatAll);
        if (!record->GetFormat()) return kChunkNoMemory;
        held.format.reset();
    }
    if (held.colors) {
        PackedColor first, second;
        held.colors->GetColors(&first, &second);
        // The colours are a member of the record, so the two values are copied and the held object
        // is freed, whereas the data source is handed over as it is.
        record->colors.SetColors(first, second);
        held.colors.reset();
    }
    if (held.source) record->SetDataSource(held.source.release());
    // A header goes to this column only; a group without one gets its own.
    VGridHeader* header =
        held.header ? held.header.release() : new VGridHeader(record.get(), nullptr);
    if (!header) return kChunkNoMemory;
    // Needed for a header read from a chunk, which was made without a column. It is set before the
    // record takes the header over.
    header->column = record.get();
    record->SetHeader(header);
    // The record is handed over complete, with font, format, colours, source and header in place.
    // If the list refuses it, the unique_ptr still owns it and frees it.
    if (!AppendLoadedColumn(record.get())) return kChunkNoMemory;
    record.release();
    return kIffOk;
}
