/*
 * Writes a form definition as an IFF stream into a handle and reads one back into layout objects.
 * The writer puts the form-level chunks first, then page by page the objects and a page chunk that
 * closes the page. The reader dispatches chunk by chunk, keeps the running font, drawing state,
 * extras and groups in FormReadState, and passes pages, objects and value lists to the state's
 * sink. The page count chunk has to come before the first object or page chunk. The counters for
 * default names are process-wide and serve the writer when its caller passes none.
 */
#include "forms/definitions/FormStream.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>

#include <bit>
#include <cstring>
#include <iterator>
#include <vector>

#include "dbfiles/PseudoResources.h"
#include "drawing/quickdraw/StyleSheets.h"
#include "forms/definitions/DrawingObjects.h"
#include "forms/definitions/EditableObjects.h"
#include "forms/definitions/GroupObjects.h"
#include "forms/definitions/LayoutObject.h"
#include "forms/definitions/PictureObjects.h"
#include "forms/definitions/TextObjects.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/windows/PaletteColors.h"
#include "toolbox/core/ExtendedReals.h"
#include "toolbox/core/ProcessWideState.h"
#include "toolbox/core/VString.h"

// --- process-wide names ---

namespace {

// The start state is the one the member initializers give, and ResetLayoutObjectNames returns to
// it by assigning a fresh value. A new member therefore needs an initializer here and a test in
// AreLayoutObjectNamesAtStart.
struct LayoutObjectNames {
    int32_t counters[kNameCounterCount] = {};
    int32_t variableNumber = 0;
    bool haveBase = false;
    Str255 base = {0};
};
LayoutObjectNames gNames;

bool AreLayoutObjectNamesAtStart() {
    for (int32_t counter : gNames.counters)
        if (counter != 0) return false;
    return gNames.variableNumber == 0 && !gNames.haveBase && gNames.base[0] == 0;
}

constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kLayoutObjectNames, "layout object names",
     [](const ProcessWideStart&) { ResetLayoutObjectNames(); }, [] { ResetLayoutObjectNames(); },
     [] { ResetLayoutObjectNames(); }, AreLayoutObjectNamesAtStart},
};

} // namespace

int32_t* ProcessNameCounters() {
    // This is the live array of kNameCounterCount entries, not a copy, so a change made through
    // the pointer is what the next WriteFormDefinition without counters of its own stores.
    return gNames.counters;
}

int32_t NextDefaultVariableNumber() {
    // Incremented before it is answered, so the first number after a reset is 1.
    return ++gNames.variableNumber;
}

void DefaultVariableNameBase(uint8_t* out) {
    // The string is fetched at the first use and kept until the next reset. The separate flag lets
    // an empty string count as loaded too, so it is not fetched again.
    if (!gNames.haveBase) {
        GetIndString(gNames.base, kVariableNameList, kVariableNameItem);
        gNames.haveBase = true;
    }
    // Just the length byte and the characters in use are copied, so out needs room for up to 256
    // bytes and what follows the text stays as it was.
    std::memcpy(out, gNames.base, size_t(gNames.base[0]) + 1);
}

void ResetLayoutObjectNames() {
    gNames = LayoutObjectNames{};
}

void RegisterLayoutObjectNamesState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}

// --- properties and state ---

FormProperties::FormProperties() {
    Str255 format;
    GetIndString(format, kLayerNameList, kLayerNameItem);
    for (int32_t i = 0; i < kFormLayerCount; ++i) {
        layerFlag1[i] = layerFlag2[i] = 1;
        char digits[4];
        // Handles the numbers 1 to 10: i = 8 gives the single digit 9, i = 9 gives n = 2 and the
        // characters 1 and 0. A layer count above 10 would need a general conversion here.
        const int n = i + 1 < 10 ? 1 : 2;
        digits[0] = char(n == 1 ? '0' + (i + 1) : '1');
        digits[1] = '0';
        Str255 number = {uint8_t(n)};
        std::memcpy(number + 1, digits, size_t(n));
        Str255 layerName;
        ReplaceCaretPlaceholder(layerName, format, number);
        CopyPString(layerNames[i], layerName, kLayerNameLength);
    }
}

FormReadState::~FormReadState() {
    // Extras that were read but taken by no object still belong to the state and are released with
    // it.
    if (pendingExtras) DisposeHandle(pendingExtras);
}

// Passes the ownership to the caller. Clearing the field keeps the destructor and the next extras
// chunk from disposing a block that is now someone else's.
Handle FormReadState::TakePendingExtras() {
    Handle h = pendingExtras;
    pendingExtras = nullptr;
    return h;
}

// --- writing ---

int32_t WriteFontChunk(bool force, int16_t font, int16_t size, int16_t face, int16_t justification,
                       int16_t styleSheet, FormWriter* writer) {
    FontState& cur = writer->font;
    // The font number and size count as a change just when no style sheet is set. Under an
    // unchanged style sheet, a new font number with the same face and justification writes no
    // chunk.
    const bool differs =
        styleSheet != cur.styleSheet || face != cur.face || justification != cur.justification ||
        (styleSheet == kNoStyleSheet && (font != cur.fontNumber || size != cur.size));
    if (!force && !differs) return kIffOk;
    // Without a style sheet the line height is carried over from the running state; with one it
    // comes from the style sheet.
    FontState next = {font, size, justification, face, styleSheet, cur.lineHeight};
    if (styleSheet != kNoStyleSheet) next.lineHeight = GetStyleSheetLineHeight(styleSheet);
    uint8_t b[kFontChunkSize];
    const int16_t words[6] = {next.fontNumber, next.size,       next.justification,
                              next.face,       next.styleSheet, next.lineHeight};
    for (int i = 0; i < 6; ++i)
        Store16BE(b + 2 * i, uint16_t(words[i]));
    const int32_t err = IffWriteChunk(writer->context, kChunkFont, kFontChunkSize, b);
    // The running state moves on after a successful write. If it moved on a failure too, later
    // comparisons would be made with a font the stream does not hold.
    if (err == kIffOk) cur = next;
    return err;
}

