// The checks of a record entry over the sample database: a mandatory field in the second
// sub-record of a subtable, the mandatory field objects of a record form (marked in their
// extended properties), the whole record's validation, and the automatic lookup of the
// related record as the focus leaves a field (the wildcard appended and given back, the
// process's tables in entry as before).
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>

#include <cstring>
#include <string>
#include <vector>

#include "DialogRecorder.h"
#include "FormContextTestSupport.h"
#include "SampleOpenFixture.h"
#include "access/AccessServices.h"
#include "access/CurrentRecords.h"
#include "access/ProcessTableState.h"
#include "access/RecordBuffers.h"
#include "access/Selections.h"
#include "forms/definitions/RuntimeRecords.h"
#include "forms/execution/FormExecutionServices.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/execution/FormValidation.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "shell/globals/ShellServices.h"
#include "shell/windows/LayoutExtras.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"

namespace {

using kztest::IndexedString;

constexpr int16_t kCustomers = 1;
constexpr int16_t kNameField = 2;
constexpr int16_t kContactsField = 14;
constexpr int16_t kProducts = 3;
constexpr int16_t kLines = 4;
constexpr int16_t kProductField = 2;
constexpr uint8_t kMandatory = 0x20;
constexpr uint8_t kAutoManyToOne = 0x40;
constexpr uint8_t kWildcardLookup = 0x80;

class EntryValidationTest : public kzsampletest::SampleOpen {};

// A record form on the table whose form is the header given (the test disposes of it).
class TestForm final : public saisierec {
public:
    TestForm(Handle table, FormRecordHandle header)
        : VFormContext(GetOpenDataFile(), table, false), saisierec(GetOpenDataFile(), table) {
        fFormHeader = header;
    }
    ~TestForm() override { fFormHeader = nullptr; }
};

std::string Alpha(Handle d, Handle buffer, int16_t n) {
    uint8_t v[kFieldValueBlockSize] = {0};
    GetFieldValue(d, buffer, n, v);
    return std::string(reinterpret_cast<const char*>(v + 1), v[0]);
}

void SetAlpha(Handle d, Handle buffer, int16_t n, const std::string& text) {
    uint8_t v[kFieldValueBlockSize] = {uint8_t(text.size())};
    std::memcpy(v + 1, text.data(), text.size());
    SetFieldValue(d, buffer, n, v);
}

// A field record of table t's field n, its extended properties marked mandatory and
// enterable as given.
FormRecordHandle MandatoryField(int16_t t, int16_t n, bool mandatory, bool enterable) {
    FormRecordHandle r = NewFieldRecord();
    auto* f = RecordAs<FieldRecord>(r);
    f->tableNumber = uint8_t(t);
    f->fieldNumber = n;
    // The default language: the objects made on the record use the manager the toolbox has.
    f->editableLong = 0;
    Handle extras = NewLayoutObjectExtras();
    (*extras)[kExtrasMandatory] = mandatory ? 1 : 0;
    (*extras)[34] = enterable ? 1 : 0;
    f->extendedProperties = ToRef32(extras);
    return r;
}

Handle CurrentBuffer(int16_t t) {
    return HandleFromRef(GetCurrentTableState(t)->fRecord.fBuffer);
}

TEST_F(EntryValidationTest, AMandatoryFieldInTheSecondSubrecordIsFoundAndNamedByItsSubtable) {
    kzsampletest::RunSample(folder.Path(), {"--records", "1"});
    Opened([&](DatabaseOpenState& state) {
        kztest::DialogRecorder alerts;
        SetShellDialogs(&alerts);
        Handle d = TableDescriptorOf(state.fData, kCustomers);
        Handle contacts = SubtableDescriptor(d, kContactsField);
        ASSERT_NE(nullptr, contacts);
        Handle record = nullptr;
        NewRecordBuffer(d, &record, nullptr);
        ASSERT_NE(nullptr, record);
        SetAlpha(d, record, kNameField, "Someone");
        // Two sub-records: the first with its kind, the second without.
        Handle first = nullptr;
        Handle second = nullptr;
        NewRecordBuffer(contacts, &first, nullptr);
        NewRecordBuffer(contacts, &second, nullptr);
        SetAlpha(contacts, first, 1, "home");
        BufferHeader(first)->fAllLink = ToRef32(second);
        uint8_t head[4] = {0};
        Store32Native(head, ToRef32(first));
        SetFieldValue(d, record, kContactsField, head);
        const uint8_t kept = FieldAttributes(contacts, 1);
        const uint8_t name[] = "\x09"
                               "Customers";
        EXPECT_FALSE(CheckMandatoryFields(d, record, name, nullptr));
        SetFieldAttributes(contacts, 1, uint8_t(kept | kMandatory));
        EXPECT_TRUE(CheckMandatoryFields(d, record, name, nullptr));
        ASSERT_EQ(1u, alerts.shown.size());
        EXPECT_EQ(IndexedString(146, 1) + "Kind" + IndexedString(146, 2) + IndexedString(146, 3) +
                      "Contacts" + IndexedString(146, 5),
                  alerts.shown[0]);
        // Given its kind, the second passes too.
        SetAlpha(contacts, second, 1, "work");
        EXPECT_FALSE(CheckMandatoryFields(d, record, name, nullptr));
        SetFieldAttributes(contacts, 1, kept);
        DisposeRecordBuffer(d, record);
        SetShellDialogs(nullptr);
    });
}

TEST_F(EntryValidationTest, AnEmptyMandatoryEnterableObjectRefusesTheEntry) {
    kzsampletest::RunSample(folder.Path(), {"--records", "2"});
    Opened([&](DatabaseOpenState& state) {
        kztest::DialogRecorder alerts;
        SetShellDialogs(&alerts);
        Handle d = TableDescriptorOf(state.fData, kCustomers);
        LoadCurrentRecord(state.fData, 0, kCustomers, false, false);
        Handle buffer = CurrentBuffer(kCustomers);
        ASSERT_NE(nullptr, buffer);
        ASSERT_NE("", Alpha(d, buffer, kNameField));

        struct Row {
            const char* name;
            bool mandatory;
            bool enterable;
            bool empty;
            bool refused;
        } rows[] = {
            {"filled", true, true, false, false},
            {"empty", true, true, true, true},
            {"empty, not mandatory", false, true, true, false},
            {"empty, not enterable", true, false, true, false},
        };
        const std::string filled = Alpha(d, buffer, kNameField);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            alerts.shown.clear();
            SetAlpha(d, buffer, kNameField, row.empty ? "" : filled);
            // Table 0 is the form's own table.
            FormRecordHandle field = MandatoryField(0, kNameField, row.mandatory, row.enterable);
            FormRecordHandle header = formcontexts::BuildForm({{}, {field}});
            ASSERT_NE(nullptr, header);
            {
                TestForm form(d, header);
                ASSERT_EQ(kCustomers, form.tableNumber);
                EXPECT_EQ(row.refused, CheckMandatoryObjects(&form));
                EXPECT_EQ(row.refused, ValidateRecordEntry(&form));
            }
            if (row.refused) {
                ASSERT_EQ(2u, alerts.shown.size());
                EXPECT_EQ(IndexedString(146, 1) + "Name" + IndexedString(146, 2) +
                              IndexedString(146, 4) + IndexedString(104, 2) + "Customers" +
                              IndexedString(104, 3) + IndexedString(146, 5),
                          alerts.shown[0]);
                EXPECT_EQ(alerts.shown[0], alerts.shown[1]);
            } else {
                EXPECT_TRUE(alerts.shown.empty());
            }
            Handle extras = HandleFromRef(RecordAs<FieldRecord>(field)->extendedProperties);
            RecordAs<FieldRecord>(field)->extendedProperties = 0;
            DisposeHandle(extras);
            DisposeFormRecords(&header, true);
        }
        SetAlpha(d, buffer, kNameField, filled);
        SetShellDialogs(nullptr);
    });
}

