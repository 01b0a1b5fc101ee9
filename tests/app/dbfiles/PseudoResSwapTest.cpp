// Per-type conversion of structure resources: one hand-written image per rule in both orders,
// the edge cases of the rules, counts that reach past the end, a conversion there and back for
// every type of the table, and the file's own templates.
#include <gtest/gtest.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <random>
#include <sstream>

#include "Bytes.h"
#include "PseudoTestSupport.h"
#include "dbfiles/PseudoResSwap.h"
#include "dbfiles/ScrambleKeys.h"
#include "storage/internal/file/SwapTemplates.h"

namespace {

using kztest::Bytes;
using namespace kzpseudotest;

// Test layouts for the numbered templates that the rules apply (the real layouts belong to
// the records' own owners); words throughout, sized as the rules size them.
const char* const kTestTemplates = "Table 13\nSwap16\nSwap32\nSkipBytes [2]\nEndTemplate\n"
                                   "Positions 16\nSwap32 [11]\nEndTemplate\n"
                                   "HelpList 17\nSwap16 [9]\nEndTemplate\n"
                                   "FormLine 24\nSwap16 [19]\nEndTemplate\n"
                                   "FormField 25\nSkipBytes [14]\nSwap16 [14]\nEndTemplate\n"
                                   "FormTail 27\nSwap16 [34]\nEndTemplate\n"
                                   "FormItem 28\nSwap16 [14]\nEndTemplate\n"
                                   "FormString 29\nSwap16 [14]\nEndTemplate\n"
                                   "FormPicture 30\nSwap32 [12]\nEndTemplate\n"
                                   "MethodLine 31\nSwap16 [8]\nEndTemplate\n"
                                   "FormButton 32\nSwap16 [17]\nEndTemplate\n"
                                   "Fields 33\nSwap32 [12]\nEndTemplate\n";

// Every test here runs with the application's resource file open and the swap templates loaded. A
// fatal failure in SetUp keeps the test body from running, so no rule is tried without its
// templates.
class PseudoResSwapTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {}
    void SetUp() override {
        ASSERT_GE(kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm), 0);
        const std::string installed = kztest::ReadFileText(std::string(KZ_APP_BUNDLE) +
                                                           "/Contents/Kz Extensions/ByteSwap.txt");
        // A missing or empty installed text has to stop here. Otherwise the test templates alone
        // would still load, and the failure would show up only later as a wrong image.
        ASSERT_FALSE(installed.empty());
        const std::string text = installed + kTestTemplates;
        // Both texts go through one parse, so a mistake in either one fails the load with its
        // reason and line. The line counts from the start of the joined text, not of the part that
        // holds the mistake.
        ASSERT_EQ(noErr, LoadSwapTemplatesFromText(text.data(), text.size()))
            << LastSwapTemplateFailure().fReason << " at line " << LastSwapTemplateFailure().fLine;
    }
    // GoogleTest calls TearDown even after a fatal failure in SetUp, so both calls must also cope
    // with templates that were never loaded.
    void TearDown() override {
        DisposeSwapTemplates();
        ResetScrambleKeys();
    }
};

// Images written field by field: "w:0102" a word, "l:01020304" a long, "b:0A0B…" bytes as they
// are, "z:12" twelve zero bytes. The memory image holds words and longs big-endian, the file
// image little-endian.
struct Images {
    Bytes memory, file;
};

// Tokens are split at white space, the kind is the first character and the value starts at the
// third. Each token adds the same number of bytes to both images, so they have equal lengths:
// w:0102 adds 01 02 to memory and 02 01 to file.
Images Fields(const std::string& text) {
    Images out;
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        const char kind = token[0];
        const std::string value = token.substr(2);
        if (kind == 'z') {
            // The count after z is decimal, unlike the hex digits after the other kinds: z:32 is
            // 32 bytes, not 50.
            const size_t n = std::stoul(value);
            out.memory.insert(out.memory.end(), n, 0);
            out.file.insert(out.file.end(), n, 0);
            continue;
        }
        const Bytes bytes = kztest::Hex(value);
        out.memory.insert(out.memory.end(), bytes.begin(), bytes.end());
        // A b run is copied in order to both images. A word or long is reversed as a whole for the
        // file, so l:01020304 becomes 04 03 02 01.
        if (kind == 'b')
            out.file.insert(out.file.end(), bytes.begin(), bytes.end());
        else
            out.file.insert(out.file.end(), bytes.rbegin(), bytes.rend());
        // A typing slip in a table, such as a w with three bytes or an unknown letter, is reported
        // under its own token, so it isn't taken for a wrong conversion.
        EXPECT_TRUE(kind == 'b' || (kind == 'w' && bytes.size() == 2) ||
                    (kind == 'l' && bytes.size() == 4))
            << token;
    }
    return out;
}