int32_t WriteDrawChunk(bool force, const DrawState& state, FormWriter* writer) {
    // Compared as a whole with the state written last, so a run of objects drawn alike shares one
    // chunk.
    if (!force && state == writer->draw) return kIffOk;
    uint8_t b[kDrawChunkSize] = {};
    state.Store(b);
    const int32_t err = IffWriteChunk(writer->context, kChunkDraw, kDrawChunkSize, b);
    if (err == kIffOk) writer->draw = state;
    return err;
}

namespace {

int32_t WriteLayers(IffContext* c, const FormProperties& p) {
    // The chunk is opened with an unknown size, which is settled when it is popped. Each write is
    // skipped once err is set, so the first failure is the one returned.
    int32_t err = IffPushChunk(c, kChunkLayers, kIffUnknownSize);
    if (err == kIffOk) err = Write16(c, kFormLayerCount);
    if (err == kIffOk) err = WriteU8(c, p.currentLayer);
    for (int32_t i = 0; i < kFormLayerCount && err == kIffOk; ++i) {
        const uint8_t flags[2] = {p.layerFlag1[i], p.layerFlag2[i]};
        err = IffWriteChunkBytes(c, flags, 2);
        if (err == kIffOk) err = WritePString(c, p.layerNames[i], kLayerNameLength);
    }
    if (err == kIffOk) err = IffPopChunk(c);
    return err;
}

int32_t WriteFlags(IffContext* c, const FormProperties& p) {
    int32_t err = IffPushChunk(c, kChunkFlags, kIffUnknownSize);
    if (err == kIffOk) err = WriteU8(c, p.customEntryOrder);
    // The first mask word is stored here and again in the full mask near the end. ReadFlagsChunk
    // starts with this one and replaces it when the chunk reaches as far as the full mask.
    if (err == kIffOk) err = Write32(c, int32_t(p.eventMask.words[0]));
    const int16_t sizes[6] = {p.minimumWidth,  p.maximumWidth,   p.minimumHeight,
                              p.maximumHeight, p.horizontalSize, p.verticalSize};
    for (int16_t v : sizes)
        if (err == kIffOk) err = Write16(c, v);
    // Two flags are folded into one byte: 0 for no automatic size, 1 for automatic, 2 for
    // automatic with the size option. A size option set without automatic size is stored as 0 and
    // so does not survive.
    const uint8_t mode = p.automaticSize ? (p.sizeOption ? 2 : 1) : 0;
    const uint8_t modeAndFixed[3] = {mode, p.fixedWidth, p.fixedHeight};
    if (err == kIffOk) err = IffWriteChunkBytes(c, modeAndFixed, 3);
    if (err == kIffOk) err = WritePString(c, p.sizeReferenceName, 31);
    if (err == kIffOk) err = WritePString(c, p.formObjectName, 31);
    if (err == kIffOk) err = Write32(c, p.look);
    if (err == kIffOk) err = Write16(c, p.inheritedTable);
    if (err == kIffOk) err = WritePString(c, p.inheritedFormName, 31);
    // The byte length of the mask that follows: two words of 4 bytes. The reader uses it to skip
    // what it does not keep, so it has to change with the number of words written.
    if (err == kIffOk) err = Write32(c, 8);
    if (err == kIffOk) err = Write32(c, int32_t(p.eventMask.words[0]));
    if (err == kIffOk) err = Write32(c, int32_t(p.eventMask.words[1]));
    if (err == kIffOk) err = WriteU8(c, p.optionByte);
    if (err == kIffOk) err = IffPopChunk(c);
    return err;
}

int32_t WriteStream(IffContext* top, const DesignPages& pages, const FormProperties& p,
                    const int32_t* counters) {
    IffContext layout;
    int32_t err = IffStartGroup(top, kIffForm, kIffUnknownSize, kChunkLayout, &layout);
    if (err != kIffOk) return err;
    FormWriter writer;
    writer.context = &layout;
    // One buffer serves the version, editor values, name counters, page count and page numbers in
    // turn, so it has to hold the largest of them. Each IffWriteChunk call comes before the next
    // fill.
    uint8_t b[kNameCountersSize];
    Store16BE(b, uint16_t(kStreamVersion));
    Store32BE(b + 2, uint32_t(p.formStamp));
    err = IffWriteChunk(&layout, kChunkVersion, 6, b);
    const int16_t editor[6] = {p.editorValueA,    p.editorValueB,    p.editorValueC[0],
                               p.editorValueC[1], p.editorValueC[2], p.editorValueC[3]};
    for (int i = 0; i < 6; ++i)
        Store16BE(b + 2 * i, uint16_t(editor[i]));
    if (err == kIffOk) err = IffWriteChunk(&layout, kChunkEditorValues, 12, b);
    if (err == kIffOk) err = WriteLayers(&layout, p);
    for (int i = 0; i < kNameCounterCount; ++i)
        Store32BE(b + 4 * i, uint32_t(counters[i]));
    if (err == kIffOk) err = IffWriteChunk(&layout, kChunkNameCounters, kNameCountersSize, b);
    // Draw and font are forced here, so the stream itself carries the starting state. Later
    // unforced calls compare with it, and an object that equals it would otherwise write nothing
    // for the reader to go by.
    if (err == kIffOk) err = WriteDrawChunk(true, DrawState{}, &writer);
    if (err == kIffOk)
        err = WriteFontChunk(true, kDefaultFormFont, kDefaultFormFontSize, 0, 0, kNoStyleSheet,
                             &writer);
    if (err == kIffOk) err = WriteFlags(&layout, p);
    const int16_t lastPage = int16_t(pages.count);
    Store16BE(b, uint16_t(lastPage));
    if (err == kIffOk) err = IffWriteChunk(&layout, kChunkPageCount, 2, b);
    // The count is the number of the last page and page 0 comes on top of it: a count of 2 writes
    // pages 0, 1 and 2. A null page array gets this far just with a count of 0, and then page 0 is
    // written without objects.
    for (int16_t page = 0; page <= lastPage && err == kIffOk; ++page) {
        for (LayoutObject* o = pages.pages ? pages.pages[page].first : nullptr; o && err == kIffOk;
             o = o->next) {
            err = o->WriteChunk(&writer);
            // The themes have to follow their object directly, because the reader gives a themes
            // chunk to the last object it kept.
            if (err == kIffOk) err = WriteThemesChunk(o->themes, &writer);
        }
        Store16BE(b, uint16_t(page));
        if (err == kIffOk) err = IffWriteChunk(&layout, kChunkPage, 2, b);
    }
    if (err == kIffOk) err = IffCloseGroupWriter(&layout);
    return err;
}

} // namespace

