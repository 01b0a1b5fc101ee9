// The sample database's files: the same bytes from two runs of kzsample; its structure, opened back
// through the table-definition loader, exactly the tables, fields, relations and index marks the
// sample holds; the options it takes.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Bytes.h"
#include "ProgramRun.h"
#include "SampleDatabase.h"
#include "ShellTestSupport.h"
#include "TempFolder.h"
#include "dbfiles/DatabaseFilesState.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/TableDefinitions.h"
#include "storage/Tables.h"
#include "storage/StructureEditing.h"

namespace {

// Reads a length-prefixed string: the first byte is the length and the text follows without a
// terminator. The bytes 4, C, i, t, y give "City", and a zero length byte gives an empty string.
std::string NameOf(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p) + 1, p[0]);
}

// The zeroed buffer holds a length byte and at most 31 characters, so a name that is never filled
// in reads back as empty and fails the comparison instead of showing stray bytes.
std::string FieldName(Handle d, int32_t n) {
    uint8_t name[32] = {};
    GetFieldName(d, n, name);
    return NameOf(name);
}

// Reads a signed big-endian 16-bit value at a byte offset, whatever the machine's own order: the
// bytes 0x00 0x04 give 4. The handle is dereferenced anew at each call, so no pointer into the
// block is kept between calls.
int16_t Word(Handle h, int32_t at) {
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    return int16_t(p[at] << 8 | p[at + 1]);
}

// What a field of the sample is, written from the sample's description.
struct Expected {
    const char* name;
    FieldType type;
    // Stays 0 for the types without a declared length; check compares it for each field, so an
    // alpha length on a date field would fail too.
    int16_t alpha = 0;
    // Index numbers run through the whole structure, not through one table: 1 and 2 are in
    // Customers, 3 is in its subtable, and 4 to 7 are in the other tables.
    int16_t index = 0; // 0: none
    bool unique = false;
    // Both numbers count from 1, and 0 in both means no relation. Orders' Customer has 1, 1: the
    // ID field of Customers.
    int16_t table = 0, field = 0; // the relation
    uint8_t flags = 0;            // relation flags
};

// Each option set is written into two separate folders, so neither run can find or reuse what the
// other left behind.
TEST(SampleDatabase, TwoRunsWriteTheSameBytes) {
    for (const std::vector<std::string>& options : {std::vector<std::string>{},
                                                    {"--other-order"},
                                                    {"--profile", "bench", "--records", "50"}}) {
        // The guard is needed because the first option set is empty, and front() on an empty
        // vector is undefined.
        SCOPED_TRACE(options.empty() ? "" : options.front());
        kztest::TempFolder a("sample"), b("sample");
        for (const kztest::TempFolder* f : {&a, &b}) {
            kztest::ProgramRun run;
            run.program = KZ_SAMPLE_PROGRAM;
            // The folder goes first and the options after it, the same argument list for both runs
            // except for the folder.
            run.args = {f->Path()};
            run.args.insert(run.args.end(), options.begin(), options.end());
            // A failed run stops the test here, with the program's error text in the message,
            // before files that may not exist are compared.
            const kztest::ProgramResult result = kztest::RunProgram(run);
            ASSERT_EQ(0, result.status) << result.err;
        }
        // The structure and its companion, the data file, its companion and its second segment.
        ASSERT_GT(kztest::ReadFileBytes(a.Path(kSampleStructureName)).size(), 4096u);
        ASSERT_GT(kztest::ReadFileBytes(a.Path(kSampleDataName)).size(), 18432u);
        for (const char* name : {kSampleStructureName, "Sample.RSR", kSampleDataName, "Sample.KzR",
                                 kSampleSegmentName}) {
            SCOPED_TRACE(name);
            const kztest::Bytes first = kztest::ReadFileBytes(a.Path(name));
            // Two empty results would compare equal, so the content is required before the
            // comparison with the other folder.
            EXPECT_FALSE(first.empty());
            EXPECT_EQ(first, kztest::ReadFileBytes(b.Path(name)));
        }
        // The loop above only looks at the names it lists; comparing the folder listings also
        // catches a file that just one of the runs wrote.
        EXPECT_EQ(a.Names(), b.Names());
    }
}