// A line's product looked up in the products as the focus leaves it.
class RelatedLookup {
public:
    RelatedLookup(DataFileContext& db, bool wildcard) : fDb(db) {
        // The form objects find their form's database through the form contexts.
        InstallFormObjectContexts();
        fLines = TableDescriptorOf(db, kLines);
        uint8_t* f = reinterpret_cast<uint8_t*>(*fLines) + FieldDescriptorOffset(kProductField);
        fKeptRelation = f[kFdRelationFlags];
        fKeptFlags = f[kFdFieldFlags];
        SetFieldRelationFlags(fLines, kProductField, uint8_t(fKeptRelation | kAutoManyToOne));
        if (wildcard) f[kFdFieldFlags] = uint8_t(fKeptFlags | kWildcardLookup);
        LoadCurrentRecord(db, -3, kLines, false, false);
        fField = MandatoryField(kLines, kProductField, false, true);
        fHeader = formcontexts::BuildForm({{}, {fField}});
        fForm = new TestForm(fLines, fHeader);
        fObject = new VFormObject(fForm, fField, 1);
    }
    ~RelatedLookup() {
        delete fObject;
        delete fForm;
        Handle extras = HandleFromRef(RecordAs<FieldRecord>(fField)->extendedProperties);
        RecordAs<FieldRecord>(fField)->extendedProperties = 0;
        DisposeHandle(extras);
        DisposeFormRecords(&fHeader, true);
        uint8_t* f = reinterpret_cast<uint8_t*>(*fLines) + FieldDescriptorOffset(kProductField);
        f[kFdRelationFlags] = fKeptRelation;
        f[kFdFieldFlags] = fKeptFlags;
        UnloadCurrentRecord(fDb, kLines);
        RemoveFormObjectContexts();
    }
    RelatedLookup(const RelatedLookup&) = delete;
    RelatedLookup& operator=(const RelatedLookup&) = delete;