bool WriteFormDefinition(Handle out, const DesignPages& pages, const FormProperties& properties,
                         const int32_t* counters) {
    if (!out) return false;
    // The handle is emptied before anything else, so its former contents are gone even when the
    // writing fails later.
    SetHandleSize(out, 0);
    if (MemError() != noErr) return false;
    IffStream* stream = IffOpenHandleStream(out, 0);
    if (!stream) return false;
    IffContext top;
    int32_t err = IffOpenWriter(stream, &top, kIffUnknownSize);
    // A negative count, or a count above 0 without a page array, is refused as kIffMisuse before
    // the layout group is started.
    if (err == kIffOk && pages.count >= 0 && (pages.count == 0 || pages.pages))
        err = WriteStream(&top, pages, properties, counters ? counters : ProcessNameCounters());
    else if (err == kIffOk)
        err = kIffMisuse;
    IffCloseStream(stream);
    return err == kIffOk;
}

// --- text fields ---

int32_t WriteChunkUniString(IffContext* writer, const VString& string) {
    const int32_t length = string.GetLength();
    // The length comes first, then length + 1 units with a closing zero: a string of 3 units takes
    // 4 + 8 bytes. An empty string is the length alone, and the reader stops there as well.
    int32_t err = Write32(writer, length);
    if (err != kIffOk || length <= 0) return err;
    std::vector<UniChar> units(size_t(length) + 2, 0);
    string.ToUniPString(units.data(), length);
    std::vector<uint8_t> bytes(size_t(length + 1) * 2, 0);
    // The first unit holds the number of units delivered. Should it be below the length, the
    // remaining places stay zero and the byte count still matches the length already written.
    const int32_t n = units[0] < length ? units[0] : length;
    for (int32_t i = 0; i < n; ++i)
        Store16BE(bytes.data() + 2 * i, units[size_t(i) + 1]);
    return IffWriteChunkBytes(writer, bytes.data(), int32_t(bytes.size()));
}

int32_t ReadChunkUniString(IffContext* reader, VString* string) {
    // The string is emptied first, so each error return leaves it empty and not with its former
    // text.
    const UniChar none[1] = {0};
    string->FromUniCString(none);
    int32_t length = 0;
    int32_t err = ReadLong(reader, &length);
    if (err != kIffOk || length <= 0) return err;
    // Checked in 64 bits and before the buffer is allocated. A length of 2147483647 needs
    // 4294967296 bytes, which would overflow 32 bits and could pass for a small number.
    if ((int64_t(length) + 1) * 2 > ChunkBytesLeft(reader)) return kIffPastTheChunk;
    std::vector<uint8_t> bytes(size_t(length + 1) * 2);
    err = IffReadChunkWords(reader, bytes.data(), int32_t(bytes.size()));
    if (err != kIffOk) return err;
    // The one extra unit stays zero and ends the string for FromUniCString, whatever the stored
    // closing unit holds.
    std::vector<UniChar> units(size_t(length) + 1, 0);
    for (int32_t i = 0; i < length; ++i)
        units[size_t(i)] = LoadU16BE(bytes.data() + 2 * i);
    string->FromUniCString(units.data());
    return kIffOk;
}

// --- form-level chunks ---

