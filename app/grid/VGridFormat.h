// A list-box column's display settings: alpha and numeric display formats, the date, time and
// picture codes, and how booleans show (two texts or a check box). It copies them selectively,
// stores them in form definitions and draws one cell value the way they say.
//
// "GFOR" chunk body, big-endian (read in both orders); texts are form-chunk texts (a 32-bit
// length n, then for n > 0 n UTF-16 units and a 0):
//   text format, number format, date code (1), time code (1), picture code (1),
//   boolean display (1), first text, second text, check-box title.
// The check-box title is always written and read only when the chunk still has bytes.
#pragma once

#include <cstdint>

#include "toolbox/core/VObject.h"
#include "toolbox/core/VUniString.h"

struct IffContext;
class IGridFormatColumn;
class VPainter;
class VRect;
class VValue;

constexpr int32_t kChunkGridFormat = 0x47464F52; // 'GFOR'

// Boolean displays.
constexpr uint8_t kGridBooleanTexts = 1;
constexpr uint8_t kGridBooleanCheckBox = 2;

// Bits of the change mask of CopyFrom and of the grid's format setters; -1 copies everything.
constexpr uint32_t kGridFormatText = 0x001;
constexpr uint32_t kGridFormatNumber = 0x002;
constexpr uint32_t kGridFormatDate = 0x004;
constexpr uint32_t kGridFormatTime = 0x008;
constexpr uint32_t kGridFormatPicture = 0x010;
constexpr uint32_t kGridFormatBooleanDisplay = 0x020;
constexpr uint32_t kGridFormatFirstText = 0x040;
constexpr uint32_t kGridFormatSecondText = 0x080;
constexpr uint32_t kGridFormatCheckBoxTitle = 0x100;
constexpr uint32_t kGridFormatAll = 0xFFFFFFFFu;

class VGridFormat : public VObject {
public:
    VGridFormat() = default;
    ~VGridFormat() override;

    // Texts longer than 80 characters are cut.
    void SetTextFormat(const VString& text);
    void SetNumberFormat(const VString& text);
    void SetBooleanFirstText(const VString& text);
    void SetBooleanSecondText(const VString& text);
    void SetCheckBoxTitle(const VString& text);
    void SetDateFormatCode(uint8_t code);
    void SetTimeFormatCode(uint8_t code);
    void SetPictureFormatCode(uint8_t code);
    void SetBooleanDisplay(uint8_t display);

    void GetTextFormat(VString* out) const;
    void GetNumberFormat(VString* out) const;
    void GetBooleanFirstText(VString* out) const;
    void GetBooleanSecondText(VString* out) const;
    void GetCheckBoxTitle(VString* out) const;
    uint8_t GetDateFormatCode() const { return fDateCode; }
    uint8_t GetTimeFormatCode() const { return fTimeCode; }
    uint8_t GetPictureFormatCode() const { return fPictureCode; }
    uint8_t GetBooleanDisplay() const { return fBooleanDisplay; }

    void CopyFrom(const VGridFormat& other, uint32_t mask);

    int32_t WriteChunk(IffContext* writer) const;
    // The reader stands on a "GFOR" chunk; the members read before a failure are kept.
    int32_t ReadChunk(IffContext* reader);

    // Draws value in the cell; values it cannot show leave the cell as the column painted it.
    // A null column is one with neither control view nor text drawer.
    void DrawValue(IGridFormatColumn* column, VPainter* painter, const VValue* value,
                   const VRect& cell) const;

    // The formats and texts untagged, the four codes as bytes; the members read before a
    // failure are kept.
    int32_t LoadFromStream(VStream* stream, uint32_t tag) override;
    int32_t SaveToStream(VStream* stream, uint32_t tag) override;

private:
    VStr<80> fTextFormat;
    VStr<80> fNumberFormat;
    uint8_t fDateCode = 1;
    uint8_t fTimeCode = 1;
    uint8_t fPictureCode = 1;
    uint8_t fBooleanDisplay = kGridBooleanTexts;
    VStr<80> fFirstText;
    VStr<80> fSecondText;
    VStr<80> fCheckBoxTitle;
};
