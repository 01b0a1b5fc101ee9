// The unique-value check of typed entries over the sample's customers: an ID another record
// holds is refused (with its alert and the field's change mark cleared), the record's own ID,
// a free ID and a field without the unique attribute pass.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <string>
#include <vector>

#include "DialogRecorder.h"
#include "SampleOpenFixture.h"
#include "access/CurrentRecords.h"
#include "access/ProcessTableState.h"
#include "access/RecordBuffers.h"
#include "access/Selections.h"
#include "forms/execution/EntryValues.h"
#include "shell/globals/ShellServices.h"
#include "shell/windows/FormRecords.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"

namespace {

constexpr int16_t kCustomers = 1;
constexpr int16_t kIdField = 1;   // long integer, indexed, unique
constexpr int16_t kNameField = 2; // alpha, indexed, not unique

// Keeps every dialog's message.
using AlertRecorder = kztest::DialogRecorder;

class EntryUniqueTest : public kzsampletest::SampleOpen {};

Handle CurrentBuffer() {
    return HandleFromRef(GetCurrentTableState(kCustomers)->fRecord.fBuffer);
}

ValueCell LongCell(int32_t v) {
    ValueCell c{};
    c.fType = ValueKind::kLongint;
    c.uValue.fLongint = v;
    return c;
}

bool ModifiedBit(Handle buffer, int32_t n) {
    return (BufferHeader(buffer)->fModifiedBits[n / 8] >> (n % 8) & 1) != 0;
}

TEST_F(EntryUniqueTest, AnotherRecordsValueIsRefusedAndItsChangeMarkCleared) {
    kzsampletest::RunSample(folder.Path(), {"--records", "4"});
    Opened([&](DatabaseOpenState& state) {
        AlertRecorder alerts;
        SetShellDialogs(&alerts);
        Handle d = TableDescriptorOf(state.fData, kCustomers);
        ASSERT_NE(nullptr, d);
        SelectAllRecords(*GetOpenDataFile(), kCustomers);
        const int32_t first = GetSelectedRecordNumber(0, kCustomers);
        const int32_t second = GetSelectedRecordNumber(1, kCustomers);
        LoadCurrentRecord(state.fData, first, kCustomers, false, false);
        int32_t firstId = 0;
        GetFieldValue(d, CurrentBuffer(), kIdField, &firstId);
        uint8_t firstName[kFieldValueBlockSize] = {0};
        GetFieldValue(d, CurrentBuffer(), kNameField, firstName);
        LoadCurrentRecord(state.fData, second, kCustomers, false, false);
        Handle buffer = CurrentBuffer();
        ASSERT_NE(nullptr, buffer);
        int32_t secondId = 0;
        GetFieldValue(d, buffer, kIdField, &secondId);
        ASSERT_NE(firstId, secondId);

        // The second record typing the first one's ID.
        SetFieldValue(d, buffer, kIdField, &secondId);
        ASSERT_TRUE(ModifiedBit(buffer, kIdField));
        EXPECT_FALSE(CheckUniqueFieldValue(&state.fData, d, kCustomers, kIdField, buffer,
                                           LongCell(firstId), second));
        EXPECT_FALSE(ModifiedBit(buffer, kIdField));
        ASSERT_EQ(1u, alerts.shown.size());
        EXPECT_NE(std::string::npos, alerts.shown[0].find("ID")) << alerts.shown[0];
        EXPECT_EQ(std::string::npos, alerts.shown[0].find('^')) << alerts.shown[0];

        // Its own ID, an ID nobody holds, and a field that is not unique pass without alert.
        alerts.shown.clear();
        EXPECT_TRUE(CheckUniqueFieldValue(&state.fData, d, kCustomers, kIdField, buffer,
                                          LongCell(secondId), second));
        EXPECT_TRUE(CheckUniqueFieldValue(&state.fData, d, kCustomers, kIdField, buffer,
                                          LongCell(987654321), second));
        ValueCell name{};
        name.fType = ValueKind::kStringField;
        std::memcpy(name.uValue.fStringField.fString, firstName, size_t(firstName[0]) + 1);
        EXPECT_TRUE(
            CheckUniqueFieldValue(&state.fData, d, kCustomers, kNameField, buffer, name, second));
        EXPECT_TRUE(alerts.shown.empty());
        // No object, and no descriptor, pass.
        EXPECT_TRUE(CheckUniqueEntry(nullptr, LongCell(firstId), second));
        EXPECT_TRUE(CheckUniqueFieldValue(&state.fData, nullptr, kCustomers, kIdField, buffer,
                                          LongCell(firstId), second));
        UnloadCurrentRecord(state.fData, kCustomers);
        SetShellDialogs(nullptr);
    });
}

} // namespace
