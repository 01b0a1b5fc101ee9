/*
 * Builds an icon from a colour icon resource and keeps its parts in handles it owns. The
 * constructors look in the given file first and then in the application's; LoadFrom fetches and
 * locks the resource, and Build has the platform parse it and copies out the mask, the 1-bit
 * image, the colour table and the pixels. Either all parts exist or none do, and the size is set
 * only in the first case. DisposeParts serves both the destructor and a failed Build.
 */
#include "toolbox/core/VIcon.h"

#include <kzmac/QuickDraw.h>

#include <cstring>
#include <initializer_list>

#include "toolbox/core/ApplicationResFile.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VResourceReader.h"

namespace {

int32_t Rows(const Rect& bounds) {
    return bounds.bottom - bounds.top;
}

int32_t Columns(const Rect& bounds) {
    return bounds.right - bounds.left;
}

// A header record followed by bytes (left unset when null), in a new handle; null when memory
// runs out.
Handle NewRecordHandle(const void* record, int32_t recordSize, const void* bytes, int32_t count) {
    Handle h = gMemoryMgr->NewHandle(recordSize + count, 0);
    if (!h) return nullptr;
    std::memcpy(*h, record, static_cast<size_t>(recordSize));
    if (bytes && count) std::memcpy(*h + recordSize, bytes, static_cast<size_t>(count));
    return h;
}

// One byte per pixel, 0 or 1, from rows of bits taken highest bit first; the rows keep an
// even byte count.
Handle WidenOneBitPixels(const PixMap& source, const uint8_t* bits, PixMap& header) {
    const int32_t width = Columns(source.bounds);
    const int32_t height = Rows(source.bounds);
    const int32_t sourceRowBytes = source.rowBytes & kRowBytesMask;
    // Rounds up to an even count: 5 pixels take 6 bytes. A row longer than the mask can hold could
    // not be recorded in the header, so it is refused.
    const int32_t rowBytes = (width + 1) & ~1;
    if (rowBytes > kRowBytesMask) return nullptr;
    header.pixelSize = 8;
    header.rowBytes = static_cast<int16_t>(kPixMapFlag | rowBytes);
    Handle h = NewRecordHandle(&header, kPixMapRecordSize, nullptr, rowBytes * height);
    if (!h) return nullptr;
    auto* out = reinterpret_cast<uint8_t*>(*h + kPixMapRecordSize);
    // NewRecordHandle left the pixel bytes unset, and with an odd width the loop does not write
    // the padding byte that ends the row.
    std::memset(out, 0, static_cast<size_t>(rowBytes * height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            out[y * rowBytes + x] = (bits[y * sourceRowBytes + x / 8] >> (7 - x % 8)) & 1;
    return h;
}

} // namespace

VIcon::VIcon(void*, VResourceReader* file, int16_t id) {
    // The application's file is tried only when the resource cannot be had from the first one. A
    // resource that is found but cannot be built still counts as loaded and leaves the icon empty.
    if (!LoadFrom(file, id)) LoadFrom(GetApplicationResReader(), id);
}

VIcon::VIcon(void*, VResourceReader* file, const char* name) {
    if (!name) return;
    for (VResourceReader* from : {file, GetApplicationResReader()}) {
        if (!from) continue;
        const int16_t id = from->GetIdByCName(kResTypeColorIcon, name);
        if (id != -1 && LoadFrom(from, id)) return;
    }
}

VIcon::~VIcon() {
    DisposeParts();
}

bool VIcon::LoadFrom(VResourceReader* file, int16_t id) {
    if (!file) return false;
    bool isCopy = false;
    Handle resource = file->GetResource(kResTypeColorIcon, id, &isCopy);
    if (!resource) return false;
    fResourceId = id;
    if (const void* data = file->LockResource(resource))
        Build(data, file->GetResourceSize(resource));
    file->UnlockResource(resource);
    // A copy belongs to this method and is disposed of; otherwise the handle goes back to the
    // file. Build has copied what it needs by now.
    if (isCopy)
        gMemoryMgr->DisposeHandle(resource);
    else
        file->ReleaseResourceHandle(resource);
    return true;
}

// The platform reads and checks the resource form; the parts are then copied out of its
// colour icon into handles of their own.
void VIcon::Build(const void* image, int32_t length) {
    if (!gMemoryMgr) return;
    CIconHandle icon = nullptr;
    if (KzCIconFromImage(image, length, &icon) != noErr) return;
    // Locked, so that the reads below survive the allocations between them.
    gMemoryMgr->LockHandle(reinterpret_cast<Handle>(icon));
    CIcon head;
    std::memcpy(&head, *icon, kCIconHeaderSize);
    gMemoryMgr->LockHandle(reinterpret_cast<Handle>(head.iconPMap.pmTable.get()));
    gMemoryMgr->LockHandle(head.iconData.get());
    const int32_t maskBytes = head.iconMask.rowBytes * Rows(head.iconMask.bounds);
    const int32_t bitsBytes = head.iconBMap.rowBytes * Rows(head.iconBMap.bounds);
    // The mask rows follow the header directly, and the rows of the 1-bit image come after them.
    const auto* maskData = reinterpret_cast<const uint8_t*>(*icon) + kCIconHeaderSize;

    const ColorTable* sourceTable = *head.iconPMap.pmTable.get();
    // ctSize is the number of entries less one, so a table of two colours holds 1.
    const int32_t tableBytes = (sourceTable->ctSize + 1) * kColorSpecSize + kColorTableHeaderSize;
    Handle table = gMemoryMgr->NewHandleFromData(sourceTable, tableBytes);

    fMask = NewRecordHandle(&head.iconMask, kBitMapRecordSize, maskData, maskBytes);
    fIconBits = NewRecordHandle(&head.iconBMap, kBitMapRecordSize, maskData + maskBytes, bitsBytes);

    PixMap pixMap = head.iconPMap;
    // Must be set before the record is copied into fPixMap, since DisposeParts finds the table
    // through that copy.
    pixMap.pmTable = reinterpret_cast<CTabHandle>(table);
    const auto* pixels = reinterpret_cast<const uint8_t*>(*head.iconData.get());
    if (table && pixMap.pmTable.bits()) {
        if (pixMap.pixelSize == 1) {
            fPixMap = WidenOneBitPixels(head.iconPMap, pixels, pixMap);
        } else {
            const int32_t pixelBytes = (pixMap.rowBytes & kRowBytesMask) * Rows(pixMap.bounds);
            fPixMap = NewRecordHandle(&pixMap, kPixMapRecordSize, pixels, pixelBytes);
        }
    }
    // Frees the platform's icon, so the pointers taken from head and maskData must not be used
    // below.
    DisposeCIcon(icon);

    if (!fMask || !fIconBits || !fPixMap) {
        // The colour table goes with the pixel map when there is one.
        if (!fPixMap && table) gMemoryMgr->DisposeHandle(table);
        DisposeParts();
        return;
    }
    fLeft = 0;
    fTop = 0;
    fWidth = Columns(pixMap.bounds);
    fHeight = Rows(pixMap.bounds);
}

void VIcon::DisposeParts() {
    if (fIconBits) gMemoryMgr->DisposeHandle(fIconBits);
    if (fMask) gMemoryMgr->DisposeHandle(fMask);
    if (fPixMap) {
        // The header is read before fPixMap goes, because it holds the only reference to the
        // colour table.
        PixMap header;
        std::memcpy(&header, *fPixMap, kPixMapRecordSize);
        if (Handle table = reinterpret_cast<Handle>(header.pmTable.get()))
            gMemoryMgr->DisposeHandle(table);
        gMemoryMgr->DisposeHandle(fPixMap);
    }
    // Cleared so that the destructor finds nothing left to free after a failed Build.
    fIconBits = fMask = fPixMap = nullptr;
}
