/*
 * Loads the built test code in two ways, as a bundle found by path and as a code fragment opened
 * from its executable, and looks up its exports by name. Both routes must tell functions from data
 * and report symbols that are absent. Bundles are also built in a temporary folder around a small
 * Info.plist to see which executables are refused. The last test feeds the plist reader text
 * directly, without files. Core Foundation objects from the helpers that create them belong to the
 * test, which releases them.
 */
#include <kzmac/CFBundle.h>
#include <kzmac/CodeFragments.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "InfoPlist.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The build must define KZ_TEST_BUNDLE as a string literal, the path of the bundle folder.
const std::string kBundle = KZ_TEST_BUNDLE;
const std::string kExecutable = kBundle + "/Contents/MacOS/TestCode";

// The caller owns the new string and must release it.
CFStringRef Str(const char* s) {
    return CFStringCreateWithCString(nullptr, s, kCFStringEncodingUTF8);
}

// Returns a bundle the caller must release, or null. A null URL is caught before it is used,
// because CFRelease must not be given null.
CFBundleRef MakeBundle(const std::string& path) {
    CFStringRef p = Str(path.c_str());
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, p, kCFURLPOSIXPathStyle, true);
    CFRelease(p);
    if (!url) return nullptr;
    CFBundleRef b = CFBundleCreate(nullptr, url);
    CFRelease(url);
    return b;
}

// Looks the name up among functions only; Data below asks for variables. Nothing is to be
// released: the pointer leads into the loaded code.
void* Function(CFBundleRef b, const char* name) {
    CFStringRef n = Str(name);
    void* p = CFBundleGetFunctionPointerForName(b, n);
    CFRelease(n);
    return p;
}

void* Data(CFBundleRef b, const char* name) {
    CFStringRef n = Str(name);
    void* p = CFBundleGetDataPointerForName(b, n);
    CFRelease(n);
    return p;
}

class TempFolder : public ::testing::Test {
protected:
    // Must stay declared before dir: members are initialised in order of declaration, and dir is
    // taken from this folder's path.
    kztest::TempFolder fTemp{"kzbundle"};
    std::string dir = fTemp.Path();
};

TEST(Bundle, LoadsAndFindsItsFunctionByName) {
    CFBundleRef b = MakeBundle(kBundle);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(CFBundleLoadExecutable(b));
    auto answer = reinterpret_cast<int (*)(int)>(Function(b, "KzTestAnswer"));
    ASSERT_NE(answer, nullptr);
    // The function returns x * 2 + 1, so 20 gives 41.
    EXPECT_EQ(answer(20), 41);
    auto* counter = static_cast<int*>(Data(b, "kzTestCounter"));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(*counter, 41);
    // Asked the wrong way round, a symbol is not there; nor is one of a library it uses.
    EXPECT_EQ(Function(b, "kzTestCounter"), nullptr);
    EXPECT_EQ(Data(b, "KzTestAnswer"), nullptr);
    EXPECT_EQ(Function(b, "malloc"), nullptr);
    EXPECT_EQ(Function(b, "NoSuchFunction"), nullptr);

    CFStringRef id = Str("com.kz.testcode");
    // This is a Get call, so the result adds no reference and must not be released.
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(id), b);
    CFRelease(id);
    // A second bundle for the same path is the same object with one more reference, hence the two
    // releases below.
    CFBundleRef again = MakeBundle(kBundle);
    EXPECT_EQ(again, b);
    CFRelease(again);
    CFRelease(b);
}

TEST(Bundle, MissingOrPlainPathsMakeNoBundle) {
    EXPECT_EQ(MakeBundle(kBundle + "/../NoSuch.bundle"), nullptr);
    EXPECT_EQ(MakeBundle(kExecutable), nullptr); // a file, not a bundle folder
    CFStringRef id = Str("com.kz.nosuch");
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(id), nullptr);
    CFRelease(id);
}

TEST_F(TempFolder, AnExecutableOutsideItsBundleIsNotLoaded) {
    // The executable is the name written to the plist. With linkOut, a symbolic link of that kind
    // is put in the MacOS folder and leads to a file outside the bundle.
    struct {
        const char* executable;
        bool linkOut;
    } const cases[] = {{"../../Outside", false}, {"Linked", true}, {"Missing", false}};
    int n = 0;
    for (const auto& c : cases) {
        const std::string bundle = dir + "/Case" + std::to_string(n++) + ".bundle";
        fs::create_directories(bundle + "/Contents/MacOS");
        // Every pass writes the same target, and copy_file would throw on the second one without
        // the overwrite option. The copy is real code, so the linked case is refused for where it
        // leads and not for what it holds.
        fs::copy_file(kExecutable, dir + "/Outside", fs::copy_options::overwrite_existing);
        if (c.linkOut) fs::create_symlink(dir + "/Outside", bundle + "/Contents/MacOS/Linked");
        // The unnamed stream closes at the end of this statement, so the plist is on disk before
        // the bundle is made.
        std::ofstream(bundle + "/Contents/Info.plist")
            << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleExecutable</key>"
            << "<string>" << c.executable << "</string></dict></plist>";
        CFBundleRef b = MakeBundle(bundle);
        // Making the bundle still succeeds; the refusal comes only when its code is to be loaded.
        ASSERT_NE(b, nullptr) << c.executable;
        EXPECT_FALSE(CFBundleLoadExecutable(b)) << c.executable;
        EXPECT_EQ(Function(b, "KzTestAnswer"), nullptr) << c.executable;
        CFRelease(b);
    }
}

