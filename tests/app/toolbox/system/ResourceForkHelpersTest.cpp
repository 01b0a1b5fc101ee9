// Opening and creating resource maps of files named by FSSpecs.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>

#include "ToolboxFiles.h"
#include "toolbox/system/ResourceForkHelpers.h"

namespace {

using kztest::Ascii;
using kztest::FileTestFolder;
using kztest::Text;

constexpr OSType kCreator = 0x4B7A4D64; // 'KzMd'
constexpr OSType kType = 0x72737263;    // 'rsrc'
constexpr ResType kTEST = 0x54455354;   // 'TEST'

// Fixture that names files inside the temporary folder through FSSpecs, so each test can pass the
// same spec to the creating and the opening call.
class ResourceForkHelpers : public FileTestFolder {
protected:
    void TearDown() override {
        kzplat::ResetForTest(); // closes the maps before the folder goes
        FileTestFolder::TearDown();
    }
    // Finds the folder's volume and node ID first, then joins them with the name. The file need
    // not exist: FSMakeFSSpec then answers fnfErr but still fills in a usable spec, which the
    // creating tests depend on. The name may have at most 63 bytes, since pname also holds the
    // length byte.
    FSSpec Spec(const std::string& name) const {
        FSRef dir{};
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(fDir.c_str()), &dir, nullptr),
                  noErr);
        FSCatalogInfo ci{};
        EXPECT_EQ(FSGetCatalogInfo(&dir, kFSCatInfoVolume | kFSCatInfoNodeID, &ci, nullptr, nullptr,
                                   nullptr),
                  noErr);
        uint8_t pname[64];
        pname[0] = static_cast<uint8_t>(name.size());
        std::memcpy(pname + 1, name.data(), name.size());
        FSSpec spec{};
        const OSErr err = FSMakeFSSpec(ci.volume, static_cast<int32_t>(ci.nodeID), pname, &spec);
        EXPECT_TRUE(err == noErr || err == fnfErr) << err;
        return spec;
    }
    // Adds one resource to the map and writes it out.
    static void AddTestResource(int16_t refNum) {
        // AddResource adds to the current resource file, so the map has to be made current first.
        UseResFile(refNum);
        Handle h = NewHandle(3);
        std::memcpy(*h, "abc", 3);
        // From here the handle belongs to the resource map, which is why nothing disposes of it
        // here.
        AddResource(h, kTEST, 128, reinterpret_cast<const uint8_t*>("\0"));
        ASSERT_EQ(ResError(), noErr);
        UpdateResFile(refNum);
    }
};

TEST_F(ResourceForkHelpers, CreatesAResourceForkMapWithTypeAndCreator) {
    const FSSpec spec = Spec("Fork.rsrc");
    ASSERT_EQ(CreateResourceFileOfSpec(&spec, kCreator, kType, 0, false), noErr);
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, kType);
    EXPECT_EQ(info.fdCreator, kCreator);
    EXPECT_EQ(ReadBytes("Fork.rsrc"), ""); // the map is in the resource fork
    const int16_t ref = OpenResourceFileOfSpec(&spec, fsRdWrPerm);
    EXPECT_NE(ref, -1);
}

TEST_F(ResourceForkHelpers, WithoutTheFlagAnExistingFileKeepsItsDataAndGetsAMap) {
    WriteBytes("Old", "payload");
    const FSSpec spec = Spec("Old");
    ASSERT_EQ(CreateResourceFileOfSpec(&spec, kCreator, kType, 0, false), noErr);
    EXPECT_EQ(ReadBytes("Old"), "payload");
    EXPECT_NE(OpenResourceFileOfSpec(&spec, fsRdPerm), -1);
}

TEST_F(ResourceForkHelpers, WithTheFlagTheFileIsReplacedByADataForkMap) {
    WriteBytes("Data.rsrc", "payload");
    const FSSpec spec = Spec("Data.rsrc");
    ASSERT_EQ(CreateResourceFileOfSpec(&spec, kCreator, kType, 0, true), noErr);
    const std::string bytes = ReadBytes("Data.rsrc");
    EXPECT_NE(bytes, "payload");
    // The size check guards against a result that merely differs from "payload", such as an
    // emptied file.
    EXPECT_GE(bytes.size(), 256u); // header and empty map fill the data fork
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, kType);
    EXPECT_EQ(info.fdCreator, kCreator);
    // No resource fork: the opening falls back to the data fork.
    const int16_t ref = OpenResourceFileOfSpec(&spec, fsRdWrPerm);
    ASSERT_NE(ref, -1);
    AddTestResource(ref);
    // The map must be closed before the second opening. An open map would simply be handed back,
    // and the lookup below would then not prove that the resource reached the file.
    CloseResFile(ref);
    const int16_t again = OpenResourceFileOfSpec(&spec, fsRdPerm);
    ASSERT_NE(again, -1);
    // Get1Resource searches the current file only, so the reopened map is selected first.
    UseResFile(again);
    EXPECT_NE(Get1Resource(kTEST, 128), nullptr);
}

TEST_F(ResourceForkHelpers, AnOpenMapIsReusedWithPermissionZero) {
    const FSSpec a = Spec("A"), b = Spec("B");
    ASSERT_EQ(CreateResourceFileOfSpec(&a, kCreator, kType, 0, false), noErr);
    ASSERT_EQ(CreateResourceFileOfSpec(&b, kCreator, kType, 0, false), noErr);
    const int16_t refA = OpenResourceFileOfSpec(&a, fsRdWrPerm);
    const int16_t refB = OpenResourceFileOfSpec(&b, fsRdWrPerm);
    ASSERT_NE(refA, -1);
    ASSERT_NE(refB, -1);
    ASSERT_NE(refA, refB);
    // B was opened last and is therefore current. Asking for A again returns its old reference
    // number and leaves B current, so a caller who wants to work in A must still call UseResFile.
    EXPECT_EQ(OpenResourceFileOfSpec(&a, fsCurPerm), refA);
    EXPECT_EQ(CurResFile(), refB); // reused, not opened again
    // A read-only request also gets the map that is already open for reading and writing.
    EXPECT_EQ(OpenResourceFileOfSpec(&a, fsRdPerm), refA);
}

TEST_F(ResourceForkHelpers, MissingFilesAndNullSpecsFail) {
    // Spec accepts fnfErr, so this is a valid spec for a file that was never created.
    const FSSpec missing = Spec("Nothing");
    EXPECT_EQ(OpenResourceFileOfSpec(&missing, fsRdPerm), -1);
    // Opening reports failure as -1 in place of a reference number, while the creating functions
    // return an error code, paramErr for a null spec.
    EXPECT_EQ(OpenResourceFileOfSpec(nullptr, fsRdPerm), -1);
    EXPECT_EQ(CreateResourceFileOfSpec(nullptr, kCreator, kType, 0, false), paramErr);
    EXPECT_EQ(CreateFileOfSpec(nullptr, kCreator, kType), paramErr);
}

TEST_F(ResourceForkHelpers, CreateFileOfSpecReportsAnExistingFile) {
    const FSSpec spec = Spec("New");
    EXPECT_EQ(CreateFileOfSpec(&spec, kCreator, kType), noErr);
    EXPECT_TRUE(Present("New"));
    // The second call finds the file made by the first and reports it instead of succeeding
    // silently.
    EXPECT_EQ(CreateFileOfSpec(&spec, kCreator, kType), dupFNErr);
}

} // namespace