// The leading space lets the result be joined straight onto other field text. Words(4, 0x10) gives
// " w:0010 w:0011 w:0012 w:0013"; values that count up make a swap of the wrong pair visible. %04X
// is only a minimum width, so first + n - 1 must not pass 0xFFFF.
std::string Words(int n, int first = 1) {
    std::string s;
    char buf[16];
    for (int i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, " w:%04X", unsigned(first + i));
        s += buf;
    }
    return s;
}

// Works like Words with eight digits per value: Longs(4, 7) gives the longs 7 to 10, which carries
// on the numbering after a word 6.
std::string Longs(int n, int first = 1) {
    std::string s;
    char buf[20];
    for (int i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, " l:%08X", unsigned(0x01000000 * 0 + first + i));
        s += buf;
    }
    return s;
}

struct SwapCase {
    const char* name;
    ResType type;
    // A std::string rather than a literal, because many images are put together from Words, Longs
    // and repeated digits.
    std::string fields;
};

// The table is built on the first call and kept, so references into it stay valid. Sizes in the
// images matter: a Styl element is 32 + 2 + 204 = 238 bytes after two header words, and a Stlx
// element is 32 + 2 + 2 + 340 = 376. The count of a clut is one less than its entries, so w:0001
// is followed by two entries of four words.
const std::vector<SwapCase>& Cases() {
    // Some cases show where a rule stops. A PIC# of two records is 2 + 2 × 34 = 70 bytes; the one
    // of 69 bytes has only its count converted. LiHe takes 18 bytes per record, so the five bytes
    // after two records stay as they are. An xmd! of 8 bytes is four words, while xmd@ of the same
    // length is left alone.
    static const std::vector<SwapCase> cases = {
        {"nothing", Code("STR "), "b:0548656C6C6F"},
        {"words", Code("schd"), "w:0001 w:0002 w:0003 b:07"},
        {"longs", Code("offs"), "l:00000001 l:00000002 b:AB"},
        {"first long", Code("dusr"), "l:00000005 b:0006"},
        {"first 10 bytes", Code("PICT"), "w:0001 w:0002 w:0003 w:0004 w:0005 b:0006"},
        {"plpr", Code("plpr"), "l:00000001 w:0002 w:0003 l:00000004 l:00000005"},
        {"PIWZ", Code("PIWZ"), "l:00000001 l:00000002 w:0003 w:0004 w:0005 w:0006"},
        {"cdKz", Code("cdKz"), "l:00000001 l:00000002 w:0003 l:00000004"},
        {"QT", Code("QTab"), Longs(5) + " w:0006" + Longs(4, 7)},
        {"template", Code("FIKz"), "w:0002 l:00000003 b:0405 w:AAAA"}, // the rest is walked past
        {"template per record", Code("LiHe"), Words(9) + Words(9, 20) + " b:0102030405"},
        {"TPKz", Code("TPKz"), Longs(11) + " b:01"},
        {"f and 48 bytes", Code("fxyz"), Longs(12)},
        {"l and 14 bytes", Code("lXYZ"), Words(7)},
        {"m and 8 bytes", Code("mabc"), Words(4)},
        {"x and 8 bytes", Code("xmd!"), Words(4)},
        {"xmd@ of 8 bytes", Code("xmd@"), "b:0102030405060708"},
        {"F then i", Code("Fixy"), "b:01020304"},
        {"clut", Code("clut"), "l:00000007 w:8000 w:0001" + Words(4, 0x10) + Words(4, 0x20)},
        {"Styl 238", Code("Styl"), "w:0001 w:0009 z:32 w:1234 b:" + std::string(2 * 204, '7')},
        {"Stlx 376", Code("Stlx"),
         "w:0001 w:0009 z:32 w:1234 w:0002 b:" + std::string(2 * 340, '5')},
        {"PIC#", Code("PIC#"), "w:0002 z:32 w:0011 z:32 w:0022"},
        {"PIC# of another length", Code("PIC#"), "w:0002 z:32 b:0011 z:33"},
        {"NAM#", Code("NAM#"),
         "l:00000001 l:54455854 l:00000002 w:0080 b:03414243 z:28 w:FFFE b:00 z:31"},
        {"FON#", Code("FON#"), "w:0002 w:0015 b:034142 b:43 w:0016 b:0141"},
        {"help H", Code("KzHE"),
         "l:48787978 l:00000001 l:00000002 w:0001 l:00000003" + Words(8) + " l:00000009"},
        {"help blocks", Code("BAHE"),
         "l:41424344 l:00000003 b:010203 b:00 l:00000018 w:0001 w:0001" + Longs(4) +
             " w:0007 w:0008 l:0000000E" + Words(4) + " b:AAAA" + Words(4, 9)},
        {"old form list", Code("FOKz"),
         "b:1212 w:0003 b:0200" + Words(17) + " b:1200" + Words(4) + " b:0600" + Words(17, 0x30) +
             " b:0700"},
        {"old form field with tail", Code("FOKz"),
         "b:0000 w:0002 b:0900 b:0000000000000000 b:0501 l:00000007" + Words(14) +
             " b:024142 b:00 w:FFFE w:0003 w:0001" + Words(34) + " b:0141 b:0500" + Words(14) +
             " w:0003 b:414243 b:00"},
        {"methods", Code("CCKz"),
         // Five header words (one line); the line: its length 50, a 16-byte header whose second
         // word is the token area's length 34, and the tokens: a word, a long constant, a
         // field with one path word, a repeat of the 10 bytes before it, a plain token.
         "w:0001 w:0002 w:0003 w:0004 w:0001 w:0032" + Words(1, 0) + " w:0022" + Words(6) +
             " b:0100 w:1234 b:02000900 l:00000009 b:0300 w:0001 w:0002 w:0001 w:0005"
             " b:0A000000000000000000 b:0400"},
        {"form stream left alone", Code("FOKz"), "b:464F524D0001020304"},
    };
    return cases;
}

