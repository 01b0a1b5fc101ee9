/*
 * Caches character widths for one font, size and face, so the port measures a character once.
 * GetCharWidth finds the page by high byte, fills it on first use, and asks the painter to set its
 * font only for a missing width. The destructor frees the pages.
 */
#include "drawing/painters/VFontBuffer.h"

#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/system/VIntlMgr.h"
#include "toolbox/system/VSystem.h"

VFontBuffer::VFontBuffer(int32_t owner, int16_t fontNumber, int16_t fontSize, uint8_t face)
    : fLastUse(GetSystemTicks()), fFontNumber(fontNumber), fFontSize(fontSize), fFace(face),
      fOwner(owner) {}

VFontBuffer::~VFontBuffer() {
    for (uint16_t*& page : fPages) {
        if (page) gMemoryMgr->DisposePtr(page);
        page = nullptr;
    }
}

void VFontBuffer::Touch() {
    fLastUse = GetSystemTicks();
}

void VFontBuffer::SetMetrics(int16_t ascent, int16_t descent, int16_t leading) {
    fAscent = ascent;
    fDescent = descent;
    fLeading = leading;
}

bool VFontBuffer::HasPage(int32_t page) const {
    return page >= 0 && page < kFontWidthPageCount && fPages[static_cast<size_t>(page)];
}

uint16_t VFontBuffer::GetCharWidth(UniChar ch, IFontBufferPainter* painter, CGrafPtr port) {
    // U+4E2D goes to page 0x4E (78), entry 0x2D (45).
    uint16_t*& page = fPages[ch >> 8];
    if (!page) {
        page = reinterpret_cast<uint16_t*>(gMemoryMgr->NewPtr(kFontWidthPageBytes));
        if (!page) return 0;
        // Two 0xFF bytes read as kWidthNotMeasured, which no 16-bit signed TextWidth result can
        // equal.
        gMemoryMgr->Fill(page, kFontWidthPageBytes, 0xFF);
    }
    uint16_t& entry = page[ch & 0xFF];
    if (entry != kWidthNotMeasured) return entry;
    // The entry stays unmeasured here, so a later call with a usable port measures it.
    if (!painter || !painter->SetFontOnPort() || !IsValidPort(port)) return 0;
    uint8_t bytes[kMaxMacBytesPerChar] = {};
    uint8_t* dst = bytes;
    const UniChar* src = &ch;
    if (gDefaultIntlMgr)
        gDefaultIntlMgr->UnicodeToMacText(src, dst, bytes + kMaxMacBytesPerChar, 1);
    else
        *dst++ = ch < 0x80 ? static_cast<uint8_t>(ch) : uint8_t{'?'};
    SetGWorld(port, nullptr);
    const int16_t width = TextWidth(bytes, 0, static_cast<int16_t>(dst - bytes));
    entry = static_cast<uint16_t>(width < 0 ? 0 : width);
    return entry;
}
