// Resource files over resource maps in a temporary folder: resources added, read, replaced and
// written; string lists and string references; the strings' resource lists.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Bytes.h"
#include "CharsetTestSupport.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "ToolboxText.h"
#include "toolbox/core/VArrayString.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VStringServices.h"
#include "toolbox/core/VTypedArrays.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/IntlStringServices.h"
#include "toolbox/system/VIntlConverterData.h"
#include "toolbox/system/VIntlMgr.h"
#include "toolbox/system/VResourceFile.h"

namespace {

// Type codes are written as numbers with the first character in the highest byte.
constexpr ResType kData = 0x44415441; // 'DATA'
constexpr ResType kIcon = 0x49434F4E; // 'ICON'

using kztest::Bytes;

// 'STR#' 200: eight items, written by hand from the list layout (big-endian count, then
// length-byte strings packed one after the other).
const Bytes kList200 = {0x00, 0x08, 3,   'O', 'n', 'e', 3,   'T', 'w', 'o', 5,   'T', 'h',
                        'r',  'e',  'e', 4,   'F', 'o', 'u', 'r', 4,   'F', 'i', 'v', 'e',
                        3,    'S',  'i', 'x', 0,   5,   'E', 'i', 'g', 'h', 't'};
// 'STR ' 200: one length-byte string.
const Bytes kString200 = {6, 'S', 'i', 'n', 'g', 'l', 'e'};

using kztest::PStr;

// Gives each test a fresh main.rsrc in its own temporary folder, opened for writing and wrapped in
// fFile. Files opened through Open are listed in fOpened, so that TearDown can close whatever a
// test leaves open.
class ResourceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        fRef = Open("main.rsrc");
        ASSERT_GE(fRef, 0);
        fFile = std::make_unique<VMacResFile>(fRef);
    }
    // The order matters: destroying the file object writes its resource file, which needs the
    // reference number to be open still. The temporary folder is a member and so goes after this
    // method.
    void TearDown() override {
        fFile.reset();
        for (short ref : fOpened)
            CloseResFile(ref);
    }

    // Creates the file when it is missing and otherwise opens it as it stands, so a second call
    // with the same name reads back what an earlier one left on disk. The file opened last becomes
    // the current resource file and heads the search chain. A negative answer is a failure and is
    // not listed for closing.
    short Open(const char* name) {
        const std::string path = fFolder + "/" + name;
        if (!std::filesystem::exists(path)) {
            EXPECT_EQ(kzplat::CreateResFileAtPath(path.c_str()), 0);
        }
        const short ref = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
        if (ref >= 0) fOpened.push_back(ref);
        return ref;
    }
    void Close(short ref) {
        CloseResFile(ref);
        // Without this TearDown would close the number again, by which time it might belong to a
        // file opened later.
        std::erase(fOpened, ref);
    }
    // Answers the ID under which the resource was stored, or -1 on failure. An existing resource
    // of the same type and ID is replaced, and an ID of -1 asks for a fresh one. Without a name a
    // null string is passed, not an empty one.
    int16_t Add(VResourceFile& file, ResType type, int16_t id, const Bytes& data,
                const char* name = nullptr) {
        VMacStr<255> n;
        if (name) n.FromMacCString(name);
        return file.AddResource(type, id, name ? &n : nullptr, data.data(),
                                static_cast<int32_t>(data.size()));
    }
    // The list and the single string share ID 200 but differ in type, so a test sees from the text
    // alone which of the two a look-up chose. The list alone has a name.
    void AddStrings() {
        ASSERT_EQ(Add(*fFile, kResTypeStringList, 200, kList200, "Numbers"), 200);
        ASSERT_EQ(Add(*fFile, kResTypeString, 200, kString200), 200);
    }

    kztest::TempFolder fTemp{"resfile"};
    // Members are initialised in the order of declaration, so this one must stay below fTemp.
    std::string fFolder = fTemp.Path();
    short fRef = -1;
    std::vector<short> fOpened;
    std::unique_ptr<VMacResFile> fFile;
};

TEST_F(ResourceFileTest, AddedResourcesReadBackAndSurviveReopening) {
    struct Case {
        int16_t id;
        const char* name;
        Bytes data;
    };
    // The cases take in an unnamed resource without data, the lowest 16-bit ID, ID 0 and a block
    // longer than 255 bytes.
    const Case cases[] = {{128, "First", {1, 2, 3}},
                          {129, nullptr, {}},
                          {-32768, "Low", {0xFF}},
                          {0, "Zero", Bytes(300, 0x5A)}};
    for (const Case& c : cases)
        ASSERT_EQ(Add(*fFile, kData, c.id, c.data, c.name), c.id);
    EXPECT_EQ(fFile->CountResources(kData), 4);
    // The map lives in memory until it is written, so the update has to succeed before the file is
    // closed and read again.
    EXPECT_EQ(fFile->Update(), 0);

    // Through the disk: close the map, open it again.
    fFile.reset();
    Close(fRef);
    const short ref = Open("main.rsrc");
    ASSERT_GE(ref, 0);
    VMacResFile file(ref);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Starts as true, so the false below proves that the call wrote it.
        bool isCopy = true;
        Handle h = file.GetResource(kData, c.id, &isCopy);
        ASSERT_NE(h, nullptr);
        EXPECT_FALSE(isCopy);
        EXPECT_EQ(kztest::HandleBytes(h), c.data);
        EXPECT_EQ(file.GetResourceSize(h), static_cast<int32_t>(c.data.size()));
        EXPECT_EQ(file.GetResourceSizeOnDisk(kData, c.id), static_cast<int32_t>(c.data.size()));
        EXPECT_EQ(file.GetResourceId(h), c.id);
        EXPECT_TRUE(file.HasResource(kData, c.id));
        VMacStr<255> name;
        file.GetResourceName(name, kData, c.id);
        EXPECT_EQ(kztest::MacText(name), c.name ? c.name : "");
        if (c.name) {
            VMacStr<255> n;
            n.FromMacCString(c.name);
            EXPECT_EQ(file.GetIdByName(kData, n), c.id);
            EXPECT_EQ(file.GetIdByCName(kData, c.name), c.id);
            EXPECT_EQ(file.GetIdByPName(kData, PStr(c.name).buf), c.id);
            // Looking up by name must give the very handle found by ID, not a second copy of the
            // data.
            EXPECT_EQ(file.GetResourceByCName(kData, c.name, nullptr), h);
        }
    }
    EXPECT_EQ(file.GetIdByCName(kData, "Nothing"), -1);
    // Indexes count from 1, so with four resources 5 is the first one out of range. Which resource
    // has index 1 is left open.
    EXPECT_EQ(file.GetIdByIndex(kData, 5), -1);
    EXPECT_NE(file.GetIdByIndex(kData, 1), -1);
    EXPECT_EQ(file.GetResource(kData, 130, nullptr), nullptr);
    EXPECT_EQ(file.GetResourceSizeOnDisk(kData, 130), 0);
}

