// The maintenance log over a real structure folder: the file's bytes against hand-written
// goldens (CR line ends, Mac Roman, the opening header) with error limits 3 and 0, the line
// count of each operation, the error list's cap, and the failures that leave the log closed.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Bytes.h"
#include "FailEachStep.h"
#include "StorageTestSupport.h"
#include "TempFolder.h"
#include "dbfiles/SpecialFolders.h"
#include "maintenance/MaintenanceLog.h"
#include "maintenance/ToolsSettings.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "storage/StorageErrors.h"

using kztest::Bytes;
using kztest::BytesOf;
using kztest::Hex;

namespace {

// The open database, as far as the log needs it: its structure file.
class StructureSource : public IOpenDatabaseFiles {
public:
    bool open = true;
    FSSpec structure{};
    bool GetStructureFileSpec(FSSpec* spec) override {
        if (open) *spec = structure;
        return open;
    }
    bool GetDataFileSpec(FSSpec*) override { return false; }
};

// A length-byte string of the text's bytes (at most 255).
struct Line {
    Str255 s;
    explicit Line(const std::string& text) {
        s[0] = uint8_t(std::min<size_t>(text.size(), 255));
        std::copy(text.begin(), text.begin() + s[0], s + 1);
    }
};

void WriteLine(const std::string& text) {
    WriteMaintenanceLogLine(Line(text).s);
}

// The header of the structure "Café.KzB" opened on the virtual clock's date, 2004-04-07
// 16:06:00: two spaces, two spaces, the opening line, two spaces, each ended by a CR, in Mac
// Roman (é is 8E).
const char kHeaderHex[] = R"(
    20 20 0D
    20 20 0D
    4D 61 69 6E 74 65 6E 61 6E 63 65 20 6F 66 20   # "Maintenance of "
    43 61 66 8E 2E 4B 7A 42                        # "Café.KzB"
    2C 20                                          # ", "
    57 65 64 6E 65 73 64 61 79 2C 20 41 70 72 69 6C 20 37 2C 20 32 30 30 34
                                                   # "Wednesday, April 7, 2004"
    20                                             # " "
    34 3A 30 36 3A 30 30 20 50 4D                  # "4:06:00 PM"
    0D
    20 20 0D
)";

// "The error limit was reached: the operation stops here." and its CR.
const char kLimitLineHex[] = R"(
    54 68 65 20 65 72 72 6F 72 20 6C 69 6D 69 74 20 77 61 73 20 72 65 61 63 68 65 64 3A 20
    74 68 65 20 6F 70 65 72 61 74 69 6F 6E 20 73 74 6F 70 73 20 68 65 72 65 2E 0D
)";

class MaintenanceLog : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(kzstoragetest::OpenApplicationResources());
        fFolder = std::make_unique<kztest::TempFolder>("kz-log");
        fStructurePath = fFolder->Path("Café.KzB");
        ASSERT_TRUE(kztest::WriteFileText(fStructurePath, "structure"));
        ASSERT_TRUE(kzstoragetest::SpecOf(fStructurePath, &fSource.structure));
        SetOpenDatabaseFiles(&fSource);
        fLogPath = fFolder->Path("Maintenance Log.txt");
    }
    void TearDown() override {
        CloseMaintenanceLog();
        SetOpenDatabaseFiles(nullptr);
    }

    Bytes LogBytes() const { return kztest::ReadFileBytes(fLogPath); }

    std::unique_ptr<kztest::TempFolder> fFolder;
    std::string fStructurePath, fLogPath;
    StructureSource fSource;
};

