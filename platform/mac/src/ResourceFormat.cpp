/*
 * Turns the bytes of a resource fork into a checked Map and lays out a list of resources as a new
 * fork. Reading goes in two passes: the first walks the map and notes where each resource's length
 * word lies, the second fetches those words through LengthWords and completes each Ref. Resource
 * data itself is not kept; a Ref only says where it lies. Writing builds the data, type list,
 * reference lists and names in separate buffers and joins them once their sizes are known to fit.
 * Both directions report lack of memory as memFullErr and leave an empty result on failure.
 */
#include "ResourceFormat.h"

#include <kzmac/StoredFields.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace kzplat::resfmt {
namespace {

// Answers null when the type is not there yet. The pointer goes into the vector and holds only
// until another type is added.
Type* FindType(Map& map, uint32_t type) {
    for (Type& t : map.types)
        if (t.type == type) return &t;
    return nullptr;
}

// The length words before each resource's data, read through a window of the data area: a
// fork of many small resources is read in a few calls rather than one call per resource. A
// window ends at the last word it can hold, so that the data of large resources between the
// words is never read.
class LengthWords {
public:
    // offsets: where the words are, each with its 4 bytes inside the data area.
    LengthWords(const ForkReader& fork, uint64_t dataOff, std::vector<uint64_t> offsets)
        : fork_(fork), dataOff_(dataOff), offsets_(std::move(offsets)) {
        // The reference lists may name data in any order, while the search in Read needs ascending
        // offsets.
        std::sort(offsets_.begin(), offsets_.end());
    }