TEST_F(PseudoResSwapTest, EachRuleConvertsItsHandWrittenImageBothWays) {
    for (const SwapCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const Images images = Fields(c.fields);
        Bytes data = images.memory;
        SwapResourceToFile(true, c.type, int32_t(data.size()), data.data());
        // Checked after each direction separately, so that a failure shows which walk ran past the
        // end.
        EXPECT_FALSE(gSwapOverrun);
        EXPECT_EQ(kztest::ToHex(images.file), kztest::ToHex(data));
        // Starts from the output of the first call, so the counts that steer the walk are now in
        // file order and have to be converted before they are used.
        SwapResourceToNative(true, c.type, int32_t(data.size()), data.data());
        EXPECT_FALSE(gSwapOverrun);
        EXPECT_EQ(kztest::ToHex(images.memory), kztest::ToHex(data));
        // A native file never converts anything.
        SwapResourceToFile(false, c.type, int32_t(data.size()), data.data());
        SwapResourceToNative(false, c.type, int32_t(data.size()), data.data());
        EXPECT_EQ(images.memory, data);
    }
}

TEST_F(PseudoResSwapTest, ThePasswordTablesAreConvertedBetweenTheirScrambling) {
    // The user record is 4 + 32 + 16 + 32 + 16 + 2 + 6 + 4 = 112 bytes and the group with its one
    // member 2 + 32 + 2 + 2 + 2 = 40, which with the three leading words makes 158. A field of the
    // wrong width would shift everything after it.
    const Images plain = Fields(
        // Marker, one user, one group.
        "w:A0A0 w:0001 w:0001 "
        // The user: status, name, password, second name, reserved words, counter, date, extra.
        "l:FFFFEEA4 b:04557365" +
        std::string(2 * 28, '0') + " z:16 z:32" + Words(8) + " w:0009" + Words(3, 0x1F) +
        " l:00000077 "
        // The group: member count, name, its count again, extra, one member.
        "w:0001 b:05" +
        std::string(2 * 31, '1') + " w:0001 w:0005 w:3A99");
    // The first byte of the key is its length, and the key bytes follow it.
    const unsigned char* key = GetPasswordTableKey();
    // XOR with the key repeated over the table, so applying it twice gives the input back. With a
    // key of 5 bytes, byte 7 takes key[1 + 7 % 5], which is key[3]. The length must not be 0,
    // because of the remainder. The table is taken by value, which leaves the plain images
    // unscrambled for the later comparisons.
    auto scramble = [&](Bytes b) {
        for (size_t i = 0; i < b.size(); ++i)
            b[i] ^= key[1 + i % key[0]];
        return b;
    };
    Bytes data = scramble(plain.memory);
    SwapResourceToFile(true, Code("PAKz"), int32_t(data.size()), data.data());
    EXPECT_FALSE(gSwapOverrun);
    // The key byte depends on the position, so a scrambled word can't simply be reversed. For
    // w:0102 over key bytes k1 and k2 the file must hold 02^k1 01^k2, while reversing the
    // scrambled bytes gives 02^k2 01^k1. The conversion has to unscramble, swap and scramble
    // again.
    EXPECT_EQ(kztest::ToHex(scramble(plain.file)), kztest::ToHex(data));
    SwapResourceToNative(true, Code("PAKz"), int32_t(data.size()), data.data());
    EXPECT_EQ(kztest::ToHex(scramble(plain.memory)), kztest::ToHex(data));
    // The older form: two counts and 96-byte users.
    const Images older =
        Fields("w:0001 w:0000 l:00000001 z:64" + Words(8) + " w:0002" + Words(3) + " l:00000003");
    // The first word here is a user count instead of the A0A0 marker, and that tells the two forms
    // apart. The user is 4 + 64 + 16 + 2 + 6 + 4 = 96 bytes.
    data = scramble(older.memory);
    SwapResourceToFile(true, Code("PAKz"), int32_t(data.size()), data.data());
    EXPECT_EQ(kztest::ToHex(scramble(older.file)), kztest::ToHex(data));
}