// Holds the folder and the loaded definitions for the structure test. The clean-up sits in
// TearDown because a failed ASSERT leaves the test body early, and TearDown still runs then.
class SampleStructure : public kztest::ShellTest {
protected:
    void SetUp() override {
        // The character sets come from the application's resources.
        ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
        // Comes after the variable is set, so whatever the base set-up does already finds the
        // resource path in the environment.
        ShellTest::SetUp();
    }
    void TearDown() override {
        // The definitions go first, while the resources they were loaded through are still set up;
        // the base class is torn down last.
        DisposeStructureDefinitions(defs);
        ResetPseudoResources();
        ShellTest::TearDown();
    }
    kztest::TempFolder folder{"sample"};
    // Filled by LoadTableFields during the test; its fAbort is how a failed load is noticed there.
    StructureDefinitions defs;
};

// Writes the structure in this process through MakeSampleStructure and reads it back from the
// file, so writer and loader are checked against each other and against the table of expected
// fields.
TEST_F(SampleStructure, TheTablesFieldsRelationsAndIndexesComeBack) {
    SampleOptions options;
    options.folder = folder.Path();
    ASSERT_EQ(noErr, MakeSampleStructure(options));

    FSSpec spec;
    ASSERT_EQ(noErr, SampleFileSpec(folder.Path(), kSampleStructureName, &spec));
    const int16_t ref = PseudoOpenResFile(&spec, true);
    ASSERT_GT(ref, 0);
    CPseudoResFile* file = PseudoFindResFile(ref);
    ASSERT_NE(nullptr, file);
    // The file is made both the structure file and the current one before the first lookup, as the
    // calls below name no file themselves.
    PseudoSetStructureFile(file);
    PseudoUseResFile(ref);

    Handle list = PseudoGet1Resource(kStructureTableListType, 0);
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(4, Word(list, 0));
    // The list is a 78-byte head and 14 bytes for each table: 78 + 14 * 4 = 134 bytes for the four
    // tables, with the table count in its first word.
    ASSERT_EQ(78 + 14 * 4, GetHandleSize(list));
    Handle names = PseudoGet1Resource(kStructureTableNamesType, 0);
    ASSERT_NE(nullptr, names);
    // Each name has a fixed slot of 32 bytes, so the four begin at 0, 32, 64 and 96 whatever their
    // lengths.
    ASSERT_EQ(4 * 32, GetHandleSize(names));
    const auto* n = reinterpret_cast<const uint8_t*>(*names);
    EXPECT_EQ("Customers", NameOf(n));
    EXPECT_EQ("Orders", NameOf(n + 32));
    EXPECT_EQ("Products", NameOf(n + 64));
    EXPECT_EQ("Lines", NameOf(n + 96));
    // Four tables and the subtable's definition.
    EXPECT_EQ(5, PseudoCount1Resources(kTableDescriptorType, true));

    // The flags that the three expected relations have in common; Orders' Customer adds
    // kRelationDeletionControl to them.
    constexpr uint8_t kSet = 0x82;
    // Position gives the numbers: the outer index is the table number less one, the inner index
    // the field number less one. Moving a row therefore changes the field number that the
    // relations refer to.
    const std::vector<std::vector<Expected>> tables = {
        {{"ID", FieldType::kLongInteger, 0, 1, true},
         {"Name", FieldType::kAlpha, 40, 2},
         {"City", FieldType::kAlpha, 30},
         {"Notes", FieldType::kText},
         {"Photo", FieldType::kPicture},
         {"Joined", FieldType::kDate},
         {"Active", FieldType::kBoolean},
         {"Rating", FieldType::kReal},
         {"Visits", FieldType::kInteger},
         {"Since", FieldType::kTime},
         {"Big", FieldType::kInteger64},
         {"Tag", FieldType::kIndexableNoData},
         {"File", FieldType::kBlob},
         {"Contacts", FieldType::kSubtable}},
        {{"Number", FieldType::kLongInteger, 0, 4, true},
         {"Customer", FieldType::kLongInteger, 0, 5, false, 1, 1, kSet | kRelationDeletionControl},
         {"Placed", FieldType::kDate},
         {"Total", FieldType::kReal}},
        {{"Code", FieldType::kAlpha, 20, 6, true},
         {"Label", FieldType::kAlpha, 40},
         {"Price", FieldType::kReal}},
        {{"Order", FieldType::kLongInteger, 0, 7, false, 2, 1, kSet},
         {"Product", FieldType::kAlpha, 20, 0, false, 3, 1, kSet},
         {"Quantity", FieldType::kInteger}},
    };
    // Compares one descriptor with its expected fields, for tables and the subtable alike. A
    // failed ASSERT in here leaves only the lambda, and the caller's loop goes on to the next
    // table.
    auto check = [](Handle d, const std::vector<Expected>& fields) {
        ASSERT_EQ(int16_t(fields.size()), DescriptorFieldCount(d));
        int32_t fixed = 0;
        for (size_t i = 0; i < fields.size(); ++i) {
            const Expected& e = fields[i];
            const int32_t k = int32_t(i + 1);
            SCOPED_TRACE(e.name);
            EXPECT_EQ(e.name, FieldName(d, k));
            EXPECT_EQ(e.type, GetFieldType(d, k));
            EXPECT_EQ(e.alpha, FieldAlphaLength(d, k));
            // A subtable field is compared by name, type and alpha length only. Skipping it also
            // leaves its room out of the running offset, which harms nothing as long as it is the
            // last field, as Contacts is.
            if (e.type == FieldType::kSubtable) continue;
            EXPECT_EQ(e.index, FieldIndexNumber(d, k));
            // 0x80 marks an indexed field and 0x40 a unique one: ID expects 0xC0, Name 0x80 and
            // City 0.
            const uint8_t attributes = e.index ? uint8_t(0x80 | (e.unique ? 0x40 : 0)) : 0;
            EXPECT_EQ(attributes, FieldAttributes(d, k));
            EXPECT_EQ(e.table, FieldRelatedTable(d, k));
            EXPECT_EQ(e.field, FieldRelatedField(d, k));
            // The expected rows don't record kRelationEndsHere, so that bit is masked out and a
            // field compares equal with or without it.
            EXPECT_EQ(e.flags, FieldRelationFlags(d, k) & ~kRelationEndsHere);
            const int32_t room = FixedFieldSize(e.type, e.alpha);
            // Only fields with room in the fixed part have an offset to compare. In Customers, ID
            // takes 4 bytes and Name 42, so Name is expected at 4 and City at 46.
            if (room > 0) {
                EXPECT_EQ(fixed, FieldDataOffset(d, k));
            }
            fixed += room;
        }
        DescriptorRuleBreak broken;
        EXPECT_TRUE(CheckTableDescriptor(d, &broken)) << broken.fRule << " " << broken.fWhere;
    };
    for (int16_t t = 1; t <= 4; ++t) {
        SCOPED_TRACE(t);
        Handle d = nullptr;
        // Table t's entry begins at 64 + 14 * t, that is 78 for table 1 and 120 for table 4, and
        // its first word is what the loader is given to find the descriptor.
        LoadTableFields(defs, &d, Word(list, 64 + 14 * t));
        ASSERT_FALSE(defs.fAbort);
        ASSERT_NE(nullptr, d);
        check(d, tables[size_t(t - 1)]);
        // Only Customers has text, picture, BLOB and subtable fields, so both answers must be true
        // for table 1 and false for the others.
        EXPECT_EQ(t == 1, DescriptorHasVariableData(d));
        EXPECT_EQ(t == 1, DescriptorHasSubtables(d));
        if (t == 1) {
            // Fixed data: ID 4, Name 42, City 32, Joined 6, Active 2, Rating 10, Visits 2,
            // Since 4, Big 8, Contacts 8.
            EXPECT_EQ(118, DescriptorFixedDataSize(d));
            // 14 is the field number of Contacts, the last row of Customers above.
            Handle sub = SubtableDescriptor(d, 14);
            ASSERT_NE(nullptr, sub);
            check(sub, {{"Kind", FieldType::kAlpha, 10}, {"Phone", FieldType::kAlpha, 20, 3}});
        }
    }
    PseudoCloseResFile(ref, false);
}

