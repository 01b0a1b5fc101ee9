/*
 * Tests the keyboard mapping file from both sides: settings are saved and read back as packed
 * records, and hand-written XML is read to see which fields, defaults and forced dialect result.
 * The fixture builds an application folder with an extensions folder beside it and installs the
 * folder services, through which reads and saves find the file. Small wrappers turn the
 * block-based engine calls into plain values, so a test can compare a whole record after its
 * memory is gone. The closing tests make single steps of a save fail and check what remains on
 * disk.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include "FailEachStep.h"
#include "IntlTestSupport.h"
#include "TempFolder.h"
#include "ToolboxText.h"
#include "dbfiles/SpecialFolders.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/CharsetTables.h"
#include "toolbox/system/KeyboardMappingFile.h"
#include "toolbox/system/VFile.h"
#include "toolbox/system/VFolder.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "toolbox/system/VKeyboardManager.h"
#include "toolbox/system/VXmlPrefsFile.h"

namespace {

using kztest::Ascii;

namespace fs = std::filesystem;

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary, so the file is closed at the end of the statement and can be read at
// once. Earlier content is replaced; the folder must exist.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::u16string LoadName(const uint8_t* p) {
    std::u16string s;
    // The bound stops the loop for a name without a terminating zero, so it cannot run into the
    // fields behind it.
    for (int32_t i = 0; i < kKeyboardMappingNameUnits; ++i) {
        const char16_t unit = LoadU16Native(p + 2 * i);
        if (!unit) break;
        s += unit;
    }
    return s;
}

struct Entry {
    std::u16string keyboardName;
    int32_t keyboardId;
    int32_t dialectCode;
    std::u16string dialectName;
    int16_t mode;
};

// A keyboard-mapping record read field by field from its byte layout.
struct Record {
    int32_t version = 0;
    int32_t switching = 0;
    int32_t sync = 0;
    int32_t count = 0;
    int32_t entrySize = 0;
    // Kept apart from the count, so that a test can tell a missing entries block from an empty
    // one.
    bool hasEntriesBlock = false;
    std::vector<Entry> entries;
};

// Checks the layout while it reads: the header bytes from 24 on must be zero, and the entries
// block must have exactly the size its count calls for, 3090 bytes for three mappings. The handle
// stays with the caller, and the result holds copies, so it outlives the record.
Record ReadRecord(Handle header) {
    Record r;
    EXPECT_GE(GetHandleSize(header), kKeyboardMappingHeaderSize);
    const auto* h = reinterpret_cast<const uint8_t*>(*header);
    r.version = LoadS32Native(h + 0);
    r.switching = LoadS32Native(h + 4);
    r.sync = LoadS32Native(h + 8);
    r.count = LoadS32Native(h + 12);
    r.entrySize = LoadS32Native(h + 16);
    // The header stores the block as a 32-bit reference, which must be turned back into a handle
    // before use.
    Handle entries = static_cast<Handle>(FromRef32(static_cast<uint32_t>(LoadS32Native(h + 20))));
    for (int32_t i = 24; i < kKeyboardMappingHeaderSize; ++i)
        EXPECT_EQ(h[i], 0) << "header byte " << i;
    r.hasEntriesBlock = entries != nullptr;
    if (!entries) return r;
    EXPECT_EQ(GetHandleSize(entries), r.count * 1030);
    const auto* base = reinterpret_cast<const uint8_t*>(*entries);
    for (int32_t i = 0; i < r.count; ++i) {
        const uint8_t* e = base + i * 1030;
        const int16_t mode = LoadS16Native(e + 1028);
        r.entries.push_back(
            {LoadName(e), LoadS32Native(e + 510), LoadS32Native(e + 514), LoadName(e + 518), mode});
    }
    return r;
}

// Sends the handle through the engine call that gives records back. It checks nothing itself, so
// tests can also pass null, stale or foreign handles.
void Dispose(Handle record) {
    EngineBlock block;
    std::memset(&block, 0, sizeof block);
    block.fHandle = reinterpret_cast<PA_Handle>(record);
    DisposeKeyboardMappingRecord(&block);
}

Record ReadFile() {
    Handle record = ReadKeyboardMappingFile();
    EXPECT_NE(record, nullptr);
    // A null record fails the test and yields version 0, which differs from the -1 of an unread
    // file.
    if (!record) return {};
    Record r = ReadRecord(record);
    Dispose(record);
    return r;
}

// Passes the address of the settings in the block's handle field and returns the error, 0 for
// success. The object stays with the caller, so tests may keep it on the stack.
int16_t Save(VKeyboardSettingsV2* settings) {
    EngineBlock block;
    std::memset(&block, 0, sizeof block);
    block.fHandle = reinterpret_cast<PA_Handle>(settings);
    SaveKeyboardSettingsFile(&block);
    return block.fError;
}

std::string KeyboardElement(const std::string& code, const std::string& name,
                            const std::string& mode, const std::string& id,
                            const std::string& keyboard) {
    // The texts go in unescaped, which lets a test place an entity reference such as &secret;
    // inside a field. Characters that XML reserves must be escaped by the caller.
    return "<Keyboard><DialectCode>" + code + "</DialectCode><DialectName>" + name +
           "</DialectName><MappingMode>" + mode + "</MappingMode><KeyboardID>" + id +
           "</KeyboardID><KeyboardName>" + keyboard + "</KeyboardName></Keyboard>";
}

std::string Document(const std::string& inside) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KeyboardMapping>" + inside +
           "</KeyboardMapping>\n";
}

// An application in a fresh temporary folder, with its extensions folder beside it, and the
// language services up as at start-up.
class KeyboardMappingFile : public ::testing::Test {
protected:
    void SetUp() override {
        // Resolves links in the temporary path, so that paths built from fRoot name the real
        // folders.
        fRoot = fs::canonical(fTemp.Path());
        fs::create_directories(fRoot / "App");
        fs::create_directories(fRoot / kExtensionsFolderName);
        WriteBytes(fRoot / "App" / "Kz", "x");
        kzplat::SetApplicationFile((fRoot / "App" / "Kz").c_str());
        InstallFolderServices();
        CreateIntlManagerRoot(kLanguageNotSet);
    }
    // A test may already have removed the folder services, in which case they are removed a second
    // time here.
    void TearDown() override {
        DisposeIntlManagerRoot();
        RemoveFolderServices();
    }

    fs::path MappingPath() const { return fRoot / kExtensionsFolderName / "KeyboardMapping.xml"; }

    // The environment is declared first and so is destroyed last, after the temporary folder is
    // gone.
    kzintl::IntlEnvironment fEnv;
    kztest::TempFolder fTemp{"kz-kbdmap"};
    fs::path fRoot;
};

// Version -1 marks a record for which no file was read. Switching is then on, sync is -1 and the
// entry size is still filled in. Reading must not create the file.
TEST_F(KeyboardMappingFile, AMissingFileGivesAnUnreadRecordWithoutEntries) {
    const Record r = ReadFile();
    EXPECT_EQ(r.version, -1);
    EXPECT_EQ(r.switching, 1);
    EXPECT_EQ(r.sync, -1);
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.entrySize, 1030);
    EXPECT_FALSE(r.hasEntriesBlock);
    EXPECT_FALSE(fs::exists(MappingPath()));

    // Without an extensions folder there is nothing to read and nothing is written.
    fs::remove_all(fRoot / kExtensionsFolderName);
    EXPECT_EQ(ReadFile().version, -1);
    VKeyboardManager manager;
    manager.MakeDefaultSettings(false);
    // The save fails instead of creating the missing folder.
    EXPECT_NE(Save(manager.GetSettings()), 0);
    EXPECT_FALSE(fs::exists(fRoot / kExtensionsFolderName));
}

// The file is found only through the folder services that the database files install.
TEST_F(KeyboardMappingFile, WithoutFolderServicesThereIsNoFile) {
    WriteBytes(MappingPath(), Document("<ForceDialect>1036</ForceDialect><Version>2</Version>"));
    // These two checks prove that the file is good, so the failures further down come from the
    // removed services alone.
    ASSERT_EQ(GetForcedDialect(), 1036);
    ASSERT_EQ(ReadFile().version, 2);
    RemoveFolderServices();
    EXPECT_EQ(GetForcedDialect(), kLanguageNotSet);
    EXPECT_EQ(ReadFile().version, -1);
    VKeyboardManager manager;
    manager.MakeDefaultSettings(false);
    const std::string before = ReadBytes(MappingPath());
    EXPECT_NE(Save(manager.GetSettings()), 0);
    EXPECT_EQ(ReadBytes(MappingPath()), before);
}

TEST_F(KeyboardMappingFile, TheBuiltInSettingsAreWrittenAsTheGoldenFile) {
    VKeyboardManager manager;
    manager.MakeDefaultSettings(false);
    ASSERT_EQ(Save(manager.GetSettings()), 0);
    const std::string golden = ReadBytes(fs::path(KZ_KEYBOARD_MAPPING_FIXTURES) / "FirstStart.xml");
    // A missing golden file would read as an empty string and match a mapping file that was never
    // written, so it is ruled out first.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(ReadBytes(MappingPath()), golden);

    const Record r = ReadFile();
    EXPECT_EQ(r.version, 2);
    EXPECT_EQ(r.switching, 1);
    EXPECT_EQ(r.sync, -1);
    ASSERT_EQ(r.count, kDefaultKeyboardRowCount);
    for (int32_t i = 0; i < kDefaultKeyboardRowCount; ++i) {
        const DefaultKeyboardRow& row = kDefaultKeyboardTable[i];
        const Entry& e = r.entries[static_cast<size_t>(i)];
        const std::string keyboard(e.keyboardName.begin(), e.keyboardName.end());
        const std::string dialect(e.dialectName.begin(), e.dialectName.end());
        EXPECT_EQ(keyboard, row.keyboardName) << i;
        EXPECT_EQ(dialect, row.dialectName) << i;
        EXPECT_EQ(e.keyboardId, row.keyboardId) << i;
        EXPECT_EQ(e.dialectCode, row.dialectCode) << i;
        EXPECT_EQ(e.mode, row.mappingMode) << i;
    }
}

TEST_F(KeyboardMappingFile, SettingsRoundTripThroughTheFileAndTheOlderFormat) {
    // The three entries cover the three modes and the awkward texts: letters outside ASCII,
    // characters that XML must escape, and an empty name. The values differ from those of the
    // built-in settings, so a default slipping in would show.
    VKeyboardSettingsV2 settings;
    settings.fVersion = 7;
    settings.fSwitchingEnabled = 0;
    settings.fKeyboardSync = 1;
    const std::u16string accented = u"Fran\u00e7ais \u65e5\u672c";
    VText accentedText;
    for (char16_t c : accented)
        accentedText.AppendUniChar(c);
    settings.fEntries.AddTail(new VKeyboardInfo(accentedText, -31232, 1036,
                                                kztest::Text("DC_FRENCH"), kKeyboardMappingByName));
    settings.fEntries.AddTail(new VKeyboardInfo(kztest::Text("a<b&c"), 19, 4108,
                                                kztest::Text("DC_X"), kKeyboardMappingById));
    settings.fEntries.AddTail(new VKeyboardInfo(kztest::Text(""), 0, 1052, kztest::Text("DC_NONE"),
                                                kKeyboardMappingNone));
    ASSERT_EQ(Save(&settings), 0);

    const Record r = ReadFile();
    EXPECT_EQ(r.version, 7);
    EXPECT_EQ(r.switching, 0);
    EXPECT_EQ(r.sync, 1);
    ASSERT_EQ(r.count, 3);
    EXPECT_EQ(r.entries[0].keyboardName, accented);
    EXPECT_EQ(r.entries[0].keyboardId, -31232);
    EXPECT_EQ(r.entries[0].dialectCode, 1036);
    EXPECT_EQ(r.entries[0].dialectName, u"DC_FRENCH");
    EXPECT_EQ(r.entries[0].mode, kKeyboardMappingByName);
    EXPECT_EQ(r.entries[1].keyboardName, u"a<b&c");
    EXPECT_EQ(r.entries[1].mode, kKeyboardMappingById);
    EXPECT_EQ(r.entries[2].keyboardName, u"");
    EXPECT_EQ(r.entries[2].mode, kKeyboardMappingNone);

    EngineBlock block;
    std::memset(&block, 0, sizeof block);
    // The older format is built from the same file. The call leaves a new settings object in the
    // handle field, and the test has to delete it.
    LoadOldKeyboardSettings(&block);
    VKeyboardSettings* old = VKeyboardSettings::FromLiveAddress(block.fHandle);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->fVersion, 7);
    EXPECT_EQ(old->fSwitchingEnabled, 0);
    ASSERT_EQ(old->fEntries.GetCount(), 3);
    const VKeyboardInfo_old* first = old->fEntries.GetItem(1);
    EXPECT_EQ(first->GetKeyboardName()->GetLength(), static_cast<int32_t>(accented.size()));
    // Characters count from 1: the fifth of the name is the c with cedilla, U+00E7.
    EXPECT_EQ(first->GetKeyboardName()->GetUniChar(5), 0x00E7);
    EXPECT_EQ(Ascii(first->GetDialectName()), "DC_FRENCH");
    EXPECT_EQ(first->GetKeyboardId(), -31232);
    EXPECT_EQ(first->GetDialectCode(), 1036);
    EXPECT_EQ(old->fEntries.GetItem(2)->GetMappingMode(), kKeyboardMappingById);
    delete old;

    // Without a file the older settings carry the unread version and no entry.
    fs::remove(MappingPath());
    // The block still holds the address of the object just deleted; the call must replace it with
    // that of a new one.
    LoadOldKeyboardSettings(&block);
    old = VKeyboardSettings::FromLiveAddress(block.fHandle);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->fVersion, -1);
    EXPECT_EQ(old->fSwitchingEnabled, 1);
    EXPECT_TRUE(old->fEntries.IsEmpty());
    delete old;
}

// Each row's code is used for both the dialect code and the keyboard identifier, so the two fields
// must parse alike. Digits count up to the first other character: "12abc" gives 12, "x" and an
// empty text give 0, and leading blanks are skipped. The long number is cut to 12345678901234,
// which wraps to 1942892530. A mode must match in full apart from letter case, so "ByID" and "By
// IDs" mean none.
TEST_F(KeyboardMappingFile, FieldTextsReadAsTheFileWritesThemInAnyLetterCase) {
    const struct {
        const char* mode;
        const char* code;
        int16_t expectedMode;
        int32_t expectedCode;
    } cases[] = {
        {"By ID", "1036", kKeyboardMappingById, 1036},
        {"by id", "2060", kKeyboardMappingById, 2060},
        {"BY ID", "-12", kKeyboardMappingById, -12},
        {"by name", "12abc", kKeyboardMappingByName, 12},
        {"By Name", "x", kKeyboardMappingByName, 0},
        {"ByID", "", kKeyboardMappingNone, 0},
        // Only the first 14 characters of a number count, and the value wraps to 32 bits.
        {"None", "123456789012345678", kKeyboardMappingNone,
         static_cast<int32_t>(12345678901234LL)},
        {"By IDs", "  7", kKeyboardMappingNone, 7},
    };
    std::string inside = "<Version>2</Version><Mapping>";
    for (const auto& c : cases)
        inside += KeyboardElement(c.code, "N", c.mode, c.code, "K");
    WriteBytes(MappingPath(), Document(inside + "</Mapping>"));

    const Record r = ReadFile();
    // A field that cannot be read takes its fallback value; it does not cost the file a mapping.
    ASSERT_EQ(r.count, static_cast<int32_t>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(r.entries[i].mode, cases[i].expectedMode) << cases[i].mode;
        EXPECT_EQ(r.entries[i].dialectCode, cases[i].expectedCode) << cases[i].code;
        EXPECT_EQ(r.entries[i].keyboardId, cases[i].expectedCode) << cases[i].code;
    }
}

// A name field has 255 units, one of them for the terminating zero. The 300-character name is cut
// to 254, while the name of exactly 254 comes through whole.
TEST_F(KeyboardMappingFile, NamesLongerThanTheRecordHoldsAreCut) {
    const std::string longName(300, 'd');
    const std::string exact(254, 'k');
    WriteBytes(MappingPath(),
               Document("<Version>2</Version><Mapping>" +
                        KeyboardElement("1033", longName, "By Name", "0", exact) + "</Mapping>"));
    const Record r = ReadFile();
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(r.entries[0].dialectName, std::u16string(254, u'd'));
    EXPECT_EQ(r.entries[0].keyboardName, std::u16string(254, u'k'));
}

TEST_F(KeyboardMappingFile, NumbersUnderTheRootKeepTheirDefaultsWhenMissing) {
    WriteBytes(MappingPath(),
               Document("<KeyBoardSync>1</KeyBoardSync><Mapping>" +
                        KeyboardElement("1033", "DC_ENGLISH_US", "By Name", "0", "U.S.") +
                        "</Mapping>"));
    // Each number falls back by itself: the missing version and switching become -1 and 1, while
    // the sync value in the file is kept.
    const Record r = ReadFile();
    EXPECT_EQ(r.version, -1); // the manager then ignores the mappings
    EXPECT_EQ(r.switching, 1);
    EXPECT_EQ(r.sync, 1);
    EXPECT_EQ(r.count, 1);

    // A root of another name holds none of the file's elements.
    WriteBytes(MappingPath(), "<Other><Version>3</Version></Other>");
    const Record other = ReadFile();
    EXPECT_EQ(other.version, -1);
    EXPECT_EQ(other.count, 0);
}

// The old file has more mappings than the built-in table. If surplus ones survived the save, the
// last entry would have code 5109 instead of the table's 1066, and DC_OLD would still be in the
// bytes.
TEST_F(KeyboardMappingFile, ARewriteWithFewerMappingsLeavesOnlyThem) {
    std::string inside = "<Version>1</Version><Mapping>";
    for (int i = 0; i < 110; ++i)
        inside += KeyboardElement(std::to_string(5000 + i), "DC_OLD", "By ID", "1", "Old");
    WriteBytes(MappingPath(), Document(inside + "</Mapping>"));
    ASSERT_EQ(ReadFile().count, 110);

    VKeyboardManager manager;
    manager.MakeDefaultSettings(false);
    ASSERT_EQ(Save(manager.GetSettings()), 0);
    const Record r = ReadFile();
    EXPECT_EQ(r.version, 2);
    ASSERT_EQ(r.count, kDefaultKeyboardRowCount);
    EXPECT_EQ(r.entries.back().dialectCode, 1066);
    const std::string bytes = ReadBytes(MappingPath());
    EXPECT_EQ(bytes.find("DC_OLD"), std::string::npos);
}

TEST_F(KeyboardMappingFile, AMalformedFileIsReportedAndNeverOverwritten) {
    const std::string broken = "<?xml version=\"1.0\"?>\n<KeyboardMapping>\n<Version>2</Vers>\n"
                               "</KeyboardMapping>\n";
    WriteBytes(MappingPath(), broken);

    // The caller owns the returned folder. It is deleted once the file object has been built from
    // it.
    VFolder* folder = GetFolderOfKind(kFolderKindExtensions, false);
    ASSERT_NE(folder, nullptr);
    VFile file(*folder, kztest::Text("KeyboardMapping.xml"), kKeyboardMappingFileKind, 0, 0);
    delete folder;
    VXmlPrefsFile prefs(&file, nullptr);
    ASSERT_FALSE(prefs.Load());
    ASSERT_NE(prefs.GetLastError(), nullptr);
    const std::string message = Ascii(prefs.GetLastError());
    // The whole message must match: some text first, then the position. The column is left open.
    EXPECT_TRUE(std::regex_match(message, std::regex(".+ \\[line: 3, column: [0-9]+\\]")))
        << message;

    const Record r = ReadFile();
    EXPECT_EQ(r.version, -1);
    EXPECT_EQ(r.count, 0);
    VKeyboardManager manager;
    manager.MakeDefaultSettings(false);
    // The save gives its own error for a file it cannot parse and leaves the bytes as they were,
    // so hand-made changes with a typing error are not lost.
    EXPECT_EQ(Save(manager.GetSettings()), kErrKeyboardMappingUnreadable);
    EXPECT_EQ(ReadBytes(MappingPath()), broken);
}

// The text of an element with everything below it, entity expansions included.
std::string TextContent(const xercesc::DOMNode* node) {
    std::string out;
    if (!node) return out;
    if (const XMLCh* units = node->getTextContent())
        for (const XMLCh* u = units; *u; ++u)
            out += static_cast<char>(*u);
    return out;
}

// Looks at direct children and returns the first whose name matches exactly, letter case included.
// A null parent gives null.
const xercesc::DOMNode* ChildNamed(const xercesc::DOMNode* parent, const std::string& name) {
    for (const xercesc::DOMNode* c = parent ? parent->getFirstChild() : nullptr; c;
         c = c->getNextSibling()) {
        std::string n;
        for (const XMLCh* u = c->getNodeName(); u && *u; ++u)
            n += static_cast<char>(*u);
        if (n == name) return c;
    }
    return nullptr;
}

TEST_F(KeyboardMappingFile, ExternalEntitiesReadNoOtherFile) {
    const fs::path secret = fRoot / "secret.txt";
    const fs::path broken = fRoot / "broken.txt";
    WriteBytes(secret, "1036");
    WriteBytes(broken, "<unclosed>");
    // Declares an external entity in the document's internal subset, so that a reference to it in
    // the body would pull in the given file.
    auto doctype = [](const std::string& entity, const fs::path& file) {
        return "<?xml version=\"1.0\"?>\n<!DOCTYPE KeyboardMapping [\n<!ENTITY " + entity +
               " SYSTEM \"file://" + file.string() + "\">\n]>\n";
    };
    // Were the entity read, its broken text would stop the forced dialect's parse.
    WriteBytes(MappingPath(), doctype("broken", broken) +
                                  "<KeyboardMapping><ForceDialect>2055&broken;</ForceDialect>"
                                  "</KeyboardMapping>\n");
    // The digits before the reference still count.
    EXPECT_EQ(GetForcedDialect(), 2055);

    // Were it read, "1036" would be the text below Secret and the dialect name.
    WriteBytes(MappingPath(), doctype("secret", secret) +
                                  "<KeyboardMapping><Version>2</Version><Secret>&secret;</Secret>"
                                  "<Mapping>" +
                                  KeyboardElement("1033", "&secret;", "By Name", "0", "U.S.") +
                                  "</Mapping></KeyboardMapping>\n");
    const Record r = ReadFile();
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(r.version, 2);
    // The mapping's own code is 1033, so 1036 could appear here just by way of the secret file.
    EXPECT_EQ(r.entries[0].dialectName.find(u"1036"), std::u16string::npos);
    // The document as the mapping file's reader holds it.
    VFile file(kztest::Text(kztest::ColonPathOf(MappingPath().string())), 0, 0, 0);
    VXmlPrefsFile prefs(&file, nullptr);
    ASSERT_TRUE(prefs.Load());
    ASSERT_NE(prefs.GetDocument(), nullptr);
    const xercesc::DOMElement* root = prefs.GetDocument()->getDocumentElement();
    EXPECT_EQ(TextContent(ChildNamed(root, "Secret")), "");
    // The text of Mapping includes that of the elements below it, so this covers the dialect name
    // as well.
    EXPECT_EQ(TextContent(ChildNamed(root, "Mapping")).find("1036"), std::string::npos);
}

// Element names match in any letter case. Elements without text, or with just a comment, are
// passed over, and the first one with text decides: after "French" a later 1036 is not tried. An
// element inside Mapping or with a longer name does not count.
TEST_F(KeyboardMappingFile, TheForcedDialectIsADirectChildOfTheRoot) {
    const struct {
        std::string inside;
        int32_t expected;
    } cases[] = {
        {"<ForceDialect>1036</ForceDialect>", 1036},
        {"<Version>2</Version><forcedialect>1033</forcedialect>", 1033},
        {"<ForceDialect/><ForceDialect>2055</ForceDialect>", 2055},
        {"<ForceDialect><!-- c --></ForceDialect><FORCEDIALECT>-2</FORCEDIALECT>", -2},
        {"<Mapping><ForceDialect>1036</ForceDialect></Mapping>", kLanguageNotSet},
        {"<ForceDialect>French</ForceDialect>", kLanguageNotSet},
        {"<ForceDialect>French</ForceDialect><ForceDialect>1036</ForceDialect>", kLanguageNotSet},
        {"<ForceDialects>1036</ForceDialects>", kLanguageNotSet},
        {"", kLanguageNotSet},
    };
    for (const auto& c : cases) {
        WriteBytes(MappingPath(), Document(c.inside));
        EXPECT_EQ(GetForcedDialect(), c.expected) << c.inside;
    }
    // These are an empty file, one that breaks off inside the element, and one with a mismatched
    // end tag. In the last, 1036 comes before the error and still must not be used.
    for (const std::string& bytes : {std::string(), std::string("<KeyboardMapping><ForceDialect>"),
                                     std::string("\xEF\xBB\xBF<K><ForceDialect>1036</K>")}) {
        WriteBytes(MappingPath(), bytes);
        EXPECT_EQ(GetForcedDialect(), kLanguageNotSet) << bytes;
    }
    fs::remove(MappingPath());
    EXPECT_EQ(GetForcedDialect(), kLanguageNotSet);
}

TEST_F(KeyboardMappingFile, TheForcedDialectSurvivesARewrite) {
    WriteBytes(MappingPath(), Document("<ForceDialect>1036</ForceDialect><Version>2</Version>"));
    ASSERT_EQ(GetForcedDialect(), 1036);
    VKeyboardManager manager;
    manager.MakeDefaultSettings(false);
    // The forced dialect is not among the values the save takes from the settings, so the element
    // must be carried over from the file already on disk.
    ASSERT_EQ(Save(manager.GetSettings()), 0);
    EXPECT_EQ(GetForcedDialect(), 1036);
    EXPECT_EQ(ReadFile().count, kDefaultKeyboardRowCount);
    EXPECT_NE(ReadBytes(MappingPath()).find("<ForceDialect>1036</ForceDialect>"),
              std::string::npos);
}

TEST_F(KeyboardMappingFile, OnlyLiveRecordsAndSettingsAreTaken) {
    // A handle this host did not make as a record stays alive.
    Handle foreign = NewHandleClear(kKeyboardMappingHeaderSize);
    // The handle is live and has the size of a record header, yet it must survive because the
    // reader did not produce it. The test then frees it itself.
    Dispose(foreign);
    EXPECT_TRUE(kzplat::IsLiveHandle(foreign));
    DisposeHandle(foreign);
    Dispose(foreign); // stale
    Dispose(nullptr);

    VKeyboardSettingsV2 settings;
    settings.fEntries.AddTail(
        new VKeyboardInfo(kztest::Text("U.S."), 0, 1033, kztest::Text("DC_ENGLISH_US"), 1));
    // Two addresses that are no settings object: plain stack memory, and the spot just past a real
    // one. Both give paramErr, and no file appears.
    int32_t onStack[16] = {};
    for (void* forged : {static_cast<void*>(onStack), static_cast<void*>(&settings + 1)})
        EXPECT_EQ(Save(reinterpret_cast<VKeyboardSettingsV2*>(forged)), paramErr);
    EXPECT_FALSE(fs::exists(MappingPath()));

    // A record disposed of twice is given back once.
    ASSERT_EQ(Save(&settings), 0);
    Handle record = ReadKeyboardMappingFile();
    ASSERT_NE(record, nullptr);
    // The reference is read before the disposal, since the header that holds it goes away together
    // with the entries block.
    Handle entries = static_cast<Handle>(FromRef32(static_cast<uint32_t>(
        LoadS32Native(reinterpret_cast<const uint8_t*>(*record) + kKeyboardMappingEntriesOffset))));
    ASSERT_TRUE(kzplat::IsLiveHandle(entries));
    Dispose(record);
    EXPECT_FALSE(kzplat::IsLiveHandle(record));
    EXPECT_FALSE(kzplat::IsLiveHandle(entries));
    // The handle is stale by now, so this second call must do nothing.
    Dispose(record);
}

// This test has no fixture, so it sets up the environment and the language root itself. The inner
// block makes sure that the record and its texts are destroyed before the root is disposed of.
TEST(XmlKeyboardMapping, FieldsHaveTheFileNamesAndTexts) {
    kzintl::IntlEnvironment env;
    CreateIntlManagerRoot(kLanguageNotSet);
    {
        VXmlKeyboardMapping record;
        EXPECT_EQ(Ascii(&record.GetElementName()), "Keyboard");
        EXPECT_EQ(record.GetFieldCount(), 5);
        record.SetDialectCode(1036);
        record.SetKeyboardId(-19521);
        record.SetDialectName(kztest::Text("DC_FRENCH"));
        record.SetKeyboardName(kztest::Text("French"));
        const char* names[] = {"DialectCode", "DialectName", "MappingMode", "KeyboardID",
                               "KeyboardName"};
        const char* values[] = {"1036", "DC_FRENCH", "None", "-19521", "French"};
        // Fields count from 1. The mapping mode was not set and therefore reads as "None".
        for (int32_t i = 1; i <= 5; ++i) {
            VText name;
            VText value;
            record.GetFieldName(i, name);
            record.GetFieldValue(i, value);
            EXPECT_EQ(Ascii(&name), names[i - 1]);
            EXPECT_EQ(Ascii(&value), values[i - 1]);
        }
        // Modes 1 and 2 have a text. For 3 the getter writes nothing, so the caller's text stays
        // as it was.
        for (int16_t mode : {1, 2, 3}) {
            record.SetMappingMode(mode);
            VText value = kztest::Text("kept");
            record.GetFieldValue(kKeyboardFieldMappingMode, value);
            EXPECT_EQ(Ascii(&value), mode == 1 ? "By Name" : mode == 2 ? "By ID" : "kept");
        }
        // Field numbers 0 and 6 lie outside 1 to 5; the getters leave their output untouched and
        // the setter is harmless.
        VText untouched = kztest::Text("kept");
        record.GetFieldName(6, untouched);
        record.GetFieldValue(0, untouched);
        record.SetFieldValue(6, kztest::Text("1"));
        EXPECT_EQ(Ascii(&untouched), "kept");

        // Clone gives a new, empty mapping of the same type, not a copy of the values: the code is
        // 0 and the name has no characters. The caller deletes it.
        VXmlComplexNode* clone = record.Clone();
        ASSERT_NE(clone, nullptr);
        auto* copy = static_cast<VXmlKeyboardMapping*>(clone);
        EXPECT_EQ(copy->GetDialectCode(), 0);
        EXPECT_EQ(copy->GetKeyboardName()->GetLength(), 0);
        delete clone;
    }
    DisposeIntlManagerRoot();
}

} // namespace

namespace {

// The save with every allocation and then every file operation failing in turn: each failing
// run leaves the old file (or no file) and nothing else in the folder, and gives back what it
// took.
void SaveFailingEachStep(const fs::path& path, const std::optional<kztest::Bytes>& old,
                         const std::vector<kzplat::StepKind>& kinds) {
    // Two mappings keep the count of steps small; the comment still lists every dialect.
    VKeyboardSettingsV2 settings;
    settings.fEntries.AddTail(
        new VKeyboardInfo(kztest::Text("U.S."), 0, 1033, kztest::Text("English"), 1));
    settings.fEntries.AddTail(
        new VKeyboardInfo(kztest::Text("French"), 1, 1036, kztest::Text("French"), 2));
    const fs::path folder = path.parent_path();
    // Holds the content of a successful save. The run with failingStep 0 fills it, and the checks
    // of the other runs need it, so that run has to come first.
    std::optional<kztest::Bytes> fresh;
    for (kzplat::StepKind kind : kinds) {
        kztest::FailEachStepSpec spec;
        spec.kind = kind;
        // The "._" companion is where a Mac file's extra data goes on volumes that cannot store it
        // with the file. It may remain, but nothing else may.
        const fs::path companion = folder / ("._" + path.filename().string());
        // Each run starts from the same state: the traces of the previous run are removed, and the
        // old file, if there is one, is written afresh.
        spec.prepare = [&] {
            fs::remove(path);
            fs::remove(companion);
            if (old) {
                ASSERT_TRUE(kztest::WriteFileBytes(path.string(), *old));
            }
        };
        spec.operation = [&] { return Save(&settings) == 0; };
        spec.verify = [&](const kztest::StepRun& run) {
            if (run.failingStep == 0) fresh = kztest::ReadIfPresent(path.string());
            ASSERT_TRUE(fresh.has_value());
            EXPECT_TRUE(kztest::FileIsOldOrNew(path.string(), old, fresh));
            // A run may report success in spite of the injected failure, but then the new content
            // must really be in place.
            if (run.succeeded) {
                EXPECT_EQ(kztest::ReadIfPresent(path.string()), fresh);
            }
            // Finds temporary files that a failed save did not clean up.
            for (const auto& entry : fs::directory_iterator(folder)) {
                EXPECT_TRUE(entry.path() == path || entry.path() == companion)
                    << entry.path() << " is left";
            }
        };
        EXPECT_GT(kztest::FailEachStep(spec), 0);
    }
}

} // namespace

TEST_F(KeyboardMappingFile, ASaveThatFailsAtAnyStepKeepsTheOldFile) {
    // The old file has no mappings, so its bytes cannot be mistaken for those of the new one.
    const std::string old = Document("<Version>1</Version><ForceDialect>1036</ForceDialect>");
    SaveFailingEachStep(MappingPath(), kztest::BytesOf(old),
                        {kzplat::StepKind::Allocation, kzplat::StepKind::FileOperation});
}

TEST_F(KeyboardMappingFile, AFirstSaveThatFailsAtAnyStepLeavesNoFile) {
    // With no old content given, a failed run must leave the path empty or holding the complete
    // new file.
    SaveFailingEachStep(MappingPath(), std::nullopt, {kzplat::StepKind::FileOperation});
}
