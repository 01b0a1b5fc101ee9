// The strings' conversions within their own sets, the plain byte-string functions, resource
// strings, and what strings do while no language services are installed.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Bytes.h"
#include "TempFolder.h"
#include "toolbox/core/ByteStringFunctions.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VStringServices.h"
#include "toolbox/core/VUniString.h"

namespace {

using kztest::Bytes;

constexpr ResType kStringListType = 0x53545223; // 'STR#'

// Copies one byte per character, so it suits the byte strings here and not a UniChar string. The
// buffer is locked just for the copy and unlocked on every path.
Bytes BytesOf(VString& s) {
    Bytes out(static_cast<size_t>(s.GetLength()));
    auto* chars = static_cast<const uint8_t*>(s.LockBuffer());
    if (chars && !out.empty()) std::memcpy(out.data(), chars, out.size());
    s.UnlockBuffer();
    return out;
}

TEST(ByteStringFunctions, ClipToTheBuffer) {
    EXPECT_EQ(CStringLength("abc"), 3);
    EXPECT_EQ(CStringLength(nullptr), 0);
    const UniChar u[] = {'a', 'b', 0};
    EXPECT_EQ(UniStringLength(u), 2);
    EXPECT_EQ(UniStringLength(nullptr), 0);
    char copy[4] = {'x', 'x', 'x', 'x'};
    CopyCString("ab", copy);
    EXPECT_STREQ(copy, "ab");
    CopyCString(nullptr, copy);

    const uint8_t pstr[] = {5, 'h', 'e', 'l', 'l', 'o'};
    struct Case {
        // The size counts the whole buffer, including the length byte or the terminator, so 4
        // keeps 3 characters. A kept count of -1 means that the buffer must stay untouched. At
        // size 1 the first two functions still write an empty string, while CopyCStringToPBuffer
        // writes nothing. 400 exceeds the real 16-byte arrays and works because the text's 5
        // characters bound what is written.
        int32_t size;
        int32_t pKept;   // CopyPStringToBuffer
        int32_t cKept;   // CopyPStringToCBuffer
        int32_t toPKept; // CopyCStringToPBuffer
    };
    const Case cases[] = {{-1, -1, -1, -1}, {0, -1, -1, -1}, {1, 0, 0, -1}, {2, 1, 1, 1},
                          {4, 3, 3, 3},     {6, 5, 5, 5},    {9, 5, 5, 5},  {400, 5, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        uint8_t p[16];
        std::memset(p, 0xEE, sizeof p);
        CopyPStringToBuffer(pstr, p, c.size);
        if (c.pKept < 0) {
            EXPECT_EQ(p[0], 0xEE);
        } else {
            EXPECT_EQ(p[0], c.pKept);
            EXPECT_EQ(0, std::memcmp(p + 1, "hello", static_cast<size_t>(c.pKept)));
            // The byte after the last kept character must still hold the fill, so nothing was
            // written past the text.
            EXPECT_EQ(p[c.pKept + 1], 0xEE);
        }
        char b[16];
        std::memset(b, 0x55, sizeof b);
        CopyPStringToCBuffer(pstr, b, c.size);
        if (c.cKept < 0) {
            EXPECT_EQ(b[0], 0x55);
        } else {
            EXPECT_EQ(std::string(b), std::string("hello", static_cast<size_t>(c.cKept)));
            // The terminator is at cKept, so the first untouched byte is one further on.
            EXPECT_EQ(b[c.cKept + 1], 0x55);
        }
        std::memset(p, 0xEE, sizeof p);
        const char* source = "hello";
        // Returns where reading stopped: with size 4 it takes "hel" and points at "lo". When
        // nothing is copied, it returns the source itself.
        const char* rest = CopyCStringToPBuffer(source, p, c.size);
        if (c.toPKept < 0) {
            EXPECT_EQ(p[0], 0xEE);
            EXPECT_EQ(rest, source);
        } else {
            EXPECT_EQ(p[0], c.toPKept);
            EXPECT_EQ(rest, source + c.toPKept);
            EXPECT_EQ(p[c.toPKept + 1], 0xEE);
        }
    }
}

TEST(OwnSetConversions, WorkWithoutLanguageServices) {
    // The results below hold just while no services are installed, so the test first makes sure of
    // that.
    ASSERT_EQ(GetStringServices(), nullptr);
    VMacStr<31> mac;
    // Starts from null to show that a successful conversion also clears the null state.
    mac.SetNull(true, -1);
    ASSERT_TRUE(mac.FromMacCString("abc"));
    EXPECT_FALSE(mac.IsNull(-1));
    uint8_t p[8];
    mac.ToPString(p, 7, kCharSetMac);
    EXPECT_EQ(Bytes(p, p + 4), (Bytes{3, 'a', 'b', 'c'}));
    char c[3];
    // Here the size includes the terminator, so 3 leaves room for two characters.
    mac.ToCString(c, 3, kCharSetOwn, nullptr);
    EXPECT_STREQ(c, "ab");
    Handle h = mac.NewHandleCopy(kCharSetMac, true);
    ASSERT_NE(h, nullptr);
    // The three characters and a terminator, which the comparison of 4 bytes covers as well.
    EXPECT_EQ(GetHandleSize(h), 4);
    EXPECT_EQ(0, std::memcmp(*h, "abc", 4));
    // The copy belongs to the caller, who disposes of it through the memory manager.
    gMemoryMgr->DisposeHandle(h);

    // Crossing sets needs the language services: false, and nothing changes.
    VText uni;
    ASSERT_TRUE(uni.FromUniPString(std::vector<UniChar>{2, 'h', 'i'}.data()));
    // uni held two characters, and the failed conversion leaves it empty. The failed FromString
    // further down leaves mac with its text.
    EXPECT_FALSE(uni.FromMacCString("abc"));
    EXPECT_EQ(uni.GetLength(), 0);
    EXPECT_FALSE(
        uni.SetFromBlock(reinterpret_cast<const uint8_t*>("z"), 0, 1, kCharSetMac, nullptr));
    EXPECT_FALSE(mac.FromString(uni));
    EXPECT_EQ(BytesOf(mac), (Bytes{'a', 'b', 'c'}));
    // Reading a Mac character as a UniChar also crosses sets, so it gives 0.
    EXPECT_EQ(mac.GetUniChar(1), 0);
    char none[4] = {'q', 'q', 'q', 'q'};
    uni.ToCString(none, 4, kCharSetMac, nullptr);
    EXPECT_EQ(none[0], 0);
    // The empty CoreFoundation string stands for what cannot be converted.
    CFStringRef cf = mac.CreateCFString();
    ASSERT_NE(cf, nullptr);
    EXPECT_EQ(CFStringGetLength(cf), 0);
    // The caller owns the created string, even when it is the empty one.
    CFRelease(cf);
}

TEST(OwnSetConversions, OrderWithoutLanguageIsByCodeUnitAndNeverLoose) {
    VMacStr<31> a, b, n;
    ASSERT_TRUE(a.FromMacCString("Secret"));
    ASSERT_TRUE(b.FromMacCString("secret"));
    // 'S' is 0x53 and 's' is 0x73, so the capital comes first, and the flag makes no difference
    // between this call and the next.
    EXPECT_EQ(a.Compare(b, false), -1);
    EXPECT_EQ(a.CompareLiteral(b, true), -1);
    EXPECT_EQ(a.Compare(a, true), 0);
    ASSERT_TRUE(b.FromMacCString("Sec@"));
    EXPECT_NE(a.CompareLiteral(b, false), 0);
    n.SetNull(true, -1);
    // A null string orders before one that has text, from whichever side it is compared.
    EXPECT_EQ(n.Compare(a, false), -1);
    EXPECT_EQ(a.Compare(n, false), 1);
}

// Resource strings through the Resource Manager stand-in.
class StandInResources : public IStringResources {
public:
    int16_t GetStringListId(VResourceFile*, const VString& name) override {
        // One length byte and up to 255 characters.
        uint8_t pname[256];
        name.ToPString(pname, 255, kCharSetMac);
        Handle h = Get1NamedResource(kStringListType, pname);
        // -1 reports that no list has this name.
        if (!h) return -1;
        short id = 0;
        ResType type = 0;
        Str255 ignored;
        GetResInfo(h, &id, &type, ignored);
        return id;
    }
    void GetIndString(VResourceFile*, VString& target, int16_t listId, int16_t index) override {
        // Starts as an empty Pascal string. The qualified call below reaches the Resource
        // Manager's function of the same name; without the colons the member would be found
        // instead.
        Str255 text = {0};
        ::GetIndString(text, listId, index);
        target.FromMacPString(text);
    }
};

class ResourceStringTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = fFolder + "/strings.rsrc";
        ASSERT_EQ(kzplat::CreateResFileAtPath(path.c_str()), noErr);
        fRef = kzplat::OpenResFileAtPath(path.c_str(), 3);
        ASSERT_GE(fRef, 0);
        // A 'STR#' list by hand: a big-endian count, then length-byte strings.
        const uint8_t list[] = {0, 2, 5, 'F', 'i', 'r', 's', 't', 6, 'S', 'e', 'c', 'o', 'n', 'd'};
        Handle h = NewHandle(sizeof list);
        ASSERT_NE(h, nullptr);
        std::memcpy(*h, list, sizeof list);
        // The resource map takes over the handle, so the test does not dispose of it. The \x05 is
        // the length byte of the Pascal string.
        AddResource(h, kStringListType, 300, reinterpret_cast<const uint8_t*>("\x05Names"));
        ASSERT_EQ(ResError(), noErr);
        // Installed last, once the file holds the list.
        SetStringResources(&fResources);
    }
    void TearDown() override {
        // Uninstalled first, because fResources dies with the fixture and must not stay
        // registered.
        SetStringResources(nullptr);
        // TearDown also runs when SetUp stopped early; fRef is then negative if no file was
        // opened.
        if (fRef >= 0) CloseResFile(fRef);
        std::system(("rm -rf '" + fFolder + "'").c_str());
    }

