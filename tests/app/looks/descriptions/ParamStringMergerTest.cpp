// Merging parameter texts into stored formats field by field, and the split at ";" with its
// limit of 50 fields and the 255-character cut of the result.
#include <gtest/gtest.h>

#include <string>

#include "PascalStrings.h"
#include "looks/descriptions/ParamStringMerger.h"

namespace {

using kztest::PascalText;
using kztest::PStr;

std::string Merge(const std::string& stored, const std::string& parameters) {
    Str255 out;
    out[0] = 7;
    ParamStringMerger merger(PStr(stored), PStr(parameters), out);
    return PascalText(out);
}

std::string Fields(const std::string& text) {
    ParamSplit split;
    ParamStringMerger::SplitParameters(PStr(text), &split);
    std::string joined = std::to_string(split.fCount) + ":";
    for (int16_t i = 0; i < split.fCount; ++i)
        joined += "[" +
                  std::string(reinterpret_cast<const char*>(split.fText + split.fStart[i]),
                              split.fLength[i]) +
                  "]";
    return joined;
}

TEST(ParamStringMergerTest, NonEmptyParametersReplaceTheStoredFields) {
    struct Case {
        const char* stored;
        const char* parameters;
        const char* merged;
    };
    const Case cases[] = {
        {"A;X;Y", ";B;", "A;B;Y"}, {"A;X;Y", "", ""}, // an empty parameter text gives an empty text
        {"A;X;Y", "Q", "Q;X;Y"},   {"A", ";;C", "A;;C"}, // as many fields as the longer text
        {"", "P;Q", "P;Q"},        {"A;X;Y;Z", ";", "A;X;Y;Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " + " + c.parameters);
        EXPECT_EQ(c.merged, Merge(c.stored, c.parameters));
    }
}

TEST(ParamStringMergerTest, SplittingFindsEveryField) {
    EXPECT_EQ("0:", Fields(""));
    EXPECT_EQ("1:[abc]", Fields("abc"));
    EXPECT_EQ("2:[a][]", Fields("a;")); // a trailing ";" ends with an empty field
    EXPECT_EQ("3:[][][]", Fields(";;"));
    EXPECT_EQ("3:[a][b][c]", Fields("a;b;c"));
}

TEST(ParamStringMergerTest, TheFiftiethFieldHoldsTheRest) {
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += std::to_string(i % 10) + ";";
    ParamSplit split;
    ParamStringMerger::SplitParameters(PStr(text), &split);
    ASSERT_EQ(50, split.fCount);
    const std::string last(reinterpret_cast<const char*>(split.fText + split.fStart[49]),
                           split.fLength[49]);
    EXPECT_EQ("9;0;1;2;3;4;5;6;7;8;9;", last);
    // Merging keeps that field whole.
    EXPECT_EQ(text, Merge(text, ";"));
}

TEST(ParamStringMergerTest, ALongMergeIsCutAt255) {
    const std::string stored = std::string(200, 'a') + ";" + std::string(20, 'b') + ";x";
    const std::string parameters = ";" + std::string(100, 'c');
    const std::string merged = Merge(stored, parameters);
    ASSERT_EQ(255u, merged.size());
    EXPECT_EQ(std::string(200, 'a') + ";" + std::string(54, 'c'), merged);
    // A 255-character text ending in ";" still has its empty last field.
    const std::string full = std::string(254, 'z') + ";";
    EXPECT_EQ("2:[" + std::string(254, 'z') + "][]", Fields(full));
    EXPECT_EQ("z;", Merge(full, "z"));
}

} // namespace
