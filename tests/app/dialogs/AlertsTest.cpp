// The alerts, least form: recorded and written to standard error; the database files show
// theirs through them, such as the refusal of a structure whose modules are damaged.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <string>

#include "ApplicationResources.h"
#include "Bytes.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/DbFilesServices.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/StructureModules.h"
#include "dialogs/Alerts.h"
#include "dialogs/FormDialogs.h"

namespace {

// The recorded alerts outlive a single test, so each one starts by clearing them; the exact counts
// of 1 checked below depend on that.
class AlertsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearRecordedAlerts();
        InstallDialogAlertServices();
    }
    void TearDown() override { RemoveDialogAlertServices(); }
};

// Holds the names of the forms put to the responder. It outlives a test, so the test that reads it
// clears it first.
std::string gAsked;

// Appends rather than assigns, so a form run twice would leave "attentionattention" and fail the
// comparison. Returning true answers the form without a user.
bool Close(const unsigned char* name, WindowRef) {
    gAsked.append(kztest::PascalText(name));
    return true;
}

TEST_F(AlertsTest, AnAlertIsRecordedWrittenToStandardErrorAndRunOnItsForm) {
    gAsked.clear();
    SetFormDialogResponder(Close);
    testing::internal::CaptureStderr();
    AlertMessage(kztest::PStr("The disk is full."));
    // A null message must leave no trace: the captured text, the form names and the count of 1
    // below all account for the first alert alone.
    AlertMessage(nullptr);
    EXPECT_EQ("The disk is full.\n", testing::internal::GetCapturedStderr());
    SetFormDialogResponder(nullptr);
    EXPECT_EQ("attention", gAsked);
    ASSERT_EQ(1u, RecordedAlerts().size());
    EXPECT_EQ("The disk is full.", RecordedAlerts()[0]);
    ClearRecordedAlerts();
    EXPECT_TRUE(RecordedAlerts().empty());
}

TEST_F(AlertsTest, TheDatabaseFilesShowTheirAlertsHere) {
    testing::internal::CaptureStderr();
    DbFilesDialogs().AlertMessage(kztest::PStr("from below"));
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(1u, RecordedAlerts().size());
    EXPECT_EQ("from below", RecordedAlerts()[0]);
    // TearDown removes the services again after this, so removal has to work when nothing is
    // installed. From here the default service answers, which writes the text and a newline but
    // records nothing.
    RemoveDialogAlertServices();
    testing::internal::CaptureStderr();
    DbFilesDialogs().AlertMessage(kztest::PStr("default"));
    EXPECT_EQ("default\n", testing::internal::GetCapturedStderr());
    EXPECT_TRUE(RecordedAlerts().empty());
}

TEST_F(AlertsTest, AStructureWithACraftedModuleCountIsRefusedWithItsMessage) {
    kztest::ApplicationResourcesInChain resources;
    kztest::TempFolder folder{"alerts"};
    CreatePseudoResManager();
    FSSpec spec;
    MakeFSSpecFromPath(folder.Colon("Structure").c_str(), &spec, false);
    const int16_t ref = PseudoCreateResFile(&spec, 0x4B7A3036, 0x42415335);
    ASSERT_GT(ref, 0);
    // A version-512 module whose first object list claims 2^31 entries.
    PseudoAddResource(kztest::NewHandleWith(kztest::Hex("00 0200 00000000 00000000 00000000 "
                                                        "00000000 00000000 00000000 00000000 "
                                                        "80000000")),
                      0x4D4F4434, 128);
    // The module has to be in the structure before LoadStructureModules looks for it, so the
    // update comes first and must succeed.
    ASSERT_TRUE(PseudoUpdateResFile(ref));
    testing::internal::CaptureStderr();
    EXPECT_EQ(kModulesDamaged, LoadStructureModules());
    testing::internal::GetCapturedStderr();
    Str255 expected;
    GetIndString(expected, kModuleMessagesListId, kModuleDamagedMessageItem);
    // Guards the comparison below: if the message were not found, an empty expected text could
    // match an empty alert.
    ASSERT_GT(expected[0], 0);
    ASSERT_EQ(1u, RecordedAlerts().size());
    EXPECT_EQ(kztest::PascalText(expected), RecordedAlerts()[0]);
    // The loaded modules and the pseudo resources are not part of the fixture, so the test clears
    // both itself before the next one runs.
    DbFilesLanguage().DisposeModules();
    ResetPseudoResources();
}

} // namespace
