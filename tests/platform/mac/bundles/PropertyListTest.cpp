// Reading a file through its URL and parsing an Info.plist into a dictionary of strings.
#include <gtest/gtest.h>
#include <kzmac/CFPropertyList.h>
#include <kzmac/Test.h>

#include <fstream>

#include "TempFolder.h"

namespace {

// The last argument, false, marks the path as a file and not a folder. The caller releases the
// URL.
CFURLRef UrlOf(const std::string& path) {
    CFStringRef text =
        CFStringCreateWithCString(kCFAllocatorDefault, path.c_str(), kCFStringEncodingUTF8);
    CFURLRef url =
        CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, false);
    CFRelease(text);
    return url;
}

std::string Text(CFTypeRef value) {
    char buffer[256] = {0};
    if (!value || !CFStringGetCString(static_cast<CFStringRef>(value), buffer, sizeof buffer,
                                      kCFStringEncodingUTF8))
        return "<none>";
    return buffer;
}

TEST(PropertyList, AnInfoPlistGivesItsStrings) {
    kztest::TempFolder folder;
    // The unnamed stream closes with this statement, so the whole file is there to read.
    std::ofstream(folder.Path("Info.plist"))
        << "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleName</key><string>Sample</string>"
           "<key>CFBundleVersion</key><integer>3</integer>"
           "<key>CFBundleSignature</key><string>Kz06</string></dict></plist>\n";
    CFURLRef url = UrlOf(folder.Path("Info.plist"));
    CFDataRef data = nullptr;
    // Starts at 1 so that the 0 below must have been written by the call.
    int32_t error = 1;
    ASSERT_TRUE(CFURLCreateDataAndPropertiesFromResource(kCFAllocatorDefault, url, &data, nullptr,
                                                         nullptr, &error));
    EXPECT_EQ(error, 0);
    CFStringRef problem = nullptr;
    // The test owns the dictionary. The values fetched from it below are borrowed and are not
    // released.
    auto dict = static_cast<CFDictionaryRef>(CFPropertyListCreateFromXMLData(
        kCFAllocatorDefault, data, kCFPropertyListImmutable, &problem));
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(problem, nullptr);
    EXPECT_EQ(CFGetTypeID(dict), CFDictionaryGetTypeID());
    // Three keys but two entries: the integer CFBundleVersion is dropped, so looking it up gives
    // null.
    EXPECT_EQ(CFDictionaryGetCount(dict), 2);
    EXPECT_EQ(Text(CFDictionaryGetValue(dict, CFSTR("CFBundleName"))), "Sample");
    EXPECT_EQ(Text(CFDictionaryGetValue(dict, CFSTR("CFBundleSignature"))), "Kz06");
    EXPECT_EQ(CFDictionaryGetValue(dict, CFSTR("CFBundleVersion")), nullptr);
    CFRelease(dict);
    CFRelease(data);
    CFRelease(url);
}

TEST(PropertyList, AMissingFileOrOtherTextGivesNone) {
    kztest::TempFolder folder;
    CFURLRef url = UrlOf(folder.Path("absent.plist"));
    CFDataRef data = nullptr;
    int32_t error = 0;
    EXPECT_FALSE(CFURLCreateDataAndPropertiesFromResource(kCFAllocatorDefault, url, &data, nullptr,
                                                          nullptr, &error));
    EXPECT_EQ(error, -10);
    EXPECT_EQ(data, nullptr);
    CFRelease(url);
    const uint8_t text[] = "not a plist";
    // One less than the array's size leaves out the closing zero: 11 bytes of text.
    CFDataRef other = CFDataCreate(kCFAllocatorDefault, text, sizeof text - 1);
    CFStringRef problem = nullptr;
    EXPECT_EQ(CFPropertyListCreateFromXMLData(kCFAllocatorDefault, other, 0, &problem), nullptr);
    // On failure the reader hands over a description, which the caller must release; on success
    // the pointer stays null.
    EXPECT_NE(problem, nullptr);
    CFRelease(problem);
    CFRelease(other);
}

} // namespace
