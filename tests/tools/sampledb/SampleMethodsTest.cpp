// The sample's project methods (kzsample --methods): the method list names each method with its
// resource and group, and each stored method reads back as the tokenized lines of its text;
// without the option the structure holds no method.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "SampleDatabase.h"
#include "ShellTestSupport.h"
#include "TempFolder.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResources.h"
#include "forms/definitions/MethodResources.h"
#include "language/LineTokens.h"
#include "language/MethodLookup.h"
#include "language/Modules.h"
#include "language/TokenFormat.h"
#include "storage/DataFile.h"
#include "toolbox/core/Ref32.h"

namespace {

// A token as the test names it: its kind and, for fields, table and field; for parameters, the
// number in the field's place.
struct Token {
    uint8_t kind;
    // Table and field stay 0 for the other kinds, so an expected token written with its kind alone
    // still compares equal in all three members.
    int16_t table = 0;
    int16_t field = 0;
};

// Reads the tokens from the start of the line, with CopyLineTokenHeader moving position on to the
// next one. The end-of-line token stops the walk and is not returned, so a line holding nothing
// else gives an empty vector.
std::vector<Token> TokensOf(Handle line) {
    std::vector<Token> tokens;
    int32_t position = 0;
    // Bounds the walk at 64 tokens, so a line whose end is never found shows up as a wrong result
    // instead of an endless loop.
    for (int32_t guard = 0; guard < 64; ++guard) {
        MethodToken token;
        CopyLineTokenHeader(line, &token, &position);
        const uint8_t kind = TokenKindOf(token);
        if (kind == kTokenEndOfLine) break;
        Token t{kind};
        if (kind == kTokenField) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(&token);
            // Both numbers are stored big-endian inside the token, so they are loaded from their
            // byte offsets and not as native integers.
            t.field = LoadS16BE(bytes + kTokenFieldAt);
            t.table = LoadS16BE(bytes + kTokenTableAt);
        }
        if (kind == kTokenParameter) t.field = TokenNumber(token);
        tokens.push_back(t);
    }
    return tokens;
}

class SampleMethods : public kztest::ShellTest {
protected:
    void SetUp() override {
        ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
        ShellTest::SetUp();
    }
    void TearDown() override {
        // fRef is still 0 if the test failed before the file was opened, and then there is nothing
        // to close. The file is closed before the resource state is reset.
        if (fRef > 0) PseudoCloseResFile(fRef, false);
        ResetPseudoResources();
        ShellTest::TearDown();
    }
    // Runs kzsample into the folder with the options, then opens its structure read-only.
    void MakeAndOpen(const std::vector<std::string>& options) {
        // A failed ASSERT returns from this helper only; the calling test goes on to its own check
        // of the method list.
        kztest::ProgramRun run;
        run.program = KZ_SAMPLE_PROGRAM;
        // Ten records keep the run short; the tests here look at the structure alone.
        run.args = {fFolder.Path(), "--records", "10"};
        run.args.insert(run.args.end(), options.begin(), options.end());
        const kztest::ProgramResult result = kztest::RunProgram(run);
        ASSERT_EQ(0, result.status) << result.err;
        FSSpec spec;
        ASSERT_EQ(noErr, SampleFileSpec(fFolder.Path(), kSampleStructureName, &spec));
        fRef = PseudoOpenResFile(&spec, true);
        // The reference is kept in the fixture, so TearDown can close the file however the test
        // ends.
        ASSERT_GT(fRef, 0);
        PseudoSetStructureFile(PseudoFindResFile(fRef));
        PseudoUseResFile(fRef);
    }
    kztest::TempFolder fFolder{"sample"};
    int16_t fRef = 0;
};

