// The standard resource-fork layout, read and written field by field (big-endian). Shared by
// the Resource Manager stand-in and the resource compiler; it knows nothing of handles.
//
// Layout (every number big-endian; offsets in bytes):
//   fork header, 16 bytes at 0: data area offset (4), map offset (4), data area length (4),
//     map length (4). A fork that is written starts its data at 256, after the header and
//     the reserved areas.
//   data area: per resource, its length (4) and then its bytes.
//   map, 28-byte header: a copy of the fork header or zeros (16), reserved for the next map's
//     handle (4) and the file reference (2), map attributes (2), offset of the type list from
//     the map (2), offset of the name list from the map (2).
//   type list: number of types less one (2), then per type 8 bytes: the type (4), number of
//     its resources less one (2), offset of its reference list from the type list (2).
//   reference list: per resource 12 bytes: id (2), offset of its name from the name list or
//     0xFFFF for none (2), attributes (1), offset of its data from the data area (3), reserved
//     for the handle (4).
//   name list: per name, a length byte and that many Mac Roman bytes.
// Rules a fork must obey to be read (ReadMap checks each one and answers mapReadErr):
//   every offset plus the length it introduces stays inside the fork, the type list, each
//   reference list and each name inside the map, each resource's length inside the data
//   area; data offsets fit 3 bytes (kMaxDataOffset). An empty fork is not a map (eofErr).
#pragma once

#include <kzmac/Resources.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kzplat::resfmt {

constexpr uint32_t kHeaderSize = 16;
// New files put their data after the header and the reserved system and application areas.
constexpr uint32_t kDataStart = 256;
constexpr uint32_t kMapHeaderSize = 28;
constexpr uint32_t kTypeEntrySize = 8;
constexpr uint32_t kRefEntrySize = 12;
constexpr uint32_t kMaxDataOffset = 0xFFFFFF; // 3-byte data offsets
constexpr uint16_t kNoName = 0xFFFF;

// Source of a fork's bytes. Read answers noErr only when all n bytes were read.
class ForkReader {
public:
    virtual ~ForkReader() = default;
    virtual uint64_t Size() const = 0;
    virtual OSErr Read(uint64_t offset, void* dst, size_t n) const = 0;
};

class MemoryReader final : public ForkReader {
public:
    MemoryReader(const uint8_t* bytes, size_t n) : bytes_(bytes), n_(n) {}
    uint64_t Size() const override { return n_; }
    OSErr Read(uint64_t offset, void* dst, size_t n) const override;

private:
    const uint8_t* bytes_;
    size_t n_;
};

// One reference as it lies in a fork: its data is `dataLength` bytes at fork offset `dataPos`.
struct Ref {
    int16_t id = 0;
    bool hasName = false;
    std::string name; // Mac Roman bytes, at most 255
    uint8_t attrs = 0;
    uint64_t dataPos = 0;
    uint32_t dataLength = 0;
};

struct Type {
    uint32_t type = 0;
    std::vector<Ref> refs;
};

struct Map {
    uint16_t attrs = 0;
    std::vector<Type> types;
};

// Reads and checks a map: every offset and count must stay inside the fork. An empty fork
// answers eofErr, anything malformed mapReadErr. Types listed twice are merged.
OSErr ReadMap(const ForkReader& fork, Map& out);

// A resource to write, with its bytes.
struct OutRes {
    int16_t id = 0;
    bool hasName = false;
    std::string name;
    uint8_t attrs = 0;
    std::vector<uint8_t> data;
};

struct OutType {
    uint32_t type = 0;
    std::vector<OutRes> res;
};

// Lays out a whole fork: header, reserved areas, data in map order, map, names.
// Answers addResFailed when the contents exceed what the layout's offsets can address.
OSErr WriteFork(const std::vector<OutType>& types, uint16_t mapAttrs, std::vector<uint8_t>& out);

} // namespace kzplat::resfmt
