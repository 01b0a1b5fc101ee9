/*
 * Holds, merges, draws and stores the text attributes and the colour pairs that the grid uses. A
 * VGridFont is changed by its setters, by Merge from another font or by ApplyStyleSheet, and
 * DrawText hands the result to a painter. Merge and ApplyStyleSheet share one set of mask bits, so
 * what the second reports as changed can serve as a mask for the first. Fonts are stored in two
 * forms, an IFF chunk and a stream record, whose alignment fields differ in width; each reader
 * must take its fields in its writer's order.
 */
#include "grid/VGridFont.h"

#include <kzmac/Fonts.h>

#include "dbfiles/IffStreams.h"
#include "drawing/painters/VPainter.h"
#include "drawing/quickdraw/StyleSheets.h"
#include "forms/definitions/FormChunks.h"
#include "textedit/TextBoxFrames.h"
#include "toolbox/core/VStream.h"
#include "toolbox/core/VUniString.h"

VGridColor::~VGridColor() = default;

void VGridColor::SetColors(PackedColor first, PackedColor second) {
    fFirst = first;
    fSecond = second;
}

// Either pointer may be null when the caller wants just one of the colours.
void VGridColor::GetColors(PackedColor* first, PackedColor* second) const {
    if (first) *first = fFirst;
    if (second) *second = fSecond;
}

// Each colour is assigned only after its own read succeeds, so a failure on the second leaves the
// new first colour beside the old second one.
int32_t VGridColor::LoadFromStream(VStream* stream, uint32_t) {
    if (!stream) return kErrSystem;
    int32_t v = 0;
    int32_t err = stream->GetLong(&v);
    if (err != 0) return err;
    fFirst = MakePackedColor(v);
    err = stream->GetLong(&v);
    if (err != 0) return err;
    fSecond = MakePackedColor(v);
    return 0;
}

// The first colour must go out first, as LoadFromStream tells the two apart by position alone.
int32_t VGridColor::SaveToStream(VStream* stream, uint32_t) {
    if (!stream) return kErrSystem;
    const int32_t err = stream->PutLong(PackedColorValue(fFirst));
    if (err != 0) return err;
    return stream->PutLong(PackedColorValue(fSecond));
}

VGridFont::~VGridFont() = default;

void VGridFont::SetStyleSheet(int16_t id) {
    fStyleSheet = id;
}
void VGridFont::SetFontNumber(int16_t number) {
    fFontNumber = number;
}
void VGridFont::SetSize(int16_t size) {
    fSize = size;
}

namespace {
// Changes one bit and keeps the others: face 0x05 with italic on gives 0x07, and with bold off
// 0x04. The casts bring the int result of the bit operators back to a byte.
uint8_t WithFaceBit(uint8_t face, uint8_t bit, bool on) {
    return on ? uint8_t(face | bit) : uint8_t(face & ~bit);
}
} // namespace

void VGridFont::SetBold(int32_t flag) {
    fFace = WithFaceBit(fFace, kGridFaceBold, flag != 0);
}
void VGridFont::SetItalic(int32_t flag) {
    fFace = WithFaceBit(fFace, kGridFaceItalic, flag != 0);
}
void VGridFont::SetUnderline(int32_t flag) {
    fFace = WithFaceBit(fFace, kGridFaceUnderline, flag != 0);
}
void VGridFont::SetColor(PackedColor color) {
    fColor = color;
}
void VGridFont::SetAlignment(int32_t alignment) {
    fAlignment = alignment;
}

// Attributes outside the mask keep their value. A selected face bit is copied whether set or
// clear: with mask 0x18 (bold and italic), face 0x04 merged with 0x01 becomes 0x05, the underline
// staying. Returns this font so that calls can be chained.
VGridFont& VGridFont::Merge(const VGridFont& other, uint32_t mask) {
    if (mask & kGridFontStyleSheet) fStyleSheet = other.fStyleSheet;
    if (mask & kGridFontNumber) fFontNumber = other.fFontNumber;
    if (mask & kGridFontSize) fSize = other.fSize;
    if (mask & kGridFontBold)
        fFace = WithFaceBit(fFace, kGridFaceBold, (other.fFace & kGridFaceBold) != 0);
    if (mask & kGridFontItalic)
        fFace = WithFaceBit(fFace, kGridFaceItalic, (other.fFace & kGridFaceItalic) != 0);
    if (mask & kGridFontUnderline)
        fFace = WithFaceBit(fFace, kGridFaceUnderline, (other.fFace & kGridFaceUnderline) != 0);
    if (mask & kGridFontColor) fColor = other.fColor;
    if (mask & kGridFontAlignment) fAlignment = other.fAlignment;
    return *this;
}

// For example, font 1, size 9, italic under a sheet that gives font 1, size 12, bold and italic
// ends as size 12, bold and italic, and answers 0x0C: size 0x04 and bold 0x08.
uint32_t VGridFont::ApplyStyleSheet() {
    if (fStyleSheet == -1) return 0;
    // Font and size start from the current values, so whatever the lookup leaves alone compares
    // equal below and is not reported. The face starts empty because it holds only what the sheet
    // adds.
    int16_t font = fFontNumber, size = fSize, face = 0;
    GetStyleSheetFontInfo(fStyleSheet, &font, &size, &face);
    uint32_t changed = 0;
    static constexpr struct {
        uint8_t bit;
        uint32_t mask;
    } kFaces[] = {{kGridFaceBold, kGridFontBold},
                  {kGridFaceItalic, kGridFontItalic},
                  {kGridFaceUnderline, kGridFontUnderline}};
    // A bit the font already has is skipped, which keeps it out of the answer. Face bits outside
    // this table are ignored.
    for (const auto& f : kFaces) {
        if ((face & f.bit) && !(fFace & f.bit)) {
            fFace |= f.bit;
            changed |= f.mask;
        }
    }
    if (font != fFontNumber) {
        fFontNumber = font;
        changed |= kGridFontNumber;
    }
    if (size != fSize) {
        fSize = size;
        changed |= kGridFontSize;
    }
    return changed;
}

