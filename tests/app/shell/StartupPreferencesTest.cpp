// The start-up preferences and application globals: the cache size of 'mem!', the interface
// fonts of 'INTK' and 'xfon', the key assignments, the settings block's words, the extension
// and localised resource files, Info.plist, the constants, the allowed and published names, the
// sort tables and the new table states.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Bytes.h"
#include "ShellTestSupport.h"
#include "TempFolder.h"
#include "access/AccessProcessState.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PreferenceResources.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/StructureServices.h"
#include "shell/globals/AppGlobals.h"
#include "shell/globals/AppSettings.h"
#include "shell/globals/AppState.h"
#include "shell/globals/ShellMaintenance.h"
#include "shell/globals/ShellServices.h"
#include "shell/globals/StartupValues.h"
#include "shell/helpers/SortTableChoice.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/helpers/TextSortTables.h"
#include "shell/lifecycle/BundleInfo.h"
#include "shell/lifecycle/CommandLists.h"
#include "shell/lifecycle/DatabaseCache.h"
#include "shell/lifecycle/OpenPreferences.h"
#include "shell/lifecycle/StartupPreferences.h"
#include "shell/processes/VKzVariables.h"
#include "shell/windows/VKzMenuBar.h"
#include "storage/internal/cache/CacheMemory.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

using kztest::Bytes;
using kztest::Hex;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
namespace fs = std::filesystem;

constexpr uint64_t kMB = 1024 * 1024;

// Taking an array of exactly five characters makes a code that is not four letters long fail to
// compile.
ResType Code(const char (&c)[5]) {
    return FourCharCodeOf(c);
}

// The application's resources are on the chain.
class StartupPreferencesTest : public kztest::ShellTest {
protected:
    // The order matters: the environment variable is set before the platform reset, and both come
    // before the base set-up, which records the current resource file as the application's. The
    // pseudo resource manager has to exist before a test makes a structure.
    void SetUp() override {
        ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
        kzplat::ResetForTest();
        ShellTest::SetUp();
        CreatePseudoResManager();
        InstallStorageStructureServices();
    }
    // Closes the files ResourceFile opened and drops the pseudo resources before the base class
    // resets the shell's state, so that nothing stays on the resource chain for the next test.
    void TearDown() override {
        for (short ref : fResFiles)
            CloseResFile(ref);
        RemoveStorageStructureServices();
        ResetPseudoResources();
        ShellTest::TearDown();
        ::unsetenv("KZ_APP_RSRC");
    }
    // A new structure made the open one, holding (type, id) with bytes.
    CPseudoResFile* Structure(const std::vector<std::pair<std::pair<ResType, int16_t>, Bytes>>& r) {
        FSSpec spec;
        // The counter gives each structure its own file name, so one test can make several in the
        // same folder.
        const std::string name = "Structure" + std::to_string(++fStructures);
        const OSErr err = MakeFSSpecFromPath(fFolder.Colon(name).c_str(), &spec, false);
        // fnfErr is the usual answer here: the file does not exist yet, and the specification is
        // still filled in for the create that follows.
        EXPECT_TRUE(err == noErr || err == fnfErr);
        const int16_t ref = PseudoCreateResFile(&spec, Code("Kz06"), Code("BAS5"));
        CPseudoResFile* f = ref > 0 ? PseudoFindResFile(ref) : nullptr;
        EXPECT_NE(f, nullptr);
        // The failure is already recorded above; the return only keeps the code below from using a
        // null pointer. A caller that needs the file must check for null itself.
        if (!f) return nullptr;
        for (const auto& [key, bytes] : r)
            EXPECT_TRUE(f->AddResource(kztest::NewHandleWith(bytes), key.first, key.second, true));
        PseudoSetStructureFile(f);
        PseudoUseResFile(ref);
        return f;
    }
    // A resource file on top of the chain, holding the resources, made current.
    short ResourceFile(const std::string& name,
                       const std::vector<std::pair<std::pair<ResType, int16_t>, Bytes>>& r) {
        const std::string path = fFolder.Path(name);
        EXPECT_EQ(kzplat::CreateResFileAtPath(path.c_str()), noErr);
        const short ref = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
        EXPECT_GT(ref, 0);
        for (const auto& [key, bytes] : r) {
            // The empty C string serves as an empty Pascal string: its terminating zero is read as
            // the length byte.
            AddResource(kztest::NewHandleWith(bytes), key.first, key.second,
                        reinterpret_cast<const unsigned char*>(""));
            EXPECT_EQ(ResError(), noErr);
        }
        // Remembered so that TearDown can close it; the file stays on top of the chain until then.
        fResFiles.push_back(ref);
        return ref;
    }
    kztest::TempFolder fFolder{"startup"};
    std::vector<short> fResFiles;
    int fStructures = 0;
};

TEST_F(StartupPreferencesTest, TheAdaptiveCacheSize) {
    struct Case {
        const char* name;
        uint64_t physical;
        int32_t max, min, reserve, percent;
        int32_t expected;
    };
    // Worked rows: a quarter of 1 GiB less 128 MiB is 939524096 / 100 = 9395240, times 25 =
    // 234881000. Multiplying first would give 234881024, so the division comes first. At 150
    // percent, 8 GiB gives 85899345 * 150 = 12884901750, beyond 32 bits, and the result stops at
    // INT32_MAX. In the last row 256 MB less 240 MB leaves 16 MB, and one percent of that is
    // 167772 bytes, so the minimum applies. Equal maximum and minimum give that size even with 20
    // MB of memory.
    const Case cases[] = {
        {"max equal to min", 8ull << 30, 0x2000000, 0x2000000, 0, 50, 0x2000000},
        {"max equal to min, little memory", 20 * kMB, 0x2000000, 0x2000000, 0, 50, 0x2000000},
        {"80 MB and the defaults", 80 * kMB, kDefaultCacheMaximum, kDefaultCacheMinimum,
         kDefaultCacheReserve, kDefaultCachePercent, 16 * 1024 * 1024},
        {"1 GiB and the defaults: the maximum", 1024 * kMB, kDefaultCacheMaximum,
         kDefaultCacheMinimum, kDefaultCacheReserve, kDefaultCachePercent, kDefaultCacheMaximum},
        {"a quarter of the rest", 1024 * kMB, 0x40000000, kDefaultCacheMinimum,
         kDefaultCacheReserve, 25, 25 * ((1073741824 - 134217728) / 100)},
        {"a percentage above 100 does not wrap", 8ull << 30, INT32_MAX, 0, 0, 150, INT32_MAX},
        {"at least the minimum", 256 * kMB, kDefaultCacheMaximum, kDefaultCacheMinimum, 0x0F000000,
         1, kDefaultCacheMinimum},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kzplat::SetPhysicalMemory(c.physical);
        EXPECT_EQ(ComputeAdaptiveCacheSize(c.max, c.min, c.reserve, c.percent), c.expected);
    }
}