// Goes from path to FSRef to FSSpec. An FSRef exists only for an existing file, so a missing path
// ends at the first error.
OSErr SpecOf(const std::string& path, FSSpec& spec) {
    FSRef ref;
    OSErr err = FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), &ref, nullptr);
    if (err != noErr) return err;
    return FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr);
}

TEST(Fragment, ConnectsAndClassifiesItsSymbols) {
    FSSpec spec;
    ASSERT_EQ(SpecOf(kExecutable, spec), noErr);
    CFragConnectionID conn = nullptr;
    Ptr mainAddr = nullptr;
    Str255 message;
    // Offset 0 and length 0 ask for the whole file.
    ASSERT_EQ(GetDiskFragment(&spec, 0, 0, nullptr, kReferenceCFrag, &conn, &mainAddr, message),
              noErr);
    ASSERT_NE(mainAddr, nullptr);
    // The main address is that of __cfmMain, which returns 7.
    EXPECT_EQ(reinterpret_cast<int (*)()>(mainAddr)(), 7);

    struct {
        // Pascal strings: the first byte is the length, 0x0C for the 12 letters of KzTestAnswer.
        // The literals are split after it because a hex escape would take in any hex digits that
        // followed.
        const char* name;
        OSErr err;
        CFragSymbolClass cls;
    } const cases[] = {
        {"\x0C"
         "KzTestAnswer",
         noErr, kCodeCFragSymbol},
        {"\x0D"
         "kzTestCounter",
         noErr, kDataCFragSymbol},
        {"\x06"
         "malloc",
         cfragNoSymbolErr, 0},
        {"\x04"
         "Nope",
         cfragNoSymbolErr, 0},
    };
    for (const auto& c : cases) {
        // Both start with values no lookup gives, so a null address after a failure shows that
        // FindSymbol cleared it.
        Ptr addr = reinterpret_cast<Ptr>(1);
        CFragSymbolClass cls = 99;
        EXPECT_EQ(FindSymbol(conn, reinterpret_cast<ConstStr255Param>(c.name), &addr, &cls), c.err)
            << c.name + 1;
        if (c.err == noErr) {
            EXPECT_NE(addr, nullptr);
            EXPECT_EQ(cls, c.cls) << c.name + 1;
        } else {
            EXPECT_EQ(addr, nullptr);
        }
    }
    // Once closed, the connection is refused by a lookup and by a second close alike.
    EXPECT_EQ(CloseConnection(&conn), noErr);
    Ptr addr;
    EXPECT_EQ(FindSymbol(conn,
                         reinterpret_cast<ConstStr255Param>("\x04"
                                                            "Nope"),
                         &addr, nullptr),
              cfragConnectionIDErr);
    EXPECT_EQ(CloseConnection(&conn), cfragConnectionIDErr);
}

TEST_F(TempFolder, FragmentsThatCannotBeLoadedAnswerTheirError) {
    std::ofstream(dir + "/NotCode") << "plain text";
    FSSpec spec;
    // Must be made while the file exists. The spec stays usable as a name after the file is
    // removed, which the last call here needs to get as far as fnfErr.
    ASSERT_EQ(SpecOf(dir + "/NotCode", spec), noErr);
    // Starts as non-null to show that a failed load clears it.
    CFragConnectionID conn = reinterpret_cast<CFragConnectionID>(1);
    Str255 message;
    EXPECT_EQ(GetDiskFragment(&spec, 0, 0, nullptr, kReferenceCFrag, &conn, nullptr, message),
              cfragFragmentFormatErr);
    EXPECT_EQ(conn, nullptr);
    // Byte 0 is the message's length, so some error text was given.
    EXPECT_GT(message[0], 0);
    EXPECT_EQ(GetDiskFragment(&spec, 16, 0, nullptr, kReferenceCFrag, &conn, nullptr, message),
              paramErr);
    fs::remove(dir + "/NotCode");
    EXPECT_EQ(GetDiskFragment(&spec, 0, 0, nullptr, kReferenceCFrag, &conn, nullptr, message),
              fnfErr);
}

TEST(InfoPlist, ReadsTheTopLevelStrings) {
    struct {
        const char* xml;
        bool ok;
        // In the first case &#65; is A in decimal and &#x42; is B in hex, so A reads "x <&> AB".
        // The integer N is left out, the empty E is kept, and the A inside D does not replace the
        // outer one.
        std::map<std::string, std::string> want;
    } const cases[] = {
        {"<?xml version=\"1.0\"?><!-- c --><plist version=\"1.0\"><dict>"
         "<key>A</key><string>x &lt;&amp;&gt; &#65;&#x42;</string><key>N</key><integer>3</integer>"
         "<key>E</key><string/><key>D</key><dict><key>A</key><string>inner</string></dict>"
         "</dict></plist>",
         true,
         {{"A", "x <&> AB"}, {"E", ""}}},
        {"<plist><array/></plist>", false, {}},
        {"<plist><dict><key>A</key><string>&bogus;</string></dict></plist>", false, {}},
        {"<plist><dict><key>A</key><string>open", false, {}},
        {"not xml", false, {}},
    };
    for (const auto& c : cases) {
        std::map<std::string, std::string> got;
        EXPECT_EQ(kzplat::bundles::ReadInfoPlistStrings(c.xml, got), c.ok) << c.xml;
        // After a failure nothing is promised about the map, so it is compared only on success.
        if (c.ok) {
            EXPECT_EQ(got, c.want) << c.xml;
        }
    }
}

} // namespace