TEST_F(MaintenanceLog, OpeningMakesTheFileBesideTheStructureWithItsHeader) {
    OpenMaintenanceLog();
    ASSERT_TRUE(IsMaintenanceLogOpen());
    EXPECT_NE(GetMaintenanceLogFile(), 0);
    EXPECT_EQ(GetMaintenanceLineCount(), 0) << "the header is not counted";
    CloseMaintenanceLog();
    EXPECT_FALSE(IsMaintenanceLogOpen());
    EXPECT_EQ(GetMaintenanceLogFile(), 0);
    EXPECT_EQ(gLastError, noErr);
    EXPECT_EQ(LogBytes(), Hex(kHeaderHex));
    FSSpec spec;
    ASSERT_TRUE(kzstoragetest::SpecOf(fLogPath, &spec));
    FInfo info;
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, kLogFileType);
    EXPECT_EQ(info.fdCreator, kLogFileCreator);
}

TEST_F(MaintenanceLog, ReopeningAppendsANewHeaderAfterTheOldContents) {
    ASSERT_TRUE(kztest::WriteFileBytes(fLogPath, BytesOf("old line\r")));
    OpenMaintenanceLog();
    OpenMaintenanceLog(); // already open: no second header
    WriteLine("first");
    CloseMaintenanceLog();
    OpenMaintenanceLog();
    CloseMaintenanceLog();
    Bytes expected = BytesOf("old line\r");
    for (const Bytes& part : {Hex(kHeaderHex), BytesOf("first\r"), Hex(kHeaderHex)})
        expected.insert(expected.end(), part.begin(), part.end());
    EXPECT_EQ(LogBytes(), expected);
}

