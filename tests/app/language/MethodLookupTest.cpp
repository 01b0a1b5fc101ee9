// Project methods are found by name through the two method name indexes while they stand for
// the project's list and count, and by scanning otherwise (indexes dropped, no memory for them,
// another list or a stale count); the application's own methods are looked up in their sorted
// list and their lines loaded once; an encoded routine reference never reads an entry outside
// the routine table.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "LanguageTestSupport.h"
#include "PascalStrings.h"
#include "language/MethodLookup.h"
#include "language/Modules.h"
#include "language/PluginTables.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/helpers/TextComparison.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

using kztest::Bytes;
using kztest::NewHandleWith;
using kztest::PStr;

constexpr ResType kMethodListType = 0x54504B7A; // 'TPKz'

// The 44-byte big-endian records of a method list, written from the layout.
Bytes MethodRecords(const std::vector<std::string>& names, int16_t firstId = 100) {
    Bytes bytes(names.size() * 44, 0);
    for (size_t i = 0; i < names.size(); ++i) {
        uint8_t* record = bytes.data() + 44 * i;
        record[0] = static_cast<uint8_t>(names[i].size());
        std::memcpy(record + 1, names[i].data(), std::min<size_t>(names[i].size(), 31));
        Store16BE(record + 32, static_cast<uint16_t>(firstId + i));
    }
    return bytes;
}

const std::vector<std::string> kNames = {"Zeta", "alpha", "Mid", "Beta", "Omega", "gamma"};

class MethodLookupTest : public kztest::LanguageTest {
protected:
    void SetUp() override {
        LanguageTest::SetUp();
        fList = NewHandleWith(MethodRecords(kNames));
        SetProjectMethodList(fList, static_cast<int16_t>(kNames.size()));
    }
    void TearDown() override {
        SetProjectMethodList(nullptr, 0);
        DisposeHandle(fList);
        LanguageTest::TearDown();
    }
    Handle fList = nullptr;
};

struct FindRow {
    const char* name;
    int16_t method;
};

const FindRow kFindRows[] = {
    {"Zeta", 1},  {"ALPHA", 2}, {"mid", 3}, {"Beta", 4}, {"Omega", 5},
    {"Gamma", 6}, {"Delta", 0}, {"", 0},    {"Zet", 0},
};

TEST_F(MethodLookupTest, IndexedAndScannedLookupsAgree) {
    for (int mode = 0; mode < 3; ++mode) {
        if (mode == 0) {
            BuildMethodNameIndex(true);
            ASSERT_TRUE(HasMethodNameIndex());
        } else if (mode == 1) {
            BuildMethodNameIndex(false);
            ASSERT_FALSE(HasMethodNameIndex());
        } else {
            // The second index cannot be had: both are dropped.
            kzplat::FailStep(kzplat::StepKind::Allocation, 2);
            BuildMethodNameIndex(true);
            kzplat::FailStep(kzplat::StepKind::Allocation, 0);
            ASSERT_FALSE(HasMethodNameIndex());
        }
        for (const FindRow& row : kFindRows)
            for (bool all : {true, false})
                EXPECT_EQ(row.method, FindProjectMethodByName(fList, int16_t(kNames.size()),
                                                              PStr(row.name), all))
                    << row.name << " mode " << mode;
    }
}

TEST_F(MethodLookupTest, AStaleCountOrAnotherListIsScanned) {
    BuildMethodNameIndex(true);
    ASSERT_TRUE(HasMethodNameIndex());
    // A count below the list's: only the first methods are scanned.
    EXPECT_EQ(0, FindProjectMethodByName(fList, 3, PStr("Omega"), true));
    EXPECT_EQ(3, FindProjectMethodByName(fList, 3, PStr("Mid"), true));
    // A count past what the list holds is held to it.
    EXPECT_EQ(6, FindProjectMethodByName(fList, 40, PStr("gamma"), true));
    // Another list with the same names in another order.
    Handle other = NewHandleWith(MethodRecords({"Omega", "Zeta"}));
    EXPECT_EQ(1, FindProjectMethodByName(other, 2, PStr("Omega"), true));
    EXPECT_EQ(0, FindProjectMethodByName(other, 2, PStr("Mid"), true));
    DisposeHandle(other);
    EXPECT_EQ(0, FindProjectMethodByName(nullptr, 2, PStr("Mid"), true));
}

