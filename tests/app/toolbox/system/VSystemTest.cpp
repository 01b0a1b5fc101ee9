// The system object's services over the platform: the version, text settings, boolean words,
// fonts, screens, clicks, memory, serial ports, machine strings and text input.
#include <gtest/gtest.h>
#include <kzmac/Fonts.h>
#include <kzmac/Gestalt.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDDevices.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>
#include <kzmac/TextServices.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "CharsetTestSupport.h"
#include "PascalStrings.h"
#include "SystemTestSupport.h"
#include "TempFolder.h"
#include "ToolboxText.h"
#include "toolbox/core/SystemTextSettings.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/IntlStringServices.h"
#include "toolbox/system/VFile.h"
#include "toolbox/system/VIntlMgr.h"
#include "toolbox/system/VSystem.h"

namespace {

using kztest::Ascii;

namespace fs = std::filesystem;

// Each byte is widened as an unsigned value before it is appended, so a byte above 0x7F becomes
// the character of the same number and not a sign-extended one. No charset conversion takes part,
// which is why the tests pass ASCII here. An empty text gives an empty string.
VStr<255> Name(const char* text) {
    VStr<255> s;
    for (; *text; ++text)
        s.AppendUniChar(static_cast<uint8_t>(*text));
    return s;
}

// The application's own resource file, built from the resources of the application, on top
// of the chain and installed as the application's resource file.
class ApplicationResources {
public:
    // The file is opened and wrapped before the source is installed, because the source answers
    // with sFile from then on. A failed open is noted with EXPECT, since the ASSERT macros return
    // from the function and cannot stand in a constructor.
    ApplicationResources() {
        fRef = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        EXPECT_GE(fRef, 0);
        fFile = std::make_unique<VMacResFile>(fRef);
        sFile = fFile.get();
        // The lambda captures nothing and can reach the file only through the static sFile. Two of
        // these objects alive together would therefore share one pointer, and the first to end
        // would clear it for both.
        SetApplicationResFileSource([]() -> VResourceReader* { return sFile; });
    }
    ~ApplicationResources() {
        // Taken down from the outside in: first the source, then the pointer it answers with, then
        // the wrapper, and last the resource file the wrapper was built on.
        SetApplicationResFileSource(nullptr);
        sFile = nullptr;
        fFile.reset();
        // A negative reference means that the open failed and there is nothing to close.
        if (fRef >= 0) CloseResFile(fRef);
    }

private:
    static inline VResourceFile* sFile = nullptr;
    short fRef = -1;
    std::unique_ptr<VMacResFile> fFile;
};

// The version is packed as decimal digits in hex: 0x1049 stands for 10.4.9. The major, minor and
// patch numbers are asked for one by one, and the packed answer serves when the major number is
// missing.
TEST(SystemVersion, FallsBackToTheBCDAnswerWithoutTheMajorNumber) {
    EXPECT_EQ(ComputeSystemVersion(), 0x1049);
    kzplat::SetSystemVersion(0x1039);
    EXPECT_EQ(ComputeSystemVersion(), 0x1039);
    kzplat::SetSystemVersion(0x1052);
    kzplat::SetGestaltMissing(0x73797331); // 'sys1'
    EXPECT_EQ(ComputeSystemVersion(), 0x1052);
    // Making 'sys3' missing must bring 'sys1' back. With 'sys1' still missing, the packed answer
    // 0x1052 would be returned and not 0x1050, the version put together with patch 0.
    kzplat::SetGestaltMissing(0x73797333); // 'sys3': the patch counts 0
    EXPECT_EQ(ComputeSystemVersion(), 0x1050);
    EXPECT_NE(GetSystemVersion(), 0);
}

// Constructing the VSystem reads the resource and fills the shared settings record, and its end
// puts the record back. The application file is declared first so that it outlives the system
// object reading from it.
TEST(TextSettings, ReadFromTheApplicationsResourceAndPutBackAtTheEnd) {
    ApplicationResources app;
    {
        VSystem system;
        EXPECT_EQ(system.GetDecimalSeparator(), '.');
        EXPECT_EQ(system.GetThousandsSeparator(), ',');
        EXPECT_EQ(system.GetDateSeparator(), '/');
        EXPECT_EQ(system.GetTimeSeparator(), ':');
        EXPECT_EQ(system.GetDateOrder(), kDateOrderMDY);
        EXPECT_TRUE(system.IsTwelveHourCycle());
        EXPECT_TRUE(system.IsTimeCycleNotZeroBased());
        EXPECT_EQ(Ascii(system.GetMorningSuffix()), " AM");
        EXPECT_EQ(Ascii(system.GetEveningSuffix()), " PM");
        // The free function shows the same values as the object's getters. Code that holds no
        // VSystem reads them here, with the suffixes as Pascal strings.
        const SystemTextSettings& s = GetSystemTextSettings();
        EXPECT_EQ(s.timeSeparator, ':');
        EXPECT_EQ(kztest::PascalText(s.morningSuffix), " AM");
        EXPECT_NE(s.booleanWord, nullptr);
    }
    // The word source is gone together with the object, so no later caller can reach a destroyed
    // VSystem through the shared record.
    EXPECT_EQ(GetSystemTextSettings().booleanWord, nullptr);
}

// An 'itl0' of another country, written byte by byte.
TEST(TextSettings, EveryFieldComesFromItsOffset) {
    kzsystest::ResourceFolder folder;
    // The values differ from the US ones, so a getter that fell back to a default would show. The
    // 'h' at offset 20 comes back as the time separator, and the suffixes are read from four bytes
    // each, starting at offsets 12 and 16.
    const kzsystest::Bytes itl0 = {
        ',', '.', ';', 'E', 0,   0,   0x00, 0x01, 0x00, '.', 0x00, 0x00, // 24 hours, day first
        'v', 'm', 0,   0,   ' ', 'n', 'm',  'x', // morning; evening with space
        'h', 0,   0,   0,   0,   0,   0,    0,    0,    0,   0};
    folder.UseAsApplicationFile({{kResTypeIntlSettings, kIntlSettingsId, itl0}});
    VSystem system;
    EXPECT_EQ(system.GetDecimalSeparator(), ',');
    EXPECT_EQ(system.GetThousandsSeparator(), '.');
    EXPECT_EQ(system.GetDateSeparator(), '.');
    EXPECT_EQ(system.GetTimeSeparator(), 'h');
    EXPECT_EQ(system.GetDateOrder(), kDateOrderDMY);
    EXPECT_FALSE(system.IsTwelveHourCycle());
    EXPECT_TRUE(system.IsTimeCycleNotZeroBased());
    // A suffix without a leading space is given one: "vm" is stored and " vm" comes back. The zero
    // bytes that pad the field are dropped.
    EXPECT_EQ(Ascii(system.GetMorningSuffix()), " vm");
    // This suffix brings its own space and gets no second one. It also fills its four bytes
    // completely, so its end comes from the field's width and not from a zero byte.
    EXPECT_EQ(Ascii(system.GetEveningSuffix()), " nmx");
    const SystemTextSettings& s = GetSystemTextSettings();
    EXPECT_EQ(s.decimalSeparator, ',');
    EXPECT_EQ(s.thousandsSeparator, '.');
    EXPECT_EQ(s.dateSeparator, '.');
    EXPECT_EQ(s.timeSeparator, 'h');
    EXPECT_EQ(s.dateOrder, kDateOrderDMY);
    EXPECT_FALSE(s.twelveHour);
    EXPECT_EQ(kztest::PascalText(s.eveningSuffix), " nmx");
}

TEST(TextSettings, WithoutTheResourceTheUSDefaultsAndAColonBetweenTimeFields) {
    kzsystest::ResourceFolder folder;
    // A short resource counts as none.
    folder.UseAsApplicationFile({{kResTypeIntlSettings, kIntlSettingsId, {',', '.', ';'}}});
    VSystem system;
    // The stored ',' is not taken over although the short resource does hold that byte: the
    // settings come from the resource as a whole or not at all.
    EXPECT_EQ(system.GetDecimalSeparator(), '.');
    EXPECT_EQ(system.GetThousandsSeparator(), ',');
    EXPECT_EQ(system.GetDateSeparator(), '/');
    EXPECT_EQ(system.GetTimeSeparator(), ':');
    EXPECT_EQ(system.GetDateOrder(), 0);
    EXPECT_TRUE(system.IsTwelveHourCycle());
    EXPECT_TRUE(system.IsTimeCycleNotZeroBased());
    EXPECT_EQ(Ascii(system.GetMorningSuffix()), " AM");
    EXPECT_EQ(Ascii(system.GetEveningSuffix()), " PM");
    EXPECT_EQ(GetSystemTextSettings().timeSeparator, ':');
}

// The resource is let go after reading, also when it is too short to be used: asked again
// without loading, the map then holds no data for it.
TEST(TextSettings, TheResourceIsReleasedWhateverItsSize) {
    // One size that is long enough to be read and one that is not, so that both ways through the
    // reading code have to release the handle.
    const kzsystest::Bytes full(32, '.');
    const kzsystest::Bytes shortOne = {',', '.', ';'};
    for (const kzsystest::Bytes* bytes : {&full, &shortOne}) {
        kzsystest::ResourceFolder folder;
        folder.UseAsApplicationFile({{kResTypeIntlSettings, kIntlSettingsId, *bytes}});
        // Written out, so that the map may let its data go.
        UpdateResFile(CurResFile());
        { VSystem system; }
        // With loading off, GetResource hands out the map's handle without reading the data. An
        // empty master pointer then shows that the data was let go, while a handle still held by
        // the reader would show its bytes.
        SetResLoad(false);
        Handle again = GetResource(kResTypeIntlSettings, kIntlSettingsId);
        // The load flag is global to the Resource Manager. Left off, it would give empty handles
        // to the resource calls of later tests.
        SetResLoad(true);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(*again, nullptr) << bytes->size();
        ReleaseResource(again);
    }
}

TEST(BooleanWords, FromTheApplicationsListAndReadByTheTextForms) {
    ApplicationResources app;
    VSystem system;
    VStr<15> word;
    system.GetBooleanText(word, false);
    EXPECT_EQ(Ascii(word), "False");
    system.GetBooleanText(word, true);
    EXPECT_EQ(Ascii(word), "True");
    // One byte for the length and kBooleanWordMaxLength for the characters, as the word is a
    // Pascal string.
    uint8_t pword[kBooleanWordMaxLength + 1] = {};
    GetSystemBooleanWord(true, pword);
    EXPECT_EQ(kztest::PascalText(pword), "True");
    GetSystemBooleanWord(false, pword);
    EXPECT_EQ(kztest::PascalText(pword), "False");
}

TEST(BooleanWords, MissingListGivesEmptyWords) {
    kzsystest::ResourceFolder folder;
    // An application file without resources is installed, so the lookup meets an empty file and
    // not the words of another test.
    folder.UseAsApplicationFile({});
    VSystem system;
    VStr<15> word;
    system.GetBooleanText(word, true);
    EXPECT_EQ(word.GetLength(), 0);
    // The length byte starts at 9, so the 0 expected below proves that the call wrote an empty
    // word and did not just leave the buffer alone.
    uint8_t pword[kBooleanWordMaxLength + 1] = {9};
    GetSystemBooleanWord(true, pword);
    EXPECT_EQ(pword[0], 0);
}

// The text forms over real converters: the words of the list, and no empty word that would
// make the empty text true.
class BooleanTextForms : public kzcharset::CharsetTest {
protected:
    // The base fixture is set up first and torn down last, so the converter, the manager and the
    // string services live inside its span.
    void SetUp() override {
        CharsetTest::SetUp();
        gDefaultIntlMgr = Manager(ConverterFromResources(0), 1033);
        SetStringServices(&fServices);
    }
    void TearDown() override {
        // fServices is a member and dies with the fixture, so the global pointer to it is taken
        // back before that.
        SetStringServices(nullptr);
        CharsetTest::TearDown();
    }
    VIntlStringServices fServices{nullptr};
};

TEST_F(BooleanTextForms, WordsOfTheListAndNoneWithoutIt) {
    VStr<15> text;
    {
        // Both objects end with this block, so the second half starts without the word list. The
        // application file is declared first and therefore outlives the system object.
        ApplicationResources app;
        VSystem system;
        text.FromBoolean(true, kCurrentElement);
        EXPECT_EQ(Ascii(text), "True");
        text.FromBoolean(false, kCurrentElement);
        EXPECT_EQ(Ascii(text), "False");
        EXPECT_TRUE(Name("True").GetBoolean(kCurrentElement));
        EXPECT_FALSE(Name("False").GetBoolean(kCurrentElement));
    }
    kzsystest::ResourceFolder folder;
    folder.UseAsApplicationFile({});
    VSystem system;
    text.FromBoolean(true, kCurrentElement);
    EXPECT_EQ(text.GetLength(), 0);
    // Without a list the word for true is empty. A plain comparison would match the empty text
    // with it and answer true, so an empty word must not take part.
    EXPECT_FALSE(Name("").GetBoolean(kCurrentElement));
    // "1" and "true" are read as true without help from the list.
    EXPECT_TRUE(Name("1").GetBoolean(kCurrentElement));
    EXPECT_TRUE(Name("true").GetBoolean(kCurrentElement));
}

// LoadFonts fills two parallel lists, names and full names, and sorts them. The font numbers
// belong to the names by position, so they have to be moved along with them. A family whose name
// starts with '%' stays out of the lists but can still be looked up.
TEST(Fonts, SortedWithTheHiddenFamiliesApart) {
    VSystem system;
    system.LoadFonts();
    VArrayString* names = system.GetFontNames();
    VArrayString* fullNames = system.GetFontFullNames();
    ASSERT_EQ(names->GetCount(), 10);
    ASSERT_EQ(fullNames->GetCount(), 10);
    const char* expected[] = {"Arial",  "Courier",  "Geneva", "Helvetica", "Lucida Grande",
                              "Monaco", "New York", "Symbol", "Tahoma",    "Times"};
    // The toolbox arrays count from 1 and the C array from 0.
    for (int32_t i = 1; i <= 10; ++i) {
        EXPECT_EQ(Ascii(*names->GetStringPtr(i)), expected[i - 1]);
        EXPECT_EQ(Ascii(*fullNames->GetStringPtr(i)), expected[i - 1]);
    }
    EXPECT_TRUE(names->IsKeptSorted());
    // The numbers moved with the names.
    EXPECT_EQ(system.GetFontNumber(Name("Arial")), 1025);
    EXPECT_EQ(system.GetFontNumber(Name("Geneva")), 3);
    // 0 is a real font number here and also the answer for an unknown name, as "Nothing" shows
    // below. The number alone does not tell the two apart.
    EXPECT_EQ(system.GetFontNumber(Name("Lucida Grande")), 0);
    EXPECT_EQ(system.GetFontNumber(Name("%Menu")), 1026); // hidden
    EXPECT_EQ(system.GetFontNumber(Name("geneva")), 3);   // the system's answer
    EXPECT_EQ(system.GetFontNumber(Name("Nothing")), 0);
    VStr<255> name;
    system.GetFontName(21, name);
    EXPECT_EQ(Ascii(name), "Helvetica");
    system.GetFontName(1026, name);
    EXPECT_EQ(Ascii(name), "%Menu");
    system.GetFontName(systemFont, name);
    EXPECT_EQ(Ascii(name), "Lucida Grande");
    system.GetFontName(applFont, name);
    EXPECT_EQ(Ascii(name), "Geneva");
    // The string still holds "Geneva" from the call before, so the empty result shows that an
    // unknown number clears it.
    system.GetFontName(999, name);
    EXPECT_EQ(name.GetLength(), 0);
    EXPECT_EQ(system.GetSystemFontSize(), kKzSystemFontSize);
}

TEST(Screens, BoundsAndTheBestScreenWithTies) {
    // A Rect is written top, left, bottom, right. The second screen therefore stands to the right
    // of the first and the third below it, and the lower right quarter of the desktop belongs to
    // no screen.
    const Rect screens[] = {{0, 0, 768, 1024}, {0, 1024, 768, 2048}, {768, 0, 1536, 1024}};
    kzplat::SetScreens(screens, 3);
    VSystem system;
    VRect main;
    system.GetMainScreenBounds(main);
    EXPECT_EQ(main.GetLeft(), 0);
    EXPECT_EQ(main.GetWidth(), 1024);
    EXPECT_EQ(main.GetHeight(), 768);
    // Points take the horizontal coordinate first, unlike the Rects above: 1500 lies between 1024
    // and 2048, on the second screen.
    const VPoint onSecond(1500, 10), nowhere(5000, 5000);
    VRect r = system.GetScreenBounds(&onSecond);
    EXPECT_EQ(r.GetLeft(), 1024);
    EXPECT_EQ(r.GetTop(), 0);
    r = system.GetScreenBounds(&nowhere);
    EXPECT_TRUE(r.GetWidth() == 0 && r.GetHeight() == 0 && r.GetLeft() == 0);
    // No point means the whole desktop, the box around the three screens: 2048 wide and 1536 high.
    r = system.GetScreenBounds(nullptr);
    EXPECT_EQ(r.GetWidth(), 2048);
    // The handles are collected in the order of the device list, the order that settles a tie. The
    // index in a case refers to this list.
    GDHandle list[3];
    list[0] = GetDeviceList();
    list[1] = GetNextDevice(list[0]);
    list[2] = GetNextDevice(list[1]);
    const struct {
        VRect rect;
        int device;
    } cases[] = {
        {VRect(1000, 100, 48, 10), 0}, // 24 on each of the first two: the earlier one
        {VRect(1000, 100, 50, 10), 1}, // more on the second
        {VRect(100, 760, 10, 20), 2},  // 8 rows on the first, 12 on the third
        {VRect(9000, 9000, 5, 5), 0},  // none: the main device
        {VRect(1020, 764, 8, 8), 0},   // four devices' corners meet: equal areas
    };
    // The screen with the largest shared area wins, and a later one must be strictly larger. The
    // rectangle at 1000 with width 50 covers 24 columns of the first screen and 26 of the second;
    // with width 48 it is 24 to 24 and the earlier screen stays.
    for (const auto& c : cases)
        EXPECT_EQ(system.GetBestScreenForRect(c.rect), list[c.device]) << c.device;
    EXPECT_EQ(system.GetMenuBarHeight(true), kDefaultMenuBarHeight);
    EXPECT_EQ(system.GetMenuBarHeight(false), kKzMenuBarHeight);
    EXPECT_EQ(system.GetHelpTagDelay(), 30u);
    // Widths and heights of the same bounds: the screen under the point, none, the desktop.
    EXPECT_EQ(system.GetScreenWidthAt(&onSecond), 1024);
    EXPECT_EQ(system.GetScreenHeightAt(&onSecond), 768);
    EXPECT_EQ(system.GetScreenWidthAt(&nowhere), 0);
    EXPECT_EQ(system.GetScreenHeightAt(&nowhere), 0);
    EXPECT_EQ(system.GetScreenWidthAt(nullptr), 2048);
    EXPECT_EQ(system.GetScreenHeightAt(nullptr), 1536);
}

// The ticks are handed in with the clicks, so a series can be played through without waiting.
TEST(Clicks, CountedBySeriesAndTheSameClickKeepsItsCount) {
    VSystem system;
    const uint32_t t = GetSystemTicks() + 1000;
    const uint32_t interval = GetDoubleClickTime();
    // The steps build on one another and must stay in this order. The release answers 0 but keeps
    // the series, so the press at t + 10 counts 3. The press at t + 13 + interval comes exactly
    // one interval after the one before and already starts anew, so the gap has to be shorter than
    // the interval. The distance may be 2 pixels in a direction, but not 3.
    const struct {
        int32_t x, y;
        uint32_t tick;
        bool released;
        int16_t count;
    } steps[] = {
        {100, 100, t, false, 1},
        {102, 98, t + 5, false, 2}, // 2 px apart, within the interval
        {102, 98, t + 5, false, 2}, // the same click asked again
        {102, 98, t + 6, true, 0},  // a release changes nothing
        {104, 100, t + 10, false, 3},
        {400, 400, t + 12, false, 1},            // far away
        {403, 400, t + 13, false, 1},            // 3 px is too far
        {403, 400, t + 13 + interval, false, 1}, // too late
        {403, 401, t + 14 + interval, false, 2},
    };
    for (const auto& s : steps)
        EXPECT_EQ(system.CountClickAt(s.x, s.y, s.tick, s.released), s.count)
            << s.x << "," << s.y << " @" << s.tick - t;
}

TEST(Memory, PhysicalMemoryFitsThirtyTwoBits) {
    EXPECT_EQ(GetPhysicalMemorySize(), 1u << 30);
    kzplat::SetPhysicalMemory(8ull << 30);
    // 8 GB is 2 to the power of 33, whose low 32 bits are 0. The answer stops at the largest
    // 32-bit value, where plain truncation would report no memory.
    EXPECT_EQ(GetPhysicalMemorySize(), 0xFFFFFFFFu);
}

// The lookup is pointed at a temporary folder laid out like the system's list of terminals, so the
// result does not depend on the ports of the machine running the test.
class SerialPorts : public ::testing::Test {
protected:
    void SetUp() override { kzplat::SetSerialDeviceFolder(fFolder.c_str()); }
    void TearDown() override { kzplat::SetSerialDeviceFolder(nullptr); }
    // Makes one folder per terminal. The "device" link inside marks a terminal with hardware
    // behind it; here it simply points back to the test folder.
    void AddDevice(const std::string& name, bool withDevice) {
        fs::create_directory(fFolder / name);
        if (withDevice) fs::create_directory_symlink(fFolder, fFolder / name / "device");
    }
    // Must stand before fFolder, which is initialised from it: members are built in the order of
    // their declaration.
    kztest::TempFolder fTemp{"kztty"};
    fs::path fFolder = fTemp.Path();
};

TEST_F(SerialPorts, NoDevicesGiveTrueAndEmptyArrays) {
    VSystem system;
    VArrayLong numbers;
    VArrayString paths;
    // Both arrays start with an entry, so the counts of 0 show that the call empties them and does
    // not append.
    numbers.AppendLong(7, false);
    const VStr<255> stale = Name("stale");
    paths.AppendString(&stale, false);
    AddDevice("tty1", false); // a terminal without a device
    EXPECT_TRUE(system.GetSerialPorts(numbers, paths));
    EXPECT_EQ(numbers.GetCount(), 0);
    EXPECT_EQ(paths.GetCount(), 0);
}

TEST_F(SerialPorts, EachDeviceGetsTheNextNumberAndItsPath) {
    // Added in reverse order of name, yet ttyS0 comes first in the result: the devices are sorted
    // before they are numbered. tty0 has no device and uses up no number.
    AddDevice("ttyUSB0", true);
    AddDevice("ttyS0", true);
    AddDevice("tty0", false);
    VSystem system;
    VArrayLong numbers;
    VArrayString paths;
    ASSERT_TRUE(system.GetSerialPorts(numbers, paths));
    ASSERT_EQ(numbers.GetCount(), 2);
    ASSERT_EQ(paths.GetCount(), 2);
    // Positions in the array count from 1, the port numbers themselves from 0.
    EXPECT_EQ(numbers.GetLong(1), 0);
    EXPECT_EQ(numbers.GetLong(2), 1);
    EXPECT_EQ(Ascii(*paths.GetStringPtr(1)), "/dev/tty.ttyS0");
    EXPECT_EQ(Ascii(*paths.GetStringPtr(2)), "/dev/tty.ttyUSB0");
}

TEST(MachineInfo, StringsByTheirSelectors) {
    uint8_t text[256];
    GetMachineInfoString(kMachineInfoSystemName, text);
    EXPECT_EQ(kztest::PascalText(text), "Linux");
    GetMachineInfoString(kMachineInfoRelease, text);
    // The release and the node name depend on the machine, so only a non-empty answer is asked
    // for.
    EXPECT_GT(text[0], 0);
    GetMachineInfoString(kMachineInfoNodeName, text);
    EXPECT_GT(text[0], 0);
    // A selector without an answer, whether known or out of range, writes an empty string. The 9
    // set before each call makes a buffer left untouched visible.
    for (int32_t selector : {int32_t{kMachineInfoComputerName}, -1, 6, 1000}) {
        text[0] = 9;
        GetMachineInfoString(selector, text);
        EXPECT_EQ(text[0], 0) << selector;
    }
    // A null buffer is accepted and nothing is written.
    GetMachineInfoString(kMachineInfoSystemName, nullptr);
}

// The cut is made at the last dot, so "archive.tar.gz" loses ".gz" alone. A leading dot counts
// too, which leaves nothing of ".hidden".
TEST(FileNames, StripFileExtension) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"report.txt", "report"}, {"archive.tar.gz", "archive.tar"},
                 {"plain", "plain"},       {".hidden", ""},
                 {"dot.", "dot"},          {"", ""}};
    for (const auto& c : cases) {
        VStr<255> name = Name(c.in);
        StripFileExtension(name);
        EXPECT_EQ(Ascii(name), c.out) << c.in;
    }
}

