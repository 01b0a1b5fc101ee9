// The resource selectors on a structure file made in a temporary folder: the file of fTable is
// the one worked on, a reference outside the chain changes nothing, handles are checked.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>

#include "Bytes.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "TempFolder.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/StructureServices.h"
#include "pluginhost/DispatchExternCall.h"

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
        for (int32_t selector : {310, 311, 314, 318, 319, 322, 417}) {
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