TEST_F(MethodLookupTest, TheIndexesFollowTheListAsTheStructureLoadsIt) {
    BuildMethodNameIndex(true);
    SetProjectMethodList(nullptr, 0);
    EXPECT_FALSE(HasMethodNameIndex());
    // A list whose count grew: the new count is the current one once it is set.
    SetProjectMethodList(fList, 4);
    BuildMethodNameIndex(true);
    EXPECT_EQ(4, FindProjectMethodByName(fList, 4, PStr("Beta"), true));
    EXPECT_EQ(6, FindProjectMethodByName(fList, 6, PStr("Gamma"), true));
}

TEST_F(MethodLookupTest, ALengthBytePastTheNameIsHeldToItsField) {
    // A damaged record claims 200 characters: only the 31 of its field are compared.
    Bytes bytes = MethodRecords({"Short", std::string(31, 'x')});
    bytes[44] = 200;
    Handle list = NewHandleWith(bytes);
    SetProjectMethodList(list, 2);
    BuildMethodNameIndex(true);
    EXPECT_EQ(2, FindProjectMethodByName(list, 2, PStr(std::string(31, 'x')), true));
    EXPECT_EQ(1, FindProjectMethodByName(list, 2, PStr("Short"), true));
    SetProjectMethodList(fList, int16_t(kNames.size()));
    DisposeHandle(list);
}

TEST_F(MethodLookupTest, MethodsAreFoundByResourceId) {
    EXPECT_EQ(1, FindProjectMethodByResourceId(fList, 6, 100));
    EXPECT_EQ(6, FindProjectMethodByResourceId(fList, 6, 105));
    EXPECT_EQ(0, FindProjectMethodByResourceId(fList, 6, 106));
    EXPECT_EQ(0, FindProjectMethodByResourceId(fList, 3, 105));
}

int gParses = 0;
// Lines as the form definitions make them: an array of references to the line handles.
Handle ParseForTest(Handle resource, int16_t* lineCount) {
    ++gParses;
    *lineCount = static_cast<int16_t>(GetHandleSize(resource));
    Handle lines = NewHandleClear(8);
    for (int i = 0; i < 2; ++i)
        Store32Native(reinterpret_cast<uint8_t*>(*lines) + 4 * i, ToRef32(NewHandle(20)));
    return lines;
}

TEST_F(MethodLookupTest, ApplicationMethodsAreSortedAndTheirLinesLoadedOnce) {
    kztest::TopResourceFile file;
    file.Add(kMethodListType, 0, MethodRecords({"Second", "first", "Third"}, 500));
    file.Add(kMethodResourceType, 501, Bytes(3, 0));
    Handle list = LoadApplicationMethodList();
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(3 * kApplicationMethodRecordSize, GetHandleSize(list));
    std::vector<std::string> order;
    for (int i = 0; i < 3; ++i)
        order.push_back(kztest::PascalText(reinterpret_cast<uint8_t*>(*list) +
                                           i * kApplicationMethodRecordSize));
    EXPECT_EQ((std::vector<std::string>{"first", "Second", "Third"}), order);

    int16_t lines = -1;
    int16_t id = -1;
    // Without a parser no lines are loaded, but the method is known.
    EXPECT_EQ(nullptr, FindApplicationMethod(list, PStr("FIRST"), &lines, &id));
    EXPECT_EQ(501, id);
    SetMethodResourceParser(ParseForTest);
    gParses = 0;
    Handle found = FindApplicationMethod(list, PStr("First"), &lines, &id);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(3, lines);
    EXPECT_EQ(found, FindApplicationMethod(list, PStr("first"), &lines, &id));
    EXPECT_EQ(1, gParses);
    // A method whose resource is missing has no lines; a name not in the list answers 0 and 0.
    EXPECT_EQ(nullptr, FindApplicationMethod(list, PStr("Third"), &lines, &id));
    EXPECT_EQ(502, id);
    EXPECT_EQ(nullptr, FindApplicationMethod(list, PStr("Fourth"), &lines, &id));
    EXPECT_EQ(0, lines);
    EXPECT_EQ(0, id);
    SetMethodResourceParser(nullptr);
    const size_t blocks = kzplat::ArenaBlocksInUse();
    DisposeApplicationMethodList(list);
    // The list, the lines array and its two lines, each a block with its master cell.
    EXPECT_EQ(blocks - 8, kzplat::ArenaBlocksInUse());
}

// The application list is sorted by the comparison its binary search makes: whatever the
// case of a name, its accents or its two-byte characters, the search finds it, also spelled in
// another case where the script's comparison takes that for the same name.
struct SortedListRow {
    bool twoByte;
    std::vector<std::string> names;
};