TEST_F(StartupPreferencesTest, TheRegionLeaves64MBToTheSystem) {
    kzplat::SetPhysicalMemory(80 * kMB);
    // The request is for the default maximum, but 80 MB less the 64 MB kept for the system leaves
    // 16 MB, and that is what is obtained.
    EXPECT_EQ(AllocateCacheRegion(kDefaultCacheMaximum, kCacheRegionFloor), 16 * 1024 * 1024);
    EXPECT_EQ(GetCacheRegionSize(), 16 * 1024 * 1024);
    EXPECT_EQ(CacheRegionBytes(), 16 * 1024 * 1024);
    FreeCacheMemory();
    // Freeing must clear both the size and the base, or later code would take the released memory
    // for a live region.
    EXPECT_EQ(GetCacheRegionSize(), 0);
    EXPECT_EQ(CacheRegionBase(), nullptr);
}

// Answers the cache alert with a preset reply and keeps the arguments of each call, so a test can
// check both what was asked and how often.
class CacheAlertRecorder final : public IShellDialogs {
public:
    bool RunCacheAlert(int32_t wanted, int32_t obtained) override {
        asked.emplace_back(wanted, obtained);
        return accept;
    }
    std::vector<std::pair<int32_t, int32_t>> asked;
    bool accept = false;
};

TEST_F(StartupPreferencesTest, TheStructuresMemoryPreferencesSizeTheCache) {
    CacheAlertRecorder dialogs;
    SetShellDialogs(&dialogs);
    // Adaptive with its maximum equal to its minimum: exactly that size.
    Structure({{{kCacheSettingsType, kCacheMaximumId}, Hex("0080 0000")},
               {{kCacheSettingsType, kCacheMinimumId}, Hex("0080 0000")}});
    // 0x00800000 is 8388608 bytes, or 8 MB. No question is asked for it, which the count of one
    // alert further down confirms.
    EXPECT_TRUE(AllocateDatabaseCache());
    EXPECT_EQ(GetCacheRegionSize(), 0x800000);
    // Starts again without the first structure, so that its maximum and minimum cannot take part
    // in the second case.
    ResetPseudoResources();
    CreatePseudoResManager();
    // Fixed, larger than memory leaves: the user is asked, and refuses.
    kzplat::SetPhysicalMemory(80 * kMB);
    Structure({{{kCacheSettingsType, kCacheAdaptiveId}, Hex("0000 0000")},
               {{kCacheSettingsType, kCacheFixedId}, Hex("0200 0000")}});
    // The zero in the adaptive preference selects the fixed size, 0x02000000 or 32 MB. With 80 MB
    // of memory only 16 MB can be had, and the refusal makes the whole allocation answer false.
    EXPECT_FALSE(AllocateDatabaseCache());
    ASSERT_EQ(dialogs.asked.size(), 1u);
    // The alert receives megabytes, not bytes: wanted 32, obtained 16.
    EXPECT_EQ(dialogs.asked[0], std::make_pair(32, 16));
    dialogs.accept = true;
    // The same shortage is accepted this time, so the smaller region counts as success.
    EXPECT_TRUE(AllocateDatabaseCache());
    // The recorder is a local object, so the shell's pointer to it is cleared before the function
    // ends.
    SetShellDialogs(nullptr);
    FreeCacheMemory();
}

