// The structure functions: the numbering switch, names and kinds, field attributes, and the
// table references that PA_CreateTable consumes.
#include <kzmac/MacMemory.h>

#include <cstring>
#include <functional>

#include "LibraryTest.h"

namespace kztest {
namespace {

using StructureTest = LibraryTest;

// The exchanged records are packed: a check reads a wider member by value (+) rather than
// binding a reference to it.

struct SwitchRow {
    // Names the row in failure messages; several rows share a service number, so the number alone
    // would not tell them apart.
    const char* function;
    int32_t service;
    std::function<void()> call;
    // True when the call must pass on the numbering chosen by PA_UseVirtualStructure or
    // PA_UseRealStructure.
    bool sendsSwitch;
};

std::vector<SwitchRow> SwitchRows() {
    // The lambdas capture these locals by value, because the rows outlive this function and
    // references would dangle. They are mutable so that the library can write into each lambda's
    // own copy through the addresses passed.
    int16_t t = 0, f = 0;
    char name[256] = {};
    PA_FieldKind kind = PA_FieldKind::eFK_AlphaField;
    return {
        {"PA_CountTables", 9, [] { PA_CountTables(); }, true},
        {"PA_CountFields", 10, [] { PA_CountFields(2); }, true},
        {"PA_GetTableName", 11, [name]() mutable { PA_GetTableName(2, name); }, true},
        {"PA_IsTableVisible", 11, [] { PA_IsTableVisible(2); }, true},
        {"PA_GetFieldName", 12, [name, kind]() mutable { PA_GetFieldName(2, 3, name, &kind); },
         true},
        {"PA_GetFieldKind", 12, [] { PA_GetFieldKind(2, 3); }, true},
        {"PA_GetFieldProperties", 12,
         [] { PA_GetFieldProperties(2, 3, nullptr, nullptr, nullptr, nullptr); }, true},
        {"PA_GetTableAndFieldNumbers", 50,
         [t, f]() mutable { PA_GetTableAndFieldNumbers("[T]F", &t, &f); }, true},
        {"PA_TableAndFieldPopup", 49, [t, f]() mutable { PA_TableAndFieldPopup(5, 6, &t, &f); },
         true},
        {"PA_FieldPopup", 48, [f]() mutable { PA_FieldPopup(5, 6, 2, &f); }, true},
        {"PA_GetFieldRelation", 131, [t, f]() mutable { PA_GetFieldRelation(2, 3, &t, &f); },
         false},
        {"PA_GetFieldList", 131, [name]() mutable { PA_GetFieldList(2, 3, name); }, false},
        {"PA_UpdateInternalCache", 146, [] { PA_UpdateInternalCache(2); }, false},
    };
}

TEST_F(StructureTest, TheTableAndFieldCallsSendTheChosenNumbering) {
    for (const SwitchRow& row : SwitchRows()) {
        // Virtual first, then real: the second turn also shows that switching back clears what the
        // first one set.
        for (const bool virtualNumbers : {true, false}) {
            // Clears the calls recorded for the row before, so that exactly one is left to find.
            kzfixture::Reset();
            if (virtualNumbers)
                PA_UseVirtualStructure();
            else
                PA_UseRealStructure();
            row.call();
            const std::vector<EngineBlock> calls = CallsOf(row.service);
            ASSERT_EQ(calls.size(), 1u) << row.function;
            // 911 in fParam4 asks for virtual numbering and 0 for real. Rows without the switch
            // must send 0 in both turns.
            const intptr_t expected = virtualNumbers && row.sendsSwitch ? 911 : 0;
            EXPECT_EQ(+calls[0].fParam4, expected) << row.function << " " << virtualNumbers;
        }
    }
}

TEST_F(StructureTest, CountingTablesAndAskingForAVirtualStructureLeaveNoError) {
    kzfixture::Answer(9, [](EngineBlock& b) {
        // The count is cut to sixteen bits: 0x10007 comes back as 7. In the same way 0x101 below
        // comes back as 1.
        b.fParam1 = 0x10007;
        // Both scripted answers carry an error, so the checks for eER_NoErr show that these two
        // functions discard it.
        b.fError = 4001;
    });
    kzfixture::Answer(301, [](EngineBlock& b) {
        b.fParam1 = 0x101;
        b.fError = 4001;
    });
    EXPECT_EQ(PA_CountTables(), 7);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    EXPECT_EQ(PA_VirtualStructureDefined(), 1);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
}

TEST_F(StructureTest, AFieldKindNeedsATableAndAFieldFromOne) {
    struct Row {
        int16_t table, field;
        PA_ErrorCode error;
    };
    // In the last row both numbers are out of range and the table's error is expected, so the
    // table is checked first.
    for (const Row& row : {Row{0, 1, eER_BadFileNumber}, Row{1, 0, eER_BadFieldNumber},
                           Row{-3, -3, eER_BadFileNumber}}) {
        EXPECT_EQ(PA_GetFieldKind(row.table, row.field), PA_FieldKind::eFK_InvalidFieldKind);
        EXPECT_EQ(PA_GetLastError(), row.error) << row.table << "," << row.field;
    }
    // Numbers below one are refused by the library itself and do not reach the host.
    EXPECT_TRUE(kzfixture::Calls().empty());

    // The upper part must be dropped: 0x30009 is read as kind 9, a long integer.
    kzfixture::Answer(12, [](EngineBlock& b) { b.fParam1 = 0x30009; });
    EXPECT_EQ(PA_GetFieldKind(1, 2), PA_FieldKind::eFK_LongintField);
    // fParam1 goes out as -1, which is no kind, so a host that writes nothing cannot be mistaken
    // for one that answered 0, the alpha kind.
    EXPECT_EQ(+CallsOf(12)[0].fParam1, -1);
    kzfixture::Answer(12, [](EngineBlock& b) {
        // A usable kind comes together with an error; the error has to win.
        b.fParam1 = 9;
        b.fError = 4003;
    });
    EXPECT_EQ(PA_GetFieldKind(1, 600), PA_FieldKind::eFK_InvalidFieldKind);
    EXPECT_EQ(PA_GetLastError(), eER_InvalidFieldNumber);
}

TEST_F(StructureTest, ANameIsEmptyAndTheKindInvalidWhenTheHostReportsAnError) {
    ServeConversions();
    kzfixture::Answer(12, [](EngineBlock& b) {
        const std::vector<uint8_t> name = PString("Amount");
        std::memcpy(b.fName, name.data(), name.size());
        b.fParam1 = 1;
    });
    char name[256] = "old";
    PA_FieldKind kind = PA_FieldKind::eFK_AlphaField;
    PA_GetFieldName(1, 2, name, &kind);
    EXPECT_STREQ(name, "Amount");
    EXPECT_EQ(kind, PA_FieldKind::eFK_RealField);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);

