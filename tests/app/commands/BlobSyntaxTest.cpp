// The BLOB commands called from method lines through the application's syntax table: each line
// is parsed against the command's block, its parameters made into records, and the command run
// by the dispatcher: optional parameters left out, `*` in either place, offset variables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BlobCommandsSupport.h"
#include "commands/BlobBytes.h"
#include "commands/BlobRecords.h"
#include "language/CommandCall.h"
#include "language/LineTokens.h"
#include "language/SyntaxTable.h"

namespace {

using K = ValueKind;
using kztest::Bytes;
using kztest::Hex;

// One token of a line under construction: a variable, a number, `*` or ';'.
struct Item {
    enum { kVariable, kNumber, kStar } kind;
    std::string name;
    double number = 0;
};
Item V(const char* name) {
    return {Item::kVariable, name};
}
Item N(double n) {
    return {Item::kNumber, "", n};
}
Item StarItem() {
    return {Item::kStar, ""};
}

class BlobSyntaxTest : public kztest::BlobCommandsTest {
protected:
    void SetUp() override {
        BlobCommandsTest::SetUp();
        ForgetSyntaxTable();
    }
    void TearDown() override {
        ForgetSyntaxTable();
        BlobCommandsTest::TearDown();
    }
    // Runs "command(items)" from a line; answers the runtime error raised.
    int16_t Line(int16_t command, const std::vector<Item>& items, ValueCell* result) {
        Handle line = NewHandleClear(kLineOverhead);
        MethodToken t;
        ClearToken(t, kTokenOpenParenthesis);
        EXPECT_TRUE(AppendTokenToLine(line, t));
        for (size_t i = 0; i < items.size(); ++i) {
            if (i > 0) {
                ClearToken(t, kTokenSeparator);
                EXPECT_TRUE(AppendTokenToLine(line, t));
            }
            if (items[i].kind == Item::kVariable)
                MakeNameToken(t, kTokenProcessVariable, kztest::PStr(items[i].name));
            else if (items[i].kind == Item::kNumber)
                MakeRealConstant(t, items[i].number);
            else
                MakeOperatorToken(t, kOperatorStar);
            EXPECT_TRUE(AppendTokenToLine(line, t));
        }
        ClearToken(t, kTokenCloseParenthesis);
        EXPECT_TRUE(AppendTokenToLine(line, t));
        gLanguageRuntimeError = 0;
        LineCursor cursor = MakeLineCursor(line, fContext);
        gCurrentCommandNumber = command;
        CallBuiltinCommand(result, &fContext, &cursor);
        DisposeHandle(line);
        const int16_t error = gLanguageRuntimeError;
        gLanguageRuntimeError = 0;
        return error;
    }
    MethodContext fContext;
};

TEST_F(BlobSyntaxTest, TheCommandsRunFromMethodLines) {
    ValueCell result{};
    result.fType = K::kUndefined;
    SetEmptyBlob("b");
    SetLong("at", 0);
    EXPECT_EQ(Line(kLongintToBlob, {N(5), V("b"), N(2), V("at")}, &result), 0);
    EXPECT_EQ(BlobOf("b"), Hex("05 00 00 00"));
    EXPECT_EQ(LongOf("at"), 4);
    EXPECT_EQ(Line(kIntegerToBlob, {N(0x102), V("b"), StarItem()}, &result), 0);
    EXPECT_EQ(Line(kIntegerToBlob, {N(0x304), V("b"), N(2), StarItem()}, &result), 0);
    EXPECT_EQ(BlobOf("b"), Hex("05 00 00 00 01 02 04 03"));
    result.fType = K::kLongint;
    EXPECT_EQ(Line(kBlobSize, {V("b")}, &result), 0);
    EXPECT_EQ(+result.uValue.fLongint, 8);
    SetLong("at", 4);
    EXPECT_EQ(Line(kBlobToInteger, {V("b"), N(1), V("at")}, &result), 0);
    EXPECT_EQ(+result.uValue.fLongint, 0x102);
    EXPECT_EQ(LongOf("at"), 6);
    EXPECT_EQ(Line(kSetBlobSize, {V("b"), N(2)}, &result), 0);
    EXPECT_EQ(Line(kInsertInBlob, {V("b"), N(1), N(2), N(9)}, &result), 0);
    EXPECT_EQ(BlobOf("b"), Hex("05 09 09 00"));
    EXPECT_EQ(Line(kVariableToBlob, {V("at"), V("b"), StarItem()}, &result), 0);
    EXPECT_EQ(BlobOf("b"), Hex("05 09 09 00 52 56 4C 42 09 06 00 00 00"));
    // A missing BLOB parameter does not run the command.
    EXPECT_NE(Line(kBlobSize, {}, &result), 0);
}

} // namespace