TEST(SampleDatabase, Options) {
    // The rows probe the limits: 0 records is accepted but -1 and 12x are not, a password may have
    // 15 characters but not 16, the folder may follow the options, and a second folder is refused.
    // The columns after ok count only in accepted rows.
    struct Case {
        std::vector<std::string> args;
        bool ok;
        const char* folder;
        const char* password;
        int32_t records;
        const char* profile;
        bool other;
    } const cases[] = {
        {{"out"}, true, "out", "", 100, "standard", false},
        {{"out", "--password", "pw", "--records", "5000", "--profile", "wide", "--other-order"},
         true,
         "out",
         "pw",
         5000,
         "wide",
         true},
        {{"--records", "0", "out"}, true, "out", "", 0, "standard", false},
        {{}, false, "", "", 0, "", false},
        {{"out", "--records", "-1"}, false, "", "", 0, "", false},
        {{"out", "--records", "12x"}, false, "", "", 0, "", false},
        {{"out", "--profile", "bench", "--records", "100000"},
         true,
         "out",
         "",
         100000,
         "bench",
         false},
        {{"out", "--password", "fifteen-letters"},
         true,
         "out",
         "fifteen-letters",
         100,
         "standard",
         false},
        {{"out", "--password", "sixteen-letters!"}, false, "", "", 0, "", false},
        {{"out", "--profile", "huge"}, false, "", "", 0, "", false},
        {{"out", "--password"}, false, "", "", 0, "", false},
        {{"out", "other"}, false, "", "", 0, "", false},
        {{"out", "--verbose"}, false, "", "", 0, "", false},
        {{"out", "--cache", "0"}, false, "", "", 0, "", false},
        {{"out", "--cache", "1025"}, false, "", "", 0, "", false},
        {{"out", "--cache"}, false, "", "", 0, "", false},
    };
    for (const Case& c : cases) {
        // Fresh for each row, so a value expected without its option is the default and not left
        // over from the row before.
        SampleOptions o;
        std::string message;
        SCOPED_TRACE(c.args.empty() ? "" : c.args.back());
        ASSERT_EQ(c.ok, ParseSampleOptions(c.args, &o, &message));
        if (!c.ok) {
            EXPECT_FALSE(message.empty());
            continue;
        }
        EXPECT_EQ(c.folder, o.folder);
        EXPECT_EQ(c.password, o.designerPassword);
        EXPECT_EQ(c.records, o.recordCount);
        EXPECT_EQ(c.profile, o.profile);
        EXPECT_EQ(c.other, o.otherByteOrder);
        // No accepted row passes --cache, and 0 is refused as its argument, so 0 here means the
        // option was not given.
        EXPECT_EQ(0, o.cacheMegabytes);
    }
    SampleOptions o;
    std::string message;
    // 1024 is the largest size accepted; the table above has 1025 refused.
    ASSERT_TRUE(ParseSampleOptions({"out", "--cache", "1024"}, &o, &message));
    EXPECT_EQ(1024, o.cacheMegabytes);
    // The methods only when asked.
    EXPECT_FALSE(o.methods);
    ASSERT_TRUE(ParseSampleOptions({"out", "--methods"}, &o, &message));
    EXPECT_TRUE(o.methods);
    EXPECT_EQ("out", o.folder);
}

} // namespace
