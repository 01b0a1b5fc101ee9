// The error alerts over the sample database: the table part names the table, and the index page
// alert describes each index of the sample by its table, its field and the fields of its path
// through a subtable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleOpenFixture.h"
#include "dialogs/DialKzPressScript.h"
#include "dialogs/ErrorAlerts.h"
#include "storage/internal/btree/IndexPageAccess.h"

namespace {

class ErrorAlertsSampleTest : public kzsampletest::SampleOpen {};

// Headless, what the alert says is its line on standard error.
std::string Said(bool (*show)()) {
    testing::internal::CaptureStderr();
    show();
    return testing::internal::GetCapturedStderr();
}

TEST_F(ErrorAlertsSampleTest, TheDetailsNameTheSamplesTablesAndIndexes) {
    Make();
    Opened([](DatabaseOpenState&) {
        const DialKzUnscriptedHandler kept = DialKzGetUnscriptedHandler();
        DialKzSetUnscriptedHandler(nullptr);
        DialKzSetEventSource(false);
        EXPECT_EQ(Said([] { return ErrorAlertDatabase(20, -36, 2, 17, true); }),
                  "The address of a record could not be read. Table: Orders, record 17 An input "
                  "or output error occurred. (error -36)\n");
        // The sample's indexes in their order: Customers' ID and Name, the Phone of its Contacts
        // subtable, Orders' Number and Customer, Products' Code, Lines' Order.
        const std::vector<std::string> descriptions = {
            "[Customers]ID",  "[Customers]Name",  "[Customers]Contacts'Phone",
            "[Orders]Number", "[Orders]Customer", "[Products]Code",
            "[Lines]Order"};
        for (size_t i = 0; i < descriptions.size(); ++i) {
            SCOPED_TRACE(descriptions[i]);
            gIndexProcessState.fCurrentIndex = int16_t(i + 1);
            EXPECT_EQ(
                Said([] { return ErrorAlertIndexPage(11, -10501, false); }),
                "There is no room left in the data file for the index. Index: " + descriptions[i] +
                    " The data file is damaged: an index page is not valid. (error -10501)\n");
        }
        gIndexProcessState.fCurrentIndex = 0;
        DialKzSetEventSource(true);
        DialKzSetUnscriptedHandler(kept);
    });
}

} // namespace
