// The damage details on a copy of the sample database with hand-written registers: the text
// "FDDetails" shows, against hand-written goldens made of the shipped texts (its headings, the
// dates of the last registration, the objects, records and indexes by name), area by area as the
// mask asks; the dialog's accept, cancel and second page; the index names of the sample's
// indexes.
#include <gtest/gtest.h>
#include <kzmac/Resources.h>

#include <string>
#include <vector>

#include "DamagesOnSample.h"
#include "DialogPresses.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzVariables.h"
#include "maintenance/MaintenanceServices.h"
#include "maintenancewindow/ADetailsDial.h"
#include "maintenancewindow/DamageRegisters.h"
#include "storage/Indexes.h"
#include "storage/StorageServices.h"

namespace {

using kzdamagestest::DialogText;
using kzdamagestest::Lines;

constexpr char kForm[] = "FDDetails";
constexpr uint32_t kForms = 0x464F4B7A; // 'FOKz'
constexpr uint32_t kMenus = 0x4D454E55; // 'MENU'

const std::string kStructure = "Damaged structure objects\r"
                               "Last registered: 04/07/2004\r"
                               "FOKz (7) \"Entry\" \r"
                               "MENU (2)\r"
                               "\r";
const std::string kRecords = "Damaged records\r"
                             "Last registered: 04/07/2004\r"
                             "[Customers] #3\r"
                             "[Customers] #17\r"
                             "[Products] #5\r"
                             "\r";
// Index 99 lies beyond the sample's seven indexes: no line.
const std::string kIndexes = "Damaged indexes\r"
                             "Last registered: 04/07/2004\r"
                             "[Customers]Contacts'Phone\r"
                             "[Customers]ID\r"
                             "\r";

class DetailsDialog : public kzdamagestest::DamagesOnSample {
protected:
    void WriteRegisters() {
        PutResource(
            "Sample.RSR", kDamagedStructureType, 1,
            kzdamagestest::StructureRegister({{kForms, 3, 7, "Entry"}, {kMenus, 0, 2, ""}}, 2));
        PutResource("Sample.KzR", kDamagedRecordsType, 0, kzdamagestest::RecordRegister({0}, 1));
        PutResource("Sample.KzR", kDamagedRecordsType, 1,
                    kzdamagestest::RecordRegister({3, 17}, 2));
        PutResource("Sample.KzR", kDamagedRecordsType, 3, kzdamagestest::RecordRegister({5}, 1));
        PutResource("Sample.KzR", kDamagedIndexesType, 1,
                    kzdamagestest::IndexRegister({3, 99, 1}, 3));
    }
    // Runs the details dialog pressing the object; the text and page seen before the press.
    bool Show(int32_t mask, bool pageTwo, const std::string& object, std::string* text,
              int16_t* page) {
        kzdamagestest::ProcessPresses presses;
        presses.Observe([&](DialKzRecord* d) {
            *text = DialogText(d, "vDetails");
            *page = DialKzGetCurrentPage(d);
        });
        presses.Press(kForm, {object});
        const bool accepted = ShowDamageDetails(GetOpenDataFile(), mask, pageTwo);
        EXPECT_EQ(presses.Left(kForm), 0);
        return accepted;
    }
};

TEST_F(DetailsDialog, TheRegistersAreListedAreaByAreaAsTheMaskAsks) {
    WriteRegisters();
    WithDialogs([&](DatabaseOpenState&) {
        struct Row {
            const char* what;
            int32_t mask;
            bool pageTwo;
            const char* press;
            bool accepted;
            int16_t page;
            std::string text;
        };
        const Row rows[] = {
            {"every area", 7, false, "bOK", true, 1, kStructure + kRecords + kIndexes},
            {"records, then indexes", 6, false, "bOK", true, 1, kRecords + kIndexes},
            {"the structure only", 1, false, "bCancel", false, 1, kStructure},
            {"after a check: page 2", 2, true, "bRepairNow", true, 2, kRecords},
            {"after a check, later", 4, true, "bLater", false, 2, kIndexes},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.what);
            std::string text;
            int16_t page = 0;
            EXPECT_EQ(Show(r.mask, r.pageTwo, r.press, &text, &page), r.accepted);
            EXPECT_EQ(Lines(text), Lines(r.text));
            EXPECT_EQ(page, r.page);
        }
    });
}

// Empty registers, a register that counted more than it holds, one without a date.
TEST_F(DetailsDialog, EmptyFullAndUndatedRegisters) {
    WithDialogs([&](DatabaseOpenState&) {
        EXPECT_EQ(Lines(DamageDetailsText(GetOpenDataFile(), 7)),
                  Lines("Damaged structure objects\r"
                        "Nothing is registered as damaged.\r"
                        "\r"
                        "Damaged records\r"
                        "Nothing is registered as damaged.\r"
                        "\r"
                        "Damaged indexes\r"
                        "Nothing is registered as damaged.\r"
                        "\r"));
        // 51 records noted in table 2: too many to list.
        PutResource("Sample.KzR", kDamagedRecordsType, 0, kzdamagestest::RecordRegister({0}, 1));
        PutResource("Sample.KzR", kDamagedRecordsType, 2,
                    kzdamagestest::RecordRegister({1, 2, 3}, 51));
        // Undated registers show no date line.
        PutResource("Sample.KzR", kDamagedIndexesType, 1,
                    kzdamagestest::IndexRegister({2}, 1, false));
        EXPECT_EQ(Lines(DamageDetailsText(GetOpenDataFile(), 6)),
                  Lines("Damaged records\r"
                        "Last registered: 04/07/2004\r"
                        "Records of the data file are registered as damaged.\r"
                        "\r"
                        "Damaged indexes\r"
                        "[Customers]Name\r"
                        "\r"));
        PutResource("Sample.KzR", kDamagedIndexesType, 1, kzdamagestest::IndexRegister({1, 2}, 11));
        EXPECT_EQ(Lines(DamageDetailsText(GetOpenDataFile(), 4)),
                  Lines("Damaged indexes\r"
                        "Last registered: 04/07/2004\r"
                        "Indexes of the data file are registered as damaged.\r"
                        "\r"));
        ClearDamageRegisters(GetOpenDataFile(), kDamagedRecordsRegister | kDamagedIndexesRegister);
    });
}

// The language's form of each of the sample's index names: brackets around the table, the
// subtable's field after the separator.
TEST_F(DetailsDialog, IndexNamesAreWrittenAsTheLanguageWritesThem) {
    WithDialogs([&](DatabaseOpenState& state) {
        const std::vector<std::string> names = {
            "[Customers]ID",  "[Customers]Name",  "[Customers]Contacts'Phone",
            "[Orders]Number", "[Orders]Customer", "[Products]Code",
            "[Lines]Order"};
        ASSERT_EQ(IndexDescriptorCount(state.fData.fIndexDescriptors), int32_t(names.size()));
        for (size_t i = 0; i < names.size(); ++i) {
            Str255 name = {0};
            FormatIndexName(GetOpenDataFile(),
                            *GetIndexDescriptor(state.fData.fIndexDescriptors, int32_t(i + 1)),
                            name);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), names[i]);
        }
    });
}

} // namespace