TEST_F(ResourceFileTest, ResourceForkOpenedByFileSpecification) {
    FSRef folder;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(fFolder.c_str()), &folder, nullptr),
              noErr);
    FSCatalogInfo info{};
    // An FSSpec consists of a volume, the ID of the parent folder and a name, so the folder's own
    // volume and node ID are fetched first.
    ASSERT_EQ(FSGetCatalogInfo(&folder, kFSCatInfoVolume | kFSCatInfoNodeID, &info, nullptr,
                               nullptr, nullptr),
              noErr);
    FSSpec spec{};
    // The document does not exist yet. FSMakeFSSpec then answers fnfErr but still fills in the
    // specification, so its result is not checked.
    FSMakeFSSpec(info.volume, static_cast<int32_t>(info.nodeID), PStr("Doc").buf, &spec);
    FSpCreateResFile(&spec, 0x4B7A4D64, 0x72737263, 0);
    ASSERT_EQ(ResError(), noErr);
    short ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GE(ref, 0);
    {
        // The inner scope ends the object's life before CloseResFile, while its reference number
        // is still open for the write.
        VMacResFile file(ref);
        ASSERT_EQ(Add(file, kResTypeStringList, 300, kList200), 300);
    } // destruction writes the file
    CloseResFile(ref);
    // Opening again, now for reading, shows that the list reached the resource fork on disk.
    ref = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_GE(ref, 0);
    VMacResFile file(ref);
    VMacStr<255> s;
    file.GetIndString(s, 300, 8);
    EXPECT_EQ(kztest::MacText(s), "Eight");
    CloseResFile(ref);
}

TEST_F(ResourceFileTest, IndexedStringsOfListsAndSingleStrings) {
    AddStrings();
    struct Case {
        int16_t id;
        int16_t index;
        const char* text;
    };
    // Index 1 and up select from the string list, while 0 and below select the single string of
    // that ID. Index 7 is a genuine empty string, and index 9 lies past the eight items. ID 201
    // has neither kind of resource.
    const Case cases[] = {{200, 1, "One"},     {200, 3, "Three"}, {200, 7, ""},
                          {200, 8, "Eight"},   {200, 9, ""},      {200, 0, "Single"},
                          {200, -4, "Single"}, {201, 1, ""},      {201, 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << "," << c.index);
        VMacText s;
        // The old text makes a look-up that finds nothing but forgets to clear the result visible.
        s.FromMacCString("stale");
        fFile->GetIndString(s, c.id, c.index);
        EXPECT_EQ(kztest::MacText(s), c.text);
    }
}

