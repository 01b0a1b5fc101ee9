// The path commands over the open sample, whose data file has a second segment: the structure's
// path, a segment's path by number (the first without one, the empty text outside the segments)
// and every segment's path in order.
#include <gtest/gtest.h>

#include <string>

#include "OperatorCells.h"
#include "PascalStrings.h"
#include "SampleCommandRun.h"
#include "SampleDatabase.h"
#include "language/LanguageArrays.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"

namespace {

using kztest::LongCell;
using kztest::UndefinedCell;

class FolderPathsSampleTest : public kztest::SampleCommandTest {
protected:
    std::string Text(DatabaseOpenState& state, const std::string& line) {
        kztest::LineOutcome out = Run(state, line, UndefinedCell());
        EXPECT_EQ(0, out.error) << line;
        uint8_t text[256] = {0};
        ValueToString255(out.result, text);
        DisposeValue(out.result);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }
};

TEST_F(FolderPathsSampleTest, StructureAndSegmentPathsAsRows) {
    kzsampletest::RunSample(folder.Path(), {"--records", "4"});
    Opened([&](DatabaseOpenState& state) {
        const struct {
            const char* line;
            std::string path;
        } rows[] = {
            {"Structure Path", folder.Colon("Sample.KzB")},
            {"Segment Path", folder.Colon("Sample.KzD")},
            {"Segment Path(1)", folder.Colon("Sample.KzD")},
            {"Segment Path(2)", folder.Colon("Sample.KzS")},
            {"Segment Path(0)", ""},
            {"Segment Path(3)", ""},
            {"Segment Path(-1)", ""},
        };
        for (const auto& row : rows)
            EXPECT_EQ(row.path, Text(state, row.line)) << row.line;
        Run(state, "Segment Paths(aSegments)", UndefinedCell());
        ValueCell paths{};
        GetVariableValueByName(kVariableScopeProcess, kztest::PStr("aSegments"), &paths);
        ASSERT_EQ(ValueKind::kArrayText, paths.fType);
        ASSERT_EQ(2, GetArraySize(paths));
        const std::string expected[] = {folder.Colon("Sample.KzD"), folder.Colon("Sample.KzS")};
        for (int32_t i = 1; i <= 2; ++i) {
            uint8_t text[256] = {0};
            GetTextArrayElement(paths, i, text, 255);
            EXPECT_EQ(expected[i - 1],
                      std::string(reinterpret_cast<const char*>(text + 1), text[0]));
        }
    });
}

} // namespace