TEST_F(StartupPreferencesTest, AShortInterfaceFontResourceTakesTheDefaults) {
    struct Case {
        const char* name;
        Bytes bytes;
        InterfaceFontSet macOSX, other;
        int16_t format[3];
    };
    // Expected fonts are listed as text font, large size, small size, fixed font, fixed size.
    // Words past the end read as zero, and a zero size becomes 12, 9 or 9, while a zero font stays
    // 0. Negative fonts are treated differently: the text font becomes 1 and the fixed font 4. In
    // the six-byte row 0003 and 000E are kept as 3 and 14, and the zero small size becomes 9. The
    // number format starts at word 14, after two sets of five words and four more words.
    const Case cases[] = {
        // Zero bytes: font 0 is a font, sizes of 0 take the defaults.
        {"none", {}, {0, 12, 9, 0, 9}, {0, 12, 9, 0, 9}, {0, 0, 0}},
        {"six bytes", Hex("0003 000E 0000"), {3, 14, 9, 0, 9}, {0, 12, 9, 0, 9}, {0, 0, 0}},
        {"out of range",
         Hex("FFFF FFF0 FFFF FFFE 0000"),
         {1, 12, 9, 4, 9},
         {0, 12, 9, 0, 9},
         {0, 0, 0}},
        {"all of it",
         Hex("0002 000D 000A 0016 000B  0001 000C 0009 0004 0009  0000 0000 0000 0000  "
             "0030 0001 0002"),
         {2, 13, 10, 22, 11},
         {1, 12, 9, 4, 9},
         {48, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For the empty row the data pointer may be null, so the parser has to go by the length of
        // 0 and not read through the pointer.
        const InterfaceFontSettings s =
            ParseInterfaceFontSettings(c.bytes.data(), int32_t(c.bytes.size()));
        for (const auto& [got, want] :
             {std::pair{s.macOSX, c.macOSX}, std::pair{s.other, c.other}}) {
            EXPECT_EQ(got.textFont, want.textFont);
            EXPECT_EQ(got.largeSize, want.largeSize);
            EXPECT_EQ(got.smallSize, want.smallSize);
            EXPECT_EQ(got.fixedFont, want.fixedFont);
            EXPECT_EQ(got.fixedSize, want.fixedSize);
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(s.numberFormat[i], c.format[i]);
    }
    // The application's own resource.
    LoadInterfaceFontSettings();
    EXPECT_EQ(gInterfaceFonts.textFont, 0);
    EXPECT_EQ(gInterfaceFonts.largeSize, 12);
    // The small size of 10 differs from the default of 9, which shows that the resource was really
    // read.
    EXPECT_EQ(gInterfaceFonts.smallSize, 10);
    EXPECT_EQ(gInterfaceFontSettings.numberFormat[0], 48);
}

// Doubling makes a conversion visible: a size that went through it cannot be mistaken for the
// stored one.
class DoublingDrawing final : public IShellDrawing {
public:
    int16_t ConvertOldPointSize(int16_t size) override { return int16_t(size * 2); }
};

TEST_F(StartupPreferencesTest, TheStructuresFontsAreWrittenAndReadAsTheirBytes) {
    CPseudoResFile* f = Structure({});
    ASSERT_NE(f, nullptr);
    // The members run large size before small size, while the resource stores the small one first.
    // So 14, 10 here must come out as 000A 000E in the bytes below.
    gInterfaceFonts = InterfaceFontSet{3, 14, 10, 4, 11};
    ASSERT_EQ(SaveFontPreferences(), noErr);
    Handle h = PseudoGetResource(kStructureFontType, kStructureFontId, true);
    ASSERT_NE(h, nullptr);
    // Text font, small size, large size, fixed font, fixed size, the old-scale flag, zeros.
    EXPECT_EQ(kztest::ToHex(kztest::HandleBytes(h)),
              kztest::ToHex(Hex("0003 000A 000E 0004 000B 0000  0000 0000 0000 0000 0000 0000 "
                                "0000 0000 0000")));
    // Read back, and with sizes of the older scale.
    gInterfaceFonts = InterfaceFontSet{};
    // The fonts were cleared just before, so the values checked next can come only from the stored
    // resource.
    ASSERT_EQ(LoadFontPreferences(), noErr);
    EXPECT_EQ(gInterfaceFonts.textFont, 3);
    EXPECT_EQ(gInterfaceFonts.smallSize, 10);
    EXPECT_EQ(gInterfaceFonts.largeSize, 14);
    EXPECT_EQ(gInterfaceFonts.fixedSize, 11);
    // Loading also measures the fonts: 14 points must give a taller line than 10.
    EXPECT_GT(gLargeTextMetrics.lineHeight, gSmallTextMetrics.lineHeight);
    ResetPseudoResources();
    CreatePseudoResManager();
    Structure(
        {{{kStructureFontType, kStructureFontId},
          Hex("0001 0009 000C 0004 0009 0001 0000 0000 0000 0000 0000 0000 0000 0000 0000")}});
    DoublingDrawing drawing;
    SetShellDrawing(&drawing);
    ASSERT_EQ(LoadFontPreferences(), noErr);
    SetShellDrawing(nullptr);
    // The sixth word, 0001, marks sizes of the older scale, so each size passes through the
    // drawing interface: 9, 12 and 9 become 18, 24 and 18. With a zero there, as in the resource
    // saved above, the sizes are taken as they are.
    EXPECT_EQ(gInterfaceFonts.smallSize, 18);
    EXPECT_EQ(gInterfaceFonts.largeSize, 24);
    EXPECT_EQ(gInterfaceFonts.fixedSize, 18);
    // Without 'xfon' the pseudo resource manager's error.
    ResetPseudoResources();
    CreatePseudoResManager();
    Structure({});
    EXPECT_NE(LoadFontPreferences(), noErr);
}

TEST_F(StartupPreferencesTest, KeyAssignmentsFromTheResourceKeepOnlyTheirModifiers) {
    KeyAssignment keys[3];
    // The application's 'KEYS' 1: the defaults as they are written.
    ReadKeyAssignments(keys);
    // Each pair is the key word followed by its modifiers, in the order of the resource.
    const uint16_t expected[3][2] = {{0x2C2F, 0x0300}, {0x4C03, 0}, {0x351B, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(keys[i].key, expected[i][0]);
        EXPECT_EQ(keys[i].modifiers, expected[i][1]);
    }
    // The new file lies on top of the chain, so its assignments are found before the application's
    // resource of the same type and number.
    ResourceFile("keys", {{{kKeyAssignmentsType, kKeyAssignmentsId},
                           Hex("1234 FFFF  0D03 0100  7A1B 0080")}});
    ReadKeyAssignments(keys);
    EXPECT_EQ(keys[0].key, 0x1234);
    // FFFF shows the whole mask: 0x1B00 is command 0x0100, shift 0x0200, option 0x0800 and control
    // 0x1000. Caps lock, 0x0400, is dropped.
    EXPECT_EQ(keys[0].modifiers, 0x1B00);
    EXPECT_EQ(keys[1].key, 0x0D03);
    EXPECT_EQ(keys[1].modifiers, 0x0100);
    // 0x0080 lies outside the mask, so the third key is left with no modifier.
    EXPECT_EQ(keys[2].modifiers, 0);
}

TEST_F(StartupPreferencesTest, TheSettingsBlocksWords) {
    ASSERT_TRUE(EnsureAppSettingsBlock());
    // 92 bytes are 46 words of two bytes, which gives the valid indexes 0 to 45.
    EXPECT_EQ(GetHandleSize(gAppSettingsBlock), 92);
    SetMemoryFloor(0x12345678);
    // The 32-bit floor is split over two words, the high half in word 22 and the low half in word
    // 23.
    EXPECT_EQ(GetAppSettingsWord(22), 0x1234);
    EXPECT_EQ(GetAppSettingsWord(23), 0x5678);
    EXPECT_EQ(GetMemoryFloor(), 0x12345678);
    SetMemoryFloor(100);
    RaiseMemoryFloor();
    // Raising lifts a floor of 100 to the minimum but leaves 400000 alone, so it never lowers a
    // value.
    EXPECT_EQ(GetMemoryFloor(), kMinimumMemoryFloor);
    SetMemoryFloor(400000);
    RaiseMemoryFloor();
    EXPECT_EQ(GetMemoryFloor(), 400000);
    // Reads the block without the accessor to prove where the value lies: 400000 >> 16 is 6, held
    // as a native 16-bit word.
    const int16_t* words = reinterpret_cast<const int16_t*>(*gAppSettingsBlock);
    EXPECT_EQ(words[22], int16_t(400000 >> 16));
    // The date form goes to word 31, the number-format words to 'INTK' words 14 and 15.
    ResourceFile("date", {{{kDateFormType, kDateFormId}, Hex("0002")},
                          {{kNumberFormatPrefType, kNumberFormatPrefId}, Hex("002C 0001")}});
    // The new file on top of the chain is made the application's file, so that the preferences put
    // in it are the ones stored.
    AppState().applicationResFileRef = CurResFile();
    StoreNumberAndDatePreferences();
    EXPECT_EQ(GetAppSettingsWord(kSettingsWordDateMode), 2);
    EXPECT_EQ(gInterfaceFontSettings.numberFormat[0], 44);
    EXPECT_EQ(gInterfaceFontSettings.numberFormat[1], 1);
    // Indexes outside 0 to 45 are ignored.
    SetAppSettingsWord(46, 7);
    SetAppSettingsWord(-1, 7);
    // Reading outside the range answers 0 as well. The last valid word is checked too, since a
    // write at 46 that was let through could have landed beside it.
    EXPECT_EQ(GetAppSettingsWord(46), 0);
    EXPECT_EQ(GetAppSettingsWord(45), 0);
}

// The settings block filled from the open structure's options and the key assignments: rows of
// the two option bytes stored with the structure (missing: 'SHCW' counts as set).
TEST_F(StartupPreferencesTest, TheSettingsBlockIsFilledFromTheStructure) {
    // Word 0 follows the first option byte and word 35 the second. A value such as 07 is reduced
    // to 1, and a missing second option gives 0, unlike a missing first one, which gives 1.
    const struct {
        const char* shcw; // "" when the structure has none
        const char* prpg;
        int16_t word0, word35;
    } rows[] = {
        {"", "", 1, 0},
        {"00", "01", 0, 1},
        {"07", "00", 1, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.shcw) + "/" + r.prpg);
        std::vector<std::pair<std::pair<ResType, int16_t>, Bytes>> resources;
        // An empty string in the row means the resource is not added at all, which tests the
        // missing case and not an empty resource.
        if (*r.shcw)
            resources.push_back({{kStructureCheckPrefType, kStructureOptionPrefId}, Hex(r.shcw)});
        if (*r.prpg)
            resources.push_back({{kPrintPreviewPrefType, kStructureOptionPrefId}, Hex(r.prpg)});
        Structure(resources);
        ASSERT_TRUE(EnsureAppSettingsBlock());
        // Every word is first set to -7, a value the fill does not produce here, so the checks
        // below can tell a word written as 0 from one left untouched.
        for (int32_t w = 0; w < kAppSettingsWordCount; ++w)
            SetAppSettingsWord(w, -7);
        FillStartupSettingsBlock();
        EXPECT_EQ(GetAppSettingsWord(0), r.word0);
        EXPECT_EQ(GetAppSettingsWord(35), r.word35);
        EXPECT_EQ(GetAppSettingsWord(27), 0) << "no 'DICS' preference";
        // The application's 'KEYS' 1 holds the default assignments.
        const int16_t keys[6] = {0x2C2F, 0x0300, 0x4C03, 0, 0x351B, 0};
        // Words 3 to 8 hold the three assignments as pairs, key first, so word 4 is the modifiers
        // of the first key.
        for (int32_t w = 0; w < 6; ++w)
            EXPECT_EQ(GetAppSettingsWord(3 + w), keys[w]) << w;
        // Words it does not own are left alone.
        EXPECT_EQ(GetAppSettingsWord(1), -7);
        EXPECT_EQ(GetAppSettingsWord(31), -7);
    }
}

// A bundle of the application in the test's folder, with its extensions folder.
class ExtensionFilesTest : public StartupPreferencesTest {
protected:
    void SetUp() override {
        StartupPreferencesTest::SetUp();
        fs::create_directories(fFolder.Path("Test.app/Contents/MacOS"));
        // Makes the extensions folder and inside it a directory whose name ends like an extension
        // file, so the search also meets an entry it cannot open as one.
        fs::create_directories(fFolder.Path("Test.app/Contents/Kz Extensions/folder.kzr"));
        std::ofstream(fFolder.Path("Test.app/Contents/MacOS/Test")) << "program";
        // Moves the application into the test's bundle, so the extensions folder is looked for
        // there and not beside the test program.
        kzplat::SetApplicationFile(fFolder.Path("Test.app/Contents/MacOS/Test").c_str());
        CreateIntlManagerRoot(kLanguageNotSet); // folder names are texts
    }
    void TearDown() override {
        // Undone in reverse order of the set-up, before the base class takes away the state
        // underneath.
        DisposeIntlManagerRoot();
        StartupPreferencesTest::TearDown();
    }
    void Extension(const std::string& name, const std::string& text, ResType extra = 0,
                   OSType fileType = 0) {
        const std::string path = fFolder.Path("Test.app/Contents/Kz Extensions/" + name);
        // Opening the new file makes it current, so the previous one is remembered and selected
        // again once the file is closed. The tests rely on the current file being unchanged.
        const short previous = CurResFile();
        ASSERT_EQ(kzplat::CreateResFileAtPath(path.c_str()), noErr);
        const short ref = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
        ASSERT_GT(ref, 0);
        AddResource(kztest::NewHandleWith(text), Code("TEST"), 1,
                    reinterpret_cast<const unsigned char*>(""));
        // A second resource type that only some files carry shows whether a file was opened at
        // all, even when an earlier file hides its 'TEST' resource.
        if (extra)
            AddResource(kztest::NewHandleWith(text), extra, 1,
                        reinterpret_cast<const unsigned char*>(""));
        CloseResFile(ref);
        UseResFile(previous);
        if (fileType) {
            FSRef file;
            ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), &file, nullptr),
                      noErr);
            FSSpec spec;
            ASSERT_EQ(FSGetCatalogInfo(&file, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr),
                      noErr);
            FInfo info{};
            // The existing Finder information is read first, so that only the type changes when it
            // is written back.
            FSpGetFInfo(&spec, &info);
            info.fdType = fileType;
            ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
        }
    }
    std::string Found(ResType type) {
        // GetResource searches the chain from the current file downwards, so the text returned
        // tells which file comes first.
        Handle h = GetResource(type, 1);
        return h ? kztest::ToHex(kztest::HandleBytes(h)) : "none";
    }
};

