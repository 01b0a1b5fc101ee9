/*
 * Resets the shell's state on both sides of a test, so that neither test sees what the other left.
 * The settings block is made after the reset, which would otherwise come over it. TopResourceFile
 * keeps its file in a temporary folder, and Add puts the previously current file back once the
 * resource is in.
 */
#include "LanguageTestSupport.h"

#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstring>

#include "shell/globals/AppSettings.h"
#include "shell/globals/ShellState.h"

namespace kztest {

void LanguageTest::SetUp() {
    ResetShellState();
    fResources = std::make_unique<ApplicationResourcesInChain>();
    ASSERT_TRUE(EnsureAppSettingsBlock());
}

void LanguageTest::TearDown() {
    kzplat::SetTwoByteScript(false);
    fResources.reset();
    ResetShellState();
}

TopResourceFile::TopResourceFile() {
    const std::string path = fFolder.Path("resources.rsrc");
    EXPECT_EQ(kzplat::CreateResFileAtPath(path.c_str()), noErr);
    fFile = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
    EXPECT_GT(fFile, 0);
}

TopResourceFile::~TopResourceFile() {
    if (fFile > 0) CloseResFile(fFile);
}

void TopResourceFile::Add(ResType type, int16_t id, const Bytes& bytes, const std::string& name) {
    const short previous = CurResFile();
    UseResFile(fFile);
    // The name as a length byte and at most 255 characters; an empty name gives length 0.
    unsigned char pascal[256] = {static_cast<unsigned char>(std::min<size_t>(name.size(), 255))};
    std::memcpy(pascal + 1, name.data(), pascal[0]);
    AddResource(NewHandleWith(bytes), type, id, pascal);
    UseResFile(previous);
}

} // namespace kztest
