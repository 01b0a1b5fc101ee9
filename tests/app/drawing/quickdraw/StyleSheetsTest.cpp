// The style-sheet table: loading from the structure (the file beside it, the older layout, the
// default), lookups by id, the switch for built-in forms, and tables whose count word lies.
#include "drawing/quickdraw/StyleSheets.h"

#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/Fonts.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>

#include "Bytes.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/StructureServices.h"
#include "shell/globals/AppGlobals.h"
#include "shell/globals/AppState.h"
#include "storage/Tables.h"
#include "toolbox/system/SystemVersion.h"

namespace {

using kztest::Bytes;

constexpr int16_t kMonaco = 4; // the stand-in's font table

struct Choice {
    std::string font; // empty: no name
    uint8_t code = 0; // a length byte with the top bit set instead of a name
    uint8_t size = 0;
    uint8_t face = 0;
    int16_t number = 0;
};

void Put16(Bytes& b, size_t at, int16_t v) {
    b[at] = static_cast<uint8_t>(uint16_t(v) >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}

// A 68-byte font choice, written from the layout.
Bytes VariantBytes(const Choice& c) {
    Bytes v(68, 0);
    if (c.code) {
        v[0] = c.code;
        for (size_t i = 0; i < c.font.size(); ++i)
            v[1 + i] = static_cast<uint8_t>(c.font[i]);
    } else {
        v[0] = static_cast<uint8_t>(c.font.size());
        std::memcpy(&v[1], c.font.data(), c.font.size());
    }
    Put16(v, 64, c.number);
    v[66] = c.size;
    v[67] = c.face;
    return v;
}

// A 376-byte entry: name, id, variant count 5, five choices (slot 3 and slot 0 as given, the
// others plain).
Bytes Entry(const std::string& name, int16_t id, const Choice& slot3, const Choice& slot0 = {}) {
    Bytes e(36, 0);
    e[0] = static_cast<uint8_t>(name.size());
    std::memcpy(&e[1], name.data(), name.size());
    Put16(e, 32, id);
    Put16(e, 34, 5);
    for (int slot = 0; slot < 5; ++slot) {
        const Bytes v = VariantBytes(slot == 3 ? slot3 : slot == 0 ? slot0 : Choice{});
        e.insert(e.end(), v.begin(), v.end());
    }
    return e;
}

Bytes Table(int16_t count, int16_t second, std::initializer_list<Bytes> entries) {
    Bytes t(4, 0);
    Put16(t, 0, count);
    Put16(t, 2, second);
    for (const Bytes& e : entries)
        t.insert(t.end(), e.begin(), e.end());
    return t;
}

Bytes HandleBytes(Handle h) {
    if (!h || !*h) return {};
    const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
    return Bytes(p, p + GetHandleSize(h));
}

struct Info {
    int16_t font, size, face;
    bool operator==(const Info&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Info& i) {
    return o << "{" << i.font << ", " << i.size << ", " << i.face << "}";
}

Info Lookup(int16_t id) {
    Info i{-9, -9, -9};
    GetStyleSheetFontInfo(id, &i.font, &i.size, &i.face);
    return i;
}

class StyleSheetsTest : public ::testing::Test {
public:
    void SetUp() override {
        kzplat::SetSystemVersion(0x1049);
        ForgetSystemVersion();
        ResetStyleSheets();
        const std::string app = folder.Path("application.rsrc");
        ASSERT_EQ(kzplat::CreateResFileAtPath(app.c_str()), noErr);
        fAppRef = kzplat::OpenResFileAtPath(app.c_str(), fsRdWrPerm);
        ASSERT_GT(fAppRef, 0);
        fSavedAppRef = AppState().applicationResFileRef;
        AppState().applicationResFileRef = fAppRef;
        fSavedSpec = AppGlobals().structureFileSpec;

        InstallStorageStructureServices();
        CreatePseudoResManager();
        // The file does not exist yet: its FSSpec is made all the same.
        (void)MakeFSSpecFromPath(folder.Colon("structure").c_str(), &fSpec, false);
        AppGlobals().structureFileSpec = fSpec;
        fStructureRef = PseudoCreateResFile(&fSpec, 0x4B7A3036, 0x42415335);
        ASSERT_GT(fStructureRef, 0) << gPseudoLastError;
    }
    void TearDown() override {
        ResetStyleSheets();
        if (PseudoFindResFile(fStructureRef)) PseudoCloseResFile(fStructureRef, false);
        RemoveStorageStructureServices();
        ResetPseudoResources();
        AppState().applicationResFileRef = fSavedAppRef;
        AppGlobals().structureFileSpec = fSavedSpec;
        CloseResFile(fAppRef);
        kzplat::SetSystemVersion(0x1049);
        ForgetSystemVersion();
    }
    void AddStructure(ResType type, const Bytes& bytes) {
        Handle h = kztest::NewHandleWith(bytes);
        PseudoAddResource(h, type, kStyleSheetTableId);
        ASSERT_EQ(gPseudoLastError, noErr);
        ASSERT_EQ(WriteStructureResource(h, true), noErr);
    }
    void AddApplication(ResType type, int16_t id, const Bytes& bytes) {
        const int16_t current = CurResFile();
        UseResFile(fAppRef);
        AddResource(kztest::NewHandleWith(bytes), type, id, kztest::PStr(""));
        ASSERT_EQ(ResError(), noErr);
        UseResFile(current);
    }
    // The structure's 'Stlx' 128 as the file holds it: the structure closed and opened again.
    Bytes StoredTable() {
        ResetStyleSheets();
        PseudoCloseResFile(fStructureRef, true);
        fStructureRef = PseudoOpenResFile(&fSpec, false);
        EXPECT_GT(fStructureRef, 0);
        return HandleBytes(PseudoGetResource(kStyleSheetTableType, kStyleSheetTableId, true));
    }

    kztest::TempFolder folder{"styles"};
    FSSpec fSpec{};
    FSSpec fSavedSpec{};
    int16_t fAppRef = 0;
    int16_t fSavedAppRef = -1;
    int16_t fStructureRef = 0;
};

TEST_F(StyleSheetsTest, TheStructuresTableAnswersBySlotInUse) {
    const Bytes table = Table(3, 7,
                              {Entry("Body", 7, {"Monaco", 0, 10, 1}, {"Monaco", 0, 18, 2}),
                               Entry("Title", 9, {"", 0xFE, 24, 4}, {"", 0xFD, 14, 0}),
                               Entry("Body again", 7, {"Nothing known", 0, 11, 5})});
    AddStructure(kStyleSheetTableType, table);
    struct Case {
        int32_t version;
        int16_t id;
        Info info;
    } cases[] = {
        // Two entries of id 7: the later one wins; an unknown name resolves to 0.
        {0x1049, 7, {0, 11, 5}},
        {0x1049, 9, {0, 24, 4}}, // 0xFE: the system font
        {0x1049, 8, {1, 0, 0}},  // unknown id
        {0x1049, -1, {1, 0, 0}},
        {0x0922, 9, {1, 14, 0}}, // classic: slot 0, 0xFD the application font
        {0x0922, 7, {0, 0, 0}},  // the third entry's slot 0 names nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        kzplat::SetSystemVersion(c.version);
        ForgetSystemVersion();
        ResetStyleSheets();
        EXPECT_EQ(Lookup(c.id), c.info);
    }
    // The table in memory: slot 3 resolved, the second header word 376, the rest as stored.
    kzplat::SetSystemVersion(0x1049);
    ForgetSystemVersion();
    ResetStyleSheets();
    (void)Lookup(7);
    Bytes expected = table;
    Put16(expected, 2, 376);
    Put16(expected, 4 + 36 + 3 * 68 + 64, kMonaco);
    // Slot 0 was resolved by the classic loads above, in the same resource in memory.
    Put16(expected, 4 + 36 + 64, kMonaco);
    Put16(expected, 4 + 376 + 36 + 64, 1);
    EXPECT_EQ(HandleBytes(GetStyleSheetTable()), expected);
}

TEST_F(StyleSheetsTest, CodedNamesNeverAskTheFontManager) {
    // The code byte is followed by a font's name: were it read as a length, "Monaco" would be
    // looked up.
    AddStructure(
        kStyleSheetTableType,
        Table(2, 376, {Entry("A", 1, {"Monaco", 0xFE, 9}), Entry("B", 2, {"Monaco", 0xFD, 9})}));
    EXPECT_EQ(Lookup(1).font, 0);
    EXPECT_EQ(Lookup(2).font, 1);
}

TEST_F(StyleSheetsTest, IdMinusOneForgetsTheCachedLookup) {
    AddStructure(kStyleSheetTableType,
                 Table(2, 376, {Entry("A", 7, {"", 0xFE, 10}), Entry("B", 8, {"", 0xFE, 20})}));
    EXPECT_EQ(Lookup(8).size, 20);
    // The ids change under the cache: id 8 still answers the cached entry until -1.
    uint8_t* p = reinterpret_cast<uint8_t*>(*GetStyleSheetTable());
    p[4 + 32 + 1] = 8;
    p[4 + 376 + 32 + 1] = 9;
    EXPECT_EQ(Lookup(8).size, 20);
    EXPECT_EQ(Lookup(-1), (Info{1, 0, 0}));
    EXPECT_EQ(Lookup(8).size, 10);
}

TEST_F(StyleSheetsTest, AnOldTableConvertsAndIsStored) {
    // Three 238-byte entries: name, id, old slots 0, 1, 2.
    Bytes old(4, 0);
    Put16(old, 0, 3);
    Put16(old, 2, 42);
    for (int16_t i = 0; i < 3; ++i) {
        Bytes e(34, 0);
        e[0] = 1;
        e[1] = static_cast<uint8_t>('a' + i);
        Put16(e, 32, static_cast<int16_t>(10 + i));
        for (uint8_t slot = 0; slot < 3; ++slot) {
            const Bytes v = VariantBytes({"", 0xFE, static_cast<uint8_t>(10 * (i + 1) + slot),
                                          static_cast<uint8_t>(slot), int16_t(-5)});
            e.insert(e.end(), v.begin(), v.end());
        }
        old.insert(old.end(), e.begin(), e.end());
    }
    ASSERT_EQ(old.size(), 4u + 3 * 238);
    AddStructure(kOldStyleSheetTableType, old);

    // Expected, from the layout: slot 3 = old 0, slot 4 = old 2, the font numbers as they were
    // stored (resolution happens in memory after the table is written).
    Bytes expected(4, 0);
    Put16(expected, 0, 3);
    Put16(expected, 2, 42);
    for (int16_t i = 0; i < 3; ++i) {
        const size_t at = 4 + size_t(i) * 238;
        Bytes e(old.begin() + long(at), old.begin() + long(at) + 34);
        e.push_back(0);
        e.push_back(5);
        for (int slot : {0, 1, 2, 0, 2})
            e.insert(e.end(), old.begin() + long(at + 34 + size_t(slot) * 68),
                     old.begin() + long(at + 34 + size_t(slot + 1) * 68));
        expected.insert(expected.end(), e.begin(), e.end());
    }
    EXPECT_EQ(Lookup(11), (Info{0, 20, 0})); // slot 3 = old slot 0 of the second entry
    EXPECT_EQ(StoredTable(), expected);
}

TEST(StyleSheetConversion, TheLayoutsAreToldApartBySize) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool isNew;
        bool converts;
    } cases[] = {
        {"empty", Table(0, 1, {}), true, true},
        {"one new entry", Table(1, 376, {Entry("A", 1, {})}), true, true},
        {"one old entry", Bytes(4 + 238, 0), false, true},
        {"fits neither", Bytes(4 + 100, 0), false, false},
        {"shorter than a header", Bytes(3, 0), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Handle h = kztest::NewHandleWith(c.bytes);
        EXPECT_EQ(IsNewStyleSheetTable(h), c.isNew);
        Handle converted = ConvertOldStyleSheetTable(h);
        EXPECT_EQ(converted != nullptr, c.converts);
        if (c.isNew) {
            EXPECT_EQ(converted, h);
        }
        if (converted && converted != h) DisposeHandle(converted);
        DisposeHandle(h);
    }
    EXPECT_EQ(ConvertOldStyleSheetTable(nullptr), nullptr);
}

// With no 'Stlx', no 'Styl' and no whole 'Styl' 803 the structure gets an empty table marked 1.
void ExpectEmptyDefaultStored(StyleSheetsTest& t) {
    EXPECT_EQ(Lookup(0), (Info{1, 0, 0}));
    EXPECT_EQ(HandleBytes(GetStyleSheetTable()), Table(0, 376, {}));
    EXPECT_EQ(t.StoredTable(), Table(0, 1, {}));
}

TEST_F(StyleSheetsTest, WithoutAnyTableAnEmptyDefaultIsStored) {
    ExpectEmptyDefaultStored(*this);
}

TEST_F(StyleSheetsTest, ADefaultEntryOneByteShortCountsAsMissing) {
    Bytes entry = Entry("Default", 0, {"Monaco", 0, 12});
    entry.resize(375);
    AddApplication(kOldStyleSheetTableType, kDefaultStyleSheetId, entry);
    ExpectEmptyDefaultStored(*this);
}

TEST_F(StyleSheetsTest, TheApplicationsDefaultEntryIsResolvedAndStored) {
    const Bytes entry = Entry("Default", 0, {"Monaco", 0, 12, 1});
    AddApplication(kOldStyleSheetTableType, kDefaultStyleSheetId, entry);
    EXPECT_EQ(Lookup(0), (Info{kMonaco, 12, 1}));
    Bytes resolved = entry;
    Put16(resolved, 36 + 3 * 68 + 64, kMonaco);
    EXPECT_EQ(StoredTable(), Table(1, 1, {resolved}));
}

TEST_F(StyleSheetsTest, TheApplicationsOwnDefaultIsOneWholeEntry) {
    // The built resource file of the application.
    const int16_t app = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
    ASSERT_GT(app, 0);
    AppState().applicationResFileRef = app;
    const Info info = Lookup(0);
    EXPECT_GT(info.size, 0);
    EXPECT_EQ(StyleSheetEntryCount(GetStyleSheetTable()), 1);
    ResetStyleSheets();
    AppState().applicationResFileRef = fAppRef;
    CloseResFile(app);
}

TEST_F(StyleSheetsTest, TheFileBesideTheStructureReplacesItsTable) {
    AddStructure(kStyleSheetTableType, Table(1, 376, {Entry("Old", 7, {"", 0xFE, 10})}));
    const Bytes imported = Table(1, 376, {Entry("New", 7, {"Monaco", 0, 24, 2})});
    const std::string path = folder.Path(kStyleSheetFileName);
    ASSERT_EQ(kzplat::CreateResFileAtPath(path.c_str()), noErr);
    const int16_t file = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
    ASSERT_GT(file, 0);
    AddResource(kztest::NewHandleWith(imported), kStyleSheetTableType, kStyleSheetTableId,
                kztest::PStr(""));
    CloseResFile(file);

    EXPECT_EQ(Lookup(7), (Info{kMonaco, 24, 2}));
    EXPECT_EQ(StoredTable(), imported);
}

TEST_F(StyleSheetsTest, AFormsTableIsSwitchedInAndRestored) {
    AddStructure(kStyleSheetTableType, Table(1, 376, {Entry("Mine", 7, {"", 0xFE, 10})}));
    AddApplication(kStyleSheetTableType, 3000, Table(1, 376, {Entry("Form", 7, {"", 0xFD, 30})}));
    // Only a 'Stl#' for 6000: on Mac OS X the one of id + 1, in the older layout.
    Bytes old = Table(1, 0, {});
    Bytes oldEntry(34 + 3 * 68, 0);
    Put16(oldEntry, 32, 7);
    oldEntry[34 + 66] = 40;
    old.insert(old.end(), oldEntry.begin(), oldEntry.end());
    AddApplication(kStyleSheetListType, 6001, old);

    EXPECT_EQ(Lookup(7).size, 10);
    Handle mine = SwitchStyleSheetTable(3000);
    EXPECT_EQ(Lookup(7), (Info{1, 30, 0}));
    RestoreStyleSheetTable(mine);
    EXPECT_EQ(Lookup(7).size, 10);
    mine = SwitchStyleSheetTable(6000);
    EXPECT_EQ(Lookup(7).size, 40); // slot 3 = old slot 0
    RestoreStyleSheetTable(mine);
    EXPECT_EQ(Lookup(7).size, 10);
}

TEST_F(StyleSheetsTest, CraftedCountsReadOnlyTheBlock) {
    struct Case {
        const char* what;
        int16_t count;
        size_t cut; // bytes taken off the end
        Info id7, id9;
    } cases[] = {
        {"claims five, holds two", 5, 0, {0, 10, 0}, {1, 20, 0}},
        {"claims two, holds one and a half", 2, 376 / 2, {0, 10, 0}, {1, 0, 0}},
        {"negative", -1, 0, {1, 0, 0}, {1, 0, 0}},
        {"negative, all bits", int16_t(0x8000), 0, {1, 0, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetStyleSheets();
        Bytes table =
            Table(c.count, 376, {Entry("A", 7, {"", 0xFE, 10}), Entry("B", 9, {"", 0xFD, 20})});
        table.resize(table.size() - c.cut);
        AddStructure(kStyleSheetTableType, table);
        EXPECT_EQ(Lookup(7), c.id7);
        EXPECT_EQ(Lookup(9), c.id9);
        // Nothing is written back: not the count, not a default in its place.
        Bytes expected = table;
        EXPECT_EQ(StoredTable(), expected);
    }
}

TEST(CountedHandles, GrowAddsElementsAndKeepsTheLockState) {
    Handle h = NewCountedHandle(376);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(HandleBytes(h), (Bytes{0, 0, 0x01, 0x78}));
    HLock(h);
    ASSERT_TRUE(AddCountedElement(h));
    EXPECT_TRUE(HGetState(h) & 0x80);
    ASSERT_TRUE(GrowCountedHandle(h, 2));
    EXPECT_EQ(GetHandleSize(h), 4 + 3 * 376);
    EXPECT_EQ(StyleSheetEntryCount(h), 3);
    DisposeHandle(h);
}

TEST(StyleSheetLineHeight, TheCurrentPortKeepsItsTextSettings) {
    ResetStyleSheets();
    GrafPtr before = nullptr;
    GetPort(&before);
    TextFont(kMonaco);
    TextSize(17);
    TextFace(bold);
    // No structure: the unknown answers, font 1 at size 0.
    EXPECT_GT(GetStyleSheetLineHeight(5), 0);
    GrafPtr after = nullptr;
    GetPort(&after);
    EXPECT_EQ(after, before);
    CGrafPtr port = reinterpret_cast<CGrafPtr>(after);
    EXPECT_EQ(GetPortTextFont(port), kMonaco);
    EXPECT_EQ(GetPortTextSize(port), 17);
    EXPECT_EQ(GetPortTextFace(port), bold);
    ResetStyleSheets();
}

} // namespace