    // Looks the typed product up; the value the field holds after it.
    std::string LookUp(const std::string& typed, bool* answer) {
        SetAlpha(fLines, CurrentBuffer(kLines), kProductField, typed);
        *answer = LookUpRelatedRecord(fObject);
        return Alpha(fLines, CurrentBuffer(kLines), kProductField);
    }

private:
    DataFileContext& fDb;
    Handle fLines = nullptr;
    uint8_t fKeptRelation = 0;
    uint8_t fKeptFlags = 0;
    FormRecordHandle fField = nullptr;
    FormRecordHandle fHeader = nullptr;
    TestForm* fForm = nullptr;
    VFormObject* fObject = nullptr;
};

TEST_F(EntryValidationTest, ALookedUpValueGetsTheWildcardForTheLookupAndBackWhenNothingIsFound) {
    kzsampletest::RunSample(folder.Path(), {"--records", "9"});
    Opened([&](DatabaseOpenState& state) {
        uint8_t before[32];
        std::memcpy(before, gTablesInEntry, sizeof before);
        ASSERT_FALSE(IsTableInEntry(kLines));
        {
            RelatedLookup lookup(state.fData, true);
            bool answer = false;
            // Three letters no product code begins with: looked up as "abc@", given back.
            EXPECT_EQ("abc", lookup.LookUp("abc", &answer));
            EXPECT_TRUE(answer);
            EXPECT_EQ(0, GetCurrentTableState(kProducts)->fRecord.fSelectionSize);
            // A value that already ends with the wildcard gets no second one.
            EXPECT_EQ("ab@", lookup.LookUp("ab@", &answer));
            EXPECT_TRUE(answer);
            // The process's tables in entry are as they were.
            EXPECT_EQ(0, std::memcmp(before, gTablesInEntry, sizeof before));
            EXPECT_EQ(1, *AccessProcessServices().OKValue());
        }
        {
            // Without the wildcard an existing code is found and becomes the products' only
            // selected and current record.
            RelatedLookup lookup(state.fData, false);
            bool answer = false;
            EXPECT_EQ("P00002", lookup.LookUp("P00002", &answer));
            EXPECT_TRUE(answer);
            EXPECT_EQ(1, GetCurrentTableState(kProducts)->fRecord.fSelectionSize);
            Handle products = TableDescriptorOf(state.fData, kProducts);
            EXPECT_EQ("P00002", Alpha(products, CurrentBuffer(kProducts), 1));
            EXPECT_EQ("nothing", lookup.LookUp("nothing", &answer));
            EXPECT_TRUE(answer);
            EXPECT_EQ(0, std::memcmp(before, gTablesInEntry, sizeof before));
        }
    });
}

