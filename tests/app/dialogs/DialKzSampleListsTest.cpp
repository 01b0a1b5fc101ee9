// The table and field lists of a dialog's text arrays over the sample database: its tables, the
// fields of "Customers" with its "Contacts" subtable field, filters of one type code over its
// tables, and numbers outside the tables giving the empty array.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <string>
#include <vector>

#include "SampleOpenFixture.h"
#include "dialogs/DialKzArrays.h"
#include "dialogs/DialKzEngine.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"

namespace {

using Names = std::vector<std::string>;

Names Texts(DialKzRecord* record, const char* name) {
    Names out;
    for (int32_t i = 1; i <= DialKzGetArraySize(record, name); ++i) {
        Handle h = NewHandle(0);
        EXPECT_TRUE(DialKzGetArrayText(record, name, i, h));
        out.emplace_back(*h, size_t(GetHandleSize(h)));
        DisposeHandle(h);
    }
    return out;
}

class DialKzSampleListsTest : public kzsampletest::SampleOpen {};

TEST_F(DialKzSampleListsTest, TheFieldsOfTheSamplesTablesWithItsContactsSubtable) {
    Make();
    Opened([](DatabaseOpenState&) {
        VKzVariables* kept = gCurrentProcessRecord->processVariables;
        if (!kept) gCurrentProcessRecord->processVariables = new VKzVariables;
        DialKzRecord* record = DialKzNewDialog(true);
        ASSERT_NE(nullptr, record);
        DialKzSetArrayTextFromFieldList(GetOpenDataFile(), record, "aFields", 1, false, nullptr);
        EXPECT_EQ((Names{"ID", "Name", "City", "Notes", "Photo", "Joined", "Active", "Rating",
                         "Visits", "Since", "Big", "Tag", "File", "Contacts"}),
                  Texts(record, "aFields"));
        const char longs[] = {char(FieldType::kLongInteger), 0};
        DialKzSetArrayTextFromFieldList(GetOpenDataFile(), record, "aFields", 1, false, longs);
        EXPECT_EQ((Names{"ID"}), Texts(record, "aFields"));
        const char dates[] = {char(FieldType::kDate), 0};
        DialKzSetArrayTextFromFieldList(GetOpenDataFile(), record, "aFields", 2, false, dates);
        EXPECT_EQ((Names{"Placed"}), Texts(record, "aFields"));
        const char subtable[] = {char(FieldType::kSubtable), 0};
        DialKzSetArrayTextFromFieldList(GetOpenDataFile(), record, "aFields", 1, false, subtable);
        EXPECT_EQ((Names{"Contacts"}), Texts(record, "aFields"));
        // 911 without a title list: the table by its number.
        DialKzSetArrayTextFromFieldList(GetOpenDataFile(), record, "aFields", 4, true, longs);
        EXPECT_EQ((Names{"Order"}), Texts(record, "aFields"));
        // The sample's tables are all listed: none is made invisible.
        DialKzSetArrayTextFromTableList(GetOpenDataFile(), record, "aTables", false);
        EXPECT_EQ((Names{"Customers", "Orders", "Products", "Lines"}), Texts(record, "aTables"));
        for (int32_t outside : {0, 5, -1}) {
            DialKzSetArrayTextFromFieldList(GetOpenDataFile(), record, "aFields", outside, false,
                                            nullptr);
            EXPECT_EQ(Names{}, Texts(record, "aFields")) << outside;
        }
        DialKzCloseDialog(record, false);
        if (!kept) {
            gCurrentProcessRecord->processVariables->Release();
            gCurrentProcessRecord->processVariables = nullptr;
        }
    });
}

} // namespace
