// Method resources made from text: the text cut into tokenized lines, and the lines stored as a
// method resource, against bytes written by hand from the layout.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>

#include <cstring>
#include <string>
#include <vector>

#include "Bytes.h"
#include "LanguageTestSupport.h"
#include "TokenTestSupport.h"
#include "language/LineTokens.h"
#include "language/MethodText.h"
#include "language/TokenFormat.h"

namespace {

using kztest::Bytes;
using kztest::Hex;
using kztest::ToHex;

class MethodTextTest : public kztest::LanguageTest {
protected:
    std::vector<Handle> Lines(const std::string& text) {
        return TextToTokenizedLines(nullptr, nullptr, reinterpret_cast<const uint8_t*>(text.data()),
                                    int32_t(text.size()));
    }
};

TEST_F(MethodTextTest, ATextIsCutAtEveryReturn) {
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    } const cases[] = {
        {"", {""}},
        {"a", {"09 00 01 61"}},
        {"a\rb<c", {"09 00 01 61", "09 00 01 62 00 00 04 00 09 00 01 63"}},
        {"a\r", {"09 00 01 61", ""}},
        {"\r\r", {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<Handle> lines = Lines(c.text);
        ASSERT_EQ(lines.size(), c.tokens.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(ToHex(kztest::TokenBytes(lines[i])), ToHex(Hex(c.tokens[i])));
            DisposeHandle(lines[i]);
        }
    }
}

// Rectangle 80, 40, 400, 400; the negative line count; per line its used count + 18 and that
// many bytes of the line: its header and tokens and two spare bytes.
TEST_F(MethodTextTest, TheResourceHoldsEachLineWithItsLength) {
    std::vector<Handle> lines = Lines("a\rb<c");
    Handle method = BuildMethodResource(lines, true);
    EXPECT_TRUE(lines.empty());
    ASSERT_NE(method, nullptr);
    const Bytes expected =
        Hex("00 50 00 28 01 90 01 90  FF FE"
            "00 16  00 00 00 04 00 00 00 00 00 00 00 00 00 00 00 00  09 00 01 61  00 00"
            "00 1E  00 00 00 0C 00 00 00 00 00 00 00 00 00 00 00 00"
            "       09 00 01 62 00 00 04 00 09 00 01 63  00 00");
    Bytes got(reinterpret_cast<uint8_t*>(*method),
              reinterpret_cast<uint8_t*>(*method) + GetHandleSize(method));
    // The work words of the lines are the tokenizer's: compare the rest.
    ASSERT_EQ(got.size(), expected.size());
    got[12] = got[13] = 0;
    got[36] = got[37] = 0;
    EXPECT_EQ(ToHex(got), ToHex(expected));
    DisposeHandle(method);
}

TEST_F(MethodTextTest, LinesThatCannotBeStoredGiveNoResource) {
    auto line = [](int16_t used, Size size) {
        Handle h = NewHandleClear(size);
        Store16BE(reinterpret_cast<uint8_t*>(*h) + kLineUsedCount, uint16_t(used));
        return h;
    };
    struct Case {
        const char* what;
        int16_t used;
        Size size;
    } const cases[] = {
        {"a compiled line", -1, 24},
        {"a used count past the block", 40, 30},
        {"a line too long for its length word", 32760, 32780},
        {"a block shorter than a header", 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Handle> lines = {line(0, 20), line(c.used, c.size)};
        EXPECT_EQ(BuildMethodResource(lines, false), nullptr);
        ASSERT_EQ(lines.size(), 2u);
        for (Handle h : lines)
            DisposeHandle(h);
    }
    std::vector<Handle> none;
    Handle empty = BuildMethodResource(none, true);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GetHandleSize(empty), 10);
    EXPECT_EQ(LoadS16BE(reinterpret_cast<uint8_t*>(*empty) + 8), 0);
    DisposeHandle(empty);
}

} // namespace