TEST_F(ExtensionFilesTest, TheFirstNameInSortOrderIsSearchedFirst) {
    // b.kzr is created before a.kzr, so the order checked below cannot be the order of creation.
    // c.res lacks the .kzr ending and is found through its file type, while d.txt has neither and
    // must stay closed.
    Extension("b.kzr", "b", Code("BOTH"));
    Extension("a.kzr", "a");
    Extension("c.res", "c", Code("ONLY"), Code("KzRS"));
    Extension("d.txt", "d", Code("NONE"));
    AppState().applicationResFileRef = CurResFile();
    OpenExtensionResourceFiles();
    EXPECT_EQ(Found(Code("TEST")), kztest::ToHex(Bytes{'a'}));
    // a.kzr has no such resource, so the search goes on to b.kzr: both files are open at once, the
    // first name merely in front.
    EXPECT_EQ(Found(Code("BOTH")), kztest::ToHex(Bytes{'b'}));
    EXPECT_EQ(Found(Code("ONLY")), kztest::ToHex(Bytes{'c'}));
    EXPECT_EQ(Found(Code("NONE")), "none");
    // Opening the extensions must not leave one of them current, or resources added later would go
    // into it.
    EXPECT_EQ(CurResFile(), AppState().applicationResFileRef);
    // The localised resource file is looked for in the same folder first.
    Extension("KzMender.RSR", "localised");
    OpenLocalizedResourceFile();
    EXPECT_NE(AppGlobals().localizedResFile, -1);
    CloseLocalizedResourceFile();
    // -1 stands for no open file, so closing has to put it back and not merely release the
    // reference.
    EXPECT_EQ(AppGlobals().localizedResFile, -1);
}