    // The word at dataRel, one of the offsets given.
    OSErr Read(uint64_t dataRel, uint32_t* word) {
        // Reloads when the four bytes are not wholly inside the window, including when a later
        // resource lies before it. The window is empty at first, so the first call loads.
        if (dataRel < windowStart_ || dataRel + 4 > windowStart_ + window_.size()) {
            const auto last =
                std::upper_bound(offsets_.begin(), offsets_.end(), dataRel + kWindowSize - 4);
            // Ends the window after the last listed word that fits in 16384 bytes. With words at
            // 0, 100 and 20000, a read at 0 loads 104 bytes, the word at 100 comes from that
            // window, and 20000 loads a new one of 4 bytes.
            const uint64_t end = std::max(dataRel, last == offsets_.begin() ? 0 : *(last - 1)) + 4;
            window_.resize(static_cast<size_t>(end - dataRel));
            windowStart_ = dataRel;
            if (OSErr e = fork_.Read(dataOff_ + dataRel, window_.data(), window_.size())) {
                // Emptied so that a later call cannot take the contents of a failed read for real
                // words.
                window_.clear();
                return e;
            }
        }
        *word = LoadU32BE(window_.data() + (dataRel - windowStart_));
        return noErr;
    }

private:
    static constexpr uint64_t kWindowSize = 16384;
    // Held by reference, so the fork must outlive this object.
    const ForkReader& fork_;
    const uint64_t dataOff_;
    std::vector<uint64_t> offsets_;
    std::vector<uint8_t> window_;
    uint64_t windowStart_ = 0;
};

// Does the reading for ReadMap, which supplies an empty Map and clears what an error leaves half
// filled.
OSErr ReadMapChecked(const ForkReader& fork, Map& out) {
    const uint64_t size = fork.Size();
    if (size == 0) return eofErr;
    if (size < kHeaderSize) return mapReadErr;
    uint8_t hdr[kHeaderSize];
    if (OSErr e = fork.Read(0, hdr, sizeof hdr)) return e;
    const uint64_t dataOff = LoadU32BE(hdr), mapOff = LoadU32BE(hdr + 4);
    const uint64_t dataLen = LoadU32BE(hdr + 8), mapLen = LoadU32BE(hdr + 12);
    // The 32-bit fields are held in 64 bits, so an offset of 0xFFFFFFFF plus a length cannot wrap
    // round to a small sum and pass.
    if (dataOff + dataLen > size || mapOff + mapLen > size) return mapReadErr;
    // Thirty bytes are the header and the type count, so the fixed fields read below lie inside
    // the buffer.
    if (mapLen < kMapHeaderSize + 2) return mapReadErr;

    // The length has been checked against the fork, so a forged map length cannot ask for more
    // memory than the fork's own size.
    std::vector<uint8_t> map(static_cast<size_t>(mapLen));
    if (OSErr e = fork.Read(mapOff, map.data(), map.size())) return e;
    const uint8_t* m = map.data();

    out.attrs = LoadU16BE(m + 22);
    const uint32_t typeList = LoadU16BE(m + 24);
    const uint32_t nameList = LoadU16BE(m + 26);
    if (typeList + 2 > mapLen || nameList > mapLen) return mapReadErr;
    std::vector<uint64_t> wordOffsets;
    const uint32_t rawTypes = LoadU16BE(m + typeList);
    // The count is stored less one, so 0 means one type and 0xFFFF means none.
    const uint32_t typeCount = rawTypes == 0xFFFF ? 0 : rawTypes + 1;
    if (typeList + 2 + uint64_t{kTypeEntrySize} * typeCount > mapLen) return mapReadErr;

    for (uint32_t t = 0; t < typeCount; ++t) {
        const uint8_t* te = m + typeList + 2 + kTypeEntrySize * t;
        const uint32_t type = LoadU32BE(te);
        // Here 0xFFFF means 65536 resources, for a reference count has no form for zero.
        const uint32_t refCount = LoadU16BE(te + 4) + 1u;
        // Reference lists are placed from the start of the type list, not of the map.
        const uint64_t refStart = typeList + uint64_t{LoadU16BE(te + 6)};
        if (refStart + uint64_t{kRefEntrySize} * refCount > mapLen) return mapReadErr;

        // A type listed twice goes on filling its first entry. The pointer stays good through the
        // inner loop because types are added only here.
        Type* into = FindType(out, type);
        if (!into) {
            out.types.push_back(Type{type, {}});
            into = &out.types.back();
        }
        for (uint32_t r = 0; r < refCount; ++r) {
            const uint8_t* re = m + refStart + kRefEntrySize * r;
            Ref ref;
            ref.id = static_cast<int16_t>(LoadU16BE(re));
            const uint32_t nameOff = LoadU16BE(re + 2);
            ref.attrs = re[4];
            const uint64_t dataRel = LoadU24BE(re + 5);
            if (nameOff != kNoName) {
                const uint64_t at = uint64_t{nameList} + nameOff;
                // The first test makes sure the length byte itself is inside the map before the
                // second one reads it.
                if (at + 1 > mapLen || at + 1 + m[at] > mapLen) return mapReadErr;
                ref.hasName = true;
                ref.name.assign(reinterpret_cast<const char*>(m + at + 1), m[at]);
            }
            // Guarantees that each word handed to LengthWords lies whole in the data area.
            if (dataRel + 4 > dataLen) return mapReadErr;
            ref.dataPos = dataRel; // the word's place until the lengths are read
            wordOffsets.push_back(dataRel);
            into->refs.push_back(std::move(ref));
        }
    }
    LengthWords lengths(fork, dataOff, std::move(wordOffsets));
    for (Type& type : out.types) {
        for (Ref& ref : type.refs) {
            const uint64_t dataRel = ref.dataPos;
            if (OSErr e = lengths.Read(dataRel, &ref.dataLength)) return e;
            if (dataRel + 4 + ref.dataLength > dataLen) return mapReadErr;
            // Changes from the word's place in the data area to the data's place in the fork. With
            // the area at 256 and the word at 10, the data starts at 270.
            ref.dataPos = dataOff + dataRel + 4;
        }
    }
    return noErr;
}

} // namespace

OSErr MemoryReader::Read(uint64_t offset, void* dst, size_t n) const {
    // Comparing with the space left avoids an overflow of offset + n, and the first test keeps the
    // subtraction from wrapping. In 10 bytes, 3 at offset 8 fail, while 0 at offset 10 succeed.
    if (offset > n_ || n > n_ - offset) return eofErr;
    if (n) std::memcpy(dst, bytes_ + offset, n);
    return noErr;
}

// The map is emptied before reading and again on any error, so the caller never sees a partly read
// one.
OSErr ReadMap(const ForkReader& fork, Map& out) {
    out = Map{};
    OSErr e;
    try {
        e = ReadMapChecked(fork, out);
    } catch (const std::bad_alloc&) {
        e = memFullErr;
    }
    if (e) out = Map{};
    return e;
}