int32_t ReadDrawChunk(FormReadState* state, IffContext* reader) {
    const int32_t size = reader->chunkSize;
    // The fields are read into a copy that replaces the state at the end, so a chunk that breaks
    // off leaves the former drawing state whole.
    DrawState d = state->draw;
    int32_t err = IffReadChunkBytes(reader, d.fillPattern, 8);
    if (err == kIffOk) err = IffReadChunkBytes(reader, d.framePattern, 8);
    if (err == kIffOk) err = ReadWord(reader, &d.penWidth);
    if (err == kIffOk) err = ReadWord(reader, &d.penHeight);
    if (err != kIffOk) return err;
    uint8_t flags[3];
    // The chunk size tells the two layouts apart: one holds two 32-bit colours, the other two
    // 16-bit palette indexes in their place. Any size other than kDrawChunkSize is read as the
    // palette layout, and the indexes are turned into colours at once.
    if (size == kDrawChunkSize) {
        int32_t fore = 0, back = 0;
        err = ReadLong(reader, &fore);
        if (err == kIffOk) err = ReadLong(reader, &back);
        if (err == kIffOk) err = IffReadChunkBytes(reader, flags, 3);
        if (err != kIffOk) return err;
        d.foreColor = StoredColor(fore);
        d.backColor = StoredColor(back);
    } else {
        int16_t foreIndex = 0, backIndex = 0;
        err = ReadWord(reader, &foreIndex);
        if (err == kIffOk) err = ReadWord(reader, &backIndex);
        if (err == kIffOk) err = IffReadChunkBytes(reader, flags, 3);
        if (err != kIffOk) return err;
        int32_t fore = 0, back = 0;
        GetPaletteColorPair(foreIndex, backIndex, &fore, &back);
        d.foreColor = StoredColor(fore);
        d.backColor = StoredColor(back);
    }
    d.filled = flags[0];
    d.hasFrame = flags[1];
    d.fineLine = flags[2];
    state->draw = d;
    return kIffOk;
}

int32_t ReadExtrasChunk(FormReadState* state, IffContext* reader) {
    Handle block = NewHandleClear(kExtrasBlockSize);
    if (!block) return gLastError != 0 ? gLastError : MemError();
    // The extras are put together in this zeroed local block and copied into the handle in one
    // step at the end. No pointer into the handle is held during the reads, and a failure just
    // disposes it.
    uint8_t b[kExtrasBlockSize] = {};
    int32_t err = IffReadChunkBytes(reader, b, 10);
    // Each limit takes 12 bytes in the stream, 2 for its kind and 10 for its value. The second
    // byte of the kind is cleared, and the first decides how the value is converted.
    for (int32_t kindAt : {kExtrasMinimumKind, kExtrasMaximumKind}) {
        if (err != kIffOk) break;
        err = IffReadChunkBytes(reader, b + kindAt, 2);
        uint8_t value[10];
        if (err == kIffOk) err = IffReadChunkBytes(reader, value, 10);
        if (err != kIffOk) break;
        const uint8_t kind = b[kindAt];
        b[kindAt + 1] = 0;
        uint8_t* out = b + kindAt + 2;
        // A number comes as a 10-byte extended real and is kept as an 8-byte double, most
        // significant byte first. The last 2 bytes of its slot stay zero.
        if (kind == kLimitNumber || kind == kLimitNumberAlt) {
            extended80 x;
            std::memcpy(x.bytes, value, 10);
            double d = 0;
            X80ToDouble(&x, &d);
            Store64BE(out, std::bit_cast<uint64_t>(d));
        } else if (kind == kLimitDate) {
            // The first three words are decoded one by one with the reader, and the last 4 bytes
            // are taken as they come. Other kinds are copied unconverted.
            for (int i = 0; i < 3; ++i)
                Store16BE(out + 2 * i, uint16_t(DecodeWord(reader, value + 2 * i)));
            std::memcpy(out + 6, value + 6, 4);
        } else {
            std::memcpy(out, value, 10);
        }
    }
    if (err == kIffOk) err = IffReadChunkBytes(reader, b + kExtrasEnterable, 2);
    if (err == kIffOk) err = ReadPString(reader, b + kExtrasDefaultValue, 31);
    if (err == kIffOk) err = ReadPString(reader, b + kExtrasEntryFilter, 255);
    // The tail is optional. One or two bytes are read and the first is kept; a chunk that ends
    // before it leaves the field 0.
    if (err == kIffOk && ChunkBytesLeft(reader) > 0) {
        uint8_t tail[2] = {0, 0};
        err = IffReadChunkBytes(reader, tail, ChunkBytesLeft(reader) >= 2 ? 2 : 1);
        if (err == kIffOk) b[kExtrasByte69] = tail[0];
    }
    if (err != kIffOk) {
        DisposeHandle(block);
        return err;
    }
    std::memcpy(*block, b, kExtrasBlockSize);
    // An earlier block that no object has taken is replaced, and it has to be disposed here since
    // the state holds the one reference to it.
    if (state->pendingExtras) DisposeHandle(state->pendingExtras);
    state->pendingExtras = block;
    return kIffOk;
}

int32_t ReadFormLayers(FormProperties* p, IffContext* reader) {
    int16_t count = 0;
    int32_t err = ReadWord(reader, &count);
    if (err == kIffOk) err = ReadU8(reader, &p->currentLayer);
    if (err != kIffOk) return err;
    // A layer number outside the arrays falls back to 0, so the value can be used as an index into
    // the flags and names.
    if (p->currentLayer >= kFormLayerCount) p->currentLayer = 0;
    for (int32_t i = 0; i < kFormLayerCount && err == kIffOk; ++i) {
        err = ReadU8(reader, &p->layerFlag1[i]);
        if (err == kIffOk) err = ReadU8(reader, &p->layerFlag2[i]);
        if (err == kIffOk) err = ReadPString(reader, p->layerNames[i], kLayerNameLength);
    }
    return err;
}