TEST_F(StartupPreferencesTest, FilesAreMadeWritableByTheirOwnerOnly) {
    const std::string path = fFolder.Path("prefs");
    std::ofstream(path) << "x";
    ::chmod(path.c_str(), 0444);
    FSRef file;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), &file, nullptr), noErr);
    FSSpec spec;
    ASSERT_EQ(FSGetCatalogInfo(&file, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), noErr);
    EXPECT_EQ(MakeFileWritableByAll(spec), noErr);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file-type bits of st_mode. From 0444 only the owner's write bit, 0200, is
    // added, which gives 0644; group and others still cannot write.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(StartupPreferencesTest, InfoPlistOfABundle) {
    fs::create_directories(fFolder.Path("Pack.kzc/Contents"));
    std::ofstream(fFolder.Path("Pack.kzc/Contents/info.plist"))
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
           "<key>CFBundleName</key><string>Sample</string></dict></plist>";
    FSSpec bundle;
    ASSERT_EQ(MakeFSSpecFromPath(fFolder.Colon("Pack.kzc").c_str(), &bundle, false), noErr);
    // The caller owns the dictionary and releases it once the strings are copied out.
    CFDictionaryRef list = LoadInfoPlist(bundle);
    ASSERT_NE(list, nullptr);
    Str255 name;
    EXPECT_TRUE(CopyInfoPlistString(list, CFSTR("CFBundleName"), name));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Sample");
    // The buffer still holds "Sample" from the call before, so the zero length checked next proves
    // that a missing key empties it and does not leave the old text.
    EXPECT_FALSE(CopyInfoPlistString(list, CFSTR("CFBundleVersion"), name));
    EXPECT_EQ(name[0], 0);
    CFRelease(list);
    // A bundle without the file: the line on standard error.
    fs::create_directories(fFolder.Path("Empty.kzc"));
    FSSpec empty;
    ASSERT_EQ(MakeFSSpecFromPath(fFolder.Colon("Empty.kzc").c_str(), &empty, false), noErr);
    // Capturing starts just before the call, so the text compared is the complete output of this
    // one failure.
    CaptureStderr();
    EXPECT_EQ(LoadInfoPlist(empty), nullptr);
    EXPECT_EQ(GetCapturedStderr(), "\nLoadPreferences,CFURLCreateDataAndPropertiesFromResource: "
                                   "could not load preferences, errcode = -10\n");
}

TEST_F(StartupPreferencesTest, AnInfoPlistPathOver3744BytesIsRefused) {
    // Nested folders whose path passes the limit once "/Contents/info.plist" is added.
    std::string relative;
    // The 20 is the length of "/Contents/info.plist". Each round adds a folder name of 200
    // characters, which a file system with a limit of 255 per name accepts, until the full path is
    // longer than the limit.
    while (fFolder.Path(relative).size() + 20 <= kMaxInfoPlistPath)
        relative += std::string(relative.empty() ? "" : "/") + std::string(200, 'd');
    fs::create_directories(fFolder.Path(relative + "/Contents"));
    // A well-formed list really exists at the end of the path, so the null result comes from the
    // path's length and not from a file that is absent or unreadable.
    std::ofstream(fFolder.Path(relative + "/Contents/info.plist"))
        << "<plist version=\"1.0\"><dict></dict></plist>";
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(fFolder.Path(relative).c_str()), &ref,
                            nullptr),
              noErr);
    FSSpec deep;
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &deep, nullptr), noErr);
    CaptureStderr();
    EXPECT_EQ(LoadInfoPlist(deep), nullptr);
    // The refusal is silent, unlike the missing file, which writes a line on standard error.
    EXPECT_EQ(GetCapturedStderr(), "");
}

