// The tips of an open structure: a tip table entry that is a string reference answers that
// reference; any other entry, or none, gives way to the tip's 'HEKz' text; a tip the structure
// lacks gives way to the application's string list item.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <cstring>
#include <string>
#include <vector>

#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "TempFolder.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/StructureServices.h"
#include "shell/windows/HelpTips.h"

namespace {

constexpr OSType kCreator = 0x4B7A3036;       // 'Kz06'
constexpr OSType kStructureKind = 0x42415335; // 'BAS5'
constexpr ResType kTipTable = 0x4C694865;     // 'LiHe'
constexpr ResType kTipText = 0x48454B7A;      // 'HEKz'

std::string Str(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// One 18-byte entry: the text in 16 bytes with its length byte, the id big-endian.
void AddEntry(std::vector<uint8_t>& table, const char* text, int16_t id) {
    uint8_t entry[18] = {0};
    entry[0] = uint8_t(std::strlen(text));
    std::memcpy(entry + 1, text, entry[0]);
    entry[16] = uint8_t(uint16_t(id) >> 8);
    entry[17] = uint8_t(id);
    table.insert(table.end(), entry, entry + 18);
}

void AddText(int16_t id, const char* text) {
    const size_t n = std::strlen(text);
    Handle h = NewHandle(Size(n + 1));
    (*h)[0] = char(n);
    std::memcpy(*h + 1, text, n);
    PseudoAddResource(h, kTipText, id);
}

class HelpTipsTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        InstallStorageStructureServices();
        CreatePseudoResManager();
        FSSpec spec;
        (void)MakeFSSpecFromPath(folder.Colon("structure").c_str(), &spec, false);
        ref = PseudoCreateResFile(&spec, kCreator, kStructureKind);
        ASSERT_GT(ref, 0);
        std::vector<uint8_t> table;
        AddEntry(table, ":145,1", 1); // a string reference
        AddEntry(table, "plain", 2);  // not a reference: the 'HEKz' text answers
        Handle h = NewHandle(Size(table.size()));
        std::memcpy(*h, table.data(), table.size());
        PseudoAddResource(h, kTipTable, 0);
        AddText(2, "Two's own text");
        AddText(3, "Three");
        AddText(5, ":12000,-3x");
        ASSERT_TRUE(PseudoUpdateResFile(ref));
        SetPseudoStructureFile(PseudoFindResFile(ref));
    }
    void TearDown() override {
        SetPseudoStructureFile(nullptr);
        if (PseudoFindResFile(ref)) PseudoCloseResFile(ref, false);
        RemoveStorageStructureServices();
        ShellTest::TearDown();
    }
    kztest::TempFolder folder{"tips"};
    int16_t ref = 0;
};

TEST_F(HelpTipsTest, TheStructuresTipTableAndTipTextsAnswerByTipId) {
    struct Case {
        int16_t id;
        int16_t list;
        int16_t item;
        int32_t room;
        bool found;
        const char* text;
    };
    const Case cases[] = {
        {1, 0, 0, 256, true, ":145,1"},         // the table's string reference
        {2, 0, 0, 256, true, "Two's own text"}, // a plain entry: the tip text
        {3, 0, 0, 256, true, "Three"},          // no entry: the tip text
        {3, 0, 0, 4, true, "Thr"},              // clipped
        {4, 0, 0, 256, false, ""},              // neither
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Str255 out;
        std::memset(out, 0xEE, sizeof out);
        EXPECT_EQ(GetTipTextForObject(c.id, c.list, c.item, out, c.room), c.found);
        EXPECT_EQ(Str(out), c.text);
    }
}

// The design tips' reference lookup: only with the manager, and only for a text that is a
// string reference, from the table or from the tip text.
TEST_F(HelpTipsTest, TheDesignTipsAnswerATipsStringReference) {
    struct Case {
        int16_t id;
        bool found;
        int16_t list, item;
    };
    const Case cases[] = {
        {1, true, 145, 1}, {2, false, 0, 0},     {3, false, 0, 0},
        {4, false, 0, 0},  {5, true, 12000, -3}, {0, false, 0, 0},
    };
    DeleteDesignTipsManager();
    int16_t list = 9, item = 9;
    EXPECT_FALSE(FindDesignTipReference(1, &list, &item));
    EXPECT_EQ(list, 0);
    EXPECT_EQ(item, 0);
    CreateDesignTipsManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        list = 9;
        item = 9;
        EXPECT_EQ(FindDesignTipReference(c.id, &list, &item), c.found);
        EXPECT_EQ(list, c.list);
        EXPECT_EQ(item, c.item);
    }
    DeleteDesignTipsManager();
}

} // namespace