TEST(DateTime, TheVirtualClocksDate) {
    VSystem system;
    SystemDateTime now{};
    system.GetDateTime(now);
    // 2004-04-07 16:06:00, a Wednesday.
    const SystemDateTime expected{2004, 4, 7, 3, 16, 6, 0, 0};
    EXPECT_EQ(std::memcmp(&now, &expected, sizeof now), 0);
}

TEST(TextInput, ActivationPolicy) {
    VSystem system;
    VTSMTEDoc& own = system.GetTextServicesDocument();
    ASSERT_NE(own.GetDocumentId(), nullptr);
    // No document is active yet, so the object's own one is activated without force.
    system.ActivateTextInput(false);
    EXPECT_TRUE(own.IsActive());
    EXPECT_TRUE(kzplat::TSMDocumentUsesInputWindow(own.GetDocumentId()));

    // Another document active: activation without force waits; with force it takes over.
    InterfaceTypeList types = {kUnicodeDocumentInterfaceType};
    TSMDocumentID other = nullptr;
    // Stands for a document of some other owner, made directly with the Text Services Manager and
    // not by the system object.
    ASSERT_EQ(NewTSMDocument(1, types, &other, 0), noErr);
    ASSERT_EQ(ActivateTSMDocument(other), noErr);
    system.ActivateTextInput(false);
    EXPECT_EQ(TSMGetActiveDocument(), other);
    // Deactivation without force leaves a document that is not ours alone.
    system.DeactivateTextInput(false);
    EXPECT_EQ(TSMGetActiveDocument(), other);
    system.ActivateTextInput(true);
    EXPECT_TRUE(own.IsActive());
    // Now the active document is the object's own, so no force is needed to end it.
    system.DeactivateTextInput(false);
    EXPECT_FALSE(VTSMTEDoc::IsAnyActive());
    system.DeactivateTextInput(true); // nothing active: harmless
    EXPECT_EQ(DeleteTSMDocument(other), noErr);
}

