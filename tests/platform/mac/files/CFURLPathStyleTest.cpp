#include <gtest/gtest.h>
#include <kzmac/CFURL.h>
#include <kzmac/Test.h>

#include <string>

#include "FileFixtures.h"

namespace {

std::string UTF8(CFStringRef s) {
    char buffer[4096] = {0};
    if (!s || !CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8)) return "<none>";
    return buffer;
}

CFURLRef URL(const char* path, CFURLPathStyle style) {
    CFStringRef s = CFStringCreateWithCString(nullptr, path, kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, s, style, false);
    CFRelease(s);
    return url;
}

std::string Copy(CFURLRef url, CFURLPathStyle style) {
    CFStringRef s = CFURLCopyFileSystemPath(url, style);
    std::string out = UTF8(s);
    if (s) CFRelease(s);
    return out;
}

class CFURLPathStyleTest : public kztest::FileTest {};

TEST_F(CFURLPathStyleTest, ColonPathsMapToTheVolumesOfTheFileManager) {
    mkdir(P("Data").c_str(), 0755);
    kzplat::SetVolumesFolder(dir_.c_str());
    // The last member is the colon form after a round trip, which drops a closing colon:
    // "Disk:Users:a:" comes back as "Disk:Users:a".
    struct Case {
        const char* hfs;
        const char* posix;
        const char* back;
    } const cases[] = {
        {"Disk:Users:a:", "/Users/a", "Disk:Users:a"},
        {"Disk:Users:a", "/Users/a", "Disk:Users:a"},
        {"Disk", "/", "Disk"},
        {"Disk:", "/", "Disk"},
        {"Data:x", "/Volumes/Data/x", "Data:x"},
        {"Data", "/Volumes/Data", "Data"},
        {"Disk:a/b:c", "/a:b/c", "Disk:a/b:c"},
        {"Disk:caf\xC3\xA9", "/caf\xC3\xA9", "Disk:caf\xC3\xA9"},
        // Not a volume here: a folder of the startup volume's /Volumes.
        {"Other:x", "/Volumes/Other/x", "Disk:Volumes:Other:x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hfs);
        CFURLRef url = URL(c.hfs, kCFURLHFSPathStyle);
        ASSERT_NE(url, nullptr);
        EXPECT_EQ(Copy(url, kCFURLPOSIXPathStyle), c.posix);
        EXPECT_EQ(Copy(url, kCFURLHFSPathStyle), c.back);
        CFRelease(url);
    }
}

TEST_F(CFURLPathStyleTest, ColonPathsThatClimbOrAreRelativeAreRefused) {
    const char* refused[] = {":x",         "",       "Disk:a::b", "Disk:..:etc",
                             "Disk:.:etc", "..:etc", ".:etc",     "Disk::"};
    for (const char* path : refused) {
        SCOPED_TRACE(path);
        EXPECT_EQ(URL(path, kCFURLHFSPathStyle), nullptr);
    }
    // The component after the volume has 256 characters, one more than the 255 a name may have.
    const std::string longName = "Disk:" + std::string(256, 'n');
    EXPECT_EQ(URL(longName.c_str(), kCFURLHFSPathStyle), nullptr);
    // The length is passed as 4 so that the zero stays inside the string. Made from a C string,
    // the path would end at "/a" and be accepted.
    const UniChar withZero[] = {'/', 'a', 0, 'b'};
    CFStringRef s = CFStringCreateWithCharacters(nullptr, withZero, 4);
    EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, s, kCFURLPOSIXPathStyle, false), nullptr);
    CFRelease(s);
}

TEST_F(CFURLPathStyleTest, ReferencesGiveColonPaths) {
    kztest::WriteFileBytes(P("x:y"), {1});
    FSRef ref = Ref(P("x:y"));
    CFURLRef url = CFURLCreateFromFSRef(nullptr, &ref);
    ASSERT_NE(url, nullptr);
    std::string hfs = "Disk" + dir_ + ":x/y";
    // Turns the folder's slashes into colons but stops before the slash of the last name, which
    // stands for the colon in "x:y". With a dir_ of "/tmp/d" the result is "Disk:tmp:d:x/y".
    for (char& c : hfs)
        if (c == '/' && &c < &hfs[hfs.size() - 2]) c = ':';
    EXPECT_EQ(Copy(url, kCFURLHFSPathStyle), hfs);
    CFRelease(url);
    CFURLRef back = URL(hfs.c_str(), kCFURLHFSPathStyle);
    ASSERT_NE(back, nullptr);
    FSRef again;
    ASSERT_TRUE(CFURLGetFSRef(back, &again));
    EXPECT_EQ(PathOf(again), P("x:y"));
    CFRelease(back);
}

} // namespace
