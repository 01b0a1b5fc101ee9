// The design resource file on a structure made in a temporary folder, through the host's real
// dispatcher with every request recorded; and without a structure, where nothing is asked.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>
#include <vector>

#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "TempFolder.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/StructureServices.h"
#include "pluginhost/DispatchExternCall.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VTypedArrays.h"
#include "toolbox/system/EngineCallback.h"
#include "ui/VDesignResFile.h"

namespace {

// Global because EngineCallback is a plain function pointer that carries no context. Each test
// therefore starts from an emptied list.
std::vector<int32_t> gSelectors;
bool gFailAdd = false;

void Recorder(int32_t selector, EngineBlock* block) {
    // Noted before the request is refused or passed on, so a refused request is counted as well.
    gSelectors.push_back(selector);
    // Answers the add request with an error instead of passing it on, so the host adds no
    // resource.
    if (gFailAdd && selector == -310) {
        block->fError = -108;
        return;
    }
    DispatchExternCall(selector, block);
}

size_t Count(int32_t selector) {
    size_t n = 0;
    for (int32_t s : gSelectors)
        n += s == selector;
    return n;
}

constexpr OSType kCreator = 0x4B7A3036;       // 'Kz06'
constexpr OSType kStructureKind = 0x42415335; // 'BAS5'
constexpr ResType kType = 0x464F524D;         // 'FORM'
constexpr ResType kEmptyType = 0x4E4F4E45;    // 'NONE'

TEST(DesignResFileWithoutStructure, AsksNothingAndAnswersEmpty) {
    gSelectors.clear();
    EngineCallback = Recorder;
    {
        VDesignResFile file;
        // The constructor makes one request, for the structure. The list still has one entry at
        // the end of the block, so none of the calls in between asked the host for anything.
        EXPECT_EQ(gSelectors, (std::vector<int32_t>{-347}));
        EXPECT_EQ(file.GetStructureRef(), -1);
        EXPECT_FALSE(file.IsOpen());
        VMacStr<31> name;
        name.FromMacCString("x");
        EXPECT_EQ(file.AddResource(kType, 1, &name, "ab", 2), -1);
        EXPECT_EQ(file.GetResource(kType, 1, nullptr), nullptr);
        EXPECT_EQ(file.GetNamedResource(kType, name, nullptr), nullptr);
        EXPECT_EQ(file.CountResources(kType), 0);
        EXPECT_EQ(file.GetTypes(), nullptr);
        EXPECT_EQ(file.Update(), 401);
        EXPECT_FALSE(file.RemoveAllResources(kType));
        EXPECT_FALSE(file.HasResource(kType, 1));
        // The pair is allowed without a structure and sends no request.
        file.BeginUse();
        file.EndUse();
        EXPECT_EQ(gSelectors.size(), 1u);
    }
    EngineCallback = nullptr;
}

class DesignResFile : public kztest::ShellTest {
protected:
    // The order matters: the services and the resource manager have to be there before the file is
    // created. The recorder is installed last, so the requests of the setup are not in the list.
    // Resource 5, "Input", with the bytes "frm" is what the tests start from.
    void SetUp() override {
        ShellTest::SetUp();
        InstallStorageStructureServices();
        CreatePseudoResManager();
        FSSpec spec;
        (void)MakeFSSpecFromPath(folder.Colon("structure").c_str(), &spec, false);
        ref = PseudoCreateResFile(&spec, kCreator, kStructureKind);
        ASSERT_GT(ref, 0) << gPseudoLastError;
        Handle data = NewHandle(3);
        std::memcpy(*data, "frm", 3);
        PseudoAddResource(data, kType, 5);
        PseudoSetResName(kType, 5, kztest::PStr("Input"));
        SetPseudoStructureFile(PseudoFindResFile(ref));
        // The reference is shared by the whole process, so it is saved here and put back in
        // TearDown.
        savedStructureRes = gStructureResFile;
        gStructureResFile = 2;
        gSelectors.clear();
        gFailAdd = false;
        EngineCallback = Recorder;
    }
    void TearDown() override {
        // The recorder goes first, so closing the file is not recorded. The structure is unset
        // before the file it points to is closed.
        EngineCallback = nullptr;
        gStructureResFile = savedStructureRes;
        SetPseudoStructureFile(nullptr);
        if (PseudoFindResFile(ref)) PseudoCloseResFile(ref, false);
        RemoveStorageStructureServices();
        ShellTest::TearDown();
    }
    kztest::TempFolder folder{"dsgn"};
    int16_t ref = 0;
    int16_t savedStructureRes = -1;
};

TEST_F(DesignResFile, AddWithAChosenIdAndAFailingHost) {
    VDesignResFile file;
    EXPECT_EQ(file.GetStructureRef(), ref);
    EXPECT_TRUE(file.IsOpen());
    VMacStr<31> name;
    name.FromMacCString("Output");
    // The identifier -1 leaves the choice to the file, which must return a positive number other
    // than 5, as that one is taken.
    const int16_t id = file.AddResource(kType, -1, &name, "xyz", 3);
    EXPECT_GT(id, 0);
    EXPECT_NE(id, 5);
    EXPECT_EQ(file.GetIdByName(kType, name), id);
    EXPECT_EQ(file.CountResources(kType), 2);

    gFailAdd = true;
    // Adding makes a copy of the bytes. When the host refuses, nobody takes that copy over, so the
    // number of blocks in use has to be back where it was.
    const size_t blocks = kzplat::ArenaBlocksInUse();
    EXPECT_EQ(file.AddResource(kType, 9, &name, "xyz", 3), -1);
    EXPECT_EQ(kzplat::ArenaBlocksInUse(), blocks); // the copy did not stay behind
}

TEST_F(DesignResFile, OneLoadedEntryPerHandleAndOneUnlockPerRelease) {
    VDesignResFile file;
    // Set to true first, so the false below proves that the call wrote its answer.
    bool loaded = true;
    Handle first = file.GetResource(kType, 5, &loaded);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(loaded);
    // The second request gives the same handle and no second entry, so a single release is enough
    // to empty the list.
    Handle second = file.GetResource(kType, 5, &loaded);
    EXPECT_EQ(second, first);
    EXPECT_EQ(file.CountLoaded(), 1u);
    gSelectors.clear();
    // The first release finds the handle in the list and sends both the unlock, -439, and the
    // release, -314.
    file.ReleaseResourceHandle(first);
    EXPECT_EQ(Count(-439), 1u);
    EXPECT_EQ(Count(-314), 1u);
    EXPECT_EQ(file.CountLoaded(), 0u);
    file.ReleaseResourceHandle(first);
    EXPECT_EQ(Count(-439), 1u); // no longer in the list: released without the unlock
    EXPECT_EQ(Count(-314), 2u);
}

TEST_F(DesignResFile, EdgeCases) {
    VDesignResFile file;
    // Removing from a type without resources succeeds; without a structure the same call answers
    // false.
    EXPECT_TRUE(file.RemoveAllResources(kEmptyType));
    gSelectors.clear();
    // Without a BeginUse before it, EndUse has nothing to restore and sends no request.
    file.EndUse();
    EXPECT_TRUE(gSelectors.empty());
    VMacStr<31> missing;
    missing.FromMacCString("Nobody");
    EXPECT_EQ(file.GetNamedResource(kType, missing, nullptr), nullptr);
    VMacStr<31> input;
    input.FromMacCString("Input");
    Handle named = file.GetNamedResource(kType, input, nullptr);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(std::memcmp(*named, "frm", 3), 0);
    EXPECT_EQ(file.GetResourceId(named), 5);
    file.ReleaseResourceHandle(named);

    VArrayWord* ids = file.GetResourceIds(kType);
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(ids->GetCount(), 1);
    // The arrays of identifiers and types belong to the caller, who has to delete them.
    delete ids;
    VArrayLong* types = file.GetTypes();
    ASSERT_NE(types, nullptr);
    bool listed = false;
    // The array counts from 1. The structure may hold other types too, so the test looks for its
    // own and does not compare the whole list.
    for (int32_t n = 1; n <= types->GetCount(); ++n)
        listed = listed || static_cast<ResType>(types->GetLong(n)) == kType;
    EXPECT_TRUE(listed);
    delete types;

    // Around a use, the structure is current; afterwards the file that was.
    file.BeginUse();
    EXPECT_EQ(PseudoCurResFile(), ref);
    file.EndUse();
    EXPECT_TRUE(file.HasResource(kType, 5));
    EXPECT_FALSE(file.HasResource(kType, 6));
    EXPECT_TRUE(file.RemoveAllResources(kType));
    EXPECT_EQ(file.CountResources(kType), 0);
}

} // namespace
