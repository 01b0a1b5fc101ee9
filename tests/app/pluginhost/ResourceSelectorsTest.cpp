// The resource selectors on a structure file made in a temporary folder: the file of fTable is
// the one worked on, a reference outside the chain changes nothing, handles are checked.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "Bytes.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "TempFolder.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PreferenceResources.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/StructureServices.h"
#include "pluginhost/DispatchExternCall.h"
#include "toolbox/system/ResourceForkHelpers.h"

namespace {

template <typename T> T Value(T v) {
    return v;
}

constexpr OSType kCreator = 0x4B7A3036;       // 'Kz06'
constexpr OSType kStructureKind = 0x42415335; // 'BAS5'
constexpr ResType kType = 0x54455354;         // 'TEST'

class ResourceSelectors : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        InstallStorageStructureServices();
        CreatePseudoResManager();
        FSSpec spec;
        (void)MakeFSSpecFromPath(folder.Colon("structure").c_str(), &spec, false);
        ref = PseudoCreateResFile(&spec, kCreator, kStructureKind);
        ASSERT_GT(ref, 0) << gPseudoLastError;
        Handle data = NewHandle(4);
        std::memcpy(*data, "abcd", 4);
        PseudoAddResource(data, kType, 128);
        PseudoSetResName(kType, 128, kztest::PStr("first"));
        ASSERT_TRUE(PseudoUpdateResFile(ref));
    }
    void TearDown() override {
        if (PseudoFindResFile(ref)) PseudoCloseResFile(ref, false);
        RemoveStorageStructureServices();
        ShellTest::TearDown();
    }
    kztest::TempFolder folder{"rsel"};
    int16_t ref = 0;
};

TEST_F(ResourceSelectors, WorkOnTheFileOfTheReference) {
    for (int16_t table : {int16_t(-1), ref}) {
        EngineBlock count{};
        count.fTable = table;
        count.fParam1 = static_cast<int32_t>(kType);
        DispatchExternCall(-317, &count);
        EXPECT_EQ(count.fError, 0) << table;
        EXPECT_EQ(Value(count.fParam3), 1) << table;

        EngineBlock get{};
        get.fTable = table;
        get.fParam1 = static_cast<int32_t>(kType);
        get.fParam2 = 128;
        get.fManyToOne = 1;
        DispatchExternCall(-312, &get);
        EXPECT_EQ(get.fError, 0);
        ASSERT_NE(Value(get.fHandle), nullptr);
        EXPECT_EQ(std::memcmp(*get.fHandle, "abcd", 4), 0);
        EXPECT_EQ(get.fManyToOne, 0);

        EngineBlock name{};
        name.fTable = table;
        name.fParam1 = static_cast<int32_t>(kType);
        name.fParam2 = 128;
        DispatchExternCall(-318, &name);
        EXPECT_EQ(kztest::PascalText(name.fName), "first");
        EXPECT_EQ(Value(name.fParam3), 4);
    }
    EXPECT_EQ(PseudoCurResFile(), ref);
}

// A reference that is no open file of the chain answers -4 and nothing is written, to that
// file or to the one that is current.
TEST_F(ResourceSelectors, AForgedReferenceChangesNothing) {
    const std::string path = folder.Path("structure");
    const kztest::Bytes before = kztest::ReadFileBytes(path);
    for (int16_t forged : {int16_t(0), int16_t(-2), int16_t(ref + 100), int16_t(32767)}) {
        Handle data = NewHandle(2);
        EngineBlock add{};
        add.fTable = forged;
        add.fParam1 = static_cast<int32_t>(kType);
        add.fParam2 = 300;
        add.fHandle = reinterpret_cast<PA_Handle>(data);
        kztest::SetPascal(add.fName, "new");
        DispatchExternCall(-310, &add);
        EXPECT_EQ(add.fError, -4) << forged;
        DisposeHandle(data);

        EngineBlock remove{};
        remove.fTable = forged;
        remove.fParam1 = static_cast<int32_t>(kType);
        remove.fParam2 = 128;
        DispatchExternCall(-311, &remove);
        EXPECT_EQ(remove.fError, -4) << forged;
    }
    EXPECT_EQ(PseudoCount1Resources(kType, false), 1);
    ASSERT_TRUE(PseudoUpdateResFile(ref));
    EXPECT_EQ(kztest::ReadFileBytes(path), before);
}