TEST(TextInput, TheDocumentGoesWithItsOwner) {
    TSMDocumentID id = nullptr;
    {
        VTSMTEDoc document(false);
        // The number is kept outside the block because it is asked about after the object has
        // gone.
        id = document.GetDocumentId();
        ASSERT_NE(id, nullptr);
        EXPECT_EQ(document.Activate(), noErr);
        EXPECT_FALSE(kzplat::TSMDocumentUsesInputWindow(id));
        EXPECT_TRUE(document.IsActive());
    }
    EXPECT_EQ(TSMGetActiveDocument(), nullptr);
    // The destructor deactivates the document and deletes it as well: the old number is no longer
    // known.
    EXPECT_EQ(ActivateTSMDocument(id), tsmInvalidDocIDErr);
}

// The fonts of the application's file and of its bundle's resources folder are activated.
TEST(Fonts, ActivatedFromTheApplicationFileAndTheBundlesResources) {
    kztest::TempFolder folder;
    const std::string bundle = folder.Path() + "/Kz.app";
    fs::create_directories(bundle + "/Contents/MacOS");
    fs::create_directories(bundle + "/Contents/Resources");
    const std::string exe = bundle + "/Contents/MacOS/Kz";
    // The file needs to exist but is not run, so a single byte will do.
    std::ofstream(exe) << "x";
    kzplat::SetApplicationFile(exe.c_str());
    {
        VSystem system;
        system.LoadFonts();
    }
    // The order counts: the application's file comes first, the resources folder after it.
    const std::vector<std::string> both = {exe, bundle + "/Contents/Resources"};
    EXPECT_EQ(kzplat::ActivatedFontFiles(), both);

    // Outside a bundle only the file; a bundle without resources folder adds nothing.
    kzplat::ResetForTest();
    const std::string plain = folder.Path() + "/plain";
    std::ofstream(plain) << "x";
    kzplat::SetApplicationFile(plain.c_str());
    {
        VSystem system;
        system.LoadFonts();
    }
    EXPECT_EQ(kzplat::ActivatedFontFiles(), std::vector<std::string>{plain});
    kzplat::ResetForTest();
    // The bundle is still recognisable by its path, but there is no folder left to activate, so
    // the program file stands alone in the list.
    fs::remove_all(bundle + "/Contents/Resources");
    kzplat::SetApplicationFile(exe.c_str());
    {
        VSystem system;
        system.LoadFonts();
        // The ten families come from the system's list and do not depend on what the bundle
        // brings.
        EXPECT_EQ(system.GetFontNames()->GetCount(), 10);
    }
    EXPECT_EQ(kzplat::ActivatedFontFiles(), std::vector<std::string>{exe});
    kzplat::ResetForTest();
}

