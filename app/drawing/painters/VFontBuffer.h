// The metrics of a painter's current font, size and face, and the width of every UTF-16
// character measured in it. Widths live in pages of 256 entries, one page per high byte, made
// on first use from the memory manager; 65535 marks a width not measured yet.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QDPorts.h>

#include <array>
#include <cstdint>

#include "toolbox/core/VObject.h"

// What the buffer asks of the painter it measures for: to set the painter's font on its port
// before a character not measured yet is measured (false: nothing can be measured now).
class IFontBufferPainter {
public:
    virtual bool SetFontOnPort() = 0;

protected:
    ~IFontBufferPainter() = default;
};

constexpr int32_t kFontWidthPageCount = 256;
constexpr int32_t kFontWidthPageEntries = 256;
// Bytes of one width page: 256 unsigned 16-bit entries.
constexpr int32_t kFontWidthPageBytes = kFontWidthPageEntries * 2;
constexpr uint16_t kWidthNotMeasured = 0xFFFF;
// Mac bytes one UTF-16 character can become.
constexpr int32_t kMaxMacBytesPerChar = 4;

class VFontBuffer : public VObject {
public:
    VFontBuffer(int32_t owner, int16_t fontNumber, int16_t fontSize, uint8_t face);
    ~VFontBuffer() override;
    VFontBuffer(const VFontBuffer&) = delete;
    VFontBuffer& operator=(const VFontBuffer&) = delete;

    void Touch();
    // The character's width in the port, measured once through the painter's font; 0 when its
    // page cannot be made (the next call tries again).
    uint16_t GetCharWidth(UniChar ch, IFontBufferPainter* painter, CGrafPtr port);

    uint32_t GetLastUse() const { return fLastUse; }
    int16_t GetFontNumber() const { return fFontNumber; }
    int16_t GetFontSize() const { return fFontSize; }
    uint8_t GetFace() const { return fFace; }
    int32_t GetOwner() const { return fOwner; }
    bool GetFlag() const { return fFlag != 0; }
    int16_t GetAscent() const { return fAscent; }
    int16_t GetDescent() const { return fDescent; }
    int16_t GetLeading() const { return fLeading; }
    void SetMetrics(int16_t ascent, int16_t descent, int16_t leading);
    bool HasPage(int32_t page) const;

private:
    uint32_t fLastUse = 0;
    int16_t fFontNumber;
    int16_t fFontSize;
    uint8_t fFace;
    int16_t fAscent = -1;
    int16_t fDescent = -1;
    int16_t fLeading = -1;
    uint8_t fFlag = 0;
    int32_t fOwner;
    std::array<uint16_t*, kFontWidthPageCount> fPages{};
};