int32_t ReadFontChunk(FormReadState* state, IffContext* reader) {
    uint8_t b[kFontChunkSize] = {};
    int32_t err = IffReadChunkWords(reader, b, kOldFontChunkSize);
    if (err != kIffOk) return err;
    FontState f = state->font;
    f.fontNumber = LoadS16BE(b);
    f.size = LoadS16BE(b + 2);
    f.justification = LoadS16BE(b + 4);
    f.face = LoadS16BE(b + 6);
    // A short chunk names no style sheet and keeps the running line height. The two optional words
    // are read one after the other, and the state changes once everything has been read.
    f.styleSheet = kNoStyleSheet;
    if (ChunkBytesLeft(reader) >= 2) {
        err = ReadWord(reader, &f.styleSheet);
        if (err == kIffOk && ChunkBytesLeft(reader) >= 2) err = ReadWord(reader, &f.lineHeight);
        if (err != kIffOk) return err;
    }
    state->font = f;
    return kIffOk;
}

int32_t ReadFlagsChunk(FormReadState* state, IffContext* reader) {
    FormProperties& p = state->properties;
    int32_t word0 = 0;
    int32_t err = ReadU8(reader, &p.customEntryOrder);
    if (err == kIffOk) err = ReadLong(reader, &word0);
    if (err != kIffOk) return err;
    // From here to the option byte come the values for a chunk that ends early. They are set
    // before the first place where the reading may stop, so nothing from an earlier form remains
    // in them.
    p.eventMask = {{uint32_t(word0), 0}};
    p.look = 0;
    p.inheritedTable = 0;
    p.inheritedFormName[0] = 0;
    p.optionByte = 0;
    auto finish = [&] {
        // For a version below 2 the mask is limited to the default events. The version chunk
        // therefore has to be read before this one, which is the order WriteStream keeps.
        if (state->version < 2) {
            p.eventMask.words[0] &= kDefaultFormEventMask.words[0];
            p.eventMask.words[1] &= kDefaultFormEventMask.words[1];
        }
        return kIffOk;
    };
    if (ChunkBytesLeft(reader) == 0) {
        // A chunk without sizes gives a form between this minimum and unbounded, with automatic
        // size off. At runtime the minimum is kRuntimeDefaultMinimum, otherwise 0.
        const int16_t low = state->runtime ? kRuntimeDefaultMinimum : 0;
        p.minimumWidth = low;
        p.maximumWidth = kUnboundedSize;
        p.minimumHeight = low;
        p.maximumHeight = kUnboundedSize;
        p.horizontalSize = low;
        p.verticalSize = low;
        p.fixedWidth = p.fixedHeight = p.automaticSize = p.sizeOption = 0;
        p.sizeReferenceName[0] = p.formObjectName[0] = 0;
        return finish();
    }
    int16_t sizes[6] = {};
    for (int16_t& v : sizes)
        if (err == kIffOk) err = ReadWord(reader, &v);
    uint8_t mode = 0;
    if (err == kIffOk) err = ReadU8(reader, &mode);
    if (err == kIffOk) err = ReadU8(reader, &p.fixedWidth);
    if (err == kIffOk) err = ReadU8(reader, &p.fixedHeight);
    if (err != kIffOk) return err;
    p.minimumWidth = sizes[0];
    p.maximumWidth = sizes[1];
    p.minimumHeight = sizes[2];
    p.maximumHeight = sizes[3];
    p.horizontalSize = sizes[4];
    p.verticalSize = sizes[5];
    // The reverse of the byte WriteFlags builds. Mode 0 also forces both fixed flags to 1,
    // whatever was stored for them; modes 1 and 2 keep the stored flags.
    if (mode == 0) {
        p.automaticSize = p.sizeOption = 0;
        p.fixedWidth = p.fixedHeight = 1;
    } else if (mode == 1) {
        p.automaticSize = 1;
        p.sizeOption = 0;
    } else if (mode == 2) {
        p.automaticSize = p.sizeOption = 1;
    }
    uint8_t n = 0;
    err = ReadU8(reader, &n);
    if (err != kIffOk) return err;
    // A name length above 31 ends the reading without an error: the sizes already read are kept
    // and the fields after them hold their defaults. A length up to 31 that exceeds the rest of
    // the chunk is an error instead.
    if (n > 31) {
        p.sizeReferenceName[0] = 0;
        if (state->runtime) p.formObjectName[0] = 0;
        return finish();
    }
    if (n > ChunkBytesLeft(reader)) return kIffPastTheChunk;
    err = IffReadChunkBytes(reader, p.sizeReferenceName + 1, n);
    if (err != kIffOk) return err;
    p.sizeReferenceName[0] = n;
    if (ChunkBytesLeft(reader) == 0) return finish();
    err = ReadPString(reader, p.formObjectName, 31);
    if (err != kIffOk || ChunkBytesLeft(reader) == 0) return err != kIffOk ? err : finish();
    int32_t look = 0;
    err = ReadLong(reader, &look);
    if (err != kIffOk) return err;
    // The look is stored in 32 bits but kept in 16, so the upper half is dropped.
    p.look = int16_t(look & 0xFFFF);
    if (ChunkBytesLeft(reader) == 0) return finish();
    err = ReadWord(reader, &p.inheritedTable);
    if (err == kIffOk) err = ReadPString(reader, p.inheritedFormName, 31);
    if (err != kIffOk || ChunkBytesLeft(reader) == 0) return err != kIffOk ? err : finish();
    int32_t length = 0;
    err = ReadLong(reader, &length);
    if (err != kIffOk) return err;
    if (length < 0) length = 0;
    // At most 8 bytes are kept. A length of 12 keeps 8 and skips 4; a length of 6 reads one long
    // and 2 single bytes and leaves the last 2 at zero. The skip puts the reader on the option
    // byte in both cases.
    const int32_t kept = length < 8 ? length : 8;
    uint8_t mask[8] = {};
    err = IffReadChunkLongs(reader, mask, kept & ~3);
    if (err == kIffOk && (kept & 3)) err = IffReadChunkBytes(reader, mask + (kept & ~3), kept & 3);
    if (err == kIffOk) err = SkipChunkBytes(reader, length - kept);
    if (err != kIffOk) return err;
    p.eventMask = {{LoadU32BE(mask), LoadU32BE(mask + 4)}};
    if (ChunkBytesLeft(reader) > 0) err = ReadU8(reader, &p.optionByte);
    if (err != kIffOk) return err;
    return finish();
}