TEST_F(ResourceSelectors, ForgedHandlesAreRefused) {
    char onStack[16] = {};
    Handle freed = NewHandle(4);
    DisposeHandle(freed);
    for (Handle forged : {reinterpret_cast<Handle>(onStack), freed}) {
        for (int32_t selector : {310, 311, 314, 315, 316, 318, 319, 322, 417}) {
            EngineBlock block{};
            block.fTable = ref;
            block.fParam1 = static_cast<int32_t>(kType);
            block.fParam2 = 128;
            block.fHandle = reinterpret_cast<PA_Handle>(forged);
            DispatchExternCall(-selector, &block);
            EXPECT_EQ(block.fError, -1) << selector;
        }
    }
    EXPECT_EQ(PseudoCount1Resources(kType, false), 1);
}

TEST_F(ResourceSelectors, CreateWithAChosenIdAndRemoveByName) {
    Handle data = NewHandle(3);
    EngineBlock add{};
    add.fTable = ref;
    add.fParam1 = static_cast<int32_t>(kType);
    add.fManyToOne = 1;
    add.fHandle = reinterpret_cast<PA_Handle>(data);
    kztest::SetPascal(add.fName, "second");
    DispatchExternCall(-310, &add);
    EXPECT_EQ(add.fError, 0);
    const int16_t id = static_cast<int16_t>(Value(add.fParam2));
    EXPECT_NE(id, 128);
    EXPECT_EQ(PseudoCount1Resources(kType, false), 2);

    EngineBlock missing{};
    missing.fTable = ref;
    missing.fParam1 = static_cast<int32_t>(kType);
    kztest::SetPascal(missing.fName, "nobody");
    DispatchExternCall(-311, &missing);
    EXPECT_NE(missing.fError, 0);
    EXPECT_EQ(PseudoCount1Resources(kType, false), 2);

    EngineBlock byName{};
    byName.fTable = ref;
    byName.fParam1 = static_cast<int32_t>(kType);
    kztest::SetPascal(byName.fName, "second");
    DispatchExternCall(-311, &byName);
    EXPECT_EQ(byName.fError, 0);
    EXPECT_EQ(PseudoCount1Resources(kType, false), 1);
}

} // namespace

namespace {

constexpr int32_t kPseudoOnly = 0x5052657A;  // 'PRez'
constexpr ResType kInitialType = 0x494E4B7A; // 'INKz'

// A request of 342 or 346 with the path as the library sends it: the zero-terminated
// characters of a length-byte string.
EngineBlock PathRequest(const std::string& path, std::string& buffer) {
    buffer = path;
    EngineBlock block{};
    block.fTable = -1;
    block.fHandle = reinterpret_cast<PA_Handle>(buffer.data());
    return block;
}

// A classic resource file (its map in the data fork) holding 'INKz' 1, opened and current.
int16_t OpenClassicFileWithInitialResource(const std::string& colonPath, const char* bytes) {
    FSSpec spec;
    (void)MakeFSSpecFromPath(colonPath.c_str(), &spec, false);
    if (CreateResourceFileOfSpec(&spec, kCreator, kStructureKind, 0, true) != noErr) return -1;
    const int16_t file = OpenResourceFileOfSpec(&spec, 3);
    if (file == -1) return -1;
    UseResFile(file);
    Handle h = NewHandle(static_cast<Size>(std::strlen(bytes)));
    std::memcpy(*h, bytes, std::strlen(bytes));
    AddResource(h, kInitialType, 1, kztest::PStr(""));
    UpdateResFile(file);
    return file;
}

} // namespace

