// The BLOB commands over a BLOB field of the sample: a field parameter names the open database's
// field, and the current record's BLOB is the command's BLOB.
#include <gtest/gtest.h>

#include <string>

#include "OperatorCells.h"
#include "SampleCommandRun.h"
#include "SampleDatabase.h"
#include "dbfiles/DatabaseOpenState.h"
#include "storage/Records.h"

namespace {

using K = ValueKind;
using kztest::LongCell;

constexpr int16_t kCustomers = 1;
constexpr int32_t kRecords = 12;

class BlobFieldsSampleTest : public kztest::SampleCommandTest {};

TEST_F(BlobFieldsSampleTest, ABlobFieldsSizeIsTheCurrentRecordsBlob) {
    kzsampletest::RunSample(folder.Path(), {"--records", std::to_string(kRecords)});
    Opened([&](DatabaseOpenState& state) {
        int checked = 0;
        for (int32_t i = 1; i <= kRecords; ++i) {
            if (IsSampleRecordDeleted(i)) continue;
            SCOPED_TRACE("record " + std::to_string(i - 1));
            LoadCurrentRecord(state.fData, i - 1, kCustomers, false, false);
            const kztest::LineOutcome o = Run(state, "BLOB Size([Customers]File)", LongCell(-1));
            EXPECT_EQ(o.error, 0);
            ASSERT_EQ(o.result.fType, K::kLongint);
            const int32_t size = o.result.uValue.fLongint; // a packed cell: read out first
            EXPECT_EQ(size, int32_t(SampleCustomerRecord(i, false).file.size()));
            UnloadCurrentRecord(state.fData, kCustomers);
            ++checked;
        }
        EXPECT_GT(checked, 4);
    });
}

} // namespace