// The two recorders below write into these globals. They outlive a single test, so a test that
// uses them clears them before it loads anything.
std::map<std::string, ValueCell> gConstants;
std::vector<std::string> gAlerts;

class AlertRecorder final : public IShellDialogs {
public:
    bool RunFormDialogWithTexts(const unsigned char*, WindowRef, const FormDialogText* texts,
                                int32_t count, FormDialogExchange*) override {
        // Each text is a Pascal string: the length comes from byte 0 and the characters start at
        // byte 1.
        for (int32_t i = 0; i < count; ++i)
            gAlerts.emplace_back(reinterpret_cast<const char*>(texts[i].text + 1),
                                 texts[i].text[0]);
        return true;
    }
};

class ConstantStore final : public IShellLanguage {
public:
    bool StoreConstant(VKzVariables*, ConstStr255Param name, const ValueCell& cell) override {
        // A constant defined twice keeps its last value, since the assignment replaces the cell.
        gConstants[std::string(reinterpret_cast<const char*>(name + 1), name[0])] = cell;
        return true;
    }
};

TEST_F(StartupPreferencesTest, ConstantsOfTheApplicationsResources) {
    gConstants.clear();
    ConstantStore store;
    SetShellLanguage(&store);
    // Builds a string list in its resource form: a big-endian 16-bit count, then each string
    // behind a length byte. An entry must therefore stay below 256 characters.
    auto list = [](std::vector<std::string> entries) {
        Bytes b = {uint8_t(entries.size() >> 8), uint8_t(entries.size())};
        for (const std::string& e : entries) {
            b.push_back(uint8_t(e.size()));
            b.insert(b.end(), e.begin(), e.end());
        }
        return b;
    };
    // The entries have the form name:type:value. Spaces around a name are dropped, the type letter
    // may be in either case, and the comma in 3,25 is the decimal separator. An unknown type and
    // an entry without colons are passed over. The second list, with its distant number, shows
    // that loading does not stop after the first.
    ResourceFile("constants",
                 {{{kConstantsType, 100},
                   list({" Answer :L:42", "Pi:r:3,25", "Greeting:s:hello there", "Odd:x:1",
                         "Negative:i:-7", "no type", "This constant name is far too long:l:1"})},
                  {{kConstantsType, 15001}, list({"Later:I:5"})}});
    gAlerts.clear();
    AlertRecorder alerts;
    SetShellDialogs(&alerts);
    LoadConstantTables();
    SetShellDialogs(nullptr);
    SetShellLanguage(nullptr);
    EXPECT_NE(AppGlobals().constantTable, nullptr);
    // Exactly one alert: the name of 34 characters is reported, while the unknown type and the
    // entry without a type raise nothing.
    EXPECT_EQ(gAlerts, (std::vector<std::string>{"Constant Too Long !"}));
    // Looks with count before using the index operator, which would itself insert an empty entry
    // for a missing name.
    ASSERT_TRUE(gConstants.count("Answer"));
    EXPECT_EQ(gConstants["Answer"].fType, ValueKind::kLongint);
    EXPECT_EQ(int32_t{gConstants["Answer"].uValue.fLongint}, 42);
    EXPECT_EQ(int32_t{gConstants["Negative"].uValue.fLongint}, -7);
    EXPECT_EQ(gConstants["Pi"].fType, ValueKind::kReal);
    EXPECT_DOUBLE_EQ(double{gConstants["Pi"].uValue.fReal}, 3.25);
    EXPECT_EQ(gConstants["Greeting"].fType, ValueKind::kString);
    EXPECT_EQ(
        std::string(reinterpret_cast<char*>(gConstants["Greeting"].uValue.fString.fString + 1),
                    gConstants["Greeting"].uValue.fString.fString[0]),
        "hello there");
    EXPECT_EQ(int32_t{gConstants["Later"].uValue.fLongint}, 5);
    EXPECT_FALSE(gConstants.count("Odd"));
    // The application's own list.
    EXPECT_TRUE(gConstants.count("Maintenance Repair Mode"));
    ReleaseConstantTable();
    EXPECT_EQ(AppGlobals().constantTable, nullptr);
}

TEST_F(StartupPreferencesTest, AllowedAndPublishedNames) {
    // Two records of 34 bytes each: a flag byte, a length byte and the name. The first is flag 1,
    // length 3, "abc"; the second is all zeros.
    Bytes two(68, 0);
    two[0] = 1;
    two[1] = 3;
    std::memcpy(two.data() + 2, "abc", 3);
    Structure({{{kAllowedNamesType, kAllowedNamesId}, two},
               {{kPublishFlagType, kPublishPreferenceId}, Hex("0000 0000")}});
    std::vector<AllowedName*> names = ReadAllowedNames(kAllowedNamesType, kAllowedNamesId);
    ASSERT_EQ(names.size(), 2u);
    ASSERT_NE(names[0], nullptr);
    EXPECT_EQ(names[0]->flag, 1);
    EXPECT_STREQ(names[0]->name, "abc");
    // An empty record becomes a null entry and is not left out, so the positions still match those
    // in the resource. Code that walks the list has to expect nulls.
    EXPECT_EQ(names[1], nullptr);
    FreeAllowedNames(&names);
    EXPECT_TRUE(names.empty());
    ASSERT_EQ(WriteEmptyAllowedNames(kAllowedNamesType, kAllowedNamesId), noErr);
    uint8_t record[kAllowedNameRecordSize];
    ASSERT_EQ(ReadPrefValue(kAllowedNamesType, kAllowedNamesId, record, sizeof record, true),
              kPrefRead);
    // The list just written starts with a mark, read as a big-endian 32-bit number, in place of
    // the names that were there.
    EXPECT_EQ(LoadU32BE(record), kEmptyAllowedNamesMark);
    EXPECT_EQ(ReadPublishFlag(), 0);
    Str255 published;
    // The structure was given no published name, so this answers the default. The same text is
    // afterwards found through the preference itself, so reading the name can also store it.
    ReadPublishedName(published);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(published + 1), published[0]), "Kz Server");
    Str255 stored;
    EXPECT_EQ(GetPrefPString(kPublishedNameType, kPublishPreferenceId, stored), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stored + 1), stored[0]), "Kz Server");
}