// 'PRez' opens the pseudo resource file only; without it a classic file of the path, or its
// ".RSR" companion, must open too, else the pseudo file is closed again.
TEST_F(ResourceSelectors, OpeningAPathWithAndWithoutItsClassicFile) {
    FSSpec spec;
    (void)MakeFSSpecFromPath(folder.Colon("other").c_str(), &spec, false);
    const int16_t made = PseudoCreateResFile(&spec, kCreator, kStructureKind);
    ASSERT_GT(made, 0);
    PseudoCloseResFile(made, true);
    const int32_t files = CountPseudoResFiles();
    std::string buffer;

    EngineBlock pseudoOnly = PathRequest(folder.Colon("other"), buffer);
    pseudoOnly.fParam1 = kPseudoOnly;
    DispatchExternCall(-342, &pseudoOnly);
    EXPECT_EQ(pseudoOnly.fError, 0);
    ASSERT_GT(pseudoOnly.fTable, 0);
    EXPECT_EQ(pseudoOnly.fField, -1);
    PseudoCloseResFile(pseudoOnly.fTable, false);
    EXPECT_EQ(CountPseudoResFiles(), files);

    // No classic file and no companion: both answers -1, the pseudo file closed again.
    EngineBlock withoutClassic = PathRequest(folder.Colon("other"), buffer);
    DispatchExternCall(-342, &withoutClassic);
    EXPECT_EQ(withoutClassic.fTable, -1);
    EXPECT_EQ(withoutClassic.fField, -1);
    EXPECT_EQ(CountPseudoResFiles(), files);

    // With a companion, both are open.
    FSSpec companion = spec;
    ReplaceFileExtension(companion.name, "RSR");
    ASSERT_EQ(CreateResourceFileOfSpec(&companion, kCreator, kStructureKind, 0, true), noErr);
    EngineBlock withClassic = PathRequest(folder.Colon("other"), buffer);
    DispatchExternCall(-342, &withClassic);
    ASSERT_GT(withClassic.fTable, 0);
    EXPECT_GT(withClassic.fField, 0);
    PseudoCloseResFile(withClassic.fTable, false);
    CloseResFile(withClassic.fField);

    // A missing file, and no path at all, open nothing.
    EngineBlock missing = PathRequest(folder.Colon("missing"), buffer);
    DispatchExternCall(-342, &missing);
    EXPECT_LE(missing.fTable, 0);
    EXPECT_EQ(missing.fField, -1);
    EngineBlock none{};
    none.fHandle = nullptr;
    DispatchExternCall(-342, &none);
    EXPECT_EQ(none.fTable, -1);
    EXPECT_EQ(none.fField, -1);
    EXPECT_EQ(CountPseudoResFiles(), files);
}

// A path of 4096 bytes without its terminator, ending where the readable memory ends (a guard
// page follows): 342 and 346 read no byte past it, answer a bad name and open or make nothing.
TEST_F(ResourceSelectors, APathWithoutItsTerminatorIsReadNoFurtherThanItsLimit) {
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    const size_t limit = 4096;
    const size_t span = (limit + page - 1) / page * page;
    void* mapped =
        ::mmap(nullptr, span + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* bytes = static_cast<char*>(mapped);
    ASSERT_EQ(::mprotect(bytes + span, page, PROT_NONE), 0);
    char* path = bytes + span - limit;
    std::memset(path, 'a', limit);
    const int32_t files = CountPseudoResFiles();
    for (int16_t selector : {int16_t(-342), int16_t(-346)}) {
        SCOPED_TRACE(selector);
        EngineBlock block{};
        block.fHandle = reinterpret_cast<decltype(block.fHandle)>(path);
        DispatchExternCall(selector, &block);
        EXPECT_EQ(block.fError, bdNamErr);
        EXPECT_EQ(block.fTable, -1);
        EXPECT_EQ(block.fField, -1);
        EXPECT_EQ(CountPseudoResFiles(), files);
    }
    ::munmap(mapped, span + page);
}

// An existing file is never replaced: 346 answers -1 in both fields and changes nothing.
TEST_F(ResourceSelectors, CreatingOverAnExistingFileChangesNothing) {
    PseudoCloseResFile(ref, true);
    const kztest::Bytes before = kztest::ReadFileBytes(folder.Path("structure"));
    std::string buffer;
    EngineBlock create = PathRequest(folder.Colon("structure"), buffer);
    DispatchExternCall(-346, &create);
    EXPECT_EQ(create.fTable, -1);
    EXPECT_EQ(create.fField, -1);
    EXPECT_EQ(kztest::ReadFileBytes(folder.Path("structure")), before);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("structure.RSR")));
}

