// Variable names and their scope prefixes, in length-byte and UTF-16 names, by scope code.
#include "ui/VariableScopes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ToolboxText.h"
#include "toolbox/core/VUniString.h"
#include "ui/VEngine.h"

namespace {

struct Row {
    std::string name; // Mac characters; 0xD7 is the lozenge
    int32_t code;
    std::string rest;
    int32_t answer;
};

const std::vector<Row> kRows = {
    {"\xD7shared", 10, "shared", 2},
    {"<>shared", 10, "shared", 2},
    {"$local", 10, "local", 0},
    {"process", 10, "process", 1},
    {"", 10, "", 1},
    {"<", 10, "<", 1},
    {"<x", 10, "<x", 1},
    {"\xD7", 10, "", 2},
    {"<>", 10, "", 2},
    {"$", 10, "", 0},
    {"$local", 3, "$local", 3},
    {"<>x", 0, "<>x", 0},
    {"\xD7x", 1, "\xD7x", 1},
    {"<>x", 2, "<>x", 2},
    {"$x", -1, "$x", -1},
    {"<>" + std::string(40, 'n'), 10, std::string(40, 'n'), 2},
};

void ToPascal(const std::string& s, uint8_t* out) {
    out[0] = uint8_t(s.size());
    std::memcpy(out + 1, s.data(), s.size());
}

std::string FromPascal(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// The UTF-16 form of a row's name: the Mac lozenge is U+25CA.
VText Uni(const std::string& mac) {
    std::u16string units;
    for (unsigned char c : mac)
        units.push_back(c == 0xD7 ? u'\u25CA' : char16_t(c));
    return kztest::Text(units);
}

TEST(ParseVariableScope, LengthByteNamesByScopeCode) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name + " " + std::to_string(row.code));
        uint8_t name[256] = {}, out[256] = {};
        ToPascal(row.name, name);
        std::memset(out, 0xEE, sizeof out);
        EXPECT_EQ(ParseVariableScope(out, int32_t(sizeof out), name, row.code), row.answer);
        EXPECT_EQ(FromPascal(out), row.rest);
        EXPECT_EQ(FromPascal(name), row.name); // the source stays
        // In place, as the engine bridge's form does it.
        EXPECT_EQ(ParseVariableScope(name, int32_t(sizeof name), name, row.code), row.answer);
        EXPECT_EQ(FromPascal(name), row.rest);
        ToPascal(row.name, name);
        EXPECT_EQ(SplitVariableScope(name, row.code), row.answer);
        EXPECT_EQ(FromPascal(name), row.rest);
    }
}

TEST(ParseVariableScope, UnicodeNamesByScopeCode) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name + " " + std::to_string(row.code));
        const VText name = Uni(row.name);
        VText out = kztest::Text("old");
        EXPECT_EQ(ParseVariableScope(out, name, row.code), row.answer);
        EXPECT_EQ(kztest::Ascii(out), kztest::Ascii(Uni(row.rest)));
        EXPECT_EQ(out.GetLength(), Uni(row.rest).GetLength());
        VText same = Uni(row.name);
        EXPECT_EQ(ParseVariableScope(same, same, row.code), row.answer);
        EXPECT_EQ(same.GetLength(), Uni(row.rest).GetLength());
    }
    // In a UTF-16 name the Mac byte's own code point (U+00D7, the multiplication sign) is no
    // prefix.
    VText out;
    EXPECT_EQ(ParseVariableScope(out, kztest::Text(std::u16string(u"\u00D7x")), 10), 1);
    EXPECT_EQ(out.GetLength(), 2);
}

// A long name goes into a grid reference's 32 bytes cut to 31 characters after its prefix is
// taken off; nothing past the field is written.
TEST(ParseVariableScope, LengthByteNamesAreCutToTheField) {
    struct Cut {
        std::string name;
        int32_t code, answer;
        size_t kept;
    } cuts[] = {{"$" + std::string(40, 'a'), 10, 0, 31},
                {"<>" + std::string(30, 'b'), 10, 2, 30},
                {std::string(200, 'c'), 10, 1, 31},
                {std::string(255, 'd'), 4, 4, 31},
                {"short", 10, 1, 5}};
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.name.size());
        uint8_t name[256] = {}, out[64];
        ToPascal(c.name, name);
        std::memset(out, 0xEE, sizeof out);
        EXPECT_EQ(ParseVariableScope(out, 32, name, c.code), c.answer);
        EXPECT_EQ(out[0], c.kept);
        for (size_t i = 32; i < sizeof out; ++i)
            ASSERT_EQ(out[i], 0xEE) << i;
        // In place in a field of its own size.
        EXPECT_EQ(ParseVariableScope(name, 32, name, c.code), c.answer);
        EXPECT_EQ(name[0], c.kept);
    }
}

TEST(ParseVariableScope, NullNames) {
    uint8_t out[4] = {3, 'a', 'b', 'c'};
    EXPECT_EQ(ParseVariableScope(out, 4, nullptr, 10), 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(ParseVariableScope(out, 4, nullptr, 4), 4);
    EXPECT_EQ(ParseVariableScope(nullptr, 4, out, 10), 1);
    out[0] = 3;
    EXPECT_EQ(ParseVariableScope(out, 0, nullptr, 10), 1);
    EXPECT_EQ(out[0], 3); // no field: nothing written
    EXPECT_EQ(SplitVariableScope(nullptr, 10), 1);
}

} // namespace