struct EdgeCase {
    const char* name;
    ResType type;
    const char* hex; // the same in both directions: nothing is converted
};

TEST_F(PseudoResSwapTest, ImagesThatTheirRulesLeaveAlone) {
    // Length and leading bytes choose the rule as well as the type does. An lXYZ of 14 bytes is
    // converted as seven words in Cases(), and one of 16 bytes is left alone here.
    for (const EdgeCase& c :
         {EdgeCase{"PRKz of 9 bytes", Code("PRKz"), "010203040506070809"},
          EdgeCase{"form stream MROF", Code("FOKz"), "4D524F4601020304"},
          EdgeCase{"l and 16 bytes", Code("lXYZ"), "0102030405060708090A0B0C0D0E0F10"},
          EdgeCase{"Styl of no element size", Code("Styl"), "000100020102"}}) {
        SCOPED_TRACE(c.name);
        Bytes data = kztest::Hex(c.hex);
        const Bytes before = data;
        // The case is picked out by its name, so renaming it in the list would send it to the
        // comparison with the unchanged bytes, which it can't pass.
        if (std::string(c.name) == "Styl of no element size") {
            // Only its two words are converted.
            SwapResourceToFile(true, c.type, int32_t(data.size()), data.data());
            // The words 0001 and 0002 are reversed, and the final 01 02 stays, since an element
            // size of 2 is neither the 238 nor the 376 that Cases() converts.
            EXPECT_EQ("01 00 02 00 01 02", kztest::ToHex(data));
            continue;
        }
        SwapResourceToFile(true, c.type, int32_t(data.size()), data.data());
        EXPECT_EQ(before, data);
        SwapResourceToNative(true, c.type, int32_t(data.size()), data.data());
        EXPECT_EQ(before, data);
    }
}

