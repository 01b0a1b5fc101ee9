// Whether a structure carries compiled code: 'VART' 0 with and without method resources and
// native code, asked of a file that need not be the current one.
#include <gtest/gtest.h>

#include "Bytes.h"
#include "PseudoTestSupport.h"
#include "dbfiles/CompiledStructure.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResources.h"

namespace {

using namespace kzpseudotest;

class CompiledStructureTest : public PseudoTest {};

TEST_F(CompiledStructureTest, TheVariableTableMethodsAndNativeCodeDecide) {
    struct Case {
        const char* name;
        std::vector<HandResource> resources;
        // The expected answer: 1 for 'VART' 0 with no 'CCKz' resource, whether or not 'MPPC' is
        // there; 2 for 'VART' 0 with both 'CCKz' and 'MPPC'; 0 for every other mix, so methods
        // without native code take the answer from 1 back to 0.
        int16_t answer;
    };
    // Every resource shares these four bytes, since the cases differ only in which types, ids and
    // attributes are present.
    const kztest::Bytes some = kztest::Hex("00010203");
    const Case cases[] = {
        {"nothing", {}, 0},
        {"methods only", {{Code("CCKz"), 1, 0, 1, some}}, 0},
        {"'VART' 0 without methods", {{Code("VART"), 0, 0, 1, some}}, 1},
        {"'VART' 0 without methods but with native code",
         {{Code("VART"), 0, 0, 1, some}, {Code("MPPC"), 1, 0, 1, some}},
         1},
        {"'VART' 0, methods, native code",
         {{Code("VART"), 0, 0, 1, some},
          {Code("CCKz"), 3, 0, 1, some},
          {Code("MPPC"), 1, 0, 1, some}},
         2},
        {"'VART' 0 and methods without native code",
         {{Code("VART"), 0, 0, 1, some}, {Code("CCKz"), 3, 0, 1, some}},
         0},
        {"'VART' 1 only", {{Code("VART"), 1, 0, 1, some}}, 0},
        // Scrambled resources count too.
        {"scrambled 'VART' 0", {{Code("VART"), 0, 0x0800, 1, some}}, 1},
        {"a scrambled method",
         {{Code("VART"), 0, 0, 1, some},
          {Code("CCKz"), 3, 0x0800, 1, some},
          {Code("MPPC"), 1, 0, 1, some}},
         2},
    };
    // Counts across both loops so that no two passes share a file name: the nine cases in two byte
    // orders give S0 to S17.
    int n = 0;
    for (const Case& c : cases)
        for (bool big : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (big ? ", big-endian" : ", little-endian"));
            const std::string name = "S" + std::to_string(n++);
            ASSERT_TRUE(kztest::WriteFileBytes(Path(name), BuildStructureFile(c.resources, big)));
            CPseudoResFile* file = OpenFile(name);
            ASSERT_NE(nullptr, file);
            EXPECT_EQ(c.answer, DetectCompiledStructure(file->GetFileRef()));
            // This form takes no reference and answers for the current file, here the one just
            // opened. Only 1 counts as compiled; an answer of 2 gives false.
            EXPECT_EQ(c.answer == 1, IsCompiledStructure());
            // No resource data is read.
            EXPECT_EQ(nullptr, PseudoGetResourceHandle(Code("VART"), 0));
            PseudoCloseResFile(file->GetFileRef(), false);
        }
}

TEST_F(CompiledStructureTest, AnotherFileIsAskedWithoutChangingTheCurrentOne) {
    ASSERT_TRUE(kztest::WriteFileBytes(
        Path("Compiled"), BuildStructureFile({{Code("VART"), 0, 0, 1, kztest::Hex("00")}}, true)));
    CPseudoResFile* compiled = OpenFile("Compiled");
    ASSERT_NE(nullptr, compiled);
    // Creating the second file makes it the current one, so the 1 expected below can come only
    // from the reference passed in.
    CPseudoResFile* other = CreateFile("Other");
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(other->GetFileRef(), PseudoCurResFile());
    EXPECT_EQ(1, DetectCompiledStructure(compiled->GetFileRef()));
    EXPECT_EQ(other->GetFileRef(), PseudoCurResFile());
    // The current file has no 'VART' 0, so the answer is false even though the compiled file is
    // still open.
    EXPECT_FALSE(IsCompiledStructure());
    // A reference that belongs to neither file gives 0, the same answer as a file without compiled
    // code.
    EXPECT_EQ(0, DetectCompiledStructure(0));
    EXPECT_EQ(0, DetectCompiledStructure(12345));
}

} // namespace
