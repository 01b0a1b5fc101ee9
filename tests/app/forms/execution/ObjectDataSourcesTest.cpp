// What execution answers the form objects about their data and their entry context: the data
// source of a record's object, the structure's radio-group option and the query-by-form mode
// with its per-field criteria.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <string>

#include "TableDescriptorBytes.h"
#include "dbfiles/DatabaseOpenState.h"
#include "forms/definitions/RuntimeRecords.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/execution/ObjectDataSources.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObject_Control.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VPointer.h"

namespace {

// Installs the contexts before each test and removes them after it, as the tests call through
// FormObjectContexts().
class ObjectDataSourcesTest : public ::testing::Test {
protected:
    void SetUp() override { InstallFormObjectContexts(); }
    // The first test has already removed the contexts when this runs, so a second removal must do
    // no harm.
    void TearDown() override { RemoveFormObjectContexts(); }
};

// A reference is empty when each of its bytes is 0, not just its class. The comparison covers the
// whole block, including the parts of the union a variable does not use.
bool IsEmptyReference(const PointerBlock& block) {
    const PointerBlock empty{};
    return std::memcmp(&block, &empty, sizeof block) == 0;
}

TEST_F(ObjectDataSourcesTest, ARecordsObjectGivesItsDataSourceAndNoObjectTheEmptyReference) {
    FormRecordHandle record = NewActiveObjectRecord();
    ASSERT_NE(record, nullptr);
    auto* a = RecordAs<ActiveObjectRecord>(record);
    std::memset(a->variableName, 0, sizeof a->variableName);
    // The name is a Pascal string: length 5, then the characters without a terminating zero.
    a->variableName[0] = 5;
    std::memcpy(a->variableName + 1, "vName", 5);
    a->interprocess = 1;

    PointerBlock block;
    // No record, and a record without its runtime object (its form is not shown).
    for (FormRecordHandle r : {FormRecordHandle(nullptr), record}) {
        // The fill with 0xAB shows that the call writes the whole block: a byte it left alone
        // would fail the comparison with the empty reference.
        std::memset(&block, 0xAB, sizeof block);
        GetObjectDataSourceRef(r, &block);
        EXPECT_TRUE(IsEmptyReference(block));
    }
    {
        // Runtime objects live in the arena, where 32-bit references reach them.
        auto* object = new VFormObject_Control(nullptr, record, 1);
        (*record)->runtimeObject = ToRef32(static_cast<VFormObject*>(object));
        // A reference of 0 reads as a record without an object, which would give the empty
        // reference instead of the variable.
        ASSERT_NE((*record)->runtimeObject, 0u);
        // The function is called directly and then through the interface; both ways must give the
        // same reference.
        for (bool throughObjects : {false, true}) {
            SCOPED_TRACE(throughObjects);
            std::memset(&block, 0xAB, sizeof block);
            if (throughObjects)
                FormObjectContexts().GetObjectDataSourceRef(record, &block);
            else
                GetObjectDataSourceRef(record, &block);
            EXPECT_EQ(block.fClass, kPointerClassVariable);
            // Scope 2 follows from interprocess being 1 in the record.
            EXPECT_EQ(block.fScope, 2);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.uValue.fVariable.fName + 1),
                                  block.uValue.fVariable.fName[0]),
                      "vName");
        }
        (*record)->runtimeObject = 0;
        // The reference in the record is cleared first, so the record, which lives on, does not
        // point to a deleted object.
        delete object;
    }
    // Nothing installed: the empty reference.
    RemoveFormObjectContexts();
    std::memset(&block, 0xAB, sizeof block);
    FormObjectContexts().GetObjectDataSourceRef(record, &block);
    EXPECT_TRUE(IsEmptyReference(block));
    DisposeHandle(reinterpret_cast<Handle>(record));
}

TEST_F(ObjectDataSourcesTest, TheRadioGroupOptionIsBitFourOfTheStructureHeadersFourthByte) {
    EXPECT_FALSE(FormObjectContexts().IsRadioGroupOptionOn()); // no database open
    DatabaseOpenState state;
    InitDatabaseOpenState(state);
    SetOpenDatabase(&state);
    EXPECT_FALSE(FormObjectContexts().IsRadioGroupOptionOn()); // no header read
    struct Case {
        int32_t size;
        uint8_t byte3;
        bool on;
    };
    // The option is the bit of value 0x04 in the byte at index 3. 0xFB has every bit but that one
    // and is off; 0x07 has it among others and is on. A header of 4 bytes is just long enough,
    // while one of 3 bytes has no such byte and counts as off.
    for (const Case& c :
         {Case{8, 0x04, true}, Case{8, 0xFB, false}, Case{4, 0x07, true}, Case{3, 0x00, false}}) {
        SCOPED_TRACE(c.size);
        Handle header = NewHandleClear(c.size);
        ASSERT_NE(header, nullptr);
        if (c.size > 3) (*header)[3] = char(c.byte3);
        state.fStructurePrefs = header;
        EXPECT_EQ(FormObjectContexts().IsRadioGroupOptionOn(), c.on);
        // The state only borrows the header here, so it is detached before the handle is disposed.
        state.fStructurePrefs = nullptr;
        DisposeHandle(header);
    }
    // The open database is a local variable, so the global pointer to it is cleared before the
    // test returns.
    SetOpenDatabase(nullptr);
}

TEST_F(ObjectDataSourcesTest, QueryByFormIsTheListEditModeWithItsPerFieldCriteria) {
    Handle table = kztest::MakeTableDescriptor({{FieldType::kAlpha, 10, 0}}, 12);
    Handle other = kztest::MakeTableDescriptor({{FieldType::kReal, 0, 0}}, 8);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(other, nullptr);
    {
        // The inner block ends the context before the table descriptor it was built on is
        // disposed.
        saisierec record(nullptr, table);
        IFormObjectContexts& contexts = FormObjectContexts();
        EXPECT_FALSE(contexts.IsListEditMode(&record));
        EXPECT_EQ(contexts.GetPerFieldEntryValues(&record, table), nullptr);
        // The mode and the values are set by hand. Before that the context answers false and null,
        // also for its own table.
        record.queryMode = 1;
        record.queryValues = NewHandleClear(4);
        ASSERT_NE(record.queryValues, nullptr);
        EXPECT_TRUE(contexts.IsListEditMode(&record));
        // The handle itself comes back, not a copy, so a caller works on the values of the
        // context.
        EXPECT_EQ(contexts.GetPerFieldEntryValues(&record, table), record.queryValues);
        // Only the form's own table has criteria.
        EXPECT_EQ(contexts.GetPerFieldEntryValues(&record, other), nullptr);
        EXPECT_EQ(contexts.GetPerFieldEntryValues(&record, nullptr), nullptr);
        // A null context counts as not being in the mode.
        EXPECT_FALSE(contexts.IsListEditMode(nullptr));
    }
    DisposeHandle(table);
    DisposeHandle(other);
}

} // namespace
