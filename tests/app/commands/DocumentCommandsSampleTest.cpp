// The document commands beside the open sample database: the files the application holds open
// (the structure and its companion, the data file with its companion and second segment) are
// neither closed by a number given as a document reference nor replaced by a document created
// over them, and the database reads its records afterwards as before.
#include <gtest/gtest.h>
#include <kzmac/Files.h>

#include <string>
#include <vector>

#include "Bytes.h"
#include "OperatorCells.h"
#include "RecordedFileDialogs.h"
#include "SampleCommandRun.h"
#include "SampleDatabase.h"
#include "commands/CommandDialogs.h"
#include "commands/DocumentCommands.h"
#include "commands/DocumentReferences.h"
#include "commands/ResourceFiles.h"
#include "dbfiles/DatabaseOpenState.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"

namespace {

using kztest::LongCell;
using kztest::TextCell;
using kztest::UndefinedCell;

constexpr int16_t kCustomers = 1;
constexpr int32_t kRecords = 6;
// Reference numbers looked at for the files the open database holds.
constexpr int16_t kLastReferenceTried = 400;
// The structure, its companion, the data file, its companion and its second segment.
constexpr const char* kDatabaseFiles[] = {"Sample.KzB", "Sample.RSR", "Sample.KzD", "Sample.KzR",
                                          "Sample.KzS"};

class DocumentCommandsSampleTest : public kztest::SampleCommandTest {
protected:
    // The reference numbers of the open files.
    static std::vector<int16_t> OpenFiles() {
        std::vector<int16_t> open;
        for (int16_t file = 1; file <= kLastReferenceTried; ++file) {
            int32_t position = 0;
            if (GetFPos(file, &position) == noErr) open.push_back(file);
        }
        return open;
    }
    // Every record of the first table still reads.
    static void ExpectRecordsRead(DatabaseOpenState& state) {
        for (int32_t i = 1; i <= kRecords; ++i) {
            if (IsSampleRecordDeleted(i)) continue;
            gLastError = noErr;
            LoadCurrentRecord(state.fData, i - 1, kCustomers, false, false);
            EXPECT_EQ(noErr, gLastError) << i;
            UnloadCurrentRecord(state.fData, kCustomers);
        }
    }
};

TEST_F(DocumentCommandsSampleTest, TheDatabasesFilesAreNoDocumentReferences) {
    kzsampletest::RunSample(folder.Path(), {"--records", std::to_string(kRecords)});
    Opened([&](DatabaseOpenState& state) {
        const std::vector<int16_t> before = OpenFiles();
        ASSERT_GE(before.size(), 4u);
        for (int16_t file : before) {
            gLastError = noErr;
            const kztest::LineOutcome o =
                Run(state, "Close Document(" + std::to_string(file) + ")", UndefinedCell());
            EXPECT_EQ(0, o.error) << file;
            EXPECT_EQ(kClosedDocumentReference, gLastError) << file;
        }
        EXPECT_EQ(before, OpenFiles());
        ExpectRecordsRead(state);
    });
}

// A row per command that would delete, replace or write a file: the command run on a path with
// the parameters after it, and the alert it shows.
struct RefusalRow {
    const char* command;
    const char* rest;
    int16_t alert;
};

class DatabaseFilesRefused : public DocumentCommandsSampleTest,
                             public ::testing::WithParamInterface<RefusalRow> {};

// Each of the open database's files is busy: the command answers no reference, shows its alert
// with -47 and the file keeps its bytes; the database reads its records afterwards. Reading one
// as a document is allowed.
TEST_P(DatabaseFilesRefused, TheFileStaysAsItWas) {
    const RefusalRow row = GetParam();
    kzsampletest::RunSample(folder.Path(), {"--records", std::to_string(kRecords)});
    kztest::RecordedFileDialogs dialogs;
    ICommandDialogs* previous = SetCommandDialogs(&dialogs);
    Opened([&](DatabaseOpenState& state) {
        for (const char* name : kDatabaseFiles) {
            const std::string before = kztest::ReadFileText(folder.Path(name));
            ASSERT_FALSE(before.empty()) << name;
            dialogs.alerts.clear();
            const std::string path = folder.Colon(name);
            const kztest::LineOutcome o =
                Run(state, std::string(row.command) + "(\"" + path + "\"" + row.rest + ")",
                    UndefinedCell());
            EXPECT_EQ(0, o.error) << name;
            const int32_t reference = o.result.uValue.fTime; // a packed cell: read out first
            EXPECT_EQ(0, reference) << name;
            const std::vector<kztest::FileAlert> expected = {{row.alert, fBsyErr, path}};
            EXPECT_EQ(expected, dialogs.alerts) << name;
            EXPECT_EQ(before, kztest::ReadFileText(folder.Path(name))) << name;
        }
        EXPECT_EQ(0, OpenDocumentCount());
        ExpectRecordsRead(state);
    });
    SetCommandDialogs(previous);
}

TEST_F(DocumentCommandsSampleTest, ADatabaseFileIsReadAsADocument) {
    kzsampletest::RunSample(folder.Path(), {"--records", std::to_string(kRecords)});
    kztest::RecordedFileDialogs dialogs;
    ICommandDialogs* previous = SetCommandDialogs(&dialogs);
    Opened([&](DatabaseOpenState& state) {
        const kztest::LineOutcome o =
            Run(state, "Open Document(\"" + folder.Colon("Sample.KzR") + "\";2)", UndefinedCell());
        const int32_t reference = o.result.uValue.fTime;
        EXPECT_NE(0, reference);
        EXPECT_EQ(1, OpenDocumentCount());
        EXPECT_EQ(std::vector<kztest::FileAlert>{}, dialogs.alerts);
        CloseAllDocumentReferences();
        ExpectRecordsRead(state);
    });
    SetCommandDialogs(previous);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DatabaseFilesRefused,
    ::testing::Values(RefusalRow{"Create Document", "", kCreateDocumentAlert},
                      RefusalRow{"Delete Document", "", kDeleteDocumentAlert},
                      RefusalRow{"Open Document", ";0", kOpenDocumentAlert},
                      RefusalRow{"Append To Document", "", kOpenDocumentAlert},
                      RefusalRow{"Create Resource File", "", kCreateResourceFileAlert},
                      RefusalRow{"Create Resource File", ";\"\";*", kCreateResourceFileAlert}));

} // namespace
