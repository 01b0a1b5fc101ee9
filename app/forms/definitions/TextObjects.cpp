/*
 * Builds, reads, writes and edits the text boxes of a form, each holding its characters in a
 * memory-manager handle that the object owns and disposes of. Reading takes the font from the
 * state left by the last font chunk, so writing puts a font chunk out before the object's own. The
 * cached lineHeight ties the methods together: reading and a change of style sheet both compare it
 * with the sheet's line height to resize the box. Copies own a duplicate of the text, and cloning
 * checks that the duplicate was really made.
 */
#include "forms/definitions/TextObjects.h"

#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>

#include <cstring>

#include "drawing/quickdraw/FontMapping.h"
#include "drawing/quickdraw/StyleSheets.h"
#include "forms/definitions/FormStreamState.h"

namespace {

// A decimal number as the system converts it: an optional sign, then digits. Too many digits
// wrap around 32 bits, as they do in the system's conversion.
int32_t DecimalValue(const uint8_t* p, int32_t n) {
    int32_t i = 0;
    bool negative = false;
    if (n > 0 && (p[0] == '-' || p[0] == '+')) {
        negative = p[0] == '-';
        i = 1;
    }
    // Unsigned, because the wrap past 32 bits is defined there and would not be for int32_t; the
    // negation below is unsigned for the same reason.
    uint32_t v = 0;
    for (; i < n; ++i)
        v = v * 10u + uint32_t(int32_t(p[i]) - '0');
    return int32_t(negative ? 0u - v : v);
}

// Gives null both for a null source and for a failed allocation, so callers compare with the
// source to tell them apart. Both blocks are dereferenced only after NewHandle, which may move
// memory.
Handle DuplicateHandle(Handle source) {
    if (!source) return nullptr;
    const Size size = GetHandleSize(source);
    Handle copy = NewHandle(size);
    if (copy && size > 0) std::memcpy(*copy, *source, size_t(size));
    return copy;
}

} // namespace

TextObject::TextObject(LayoutObjectOwner* owner_) : TextStyledObject(owner_) {}

// A constructor returns no error: when the text cannot be duplicated, text stays null while the
// source's is not, and Clone looks for exactly that.
TextObject::TextObject(const TextObject& source)
    : TextStyledObject(source), text(DuplicateHandle(source.text)), opaque(source.opaque) {
    std::memcpy(backgroundPattern, source.backgroundPattern, 8);
}

TextObject::~TextObject() {
    if (text) DisposeHandle(text);
}

int32_t TextObject::ReadChunk(FormReadState* state, IffContext* reader) {
    fontNumber = state->font.fontNumber;
    fontSize = state->font.size;
    justification = state->font.justification;
    face = state->font.face;
    styleSheet = state->font.styleSheet;
    int32_t err = ReadRect(reader, &bounds);
    if (err == kIffOk) err = IffReadChunkBytes(reader, backgroundPattern, 8);
    if (err == kIffOk) err = ReadU8(reader, &opaque);
    int32_t length = 0;
    if (err == kIffOk) err = ReadLong(reader, &length);
    if (err != kIffOk) return err;
    // Checked before the allocation below, so a wrong length in the stream can ask for no more
    // than the chunk still holds.
    if (length < 0 || length > ChunkBytesLeft(reader)) return kIffPastTheChunk;
    // The stored box was laid out for the line height in the font state, so it is scaled to the
    // sheet's present one: 60 high at 12 a line becomes 75 at 15 a line. The top edge stays put.
    if (styleSheet != kNoStyleSheet && KeepsLinesOnStyleSheet()) {
        const int16_t t = GetStyleSheetLineHeight(styleSheet);
        lineHeight = t;
        const int16_t s = state->font.lineHeight;
        if (t >= 0 && s > 0)
            bounds.bottom =
                int16_t(bounds.top + int32_t(double(t) * (bounds.bottom - bounds.top) / s));
    }
    // Replaces the sheet's nominal line height with the one measured from the font. It runs after
    // a full read and after a failed allocation, and leaves an object without a sheet alone.
    auto remeasure = [this] {
        if (styleSheet != kNoStyleSheet) {
            int16_t baseline;
            GetLineMetrics(&lineHeight, &baseline);
        }
    };
    if (text) DisposeHandle(text);
    // The result is stored at once, even when null, so the destructor never meets the handle just
    // disposed of.
    text = NewHandle(length);
    if (!text) {
        const OSErr memErr = MemError();
        remeasure();
        return memErr;
    }
    err = IffReadChunkBytes(reader, *text, length);
    // From here each group is read only while bytes remain, so a shorter chunk is valid and leaves
    // the later fields as they were.
    if (err == kIffOk && ChunkBytesLeft(reader) > 0) err = ReadPString(reader, name, 31);
    if (err == kIffOk && ChunkBytesLeft(reader) > 0) err = ReadU8(reader, &optionByte);
    if (err == kIffOk && ChunkBytesLeft(reader) > 0) {
        // Both longs go into locals first, so an error in the second leaves both colours
        // unchanged.
        int32_t fore = 0, back = 0;
        err = ReadLong(reader, &fore);
        if (err == kIffOk) err = ReadLong(reader, &back);
        if (err == kIffOk) {
            foreColor = MakeFormColor(fore);
            backColor = MakeFormColor(back);
        }
    }
    if (err == kIffOk && ChunkBytesLeft(reader) > 0) {
        err = ReadLook(reader);
        if (err == kIffOk) err = ReadWord(reader, &themeVariant);
    }
    for (uint8_t* field : {&layer, &rowDisplayMode, &hidden, &spareByte})
        if (err == kIffOk && ChunkBytesLeft(reader) > 0) err = ReadU8(reader, field);
    if (err == kIffOk) remeasure();
    return err;
}