    // The same name and kind as before, now with an error: the library must discard an answer that
    // looks complete, and must empty the caller's text rather than leave the old one.
    kzfixture::Answer(12, [](EngineBlock& b) {
        const std::vector<uint8_t> name = PString("Amount");
        std::memcpy(b.fName, name.data(), name.size());
        b.fParam1 = 1;
        b.fError = 4003;
    });
    PA_GetFieldName(1, 600, name, &kind);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(kind, PA_FieldKind::eFK_InvalidFieldKind);
    EXPECT_EQ(PA_GetLastError(), eER_InvalidFieldNumber);

    // The properties are written whatever the host answered.
    kzfixture::Answer(12, [](EngineBlock& b) {
        b.fParam1 = 0;
        // Each property is cut to the width of its output: 0x10050 gives the length 80 (0x50) and
        // 0x101 gives the flag 1.
        b.fParam2 = 0x10050;
        b.fParam3 = 0x101;
        b.fError = 4001;
    });
    int16_t length = 0;
    uint8_t indexed = 0;
    // An output that is not wanted may be null, here the attributes.
    PA_GetFieldProperties(9, 1, &kind, &length, &indexed, nullptr);
    EXPECT_EQ(kind, PA_FieldKind::eFK_AlphaField);
    EXPECT_EQ(length, 80);
    EXPECT_EQ(indexed, 1);
    // The error is still reported, so a caller of this function has to check it before using the
    // values written.
    EXPECT_EQ(PA_GetLastError(), eER_InvalidFileNumber);
}

// A field entry of a stored 'FIKz' table definition, written by hand: the name, the kind byte
// at 32 and the two flag bytes at 48.
std::vector<uint8_t> StoredFieldEntry(uint8_t firstFlagByte) {
    // 66 bytes is the size of one field entry, the same step that FieldAt uses. Bytes not set
    // below stay zero, the second flag byte among them.
    std::vector<uint8_t> entry(66, 0);
    const std::vector<uint8_t> name = PString("Code");
    std::memcpy(entry.data(), name.data(), name.size());
    entry[32] = 9;
    entry[48] = firstFlagByte;
    return entry;
}

TEST_F(StructureTest, FieldAttributesComeFromTheStoredFlagBytes) {
    struct Row {
        uint8_t storedByte;
        const char* flag;
        // A plain function pointer is enough because the lambdas in the rows capture nothing.
        bool (*isTheOnlyFlag)(const PA_FieldAttributes&);
    };
    const Row rows[] = {
        {0x80, "fIndexed",
         [](const PA_FieldAttributes& a) {
             return a.fIndexed == 1 && !a.fInvisible && !a.fNeedToReindex && !a.fUnique;
         }},
        {0x01, "fInvisible",
         [](const PA_FieldAttributes& a) {
             return a.fInvisible == 1 && !a.fIndexed && !a.fNeedToReindex && !a.fNeedToDelete;
         }},
        {0x02, "fNeedToReindex",
         [](const PA_FieldAttributes& a) {
             return a.fNeedToReindex == 1 && !a.fIndexed && !a.fInvisible && !a.fEnterable;
         }},
    };
    for (const Row& row : rows) {
        const std::vector<uint8_t> entry = StoredFieldEntry(row.storedByte);
        // The host answers the two stored bytes as one value, the first byte high.
        kzfixture::Answer(12, [entry](EngineBlock& b) {
            b.fParam1 = entry[32];
            // The stored byte 0x80 becomes 0x8000. Joined the other way round it would land among
            // the flags of the second byte.
            b.fParam4 = (entry[48] << 8) | entry[49];
        });
        PA_FieldAttributes attributes;
        // Filled with ones first, so that a flag the library fails to write shows up as set.
        std::memset(&attributes, 0xFF, sizeof attributes);
        PA_GetFieldProperties(1, 1, nullptr, nullptr, nullptr, &attributes);
        EXPECT_TRUE(row.isTheOnlyFlag(attributes)) << row.flag;
        uint16_t word;
        // The flags are bit fields, so they are copied out as one word to be compared together.
        // That covers the flags the row's own check does not name: 0x80 must give exactly 0x8000.
        std::memcpy(&word, &attributes, sizeof word);
        EXPECT_EQ(word, row.storedByte << 8) << row.flag;
    }
}

TEST_F(StructureTest, NumbersTranslateBetweenTheRealAndTheVirtualStructure) {
    for (const int32_t service : {302, 303, 382, 383})
        kzfixture::Answer(service, [service](EngineBlock& b) {
            // Different offsets for table and field, 10 and 20, reveal a swapped pair: table 3 and
            // field 4 must give 13 and 24.
            b.fTable = static_cast<int16_t>(b.fTable + 10);
            b.fField = static_cast<int16_t>(b.fField + 20);
            b.fError = service == 383 ? 4003 : 0;
        });
    EXPECT_EQ(PA_GetTrueTableNumber(1), 11);
    EXPECT_EQ(PA_GetVirtualTableNumber(2), 12);
    int16_t table = 0, field = 0;
    PA_GetTrueFieldNumber(3, 4, &table, &field);
    EXPECT_EQ(table, 13);
    EXPECT_EQ(field, 24);
    // Both outputs may be null.
    PA_GetTrueFieldNumber(3, 4, nullptr, nullptr);
    PA_GetVirtualFieldNumber(5, 6, &table, &field);
    EXPECT_EQ(table, 15);
    EXPECT_EQ(field, 26);
    // Service 383 answers with 4003, and the translated numbers above are written despite it.
    EXPECT_EQ(PA_GetLastError(), eER_InvalidFieldNumber);
}

int16_t FieldCount(PA_TableRef ref) {
    int16_t count;
    // A table reference starts with its field count in two bytes. It is copied out because the
    // bytes in the handle are not typed as an int16_t.
    std::memcpy(&count, *ref, sizeof count);
    return count;
}

PA_FieldBlock FieldAt(PA_TableRef ref, int32_t index) {
    PA_FieldBlock field;
    // The blocks follow the two-byte count, 66 bytes each: index 0 starts at 2 and index 1 at 68.
    // The index is not checked, so it must be below FieldCount.
    std::memcpy(&field, *ref + 2 + 66 * index, sizeof field);
    return field;
}

TEST_F(StructureTest, ATableReferenceHoldsFiveHundredElevenFields) {
    ServeHandles();
    ServeConversions();
    PA_TableRef ref = PA_CreateTableRef();
    ASSERT_NE(ref, nullptr);
    // A new reference is nothing but its count, which is zero.
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(ref)), 2);
    EXPECT_EQ(FieldCount(ref), 0);
    PA_FieldAttributes attributes;
    std::memset(&attributes, 0, sizeof attributes);
    for (int i = 0; i < 511; ++i) {
        PA_AddField(ref, "F", PA_FieldKind::eFK_LongintField, 0, attributes);
        // Stops at the first failure, since the later checks on count and size need all 511 fields
        // to be there.
        ASSERT_EQ(PA_GetLastError(), eER_NoErr) << i;
    }
    PA_AddField(ref, "F", PA_FieldKind::eFK_LongintField, 0, attributes);
    EXPECT_EQ(PA_GetLastError(), eER_TooManyFields);
    EXPECT_EQ(FieldCount(ref), 511);
    // 2 + 66 * 511 is 33728 bytes. The refused field 512 must have changed neither the count nor
    // the size.
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(ref)), 2 + 66 * 511);
    // The test frees the reference itself because no PA_CreateTable takes it over here.
    DisposeHandle(reinterpret_cast<Handle>(ref));

    PA_AddField(nullptr, "F", PA_FieldKind::eFK_LongintField, 0, attributes);
    EXPECT_EQ(PA_GetLastError(), eER_InvalidCreateTableRef);
}

