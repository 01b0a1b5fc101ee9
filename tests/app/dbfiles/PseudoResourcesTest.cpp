// The pseudo resource calls over the structure's resource file.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include "Bytes.h"
#include "TempFolder.h"
#include "dbfiles/PseudoResources.h"

namespace {

constexpr ResType kType = 0x74657374; // 'test'

class PseudoResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPseudoResources();
        path = folder.Path("structure");
        ASSERT_EQ(noErr, kzplat::CreateResFileAtPath(path.c_str()));
        ref = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
        ASSERT_GT(ref, 0);
    }
    void TearDown() override {
        if (ref > 0) CloseResFile(ref);
        ResetPseudoResources();
    }
    kztest::TempFolder folder{"pseudo"};
    std::string path;
    short ref = -1;
};

TEST_F(PseudoResourcesTest, WithoutAStructureThereIsNoFile) {
    EXPECT_EQ(nullptr, PseudoGetResource(kType, 1, true));
    EXPECT_EQ(kPseudoErrNoFile, gPseudoLastError);
    EXPECT_EQ(0, PseudoUnique1ID(kType));
    PseudoAddResource(kztest::NewHandleWith(std::string("x")), kType, 1);
    EXPECT_EQ(kPseudoErrNoFile, gPseudoLastError);
    EXPECT_EQ(0, CountStructureTables());
    EXPECT_EQ(0, PseudoPurgeMemory(1000));
}

TEST_F(PseudoResourcesTest, ResourcesAreAddedWrittenAndReadBack) {
    gStructureResFile = ref;
    const short app = CurResFile();
    EXPECT_EQ(nullptr, PseudoGetResource(kType, 7, true));
    EXPECT_EQ(kPseudoErrMissing, gPseudoLastError);
    Handle h = kztest::NewHandleWith(std::string("hello"));
    PseudoAddResource(h, kType, 7);
    EXPECT_EQ(noErr, gPseudoLastError);
    EXPECT_EQ(h, PseudoGetResource(kType, 7, true));
    EXPECT_EQ(h, PseudoGet1Resource(kType, 7));
    EXPECT_NE(7, PseudoUnique1ID(kType));
    (*h)[0] = 'j';
    PseudoChangedResource(h);
    EXPECT_EQ(noErr, WriteStructureResource(h, true));
    EXPECT_EQ(app, CurResFile()); // the current file is put back
    CloseResFile(ref);
    ref = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
    gStructureResFile = ref;
    Handle again = PseudoGetResource(kType, 7, true);
    EXPECT_EQ("jello", kztest::StringOf(kztest::HandleBytes(again)));
}

} // namespace