TEST(ApplicationFile, TheRunningProgramsFile) {
    VSystem system;
    // The caller owns the returned VFile, hence the unique_ptr.
    std::unique_ptr<VFile> file(system.GetApplicationFile());
    ASSERT_NE(file, nullptr);
}

} // namespace

namespace {

TEST(MouseAndKeys, ButtonAndControlWithAndWithoutTracking) {
    EXPECT_FALSE(IsMouseButtonDown(false));
    EXPECT_FALSE(IsMouseButtonDown(true));
    EXPECT_FALSE(IsPlainMouseDown(false));
    EXPECT_FALSE(IsControlMouseDown(true));
    EventRecord press{};
    press.what = mouseDown;
    // A Point holds the vertical coordinate first. GetGlobalMousePosition hands out the horizontal
    // one first, so 6 is expected in h and 5 in v.
    press.where = Point{5, 6};
    press.modifiers = controlKey;
    kzplat::PostEvent(press);
    // Without tracking the state is looked at and not used up: the calls below still see the same
    // press.
    EXPECT_TRUE(IsMouseButtonDown(false));
    EXPECT_TRUE(IsControlMouseDown(false));
    EXPECT_FALSE(IsPlainMouseDown(false));
    int32_t h = 0, v = 0;
    GetGlobalMousePosition(h, v);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(v, 5);
    EXPECT_FALSE(IsShiftKeyDown());
    EXPECT_FALSE(IsCommandKeyDown());
    EXPECT_FALSE(IsOptionKeyDown());
}

// Tracking follows the current port, here a window's.
TEST(MouseAndKeys, TrackingOnTheCurrentWindowPort) {
    // Top 50, left 100, bottom 250, right 400. The press at vertical 70 and horizontal 130 falls
    // inside.
    WindowRef window = kzplat::NewTestWindow(Rect{50, 100, 250, 400});
    ASSERT_NE(window, nullptr);
    SetPort(GetWindowPort(window));
    EventRecord press{};
    press.what = mouseDown;
    press.where = Point{70, 130};
    press.modifiers = controlKey;
    kzplat::PostEvent(press);
    EXPECT_TRUE(IsMouseButtonDown(true));
    // A fresh press is posted before each question, so no answer depends on what tracking did with
    // the press before it.
    kzplat::PostEvent(press);
    EXPECT_TRUE(IsControlMouseDown(true));
    kzplat::PostEvent(press);
    EXPECT_FALSE(IsPlainMouseDown(true));
    press.modifiers = 0;
    kzplat::PostEvent(press);
    EXPECT_TRUE(IsPlainMouseDown(true));
}

// Control held, a plain press, a release and no event at all, with and without tracking: a
// wait that times out with the button up ends the press.
TEST(MouseAndKeys, StillDownRefusesControlAndEndsAtTheRelease) {
    WindowRef window = kzplat::NewTestWindow(Rect{50, 100, 250, 400});
    ASSERT_NE(window, nullptr);
    SetPort(GetWindowPort(window));
    EXPECT_FALSE(IsMouseStillDown(false));
    EXPECT_FALSE(IsMouseStillDown(true));
    const struct {
        EventKind what;
        EventModifiers modifiers;
        bool track;
        bool expected;
    } cases[] = {
        {mouseDown, controlKey, true, false},
        {mouseDown, controlKey, false, false},
        {mouseDown, 0, true, true},
        {mouseDown, 0, false, true},
        {mouseUp, 0, true, false},
    };
    for (const auto& c : cases) {
        // Removes what the case before left in the queue. A leftover press could otherwise answer
        // for this case.
        FlushEvents(everyEvent, 0);
        EventRecord event{};
        event.what = c.what;
        event.where = Point{70, 130};
        event.modifiers = c.modifiers;
        kzplat::PostEvent(event);
        EXPECT_EQ(IsMouseStillDown(c.track), c.expected)
            << c.what << " " << c.modifiers << " " << c.track;
    }
    FlushEvents(everyEvent, 0);
}

} // namespace
