// The standard resource-fork layout, read and written field by field (big-endian). Shared by
// the Resource Manager stand-in and the resource compiler; it knows nothing of handles.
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