namespace {

int32_t ReadVersionChunk(FormReadState* state, IffContext* reader) {
    int32_t err = ReadWord(reader, &state->version);
    // The stamp is optional: a chunk with the version word alone leaves formStamp as it was.
    if (err == kIffOk && ChunkBytesLeft(reader) >= 4)
        err = ReadLong(reader, &state->properties.formStamp);
    return err;
}

int32_t ReadEditorValues(FormReadState* state, IffContext* reader) {
    FormProperties& p = state->properties;
    int16_t* const fields[6] = {&p.editorValueA,    &p.editorValueB,    &p.editorValueC[0],
                                &p.editorValueC[1], &p.editorValueC[2], &p.editorValueC[3]};
    int32_t err = kIffOk;
    for (int16_t* f : fields)
        if (err == kIffOk) err = ReadWord(reader, f);
    return err;
}

int32_t ReadNameCounters(FormReadState* state, IffContext* reader) {
    // Limited to the buffer and rounded down to whole counters: a chunk of 10 bytes gives n = 8
    // and fills two counters. The others keep their values.
    int32_t n = reader->chunkSize < kNameCountersSize ? reader->chunkSize : kNameCountersSize;
    n &= ~3;
    uint8_t b[kNameCountersSize];
    const int32_t err = IffReadChunkLongs(reader, b, n);
    if (err != kIffOk) return err;
    for (int32_t i = 0; i < n / 4; ++i)
        state->nameCounters[i] = LoadS32BE(b + 4 * i);
    return kIffOk;
}

int32_t ReadValueList(FormReadState* state, IffContext* reader) {
    const int32_t size = reader->chunkSize;
    Handle list = NewHandle(size);
    if (!list) return MemError();
    int32_t err = IffReadChunkBytes(reader, *list, size);
    if (err != kIffOk) {
        DisposeHandle(list);
        return err;
    }
    auto* p = reinterpret_cast<uint8_t*>(*list);
    // A list whose tag arrives byte-reversed gets its tag and the 2 bytes after it turned round;
    // the rest goes on unchanged. The size tests keep short lists from being read past their end.
    if (size >= 4 && LoadU32BE(p) == kStringListTagReversed) {
        Store32BE(p, kStringListTag);
        if (size >= 6) std::swap(p[4], p[5]);
    }
    // After this call the list is no longer touched here; the handle is disposed above just when
    // reading it failed.
    return state->sink->AddValueList(list);
}

int32_t ReadObject(FormReadState* state, IffContext* reader, int32_t id) {
    // An object ahead of the page count has no page to go to.
    if (!state->havePages) return state->runtime ? kObjectNotMade : kIffMalformed;
    LayoutObject* object = NewLayoutObjectForChunk(id, state->owner);
    // Only object chunks come here: an object that is not made is one memory could not hold.
    if (!object) return memFullErr;
    const int32_t err = object->ReadChunk(state, reader);
    if (err != kIffOk) {
        delete object;
        // A negative code ends the stream. A positive one costs just this object: it is deleted,
        // kIffOk is returned and the reading goes on with the next chunk.
        return err < 0 ? err : kIffOk;
    }
    object->UpgradeFromVersion(state->version);
    // Asked before the object is handed over, because a sink that does not keep objects may have
    // disposed it by the time AddObject returns.
    const bool isGroup = object->IsGroup();
    const int32_t result = state->sink->AddObject(object, state->currentGroup);
    // The sink took the object; only one it keeps and accepted is reached again.
    const bool kept = result == kIffOk && state->sink->KeepsObjects();
    state->lastObject = kept ? object : nullptr;
    // Remembered for the object group that may follow: ReadFormGroup gives the members of that
    // group to this object.
    if (isGroup) state->lastGroup = kept ? static_cast<GroupObject*>(object) : nullptr;
    return result;
}

int32_t ReadChunkOfForm(FormReadState* state, IffContext* reader, int32_t id) {
    switch (id) {
    case kChunkVersion:
        return ReadVersionChunk(state, reader);
    case kChunkEditorValues:
        return ReadEditorValues(state, reader);
    case kChunkLayers:
        return ReadFormLayers(&state->properties, reader);
    case kChunkNameCounters:
        return ReadNameCounters(state, reader);
    case kChunkDraw:
        return ReadDrawChunk(state, reader);
    case kChunkFont:
        return ReadFontChunk(state, reader);
    case kChunkFlags:
        return ReadFlagsChunk(state, reader);
    case kChunkExtras:
        return ReadExtrasChunk(state, reader);
    case kChunkPageCount: {
        int16_t lastPage = 0;
        int32_t err = ReadWord(reader, &lastPage);
        if (err != kIffOk) return err;
        // The number is that of the last page, so 0 is a valid form with page 0 alone and a
        // negative one is refused.
        if (lastPage < 0) return kIffMalformed;
        state->havePages = true;
        return state->sink->BeginPages(lastPage);
    }
    case kChunkPage:
        if (!state->havePages) return kIffMalformed;
        return state->sink->EndPage();
    case kChunkValueList:
        return ReadValueList(state, reader);
    case kChunkThemes:
        // A themes chunk belongs to the object before it. When none was kept, the chunk is passed
        // over without an error.
        if (state->lastObject) return ReadThemesChunk(&state->lastObject->themes, state, reader);
        return kIffOk;
    case kChunkMethod:
        return state->sink->ReadMethodChunk(state, reader);
    default:
        if (IsObjectChunk(id)) return ReadObject(state, reader, id);
        return kIffOk; // unknown chunks and 'FON#' are passed over
    }
}

int32_t ReadListGroup(IffContext* context) {
    // Continues with the frame the context already has, so groups inside a list come back to the
    // same handlers.
    return IffReadListOrCat(context, context->frame);
}

const IffClientFrame kFrame = {ReadListGroup, nullptr, ReadFormGroup, nullptr};

} // namespace

