// The mandatory checks of an accepted entry over the sample's customers, whose fields cover
// every type: which values are empty, and the refusal of an empty mandatory field with its alert.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <string>
#include <vector>

#include "DialogRecorder.h"
#include "SampleOpenFixture.h"
#include "access/RecordBuffers.h"
#include "forms/execution/FormValidation.h"
#include "shell/globals/ShellServices.h"
#include "shell/helpers/StringHelpers.h"
#include "storage/Tables.h"

namespace {

constexpr int16_t kCustomers = 1;

// Keeps every dialog's message.
using AlertRecorder = kztest::DialogRecorder;

// Turns a Pascal string, whose byte 0 is the length, into a std::string: {1, 'F'} becomes "F".
std::string Text(ConstStr255Param s) {
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

struct EmptyCase {
    int32_t field;
    const char* name;
    // The expected answer for a field of a newly made record buffer, before any value is set.
    bool emptyWhenNew;
};

// The customers' fields: 1 ID, 2 Name, 3 City, 4 Notes, 5 Photo, 6 Joined, 7 Active, 8 Rating,
// 9 Visits, 10 Since, 11 Big, 12 Tag, 13 File, 14 Contacts.
const EmptyCase kEmptyCases[] = {
    {1, "long integer 0", true},   {2, "alpha of length 0", true},
    {4, "text of length 0", true}, {5, "picture of length 0", true},
    {6, "date 0/0/0", true},       {7, "boolean never", false},
    {8, "real 0.0", true},         {9, "integer 0", true},
    {10, "time 0", true},          {11, "64-bit 0", true},
    {12, "type 24 never", false},  {13, "BLOB never", false},
    {14, "subtable never", false},
};

class MandatoryFieldsTest : public kzsampletest::SampleOpen {};

TEST_F(MandatoryFieldsTest, EmptyValuesByTypeAndTheRefusalOfAnEmptyMandatoryField) {
    // The sample has to be run on the folder before Opened can hand over its state. The checks
    // then work on a record buffer of their own, not on the records of the sample.
    kzsampletest::RunSample(folder.Path(), {"--records", "2"});
    Opened([&](DatabaseOpenState& state) {
        AlertRecorder alerts;
        // The shell keeps a pointer to this local recorder, so it is set back to null at the end,
        // before the recorder goes out of scope.
        SetShellDialogs(&alerts);
        Handle d = TableDescriptorOf(state.fData, kCustomers);
        ASSERT_NE(nullptr, d);
        Handle record = nullptr;
        NewRecordBuffer(d, &record, nullptr);
        ASSERT_NE(nullptr, record);
        for (const EmptyCase& c : kEmptyCases)
            EXPECT_EQ(c.emptyWhenNew, IsFieldValueEmpty(d, record, c.field)) << c.name;

        // Values that are not empty.
        const int32_t id = 7;
        SetFieldValue(d, record, 1, &id);
        // The literal is split because a, b and c are hex digits: written as one, they would be
        // read as part of the \x03 escape instead of as text.
        const uint8_t name[] = "\x03"
                               "abc";
        SetFieldValue(d, record, 2, name);
        const int16_t date[3] = {1, 2, 2020};
        SetFieldValue(d, record, 6, date);
        // A value that would become 0 if cut to an integer; it must be judged as a real.
        const double rating = 0.5;
        SetFieldValue(d, record, 8, &rating);
        // A negative number counts as a value: only 0 is empty.
        const int16_t visits = -1;
        SetFieldValue(d, record, 9, &visits);
        // Only the second 32-bit half is set, so a check of the first half alone would wrongly
        // find the field empty.
        const uint32_t big[2] = {0, 1};
        SetFieldValue(d, record, 11, big);
        for (int32_t n : {1, 2, 6, 8, 9, 11})
            EXPECT_FALSE(IsFieldValueEmpty(d, record, n)) << n;

        // A mandatory real holding 0.0 is empty; a mandatory boolean never is.
        const uint8_t keptReal = FieldAttributes(d, 8);
        const uint8_t keptBoolean = FieldAttributes(d, 7);
        // Bit 0x20 marks the field as mandatory. It is added to the kept attributes so that the
        // other bits stay as they are.
        SetFieldAttributes(d, 7, uint8_t(keptBoolean | 0x20));
        const uint8_t tableName[] = "\x09"
                                    "Customers";
        // The boolean is the field just made mandatory, and it has no empty value, so nothing is
        // refused and no alert appears.
        EXPECT_FALSE(CheckMandatoryFields(d, record, tableName, nullptr));
        EXPECT_TRUE(alerts.shown.empty());
        SetFieldAttributes(d, 8, uint8_t(keptReal | 0x20));
        const double zero = 0;
        SetFieldValue(d, record, 8, &zero);
        // True means refused. Rating was set to 0.5 above and has to be put back to 0.0 for this,
        // as it is now mandatory and empty.
        EXPECT_TRUE(CheckMandatoryFields(d, record, tableName, nullptr));
        ASSERT_EQ(1u, alerts.shown.size());
        // The alert joins parts 1, 2, 3 and 5 of list 146 around the two names. With a table name
        // passed in, it takes part 3 and the bare name, the form MandatoryMessage gives when its
        // last argument is false.
        EXPECT_EQ(kztest::IndexedString(146, 1) + "Rating" + kztest::IndexedString(146, 2) +
                      kztest::IndexedString(146, 3) + "Customers" + kztest::IndexedString(146, 5),
                  alerts.shown[0]);
        // No record: nothing to refuse.
        EXPECT_FALSE(CheckMandatoryFields(d, nullptr, tableName, nullptr));
        // The attributes were changed in the descriptor of the open database, so both fields get
        // their kept values back before the state is given up.
        SetFieldAttributes(d, 8, keptReal);
        SetFieldAttributes(d, 7, keptBoolean);
        DisposeRecordBuffer(d, record);
        SetShellDialogs(nullptr);
    });
}

TEST_F(MandatoryFieldsTest, TheMessageNamesTheOwnTableInBracketsOrTheSubtable) {
    kzsampletest::RunSample(folder.Path(), {"--records", "1"});
    Opened([&](DatabaseOpenState&) {
        Str255 out = {0};
        // "\x01T" can stay whole because T is no hex digit, but F is one: "\x01F" would be the
        // single character 0x1F.
        MandatoryMessage(out, reinterpret_cast<const uint8_t*>("\x01T"),
                         reinterpret_cast<const uint8_t*>("\x01"
                                                          "F"),
                         true);
        // With true the message takes part 4 instead of part 3 and sets the table name between
        // strings 2 and 3 of list 104, the brackets.
        EXPECT_EQ(kztest::IndexedString(146, 1) + "F" + kztest::IndexedString(146, 2) +
                      kztest::IndexedString(146, 4) + kztest::IndexedString(104, 2) + "T" +
                      kztest::IndexedString(104, 3) + kztest::IndexedString(146, 5),
                  Text(out));
        MandatoryMessage(out, reinterpret_cast<const uint8_t*>("\x01S"),
                         reinterpret_cast<const uint8_t*>("\x01"
                                                          "F"),
                         false);
        EXPECT_EQ(kztest::IndexedString(146, 1) + "F" + kztest::IndexedString(146, 2) +
                      kztest::IndexedString(146, 3) + "S" + kztest::IndexedString(146, 5),
                  Text(out));
        // A long field name is cut at 255 characters.
        Str255 longName = {0};
        // 255 is the longest name a Str255 can hold. Used as both field and table name it makes
        // 510 characters before the fixed parts are added, so the result has to be cut, and its
        // length byte must stop at 255 and not wrap round.
        longName[0] = 255;
        std::memset(longName + 1, 'x', 255);
        MandatoryMessage(out, longName, longName, true);
        EXPECT_EQ(255, out[0]);
    });
}

} // namespace
