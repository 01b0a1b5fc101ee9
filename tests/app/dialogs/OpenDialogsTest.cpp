// The questions of a data file's open on their forms through the dialog engine: "RIndex" (its
// "Re-index" button only for the designer or the administrator) and the conversion questions
// "ConvertConfirm" (its question in "vmsg") and "ConvertDatafile".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialKzFixture.h"
#include "DialogPresses.h"
#include "DialogsTestSupport.h"
#include "StorageTestSupport.h"
#include "TempFolder.h"
#include "dbfiles/DataFileConversion.h"
#include "dbfiles/DataFileOpen.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DbFilesDialogs.h"
#include "dbfiles/DbFilesServices.h"
#include "dialogs/DatabaseFileDialogs.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzVariables.h"
#include "storage/DataFile.h"

namespace {

// The current user's rights as the test gives them.
class Rights final : public IDbFilesSecurity {
public:
    bool CurrentUserIsDesignerOrAdmin() override { return designer; }
    bool designer = true;
};

// Each test scripts its button presses in presses before it calls the question, because the call
// returns only once its dialog has ended. fState holds the open data file that the questions are
// asked about.
class OpenDialogsTest : public kztest::DialKzFixture {
protected:
    void SetUp() override {
        DialKzFixture::SetUp();
        // A fatal failure inside the helper would only leave the helper; the wrapper also ends
        // SetUp, so the directory handle below is not dereferenced without an open file.
        ASSERT_NO_FATAL_FAILURE(kzdialogtest::OpenNewDataFile(fState, fFiles, 1));
        // The data file has an index and was indexed with other comparison settings.
        TableDirectoryHeader header;
        // The header is a local copy of the directory's first bytes, so the new index count
        // reaches the data file's directory only through the store that follows.
        LoadTableDirectoryHeader(reinterpret_cast<const uint8_t*>(*fState.fData.fDirectory),
                                 &header);
        header.fIndexCount = 1;
        StoreTableDirectoryHeader(header, reinterpret_cast<uint8_t*>(*fState.fData.fDirectory));
        fState.fComparisonDiffers = true;
        SetDbFilesSecurity(&fRights);
        InstallDatabaseFileDialogs();
    }
    void TearDown() override {
        RemoveDatabaseFileDialogs();
        // The registered pointer is to a member of this fixture, so it is cleared before the
        // fixture is destroyed.
        SetDbFilesSecurity(nullptr);
        kzstoragetest::CloseDataFiles(fState.fData);
        DialKzFixture::TearDown();
    }
    kztest::TempFolder fFiles{"opendialogs"};
    DatabaseOpenState fState;
    Rights fRights;
    kzdialogtest::DialogPresses presses;
};

TEST_F(OpenDialogsTest, TheReindexQuestionAnswersItsButtons) {
    std::vector<bool> reindexEnabled;
    presses.Observe([&](DialKzRecord* d, const std::string&) {
        // Runs once per scripted press, so a case with two presses records two states.
        reindexEnabled.push_back(DialKzIsEnabled(d, kReindexButton));
    });
    const struct {
        const char* what;
        bool designer;
        // Buttons in the order pressed. Without the right, "Re-index" is disabled and its press
        // leaves the dialog open; "bCancel" then ends it, giving two false entries and a refusal.
        std::vector<std::string> pressed;
        int16_t answer;
        std::vector<bool> enabled;
    } cases[] = {
        {"re-index", true, {"Re-index"}, kReindexAccepted, {true}},
        {"cancelled", true, {"bCancel"}, kReindexRefused, {true}},
        {"no right to re-index", false, {"Re-index", "bCancel"}, kReindexRefused, {false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The registered security object is fRights itself, so the change counts from the next
        // question on.
        fRights.designer = c.designer;
        reindexEnabled.clear();
        presses.Press("RIndex", c.pressed);
        EXPECT_EQ(ConfirmReindex(fState), c.answer);
        EXPECT_EQ(reindexEnabled, c.enabled);
        // No press is left over, which for the third case shows that the first press did not end
        // the dialog.
        EXPECT_EQ(presses.Left("RIndex"), 0);
    }
    // Unscripted the question is cancelled.
    presses.ExpectUnscripted();
    EXPECT_EQ(ConfirmReindex(fState), kReindexRefused);
    EXPECT_EQ(presses.UnscriptedForms(), std::vector<std::string>{"RIndex"});
}

TEST_F(OpenDialogsTest, TheConversionQuestionsShowTheirFormsAndACancelRefuses) {
    std::vector<std::string> shown;
    presses.Observe([&](DialKzRecord* d, const std::string&) {
        shown.push_back(std::string(reinterpret_cast<const char*>(d->name + 1), d->name[0]) + ": " +
                        kzdialogtest::DialogString(d, kConvertConfirmVariable));
    });
    Str255 question;
    GetDbFilesText(kLoginTextsList, kConvertConfirmTextItem, question);
    // An empty text would let formats 1 and 2 pass with no question shown.
    ASSERT_GT(question[0], 0);
    for (int16_t format : {1, 2, 0}) {
        SCOPED_TRACE(format);
        shown.clear();
        // Format 0 selects the form without question text; 1 and 2 select the one that shows it.
        fState.fData.fHeader.fFormatVersion = format;
        const char* form = format == 0 ? kConvertDatafileForm : kConvertConfirmForm;
        presses.Press(form, {"bCancel"});
        // Any error counts as a refusal; the code itself is not fixed here.
        EXPECT_NE(ConfirmDataFileConversion(fState.fData, 0), noErr);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0],
                  std::string(form) + ": " +
                      (format == 0 ? std::string()
                                   : std::string(reinterpret_cast<const char*>(question + 1),
                                                 question[0])));
    }
}

} // namespace
