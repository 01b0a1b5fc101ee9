/*
 * Gives the pseudo resource tests their surroundings and their input. The fixture sets up the
 * resource manager and the storage engine's services before a test and takes them down after it;
 * in between, a name becomes an FSSpec in the temporary folder and then a created or opened file
 * object. Structure files are built as plain bytes, without the pseudo resource calls that will
 * read them. The builder places the data blocks first, because the map written after them needs
 * their offsets.
 */
#include "PseudoTestSupport.h"

#include <map>

#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/StructureServices.h"

namespace kzpseudotest {

// The structure writes of the storage engine go to the pseudo resource files, as the database
// files' start-up installs them.
void PseudoTest::SetUp() {
    CreatePseudoResManager();
    InstallStorageStructureServices();
}

void PseudoTest::TearDown() {
    // The reverse of SetUp: the storage engine loses its services before the pseudo resources
    // behind them are reset.
    RemoveStorageStructureServices();
    ResetPseudoResources();
}

FSSpec PseudoTest::Spec(const std::string& name) const {
    FSSpec spec;
    const OSErr err = MakeFSSpecFromPath(folder.Colon(name).c_str(), &spec, false);
    // fnfErr is accepted because CreateFile needs the FSSpec of a file that does not exist yet.
    EXPECT_TRUE(err == noErr || err == fnfErr) << err;
    return spec;
}

CPseudoResFile* PseudoTest::CreateFile(const std::string& name) {
    const FSSpec spec = Spec(name);
    const int16_t ref = PseudoCreateResFile(&spec, kCreator, kStructureKind);
    return ref > 0 ? PseudoFindResFile(ref) : nullptr;
}

CPseudoResFile* PseudoTest::OpenFile(const std::string& name, bool readOnly) {
    const FSSpec spec = Spec(name);
    const int16_t ref = PseudoOpenResFile(&spec, readOnly);
    return ref > 0 ? PseudoFindResFile(ref) : nullptr;
}

namespace {

void Put32(kztest::Bytes& b, size_t at, uint32_t v, bool big) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(big ? v >> (24 - 8 * i) : v >> (8 * i));
}

void Put16(kztest::Bytes& b, size_t at, uint16_t v, bool big) {
    b[at] = uint8_t(big ? v >> 8 : v);
    b[at + 1] = uint8_t(big ? v : v >> 8);
}

} // namespace

kztest::Bytes BuildStructureFile(const std::vector<HandResource>& resources, bool big) {
    // Blocks of the data from 5696 on; the map's region of 1024 bytes at 4672.
    std::vector<int32_t> offsets;
    int64_t end = 5696;
    for (const HandResource& r : resources) {
        offsets.push_back(int32_t(end));
        // A block is 8 bytes of header and the data, rounded up to 64: 92 bytes of data need 100,
        // so the next block starts 128 further on.
        end += (int64_t(r.data.size()) + 8 + 63) / 64 * 64;
    }
    std::vector<ResType> types;
    std::map<ResType, std::vector<size_t>> byType;
    for (size_t i = 0; i < resources.size(); ++i) {
        if (!byType.count(resources[i].type)) types.push_back(resources[i].type);
        byType[resources[i].type].push_back(i);
    }
    // The count of types takes 2 bytes, a type 6 and a resource 20: two types of one resource give
    // 2 + 26 + 26 = 54.
    int64_t mapSize = 2;
    for (ResType t : types)
        mapSize += 6 + 20 * int64_t(byType[t].size());
    EXPECT_LE(mapSize, 1024) << "the hand-built map must fit its first region";
    const int32_t usedEnd = int32_t(end);
    // The 512 bytes past the used end stay zero and are not marked in the bitmap. With no
    // resources the used end 5696 gives 89 blocks: eleven bitmap bytes of 0xFF and one of 0x01.
    kztest::Bytes b(size_t(usedEnd) + 512, 0);
    // Header.
    Put32(b, 0, 0x44445558, big);
    Put32(b, 4, uint32_t(usedEnd), big);
    Put32(b, 8, 4672, big);
    Put32(b, 12, 64, big);
    Put32(b, 16, uint32_t(mapSize), big);
    Put32(b, 20, 0, big);
    Put32(b, 24, 0x4D676963, big);
    // Allocation table: page 0 at 4160.
    Put32(b, 64, 4160, big);
    // Bitmap: every block below the used end is in use (header, table, page, map, data).
    for (int32_t block = 0; block < usedEnd / 64; ++block)
        b[4160 + size_t(block / 8)] |= uint8_t(1u << (block % 8));
    // Data blocks.
    for (size_t i = 0; i < resources.size(); ++i) {
        const size_t at = size_t(offsets[i]);
        Put16(b, at, 0x4446, big);
        Put32(b, at + 2, resources[i].type, big);
        Put16(b, at + 6, uint16_t(resources[i].id), big);
        std::copy(resources[i].data.begin(), resources[i].data.end(), b.begin() + long(at + 8));
    }
    // Map.
    size_t at = 4672;
    Put16(b, at, uint16_t(types.size()), big);
    at += 2;
    for (ResType t : types) {
        Put16(b, at, uint16_t(byType[t].size()), big);
        Put32(b, at + 2, t, big);
        at += 6;
        for (size_t i : byType[t]) {
            Put32(b, at, 0, big);
            Put32(b, at + 4, uint32_t(offsets[i]), big);
            // The length counts the block's 8 header bytes as well as the data.
            Put32(b, at + 8, uint32_t(resources[i].data.size() + 8), big);
            Put16(b, at + 12, resources[i].attributes, big);
            Put16(b, at + 14, uint16_t(resources[i].id), big);
            Put32(b, at + 16, resources[i].date, big);
            at += 20;
        }
    }
    return b;
}

} // namespace kzpseudotest
