// References to fields and titles over the sample database: a table named between the table-name
// brackets or by its number, a number not written exactly finding no table, fields of the
// caller's default table by name or number, titles of fields and tables, and the field types
// that insert nothing.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <string>

#include "SampleOpenFixture.h"
#include "access/CurrentRecords.h"
#include "access/ProcessTableState.h"
#include "access/RecordBuffers.h"
#include "access/Selections.h"
#include "language/TextMerge.h"
#include "language/TokenTexts.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"

namespace {

constexpr int16_t kCustomers = 1;
constexpr int16_t kProducts = 3;
constexpr int16_t kCustomerId = 1;
constexpr int16_t kCustomerName = 2;
constexpr int16_t kProductLabel = 2;

class TextMergeSampleTest : public kzsampletest::SampleOpen {};

std::string Symbol(int16_t item) {
    const uint8_t* s = SymbolText(item);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

Handle LoadFirst(DatabaseOpenState& state, int16_t table) {
    SelectAllRecords(*GetOpenDataFile(), table);
    LoadCurrentRecord(state.fData, GetSelectedRecordNumber(0, table), table, false, false);
    return static_cast<Handle>(FromRef32(GetCurrentTableState(table)->fRecord.fBuffer));
}

std::string Alpha(Handle descriptor, Handle buffer, int16_t field) {
    uint8_t value[kFieldValueBlockSize] = {0};
    GetFieldValue(descriptor, buffer, field, value);
    return std::string(reinterpret_cast<const char*>(value + 1), value[0]);
}

std::string Merged(const std::string& text, Handle table, Handle record) {
    Handle h = NewHandle(Size(text.size()));
    std::memcpy(*h, text.data(), text.size());
    ReplaceTagReferences(h, table, record);
    const std::string out(*h, size_t(GetHandleSize(h)));
    DisposeHandle(h);
    return out;
}

TEST_F(TextMergeSampleTest, FieldsAndTitlesByNameAndByNumber) {
    Make();
    Opened([&](DatabaseOpenState& state) {
        if (!gCurrentProcessRecord->processVariables)
            gCurrentProcessRecord->processVariables = new VKzVariables;
        Handle customers = TableDescriptorOf(state.fData, kCustomers);
        Handle products = TableDescriptorOf(state.fData, kProducts);
        ASSERT_NE(nullptr, customers);
        ASSERT_NE(nullptr, products);
        Handle product = LoadFirst(state, kProducts);
        Handle customer = LoadFirst(state, kCustomers);
        ASSERT_NE(nullptr, product);
        ASSERT_NE(nullptr, customer);
        const std::string label = Alpha(products, product, kProductLabel);
        const std::string name = Alpha(customers, customer, kCustomerName);
        ASSERT_FALSE(label.empty());
        ASSERT_FALSE(name.empty());
        int32_t id = 0;
        GetFieldValue(customers, customer, kCustomerId, &id);
        const std::string open = Symbol(kSymbolTableOpen), close = Symbol(kSymbolTableClose);

        const struct {
            std::string text;
            std::string merged;
        } rows[] = {
            {"[<" + open + "Products" + close + "Label>]", "[" + label + "]"},
            {"<" + open + "3" + close + "2>", label},
            // Not the exact decimal form of 3: no table, field 2 of the default table.
            {"<" + open + "03" + close + "2>", name},
            {"<" + open + "9" + close + "2>", name},
            {"<Name>", name},
            {"<2>", name},
            {"<02>", ""},
            {"<ID>", std::to_string(id)},
            {"<?" + open + "Customers" + close + "Name>", "Name"},
            {"<?" + open + "Products" + close + ">", "Products"},
            {"<?City>", "City"},
            {"a<Photo>b", "ab"},  // a picture inserts nothing
            {"a<Active>b", "ab"}, // nor does a boolean
            {"a<>b", "ab"},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.text);
            EXPECT_EQ(row.merged, Merged(row.text, customers, customer));
        }
        // Without a default table a field name alone finds nothing.
        EXPECT_EQ("", Merged("<Name>", nullptr, nullptr));
        EXPECT_EQ(label, Merged("<" + open + "Products" + close + "Label>", nullptr, nullptr));
    });
}

} // namespace