    kztest::TempFolder fTemp{"strconv"};
    // Initialised from fTemp, so it has to be declared after it.
    std::string fFolder = fTemp.Path();
    short fRef = -1;
    StandInResources fResources;
};

TEST_F(ResourceStringTest, ItemsByIdAndByListName) {
    VMacStr<63> name;
    ASSERT_TRUE(name.FromMacCString("Names"));
    VMacStr<63> missing;
    ASSERT_TRUE(missing.FromMacCString("Nothing"));
    struct Case {
        int16_t id;
        int16_t index;
        const VString* name;
        const char* text;
    };
    // The list has two items, so index 3 gives an empty string, as does the absent list 301. A
    // name takes precedence over the id: "Names" finds the list despite -1, and an unknown name
    // gives nothing despite the valid 300.
    const Case cases[] = {{300, 1, nullptr, "First"}, {300, 2, nullptr, "Second"},
                          {300, 3, nullptr, ""},      {301, 1, nullptr, ""},
                          {-1, 2, &name, "Second"},   {300, 1, &missing, ""},
                          {-1, 1, nullptr, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.index);
        VMacText s;
        // The old text and the null state must both go, even when no string is found: the result
        // is then empty, not null.
        ASSERT_TRUE(s.FromMacCString("old"));
        s.SetNull(true, -1);
        s.FromStringResource(nullptr, c.id, c.index, c.name);
        EXPECT_FALSE(s.IsNull(-1));
        const Bytes want(c.text, c.text + std::strlen(c.text));
        EXPECT_EQ(BytesOf(s), want);
    }
}

} // namespace
