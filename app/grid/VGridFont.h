// Text attributes and row background colours of the grid's columns, headers and cell controls.
// Both are small value objects; the grid keeps defaults of each, columns and headers their own.
//
// 'GFON' chunk, 12 bytes, big-endian (read in both orders):
//   0 2 style sheet   2 2 font number   4 2 size   6 1 face bits
//   7 1 alignment (its low byte)        8 4 colour (0x00BBGGRR, -1 default)
#pragma once

#include <cstdint>

#include "drawing/quickdraw/PackedColor.h"
#include "toolbox/core/VObject.h"

struct IffContext;
class VIntlMgr;
class VPainter;
class VRect;
class VString;

constexpr int32_t kChunkGridFont = 0x47464F4E; // 'GFON'
constexpr int32_t kGridFontChunkSize = 12;

// A colour that was never set.
constexpr PackedColor kGridColorUnset = MakePackedColor(-2);

// Face bits.
constexpr uint8_t kGridFaceBold = 0x01;
constexpr uint8_t kGridFaceItalic = 0x02;
constexpr uint8_t kGridFaceUnderline = 0x04;

// Alignments.
constexpr int32_t kGridAlignDefault = 0;
constexpr int32_t kGridAlignLeft = 1;
constexpr int32_t kGridAlignRight = 2;
constexpr int32_t kGridAlignCentre = 3;

// Bits of the merge mask of VGridFont::Merge and of the grid's font setters.
constexpr uint32_t kGridFontStyleSheet = 0x01;
constexpr uint32_t kGridFontNumber = 0x02;
constexpr uint32_t kGridFontSize = 0x04;
constexpr uint32_t kGridFontBold = 0x08;
constexpr uint32_t kGridFontItalic = 0x10;
constexpr uint32_t kGridFontUnderline = 0x20;
constexpr uint32_t kGridFontColor = 0x40;
constexpr uint32_t kGridFontAlignment = 0x80;
constexpr uint32_t kGridFontAll = 0xFF;

class VGridColor : public VObject {
public:
    VGridColor() = default;
    ~VGridColor() override;

    void SetColors(PackedColor first, PackedColor second);
    void GetColors(PackedColor* first, PackedColor* second) const;

    // First and second colour as 32-bit items; each answers the stream's error, the colours
    // read before a failure kept.
    int32_t LoadFromStream(VStream* stream, uint32_t tag) override;
    int32_t SaveToStream(VStream* stream, uint32_t tag) override;

private:
    PackedColor fFirst = kGridColorUnset;  // even rows
    PackedColor fSecond = kGridColorUnset; // odd rows
};

class VGridFont : public VObject {
public:
    VGridFont() = default;
    ~VGridFont() override;

    void SetStyleSheet(int16_t id);
    void SetFontNumber(int16_t number);
    void SetSize(int16_t size);
    // Non-zero sets the face bit, zero clears it.
    void SetBold(int32_t flag);
    void SetItalic(int32_t flag);
    void SetUnderline(int32_t flag);
    void SetColor(PackedColor color);
    void SetAlignment(int32_t alignment);

    int16_t GetStyleSheet() const { return fStyleSheet; }
    int16_t GetFontNumber() const { return fFontNumber; }
    int16_t GetSize() const { return fSize; }
    uint8_t GetFace() const { return fFace; }
    PackedColor GetColor() const { return fColor; }
    int32_t GetAlignment() const { return fAlignment; }

    // Copies what the mask selects from other, each face bit on its own.
    VGridFont& Merge(const VGridFont& other, uint32_t mask);
    // Takes the style sheet's font number, size and the face bits it adds (never removing
    // one); answers the merge-mask bits of what changed, 0 without a style sheet.
    uint32_t ApplyStyleSheet();
    // Draws text in the rectangle in these attributes; placement, fit and singleLine are the
    // text box's options, handed on with the manager.
    void DrawText(VPainter* painter, const VString& text, const VRect& rect, int32_t placement,
                  bool fit, bool singleLine, VIntlMgr* intlMgr) const;

    int32_t WriteChunk(IffContext* writer) const;
    // The reader stands on a 'GFON' chunk; the members read before a failure are kept.
    int32_t ReadChunk(IffContext* reader);

    int32_t LoadFromStream(VStream* stream, uint32_t tag) override;
    int32_t SaveToStream(VStream* stream, uint32_t tag) override;

private:
    int16_t fStyleSheet = -1;
    int16_t fFontNumber = 1;
    int16_t fSize = 9;
    uint8_t fFace = 0;
    int32_t fAlignment = kGridAlignDefault;
    PackedColor fColor = PackedColor::kNone;
};
