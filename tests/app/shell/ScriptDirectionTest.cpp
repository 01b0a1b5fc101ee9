// The right-to-left script flag from the Script Manager and the application's 'Scrp' 128, and
// the system's text direction.
#include <gtest/gtest.h>
#include <kzmac/Resources.h>
#include <kzmac/Script.h>
#include <kzmac/Test.h>

#include "Bytes.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "TempFolder.h"
#include "shell/globals/ScriptDirection.h"

namespace {

// The resource manager is shared between tests, so the fixture closes its own file and puts the
// flag back itself.
class ScriptDirectionTest : public kztest::ShellTest {
protected:
    // Files the bytes as the right-to-left resource of a new file, which becomes the current one
    // when opened, so AddResource writes there. The ASSERT macros return from this helper only; a
    // failed step is recorded, but the calling test goes on.
    void UseScrp(const char* hex) {
        const std::string path = folder.Path("app.rsrc");
        ASSERT_EQ(noErr, kzplat::CreateResFileAtPath(path.c_str()));
        ref = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
        ASSERT_GT(ref, 0);
        AddResource(kztest::NewHandleWith(kztest::Hex(hex)), kRightToLeftResourceType,
                    kRightToLeftResourceId, kztest::PStr(""));
        ASSERT_EQ(noErr, ResError());
    }
    void TearDown() override {
        // The reference stays -1 in a test that never called UseScrp.
        if (ref > 0) CloseResFile(ref);
        gRightToLeftScripts = 0;
        ShellTest::TearDown();
    }
    kztest::TempFolder folder{"scrp"};
    short ref = -1;
};

TEST_F(ScriptDirectionTest, OneRomanScriptIsLeftToRightUnlessTheResourceSaysOtherwise) {
    InitRightToLeftScripts();
    EXPECT_EQ(gRightToLeftScripts, 0);
    kzplat::SetTwoByteScript(true); // two scripts, but the system script stays Roman
    InitRightToLeftScripts();
    EXPECT_EQ(gRightToLeftScripts, 0);
    kzplat::SetTwoByteScript(false);
    UseScrp("01");
    // The Script Manager still answers 0 here, so the 1 can come only from the resource's byte.
    InitRightToLeftScripts();
    EXPECT_EQ(gRightToLeftScripts, 1);
}

TEST_F(ScriptDirectionTest, AnEmptyResourceLeavesTheScriptManagersAnswer) {
    // The resource exists with a handle of zero bytes, a different case from no resource at all.
    UseScrp("");
    InitRightToLeftScripts();
    EXPECT_EQ(gRightToLeftScripts, 0);
}

TEST_F(ScriptDirectionTest, TheDirectionIsMinusOneOnlyRightToLeft) {
    kzplat::SetSystemDirection(-1);
    EXPECT_EQ(GetSystemTextDirection(), -1);
    kzplat::SetSystemDirection(0);
    EXPECT_EQ(GetSystemTextDirection(), 0);
}

} // namespace
