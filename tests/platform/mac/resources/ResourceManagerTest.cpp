/*
 * Exercises a Mac-style resource manager through its public calls, working on real files in a
 * temporary folder. Golden bytes from a hex fixture serve both as input to read and as the exact
 * output a written file must match. Files are opened, their resources fetched, changed, purged or
 * detached, and the result is checked through handles, through ResError or by reopening the file.
 * The calls share state: the chain of open files with one current file, the last error, and the
 * load and purge switches. ResError is therefore read right after the call it judges, and a test
 * that flips a switch or an environment variable puts it back.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDPictures.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Bytes.h"
#include "PascalStrings.h"
#include "TempFolder.h"

namespace {

using kztest::FixtureHex;
using kztest::ReadFileBytes;
using kztest::WriteFileBytes;

constexpr ResType kSTRList = 0x53545223; // 'STR#'
constexpr ResType kDATA = 0x44415441;    // 'DATA'
constexpr ResType kVers = 0x76657273;    // 'vers'
constexpr ResType kTEST = 0x54455354;    // 'TEST'

using kztest::PStr;

// Supplies the two starting points the tests build on: a file with known golden content, and a
// small new file with one tagged resource. Both leave the opened file current, so a following
// AddResource or Get1 call works on it without UseResFile.
class ResourceManager : public kztest::TempFolderTest {
protected:
    // Writes the golden map to a file and opens it.
    short OpenGolden(const std::string& name, SignedByte perm = fsRdWrPerm) {
        // The fixture is copied into the test's own folder first, so tests that open it for
        // writing change only the copy.
        WriteFileBytes(Path(name), FixtureHex("platform/resource-map.hex"));
        return kzplat::OpenResFileAtPath(Path(name).c_str(), perm);
    }

    // A new file holding one 'TEST' resource of the id whose data is its tag.
    short MakeFileWith(const std::string& name, short id, const std::string& tag) {
        // EXPECT is used here rather than ASSERT because a fatal gtest assertion can only stand in
        // a function returning void, and this one returns the reference number.
        EXPECT_EQ(kzplat::CreateResFileAtPath(Path(name).c_str()), noErr);
        short ref = kzplat::OpenResFileAtPath(Path(name).c_str(), fsRdWrPerm);
        EXPECT_GT(ref, 0);
        // AddResource takes no file argument: it adds to the current file, which is the one just
        // opened. From here the manager owns the handle, so callers don't dispose it.
        AddResource(kztest::NewHandleWith(tag), kTEST, id, nullptr);
        EXPECT_EQ(ResError(), noErr);
        // Writes the resource out but keeps the file open and current. Anything a caller adds
        // afterwards stays a pending change until another update or close.
        UpdateResFile(ref);
        EXPECT_EQ(ResError(), noErr);
        return ref;
    }
};

TEST_F(ResourceManager, GoldenMapReads) {
    short ref = OpenGolden("golden.rsrc", fsRdPerm);
    ASSERT_GT(ref, 0) << ResError();
    EXPECT_EQ(CurResFile(), ref);
    EXPECT_EQ(Count1Types(), 2);
    ResType t = 0;
    // Type and resource indexes start at 1 and follow the order in the map, so 'STR#' comes before
    // 'DATA'.
    Get1IndType(&t, 1);
    EXPECT_EQ(t, kSTRList);
    Get1IndType(&t, 2);
    EXPECT_EQ(t, kDATA);
    EXPECT_EQ(Count1Resources(kDATA), 2);

    Handle list = Get1NamedResource(kSTRList, PStr("Greetings").buf);
    ASSERT_NE(list, nullptr);
    short id = 0;
    ResType type = 0;
    Str255 name;
    GetResInfo(list, &id, &type, name);
    EXPECT_EQ(id, 128);
    EXPECT_EQ(type, kSTRList);
    EXPECT_EQ(kztest::PascalText(name), "Greetings");
    EXPECT_TRUE(HGetState(list) & kHandleIsResourceMask);

    // The list holds two strings. An index past the end, zero or a negative one must give an empty
    // string instead of touching bytes outside the list.
    const struct {
        short index;
        const char* text;
    } items[] = {{1, "Hello"}, {2, "World"}, {3, ""}, {0, ""}, {-1, ""}};
    for (const auto& item : items) {
        Str255 s;
        GetIndString(s, 128, item.index);
        EXPECT_EQ(kztest::PascalText(s), item.text) << item.index;
    }

    Handle five = Get1Resource(kDATA, 5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(kztest::HandleBytes(five), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(GetResAttrs(five), resPurgeable);
    // The purgeable attribute stored in the map must also show up as the purgeable state of the
    // loaded handle, since that state is what the memory manager acts on.
    EXPECT_TRUE(HGetState(five) & kHandlePurgeableMask);
    EXPECT_EQ(GetResourceSizeOnDisk(five), 3);

    // The second 'DATA' resource has id 6 and no data. An empty resource still yields a real
    // handle of size 0, which keeps it distinct from a missing one, where the handle is null and
    // ResError is resNotFound.
    Handle six = Get1IndResource(kDATA, 2);
    ASSERT_NE(six, nullptr);
    EXPECT_EQ(GetHandleSize(six), 0);
    // GetResInfo accepts null for a result the caller doesn't want, here the type.
    GetResInfo(six, &id, nullptr, name);
    EXPECT_EQ(id, 6);
    EXPECT_EQ(name[0], 0);

    EXPECT_EQ(Get1Resource(kDATA, 7), nullptr);
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(Get1IndResource(kDATA, 3), nullptr);
    EXPECT_EQ(ResError(), resNotFound);
}

// Builds the golden content through the API and compares whole files, so the layout, order and
// attributes must all match to the byte. The resources are added in the golden order: 'STR#' 128,
// then 'DATA' 5 and 6.
TEST_F(ResourceManager, WrittenFileEqualsGoldenBytes) {
    const std::string path = Path("made.rsrc");
    ASSERT_EQ(kzplat::CreateResFileAtPath(path.c_str()), noErr);
    short ref = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
    ASSERT_GT(ref, 0);
    // The list data is a two-byte count of 2, then each string behind its length byte: 2 + (1 + 5)
    // + (1 + 5) = 14 bytes.
    AddResource(
        kztest::NewHandleWith({0, 2, 5, 'H', 'e', 'l', 'l', 'o', 5, 'W', 'o', 'r', 'l', 'd'}),
        kSTRList, 128, PStr("Greetings").buf);
    Handle five = kztest::NewHandleWith({1, 2, 3});
    AddResource(five, kDATA, 5, nullptr);
    SetResAttrs(five, resPurgeable);
    AddResource(kztest::NewHandleWith({}), kDATA, 6, PStr("").buf);
    ASSERT_EQ(ResError(), noErr);
    UpdateResFile(ref);
    ASSERT_EQ(ResError(), noErr);
    EXPECT_EQ(ReadFileBytes(path), FixtureHex("platform/resource-map.hex"));

    // Reading it back and writing it again unchanged keeps every byte.
    CloseResFile(ref);
    ref = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
    ASSERT_GT(ref, 0);
    Handle h = Get1Resource(kDATA, 5);
    // Marks the resource changed although its bytes are the same, so that closing the file has
    // something to write. The file must come out identical.
    ChangedResource(h);
    CloseResFile(ref);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(ReadFileBytes(path), FixtureHex("platform/resource-map.hex"));
}

// Three files are stacked with overlapping ids: a holds 1, 2 and 3, b holds 2, c holds 3.
// GetResource starts at the current file and goes down towards the system file, while Get1Resource
// looks in the current file alone.
TEST_F(ResourceManager, ChainSearchesNewestFirstDownToTheSystemFile) {
    short a = MakeFileWith("a.rsrc", 1, "a1");
    // File a is still current at this point, so both additions land in it. They are never written
    // out before the lookups, which shows that the search also sees resources that exist only in
    // memory.
    AddResource(kztest::NewHandleWith({'a', '2'}), kTEST, 2, nullptr);
    AddResource(kztest::NewHandleWith({'a', '3'}), kTEST, 3, nullptr);
    short b = MakeFileWith("b.rsrc", 2, "b2");
    short c = MakeFileWith("c.rsrc", 3, "c3");
    ASSERT_TRUE(a > 0 && b > 0 && c > 0);
    EXPECT_EQ(CurResFile(), c);

    // With c current, id 2 is found in b, hiding the a2 below it. With b current, id 3 gives a3,
    // because c lies above the starting point and is not searched.
    const struct {
        short current;
        short id;
        const char* chain;  // GetResource
        const char* single; // Get1Resource
    } cases[] = {
        {c, 1, "a1", ""}, {c, 2, "b2", ""},   {c, 3, "c3", "c3"},
        {b, 3, "a3", ""}, {b, 2, "b2", "b2"}, {a, 2, "a2", "a2"},
    };
    for (const auto& k : cases) {
        UseResFile(k.current);
        Handle h = GetResource(kTEST, k.id);
        EXPECT_EQ(kztest::HandleText(h), k.chain) << k.current << "/" << k.id;
        Handle one = Get1Resource(kTEST, k.id);
        EXPECT_EQ(kztest::HandleText(one), k.single);
    }
    // The number of types in the system file is measured rather than fixed, so the sum below holds
    // whatever that file contains.
    UseResFile(kSystemResFile);
    const short systemTypes = Count1Types();
    UseResFile(c);
    // Hidden duplicates count too: one resource in c, one in b and three in a make 5. Types are
    // different, as 'TEST' counts once although three files have it.
    EXPECT_EQ(CountResources(kTEST), 5);
    EXPECT_EQ(Count1Resources(kTEST), 1);
    EXPECT_EQ(CountTypes(), Count1Types() + systemTypes); // 'TEST' plus the system file's
    // Indexing walks the files from the top: c3 is 1, b2 is 2, a1 is 3 and a2 is 4.
    Handle fourth = GetIndResource(kTEST, 4);
    EXPECT_EQ(kztest::HandleText(fourth), "a2");

    // The system file at the bottom answers through every file's chain.
    Handle vers = GetResource(kVers, 1);
    ASSERT_NE(vers, nullptr);
    EXPECT_EQ(kztest::HandleBytes(vers)[0], 0x10);
    EXPECT_EQ(Get1Resource(kVers, 1), nullptr);
    // Starting at the bottom leaves nothing further to search, so the 'TEST' resources in the
    // files above stay out of reach.
    UseResFile(kSystemResFile);
    EXPECT_EQ(GetResource(kTEST, 3), nullptr);

    // Closing the current file makes the one below it current.
    UseResFile(c);
    CloseResFile(c);
    EXPECT_EQ(CurResFile(), b);
    // The reference of a closed file is refused, and the failed call must leave the current file
    // as it was.
    UseResFile(c);
    EXPECT_EQ(ResError(), resFNotFound);
    EXPECT_EQ(CurResFile(), b);
}

TEST_F(ResourceManager, ResLoadOffGivesEmptyHandlesUntilLoaded) {
    ASSERT_GT(OpenGolden("g.rsrc"), 0);
    // With loading off, a lookup gives a valid handle whose master pointer is null. The map
    // information, such as the id, can still be read from it.
    SetResLoad(false);
    Handle h = Get1Resource(kSTRList, 128);
    SetResLoad(true);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(*h, nullptr);
    short id = 0;
    GetResInfo(h, &id, nullptr, nullptr);
    EXPECT_EQ(id, 128);
    EXPECT_EQ(Get1Resource(kSTRList, 128), h); // the same handle, now filled
    EXPECT_EQ(GetHandleSize(h), 14);

    SetResLoad(false);
    Handle five = Get1Resource(kDATA, 5);
    EXPECT_EQ(*five, nullptr);
    // Loading is still off here. LoadResource is an explicit request and fills the handle
    // regardless of the switch.
    LoadResource(five);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(kztest::HandleBytes(five), (std::vector<uint8_t>{1, 2, 3}));
    SetResLoad(true);
}

// A purge empties the block but keeps the handle, so pointers to the handle stay valid and the
// data can be read from the file again. Both ways back are checked: another lookup, and
// LoadResource.
TEST_F(ResourceManager, PurgedDataReloads) {
    ASSERT_GT(OpenGolden("g.rsrc"), 0);
    Handle five = Get1Resource(kDATA, 5);
    ASSERT_NE(five, nullptr);
    kzplat::SetPurgeAll(true);
    Handle other = NewHandle(16); // any allocation purges every purgeable block
    kzplat::SetPurgeAll(false);
    DisposeHandle(other);
    // Confirms that the purge really took place. Otherwise the reload checks would pass on data
    // that had never left memory.
    ASSERT_EQ(*five, nullptr);
    EXPECT_EQ(Get1Resource(kDATA, 5), five);
    EXPECT_EQ(kztest::HandleBytes(five), (std::vector<uint8_t>{1, 2, 3}));

    EmptyHandle(five);
    LoadResource(five);
    EXPECT_EQ(kztest::HandleBytes(five), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(ResourceManager, ChangedDataSurvivesPurgeUntilWritten) {
    short ref = OpenGolden("g.rsrc");
    Handle five = Get1Resource(kDATA, 5);
    (*five)[0] = 9;
    // From this call until the data is written, memory holds the only copy of the new first byte.
    // The purge below must therefore spare a block that would otherwise be purgeable.
    ChangedResource(five);
    kzplat::SetPurgeAll(true);
    DisposeHandle(NewHandle(16));
    kzplat::SetPurgeAll(false);
    ASSERT_NE(*five, nullptr);
    ReleaseResource(five);
    EXPECT_EQ(ResError(), resAttrErr); // changed data is not thrown away
    DetachResource(five);
    EXPECT_EQ(ResError(), resAttrErr);
    UpdateResFile(ref);
    // Once the update has stored the bytes, the block may be purged again, because the file can
    // supply them.
    EXPECT_TRUE(HGetState(five) & kHandlePurgeableMask);
    CloseResFile(ref);
    ref = kzplat::OpenResFileAtPath(Path("g.rsrc").c_str(), fsRdPerm);
    EXPECT_EQ(kztest::HandleBytes(Get1Resource(kDATA, 5)), (std::vector<uint8_t>{9, 2, 3}));
}

// Renames, removes, resizes and adds resources in one session, then reopens the file read-only to
// see that each change reached the disk.
TEST_F(ResourceManager, WriteReopenCompare) {
    const std::string path = Path("w.rsrc");
    short ref = OpenGolden("w.rsrc");
    ASSERT_GT(ref, 0);
    Handle list = Get1Resource(kSTRList, 128);
    SetResInfo(list, 129, PStr("Renamed").buf);
    Handle six = Get1Resource(kDATA, 6);
    // Removal takes the resource out of the map but leaves its handle alive as an ordinary one, so
    // the test has to dispose it.
    RemoveResource(six);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_FALSE(HGetState(six) & kHandleIsResourceMask);
    DisposeHandle(six);
    Handle five = Get1Resource(kDATA, 5);
    // Grows the data from 3 to 5 bytes, and the two new ones are filled in afterwards. No
    // ChangedResource call is made, yet all five are expected in the file after the close.
    SetResourceSize(five, 5);
    (*five)[3] = 4;
    (*five)[4] = 5;
    Handle fresh = kztest::NewHandleWith({'n', 'e', 'w'});
    AddResource(fresh, kTEST, 300, PStr("Fresh").buf);
    // Writes this one resource at once, so its size on disk can be asked for while the file is
    // still open.
    WriteResource(fresh);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(GetResourceSizeOnDisk(fresh), 3);
    CloseResFile(ref);

    ref = kzplat::OpenResFileAtPath(path.c_str(), fsRdPerm);
    ASSERT_GT(ref, 0);
    EXPECT_EQ(Get1Resource(kSTRList, 128), nullptr);
    Str255 s;
    GetIndString(s, 129, 2);
    EXPECT_EQ(kztest::PascalText(s), "World");
    EXPECT_NE(Get1NamedResource(kSTRList, PStr("Renamed").buf), nullptr);
    EXPECT_EQ(Get1Resource(kDATA, 6), nullptr);
    EXPECT_EQ(kztest::HandleBytes(Get1Resource(kDATA, 5)), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    Handle back = Get1NamedResource(kTEST, PStr("Fresh").buf);
    EXPECT_EQ(kztest::HandleBytes(back), (std::vector<uint8_t>{'n', 'e', 'w'}));
    EXPECT_EQ(Count1Types(), 3);
}

TEST_F(ResourceManager, DetachedAndReleasedHandles) {
    ASSERT_GT(OpenGolden("g.rsrc"), 0);
    Handle h = Get1Resource(kSTRList, 128);
    // Detaching hands the data over to the caller: the handle stays alive but is no longer a
    // resource, and the next lookup has to read a second copy into a new handle.
    DetachResource(h);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_FALSE(HGetState(h) & kHandleIsResourceMask);
    EXPECT_EQ(GetResAttrs(h), 0);
    EXPECT_EQ(ResError(), resNotFound);
    Handle again = Get1Resource(kSTRList, 128);
    EXPECT_NE(again, h);
    EXPECT_EQ(kztest::HandleBytes(again), kztest::HandleBytes(h));
    DisposeHandle(h);

    ReleaseResource(again);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_FALSE(kzplat::IsLiveHandle(again));
    // The handle is already dead. Releasing it again must give an error rather than free it twice.
    ReleaseResource(again);
    EXPECT_EQ(ResError(), resNotFound);

    // A resource handle disposed behind the manager's back is forgotten, not reused.
    Handle five = Get1Resource(kDATA, 5);
    DisposeHandle(five);
    Handle fresh = Get1Resource(kDATA, 5);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(kztest::HandleBytes(fresh), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(ResourceManager, ErrorsOfChangesAndFiles) {
    // The system file is read-only.
    UseResFile(kSystemResFile);
    Handle h = NewHandle(4);
    // A failed AddResource doesn't take over the handle, which is why h can be tried again below
    // and is disposed at the end.
    AddResource(h, kTEST, 1, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
    Handle vers = GetResource(kVers, 1);
    ASSERT_NE(vers, nullptr);
    ChangedResource(vers);
    EXPECT_EQ(ResError(), wrPermErr);
    RemoveResource(vers);
    EXPECT_EQ(ResError(), rmvResFailed);

    // A file opened for reading refuses changes.
    short ro = OpenGolden("ro.rsrc", fsRdPerm);
    AddResource(h, kTEST, 1, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
    // The same call reports two different reasons: wrPermErr here, where the file is read-only,
    // and resAttrErr further down, where the resource itself is protected.
    SetResInfo(Get1Resource(kDATA, 5), 9, nullptr);
    EXPECT_EQ(ResError(), wrPermErr);
    CloseResFile(ro);

    short rw = OpenGolden("rw.rsrc");
    Handle five = Get1Resource(kDATA, 5);
    AddResource(five, kTEST, 1, nullptr); // already a resource
    EXPECT_EQ(ResError(), addResFailed);
    AddResource(nullptr, kTEST, 1, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
    SetResAttrs(five, resProtected);
    RemoveResource(five);
    EXPECT_EQ(ResError(), rmvResFailed);
    SetResInfo(five, 7, nullptr);
    EXPECT_EQ(ResError(), resAttrErr);
    Handle plain = NewHandle(2);
    // Each call gets two handles that are not resources: a live ordinary one, and an address that
    // was never a handle. The second must be recognised as unknown without being dereferenced.
    // RemoveResource reports its own code, the others resNotFound.
    const struct {
        void (*call)(Handle);
        OSErr err;
    } foreign[] = {{ReleaseResource, resNotFound}, {DetachResource, resNotFound},
                   {LoadResource, resNotFound},    {ChangedResource, resNotFound},
                   {WriteResource, resNotFound},   {RemoveResource, rmvResFailed}};
    for (const auto& f : foreign) {
        f.call(plain);
        EXPECT_EQ(ResError(), f.err);
        f.call(reinterpret_cast<Handle>(uintptr_t{0x1234}));
        EXPECT_EQ(ResError(), f.err);
    }
    UpdateResFile(999);
    EXPECT_EQ(ResError(), resFNotFound);
    CloseResFile(999);
    EXPECT_EQ(ResError(), resFNotFound);
    CloseResFile(rw);
    DisposeHandle(h);
    DisposeHandle(plain);

    // Files.
    EXPECT_EQ(kzplat::OpenResFileAtPath(Path("missing").c_str(), fsRdPerm), -1);
    EXPECT_EQ(ResError(), fnfErr);
    WriteFileBytes(Path("empty"), {});
    EXPECT_EQ(kzplat::OpenResFileAtPath(Path("empty").c_str(), fsRdPerm), -1);
    EXPECT_EQ(ResError(), eofErr);
    // A file without any bytes can be turned into a resource file. The second attempt fails
    // because it now has content, and a file with other content is refused and left untouched.
    EXPECT_EQ(kzplat::CreateResFileAtPath(Path("empty").c_str()), noErr);
    EXPECT_EQ(kzplat::CreateResFileAtPath(Path("empty").c_str()), dupFNErr);
    WriteFileBytes(Path("text"), {'h', 'i'});
    EXPECT_EQ(kzplat::CreateResFileAtPath(Path("text").c_str()), dupFNErr);
    EXPECT_EQ(ReadFileBytes(Path("text")), (std::vector<uint8_t>{'h', 'i'}));
}

TEST_F(ResourceManager, ReopeningAnOpenFileAnswersItsReference) {
    short ref = OpenGolden("g.rsrc");
    short other = MakeFileWith("other.rsrc", 1, "x");
    // The second open gives back the existing reference and doesn't move the file to the front:
    // the file opened later stays current.
    EXPECT_EQ(kzplat::OpenResFileAtPath(Path("g.rsrc").c_str(), fsCurPerm), ref);
    EXPECT_EQ(CurResFile(), other);
}

// Each new id is used at once, so the next call has to find another. Id 128 is taken from the
// start and must be skipped, and the total is that one plus 50.
TEST_F(ResourceManager, UniqueIDsAreFreeAndAtLeast128) {
    MakeFileWith("u.rsrc", 128, "x");
    for (int i = 0; i < 50; ++i) {
        short id = Unique1ID(kTEST);
        EXPECT_GE(id, 128);
        EXPECT_EQ(Get1Resource(kTEST, id), nullptr);
        AddResource(NewHandle(1), kTEST, id, nullptr);
        ASSERT_EQ(ResError(), noErr);
    }
    EXPECT_EQ(Count1Resources(kTEST), 51);
    short id = UniqueID(kVers);
    EXPECT_GE(id, 128);
    EXPECT_NE(id, 1);
}

TEST_F(ResourceManager, StringListsShorterThanTheirCountAreReadSafely) {
    MakeFileWith("s.rsrc", 1, "");
    // The count claims three strings. The first is "ab", the second claims 9 characters with only
    // one byte left, and the third would start past the end, so the last two read as empty.
    AddResource(kztest::NewHandleWith({0, 3, 2, 'a', 'b', 9, 'c'}), kSTRList, 200, nullptr);
    AddResource(kztest::NewHandleWith({4, 'o', 'n', 'e'}), 0x53545220, 201,
                nullptr); // 'STR ', too short
    // One byte is too short even for the two-byte count, so no string can be looked up.
    AddResource(kztest::NewHandleWith({0}), kSTRList, 202, nullptr);
    const struct {
        short id, index;
        const char* text;
    } cases[] = {{200, 1, "ab"}, {200, 2, ""}, {200, 3, ""}, {202, 1, ""}, {300, 1, ""}};
    for (const auto& k : cases) {
        Str255 s;
        // Leaves an old length in the buffer, so a call that returned without writing the string
        // would be noticed.
        s[0] = 7;
        GetIndString(s, k.id, k.index);
        EXPECT_EQ(kztest::PascalText(s), k.text) << k.id << "," << k.index;
    }
    StringHandle one = GetString(201);
    ASSERT_NE(one, nullptr);
    // GetString gives back the stored handle unchanged: 4 bytes, although the length byte claims 4
    // characters after itself.
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(one)), 4);
    EXPECT_EQ(GetString(999), nullptr);
}

// Pictures are found through the whole chain, also in a file below the current one.
TEST_F(ResourceManager, PicturesComeFromTheChain) {
    constexpr ResType kPICT = 0x50494354;
    MakeFileWith("low.rsrc", 1, "");
    // A minimal picture: the size word 10, then the frame as top 0, left 0, bottom 20 and right
    // 30. The other one has a different frame, and the handles themselves are compared.
    Handle low = kztest::NewHandleWith({0, 10, 0, 0, 0, 0, 0, 20, 0, 30});
    AddResource(low, kPICT, 300, nullptr);
    ASSERT_EQ(ResError(), noErr);
    short top = MakeFileWith("top.rsrc", 2, "");
    Handle high = kztest::NewHandleWith({0, 10, 0, 0, 0, 0, 0, 40, 0, 50});
    AddResource(high, kPICT, 301, nullptr);
    ASSERT_EQ(CurResFile(), top);
    EXPECT_EQ(reinterpret_cast<Handle>(GetPicture(300)), low);
    EXPECT_EQ(reinterpret_cast<Handle>(GetPicture(301)), high);
    EXPECT_EQ(GetPicture(302), nullptr);
}

TEST_F(ResourceManager, TruncatedMapsAreRefused) {
    const std::vector<uint8_t> golden = FixtureHex("platform/resource-map.hex");
    // Tries each shorter prefix of the golden file, from no bytes to all but the last. Only the
    // empty one counts as end of file; the rest are damaged maps.
    for (size_t n = 0; n < golden.size(); ++n) {
        const std::string path = Path("t" + std::to_string(n));
        WriteFileBytes(path, std::vector<uint8_t>(golden.begin(), golden.begin() + n));
        EXPECT_EQ(kzplat::OpenResFileAtPath(path.c_str(), fsRdPerm), -1) << n;
        EXPECT_EQ(ResError(), n == 0 ? eofErr : OSErr{mapReadErr}) << n;
    }
    // None of the refused files may stay behind in the chain.
    EXPECT_EQ(CurResFile(), kSystemResFile);
}

TEST_F(ResourceManager, CraftedMapsAreRefused) {
    const std::vector<uint8_t> golden = FixtureHex("platform/resource-map.hex");
    // The golden data area starts at 256 and holds (4 + 14) + (4 + 3) + (4 + 0) = 29 bytes, which
    // puts the map at 285. The type list starts 28 bytes into the map. Its two-byte count and two
    // entries of 8 bytes take 18, and the 12-byte references follow. These offsets depend on the
    // fixture and must change along with it.
    constexpr size_t kMap = 285, kTypes = kMap + 28, kRefs = kTypes + 18;
    // Each case breaks one field and leaves the rest intact. For example, the 'DATA' 5 length word
    // is at data offset 0x12 = 18; a length of 8 would end at 18 + 4 + 8 = 30, one past the 29
    // bytes there. Likewise a data offset of 0x1B = 27 leaves no room for a 4-byte length word.
    const struct {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"data length past the end", 8, {0x00, 0x01, 0x00, 0x00}},
        {"map offset past the end", 4, {0x7F, 0xFF, 0xFF, 0xFF}},
        {"map offset wraps", 4, {0xFF, 0xFF, 0xFF, 0xF0}},
        {"map too short", 12, {0, 0, 0, 10}},
        {"type list past the map", kMap + 24, {0xFF, 0x00}},
        {"name list past the map", kMap + 26, {0x01, 0x00}},
        {"type count too big", kTypes, {0x00, 0x40}},
        {"reference count too big", kTypes + 2 + 4, {0x00, 0x20}},
        {"reference list past the map", kTypes + 2 + 6, {0x7F, 0xF0}},
        {"name past the map", kRefs + 2, {0x00, 0x60}},
        {"name length past the map", kMap + 82, {0xF0}},
        {"data offset past the data", kRefs + 12 + 5, {0x00, 0x00, 0x1B}},
        {"data length past the data", 256 + 0x12, {0x00, 0x00, 0x00, 0x08}},
        {"huge data length", 256, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& k : cases) {
        std::vector<uint8_t> bytes = golden;
        // Overwrites bytes in place, so the file keeps its length and only the patched field can
        // cause the refusal.
        std::copy(k.bytes.begin(), k.bytes.end(), bytes.begin() + static_cast<long>(k.at));
        // The path is reused for each case, which relies on a refused file not being kept open:
        // opening an open file would just answer its reference.
        const std::string path = Path("crafted");
        WriteFileBytes(path, bytes);
        EXPECT_EQ(kzplat::OpenResFileAtPath(path.c_str(), fsRdPerm), -1) << k.what;
        EXPECT_EQ(ResError(), mapReadErr) << k.what;
    }
}

TEST_F(ResourceManager, ApplicationFileFromTheEnvironmentIsCurrentAtStart) {
    WriteFileBytes(Path("app.rsrc"), FixtureHex("platform/resource-map.hex"));
    ::setenv("KZ_APP_RSRC", Path("app.rsrc").c_str(), 1);
    // The variable has to be set before the reset, which starts the manager anew and opens the
    // file it names. The system file must still be found below it.
    kzplat::ResetForTest();
    EXPECT_NE(CurResFile(), kSystemResFile);
    EXPECT_NE(Get1Resource(kSTRList, 128), nullptr);
    EXPECT_NE(GetResource(kVers, 1), nullptr);
    ::unsetenv("KZ_APP_RSRC");
    // Resetting again after the variable is gone drops the application file, so later tests don't
    // inherit it.
    kzplat::ResetForTest();
    EXPECT_EQ(CurResFile(), kSystemResFile);
    EXPECT_EQ(GetResource(kSTRList, 128), nullptr);
}

TEST_F(ResourceManager, MissingSystemFileIsAnEmptyMap) {
    ::setenv("KZ_SYSTEM_RSRC", Path("nothing-here").c_str(), 1);
    // With no file at the given path the system reference still exists and is current, but its map
    // is empty. Lookups then fail with the ordinary resNotFound.
    kzplat::ResetForTest();
    EXPECT_EQ(CurResFile(), kSystemResFile);
    EXPECT_EQ(CountTypes(), 0);
    EXPECT_EQ(GetResource(kVers, 1), nullptr);
    EXPECT_EQ(ResError(), resNotFound);
    ::unsetenv("KZ_SYSTEM_RSRC");
    kzplat::ResetForTest();
    EXPECT_NE(GetResource(kVers, 1), nullptr);
}

} // namespace
