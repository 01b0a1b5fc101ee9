// Resources and resource files through the library against the host's resource services, on a
// structure file made in a temporary folder.
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "HostLibraryTest.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/StructureServices.h"

namespace {

constexpr OSType kCreator = 0x4B7A3036;       // 'Kz06'
constexpr OSType kStructureKind = 0x42415335; // 'BAS5'
constexpr uint32_t kType = 0x54455354;        // 'TEST'

class ResourcesOnHost : public kztest::HostLibraryTest {
protected:
    void SetUp() override {
        HostLibraryTest::SetUp();
        InstallStorageStructureServices();
        CreatePseudoResManager();
        FSSpec spec;
        (void)MakeFSSpecFromPath(folder.Colon("structure").c_str(), &spec, false);
        ref = PseudoCreateResFile(&spec, kCreator, kStructureKind);
        ASSERT_GT(ref, 0) << gPseudoLastError;
    }
    void TearDown() override {
        if (PseudoFindResFile(ref)) PseudoCloseResFile(ref, false);
        RemoveStorageStructureServices();
        HostLibraryTest::TearDown();
    }
    kztest::TempFolder folder{"rlib"};
    int16_t ref = 0;
};

TEST_F(ResourcesOnHost, AResourceIsCreatedReadListedRenamedRewrittenAndRemoved) {
    const int16_t id = PA_CreateResource(ref, kType, -1, "first", "abcd", 4);
    ASSERT_EQ(PA_GetLastError(), eER_NoErr);
    EXPECT_GT(id, 0);
    EXPECT_EQ(PA_CreateResource(ref, kType, 200, "second", "xy", 2), 200);
    EXPECT_EQ(PA_CountResources(ref, kType), 2);

    char bytes[8] = {};
    EXPECT_EQ(PA_GetResource(ref, kType, id, bytes), 4);
    EXPECT_EQ(std::string(bytes, 4), "abcd");
    EXPECT_EQ(PA_GetResource(ref, kType, id, nullptr), 4);

    int16_t ids[2] = {};
    EXPECT_EQ(PA_GetResourceIDList(ref, kType, ids), 2);
    EXPECT_TRUE((ids[0] == id && ids[1] == 200) || (ids[0] == 200 && ids[1] == id));
    char names[64] = {};
    EXPECT_EQ(PA_GetResourceNameList(ref, kType, names), 2);
    // The new file holds its default resources too; the kinds come in the plug-in's order.
    uint32_t kinds[16] = {};
    const int32_t kindCount = PA_GetResourceKindList(ref, kinds);
    ASSERT_GE(kindCount, 1);
    ASSERT_LE(kindCount, 16);
    EXPECT_NE(std::find(kinds, kinds + kindCount, kType), kinds + kindCount);

    PA_SetResourceName(ref, kType, 200, "renamed");
    char name[256] = {};
    PA_GetResourceName(ref, kType, 200, name);
    EXPECT_STREQ(name, "renamed");

    PA_SetResource(ref, kType, 200, "longer", 6);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    EXPECT_EQ(PA_GetResource(ref, kType, 200, bytes), 6);
    EXPECT_EQ(std::string(bytes, 6), "longer");

    PA_RemoveResourceByName(ref, kType, "renamed");
    PA_RemoveResourceByID(ref, kType, id);
    EXPECT_EQ(PA_CountResources(ref, kType), 0);
    // What is gone reads as nothing.
    EXPECT_EQ(PA_GetResource(ref, kType, id, bytes), 0);
    EXPECT_EQ(PA_GetResourceHandle(ref, kType, id), nullptr);
}

TEST_F(ResourcesOnHost, AResourceFileIsCreatedOpenedAndClosedByItsPath) {
    const std::string path = folder.Path() + "/plug-in data";
    const int16_t made = PA_CreateResFile(path.c_str());
    ASSERT_EQ(PA_GetLastError(), eER_NoErr);
    ASSERT_NE(made, -1);
    EXPECT_EQ(PA_CreateResource(made, kType, 128, "", "1", 1), 128);
    PA_UpdateResFile(made);
    PA_CloseResFile(made);

    const int16_t opened = PA_OpenResFile(path.c_str());
    ASSERT_NE(opened, -1) << PA_GetLastError();
    char byte = 0;
    EXPECT_EQ(PA_GetResource(opened, kType, 128, &byte), 1);
    EXPECT_EQ(byte, '1');
    PA_CloseResFile(opened);
    // A file that cannot be opened answers no reference (0) and the manager's error.
    EXPECT_EQ(PA_OpenResFile((folder.Path() + "/missing").c_str()), 0);
    EXPECT_NE(PA_GetLastError(), eER_NoErr);
}

} // namespace