TEST_F(SampleMethods, TheListNamesEachMethodAndItsLinesAreTheTokenizedText) {
    MakeAndOpen({"--methods"});
    Handle list = PseudoGet1Resource(kProjectMethodsType, 0);
    ASSERT_NE(list, nullptr);
    // Taken from the sample's own table, so a method added there changes the expected size of the
    // list along with it.
    const int16_t count = int16_t(std::size(kSampleMethods));
    // The list has no head: its size is exactly the entries, one for each method.
    ASSERT_EQ(GetHandleSize(list), count * kProjectMethodEntrySize);
    const uint8_t* entries = reinterpret_cast<const uint8_t*>(*list);
    for (int16_t i = 0; i < count; ++i) {
        const SampleMethod& m = kSampleMethods[i];
        SCOPED_TRACE(m.name);
        Str255 name;
        // Builds the length-prefixed form the lookup takes: the length in byte 0 and the
        // characters from byte 1, without a terminator.
        name[0] = uint8_t(std::string(m.name).size());
        std::memcpy(name + 1, m.name, name[0]);
        // Method numbers count from 1 while the array counts from 0, hence i + 1 here and in the
        // resource lookup below.
        EXPECT_EQ(FindProjectMethodByName(list, count, name, true), i + 1);
        EXPECT_EQ(ProjectMethodResourceId(list, count, int16_t(i + 1)), m.resourceId);
        const uint8_t* entry = entries + i * kProjectMethodEntrySize;
        EXPECT_EQ(LoadS16BE(entry + kProjectMethodGroupOffset), m.group);
    }
    // Pins the third method's group to a literal 1. The loop compares the list with the sample's
    // table only, and would also pass if both said 0 everywhere.
    EXPECT_EQ(LoadS16BE(entries + 2 * kProjectMethodEntrySize + kProjectMethodGroupOffset), 1);

    // Table 1 is Customers: City is field 3, Visits field 9.
    const std::vector<std::vector<Token>> expected[] = {
        {{{kTokenField, 1, 3}, {kTokenAssignment}, {kTokenConstant}},
         {{kTokenField, 1, 9},
          {kTokenAssignment},
          {kTokenProjectMethod},
          {kTokenOpenParenthesis},
          {kTokenConstant},
          {kTokenCloseParenthesis}}},
        {{{kTokenParameter, 0, 0},
          {kTokenAssignment},
          {kTokenParameter, 0, 1},
          {kTokenOperator},
          {kTokenConstant}}},
        {{{kTokenField, 1, 3}, {kTokenAssignment}, {kTokenConstant}}},
        {std::vector<Token>{}},
        {},
        {{{kTokenProcessVariable},
          {kTokenAssignment},
          {kTokenProcessVariable},
          {kTokenOperator},
          {kTokenConstant}},
         {{kTokenProcessVariable}, {kTokenAssignment}, {kTokenParameter, 0, 1}},
         {{kTokenProcessVariable}, {kTokenAssignment}, {kTokenParameter, 0, 2}}},
    };
    // The two arrays are matched by position, so a method added to or moved in kSampleMethods
    // needs the same change in expected.
    ASSERT_EQ(std::size(expected), std::size(kSampleMethods));
    // An empty entry in expected skips the method, while an entry holding one empty vector stands
    // for a method with a single line without tokens, whose lineCount must be -1.
    for (int16_t i = 0; i < count; ++i) {
        const SampleMethod& m = kSampleMethods[i];
        // OdbcRoundTrip's lines are checked by the next test.
        if (expected[i].empty()) continue;
        SCOPED_TRACE(m.name);
        Handle resource = PseudoGet1Resource(kMethodResourceKind, m.resourceId);
        ASSERT_NE(resource, nullptr);
        Handle lines = nullptr;
        int16_t lineCount = 0;
        ASSERT_EQ(kMethodParsed, ParseMethodResource(reinterpret_cast<const uint8_t*>(*resource),
                                                     int32_t(GetHandleSize(resource)), &lines,
                                                     &lineCount, nullptr));
        // Plain lines: a negative count.
        ASSERT_EQ(lineCount, -int16_t(expected[i].size()));
        for (int16_t n = 0; n < -lineCount; ++n) {
            SCOPED_TRACE(n);
            auto line = static_cast<Handle>(
                FromRef32(LoadU32Native(reinterpret_cast<const uint8_t*>(*lines) + 4 * n)));
            const std::vector<Token> got = TokensOf(line);
            // Must be fatal: the loop below indexes both vectors with the same t.
            ASSERT_EQ(got.size(), expected[i][n].size());
            for (size_t t = 0; t < got.size(); ++t) {
                EXPECT_EQ(got[t].kind, expected[i][n][t].kind) << t;
                EXPECT_EQ(got[t].table, expected[i][n][t].table) << t;
                EXPECT_EQ(got[t].field, expected[i][n][t].field) << t;
            }
            DisposeHandle(line);
        }
        // Released after the loop, since each line's handle is read out of this block.
        DisposeHandle(lines);
    }
}