int32_t TextObject::WriteChunk(FormWriter* writer) {
    int32_t err =
        WriteFontChunk(false, fontNumber, fontSize, face, justification, styleSheet, writer);
    if (err != kIffOk) return err;
    IffContext* c = writer->context;
    const int32_t length = text ? int32_t(GetHandleSize(text)) : 0;
    err = IffPushChunk(c, ChunkTag(), kIffUnknownSize);
    if (err == kIffOk) err = WriteRect(c, bounds);
    if (err == kIffOk) err = IffWriteChunkBytes(c, backgroundPattern, 8);
    if (err == kIffOk) err = WriteU8(c, opaque);
    if (err == kIffOk) err = Write32(c, length);
    if (err == kIffOk && length > 0) {
        // The handle may move while the stream grows: copy it first.
        Handle copy = DuplicateHandle(text);
        if (!copy) return MemError();
        err = IffWriteChunkBytes(c, *copy, length);
        DisposeHandle(copy);
    }
    if (err == kIffOk) err = WritePString(c, name, 31);
    if (err == kIffOk) err = WriteU8(c, optionByte);
    if (err == kIffOk) err = Write32(c, FormColorValue(foreColor));
    if (err == kIffOk) err = Write32(c, FormColorValue(backColor));
    if (err == kIffOk) err = Write32(c, themeLook);
    if (err == kIffOk) err = Write16(c, themeVariant);
    // Same order as the loop at the end of ReadChunk; the two must change together.
    const uint8_t tail[4] = {layer, rowDisplayMode, hidden, spareByte};
    if (err == kIffOk) err = IffWriteChunkBytes(c, tail, 4);
    if (err == kIffOk) err = IffPopChunk(c);
    return err;
}

int16_t TextObject::GetFirstBaseline() {
    int16_t height, baseline;
    GetLineMetrics(&height, &baseline);
    return int16_t(bounds.top + baseline);
}

bool TextObject::GetFillPattern(uint8_t* pattern, int8_t* flag) const {
    std::memcpy(pattern, backgroundPattern, 8);
    *flag = int8_t(opaque);
    return true;
}

void TextObject::SetFillPattern(const uint8_t* pattern, int8_t flag) {
    std::memcpy(backgroundPattern, pattern, 8);
    opaque = uint8_t(flag);
}

void TextObject::SetStyleSheet(int16_t id) {
    // Must come first: on leaving a font of its own the object is measured there with its present
    // number and size, which the next call overwrites.
    TextStyledObject::SetStyleSheet(id);
    GetStyleSheetFontInfo(id, &fontNumber, &fontSize, nullptr);
    const int16_t n = GetStyleSheetLineHeight(id);
    const int16_t l = lineHeight;
    if (n == l) return;
    // The test for 0 guards the division. Whole lines change height and the remainder is kept: 40
    // high at 12 a line is 3 lines and 4 over, so at 15 a line it becomes 4 + 45 = 49.
    if (l != 0 && KeepsLinesOnStyleSheet()) {
        const int32_t h = bounds.bottom - bounds.top;
        const int32_t lines = h / l;
        const int32_t rest = h - lines * l;
        bounds.bottom = int16_t(bounds.top + rest + lines * n);
    }
    lineHeight = n;
}

LayoutObject* TextObject::Clone() const {
    void* block = NewZeroedLayoutObject(sizeof(TextObject));
    if (!block) return nullptr;
    auto* copy = new (block) TextObject(*this);
    // The copy is handed out only when complete; a missing text or a shorter list of themes means
    // that memory ran out while copying.
    if ((text && !copy->text) || copy->themes.Count() != themes.Count()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// Needs its own version because the block's size and the constructed type must be the group box's;
// the inherited one would return a plain static text.
LayoutObject* GroupBoxObj::Clone() const {
    void* block = NewZeroedLayoutObject(sizeof(GroupBoxObj));
    if (!block) return nullptr;
    auto* copy = new (block) GroupBoxObj(*this);
    if ((text && !copy->text) || copy->themes.Count() != themes.Count()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// The caller vouches that data holds at least length bytes. A failed resize leaves the former text
// in place, and *data is read only after the resize, which may move blocks.
OSErr TextObject::SetTextFromHandle(Handle data, int32_t length) {
    if (text) {
        SetHandleSize(text, length);
    } else {
        text = NewHandle(length);
    }
    // MemError tells of the latest memory-manager call, so nothing may come between it and the
    // resize or allocation.
    const OSErr err = text ? MemError() : OSErr(memFullErr);
    if (err == noErr && length > 0) std::memcpy(*text, *data, size_t(length));
    return err;
}

OSErr TextObject::SetTextFromString(const uint8_t* string) {
    const int32_t length = string[0];
    if (text) {
        SetHandleSize(text, length);
    } else {
        text = NewHandle(length);
    }
    const OSErr err = text ? MemError() : OSErr(memFullErr);
    if (err == noErr && length > 0) std::memcpy(*text, string + 1, size_t(length));
    return err;
}

// The text is a Pascal string. In ":15001,3" the length is 8 and the comma is at 7, so 5
// characters give the list 15001 and 1 gives the item 3. An empty number counts as 0.
bool ParseStringListReference(const uint8_t* text, int16_t* listId, int16_t* item) {
    const int32_t n = text[0];
    if (n == 0 || text[1] != ':') return false;
    int32_t comma = 0;
    for (int32_t i = 2; i <= n; ++i)
        if (text[i] == ',') {
            comma = i;
            break;
        }
    // 0 can mean "not found" because the search starts at 2, after the length byte and the colon.
    if (comma == 0) return false;
    *listId = int16_t(DecimalValue(text + 2, comma - 2));
    *item = int16_t(DecimalValue(text + comma + 1, n - comma));
    return true;
}