TEST_F(StructureTest, AFieldBlockTakesTheNameCutTheKindTheLengthAndTheAttributes) {
    ServeHandles();
    ServeConversions();
    PA_TableRef ref = PA_CreateTableRef();
    PA_FieldAttributes attributes;
    std::memset(&attributes, 0, sizeof attributes);
    attributes.fIndexed = 1;
    attributes.fMandatory = 1;
    // Forty characters against a name field of 32 bytes, one of which is the length.
    const std::string longName(40, 'n');
    PA_AddField(ref, "Name", PA_FieldKind::eFK_AlphaField, 20, attributes);
    PA_AddField(ref, longName.c_str(), PA_FieldKind::eFK_BlobField, 0, attributes);
    ASSERT_EQ(FieldCount(ref), 2);

    const PA_FieldBlock first = FieldAt(ref, 0);
    // Five bytes are compared, the length 4 and the four letters.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.fName), 5), "\x04Name");
    EXPECT_EQ(+first.fKind, 0);
    EXPECT_EQ(+first.fAlphaLength, 20);
    uint16_t word;
    std::memcpy(&word, &first.fAttributes, sizeof word);
    EXPECT_EQ(word, eFA_Indexed | eFA_Mandatory);
    // Members the caller has no say in must be zero: growing a handle does not clear the bytes it
    // adds.
    EXPECT_EQ(+first.fNum, 0);
    EXPECT_EQ(+first.fRelatedTable, 0);

    // A long name keeps 31 characters and leaves the rest of the block alone.
    const PA_FieldBlock second = FieldAt(ref, 1);
    EXPECT_EQ(second.fName[0], 31);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second.fName + 1), 31),
              longName.substr(0, 31));
    // The kind is the first thing a name copied too far would damage, so it is checked after the
    // cut name, as are the attributes below.
    EXPECT_EQ(+second.fKind, 30);
    EXPECT_EQ(+second.fAlphaLength, 0);
    std::memcpy(&word, &second.fAttributes, sizeof word);
    EXPECT_EQ(word, eFA_Indexed | eFA_Mandatory);
    DisposeHandle(reinterpret_cast<Handle>(ref));
}