// Sets the painter up and then draws. The attributes are not put back here, so a caller that goes
// on using the painter must set its own.
void VGridFont::DrawText(VPainter* painter, const VString& text, const VRect& rect,
                         int32_t placement, bool fit, bool singleLine, VIntlMgr* intlMgr) const {
    // Leaves before the painter is touched, so empty text does not change its font or colour.
    if (text.GetLength() == 0) return;
    // Without a painter only the set-up is skipped; the text box call is still made with null.
    if (painter) {
        // The painter takes a font by name, so the number is turned into a Pascal string and then
        // into a VString. Zeroed, it starts with length 0, an empty name.
        Str255 name = {};
        ::GetFontName(fFontNumber, name);
        VStr<255> fontName;
        fontName.FromMacPString(name);
        painter->SetFontName(fontName);
        painter->SetFontSize(fSize);
        painter->SetBold((fFace & kGridFaceBold) != 0);
        painter->SetItalic((fFace & kGridFaceItalic) != 0);
        painter->SetUnderline((fFace & kGridFaceUnderline) != 0);
        // A negative colour is no colour of its own: the painter's stays.
        if (PackedColorValue(fColor) >= 0) painter->SetTextColor(fColor);
    }
    // Left serves the default alignment as well as any value outside the named ones.
    const int32_t justification = fAlignment == kGridAlignRight    ? kTextBoxRight
                                  : fAlignment == kGridAlignCentre ? kTextBoxCentred
                                                                   : kTextBoxLeft;
    DrawStyledTextBox(painter, text, justification, placement, rect, fit, false, singleLine,
                      intlMgr, false);
}

// Writes 2 + 2 + 2 + 1 + 1 + 4 = 12 bytes. After the first error the remaining fields are skipped.
int32_t VGridFont::WriteChunk(IffContext* writer) const {
    int32_t err = IffPushChunk(writer, kChunkGridFont, kIffUnknownSize);
    // Returns without a pop, since no chunk was opened.
    if (err != kIffOk) return err;
    if (err == kIffOk) err = Write16(writer, fStyleSheet);
    if (err == kIffOk) err = Write16(writer, fFontNumber);
    if (err == kIffOk) err = Write16(writer, fSize);
    if (err == kIffOk) err = WriteU8(writer, fFace);
    // Only the low byte fits: 0 to 255 come back unchanged, while 256 would be read as 0.
    if (err == kIffOk) err = WriteU8(writer, static_cast<uint8_t>(fAlignment));
    if (err == kIffOk) err = Write32(writer, PackedColorValue(fColor));
    // Popped even when a write failed, so that the writer's chunk stack stays balanced. The
    // earlier error takes precedence over the one from closing.
    const int32_t closed = IffPopChunk(writer);
    return err != kIffOk ? err : closed;
}

// Reads the fields only; entering and leaving the chunk is the caller's part. Each value passes
// through a local, so a failed read leaves its member as it was.
int32_t VGridFont::ReadChunk(IffContext* reader) {
    int16_t w = 0;
    uint8_t b = 0;
    int32_t l = 0;
    int32_t err = ReadWord(reader, &w);
    if (err != kIffOk) return err;
    fStyleSheet = w;
    if ((err = ReadWord(reader, &w)) != kIffOk) return err;
    fFontNumber = w;
    if ((err = ReadWord(reader, &w)) != kIffOk) return err;
    fSize = w;
    if ((err = ReadU8(reader, &b)) != kIffOk) return err;
    fFace = b;
    if ((err = ReadU8(reader, &b)) != kIffOk) return err;
    fAlignment = b;
    if ((err = ReadLong(reader, &l)) != kIffOk) return err;
    fColor = MakePackedColor(l);
    return kIffOk;
}

// Members read before an error keep their new values and later ones their old, so after a failure
// the font may be a mix of both.
int32_t VGridFont::LoadFromStream(VStream* stream, uint32_t) {
    if (!stream) return kErrSystem;
    int16_t w = 0;
    uint8_t b = 0;
    int32_t l = 0;
    int32_t err = stream->GetWord(&w);
    if (err != 0) return err;
    fStyleSheet = w;
    if ((err = stream->GetWord(&w)) != 0) return err;
    fFontNumber = w;
    if ((err = stream->GetWord(&w)) != 0) return err;
    fSize = w;
    if ((err = stream->GetByte(&b)) != 0) return err;
    fFace = b;
    if ((err = stream->GetLong(&l)) != 0) return err;
    // A whole long here, where the chunk has one byte, so the two forms cannot be read by each
    // other's reader.
    fAlignment = l;
    if ((err = stream->GetLong(&l)) != 0) return err;
    fColor = MakePackedColor(l);
    return 0;
}

// Each write depends on the one before: the first error stops the rest and is the one returned.
// The order must match LoadFromStream, as the fields carry no marks of their own.
int32_t VGridFont::SaveToStream(VStream* stream, uint32_t) {
    if (!stream) return kErrSystem;
    int32_t err = stream->PutWord(fStyleSheet);
    if (err == 0) err = stream->PutWord(fFontNumber);
    if (err == 0) err = stream->PutWord(fSize);
    if (err == 0) err = stream->PutByte(fFace);
    if (err == 0) err = stream->PutLong(fAlignment);
    if (err == 0) err = stream->PutLong(PackedColorValue(fColor));
    return err;
}