// Counts that reach past the end: the walk stops there with the flag set, and touches no byte
// outside the resource (each image is a heap block of exactly its size). The images are in
// memory order and go to the file.
struct ShortCase {
    const char* name;
    ResType type;
    const char* memoryHex;
};

// The images fail at different depths. FON# promises 5 items, but its first string claims 255
// bytes and has one. The first methods token of one case repeats bytes when none come before it. A
// negative record count must raise the flag too, not pass as zero. The picture length 7FFFFFFF
// stands at the end of 18 bytes, so a check that adds it to the position would overflow an
// int32_t; it has to be compared with the bytes that remain.
const ShortCase kShortCases[] = {
    {"NAM# groups", Code("NAM#"), "000003E8 54455854 00000001 0080"},
    {"NAM# records", Code("NAM#"), "00000001 54455854 7FFFFFFF 0080"},
    {"NAM# negative records", Code("NAM#"), "00000001 54455854 FFFFFFFF"},
    {"FON# items", Code("FON#"), "0005 0001 FF41"},
    {"old forms nested to the end", Code("FOKz"), "0000 0001 1200 0001 0002 0003 0004 1200 0001"},
    {"old forms picture length", Code("FOKz"), "0000 0001 0A00 0001 0002 0003 0004 7FFFFFFF"},
    {"methods line length", Code("CCKz"), "0001 0002 0003 0004 0001 7FFF 0000 0004"},
    {"methods tokens", Code("CCKz"),
     "0001 0002 0003 0004 0001 0014 0000 0004 0000 0000 0000 0000 0000 0000 2500"},
    {"methods bad constant", Code("CCKz"),
     "0001 0002 0003 0004 0001 0016 0000 0004 0000 0000 0000 0000 0000 0000 0200 6300"},
    {"methods first token repeats", Code("CCKz"),
     "0001 0002 0003 0004 0001 0014 0000 0002 0000 0000 0000 0000 0000 0000 0A00"},
    {"password users", Code("PAKz"), "A0A0 7FFF 0000 00"},
    {"help records", Code("KzHE"), "48787978 00000001 00000002 7FFF 00000003"},
    {"help blocks", Code("BAHE"), "41424344 7FFFFFFF 01"},
    {"fixed fields", Code("plpr"), "00000001 0002 00"},
    {"first 10 bytes", Code("PICT"), "0001 0002 00"},
};

// WithParamInterface is used because TestWithParam derives from ::testing::Test itself, and the
// fixture would then have that base twice.
class ShortCases : public PseudoResSwapTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(ShortCases, StopAtTheEndWithTheFlag) {
    const Bytes image = kztest::Hex(GetParam().memoryHex);
    // Building the vector from the range sizes its block to the image, without spare capacity that
    // could hide an access just past the end from a memory checker.
    std::vector<uint8_t> data(image.begin(), image.end());
    SwapResourceToFile(true, GetParam().type, int32_t(data.size()), data.data());
    // Only the flag is compared. Fields before the stopping point may already be converted, so
    // after an overrun the image can be in mixed order.
    EXPECT_TRUE(gSwapOverrun);
}

INSTANTIATE_TEST_SUITE_P(Short, ShortCases, ::testing::ValuesIn(kShortCases),
                         [](const ::testing::TestParamInfo<ShortCase>& info) {
                             // GoogleTest doesn't accept spaces or # in a parameter's name, so
                             // "NAM# groups" becomes "NAM__groups". Names must stay unique after
                             // this, so two cases may not differ in punctuation alone. The cast
                             // keeps a negative char away from isalnum, where it is undefined.
                             std::string n;
                             for (const char* c = info.param.name; *c; ++c)
                                 n += std::isalnum(uint8_t(*c)) ? *c : '_';
                             return n;
                         });

