// The walker of a pseudo resource file's rules (PseudoResFile.h).
#include <kzmac/MacMemory.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dbfiles/PseudoResFile.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

// Takes the value four bits at a time from the top, so there are always eight digits: 0x1040 gives
// "0x00001040".
std::string Hex(uint32_t v) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s = "0x";
    for (int shift = 28; shift >= 0; shift -= 4)
        s += digits[(v >> shift) & 0xF];
    return s;
}

// Takes the four bytes from the highest down, so 0x42415341 reads 'BASA'. Bytes outside printable
// ASCII become "?", which keeps the report readable for damaged types.
std::string TypeText(ResType type) {
    std::string s = "'";
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((type >> shift) & 0xFF);
        s += (c >= 32 && c < 127) ? c : '?';
    }
    return s + "'";
}

} // namespace

// The walk over the rules, a step per rule; each step answers false with the report filled at
// the first break it finds.
class PseudoResRuleWalk {
public:
    PseudoResRuleWalk(CPseudoResFile& f, PseudoCheckReport* report) : f(f), report(report) {}

    // Always answers false, so that a step can report and leave in one return. The report may be
    // null when the caller only wants the verdict.
    bool Fail(int32_t rule, const std::string& where) {
        if (report) {
            report->rule = rule;
            report->where = where;
        }
        return false;
    }

    // P1: the used end and the pages of the allocation table.
    bool CheckUsedEnd() {
        usedEnd = f.fUsedEnd;
        // The used end is a whole number of blocks and covers at least the header; the later steps
        // divide by the block size and rely on this.
        if (usedEnd < kPseudoHeaderBlockSize || usedEnd % kPseudoBlockSize != 0)
            return Fail(1, "used end " + std::to_string(usedEnd));
        pages = f.GetPageCount();
        // Three counts must agree: the file's own, the one the used end calls for, and the entries
        // of fPages at four bytes each. The expected bitmap is sized from it later.
        if (pages != PseudoPageCount(usedEnd) || GetHandleSize(f.fPages) / 4 != pages)
            return Fail(1,
                        std::to_string(pages) + " pages for used end " + std::to_string(usedEnd));
        return true;
    }

    // P2: the type lists and the map's size.
    bool CheckMapLists() {
        types = LoadS16BE(*f.fMap);
        // Adds up what the lists need, a header per type and an entry per resource on top of the
        // empty map, in 64 bits so that a damaged count cannot wrap the sum.
        int64_t mapSize = kPseudoEmptyMapSize;
        std::set<ResType> seenTypes;
        for (int32_t i = 1; i <= types; ++i) {
            const ResType type = f.TypeOfList(i);
            const int16_t n = f.CountEntries(i);
            // A type whose last resource is gone must lose its list as well, so a list without
            // entries is a break.
            if (n <= 0)
                return Fail(2,
                            "type list " + std::to_string(i) + " " + TypeText(type) + " is empty");
            if (!seenTypes.insert(type).second) return Fail(2, "type " + TypeText(type) + " twice");
            std::set<int16_t> ids;
            for (int32_t k = 1; k <= n; ++k) {
                PseudoResMapEntry e;
                f.GetEntry(i, k, &e, nullptr);
                if (!ids.insert(e.id).second)
                    return Fail(2, TypeText(type) + " id " + std::to_string(e.id) + " twice");
            }
            mapSize += kPseudoTypeListHeaderSize + int64_t{n} * kPseudoMapEntrySize;
        }
        // While the changed byte is set, the lists may have grown or shrunk since fMapSize was
        // set, so the sizes are compared only when it is clear.
        const bool mapChanged = (*f.fMap)[2] != 0;
        if (!mapChanged && mapSize != f.fMapSize)
            return Fail(2, "map size " + std::to_string(f.fMapSize) + ", its lists need " +
                               std::to_string(mapSize));
        return true;
    }

    // P3, and the regions that P4 marks: the header, the allocation table, the map, the bitmap
    // pages, every entry's data and the runs freed since the last update (they stay marked
    // until it has written its header).
    bool CollectRegions() {
        // Only the entries are tested for their bounds here; the regions that belong to the file
        // itself are tested in MarkRegions.
        regions.push_back({0, kPseudoHeaderBlockSize, "the header"});
        regions.push_back({f.fAllocTableOffset,
                           f.fAllocTableOffset == kPseudoFirstAllocTableOffset
                               ? kPseudoFirstAllocTableRegion
                               : kPseudoMovedAllocTableRegion,
                           "the allocation table"});
        regions.push_back({f.fMapOffset, PseudoMapRegionSize(f.fMapSize), "the map"});
        for (int32_t p = 0; p < pages; ++p)
            regions.push_back(
                {f.PageOffset(p), kPseudoPageBytes, "bitmap page " + std::to_string(p)});
        for (int32_t i = 1; i <= types; ++i) {
            const ResType type = f.TypeOfList(i);
            for (int32_t k = 1; k <= f.CountEntries(i); ++k) {
                PseudoResMapEntry e;
                f.GetEntry(i, k, &e, nullptr);
                // An entry without data holds no blocks and so adds no region.
                if (e.blockSize == 0) continue;
                const std::string what = TypeText(type) + " " + std::to_string(e.id);
                if (e.blockSize < kPseudoBlockHeaderSize || e.offset < kPseudoHeaderBlockSize ||
                    e.offset % kPseudoBlockSize != 0 || int64_t{e.offset} + e.blockSize > usedEnd)
                    return Fail(3, what + " at " + std::to_string(e.offset) + ", " +
                                       std::to_string(e.blockSize) + " bytes");
                regions.push_back({e.offset, e.blockSize, what});
            }
        }
        // A freed run is widened to whole blocks at both ends. With blocks of 64 bytes, a run of
        // 100 bytes at 130 starts at 128 and ends at 256, which makes 128 bytes.
        for (const auto& [offset, length] : f.fPendingFrees)
            regions.push_back({offset / kPseudoBlockSize * kPseudoBlockSize,
                               (int64_t{offset} + length + kPseudoBlockSize - 1) /
                                       kPseudoBlockSize * kPseudoBlockSize -
                                   offset / kPseudoBlockSize * kPseudoBlockSize,
                               "a freed run kept back"});
        return true;
    }