OSErr WriteFork(const std::vector<OutType>& types, uint16_t mapAttrs, std::vector<uint8_t>& out) {
    try {
        out.clear();
        uint32_t typeCount = 0, refCount = 0;
        for (const OutType& t : types) {
            // A count stored less one cannot express zero resources, so empty types are left out.
            // The loop below must skip the same ones or the offsets would be off.
            if (t.res.empty()) continue;
            if (t.res.size() > 0x10000) return addResFailed;
            ++typeCount;
            refCount += static_cast<uint32_t>(t.res.size());
        }
        // 0xFFFF types are stored as 0xFFFE, which keeps the stored 0xFFFF free to mean none.
        if (typeCount > 0xFFFF) return addResFailed;
        const uint64_t refListsStart = 2 + uint64_t{kTypeEntrySize} * typeCount;
        const uint64_t nameList =
            kMapHeaderSize + refListsStart + uint64_t{kRefEntrySize} * refCount;
        // The name list comes after all reference lists, so this one test also keeps their 16-bit
        // offsets in range. For a single type it allows 5458 resources: 28 + 10 + 12 * 5458 is
        // 65534.
        if (nameList > 0xFFFF) return addResFailed;

        std::vector<uint8_t> data, typeList, refLists, names;
        Append16BE(typeList, typeCount == 0 ? 0xFFFF : typeCount - 1);
        for (const OutType& t : types) {
            if (t.res.empty()) continue;
            Append32BE(typeList, t.type);
            Append16BE(typeList, static_cast<uint32_t>(t.res.size() - 1));
            Append16BE(typeList, static_cast<uint32_t>(refListsStart + refLists.size()));
            for (const OutRes& r : t.res) {
                // Only the start of a resource must fit in 3 bytes, so the last one may run far
                // beyond that limit.
                if (data.size() > kMaxDataOffset || r.data.size() > 0xFFFFFFFFu - data.size())
                    return addResFailed;
                Append16BE(refLists, static_cast<uint16_t>(r.id));
                if (r.hasName) {
                    // A name at offset 0xFFFF would read back as no name. An empty name still gets
                    // its length byte and so stays distinct from none.
                    if (names.size() >= kNoName || r.name.size() > 255) return addResFailed;
                    Append16BE(refLists, static_cast<uint32_t>(names.size()));
                    names.push_back(static_cast<uint8_t>(r.name.size()));
                    names.insert(names.end(), r.name.begin(), r.name.end());
                } else {
                    Append16BE(refLists, kNoName);
                }
                refLists.push_back(r.attrs);
                Append24BE(refLists, static_cast<uint32_t>(data.size()));
                Append32BE(refLists, 0);
                Append32BE(data, static_cast<uint32_t>(r.data.size()));
                data.insert(data.end(), r.data.begin(), r.data.end());
            }
        }
        const uint64_t mapLen = nameList + names.size();
        // Two unnamed resources of one type with 3 and 5 bytes take 16 bytes of data, the second
        // at offset 7. The map then starts at 272 and is 28 + 10 + 24 = 62 bytes long.
        const uint64_t mapOff = kDataStart + uint64_t{data.size()};
        if (mapOff + mapLen > 0xFFFFFFFFu) return addResFailed;

        std::vector<uint8_t> header;
        Append32BE(header, kDataStart);
        Append32BE(header, static_cast<uint32_t>(mapOff));
        Append32BE(header, static_cast<uint32_t>(data.size()));
        Append32BE(header, static_cast<uint32_t>(mapLen));

        out.reserve(static_cast<size_t>(mapOff + mapLen));
        out = header;
        // Fills the space between the 16-byte header and the data with zeros.
        out.resize(kDataStart, 0);
        out.insert(out.end(), data.begin(), data.end());
        out.insert(out.end(), header.begin(), header.end()); // the map starts with a header copy
        Append32BE(out, 0);                                  // next map (in memory only)
        Append16BE(out, 0);                                  // file reference (in memory only)
        Append16BE(out, mapAttrs);
        Append16BE(out, kMapHeaderSize);
        Append16BE(out, static_cast<uint32_t>(nameList));
        // The three parts must follow in this order without gaps, since the offsets stored above
        // were computed for it.
        out.insert(out.end(), typeList.begin(), typeList.end());
        out.insert(out.end(), refLists.begin(), refLists.end());
        out.insert(out.end(), names.begin(), names.end());
        return noErr;
    } catch (const std::bad_alloc&) {
        out.clear();
        return memFullErr;
    }
}

} // namespace kzplat::resfmt
