// kzcheck and KzMender -compdata on copies of the sample cut short: the data file D cut at many
// points of each of its parts (its header, segment table, table directory, index table, bitmap
// pages, address tables, records and index pages) and its second segment cut likewise. Whatever
// the cut, the check changes nothing and ends 0 only on a sound file, else 1 naming the file that
// is cut; the compaction ends 0 only with its new file in place and named by the structure, else
// 1 with one line naming the file and the cause and nothing changed or left behind
// (ToolRuns.h). A cut the check finds harmless (past the used space) leaves a file both tools
// take whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ToolRuns.h"

namespace {

namespace fs = std::filesystem;
using kztest::FolderState;
using kztest::ProgramResult;

// The sample is in the host's order (little-endian here): a 32-bit field of the file.
int64_t Le32(const kztest::Bytes& b, size_t at) {
    if (at + 4 > b.size()) return -1;
    return int64_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                   uint32_t(b[at + 3]) << 24);
}

// The points a file is cut at: near its start, at its header's end, every 64th of its length,
// and in each part the layout places in segment 1 (the table directory with each table's entry,
// the index table with each index's descriptor).
std::vector<uint64_t> CutPoints(const kztest::Bytes& file, bool firstSegment) {
    std::set<uint64_t> points = {0, 1, 16, 63, 64, 100, 512, 1024, 2048, 4095, 4096, 4097, 8192};
    const uint64_t size = file.size();
    for (uint64_t k = 1; k < 64; ++k)
        points.insert(size * k / 64);
    points.insert(size - 1);
    if (firstSegment) {
        // Data addresses hold the segment in their low six bits.
        const int64_t directory = Le32(file, 8) & ~int64_t(63);
        if (directory > 0) {
            for (uint64_t at : {0, 1, 2, 6, 20, 41, 42, 42 + 32, 42 + 64, 42 + 96, 42 + 128})
                points.insert(uint64_t(directory) + at);
            const int64_t indexes = Le32(file, size_t(directory) + 2) & ~int64_t(63);
            if (indexes > 0)
                for (uint64_t at = 0; at <= 44 * 8; at += 22)
                    points.insert(uint64_t(indexes) + at);
        }
    }
    std::vector<uint64_t> out;
    for (uint64_t p : points)
        if (p < size) out.push_back(p);
    return out;
}

struct CutCase {
    bool segment; // the second segment is cut, else the data file
    int shard;    // the cut points taken: those whose rank is shard modulo kShards
};
constexpr int kShards = 6;

class CutCopies : public kztest::ToolRuns, public ::testing::WithParamInterface<CutCase> {
protected:
    CutCopies() : ToolRuns("cutcopies") {}
};

TEST_P(CutCopies, EachToolEndsSoundOrNamesTheCutFile) {
    const CutCase c = GetParam();
    const std::string F = fBox.Path("db");
    ASSERT_NO_FATAL_FAILURE(MakeSample(F));
    const std::string cut = c.segment ? Segment(F) : D(F);
    const std::vector<uint64_t> points = CutPoints(kztest::ReadFileBytes(cut), !c.segment);
    ASSERT_GT(points.size(), 60u);
    const std::string N = F + "/N.KzD";
    for (size_t i = size_t(c.shard); i < points.size(); i += kShards) {
        SCOPED_TRACE(cut + " cut at " + std::to_string(points[i]));
        ASSERT_NO_FATAL_FAILURE(MakeSample(F));
        fs::resize_file(cut, points[i]);
        const FolderState before = kztest::StateOf(F);

        const ProgramResult checked = Check(S(F));
        ASSERT_TRUE(checked.exited);
        ExpectSameItems(F, before);
        if (checked.status != 0) {
            EXPECT_EQ(checked.status, 1);
            const std::string line = kztest::LastLine(checked.err);
            EXPECT_TRUE(line.find(cut) != std::string::npos || line.find(D(F)) != std::string::npos)
                << line;
            // A file that could not be read is the cut one.
            if (line.find("could not be read") != std::string::npos) {
                EXPECT_NE(line.find(cut), std::string::npos) << line;
            }
        }

        const ProgramResult r = Compact(S(F), D(F), N);
        ASSERT_TRUE(r.exited) << r.err;
        ExpectRunOutcome(r, F, before, N, kztest::NewFilesOf(N), {cut, D(F)});
        // A file the check takes as sound is compacted.
        if (checked.status == 0) {
            EXPECT_EQ(r.status, 0) << r.err;
        }
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Points, CutCopies, ::testing::ValuesIn([] {
                             std::vector<CutCase> cases;
                             for (bool segment : {false, true})
                                 for (int shard = 0; shard < kShards; ++shard)
                                     cases.push_back({segment, shard});
                             return cases;
                         }()),
                         [](const ::testing::TestParamInfo<CutCase>& info) {
                             return std::string(info.param.segment ? "Segment" : "DataFile") +
                                    "Shard" + std::to_string(info.param.shard);
                         });

} // namespace
