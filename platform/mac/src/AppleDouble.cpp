/*
 * Converts between AppleDouble bytes and a Companion, and keeps that companion beside the file it
 * belongs to. Read derives the companion's path, loads the bytes and hands them to Parse; Write
 * goes the other way through Build. A change to one part is a read, a modification and a rewrite
 * of the whole companion, as WriteResourceFork does it, so that the other entries survive. Nothing
 * is cached here between calls.
 */
#include "AppleDouble.h"

#include "../os/posix/FileSystem.h"

#include <kzmac/CompanionSyncs.h>
#include <kzmac/Files.h>
#include <kzmac/StoredFields.h>

#include <atomic>
#include <cstring>

namespace kzplat::appledouble {

namespace {

// New companions follow the same rule as new files: owner write only.
constexpr uint32_t kCompanionMode = 0644;

} // namespace

// On false, out may already hold the entries that came before the bad one, so a caller must not
// use it. When entry 2 occurs twice, the later one wins.
bool Parse(const uint8_t* bytes, size_t count, Companion& out) {
    out = Companion{};
    if (count < kHeaderSize) return false;
    if (LoadU32BE(bytes) != kMagic || LoadU32BE(bytes + 4) != kVersion2) return false;
    size_t entries = LoadU16BE(bytes + 24);
    // The entry count is 16 bits wide, so the product cannot overflow. Three entries need 26 + 3 *
    // 12 = 62 bytes; a 61-byte file is refused before any descriptor is read.
    if (kHeaderSize + entries * kDescriptorSize > count) return false;
    for (size_t i = 0; i < entries; ++i) {
        const uint8_t* d = bytes + kHeaderSize + i * kDescriptorSize;
        uint32_t id = LoadU32BE(d);
        uint64_t offset = LoadU32BE(d + 4);
        uint64_t length = LoadU32BE(d + 8);
        // Both values are widened to 64 bits so the sum cannot wrap: in 32 bits, 0xFFFFFFF0 + 0x20
        // would become 0x10 and pass the check.
        if (offset + length > count) return false;
        const uint8_t* data = bytes + offset;
        switch (id) {
        case kEntryFinderInfo: {
            out.hasFinderInfo = true;
            // A short entry fills only its first bytes; the rest stay zero from the reset at the
            // top.
            size_t n = length < kFinderInfoSize ? size_t(length) : kFinderInfoSize;
            std::memcpy(out.finderInfo, data, n);
            if (length > kFinderInfoSize)
                out.finderInfoTail.assign(data + kFinderInfoSize, data + length);
            break;
        }
        case kEntryResourceFork:
            out.hasResourceFork = true;
            out.resourceFork.assign(data, data + length);
            break;
        case kEntryFileDates: {
            out.hasDates = true;
            int32_t* fields[4] = {&out.createDate, &out.modifyDate, &out.backupDate,
                                  &out.accessDate};
            // Takes only the dates that are wholly present: a length of 12 sets the first three
            // and leaves accessDate at kUnknownDate.
            for (size_t k = 0; k < 4; ++k)
                if (length >= (k + 1) * 4)
                    *fields[k] = static_cast<int32_t>(LoadU32BE(data + k * 4));
            break;
        }
        default:
            out.others.push_back(Entry{id, std::vector<uint8_t>(data, data + length)});
            break;
        }
    }
    return true;
}

std::vector<uint8_t> Build(const Companion& c) {
    std::vector<Entry> entries;
    if (c.hasFinderInfo) {
        // Always stores the full 32 bytes, even when the entry was shorter when parsed, so the
        // tail starts at byte 32 again on the next Parse.
        Entry e{kEntryFinderInfo,
                std::vector<uint8_t>(c.finderInfo, c.finderInfo + kFinderInfoSize)};
        e.bytes.insert(e.bytes.end(), c.finderInfoTail.begin(), c.finderInfoTail.end());
        entries.push_back(std::move(e));
    }
    if (c.hasResourceFork) entries.push_back(Entry{kEntryResourceFork, c.resourceFork});
    if (c.hasDates) {
        Entry e{kEntryFileDates, {}};
        for (int32_t d : {c.createDate, c.modifyDate, c.backupDate, c.accessDate})
            Append32BE(e.bytes, static_cast<uint32_t>(d));
        entries.push_back(std::move(e));
    }
    entries.insert(entries.end(), c.others.begin(), c.others.end());

    std::vector<uint8_t> out;
    Append32BE(out, kMagic);
    Append32BE(out, kVersion2);
    out.insert(out.end(), 16, 0);
    Append16BE(out, static_cast<uint16_t>(entries.size()));
    // Entry bytes start right after the last descriptor. With Finder information (32 bytes), a
    // 100-byte fork and dates, the offsets are 62, 94 and 194. The second loop must append in the
    // same order and without padding, or these offsets point at the wrong bytes.
    uint32_t offset = static_cast<uint32_t>(kHeaderSize + entries.size() * kDescriptorSize);
    for (const Entry& e : entries) {
        Append32BE(out, e.id);
        Append32BE(out, offset);
        Append32BE(out, static_cast<uint32_t>(e.bytes.size()));
        offset += static_cast<uint32_t>(e.bytes.size());
    }
    for (const Entry& e : entries)
        out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    return out;
}

// "a/b.txt" becomes "a/._b.txt"; a path without a slash just gets the prefix.
std::string CompanionPath(const std::string& filePath) {
    size_t slash = filePath.rfind('/');
    if (slash == std::string::npos) return "._" + filePath;
    return filePath.substr(0, slash + 1) + "._" + filePath.substr(slash + 1);
}

// Only the last path component counts: 253 bytes plus the prefix make 255 and fit, 254 do not.
bool HasRoomForCompanion(const std::string& filePath) {
    const size_t slash = filePath.rfind('/');
    const size_t name = slash == std::string::npos ? filePath.size() : filePath.size() - slash - 1;
    return name + 2 <= kMaxNameBytes;
}

bool IsCompanionName(const std::string& name) {
    return name.size() >= 2 && name.compare(0, 2, "._") == 0;
}

OSErr Read(const std::string& filePath, Companion& out) {
    out = Companion{};
    // A name of 254 or 255 bytes can have no companion: it has none.
    if (!HasRoomForCompanion(filePath)) return noErr;
    std::vector<uint8_t> bytes;
    OSErr err = os::ReadWholeFile(CompanionPath(filePath), bytes);
    if (err == fnfErr) return noErr;
    if (err != noErr) return err;
    return Parse(bytes.data(), bytes.size(), out) ? OSErr(noErr) : ioErr;
}

OSErr Write(const std::string& filePath, const Companion& c) {
    std::string path = CompanionPath(filePath);
    if (!HasRoomForCompanion(filePath)) return c.Empty() ? OSErr(noErr) : bdNamErr;
    // An empty companion is stored as no file at all, so one that is already missing counts as
    // success.
    if (c.Empty()) {
        OSErr err = os::RemoveFile(path);
        return err == fnfErr ? OSErr(noErr) : err;
    }
    return os::WriteWholeFile(path, Build(c), kCompanionMode, os::WholeFileSyncsLeft());
}

// The fork is left empty on an error too, so nothing from a half-parsed companion reaches the
// caller.
OSErr ReadResourceFork(const std::string& filePath, std::vector<uint8_t>& out) {
    Companion c;
    OSErr err = Read(filePath, c);
    out.clear();
    if (err == noErr) out = std::move(c.resourceFork);
    return err;
}

OSErr WriteResourceFork(const std::string& filePath, const std::vector<uint8_t>& bytes) {
    Companion c;
    OSErr err = Read(filePath, c);
    // Stopping here keeps a companion that could not be read or parsed from being replaced by one
    // that holds only the fork.
    if (err != noErr) return err;
    // Set even for empty bytes, so the companion then keeps a zero-length entry 2 instead of being
    // removed as empty.
    c.hasResourceFork = true;
    c.resourceFork = bytes;
    return Write(filePath, c);
}

} // namespace kzplat::appledouble

// Write asks os::WholeFileSyncsLeft afresh for each companion it stores, rather than keeping a
// copy of this setting here.
extern "C" void KzLeaveCompanionSyncsToFlush(Boolean leave) {
    kzplat::os::LeaveWholeFileSyncs(leave != 0);
}