TEST_F(StartupPreferencesTest, ASortTableAndItsInverse) {
    Bytes order(256), base(256), third(256);
    // Three tables that cannot be confused: the first reverses the bytes, the second leaves them
    // as they are, and the third adds one and wraps 255 to 0.
    for (int i = 0; i < 256; ++i) {
        order[size_t(i)] = uint8_t(255 - i);
        base[size_t(i)] = uint8_t(i);
        third[size_t(i)] = uint8_t((i + 1) & 0xFF);
    }
    // The list's first word is the key it is found by; the next three, 0x80 to 0x82, are the
    // numbers 128 to 130 of the tables.
    ResourceFile("sort", {{{kSortTableListType, 7}, Hex("4444 0080 0081 0082")},
                          {{kSortTableType, 128}, order},
                          {{kSortTableType, 129}, base},
                          {{kSortTableType, 130}, third}});
    EXPECT_EQ(FindSortTableResource(0x4444), 7);
    // A key that no list carries falls back to number 1.
    EXPECT_EQ(FindSortTableResource(0x1234), 1);
    SelectSortTable(false);
    EXPECT_TRUE(CustomSortTablesLoaded());
    EXPECT_EQ(CurrentSortTables().order[0], 255);
    ASSERT_NE(GetSortTableInverse(), nullptr);
    // The inverse belongs to the third table, not to the order: third[0] is 1, so inverse[1] is 0,
    // and third[255] is 0, so inverse[0] is 255. Inverting the order table would give 254 for 1.
    EXPECT_EQ(GetSortTableInverse()[1], 0);
    EXPECT_EQ(GetSortTableInverse()[0], 255);
    // With two-byte text no sort table serves.
    gTwoByteText = true;
    LoadStructureSortTable(false);
    EXPECT_FALSE(CustomSortTablesLoaded());
    // Set back at once, because the flag is global and also steers other text code.
    gTwoByteText = false;
}

} // namespace

