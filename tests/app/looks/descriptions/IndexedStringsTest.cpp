// Items of string list resources of any type: the 'STR#' layout walked within the resource's
// size, the event-name lists cut before their comment, and the plug-in host reading its list
// strings through the installed reader.
#include <gtest/gtest.h>

#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <string>

#include "Bytes.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "looks/descriptions/IndexedStrings.h"
#include "pluginhost/ListStringServices.h"

namespace {

constexpr ResType kStrList = 0x53545223; // 'STR#'
constexpr ResType kOther = 0x54455354;   // 'TEST'

// A list resource written by hand: the big-endian count, then the items as given.
Handle ListResource(uint16_t count, const std::string& items) {
    std::string bytes;
    bytes += static_cast<char>(count >> 8);
    bytes += static_cast<char>(count & 0xFF);
    bytes += items;
    return kztest::NewHandleWith(bytes);
}

class IndexedStringsTest : public ::testing::Test {
protected:
    void SetUp() override {
        kzplat::ResetForTest();
        const std::string path = fFolder.Path("Lists.rsrc");
        ASSERT_EQ(noErr, kzplat::CreateResFileAtPath(path.c_str()));
        fRef = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
        ASSERT_GT(fRef, 0);
        Add(kStrList, 128,
            ListResource(3,
                         std::string("\x03One", 4) + std::string("\x00", 1) + "\x0Cname:comment"));
        Add(kEventNameListType, 128,
            ListResource(2, std::string("\x0Cname:comment", 13) + "\x05plain"));
        Add(kOther, 7, ListResource(1, "\x02ok"));
    }
    void TearDown() override {
        RemoveLookStringServices();
        if (fRef > 0) CloseResFile(fRef);
    }
    void Add(ResType type, int16_t id, Handle h) {
        AddResource(h, type, id, reinterpret_cast<const unsigned char*>(""));
        ASSERT_EQ(noErr, ResError());
    }
    std::string Item(ResType type, int16_t id, int16_t index, bool* found) {
        Str255 out;
        out[0] = 9;
        *found = GetIndexedStringOfType(type, id, index, out);
        return kztest::PascalText(out);
    }

    kztest::TempFolder fFolder{"looks-lists"};
    short fRef = -1;
};

TEST_F(IndexedStringsTest, ItemsOfAnyTypeAreReadWhole) {
    struct Case {
        ResType type;
        int16_t id;
        int16_t index;
        bool found;
        const char* text;
    };
    const Case cases[] = {
        {kStrList, 128, 1, true, "One"},
        {kStrList, 128, 2, true, ""},
        {kStrList, 128, 3, true, "name:comment"}, // a 'STR#' item keeps its colon
        {kStrList, 128, 0, false, ""},
        {kStrList, 128, 4, false, ""},
        {kStrList, 128, -1, false, ""},
        {kStrList, 999, 1, false, ""},              // no such resource
        {kEventNameListType, 128, 1, true, "name"}, // cut before the first ":"
        {kEventNameListType, 128, 2, true, "plain"},
        {kOther, 7, 1, true, "ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + "/" + std::to_string(c.index));
        bool found = false;
        EXPECT_EQ(c.text, Item(c.type, c.id, c.index, &found));
        EXPECT_EQ(c.found, found);
    }
}

TEST_F(IndexedStringsTest, AListIsNeverReadPastItsEnd) {
    // A crafted count: 40 items claimed, two present.
    Add(kStrList, 200,
        ListResource(40, std::string("\x01"
                                     "a",
                                     2) +
                             "\x01"
                             "b"));
    // The last item's length passes the end of the resource.
    Add(kStrList, 201,
        ListResource(2, std::string("\x01"
                                    "a",
                                    2) +
                            "\x20"
                            "short"));
    // Too short for its count.
    Add(kStrList, 202, kztest::NewHandleWith(std::string("\x01", 1)));
    // The last item exactly one byte short: its length says 5, four characters follow.
    Add(kStrList, 203,
        ListResource(2, std::string("\x01"
                                    "a",
                                    2) +
                            "\x05"
                            "four"));
    bool found = true;
    EXPECT_EQ("b", Item(kStrList, 200, 2, &found));
    EXPECT_TRUE(found);
    for (int16_t index : {3, 4, 40}) {
        SCOPED_TRACE(index);
        EXPECT_EQ("", Item(kStrList, 200, index, &found));
        EXPECT_FALSE(found);
    }
    EXPECT_EQ("a", Item(kStrList, 201, 1, &found));
    EXPECT_EQ("", Item(kStrList, 201, 2, &found));
    EXPECT_FALSE(found);
    EXPECT_EQ("", Item(kStrList, 202, 1, &found));
    EXPECT_FALSE(found);
    EXPECT_EQ("a", Item(kStrList, 203, 1, &found));
    EXPECT_EQ("", Item(kStrList, 203, 2, &found));
    EXPECT_FALSE(found);
}

TEST_F(IndexedStringsTest, ThePluginHostReadsThroughTheInstalledReader) {
    Str255 out;
    // The host's own reader knows 'STR#' only.
    EXPECT_TRUE(ReadListString(kStrList, 128, 1, out));
    EXPECT_EQ("One", kztest::PascalText(out));
    EXPECT_FALSE(ReadListString(kOther, 7, 1, out));
    InstallLookStringServices();
    EXPECT_TRUE(ReadListString(kOther, 7, 1, out));
    EXPECT_EQ("ok", kztest::PascalText(out));
    EXPECT_TRUE(ReadListString(kEventNameListType, 128, 1, out));
    EXPECT_EQ("name", kztest::PascalText(out));
    RemoveLookStringServices();
    EXPECT_FALSE(ReadListString(kOther, 7, 1, out));
}

} // namespace
