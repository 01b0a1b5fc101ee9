// Reading a fork's map: every resource's length and place as written, whatever the sizes, in a
// few reads of the fork rather than one read per resource.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ResourceFormat.h"

namespace {

namespace resfmt = kzplat::resfmt;

constexpr uint32_t kTEST = 0x54455354; // 'TEST'
constexpr uint32_t kMORE = 0x4D4F5245; // 'MORE'

// A fork in memory that counts the reads made of it.
class CountingReader final : public resfmt::ForkReader {
public:
    explicit CountingReader(const std::vector<uint8_t>& bytes)
        : fMemory(bytes.data(), bytes.size()) {}
    uint64_t Size() const override { return fMemory.Size(); }
    OSErr Read(uint64_t offset, void* dst, size_t n) const override {
        ++fReads;
        fBytes += n;
        return fMemory.Read(offset, dst, n);
    }
    int Reads() const { return fReads; }
    size_t Bytes() const { return fBytes; }

private:
    resfmt::MemoryReader fMemory;
    mutable int fReads = 0;
    mutable size_t fBytes = 0;
};

resfmt::OutRes Resource(int16_t id, size_t size) {
    resfmt::OutRes res;
    res.id = id;
    res.data.resize(size);
    for (size_t i = 0; i < size; ++i)
        res.data[i] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(id));
    return res;
}

struct ForkCase {
    const char* what;
    std::vector<size_t> sizes;
};

TEST(ResourceMapRead, EveryLengthAndPlaceIsReadAsWrittenInFewReads) {
    const std::vector<ForkCase> cases = {
        {"one empty resource", {0}},
        {"many small ones", std::vector<size_t>(400, 3)},
        {"small ones across several windows", std::vector<size_t>(900, 61)},
        {"one larger than a window among small ones", {5, 40000, 7, 0, 16380, 16381, 2}},
        {"lengths ending on a window's last bytes", {16376, 0, 16372, 1}},
    };
    for (const ForkCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<resfmt::OutType> types(2);
        types[0].type = kTEST;
        types[1].type = kMORE;
        size_t dataBytes = 0;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            types[i % 2].res.push_back(Resource(static_cast<int16_t>(128 + i), c.sizes[i]));
            dataBytes += 4 + c.sizes[i];
        }
        std::vector<uint8_t> fork;
        ASSERT_EQ(resfmt::WriteFork(types, 0, fork), noErr);
        CountingReader reader(fork);
        resfmt::Map map;
        ASSERT_EQ(resfmt::ReadMap(reader, map), noErr);
        size_t refs = 0;
        for (const resfmt::Type& type : map.types) {
            const resfmt::OutType& written = type.type == kTEST ? types[0] : types[1];
            ASSERT_EQ(type.refs.size(), written.res.size());
            for (size_t i = 0; i < type.refs.size(); ++i) {
                const resfmt::Ref& ref = type.refs[i];
                const std::vector<uint8_t>& data = written.res[i].data;
                EXPECT_EQ(ref.id, written.res[i].id);
                ASSERT_EQ(ref.dataLength, data.size());
                ASSERT_LE(ref.dataPos + ref.dataLength, fork.size());
                EXPECT_TRUE(std::equal(data.begin(), data.end(), fork.begin() + ref.dataPos));
                ++refs;
            }
        }
        EXPECT_EQ(refs, c.sizes.size());
        // The header, the map, then a read each time a length word lies past the window the
        // last read gave (16384 bytes from the word it was read for).
        const size_t windows = dataBytes / (16384 - 4) + 1;
        EXPECT_LE(static_cast<size_t>(reader.Reads()), 2 + windows);
    }
}

// Resources larger than a window: each length word is read on its own, 4 bytes, and none of the
// data between them is read.
TEST(ResourceMapRead, LargeResourcesCostOnlyTheirLengthWords) {
    for (const size_t count : {size_t{1}, size_t{8}, size_t{40}}) {
        SCOPED_TRACE(count);
        std::vector<resfmt::OutType> types(2);
        types[0].type = kTEST;
        types[1].type = kMORE;
        for (size_t i = 0; i < count; ++i)
            types[i % 2].res.push_back(Resource(static_cast<int16_t>(128 + i), 20000 + i));
        std::vector<uint8_t> fork;
        ASSERT_EQ(resfmt::WriteFork(types, 0, fork), noErr);
        const uint64_t mapLen = uint64_t{fork[12]} << 24 | uint64_t{fork[13]} << 16 |
                                uint64_t{fork[14]} << 8 | fork[15];
        CountingReader reader(fork);
        resfmt::Map map;
        ASSERT_EQ(resfmt::ReadMap(reader, map), noErr);
        EXPECT_EQ(static_cast<size_t>(reader.Reads()), 2 + count);
        EXPECT_EQ(reader.Bytes(), 16 + mapLen + 4 * count);
        size_t lengths = 0;
        for (const resfmt::Type& type : map.types)
            for (const resfmt::Ref& ref : type.refs)
                lengths += ref.dataLength == 20000 + static_cast<size_t>(ref.id - 128);
        EXPECT_EQ(lengths, count);
    }
}

// A length that runs past the data area is refused, in the first window or a later one.
TEST(ResourceMapRead, ALengthRunningPastTheDataAreaIsRefused) {
    for (const size_t before : {size_t{0}, size_t{20}, size_t{300}}) {
        SCOPED_TRACE(before);
        std::vector<resfmt::OutType> types(1);
        types[0].type = kTEST;
        for (size_t i = 0; i < before; ++i)
            types[0].res.push_back(Resource(static_cast<int16_t>(1 + i), 100));
        types[0].res.push_back(Resource(1000, 10));
        std::vector<uint8_t> fork;
        ASSERT_EQ(resfmt::WriteFork(types, 0, fork), noErr);
        // The last resource's length word, made larger than what the data area holds.
        CountingReader first(fork);
        resfmt::Map map;
        ASSERT_EQ(resfmt::ReadMap(first, map), noErr);
        const uint64_t word = map.types[0].refs.back().dataPos - 4;
        fork[word] = 0x00;
        fork[word + 1] = 0x10;
        CountingReader reader(fork);
        EXPECT_EQ(resfmt::ReadMap(reader, map), mapReadErr);
        EXPECT_TRUE(map.types.empty());
    }
}

} // namespace