namespace {

TEST_F(StartupPreferencesTest, CommandsAndThemesSortedByTheirNames) {
    auto list = [](std::vector<std::string> entries) {
        Bytes b = {uint8_t(entries.size() >> 8), uint8_t(entries.size())};
        for (const std::string& e : entries) {
            b.push_back(uint8_t(e.size()));
            b.insert(b.end(), e.begin(), e.end());
        }
        return b;
    };
    // The map holds one theme number per command, counted from 1: Zeta has theme 2, the hidden
    // command 1, Alpha 1 and the empty name 3. Names that begin with @ and empty names are left
    // out of the lists.
    ResourceFile("commands",
                 {{{Code("STR#"), kCommandNameList}, list({"Zeta", "@hidden", "Alpha", ""})},
                  {{Code("STR#"), kThemeNameList}, list({"Text", "Math", "@none"})},
                  {{kThemeMapType, kThemeMapId}, Hex("02 01 01 03")}});
    BuildCommandAndThemeLists();
    // The lists hold command numbers and not texts: Alpha is the third entry and Zeta the first,
    // so sorting by name gives 3, 1.
    EXPECT_EQ(gCommandList, (std::vector<int16_t>{3, 1}));
    ASSERT_EQ(gThemeLists.size(), 2u);
    EXPECT_EQ(gThemeLists[0].theme, 2); // "Math": "Zeta"
    EXPECT_EQ(gThemeLists[0].commands, (std::vector<int16_t>{1}));
    EXPECT_EQ(gThemeLists[1].theme, 1); // "Text": "Alpha"
    EXPECT_EQ(gThemeLists[1].commands, (std::vector<int16_t>{3}));
    // The hidden command's theme is cleared in the map.
    Handle map = GetResource(kThemeMapType, kThemeMapId);
    ASSERT_NE(map, nullptr);
    // Index 1 is the second command, "@hidden", whose byte was 1 in the resource. The build
    // changes the loaded map in place, so code that reads it later sees the 0.
    EXPECT_EQ((*map)[1], 0);
    EXPECT_LT(CompareBytes('a', 'b'), 0);
    // Script names are listed on two-byte systems only.
    BuildScriptNameLists();
    EXPECT_TRUE(gScriptNamesByText.empty());
}

TEST_F(StartupPreferencesTest, TwoByteSystemsListTheSymbolsByTextAndByCode) {
    auto list = [](std::vector<std::string> entries) {
        Bytes b = {uint8_t(entries.size() >> 8), uint8_t(entries.size())};
        for (const std::string& e : entries) {
            b.push_back(uint8_t(e.size()));
            b.insert(b.end(), e.begin(), e.end());
        }
        return b;
    };
    // The symbols are given in falling order of their codes, so the result below cannot be the
    // list order passed through unchanged.
    ResourceFile("symbols", {{{Code("STR#"), kScriptNameList}, list({"<=", ";", "("})}});
    gTwoByteText = true;
    BuildScriptNameLists();
    gTwoByteText = false;
    // By code: "(" 0x28, ";" 0x3B, "<=" 0x3C3D.
    EXPECT_EQ(gScriptNamesByValue, (std::vector<int16_t>{3, 2, 1}));
    // Only the number of entries is checked for the order by text, not the order itself.
    EXPECT_EQ(gScriptNamesByText.size(), 3u);
}

TEST_F(StartupPreferencesTest, TheApplicationGlobalsAreSetInTheirOrder) {
    // The resource file and the settings block have to be in place first, since the initialisation
    // reads and fills them.
    AppState().applicationResFileRef = CurResFile();
    ASSERT_TRUE(EnsureAppSettingsBlock());
    InitApplicationGlobals();
    EXPECT_EQ(AppGlobals().hostVersionStamp, kHostVersionStamp);
    EXPECT_EQ(gAppGlobalsStamp, kAppGlobalsStamp);
    EXPECT_EQ(AppGlobals().structureCreator, kDefaultStructureCreator);
    ASSERT_NE(AppGlobals().lockModeHandle, nullptr);
    // The lock mode lies behind a handle, hence the two dereferences to reach its value.
    EXPECT_EQ(**AppGlobals().lockModeHandle, kDefaultLockMode);
    ASSERT_NE(AppGlobals().errorMessageBuffer, nullptr);
    EXPECT_EQ(GetHandleSize(AppGlobals().errorMessageBuffer), kErrorMessageBufferSize);
    EXPECT_NE(AppGlobals().interprocessVariables, nullptr);
    EXPECT_EQ(AppGlobals().commandNameCount, 971);
    EXPECT_EQ(AppGlobals().scriptNameCount, 46);
    EXPECT_EQ(QDSwapTextFlags(0), 7u); // Quartz rendering with its metrics
    EXPECT_NE(GetMenuBarListEntry(1), nullptr);
    EXPECT_EQ(gInterfaceFonts.largeSize, 12);
    EXPECT_GT(gSmallTextMetrics.lineHeight, 0);
    EXPECT_FALSE(AppState().quitInProgress);
    // The fixed system is 10.4: Mac OS X and 10.3 or later; the separators are STR# 104's.
    EXPECT_TRUE(gRunningOnMacOSX);
    EXPECT_TRUE(gRunningOnMacOSX103);
    // Separators are Pascal strings: byte 0 is the length and byte 1 the first character.
    EXPECT_EQ(gSeparatorStrings[0][0], 1);
    EXPECT_EQ(gSeparatorStrings[0][1], ';');
    EXPECT_EQ(gSeparatorStrings[14][0], 2); // item 15 ":="
    // A restart keeps the buffers; a final quit frees them.
    ReleaseOrRemakeEngineBuffers(false);
    EXPECT_NE(AppGlobals().errorMessageBuffer, nullptr);
    ReleaseOrRemakeInterprocessVariables(false);
    EXPECT_NE(AppGlobals().interprocessVariables, nullptr);
    ReleaseOrRemakeEngineBuffers(true);
    ReleaseOrRemakeInterprocessVariables(true);
    EXPECT_EQ(AppGlobals().errorMessageBuffer, nullptr);
    EXPECT_EQ(AppGlobals().interprocessVariables, nullptr);
}

// A job that shows nothing leaves the command and theme lists to its database's open; a run that
// shows its window has them from the start.
TEST_F(StartupPreferencesTest, AJobThatShowsNothingLeavesTheCommandListsToTheOpen) {
    struct ShowsNothingSession final : IShellMaintenance {
        bool ShowsNothing() override { return true; }
    };
    ShowsNothingSession quiet;
    AppState().applicationResFileRef = CurResFile();
    ASSERT_TRUE(EnsureAppSettingsBlock());
    // The silent session comes first and the ordinary run second; a null maintenance object means
    // there is no session.
    for (const bool showsNothing : {true, false}) {
        SetShellMaintenance(showsNothing ? &quiet : nullptr);
        // Lists filled earlier would make the emptiness check meaningless, so each round starts
        // without them.
        ResetCommandLists();
        InitApplicationGlobals();
        EXPECT_EQ(gCommandList.empty(), showsNothing);
        // The other globals are set alike.
        EXPECT_EQ(AppGlobals().commandNameCount, 971);
    }
    SetShellMaintenance(nullptr);
}

// The interface fonts are measured for a run that shows its window, not for a job that shows
// nothing, at the start-up and at a structure's open alike.
TEST_F(StartupPreferencesTest, AJobThatShowsNothingMeasuresNoInterfaceFont) {
    struct ShowsNothingSession final : IShellMaintenance {
        bool ShowsNothing() override { return true; }
    };
    ShowsNothingSession quiet;
    // Gives real sizes to measure, so a line height of 0 can only mean that no measuring took
    // place.
    gInterfaceFonts = InterfaceFontSet{3, 10, 14, 4, 11};
    for (const bool showsNothing : {true, false}) {
        SCOPED_TRACE(showsNothing ? "shows nothing" : "shows its window");
        SetShellMaintenance(showsNothing ? &quiet : nullptr);
        // Cleared in every round, so metrics from before cannot pass for freshly measured ones.
        gSmallTextMetrics = gLargeTextMetrics = gFixedTextMetrics = InterfaceFontMetrics{};
        ComputeInterfaceFontMetrics();
        EXPECT_EQ(gSmallTextMetrics.lineHeight == 0, showsNothing);
        EXPECT_EQ(gLargeTextMetrics.lineHeight == 0, showsNothing);
        EXPECT_EQ(gFixedTextMetrics.lineHeight == 0, showsNothing);
    }
    SetShellMaintenance(nullptr);
}

// Without the whole look manager no form object could be drawn: the start-up reports the memory
// error on standard error and ends with status 1.
TEST_F(StartupPreferencesTest, TheStartUpEndsWhenTheLookManagerCannotBeMade) {
    struct NoLookManager final : IShellDrawing {
        bool MakeLookManager() override { return false; }
    };
    AppState().applicationResFileRef = CurResFile();
    ASSERT_TRUE(EnsureAppSettingsBlock());
    NoLookManager drawing;
    SetShellDrawing(&drawing);
    // In this style the child process runs the test program again from its start, so the fixture
    // is set up anew there. GoogleTest restores its flags after each test, so the setting does not
    // spread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit takes place in the child, so this process goes on to the line that clears the
    // drawing pointer. The message is a regular expression matched against standard error, which
    // is why its parentheses are escaped.
    EXPECT_EXIT(InitApplicationGlobals(), ::testing::ExitedWithCode(1),
                "The look manager cannot be made \\(error -108\\)");
    SetShellDrawing(nullptr);
}

} // namespace
