// Picture resources by id and by name: the application's for negative ids, the structure's
// and its name list for the others.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <string>

#include "Bytes.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/StructureServices.h"
#include "drawing/DrawingServices.h"
#include "drawing/pictures/PictureResources.h"
#include "shell/globals/AppState.h"

namespace {

using kztest::Bytes;

// A picture whose first byte tells which one it is.
Handle Marked(uint8_t mark) {
    return kztest::NewHandleWith({mark, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0x00, 0xFF});
}

uint8_t MarkOf(PicHandle picture) {
    return picture ? static_cast<uint8_t>(reinterpret_cast<Handle>(picture)[0][0]) : 0;
}

// The name list: count, then 34-byte entries (length-byte name in 32 bytes, id).
Bytes NameList(std::initializer_list<std::pair<std::string, int16_t>> entries, int16_t count) {
    Bytes b = {static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)};
    for (const auto& [name, id] : entries) {
        Bytes entry(34, 0);
        entry[0] = static_cast<uint8_t>(name.size());
        for (size_t i = 0; i < name.size() && i < 33; ++i)
            entry[1 + i] = static_cast<uint8_t>(name[i]);
        entry[32] = static_cast<uint8_t>(id >> 8);
        entry[33] = static_cast<uint8_t>(id);
        b.insert(b.end(), entry.begin(), entry.end());
    }
    return b;
}

class PictureResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application's resource file: 'PICT' 5 and 'PICT' 9 named "Logo".
        const std::string app = folder.Path("application.rsrc");
        ASSERT_EQ(kzplat::CreateResFileAtPath(app.c_str()), noErr);
        fAppRef = kzplat::OpenResFileAtPath(app.c_str(), fsRdWrPerm);
        ASSERT_GT(fAppRef, 0);
        AddResource(Marked(0xA5), kPictureResourceType, 5, kztest::PStr(""));
        AddResource(Marked(0xA9), kPictureResourceType, 9, kztest::PStr("Logo"));
        fSavedAppRef = AppState().applicationResFileRef;
        AppState().applicationResFileRef = fAppRef;

        InstallStorageStructureServices();
        CreatePseudoResManager();
        FSSpec spec;
        (void)MakeFSSpecFromPath(folder.Colon("structure").c_str(), &spec, false);
        fStructureRef = PseudoCreateResFile(&spec, 0x4B7A3036, 0x42415335);
        ASSERT_GT(fStructureRef, 0) << gPseudoLastError;
        PseudoAddResource(Marked(0x55), kPictureResourceType, 5);
        PseudoAddResource(Marked(0x57), kPictureResourceType, 7);
    }
    void TearDown() override {
        if (PseudoFindResFile(fStructureRef)) PseudoCloseResFile(fStructureRef, false);
        RemoveStorageStructureServices();
        ResetPseudoResources();
        AppState().applicationResFileRef = fSavedAppRef;
        CloseResFile(fAppRef);
    }
    void AddNameList(const Bytes& list) {
        PseudoAddResource(kztest::NewHandleWith(list), kPictureNameListType, kPictureNameListId);
    }

    kztest::TempFolder folder{"pics"};
    int16_t fAppRef = 0;
    int16_t fSavedAppRef = -1;
    int16_t fStructureRef = 0;
};

TEST_F(PictureResourcesTest, NegativeIdsAreTheApplicationsAndOthersTheStructures) {
    AddNameList(NameList({{"Tree", 7}}, 1));
    struct Case {
        int16_t id;
        const char* name;
        uint8_t mark;
    } cases[] = {
        {-5, "", 0xA5},                         // the application's 5
        {5, "", 0x55},                          // the structure's 5
        {-7, "Logo", 0xA9},                     // no application 7: by name
        {-7, "", 0},        {12, "Tree", 0x57}, // no structure 12: the name list's 7
        {12, "tree", 0x57},                     // names compare as names do
        {12, "Bush", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarkOf(GetPictureResource(c.id, kztest::PStr(c.name))), c.mark)
            << c.id << " " << c.name;
    // The form objects' default cache loads the same way.
    EXPECT_EQ(MarkOf(DrawingFormObjects().GetCachedPicture(12, kztest::PStr("Tree"))), 0x57);
}

TEST_F(PictureResourcesTest, TheNameListIsReadOnlyWithinItsBytes) {
    // The count claims three entries, the resource holds one and half of another.
    Bytes list = NameList({{"Tree", 7}, {"Bush", 5}}, 3);
    list.resize(2 + 34 + 17);
    AddNameList(list);
    EXPECT_EQ(MarkOf(GetPictureResource(12, kztest::PStr("Tree"))), 0x57);
    EXPECT_EQ(MarkOf(GetPictureResource(12, kztest::PStr("Bush"))), 0);
}

TEST(PictureNameList, ANameLengthPastItsThirtyTwoBytesIsCut) {
    // A length byte of 40 over a 31-character name: only the 31 characters count.
    const std::string name(31, 'x');
    Bytes list = NameList({{name, 7}}, 1);
    list[2] = 40;
    int16_t id = 0;
    EXPECT_TRUE(FindPictureNameInList(list.data(), static_cast<int32_t>(list.size()),
                                      kztest::PStr(name), &id));
    EXPECT_EQ(id, 7);
    EXPECT_FALSE(FindPictureNameInList(list.data(), 1, kztest::PStr(name), &id));
    // Two entries claimed, one and a half held: the half entry's name is not read.
    Bytes half = NameList({{"Tree", 7}, {"Bush", 5}}, 2);
    half.resize(2 + 34 + 17);
    EXPECT_FALSE(FindPictureNameInList(half.data(), static_cast<int32_t>(half.size()),
                                       kztest::PStr("Bush"), &id));
    const Bytes negative = {0x80, 0x00};
    EXPECT_FALSE(FindPictureNameInList(negative.data(), 2, kztest::PStr(name), &id));
}

} // namespace
