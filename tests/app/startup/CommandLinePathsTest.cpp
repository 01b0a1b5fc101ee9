// The path table through the real programs: kzsample makes the sample database in a folder,
// kzcheck checks it, KzMender -compdata compacts it into a new data file N, and kzcheck checks
// what the structure then names. Folders and names in UTF-8 (precomposed, decomposed, CJK), with
// a byte that is not UTF-8, and of 63, 64, 200 and 255 bytes: each either works with exactly the
// name given (as readdir shows its bytes) or fails with one line that names it, N absent. A
// segment given for N must have a path that N's segment table can keep.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "SampleDatabase.h"

namespace {

const std::string kProgram = std::string(KZ_APP_BUNDLE) + "/Contents/MacOS/KzMender";
const std::string kSoundText = "The data file is sound.\n";
const std::vector<std::string> kSampleFiles = {"Sample.KzB", "Sample.KzD", "Sample.KzR",
                                               "Sample.KzS", "Sample.RSR"};

const std::string kPrecomposed = "Donn\xC3\xA9"
                                 "es";
const std::string kDecomposed = "Donne\xCC\x81"
                                "es";
const std::string kCjk = "\xE6\x97\xA5\xE6\x9C\xAC";
const std::string kLatin1 = "Lat\xE9";

// The names in a folder as readdir gives their bytes, without "." and "..", sorted.
std::vector<std::string> DiskNames(const std::string& folder) {
    std::vector<std::string> out;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return out;
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") out.push_back(n);
    }
    ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

bool HasName(const std::string& folder, const std::string& name) {
    const std::vector<std::string> names = DiskNames(folder);
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string LastLine(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n')
        t.pop_back();
    const size_t nl = t.rfind('\n');
    return nl == std::string::npos ? t : t.substr(nl + 1);
}

struct PathCase {
    const char* label;
    std::vector<std::string> folders; // below the sandbox's "db", made one in another
    std::string newName;              // N's name in the database's folder
    bool works;                       // the compaction makes N with that name
    std::string segment = {};         // a segment's name for N, beside it (empty: none)
};

// Names of n bytes: a stem of 'n' and the data file's extension.
std::string NameOfLength(size_t n) {
    return std::string(n - 4, 'n') + ".KzD";
}

std::vector<PathCase> PathCases() {
    const std::string plainN = "Compacted.KzD";
    return {
        // The database in folders of every kind.
        {"folder precomposed", {kPrecomposed}, plainN, true},
        {"folder decomposed", {kDecomposed}, plainN, true},
        {"folder cjk", {kCjk}, plainN, true},
        {"folder latin1 byte", {kLatin1}, plainN, true},
        {"folder of 63 bytes", {std::string(63, 'f')}, plainN, true},
        {"folder of 64 bytes", {std::string(64, 'f')}, plainN, true},
        {"folder of 200 bytes", {std::string(200, 'f')}, plainN, true},
        {"folder of 255 bytes", {std::string(255, 'f')}, plainN, true},
        {"deep folders of 255 bytes",
         {std::string(255, 'a'), std::string(255, 'b'), std::string(255, 'c'), kCjk,
          std::string(255, 'd'), kDecomposed},
         plainN,
         true},
        // N's name of every kind.
        {"name precomposed",
         {},
         "N\xC3\xB6uv\xC3\xA9"
         "au.KzD",
         true},
        {"name of 63 bytes", {}, NameOfLength(63), true},
        {"name of 64 bytes", {}, NameOfLength(64), true},
        {"name of 200 bytes", {}, NameOfLength(200), true},
        {"name of 253 bytes", {}, NameOfLength(253), true},
        // The structure keeps N's name in the Mac character set, which cannot hold these.
        {"name decomposed",
         {},
         "Nouve\xCC\x81"
         "au.KzD",
         false},
        {"name cjk", {}, kCjk + ".KzD", false},
        {"name latin1 byte", {}, "N\xE9.KzD", false},
        // No room for the companion's "._" in a file name.
        {"name of 255 bytes", {}, NameOfLength(255), false},
        // A segment for N: its path goes into N's segment table, which keeps Mac characters.
        {"segment precomposed", {kCjk}, plainN, true, "S\xC3\xA9gment.KzS"},
        {"segment of 200 bytes", {}, plainN, true, std::string(196, 's') + ".KzS"},
        {"segment cjk", {}, plainN, false, kCjk + ".KzS"},
        {"segment latin1 byte", {}, plainN, false, "S\xE9g.KzS"},
        {"segment of 255 bytes", {}, plainN, false, std::string(251, 's') + ".KzS"},
    };
}

class CommandLinePaths : public ::testing::TestWithParam<PathCase> {
protected:
    kztest::ProgramResult Run(const std::string& program, const std::vector<std::string>& args) {
        kztest::ProgramRun run = fBox.Prepare(program, args);
        run.timeLimitSeconds = 100;
        kztest::ProgramResult result = kztest::RunProgram(run);
        EXPECT_TRUE(result.started);
        EXPECT_TRUE(result.exited) << result.err;
        return result;
    }

    kztest::ProgramSandbox fBox{"kzpaths"};
};

TEST_P(CommandLinePaths, WorksWithTheExactNameOrFailsWithItsLine) {
    const PathCase& c = GetParam();
    std::string folder = fBox.Path("db");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    for (const std::string& name : c.folders) {
        folder += "/" + name;
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0) << folder.size();
    }
    const std::string s = folder + "/" + kSampleStructureName;
    const std::string d = folder + "/" + kSampleDataName;
    const std::string n = folder + "/" + c.newName;

    // kzsample: the sample's files, by their exact names, in the folder given.
    const kztest::ProgramResult made = Run(KZ_SAMPLE_PROGRAM, {folder});
    ASSERT_EQ(made.status, 0) << made.err;
    for (const std::string& name : kSampleFiles)
        EXPECT_TRUE(HasName(folder, name)) << name;

    // kzcheck: the database opens there and is sound.
    const kztest::ProgramResult checked = Run(KZ_KZCHECK_PROGRAM, {s});
    EXPECT_EQ(checked.status, 0) << checked.err;
    EXPECT_EQ(checked.out, kSoundText);

    const std::vector<std::string> before = DiskNames(folder);
    std::vector<std::string> args = {"-compdata", s, d, n};
    const std::string segment = c.segment.empty() ? std::string() : folder + "/" + c.segment;
    if (!segment.empty()) args.push_back(segment);
    const kztest::ProgramResult compacted = Run(kProgram, args);
    const std::string companion = c.newName.substr(0, c.newName.size() - 3) + "KzR";
    if (!c.works) {
        EXPECT_EQ(compacted.status, 1);
        const std::string line = LastLine(compacted.err);
        EXPECT_NE(line.find(segment.empty() ? n : segment), std::string::npos) << line;
        EXPECT_NE(line.find("(error -37)"), std::string::npos) << line;
        EXPECT_EQ(DiskNames(folder), before) << "N, its companion or a folder was made";
        return;
    }
    ASSERT_EQ(compacted.status, 0) << compacted.err;
    EXPECT_TRUE(HasName(folder, c.newName));
    EXPECT_TRUE(HasName(folder, companion));
    EXPECT_TRUE(HasName(folder, "._" + c.newName));
    if (!c.segment.empty()) {
        EXPECT_TRUE(HasName(folder, c.segment));
    }

    // The structure names N: without the old data files it still opens, and N is sound.
    for (const std::string& name :
         {std::string("Sample.KzD"), std::string("Sample.KzR"), std::string("Sample.KzS")}) {
        ::unlink((folder + "/" + name).c_str());
        ::unlink((folder + "/._" + name).c_str());
    }
    const kztest::ProgramResult again = Run(KZ_KZCHECK_PROGRAM, {s});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, kSoundText);
}

INSTANTIATE_TEST_SUITE_P(Table, CommandLinePaths, ::testing::ValuesIn(PathCases()),
                         [](const ::testing::TestParamInfo<PathCase>& info) {
                             std::string name = info.param.label;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

} // namespace