// Reads one group and calls itself for the groups nested in it. The subtype decides which group
// object receives the members; subtypes not handled here are passed over as a success.
int32_t ReadFormGroup(IffContext* parent) {
    auto* state = static_cast<FormReadState*>(parent->client);
    GroupObject* group = nullptr;
    if (parent->subtype == kChunkObjectGroup) {
        // A sink that keeps no objects gets the members in the chain, after their group.
        group = state->lastGroup;
        if (!group && state->sink->KeepsObjects()) return kIffOk; // members of no group
    } else if (parent->subtype == kChunkObjectSet && state->sink->ReadsObjectSets()) {
        // An object set makes no group of its own: its objects join the group that is being filled
        // already.
        group = state->currentGroup;
    } else if (parent->subtype != kChunkLayout) {
        return kIffOk;
    }
    // The limit bounds the recursion that nested groups in the stream cause. It is tested before
    // the child is opened, so there is nothing to undo on this return.
    if (state->groupDepth >= kStreamGroupNestingLimit) return kIffMalformed;
    const bool objectGroup = parent->subtype == kChunkObjectGroup;
    IffContext child;
    int32_t result = IffOpenGroupReader(parent, &child);
    if (result != kIffOk) return result;
    ++state->groupDepth;
    if (objectGroup) result = state->sink->BeginObjectGroup();
    // Both are restored after the loop, so objects that follow a nested group go to the outer
    // group again. The last group starts as null inside, so that an object group nested here finds
    // a group read at its own level and not one from outside.
    GroupObject* const savedCurrent = state->currentGroup;
    GroupObject* const savedLast = state->lastGroup;
    state->currentGroup = group;
    state->lastGroup = nullptr;
    while (result >= 0) {
        const int32_t id = IffReadChunkHeader(&child);
        if (id < 0) {
            // The end of the group is the normal way out and becomes kIffOk; other negative ids
            // are errors and go to the caller.
            result = id == kIffEndOfGroup ? kIffOk : id;
            break;
        }
        if (id == kIffForm)
            result = ReadFormGroup(&child);
        else if (id == kIffList)
            result = IffReadListOrCat(&child, &kFrame);
        else if (id == kIffCat || id == kIffProp)
            result = kIffOk;
        else
            result = ReadChunkOfForm(state, &child, id);
        // Any code other than kIffOk ends the group, positive ones such as a stop request
        // included, and is passed up through the enclosing groups.
        if (result == kIffOk) continue;
        break;
    }
    IffCloseGroupReader(&child);
    state->currentGroup = savedCurrent;
    state->lastGroup = savedLast;
    --state->groupDepth;
    // The sink is told of the end even when its BeginObjectGroup failed, and its answer replaces
    // the result, so it decides whether an error inside the group goes further.
    if (objectGroup) result = state->sink->EndObjectGroup(result);
    return result;
}

int32_t ReadFormDefinition(Handle data, FormReadState* state) {
    IffStream* stream = IffOpenHandleStream(data, 0);
    if (!stream) return kIffNotAStream;
    int32_t result = IffReadStream(stream, &kFrame, state);
    IffCloseStream(stream);
    // Extras that no object took are released as soon as the stream ends, without waiting for the
    // state's destructor.
    if (state->pendingExtras) {
        DisposeHandle(state->pendingExtras);
        state->pendingExtras = nullptr;
    }
    // A stream that ended normally or was stopped still counts as malformed when it held no page
    // count chunk. Real errors keep their own code.
    if ((result == kIffOk || result == kIffStopped) && !state->havePages) result = kIffMalformed;
    return result;
}