// What service 167 received, read while the call runs (the handles are freed after).
struct CreateTableCall {
    std::string tableName;
    std::string listTemplate;
    std::string detailTemplate;
    // Starts at -1, which no table reference holds, so an answer that did not run cannot pass for
    // one that saw no fields.
    int16_t fields = -1;
};

TEST_F(StructureTest, CreatingATableConsumesTheReferenceAndCutsTheTemplateNames) {
    ServeHandles();
    ServeConversions();
    CreateTableCall seen;
    kzfixture::Answer(167, [&seen](EngineBlock& b) {
        // The three names travel in three ways: the table's in fName and the list template's in
        // fString, both after a length byte, and the detail template's in a handle of its own,
        // with its length in fSize.
        seen.tableName.assign(reinterpret_cast<const char*>(b.fName + 1), b.fName[0]);
        seen.listTemplate.assign(reinterpret_cast<const char*>(b.fString + 1), b.fString[0]);
        seen.detailTemplate.assign(*b.fText.fHandle, b.fText.fSize);
        // fHandle is the table reference itself, so its first two bytes are the field count.
        std::memcpy(&seen.fields, *b.fHandle, sizeof seen.fields);
    });
    PA_TableRef ref = PA_CreateTableRef();
    PA_FieldAttributes attributes;
    std::memset(&attributes, 0, sizeof attributes);
    PA_AddField(ref, "Code", PA_FieldKind::eFK_LongintField, 0, attributes);
    const std::string list(100, 'l'), detail(90, 'd');
    PA_CreateTable(ref, "Invoices", list.c_str(), detail.c_str());
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    EXPECT_EQ(seen.tableName, "Invoices");
    EXPECT_EQ(seen.listTemplate, list.substr(0, 81));
    // The handle could hold all 90 characters, but the detail template's name is cut to 81 just
    // like the one sent in fString.
    EXPECT_EQ(seen.detailTemplate, detail.substr(0, 81));
    EXPECT_EQ(seen.fields, 1);
    // The reference and the template's handle are freed.
    EXPECT_EQ(kzpa::LiveHandleSize(ref), -1);
    // The recorded block still has the handle's address. It is used to ask whether the handle
    // lives, not to read it.
    EXPECT_EQ(kzpa::LiveHandleSize(CallsOf(167)[0].fText.fHandle), -1);
}