// The goldens of two operations in one run, each starting its count at 0: with limit 3 the
// first writes three lines, the limit line, then nothing; the second writes again. With limit
// 0 every line goes to the file.
TEST_F(MaintenanceLog, GoldensWithErrorLimitsThreeAndZero) {
    struct Case {
        int32_t limit;
        const char* firstOperationHex;
        bool stopRaised;
    } const cases[] = {
        {3, R"(6C 31 0D  6C 32 0D  6C 33 0D)", true}, // "l1" "l2" "l3", then the limit line
        {0, R"(6C 31 0D  6C 32 0D  6C 33 0D  6C 34 0D  6C 35 0D  6C 36 0D)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("limit " + std::to_string(c.limit));
        kztest::WriteFileBytes(fLogPath, {});
        gToolsSettings.errorLimit = c.limit;
        gStopRequest = 0;
        OpenMaintenanceLog();
        StartMaintenanceLineCount();
        for (int i = 1; i <= 6; ++i)
            WriteLine("l" + std::to_string(i));
        EXPECT_EQ(gStopRequest, c.stopRaised ? 1 : 0);
        gStopRequest = 0;
        // A second operation of the run.
        StartMaintenanceLineCount();
        WriteLine("again");
        WriteLine("Caf\x8E"); // bytes as given: Mac Roman in, Mac Roman out
        CloseMaintenanceLog();
        Bytes expected = Hex(kHeaderHex);
        for (const Bytes& part :
             {Hex(c.firstOperationHex), c.stopRaised ? Hex(kLimitLineHex) : Bytes{},
              Hex("61 67 61 69 6E 0D  43 61 66 8E 0D")})
            expected.insert(expected.end(), part.begin(), part.end());
        EXPECT_EQ(LogBytes(), expected);
        EXPECT_EQ(gStopRequest, 0);
    }
}

// Line n of an operation under each limit: written as it is, replaced by the limit line, or
// dropped; the stop request is raised by the limit line alone.
TEST_F(MaintenanceLog, TheErrorLimitDecidesEachLine) {
    struct Case {
        int32_t limit;
        int32_t lines;
        int32_t written; // ordinary lines that reach the file
        bool limitLine;  // the next one is the limit line
    } const cases[] = {
        {3, 3, 3, false},
        {3, 4, 3, true},
        {3, 10, 3, true},
        {1, 1, 1, false},
        {1, 2, 1, true},
        {0, 300, 300, false},
        {-5, 20, 20, false}, // a limit below 0 never
                             // stops
        {255, 300, 255, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("limit " + std::to_string(c.limit) + ", lines " + std::to_string(c.lines));
        kztest::WriteFileBytes(fLogPath, {});
        gToolsSettings.errorLimit = c.limit;
        gStopRequest = 0;
        OpenMaintenanceLog();
        StartMaintenanceLineCount();
        const size_t headerSize = Hex(kHeaderHex).size();
        for (int32_t i = 0; i < c.lines; ++i)
            WriteLine("x");
        CloseMaintenanceLog();
        EXPECT_EQ(GetMaintenanceLineCount(), c.lines);
        EXPECT_EQ(gStopRequest, c.limitLine ? 1 : 0);
        const size_t limitSize = c.limitLine ? Hex(kLimitLineHex).size() : 0;
        EXPECT_EQ(LogBytes().size(), headerSize + 2 * size_t(c.written) + limitSize);
    }
}

// The error list: 255 ordinary lines, "..." as the 256th, then nothing but the limit line.
TEST_F(MaintenanceLog, TheErrorListIsCappedAndTheFileIsNot) {
    struct Case {
        int32_t limit;
        int32_t lines;
        std::string tail; // what the list holds after its 255 lines of "e"
    } const cases[] = {
        {0, 255, ""},
        {0, 256, "...\r"},
        {0, 400, "...\r"},
        {300, 400, "...\rThe error limit was reached: the operation stops here.\r"},
        {255, 400, "The error limit was reached: the operation stops here....\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("limit " + std::to_string(c.limit) + ", lines " + std::to_string(c.lines));
        kztest::WriteFileBytes(fLogPath, {});
        gToolsSettings.errorLimit = c.limit;
        OpenMaintenanceLog();
        ASSERT_TRUE(CreateDataCheckErrorList());
        StartMaintenanceLineCount();
        for (int32_t i = 0; i < c.lines; ++i)
            WriteLine("e");
        std::string expected;
        for (int32_t i = 0; i < std::min(c.lines, 255); ++i)
            expected += "e\r";
        expected += c.tail;
        EXPECT_EQ(kztest::StringOf(kztest::HandleBytes(GetDataCheckErrorText())), expected);
        DisposeDataCheckErrorList();
        EXPECT_EQ(GetDataCheckErrorText(), nullptr);
        CloseMaintenanceLog();
        if (c.limit == 0) {
            EXPECT_EQ(LogBytes().size(), Hex(kHeaderHex).size() + 2 * size_t(c.lines));
        }
    }
}

TEST_F(MaintenanceLog, WithoutALogLinesStillReachTheErrorList) {
    ASSERT_TRUE(CreateDataCheckErrorList());
    StartMaintenanceLineCount();
    WriteLine("only on screen");
    EXPECT_EQ(kztest::StringOf(kztest::HandleBytes(GetDataCheckErrorText())), "only on screen\r");
    EXPECT_EQ(kztest::ReadIfPresent(fLogPath), std::nullopt);
}

// The structure check counts problems of its own and writes through its own writer.
TEST_F(MaintenanceLog, OtherWritersShareTheCountAndTheFile) {
    OpenMaintenanceLog();
    StartMaintenanceLineCount();
    EXPECT_EQ(CountMaintenanceLine(), 1);
    WriteLine("a");
    EXPECT_EQ(GetMaintenanceLineCount(), 2);
    EXPECT_EQ(AppendMaintenanceLogFileLine(Line("flushed").s, true), noErr);
    EXPECT_EQ(GetMaintenanceLineCount(), 2);
    // Flushed: the bytes are in the file while it is open.
    Bytes expected = Hex(kHeaderHex);
    const Bytes tail = BytesOf("a\rflushed\r");
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(LogBytes(), expected);
    CloseMaintenanceLog();
    EXPECT_EQ(AppendMaintenanceLogFileLine(Line("closed").s, false), noErr);
    EXPECT_EQ(LogBytes(), expected);
}

TEST_F(MaintenanceLog, TheLogStaysClosedWhenItCannotBeOpened) {
    struct Case {
        const char* what;
        std::function<void(MaintenanceLog&)> prepare;
    } const cases[] = {
        {"no structure is open", [](MaintenanceLog& t) { t.fSource.open = false; }},
        {"the name is a folder",
         [](MaintenanceLog& t) { ASSERT_EQ(::mkdir(t.fLogPath.c_str(), 0755), 0); }},
        {"the name is a link to another file",
         [](MaintenanceLog& t) {
             ASSERT_TRUE(kztest::WriteFileBytes(t.fFolder->Path("target"), BytesOf("target\r")));
             ASSERT_EQ(::symlink(t.fFolder->Path("target").c_str(), t.fLogPath.c_str()), 0);
         }},
        {"the file cannot be written",
         [](MaintenanceLog& t) {
             ASSERT_TRUE(kztest::WriteFileBytes(t.fLogPath, BytesOf("kept\r"), 0444));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::chmod(fLogPath.c_str(), 0644);
        std::filesystem::remove_all(fLogPath);
        fSource.open = true;
        c.prepare(*this);
        OpenMaintenanceLog();
        EXPECT_FALSE(IsMaintenanceLogOpen());
        ASSERT_TRUE(CreateDataCheckErrorList());
        StartMaintenanceLineCount();
        WriteLine("screen only");
        EXPECT_EQ(kztest::StringOf(kztest::HandleBytes(GetDataCheckErrorText())), "screen only\r");
        DisposeDataCheckErrorList();
    }
    EXPECT_EQ(LogBytes(), BytesOf("kept\r")) << "an unwritable log keeps its contents";
    EXPECT_EQ(kztest::ReadFileBytes(fFolder->Path("target")), BytesOf("target\r"))
        << "a link is not followed";
}

// The lines of a log's bytes, each with its CR.
std::vector<Bytes> LinesOf(const Bytes& bytes) {
    std::vector<Bytes> lines;
    Bytes line;
    for (uint8_t b : bytes) {
        line.push_back(b);
        if (b == kLogLineEnd) lines.push_back(std::exchange(line, {}));
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Every file operation of an opening, a line and the closing fails in turn: the log is then
// open or closed, never half open, every descriptor is given back, and the file holds whole
// lines of the full log, in their order (a failed write loses its line, the next is tried).
TEST_F(MaintenanceLog, EveryFailingFileStepLosesWholeLinesAtMost) {
    gToolsSettings.errorLimit = 0;
    Bytes full = Hex(kHeaderHex);
    const Bytes line = BytesOf("one\r");
    full.insert(full.end(), line.begin(), line.end());
    const std::vector<Bytes> fullLines = LinesOf(full);
    kztest::FailEachStep({
        .kind = kzplat::StepKind::FileOperation,
        .prepare = [&] { ::unlink(fLogPath.c_str()); },
        .operation =
            [&] {
                OpenMaintenanceLog();
                const bool open = IsMaintenanceLogOpen();
                StartMaintenanceLineCount();
                WriteLine("one");
                CloseMaintenanceLog();
                return open;
            },
        .verify =
            [&](const kztest::StepRun& run) {
                EXPECT_FALSE(IsMaintenanceLogOpen());
                const auto bytes = kztest::ReadIfPresent(fLogPath);
                if (!run.reached) {
                    EXPECT_EQ(bytes, std::optional<Bytes>(full));
                    return;
                }
                if (!bytes) return;
                size_t next = 0;
                for (const Bytes& got : LinesOf(*bytes)) {
                    while (next < fullLines.size() && fullLines[next] != got)
                        ++next;
                    EXPECT_LT(next, fullLines.size())
                        << "step " << run.failingStep << ": a line out of place";
                    ++next;
                }
            },
    });
}

} // namespace