// --- the object table ---

bool IsObjectChunk(int32_t id) {
    // These ids have to match the cases of NewLayoutObjectForChunk. ReadObject takes a null object
    // for lack of memory, so an id listed here and not there would be reported as memFullErr.
    switch (id) {
    case kChunkField:
    case kChunkRect:
    case kChunkRoundRect:
    case kChunkOval:
    case kChunkText:
    case kChunkLine:
    case kChunkVariable:
    case kChunkPicture:
    case kChunkLibraryPicture:
    case kChunkSubform:
    case kChunkGroup:
    case kChunkMatrix:
    case kChunkGroupBox:
        return true;
    default:
        return false;
    }
}

namespace {

template <typename T> T* MakeObject(LayoutObjectOwner* owner) {
    // The object is constructed in a block obtained separately, and a failed allocation gives null
    // instead of an exception. That is why the callers test the pointer before they set defaults.
    void* block = NewZeroedLayoutObject(sizeof(T));
    return block ? new (block) T(owner) : nullptr;
}

void SetEditableDefaults(EditableObject* object) {
    // Starting values: ReadObject calls ReadChunk after the object is made, so the chunk can still
    // replace them.
    object->styleSheet = kNoStyleSheet;
    object->focusable = object->keyboardFocusable = 1;
    object->entryOption = 1;
}

} // namespace

LayoutObject* NewLayoutObjectForChunk(int32_t id, LayoutObjectOwner* owner) {
    switch (id) {
    case kChunkField: {
        auto* o = MakeObject<FieldObject>(owner);
        if (o) SetEditableDefaults(o);
        return o;
    }
    case kChunkVariable: {
        auto* o = MakeObject<VarObject>(owner);
        if (o) {
            SetEditableDefaults(o);
            // The default name is made before the chunk is read, so reading a variable goes
            // through the default naming as well.
            MakeDefaultVariableName(o);
        }
        return o;
    }
    case kChunkRect:
        return MakeObject<RectObject>(owner);
    case kChunkRoundRect:
        return MakeObject<RoundRectObject>(owner);
    case kChunkOval:
        return MakeObject<OvalObject>(owner);
    case kChunkLine:
        return MakeObject<LineObject>(owner);
    case kChunkText: {
        auto* o = MakeObject<TextObject>(owner);
        if (o) o->styleSheet = kNoStyleSheet;
        return o;
    }
    case kChunkGroupBox: {
        auto* o = MakeObject<GroupBoxObj>(owner);
        if (o) o->styleSheet = kNoStyleSheet;
        return o;
    }
    case kChunkPicture:
        return MakeObject<ImageObject>(owner);
    case kChunkLibraryPicture:
        return MakeObject<LibraryImageObject>(owner);
    case kChunkSubform:
        return MakeObject<SubFormObject>(owner);
    case kChunkGroup:
        return MakeObject<GroupObject>(owner);
    case kChunkMatrix: {
        auto* o = MakeObject<MatrixObject>(owner);
        if (o) o->rowCount = o->columnCount = 2;
        return o;
    }
    default:
        return nullptr;
    }
}

// --- the stamp ---

namespace {

int32_t ReadStampGroup(IffContext* parent) {
    // The client here is the caller's stamp and not a FormReadState, so this handler and
    // ReadFormGroup cannot stand in for each other in a frame.
    auto* stamp = static_cast<int32_t*>(parent->client);
    if (parent->subtype != kChunkLayout) return kIffOk;
    IffContext child;
    int32_t result = IffOpenGroupReader(parent, &child);
    while (result == kIffOk) {
        const int32_t id = IffReadChunkHeader(&child);
        if (id < 0) {
            result = id == kIffEndOfGroup ? kIffOk : id;
            break;
        }
        // Other chunks need no reading, because the next header call moves past them. The walk
        // goes on to the end of the group.
        if (id != kChunkVersion) continue;
        int16_t version = 0;
        result = ReadWord(&child, &version);
        // A version chunk without the 4 stamp bytes leaves the caller's value, which ReadFormStamp
        // starts at 0.
        if (result == kIffOk && ChunkBytesLeft(&child) >= 4) result = ReadLong(&child, stamp);
    }
    IffCloseGroupReader(&child);
    return result;
}

} // namespace

int32_t ReadFormStamp(int16_t resourceFile, int16_t id) {
    const int16_t saved = PseudoCurResFile();
    PseudoUseResFile(resourceFile);
    Handle data = PseudoGet1Resource(kFormResourceType, id);
    // The current resource file is put back right after the lookup and before the first return, so
    // no path leaves the caller with another file.
    PseudoUseResFile(saved);
    // A missing resource answers 0, the same as a form without a stamp, so the two cannot be told
    // apart by the result.
    if (!data) return 0;
    int32_t stamp = 0;
    IffStream* stream = IffOpenHandleStream(data, 0);
    if (!stream) return 0;
    const IffClientFrame frame = {nullptr, nullptr, ReadStampGroup, nullptr};
    const int32_t result = IffReadStream(stream, &frame, &stamp);
    IffCloseStream(stream);
    // The outcome of the read goes to the last-error word, success included; the two early returns
    // above do not reach this line.
    gLastError = int16_t(result);
    return stamp;
}