TEST_F(ResourceFileTest, StringReferencesResolve) {
    AddStrings();
    struct Case {
        const char* text;
        const char* result;
    };
    // A leading colon marks a reference, read as an ID and an optional index; text without one,
    // such as "a:200", is copied unchanged. A missing index counts as 0 and so picks the single
    // string. In ":x200,2" the letter is skipped and item 2 of list 200 is found.
    const Case cases[] = {
        {":200,3", "Three"},
        {":200", "Single"},
        {":200,0", "Single"},
        {":200,9", ""},
        {"Save", "Save"},
        {"", ""},
        {"a:200", "a:200"},
        {":201,1", ""},
        // Malformed references read what numbers they hold and never fail.
        {":", ""},
        {":,", ""},
        {":200,", "Single"},
        {":,3", ""},
        {":x200,2", "Two"},
        {":200,3,4", ""},
        {"::", ""},
        {":99999999,1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        VMacStr<255> s;
        s.FromMacCString("stale");
        fFile->ResolveStringReference(s, PStr(c.text).buf);
        EXPECT_EQ(kztest::MacText(s), c.result);
    }
    VMacStr<255> s;
    s.FromMacCString("stale");
    fFile->ResolveStringReference(s, nullptr);
    EXPECT_EQ(kztest::MacText(s), "");
}

TEST_F(ResourceFileTest, DamagedStringsGiveWhatTheyHoldAndNeverReadPastTheirEnd) {
    struct Case {
        ResType type;
        Bytes data;
        int16_t index;
        const char* text;
    };
    // Both the count and the length bytes are held against the real size. In the third case the
    // length says 9 but two bytes are left, so item 1 gives those two and item 2 finds nothing.
    const Case cases[] = {
        {kResTypeStringList, {0x00, 0x05, 2, 'a', 'b'}, 1, "ab"}, // count above the strings
        {kResTypeStringList, {0x00, 0x05, 2, 'a', 'b'}, 2, ""},
        {kResTypeStringList, {0x00, 0x02, 9, 'a', 'b'}, 1, "ab"}, // length past the end
        {kResTypeStringList, {0x00, 0x02, 9, 'a', 'b'}, 2, ""},
        {kResTypeStringList, {0x00}, 1, ""}, // no room for the count
        {kResTypeStringList, {}, 1, ""},
        {kResTypeStringList, {0xFF, 0xFF, 1, 'z'}, 1, ""}, // negative count
        {kResTypeString, {9, 'a', 'b'}, 0, "ab"},
        {kResTypeString, {}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.data.size());
        // Each replaces the list of the case before, which may be the cached one.
        ASSERT_EQ(Add(*fFile, c.type, 400, c.data), 400);
        VMacStr<255> s;
        fFile->GetIndString(s, 400, c.index);
        EXPECT_EQ(kztest::MacText(s), c.text);
    }
}

// The file keeps one fetched string list for repeated look-ups. The test tells a cached answer
// from a fresh one by changing the resource map directly, which the file object does not notice.
TEST_F(ResourceFileTest, ListCacheFetchesOnceAndForgetsReplacedLists) {
    AddStrings();
    ASSERT_EQ(Add(*fFile, kResTypeStringList, 201, {0x00, 0x01, 5, 'O', 't', 'h', 'e', 'r'}), 201);
    VMacStr<255> s;
    fFile->GetIndString(s, 200, 2);
    ASSERT_EQ(kztest::MacText(s), "Two");
    // Taken out behind the file's back: the cached list still answers, so it was not fetched
    // again.
    UseResFile(fRef);
    // Get1Resource gives the handle already in memory. Removing the resource takes it out of the
    // map but leaves the handle alive, so the cached list can still be read.
    Handle list200 = Get1Resource(kResTypeStringList, 200);
    ASSERT_NE(list200, nullptr);
    ::RemoveResource(list200);
    ASSERT_EQ(ResError(), noErr);
    fFile->GetIndString(s, 200, 4);
    EXPECT_EQ(kztest::MacText(s), "Four");
    // Another list replaces the cache; the first one is not released.
    fFile->GetIndString(s, 201, 1);
    EXPECT_EQ(kztest::MacText(s), "Other");
    // The cache merely drops its handle when another list takes over. Releasing it would free
    // memory that the map or, as here, the test still uses.
    EXPECT_TRUE(kzplat::IsLiveHandle(list200));
    EXPECT_EQ(kztest::HandleBytes(list200), kList200);
    // List 200 is no longer cached and no longer in the map, so the fetch finds nothing.
    fFile->GetIndString(s, 200, 4);
    EXPECT_EQ(kztest::MacText(s), "");
    // A removed resource belongs to whoever took it out, so the test has to free it.
    DisposeHandle(list200);

    // Replacing the cached list through the file reads the new one.
    fFile->GetIndString(s, 201, 1);
    // Replacing has to drop the cached handle as well; a stale one would still answer "Other" or
    // point at freed memory.
    ASSERT_EQ(Add(*fFile, kResTypeStringList, 201, {0x00, 0x01, 3, 'N', 'e', 'w'}), 201);
    fFile->GetIndString(s, 201, 1);
    EXPECT_EQ(kztest::MacText(s), "New");
    // And so does a list removed through the file.
    EXPECT_TRUE(fFile->RemoveResource(kResTypeStringList, 201));
    fFile->GetIndString(s, 201, 1);
    EXPECT_EQ(kztest::MacText(s), "");
}

TEST_F(ResourceFileTest, ReplacingKeepsTheOldResourceWhenMemoryRunsOut) {
    ASSERT_EQ(Add(*fFile, kData, 5, {'o', 'l', 'd'}, "Old"), 5);
    // Leaves 64 bytes of room, far too few for the 4096 asked for next, so the replacement is
    // bound to fail for lack of memory.
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + 64);
    // The old data and name must outlive the failure, which means that the old resource may not be
    // given up before the new data has its memory.
    EXPECT_EQ(Add(*fFile, kData, 5, Bytes(4096, 'n'), "New"), -1);
    EXPECT_NE(gMemoryMgr->GetLastError(), 0);
    // A budget of 0 lifts the limit.
    kzplat::SetMemoryBudget(0);
    Handle h = fFile->GetResource(kData, 5, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(kztest::HandleBytes(h), (Bytes{'o', 'l', 'd'}));
    VMacStr<255> name;
    fFile->GetResourceName(name, kData, 5);
    EXPECT_EQ(kztest::MacText(name), "Old");

    // With memory the same call replaces it.
    EXPECT_EQ(Add(*fFile, kData, 5, Bytes(4096, 'n'), "New"), 5);
    // One resource, not two, shows that the call replaced the old one and did not add a second
    // with the same ID.
    EXPECT_EQ(fFile->CountResources(kData), 1);
    EXPECT_EQ(kztest::HandleBytes(fFile->GetResource(kData, 5, nullptr)), Bytes(4096, 'n'));
}

TEST_F(ResourceFileTest, NamedLookUpTakesDecimalNamesAsIds) {
    // The names are chosen to collide with IDs. "128" is a plain decimal and finds ID 128, and
    // "-5" finds ID -5 although ID 301 bears that name. "0128" is not how the number 128 is
    // written, so it is taken as a name and finds ID 300.
    ASSERT_EQ(Add(*fFile, kIcon, 128, {1}, "Plain"), 128);
    ASSERT_EQ(Add(*fFile, kIcon, 300, {2}, "0128"), 300);
    ASSERT_EQ(Add(*fFile, kIcon, 301, {3}, "-5"), 301);
    ASSERT_EQ(Add(*fFile, kIcon, -5, {4}), -5);
    struct Case {
        const char* name;
        uint8_t first; // 0: none
    };
    const Case cases[] = {{"128", 1}, {"0128", 2}, {"Plain", 1},
                          {"-5", 4},  {"129", 0},  {"Gone", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VMacStr<255> n;
        n.FromMacCString(c.name);
        Handle h = fFile->GetNamedResource(kIcon, n, nullptr);
        if (c.first == 0) {
            EXPECT_EQ(h, nullptr);
        } else {
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(kztest::HandleBytes(h), Bytes{c.first});
        }
    }
}

// A resource added under an ID that a lower file already uses would hide that file's resource, so
// a fresh ID has to be free in the whole chain.
TEST_F(ResourceFileTest, FreshIdsAreUniqueInTheChainWhenSearchingIt) {
    // The lower file holds ids the top one does not.
    const short lower = fRef;
    // The later file comes first in the chain, so searching from it also reaches main.rsrc.
    const short top = Open("top.rsrc");
    ASSERT_GE(top, 0);
    VMacResFile topFile(top);
    for (int16_t id = 128; id < 160; ++id)
        ASSERT_EQ(Add(*fFile, kData, id, {1}), id);
    topFile.SetSearchChain(true);
    for (int i = 0; i < 20; ++i) {
        // The -1 asks the file to choose the ID. The test accepts any from 128 up, provided that
        // the lower file does not hold it.
        const int16_t id = Add(topFile, kData, -1, {2});
        ASSERT_GE(id, 128);
        // Get1Resource looks in the current file alone, so the lower file is made current to check
        // just its map.
        UseResFile(lower);
        EXPECT_EQ(Get1Resource(kData, id), nullptr) << id;
    }
    // With the chain on, the count takes in 32 resources of the lower file and the 20 just added.
    EXPECT_EQ(topFile.CountResources(kData), 52);
    // The file's calls leave the current file as they found it.
    UseResFile(lower);
    EXPECT_NE(topFile.GetResource(kData, 128, nullptr), nullptr);
    EXPECT_EQ(CurResFile(), lower);
    // Searching the chain never removes a resource of another file.
    EXPECT_EQ(Add(topFile, kData, 128, {3}), -1);
    EXPECT_FALSE(topFile.RemoveResource(kData, 129));
    EXPECT_FALSE(topFile.RemoveAllResources(kData));
    EXPECT_EQ(fFile->CountResources(kData), 32);
    topFile.SetSearchChain(false);
    // The call that answered false had still removed the top file's own 20 resources; its answer
    // says that others remain visible.
    EXPECT_EQ(topFile.CountResources(kData), 0);
    EXPECT_EQ(topFile.GetResource(kData, 128, nullptr), nullptr);
}

// Pictures come from the whole chain even when the file looks only in itself.
TEST_F(ResourceFileTest, PicturesComeFromTheChainWhateverTheFlag) {
    constexpr ResType kPicture = 0x50494354; // 'PICT'
    const Bytes picture = {0x00, 0x0A, 0, 0, 0, 0, 0, 20, 0, 30};
    ASSERT_EQ(Add(*fFile, kPicture, 128, picture), 128);
    ASSERT_EQ(Add(*fFile, kData, 128, {1}), 128);
    const short top = Open("top.rsrc");
    ASSERT_GE(top, 0);
    VMacResFile topFile(top);
    ASSERT_FALSE(topFile.GetSearchChain());
    // Starts as true, so the check below shows that a picture from a lower file is reported as the
    // original and not as a copy.
    bool isCopy = true;
    EXPECT_EQ(kztest::HandleBytes(topFile.GetResource(kPicture, 128, &isCopy)), picture);
    EXPECT_FALSE(isCopy);
    // The other type with the same ID stays hidden, so the exception holds for pictures and the
    // flag still rules here.
    EXPECT_EQ(topFile.GetResource(kData, 128, nullptr), nullptr);
    EXPECT_EQ(topFile.GetResource(kPicture, 129, nullptr), nullptr);
}

TEST_F(ResourceFileTest, RemovalsAndChanges) {
    for (int16_t id : {10, 11, 12})
        ASSERT_EQ(Add(*fFile, kData, id, {uint8_t(id)}), id);
    ASSERT_EQ(Add(*fFile, kIcon, 1, {9}, "Gone"), 1);

    VMacStr<255> n;
    n.FromMacCString("Gone");
    EXPECT_TRUE(fFile->RemoveNamedResource(kIcon, n));
    EXPECT_FALSE(fFile->HasResource(kIcon, 1));
    EXPECT_FALSE(fFile->RemoveResource(kIcon, 1));
    // Having nothing to remove counts as success here, whereas removing a single missing resource
    // answers false.
    EXPECT_TRUE(fFile->RemoveAllResources(kIcon));

    Handle h = fFile->GetResource(kData, 10, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(fFile->SetResourceSize(h, 100));
    EXPECT_EQ(fFile->GetResourceSize(h), 100);
    // Writes the last byte of the enlarged block. The handle is locked meanwhile, because the
    // pointer holds only while the block cannot move.
    static_cast<uint8_t*>(fFile->LockResource(h))[99] = 0x77;
    fFile->UnlockResource(h);
    fFile->WriteResource(h);

    VMacStr<255> name;
    name.FromMacCString("Renamed");
    fFile->SetResourceName(kData, 11, name);
    VMacStr<255> got;
    fFile->GetResourceNameOf(got, fFile->GetResource(kData, 11, nullptr));
    EXPECT_EQ(kztest::MacText(got), "Renamed");

    // Detaching hands the block to the caller and takes it out of the file's care, so it must be
    // disposed of by hand.
    Handle detached = fFile->DetachResource(fFile->GetResource(kData, 12, nullptr));
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(kztest::HandleBytes(detached), Bytes{12});
    gMemoryMgr->DisposeHandle(detached);

    EXPECT_TRUE(fFile->RemoveAllResources(kData));
    EXPECT_EQ(fFile->CountResources(kData), 0);
    EXPECT_EQ(fFile->Update(), 0);
}

TEST_F(ResourceFileTest, AddingFromAHandleDisposesOfIt) {
    Handle h = gMemoryMgr->NewHandleFromData("abc", 3);
    ASSERT_NE(h, nullptr);
    // The handle is passed by reference and comes back null: its data are now in the file, and the
    // caller has nothing left to free.
    EXPECT_EQ(fFile->AddResourceFromHandle(h, kData, 7, nullptr), 7);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(kztest::HandleBytes(fFile->GetResource(kData, 7, nullptr)), (Bytes{'a', 'b', 'c'}));
    // The setter answers the previous value, which is 0 for a new file object, so the second call
    // gives back 42.
    EXPECT_EQ(fFile->SetUserData(42), 0);
    EXPECT_EQ(fFile->SetUserData(7), 42);
}

TEST_F(ResourceFileTest, UseNestsAndAnUnmatchedEndChangesNothing) {
    const short other = Open("other.rsrc");
    ASSERT_GE(other, 0);
    ASSERT_EQ(CurResFile(), other);
    // Without a matching BeginUse there is no saved file to go back to, so the current file must
    // stay as it is.
    fFile->EndUse();
    EXPECT_EQ(CurResFile(), other);
    fFile->BeginUse();
    EXPECT_EQ(CurResFile(), fRef);
    fFile->BeginUse();
    // The inner end leaves the file in use; it takes the outer end to bring back the file that was
    // current before the first BeginUse.
    fFile->EndUse();
    EXPECT_EQ(CurResFile(), fRef);
    fFile->EndUse();
    EXPECT_EQ(CurResFile(), other);
}

TEST_F(ResourceFileTest, WithoutAFileEverythingAnswersNothing) {
    VMacResFile none(kNoResFile);
    VMacStr<255> s;
    s.FromMacCString("stale");
    bool isCopy = true;
    EXPECT_FALSE(none.IsOpen());
    EXPECT_EQ(none.GetResource(kData, 1, &isCopy), nullptr);
    EXPECT_FALSE(isCopy);
    EXPECT_EQ(none.Update(), kErrNoResFile);
    EXPECT_EQ(none.AddResource(kData, 1, nullptr, "x", 1), -1);
    EXPECT_EQ(none.CountResources(kData), 0);
    // Without a file the answer is 0, unlike the -1 that an open file gives for an unknown name.
    // Callers who test for -1 alone would miss this case.
    EXPECT_EQ(none.GetIdByCName(kData, "x"), 0);
    EXPECT_FALSE(none.HasResource(kData, 1));
    EXPECT_FALSE(none.RemoveAllResources(kData));
    none.GetResourceName(s, kData, 1);
    EXPECT_EQ(kztest::MacText(s), "");
    s.FromMacCString("stale");
    none.GetIndString(s, 200, 1);
    EXPECT_EQ(kztest::MacText(s), "");
    // A closed file's number is refused rather than letting the calls reach the current file.
    const short closed = Open("closed.rsrc");
    ASSERT_GE(closed, 0);
    Close(closed);
    // The number is still that of a file closed a moment ago. The last check makes sure that the
    // add did not land in the main file.
    VMacResFile stale(closed);
    EXPECT_EQ(Add(stale, kData, 1, {1}), -1);
    EXPECT_EQ(fFile->CountResources(kData), 0);
}

TEST_F(ResourceFileTest, NewNumberWritesThePreviousFileAndForgetsItsStrings) {
    AddStrings();
    const short second = Open("second.rsrc");
    ASSERT_GE(second, 0);
    {
        // The block ends the object's life, which writes the list to the second file before fFile
        // takes over its number.
        VMacResFile file(second);
        ASSERT_EQ(Add(file, kResTypeStringList, 200, {0x00, 0x01, 6, 'S', 'e', 'c', 'o', 'n', 'd'}),
                  200);
    }
    VMacStr<255> s;
    // Puts list 200 of the first file into the cache. The second file has a list with the same ID,
    // so a cache that outlived the change of number would still answer "One".
    fFile->GetIndString(s, 200, 1);
    EXPECT_EQ(kztest::MacText(s), "One");
    fFile->SetRefNum(second);
    EXPECT_EQ(fFile->GetRefNum(), second);
    fFile->GetIndString(s, 200, 1);
    EXPECT_EQ(kztest::MacText(s), "Second");

    // The first file was written: its strings read back after reopening.
    fFile.reset();
    Close(fRef);
    const short ref = Open("main.rsrc");
    VMacResFile reopened(ref);
    reopened.GetIndString(s, 200, 3);
    EXPECT_EQ(kztest::MacText(s), "Three");
}

TEST_F(ResourceFileTest, StringsReadTheirResourcesThroughTheFile) {
    ASSERT_NE(GetStringResources(), nullptr);
    AddStrings();
    VMacStr<31> listName;
    listName.FromMacCString("Numbers");
    VMacStr<31> missing;
    missing.FromMacCString("Missing");
    struct Case {
        int16_t id;
        int16_t index;
        const VString* name;
        const char* text;
    };
    // A name, when given, decides and the ID is ignored: "Numbers" finds the list in spite of ID
    // 0, and "Missing" finds nothing in spite of ID 200.
    const Case cases[] = {{200, 5, nullptr, "Five"},
                          {200, 0, nullptr, "Single"},
                          {0, 2, &listName, "Two"},
                          {200, 2, &missing, ""},
                          {200, 9, nullptr, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << "," << c.index);
        VMacStr<63> s;
        s.FromMacCString("stale");
        // Set beforehand to show that reading clears the null mark even where the text turns out
        // empty.
        s.SetNull(true, kCurrentElement);
        s.FromStringResource(fFile.get(), c.id, c.index, c.name);
        EXPECT_FALSE(s.IsNull(kCurrentElement));
        EXPECT_EQ(kztest::MacText(s), c.text);
    }
    VMacStr<63> s;
    s.FromMacCString("stale");
    s.FromStringResource(nullptr, 200, 1, nullptr);
    EXPECT_EQ(kztest::MacText(s), "");
}

// The arrays hold Unicode strings: their names and lists convert through a Western manager.
class ResourceArrayTest : public ResourceFileTest {
protected:
    // The tables come first because the converter and the manager are built on them, and the two
    // globals are set once the manager is initialised. The base fixture runs last, so a resource
    // file exists only with string conversion in place.
    void SetUp() override {
        ASSERT_TRUE(kzcharset::InstallResources(fTables, kzcharset::ApplicationTables()));
        fConverter = new VIntlConverterData(0, static_cast<const char*>(nullptr));
        fManager = new VIntlMgr;
        kzcharset::FakeLanguageSource source(fConverter);
        ASSERT_EQ(fManager->Init(1033, source), 0);
        gDefaultIntlMgr = fManager;
        SetStringServices(&fServices);
        ResourceFileTest::SetUp();
    }
    // Runs in the reverse order: files are written and closed while conversion still works, and
    // the globals are cleared before the objects behind them are released. The null checks serve a
    // SetUp that stopped at a failed assertion before creating them.
    void TearDown() override {
        ResourceFileTest::TearDown();
        SetStringServices(nullptr);
        gDefaultIntlMgr = nullptr;
        if (fManager) fManager->Release();
        if (fConverter) fConverter->Release();
    }

    kztest::TempFolder fTables;
    // This look-up finds no manager for any number; the one that the fixture offers is
    // gDefaultIntlMgr.
    VIntlStringServices fServices{[](int32_t) -> VIntlMgr* { return nullptr; }};
    VIntlConverterData* fConverter = nullptr;
    VIntlMgr* fManager = nullptr;
};

// The elements of a string array as texts; an empty element reads "<none>".
std::vector<std::string> Texts(const VArrayString& array) {
    std::vector<std::string> texts;
    for (int32_t i = 1; i <= array.GetCount(); ++i) {
        const VString* s = array.GetStringPtr(i);
        texts.push_back(s ? kztest::MacText(*s) : "<none>");
    }
    return texts;
}

// The seventh text is empty but present, so the list still has eight elements.
const std::vector<std::string> kTexts200 = {"One",  "Two", "Three", "Four",
                                            "Five", "Six", "",      "Eight"};

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Appends the texts in order, each as a new Unicode string. An answer of 0 from AppendStringPtr
// counts as a failure.
void Fill(VArrayString& array, std::initializer_list<const char*> texts) {
    for (const char* text : texts) {
        auto* s = new VStr<255>;
        ASSERT_NE(s, nullptr);
        s->FromMacCString(text);
        ASSERT_NE(array.AppendStringPtr(s, false), 0);
    }
}

TEST_F(ResourceArrayTest, TypesNamesAndIdsOfTheFileAndTheChain) {
    ASSERT_EQ(Add(*fFile, kData, 128, {1}, "First"), 128);
    ASSERT_EQ(Add(*fFile, kData, 5, {2}), 5);
    ASSERT_EQ(Add(*fFile, kData, -3, {3}, "Minus"), -3);
    ASSERT_EQ(Add(*fFile, kIcon, 300, {4}, "Picture"), 300);
    // A file opened after the main one: its chain reaches the main file's resources too.
    const short second = Open("second.rsrc");
    ASSERT_GE(second, 0);
    VMacResFile later(second);
    constexpr ResType kText = 0x54455854; // 'TEXT'
    ASSERT_EQ(Add(later, kText, 1, {5}, "Note"), 1);
    ASSERT_EQ(Add(later, kData, 7, {6}, "Later"), 7);

    struct Case {
        VMacResFile* file;
        bool chain;
        std::vector<ResType> types;
        std::vector<std::pair<int16_t, std::string>> data; // the 'DATA' resources
    };
    const Case cases[] = {
        {fFile.get(), false, {kData, kIcon}, {{128, "First"}, {5, ""}, {-3, "Minus"}}},
        {&later, false, {kText, kData}, {{7, "Later"}}},
        {&later,
         true,
         {kText, kData, kIcon},
         {{7, "Later"}, {128, "First"}, {5, ""}, {-3, "Minus"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file->GetRefNum() << " chain " << c.chain);
        // The same file object is asked with the flag off and then on, so the difference between
        // the results comes from the chain alone.
        c.file->SetSearchChain(c.chain);
        std::unique_ptr<VArrayLong> types(c.file->GetTypes());
        ASSERT_NE(types, nullptr);
        EXPECT_EQ(types->GetValueKind(), VValueKind::LongArray);
        std::vector<ResType> got;
        for (int32_t n = 1; n <= types->GetCount(); ++n)
            got.push_back(static_cast<ResType>(types->GetLong(n)));
        // The order of the types is not part of the contract, so both sides are sorted before they
        // are compared.
        std::sort(got.begin(), got.end());
        std::vector<ResType> want = c.types;
        if (c.chain) {
            // The chain also holds the files opened before the test's.
            std::vector<ResType> common;
            std::sort(want.begin(), want.end());
            // Both ranges have to be sorted for this call. What is left is the expected types
            // actually found, so a missing one still fails while types from other open files are
            // ignored.
            std::set_intersection(got.begin(), got.end(), want.begin(), want.end(),
                                  std::back_inserter(common));
            got = common;
        }
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);

        std::unique_ptr<VArrayWord> ids(c.file->GetResourceIds(kData));
        std::unique_ptr<VArrayString> names(c.file->GetResourceNames(kData));
        ASSERT_NE(ids, nullptr);
        ASSERT_NE(names, nullptr);
        ASSERT_EQ(ids->GetCount(), static_cast<int32_t>(c.data.size()));
        ASSERT_EQ(names->GetCount(), ids->GetCount());
        // IDs and names are paired by position before sorting. If one array were shifted against
        // the other, the pairs would be wrong and the comparison would fail.
        std::vector<std::pair<int16_t, std::string>> pairs;
        for (int32_t n = 1; n <= ids->GetCount(); ++n) {
            // Element n is the n-th resource: ids and names in the same order as the index.
            EXPECT_EQ(ids->GetWord(n), c.file->GetIdByIndex(kData, static_cast<int16_t>(n)));
            ASSERT_NE(names->GetStringPtr(n), nullptr);
            EXPECT_EQ(names->GetStringPtr(n)->GetStringKind(), StringKind::UniBuffer);
            pairs.emplace_back(ids->GetWord(n), kztest::MacText(*names->GetStringPtr(n)));
        }
        auto want2 = c.data;
        std::sort(pairs.begin(), pairs.end());
        std::sort(want2.begin(), want2.end());
        EXPECT_EQ(pairs, want2);

        // A type without resources gives empty arrays, not none.
        std::unique_ptr<VArrayWord> noIds(c.file->GetResourceIds(0x4E4F4E45)); // 'NONE'
        std::unique_ptr<VArrayString> noNames(c.file->GetResourceNames(0x4E4F4E45));
        ASSERT_NE(noIds, nullptr);
        ASSERT_NE(noNames, nullptr);
        EXPECT_EQ(noIds->GetCount(), 0);
        EXPECT_EQ(noNames->GetCount(), 0);
    }
    // The look-ups leave the current file as they found it.
    UseResFile(fRef);
    std::unique_ptr<VArrayLong> types(later.GetTypes());
    EXPECT_NE(types, nullptr);
    // GetTypes on the second file had to work on that file, so this shows that the file made
    // current before the call is current again after it.
    EXPECT_EQ(CurResFile(), fRef);

    VMacResFile none(kNoResFile);
    // No file gives a null array, whereas an open file without matching resources gives an empty
    // one.
    EXPECT_EQ(none.GetTypes(), nullptr);
    EXPECT_EQ(none.GetResourceNames(kData), nullptr);
    EXPECT_EQ(none.GetResourceIds(kData), nullptr);
}

TEST_F(ResourceArrayTest, ArraysOfTheFileAreWholeOrNoneWhenMemoryRunsShort) {
    for (int16_t id = 1; id <= 20; ++id)
        ASSERT_EQ(Add(*fFile, kData, id, {1}, "Name"), id);
    // Once, so that whatever the look-ups keep for later is there before counting.
    delete fFile->GetResourceNames(kData);
    delete fFile->GetResourceIds(kData);
    delete fFile->GetTypes();
    // The baseline for the leak check: after each round the memory in use has to return to exactly
    // this figure.
    const size_t inUse = kzplat::ArenaBytesInUse();
    bool namesFailed = false, idsFailed = false, typesFailed = false;
    // Raising the budget by 64 bytes a round moves the point of failure step by step through the
    // allocations of the three calls, from the first one onwards.
    for (size_t extra = 0; extra <= 16384; extra += 64) {
        SCOPED_TRACE(extra);
        kzplat::SetMemoryBudget(inUse + extra);
        std::unique_ptr<VArrayString> names(fFile->GetResourceNames(kData));
        std::unique_ptr<VArrayWord> ids(fFile->GetResourceIds(kData));
        std::unique_ptr<VArrayLong> types(fFile->GetTypes());
        // The limit is lifted before the checks, which need memory themselves.
        kzplat::SetMemoryBudget(0);
        namesFailed |= !names;
        idsFailed |= !ids;
        typesFailed |= !types;
        if (names) {
            // An array that is returned at all must be complete; a part of the 20 names would look
            // to the caller like the whole set.
            ASSERT_EQ(names->GetCount(), 20);
            for (int32_t n = 1; n <= 20; ++n) {
                ASSERT_NE(names->GetStringPtr(n), nullptr);
                EXPECT_EQ(kztest::MacText(*names->GetStringPtr(n)), "Name");
            }
        }
        if (ids) {
            EXPECT_EQ(ids->GetCount(), 20);
        }
        if (types) {
            EXPECT_EQ(types->GetCount(), 1);
        }
        // The arrays have to be freed before the memory is compared with the baseline, since
        // successful ones count as in use.
        names.reset();
        ids.reset();
        types.reset();
        // A failure keeps nothing of what it had made.
        EXPECT_EQ(kzplat::ArenaBytesInUse(), inUse);
        if (names && ids && types) break;
    }
    // Proves that the budgets really were too small at some point for each call, without which the
    // rounds would show nothing about failures.
    EXPECT_TRUE(namesFailed);
    EXPECT_TRUE(idsFailed);
    EXPECT_TRUE(typesFailed);
    std::unique_ptr<VArrayString> names(fFile->GetResourceNames(kData));
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->GetCount(), 20);
}

TEST_F(ResourceArrayTest, StringListsLoadIntoAndAppendToStringArrays) {
    AddStrings();
    VArrayString array;
    Fill(array, {"Old", "Older"});
    // Set to a real element so that the return to 0 after loading can be seen.
    array.SetCurrentElement(2);

    // Loading replaces: the two old elements are gone and the eight of the list stand alone.
    array.LoadStringList(fFile.get(), 200);
    EXPECT_EQ(Texts(array), kTexts200);
    EXPECT_EQ(array.GetCurrentElement(), 0);
    for (int32_t n = 1; n <= array.GetCount(); ++n)
        EXPECT_EQ(array.GetStringPtr(n)->GetStringKind(), StringKind::UniBuffer);

    fFile->AppendStringList(200, &array);
    EXPECT_EQ(Texts(array), Joined(kTexts200, kTexts200));

    // A missing list: appending changes nothing, loading empties.
    fFile->AppendStringList(201, &array);
    // The count stays at 8 + 8 = 16.
    EXPECT_EQ(array.GetCount(), 16);
    fFile->LoadStringList(201, &array);
    EXPECT_EQ(array.GetCount(), 0);

    // No file: the same answers; no array or no file object: nothing happens.
    Fill(array, {"Kept"});
    VMacResFile none(kNoResFile);
    // A file object without a file behaves as though the list were missing: appending keeps the
    // elements, and loading, further down, empties the array. A null file object, in contrast,
    // leaves the array alone even when loading.
    none.AppendStringList(200, &array);
    EXPECT_EQ(Texts(array), std::vector<std::string>{"Kept"});
    array.LoadStringList(nullptr, 200);
    EXPECT_EQ(Texts(array), std::vector<std::string>{"Kept"});
    fFile->AppendStringList(200, nullptr);
    fFile->LoadStringList(200, nullptr);
    none.LoadStringList(200, &array);
    EXPECT_EQ(array.GetCount(), 0);
}

TEST_F(ResourceArrayTest, AppendingReleasesTheListAndTheCacheFetchesItAgain) {
    AddStrings();
    VMacStr<255> s;
    // Fills the cache, so the append that follows meets a list that is already held.
    fFile->GetIndString(s, 200, 2);
    ASSERT_EQ(kztest::MacText(s), "Two");
    VArrayString array;
    fFile->AppendStringList(200, &array);
    ASSERT_EQ(array.GetCount(), 8);
    // Changed behind the file's back: only a fresh fetch sees the new list.
    UseResFile(fRef);
    Handle list = Get1Resource(kResTypeStringList, 200);
    ASSERT_NE(list, nullptr);
    ASSERT_GE(GetHandleSize(list), 3);
    (*list)[3] = 'X';
    // The list starts with two count bytes and one length byte, so offset 3 is the 'O' of "One"
    // and item 1 now reads "Xne". A cache still holding the released handle would read memory that
    // is no longer its own.
    fFile->GetIndString(s, 200, 1);
    EXPECT_EQ(kztest::MacText(s), "Xne");
}

TEST_F(ResourceArrayTest, DamagedListsAppendWhatTheyHold) {
    struct Case {
        Bytes data;
        std::vector<std::string> added;
    };
    // The count decides how many elements are added, and items without data become empty strings:
    // a count of 3 with one string gives "ab" and two empty ones. A count that is zero, negative
    // or cut short adds nothing.
    const Case cases[] = {
        {{0x00, 0x03, 2, 'a', 'b'}, {"ab", "", ""}}, // count above the strings
        {{0x00, 0x02, 9, 'a', 'b'}, {"ab", ""}},     // length past the end
        {{0x00}, {}},                                // no room for the count
        {{}, {}},
        {{0xFF, 0xFF, 1, 'z'}, {}}, // negative count
        {{0x00, 0x00}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.size());
        ASSERT_EQ(Add(*fFile, kResTypeStringList, 400, c.data), 400);
        VArrayString array;
        Fill(array, {"Old"});
        fFile->AppendStringList(400, &array);
        // The old element stays in front when appending and disappears when the same list is
        // loaded next.
        EXPECT_EQ(Texts(array), Joined({"Old"}, c.added));
        fFile->LoadStringList(400, &array);
        EXPECT_EQ(Texts(array), c.added);
    }
}

TEST_F(ResourceArrayTest, StringListsLeaveTheArrayAsItWasWhenMemoryRunsShort) {
    AddStrings();
    const std::vector<std::string> old = {"Old", "Older"};
    bool appendFailed = false, loadFailed = false;
    for (size_t extra = 0; extra <= 16384; extra += 32) {
        SCOPED_TRACE(extra);
        VArrayString appended, loaded;
        Fill(appended, {"Old", "Older"});
        Fill(loaded, {"Old", "Older"});
        // Loading sets the current element to 0 when it succeeds, so a 1 that survives shows that
        // a failed load touched nothing.
        loaded.SetCurrentElement(1);
        // The budget is worked out in each round, after the two arrays have been filled, so that
        // their own memory is not part of the allowance.
        kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + extra);
        fFile->AppendStringList(200, &appended);
        fFile->LoadStringList(200, &loaded);
        kzplat::SetMemoryBudget(0);
        // Two outcomes are allowed, the whole result or the old contents. Anything between them,
        // such as three of the eight strings added, fails the comparison with the old texts.
        const bool appendOk = Texts(appended) == Joined(old, kTexts200);
        const bool loadOk = Texts(loaded) == kTexts200;
        if (!appendOk) {
            appendFailed = true;
            EXPECT_EQ(Texts(appended), old);
        }
        if (!loadOk) {
            loadFailed = true;
            EXPECT_EQ(Texts(loaded), old);
            EXPECT_EQ(loaded.GetCurrentElement(), 1);
        }
        // Once both calls have had enough memory, larger budgets would repeat the same success.
        if (appendOk && loadOk) break;
    }
    EXPECT_TRUE(appendFailed);
    EXPECT_TRUE(loadFailed);
    // The list still reads afterwards.
    VMacStr<255> s;
    // The failed rounds must not leave a broken or released list in the cache.
    fFile->GetIndString(s, 200, 8);
    EXPECT_EQ(kztest::MacText(s), "Eight");
}

} // namespace