// In this direction a count must be turned round before it can limit the walk: 0500 is 5 fonts,
// but 1280 if read big-endian. The marker A0A0 reads the same in both orders, so it can be
// recognised before anything is converted.
TEST_F(PseudoResSwapTest, CountsReadFromTheFileStopAtTheEndToo) {
    // Little-endian counts: 1000 groups, 5 fonts, 0x7FFF users.
    for (const auto& [type, hex] : {std::pair{Code("NAM#"), "E8030000 54584554 01000000 8000"},
                                    std::pair{Code("FON#"), "0500 0100 FF41"},
                                    std::pair{Code("PAKz"), "A0A0 FF7F 0000 00"}}) {
        const Bytes image = kztest::Hex(hex);
        std::vector<uint8_t> data(image.begin(), image.end());
        SwapResourceToNative(true, type, int32_t(data.size()), data.data());
        EXPECT_TRUE(gSwapOverrun) << hex;
    }
}

TEST_F(PseudoResSwapTest, EntriesAndElementsPastTheEndAreNotTouched) {
    // A colour table announcing 65536 entries holds one; a style table 0x7FFF elements, none.
    const Images clut = Fields("l:00000007 w:8000 w:FFFF" + Words(4));
    Bytes data = clut.memory;
    SwapResourceToFile(true, Code("clut"), int32_t(data.size()), data.data());
    // Unlike the images in kShortCases, a colour table with too few entries is no overrun. The
    // count FFFF stands for 65536 entries of 8 bytes, the one that is present is converted, and
    // the flag stays clear.
    EXPECT_FALSE(gSwapOverrun);
    EXPECT_EQ(kztest::ToHex(clut.file), kztest::ToHex(data));
    const Images styl = Fields("w:7FFF w:0001");
    data = styl.memory;
    SwapResourceToFile(true, Code("Styl"), int32_t(data.size()), data.data());
    EXPECT_EQ(kztest::ToHex(styl.file), kztest::ToHex(data));
}