// A new file gets the structure defaults and, from the classic chain's 'INKz' 1, its own
// 'INKz' 0, written into it; the open structure is left alone.
TEST_F(ResourceSelectors, CreatingAFileWritesItsInitialResourceIntoTheNewFile) {
    CPseudoResFile* structure = PseudoFindResFile(ref);
    SetPseudoStructureFile(structure);
    const int16_t classicBefore = CurResFile();
    const int16_t source = OpenClassicFileWithInitialResource(folder.Colon("source.rsrc"), "ink!");
    ASSERT_NE(source, -1);

    std::string buffer;
    EngineBlock create = PathRequest(folder.Colon("made"), buffer);
    DispatchExternCall(-346, &create);
    EXPECT_EQ(create.fError, 0);
    ASSERT_GT(create.fTable, 0);
    ASSERT_GT(create.fField, 0);
    EXPECT_TRUE(std::filesystem::exists(folder.Path("made.RSR")));
    // The classic file that was current before is current again.
    EXPECT_EQ(CurResFile(), source);

    // The open structure holds no initial resource.
    EngineBlock inStructure{};
    inStructure.fTable = ref;
    inStructure.fParam1 = static_cast<int32_t>(kInitialType);
    DispatchExternCall(-317, &inStructure);
    EXPECT_EQ(Value(inStructure.fParam3), 0);

    // The new file does, on disk: closed and opened again it still answers it.
    PseudoCloseResFile(create.fTable, true);
    FSSpec made;
    (void)MakeFSSpecFromPath(folder.Colon("made").c_str(), &made, false);
    const int16_t reopened = PseudoOpenResFile(&made, true);
    ASSERT_GT(reopened, 0);
    EngineBlock get{};
    get.fTable = reopened;
    get.fParam1 = static_cast<int32_t>(kInitialType);
    get.fParam2 = 0;
    DispatchExternCall(-312, &get);
    ASSERT_NE(Value(get.fHandle), nullptr);
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(Value(get.fHandle))), 4);
    EXPECT_EQ(std::memcmp(*reinterpret_cast<Handle>(Value(get.fHandle)), "ink!", 4), 0);
    PseudoCloseResFile(reopened, false);
    CloseResFile(create.fField);
    CloseResFile(source);
    UseResFile(classicBefore);
    SetPseudoStructureFile(nullptr);
}

// A companion name that is taken is not replaced: the new pseudo file goes again.
TEST_F(ResourceSelectors, CreatingBesideATakenCompanionNameLeavesIt) {
    ASSERT_TRUE(kztest::WriteFileBytes(folder.Path("new.RSR"), kztest::Bytes{1, 2, 3}));
    std::string buffer;
    EngineBlock create = PathRequest(folder.Colon("new"), buffer);
    DispatchExternCall(-346, &create);
    EXPECT_EQ(create.fTable, -1);
    EXPECT_EQ(create.fField, -1);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("new")));
    EXPECT_EQ(kztest::ReadFileBytes(folder.Path("new.RSR")), (kztest::Bytes{1, 2, 3}));
}

// Without a handle, an id of 0 with an empty name asks for the name of the resource whose id is
// 0; with a name it asks for that resource's id.
TEST_F(ResourceSelectors, NameAndIdOfAResourceWithoutItsHandle) {
    Handle data = NewHandle(6);
    std::memcpy(*data, "zeroid", 6);
    PseudoAddResource(data, kType, 0);
    PseudoSetResName(kType, 0, kztest::PStr("zero"));
    ASSERT_EQ(gPseudoLastError, 0);

    EngineBlock byId{};
    byId.fTable = ref;
    byId.fParam1 = static_cast<int32_t>(kType);
    byId.fParam2 = 0;
    DispatchExternCall(-318, &byId);
    EXPECT_EQ(byId.fError, 0);
    EXPECT_EQ(kztest::PascalText(byId.fName), "zero");
    EXPECT_EQ(Value(byId.fParam2), 0);
    EXPECT_EQ(Value(byId.fParam3), 6);

    EngineBlock byName{};
    byName.fTable = ref;
    byName.fParam1 = static_cast<int32_t>(kType);
    byName.fParam2 = 0;
    std::memcpy(byName.fName, kztest::PStr("first"), 6);
    DispatchExternCall(-318, &byName);
    EXPECT_EQ(byName.fError, 0);
    EXPECT_EQ(Value(byName.fParam2), 128);
    EXPECT_EQ(Value(byName.fParam3), 4);
}