// Checks names and not whole token lists: every name must be resolved, and the lines with routine
// tokens must be exactly those whose text mentions ODBC_.
TEST_F(SampleMethods, TheOdbcMethodCallsTheBridgesRoutinesByName) {
    MakeAndOpen({"--methods"});
    const SampleMethod* odbc = nullptr;
    for (const SampleMethod& m : kSampleMethods)
        if (std::string(m.name) == "OdbcRoundTrip") odbc = &m;
    ASSERT_NE(odbc, nullptr);
    std::vector<std::string> texts;
    std::string text = odbc->text;
    // Splits the text at carriage returns. The <= keeps a last empty line: "a\r" gives "a" and "",
    // and an empty text gives one empty line. Without a further return, end is the text's size,
    // and at then passes it and ends the loop.
    for (size_t at = 0; at <= text.size();) {
        const size_t end = std::min(text.find('\r', at), text.size());
        texts.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    Handle resource = PseudoGet1Resource(kMethodResourceKind, odbc->resourceId);
    ASSERT_NE(resource, nullptr);
    Handle lines = nullptr;
    int16_t lineCount = 0;
    ASSERT_EQ(kMethodParsed,
              ParseMethodResource(reinterpret_cast<const uint8_t*>(*resource),
                                  int32_t(GetHandleSize(resource)), &lines, &lineCount, nullptr));
    // A positive count would turn into a huge size_t here and fail, so this also checks the sign.
    ASSERT_EQ(size_t(-lineCount), texts.size());
    for (int16_t n = 0; n < -lineCount; ++n) {
        SCOPED_TRACE(texts[size_t(n)]);
        auto line = static_cast<Handle>(
            FromRef32(LoadU32Native(reinterpret_cast<const uint8_t*>(*lines) + 4 * n)));
        int routines = 0;
        for (const Token& t : TokensOf(line)) {
            // An unresolved token would mean that a name in the line was not recognised when the
            // text was tokenized.
            EXPECT_NE(t.kind, kTokenUnresolved);
            // The comparison adds 1 for each routine token and 0 for any other.
            routines += t.kind == kTokenRoutine;
        }
        // Each call of the bridge is a routine of the loaded plug-in, never a variable.
        EXPECT_EQ(routines > 0, texts[size_t(n)].find("ODBC_") != std::string::npos);
        DisposeHandle(line);
    }
    DisposeHandle(lines);
}

// The list resource must still exist, with size 0, and none of the sample's method resources may
// be there. A missing list would fail just as a filled one does.
TEST_F(SampleMethods, WithoutTheOptionTheStructureHoldsNoMethod) {
    MakeAndOpen({});
    Handle list = PseudoGet1Resource(kProjectMethodsType, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(GetHandleSize(list), 0);
    for (const SampleMethod& m : kSampleMethods)
        EXPECT_EQ(PseudoGet1Resource(kMethodResourceKind, m.resourceId), nullptr) << m.name;
}

} // namespace