// Every type of the table, on seeded images of several lengths: there and back again gives the
// bytes it started from, and nothing outside the image is touched.
TEST_F(PseudoResSwapTest, EveryTypeRoundTrips) {
    const char* const types[] = {
        "****", "ALDN", "BKBK", "BKBP", "BKDP", "BKSP", "BLDA", "BXPP", "CERT", "CMN#", "DOCH",
        "FOKU", "HEKz", "HTad", "IOth", "KOpt", "LBKP", "LCKM", "LPME", "List", "Look", "M68K",
        "MAP4", "MEGA", "MEPL", "MNFG", "MOD4", "MPPC", "MX86", "PBNM", "PKEY", "PRPG", "PSKz",
        "PrTo", "QATZ", "SENM", "SGAN", "SGGA", "SHCW", "SOna", "SOpr", "SOse", "STR ", "SYNT",
        "UUID", "VART", "VLFG", "WEDD", "WFSH", "WNKz", "Webf", "XTDE", "XXKz", "atbl", "brkl",
        "brkp", "comp", "dbpr", "dbws", "fnam", "form", "hmpg", "moKz", "path", "tmpf", "webl",
        "xmd@", "#GMO", "#GRP", "#MOD", "KzTR", "CRCM", "DBPR", "DICS", "DTPT", "FGdf", "FOR#",
        "KEYS", "LAYc", "LIBA", "PRO#", "SHDT", "TRI2", "VEKz", "ZRNT", "enu ", "expl", "exru",
        "pass", "proc", "rex1", "schd", "stru", "x001", "xfon", "fbo_", "POSW", "KzKz", "DPrt",
        "TBa2", "TBar", "XCXC", "grac", "mem!", "offs", "tim!", "RegI", "KzCo", "AUre", "CPEL",
        "CrSh", "FEc3", "FEsu", "HTpo", "HTpr", "PUBL", "RTOL", "RWDB", "RtoL", "SEpo", "SOOK",
        "TRHE", "afgn", "cmps", "cook", "creg", "cset", "dusr", "eSSL", "fnum", "fsiz", "rmax",
        "shpr", "tmpm", "umod", "wasw", "wcgi", "wcon", "wcpt", "wgen", "wjsc", "wlog", "wpas",
        "wpgc", "wpgo", "wprs", "wvar", "xchr", "keAl", "keMR", "keTI", "pver", "sslP", "wePR",
        "wsla", "PICT", "MEPI", "plpr", "PIWZ", "cdKz", "PRKz", "FIKz", "TFKz", "LEKz", "ENKz",
        "WLKz", "MEN4", "BAKz", "STKz", "StyS", "SCD#", "TAB#", "FGps", "FGS#", "FGls", "FGpp",
        "FGlp", "FGdl", "FGb#", "FGa#", "LiHe", "TPKz", "clut", "Styl", "Stlx", "PIC#", "FOKz",
        "CCKz", "cckz", "PAKz", "NAM#", "FON#", "KzHE", "BAHE", "CCHE", "FIHE", "FOHE", "GRHE",
        "IHHE", "MEHE", "QTxy", "fabc", "labc", "mabc", "xabc", "zzzz"};
    // Catches an entry added to or dropped from the list without the sum being changed. The 6 are
    // the names from QTxy to zzzz at the end, most of which are there for rules that go by the
    // first letters.
    EXPECT_EQ(200u + 6, std::size(types));
    // The fixed seed gives the same images on every run, so a failure can be repeated. All types
    // draw from one sequence, so a change to the types or lengths also changes the images that
    // come after it.
    std::mt19937 random(77);
    for (const char* name : types) {
        // Code takes an array of five characters, and the cast turns the pointer back into one.
        // Each name in the list must therefore have exactly four letters before its terminator.
        const ResType type = Code(*reinterpret_cast<const char(*)[5]>(name));
        // Several lengths are there to reach a rule: 8, 14 and 48 for the types known by their
        // first letter, 242 = 4 + 238 for one Styl element and 380 = 4 + 376 for one Stlx element.
        // At length 0 the vector's data pointer may be null, so the conversions must not read
        // through it.
        for (size_t length : {0, 1, 2, 7, 8, 10, 14, 16, 18, 48, 100, 242, 380, 1000}) {
            SCOPED_TRACE(testing::Message() << name << " of " << length);
            std::vector<uint8_t> data(length);
            // About three bytes in four are 0, 1 or 2. Counts made of them are small more often
            // than with even random bytes, which lets more walks get beyond their first record.
            for (uint8_t& b : data)
                b = uint8_t(random() % 4 == 0 ? random() : random() % 3);
            // The old forms in the tables above begin with two equal bytes, 1212 or 0000, while
            // the streams that are left alone don't. Equal bytes also read as the same word in
            // either order, so both directions start alike.
            if (length >= 2 && type == Code("FOKz")) data[1] = data[0];
            const std::vector<uint8_t> before = data;
            SwapResourceToFile(true, type, int32_t(length), data.data());
            SwapResourceToNative(true, type, int32_t(length), data.data());
            // The flag isn't checked, since random counts may well run past the end. What must
            // hold is that the way back stops at the same field as the way there; otherwise some
            // bytes would stay reversed.
            ASSERT_EQ(before, data);
        }
    }
}

TEST_F(PseudoResSwapTest, TheFilesOwnRecordsHaveTheirTemplates) {
    // A type list of two entries, little-endian in the file; converted to memory order by the
    // template (its count read before its bytes are reversed on this host).
    const Images list = Fields("w:0002 l:54455854"
                               " l:00000000 l:00001640 l:0000000D w:2000 w:0080 l:12345678"
                               " l:00000000 l:00001680 l:00000010 w:0800 w:FFFF l:9ABCDEF0");
    // The file image is the input because the count is read in this host's order: 02 00 is 2
    // entries here, while the memory image's 00 02 would be taken for 512. Each entry is 20 bytes,
    // so the list is 2 + 4 + 2 × 20 = 46 bytes.
    Bytes data = list.file;
    ASSERT_EQ(noErr, SwapRecordToFile(kSwapTemplatePseudoTypeList, data.data(), 1, nullptr,
                                      int32_t(data.size())));
    EXPECT_EQ(kztest::ToHex(list.memory), kztest::ToHex(data));
    // Nine longs make the 36 bytes given as the size below. The header has no count, so its
    // template is the same fixed run of longs for any content.
    const Images header = Fields(Longs(9));
    data = header.file;
    ASSERT_EQ(noErr, SwapRecordToFile(kSwapTemplatePseudoHeader, data.data(), 1, nullptr, 36));
    EXPECT_EQ(kztest::ToHex(header.memory), kztest::ToHex(data));
}

} // namespace