    // P4: the regions lie within the used end and never share a block. The bitmap they call
    // for is built on the way.
    bool MarkRegions() {
        // One bit per block, laid out like the pages on disk: block 10 is bit 2 of byte 1.
        expected.assign(size_t(pages) * kPseudoPageBytes, 0);
        for (size_t r = 0; r < regions.size(); ++r) {
            const Region& region = regions[r];
            if (region.at < 0 || region.at % kPseudoBlockSize != 0 ||
                region.at + region.size > usedEnd)
                return Fail(4, region.what + " lies outside the used end");
            const int64_t first = region.at / kPseudoBlockSize;
            // The block of the region's last byte, inclusive: 128 bytes at 128 end at byte 255, so
            // blocks 2 and 3 are marked.
            const int64_t last = (region.at + region.size - 1) / kPseudoBlockSize;
            for (int64_t b = first; b <= last; ++b) {
                uint8_t& byte = expected[size_t(b / 8)];
                const uint8_t mask = uint8_t(1u << (b % 8));
                // A bit that is already set comes from an earlier region, and HolderOf, searching
                // from the front and leaving out this one, names it.
                if (byte & mask)
                    return Fail(4, region.what + " overlaps " + HolderOf(b, r) + " at block " +
                                       std::to_string(b));
                byte = uint8_t(byte | mask);
            }
        }
        return true;
    }

    // P4 and P5: the pages mark every block a region holds, and nothing else; compared byte by
    // byte, bit by bit only where they differ.
    bool CompareBitmapPages() {
        for (int32_t p = 0; p < pages; ++p) {
            Handle page = f.LoadPage(p);
            if (!page) return Fail(4, "bitmap page " + std::to_string(p) + " cannot be read");
            const auto* bits = reinterpret_cast<const uint8_t*>(*page);
            const uint8_t* want = expected.data() + size_t(p) * kPseudoPageBytes;
            if (std::memcmp(bits, want, kPseudoPageBytes) == 0) continue;
            for (int32_t bit = 0; bit < kPseudoBlocksPerPage; ++bit) {
                const int64_t b = int64_t{p} * kPseudoBlocksPerPage + bit;
                const bool marked = (bits[bit / 8] >> (bit % 8)) & 1;
                const bool held = (want[bit / 8] >> (bit % 8)) & 1;
                // The region count as the exception matches no index, so no region is left out of
                // the search.
                if (held && !marked)
                    return Fail(4, HolderOf(b, regions.size()) + ": block " + std::to_string(b) +
                                       " is not marked in use");
                // Such a block lies outside all collected regions, so it is space lost to the file
                // rather than data at risk.
                if (marked && !held)
                    return Fail(5, "block " + std::to_string(b) + " (" + Hex(uint32_t(b * 64)) +
                                       ") is marked in use by nothing");
            }
        }
        return true;
    }

private:
    // Offsets and sizes in bytes, 64 bits wide so that the sum of two 32-bit values from the map
    // cannot overflow.
    struct Region {
        int64_t at, size;
        std::string what;
    };

    // The region other than `except` that holds the block.
    std::string HolderOf(int64_t block, size_t except) const {
        for (size_t r = 0; r < regions.size(); ++r) {
            const int64_t first = regions[r].at / kPseudoBlockSize;
            const int64_t last = (regions[r].at + regions[r].size - 1) / kPseudoBlockSize;
            if (r != except && block >= first && block <= last) return regions[r].what;
        }
        return "a region";
    }

    CPseudoResFile& f;
    PseudoCheckReport* report;
    // Handed from step to step: CheckUsedEnd sets the used end and the pages, CheckMapLists the
    // types, CollectRegions the regions and MarkRegions the expected bits.
    int32_t usedEnd = 0;
    int32_t pages = 0;
    int16_t types = 0;
    std::vector<Region> regions;
    std::vector<uint8_t> expected;
};

// The report is cleared first, so after a passed check it holds its defaults and nothing of an
// earlier run.
bool CheckPseudoResFile(CPseudoResFile& f, PseudoCheckReport* report) {
    PseudoResRuleWalk walk(f, report);
    if (report) *report = PseudoCheckReport{};
    if (!f.fMap || !f.fAllocTable || !f.fPages) return walk.Fail(1, "the file is not open");
    // The order matters, as each step uses what those before it have set and proved; && stops at
    // the first break, which is the one reported.
    return walk.CheckUsedEnd() && walk.CheckMapLists() && walk.CollectRegions() &&
           walk.MarkRegions() && walk.CompareBitmapPages();
}