TEST_F(MethodLookupTest, TheApplicationListIsSortedAsItsSearchCompares) {
    const SortedListRow rows[] = {
        {false,
         {"beta",
          "Alpha",
          "alpha2",
          "ALPHA1",
          "b",
          "B2",
          "zed",
          "Zebra",
          "\x8E"
          "clair",
          "Eclat",
          "a b",
          "A_c",
          "a.d",
          "[x",
          "Mid",
          "mid0",
          "_under",
          "9lives",
          "Z",
          "m\x80",
          "m\xBB",
          "M\x85",
          "m\xBC",
          "m\x8A"
          "a"}},
        {true,
         {"\x82\xA0\x82\xA2", "\x82\xA0", "abc", "ABD", "\x83\x41", "\x82\xA4x", "X\x82\xA0",
          "\x88\x9F", "zz", "Ab\x82\xA0", "\x82\xA2", "mid"}},
    };
    for (const SortedListRow& row : rows) {
        SCOPED_TRACE(row.twoByte ? "two-byte script" : "one-byte script");
        kzplat::SetTwoByteScript(row.twoByte);
        gTwoByteText = row.twoByte;
        {
            kztest::TopResourceFile file;
            file.Add(kMethodListType, 0, MethodRecords(row.names, 700));
            Handle list = LoadApplicationMethodList();
            ASSERT_NE(nullptr, list);
            const int32_t count = int32_t(GetHandleSize(list) / kApplicationMethodRecordSize);
            ASSERT_EQ(int32_t(row.names.size()), count);
            auto record = [&](int32_t i) {
                return reinterpret_cast<const uint8_t*>(*list) + i * kApplicationMethodRecordSize;
            };
            for (int32_t i = 0; i + 1 < count; ++i)
                EXPECT_NE(kCompareGreater, CompareNameStrings(record(i), record(i + 1)))
                    << kztest::PascalText(record(i)) << " before "
                    << kztest::PascalText(record(i + 1));
            for (size_t n = 0; n < row.names.size(); ++n) {
                std::string upper = row.names[n];
                for (char& c : upper)
                    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
                for (const std::string& spelled : {row.names[n], upper}) {
                    // Another case is the same name where the script's comparison says so.
                    if (CompareNameStrings(PStr(spelled), PStr(row.names[n])) != kCompareEqual)
                        continue;
                    int16_t lines = -1;
                    int16_t id = -1;
                    FindApplicationMethod(list, PStr(spelled), &lines, &id);
                    EXPECT_EQ(700 + int(n), id) << spelled;
                }
            }
            DisposeApplicationMethodList(list);
        }
        gTwoByteText = false;
        kzplat::SetTwoByteScript(false);
    }
}

// A routine table that records which entries are read.
class RecordingTables final : public ILanguagePluginTables {
public:
    int16_t CountPlugins() override { return 1; }
    bool GetPlugin(int16_t plugin, PluginTableEntry* out) override {
        if (plugin != 1) return false;
        *out = PluginTableEntry{12000, -1, 1};
        return true;
    }
    int16_t CountRoutines() override { return 3; }
    bool GetRoutine(int16_t routine, Str255 name, int16_t* plugin) override {
        read.insert(routine);
        const char* names[] = {"One", "Two", "Three"};
        if (routine < 1 || routine > 3) return false; // a real table would read past its end
        kztest::SetPascal(name, names[routine - 1]);
        *plugin = 1;
        return true;
    }
    std::set<int16_t> read;
};

TEST_F(MethodLookupTest, AnEncodedIndexPastTheTableReadsNoEntry) {
    RecordingTables tables;
    SetLanguagePluginTables(&tables);
    struct Row {
        int16_t index;
        int16_t routine;
    };
    for (Row row :
         {Row{0, 1}, Row{1, 2}, Row{2, 3}, Row{3, 0}, Row{100, 0}, Row{-1, 0}, Row{-5000, 0}}) {
        PStr name("");
        name.buf[0] = 5;
        name.buf[1] = 2;
        Store16BE(name.buf + 2, 12000);
        Store16BE(name.buf + 4, static_cast<uint16_t>(row.index));
        EXPECT_EQ(row.routine, ResolveExternalRoutine(name, false)) << row.index;
    }
    for (int16_t routine : tables.read)
        EXPECT_TRUE(routine >= 1 && routine <= 3) << "entry " << routine << " was read";
    SetLanguagePluginTables(nullptr);
}

} // namespace