// A line's product that no product has: the offer to create it, declined or taken.
TEST_F(EntryValidationTest, AMissingRelatedRecordIsOfferedAndOnlyASavedOneAccepts) {
    kzsampletest::RunSample(folder.Path(), {"--records", "9"});
    Opened([&](DatabaseOpenState& state) {
        kztest::DialogRecorder dialogs(true);
        SetShellDialogs(&dialogs);
        Handle lines = TableDescriptorOf(state.fData, kLines);
        uint8_t* f = reinterpret_cast<uint8_t*>(*lines) + FieldDescriptorOffset(kProductField);
        const uint8_t keptFlags = f[kFdFieldFlags];
        const uint8_t keptAttributes = FieldAttributes(lines, kProductField);
        // The field offers to create its related record and, being mandatory, always asks.
        f[kFdFieldFlags] = uint8_t(keptFlags | 0x40);
        SetFieldAttributes(lines, kProductField, uint8_t(keptAttributes | kMandatory));
        LoadCurrentRecord(state.fData, -3, kLines, false, false);
        FormRecordHandle field = MandatoryField(kLines, kProductField, false, true);
        FormRecordHandle header = formcontexts::BuildForm({{}, {field}});
        uint8_t before[32];
        std::memcpy(before, gTablesInEntry, sizeof before);
        // The form objects find their form's database through the form contexts, and the entry
        // check runs the related table's form through the run loops, as in the application.
        InstallFormExecutionShellServices();
        {
            TestForm form(lines, header);
            VFormObject object(&form, field, 1);
            // An existing product: nothing is asked.
            SetAlpha(lines, CurrentBuffer(kLines), kProductField, "P00002");
            EXPECT_TRUE(CreateLinkedRecord(&object, &object));
            EXPECT_TRUE(dialogs.shown.empty());
            // A new one, declined: the dialog names the products, nothing is made.
            SetAlpha(lines, CurrentBuffer(kLines), kProductField, "P77777");
            dialogs.answer = false;
            EXPECT_FALSE(CreateLinkedRecord(&object, &object));
            ASSERT_EQ(1u, dialogs.shown.size());
            EXPECT_EQ("CreateLinkedRecord:Products", dialogs.shown[0]);
            EXPECT_NE(kNewRecordNumber, GetCurrentTableState(kProducts)->fRecord.fCurrentRecord);
            // Taken: the new product's record form runs; without a user interface it ends
            // without saving, so nothing is accepted and the new record is let go.
            dialogs.answer = true;
            EXPECT_FALSE(CreateLinkedRecord(&object, &object));
            EXPECT_EQ("CreateLinkedRecord:Products", dialogs.shown.at(1));
            EXPECT_FALSE(GetCurrentTableState(kProducts)->fRecord.fLoaded);
            EXPECT_EQ(0, std::memcmp(before, gTablesInEntry, sizeof before));
            EXPECT_EQ("P77777", Alpha(lines, CurrentBuffer(kLines), kProductField));
            // Not mandatory and not automatic: nothing is offered.
            SetFieldAttributes(lines, kProductField, keptAttributes);
            const size_t shown = dialogs.shown.size();
            EXPECT_TRUE(CreateLinkedRecord(&object, &object));
            EXPECT_EQ(shown, dialogs.shown.size());
        }
        RemoveFormExecutionShellServices();
        Handle extras = HandleFromRef(RecordAs<FieldRecord>(field)->extendedProperties);
        RecordAs<FieldRecord>(field)->extendedProperties = 0;
        DisposeHandle(extras);
        DisposeFormRecords(&header, true);
        f[kFdFieldFlags] = keptFlags;
        UnloadCurrentRecord(state.fData, kLines);
        SetShellDialogs(nullptr);
    });
}

} // namespace