TEST_F(StructureTest, CreatingATableWithoutAReferenceOrAServiceLeavesItsError) {
    ServeHandles();
    ServeConversions();
    // The null reference is refused although a detail template is given, so the handle made for
    // that name must be freed on this path too.
    PA_CreateTable(nullptr, "T", nullptr, "Detail");
    EXPECT_EQ(PA_GetLastError(), eER_InvalidCreateTableRef);
    EXPECT_TRUE(CallsOf(167).empty());
    // The template handle made for the call was freed: the last handle call disposes it.
    const std::vector<EngineBlock> handleCalls = CallsOf(434);
    ASSERT_GE(handleCalls.size(), 2u);
    // In service 434, fParam1 is 1 to make a handle and 2 to free one.
    EXPECT_EQ(+handleCalls.front().fParam1, 1);
    EXPECT_EQ(+handleCalls.back().fParam1, 2);

    // This host does not serve 167: the reference goes all the same.
    PA_TableRef ref = PA_CreateTableRef();
    PA_CreateTable(ref, "T", nullptr, nullptr);
    EXPECT_EQ(PA_GetLastError(), eER_CallNotImplemented);
    // The reference is consumed whether or not the table was made, so a caller must not reuse or
    // free it after PA_CreateTable.
    EXPECT_EQ(kzpa::LiveHandleSize(ref), -1);
}

TEST_F(StructureTest, TheTemplateNamesBecomeAStringArrayOrAreFreed) {
    ServeHandles();
    Handle names = NewHandle(10);
    kzfixture::Answer(593, [names](EngineBlock& b) {
        b.fHandle = reinterpret_cast<PA_Handle>(names);
        b.fParam1 = 3;
    });
    PA_Variable variable;
    std::memset(&variable, 0, sizeof variable);
    PA_GetTemplateName(&variable);
    EXPECT_EQ(variable.fType, eVK_ArrayString);
    EXPECT_EQ(+variable.uValue.fArray.fNbElements, 3);
    // The array takes over the host's own handle without a copy, so it must stay alive after the
    // call and now belongs to the variable.
    EXPECT_EQ(+variable.uValue.fArray.fData, reinterpret_cast<PA_Handle>(names));
    EXPECT_EQ(+variable.uValue.fArray.fCurrent, 1);
    EXPECT_EQ(kzpa::LiveHandleSize(reinterpret_cast<PA_Handle>(names)), 10);

    // With no variable to take the handle over, nobody could free it later, so the library does so
    // at once and reports no error.
    PA_GetTemplateName(nullptr);
    EXPECT_EQ(kzpa::LiveHandleSize(reinterpret_cast<PA_Handle>(names)), -1);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
}

} // namespace
} // namespace kztest
