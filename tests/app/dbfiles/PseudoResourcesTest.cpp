// The pseudo resource calls: the chain of open files and its current file, the registry, and
// every call's answer and error code with no file, an unknown number or handle, and a missing
// resource.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <sys/stat.h>

#include <functional>

#include "Bytes.h"
#include "PascalStrings.h"
#include "PseudoTestSupport.h"
#include "dbfiles/DbFilesServices.h"
#include "dbfiles/PseudoCustResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VArray.h"

namespace {

using kztest::Bytes;
using namespace kzpseudotest;

constexpr ResType kText = Code("TEXT");

// The helpers turn a bare name into a spec in the test folder. Create and Open check nothing
// themselves, so a test can also use them for calls that must fail and then read gPseudoLastError.
class PseudoResourcesTest : public PseudoTest {
protected:
    int16_t Create(const std::string& name) {
        const FSSpec spec = Spec(name);
        return PseudoCreateResFile(&spec, kCreator, kStructureKind);
    }
    int16_t Open(const std::string& name, bool readOnly = false) {
        const FSSpec spec = Spec(name);
        return PseudoOpenResFile(&spec, readOnly);
    }
    // Adds to whichever file is current, so the order of Create, Open and PseudoUseResFile calls
    // decides where the data lands. The handle then belongs to that file; a test disposes of it
    // only after removing the resource.
    Handle Add(const std::string& text, int16_t id) {
        Handle h = kztest::NewHandleWith(text);
        PseudoAddResource(h, kText, id);
        EXPECT_EQ(noErr, gPseudoLastError);
        return h;
    }
};

// Each created file becomes current and goes in front of the older ones. With B current a search
// covers B and then A; with A current it covers A alone.
TEST_F(PseudoResourcesTest, TheChainIsSearchedFromTheCurrentFileToOlderOnes) {
    const int16_t a = Create("A");
    Add("of A", 1);
    const int16_t b = Create("B");
    Add("of B", 2);
    EXPECT_EQ(b, PseudoCurResFile());
    EXPECT_EQ("of A", kztest::StringOf(kztest::HandleBytes(PseudoGetResource(kText, 1, false))));
    EXPECT_EQ(nullptr, PseudoGet1Resource(kText, 1)); // the current file only
    EXPECT_EQ(kPseudoErrMissing, gPseudoLastError);
    PseudoUseResFile(a);
    EXPECT_EQ(a, PseudoCurResFile());
    EXPECT_EQ(nullptr, PseudoGetResource(kText, 2, false)); // B is newer than the current file
    EXPECT_EQ(kPseudoErrMissing, gPseudoLastError);
    PseudoUseResFile(b);
    PseudoCloseResFile(b, true);
    EXPECT_EQ(a, PseudoCurResFile());
    PseudoCloseResFile(a, true);
    // With the chain empty, asking for the current file is itself an error and sets a code, while
    // the search below merely finds nothing and reports a missing resource.
    EXPECT_EQ(0, PseudoCurResFile());
    EXPECT_EQ(kPseudoErrUnknownReference, gPseudoLastError);
    EXPECT_EQ(nullptr, PseudoGetResource(kText, 1, false));
    EXPECT_EQ(kPseudoErrMissing, gPseudoLastError);
}

// A is the oldest file, so no older one can take over when it closes while current. The place goes
// to its newer neighbour B instead of falling to 0.
TEST_F(PseudoResourcesTest, ClosingTheOldestCurrentFileHandsTheCurrentPlaceToTheOneBefore) {
    const int16_t a = Create("A");
    const int16_t b = Create("B");
    PseudoUseResFile(a);
    PseudoCloseResFile(a, false);
    EXPECT_EQ(b, PseudoCurResFile());
    PseudoCloseResFile(b, false);
}

// A companion has a file number and resources of its own, but it never becomes current and is not
// searched by type and ID. Calls that take a handle still reach it.
TEST_F(PseudoResourcesTest, TheCompanionIsOutsideTheChainButItsHandlesAreFound) {
    const int16_t s = Create("Base.KzB");
    CPseudoCustResFile* companion = PseudoFindResFile(s)->GetCompanion(kCreator);
    Handle h = kztest::NewHandleWith(std::string("aside"));
    ASSERT_TRUE(companion->AddResource(h, kText, 1, true));
    // A value no call here is expected to set, so the noErr below must have been written by
    // PseudoUseResFile.
    gPseudoLastError = 99;
    PseudoUseResFile(companion->GetFileRef());
    EXPECT_EQ(noErr, gPseudoLastError);
    // Choosing the companion's number is accepted without an error, yet the current file stays the
    // one that was there.
    EXPECT_EQ(s, PseudoCurResFile());
    // Passing true asks for hidden resources too, so the null answer comes from the companion
    // being outside the search and not from hiding.
    EXPECT_EQ(nullptr, PseudoGetResource(kText, 1, true));
    // The handle is looked up across the companion as well; a handle no file knows would give
    // kPseudoErrNoFile here.
    PseudoLockResource(h);
    EXPECT_EQ(noErr, gPseudoLastError);
    EXPECT_TRUE(companion->IsScrambled(h) == false);
    PseudoUnlockResource(h);
    PseudoCloseResFile(s, true);
}

TEST_F(PseudoResourcesTest, HiddenResourcesAreFoundOnlyWhenAskedFor) {
    Create("S");
    Handle h = Add("secret", 5);
    // The second argument picks the variant and does not switch scrambling off: the query below
    // answers true and reports the variant as false.
    PseudoSetResScramble(h, false);
    // Starts as the opposite of the expected value, so the false checked below has to come from
    // the call.
    bool variant = true;
    EXPECT_TRUE(PseudoGetResScramble(h, &variant));
    EXPECT_FALSE(variant);
    // The file is written, closed and opened again so that the hidden state is read back from disk
    // and not from the objects in memory. After the close, h must not be used any more.
    ASSERT_TRUE(PseudoUpdateResFile(PseudoCurResFile()));
    const int16_t ref = PseudoCurResFile();
    PseudoCloseResFile(ref, true);
    Open("S");
    EXPECT_EQ(nullptr, PseudoGetResource(kText, 5, false));
    EXPECT_EQ(kPseudoErrMissing, gPseudoLastError);
    EXPECT_EQ("secret", kztest::StringOf(kztest::HandleBytes(PseudoGetResource(kText, 5, true))));
    int16_t id = 0;
    // The index counts from 1 and takes in hidden resources. The only TEXT resource is number 1,
    // and its ID 5 comes back through the pointer.
    EXPECT_TRUE(PseudoGet1IndResScrambled(kText, 1, &id));
    EXPECT_EQ(5, id);
    // The same file gives two counts: 0 without hidden resources and 1 with them.
    EXPECT_EQ(0, PseudoCount1Resources(kText, false));
    EXPECT_EQ(1, PseudoCount1Resources(kText, true));
}

TEST_F(PseudoResourcesTest, WithLoadingOffAnExistingResourceComesAsAnEmptyHandle) {
    Create("L");
    Add("data", 1);
    (void)PseudoUpdateResFile(PseudoCurResFile()); // only the loading is checked here
    PseudoCloseResFile(PseudoCurResFile(), true);
    Open("L");
    // PseudoSetResLoad returns the setting it replaces: true here, then false in the call that
    // turns loading on again. Only the fetch between the two runs with loading off.
    EXPECT_TRUE(PseudoSetResLoad(false));
    Handle h = PseudoGetResource(kText, 1, false);
    EXPECT_FALSE(PseudoSetResLoad(true));
    // The handle is not null because the resource exists; null is kept for a missing one. Callers
    // must look at the size to see that no data was loaded.
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(0, GetHandleSize(h));
}

TEST_F(PseudoResourcesTest, AHandleThatIsNoResourceHasNoInfo) {
    Create("I");
    Handle stray = NewHandle(4);
    int16_t id = 0;
    ResType type = 0;
    EXPECT_FALSE(PseudoGetResInfo(stray, &id, &type));
    // A failed query still writes both outputs, so a caller that ignores the result gets the
    // no-info values and not its own starting zeros.
    EXPECT_EQ(kPseudoNoInfoType, type);
    EXPECT_EQ(kPseudoNoInfoId, id);
    EXPECT_EQ(kPseudoErrMissing, gPseudoLastError);
    Handle h = Add("x", 42);
    EXPECT_TRUE(PseudoGetResInfo(h, &id, &type));
    EXPECT_EQ(42, id);
    EXPECT_EQ(kText, type);
    // The stray handle was never added to a file, so the test must free it itself, unlike h.
    DisposeHandle(stray);
}

TEST_F(PseudoResourcesTest, PurgingReleasesOnlyUnchangedDataWithThePurgeMark) {
    Create("P");
    // The two sizes differ, so the number of bytes a purge returns shows which resource was
    // released.
    Add(std::string(1000, 'a'), 1);
    Add(std::string(2000, 'b'), 2);
    // Writing the file leaves both resources unchanged, so the 0 from the first purge can only be
    // due to the missing purge marks.
    ASSERT_TRUE(PseudoUpdateResFile(PseudoCurResFile()));
    EXPECT_EQ(0, PseudoPurgeMemory(100)); // no purge marks
    Handle one = PseudoGet1Resource(kText, 1);
    PseudoPurgeableResource(one);
    Handle two = PseudoGet1Resource(kText, 2);
    PseudoPurgeableResource(two);
    // The second resource now has the purge mark and a pending change. Releasing it would lose the
    // change, so its 2000 bytes stay in memory.
    PseudoChangedResource(two); // changed data stays
    // The goal is 4 × 100 bytes; the first resource's 1000 reach it.
    EXPECT_EQ(1000, PseudoPurgeMemory(100));
    // PseudoGetResourceHandle reports only what is in memory and does not load, so null here means
    // the data was released, not that the resource is gone.
    EXPECT_EQ(nullptr, PseudoGetResourceHandle(kText, 1));
    EXPECT_EQ(two, PseudoGetResourceHandle(kText, 2));
    // The next fetch reads it again.
    EXPECT_EQ(std::string(1000, 'a'),
              kztest::StringOf(kztest::HandleBytes(PseudoGet1Resource(kText, 1))));
}

TEST_F(PseudoResourcesTest, AFileThatExistsButCannotBeOpenedStaysRegisteredOnCreate) {
    ASSERT_TRUE(
        kztest::WriteFileBytes(Path("Junk"), kztest::BytesOf("not a structure file at all")));
    // Create finds a file it cannot read as a structure. It returns a positive number together
    // with an error code, so the number alone does not show success.
    const int16_t ref = Create("Junk");
    EXPECT_EQ(kPseudoErrExists, gPseudoLastError);
    ASSERT_GT(ref, 0);
    CPseudoResFile* file = PseudoFindResFile(ref);
    ASSERT_NE(file, nullptr);
    // The object is registered and can be found by number, but its map is not loaded and it did
    // not join the chain, which is why the current file is still 0.
    EXPECT_FALSE(file->IsMapLoaded());
    EXPECT_EQ(0, PseudoCurResFile());
    // The file is not in the chain, so the test deletes the object directly. The destructor also
    // takes the number out of the registry, as the next lookup shows.
    delete file;
    EXPECT_EQ(nullptr, PseudoFindResFile(ref));
}

// The result has three ranges: -1 when the path cannot be turned into a file spec, 0 when it can
// but no file is opened, and a positive file number on success. A missing folder and a missing
// file both set fnfErr, so only the result tells them apart.
TEST_F(PseudoResourcesTest, OpeningByPathAnswersMinusOneWithThePathsError) {
    // Cleared before each failing call so that an earlier code cannot pass for the new one.
    gPseudoLastError = noErr;
    EXPECT_EQ(-1, PseudoOpenResFileByPath((folder.Colon() + "missing folder:S").c_str()));
    EXPECT_EQ(fnfErr, gPseudoLastError);
    gPseudoLastError = noErr;
    EXPECT_EQ(-1, PseudoOpenResFileByPath(""));
    EXPECT_EQ(bdNamErr, gPseudoLastError);
    Create("ByPath");
    PseudoCloseResFile(PseudoCurResFile(), true);
    const int16_t ref = PseudoOpenResFileByPath(folder.Colon("ByPath").c_str());
    EXPECT_GT(ref, 0);
    EXPECT_EQ(noErr, gPseudoLastError);
    // A path that names a missing file gives no object.
    EXPECT_EQ(0, PseudoOpenResFileByPath(folder.Colon("Nothing").c_str()));
    EXPECT_EQ(fnfErr, gPseudoLastError);
}

TEST_F(PseudoResourcesTest, AFileNumberStillHeldIsNeverHandedOutAgain) {
    const FSSpec spec = Spec("N");
    auto* held = new CPseudoResFile(spec, false);
    // The loop below counts on numbering starting at 1 here. Constructing the object is enough to
    // register it; the file need not exist or be opened.
    EXPECT_EQ(1, held->GetFileRef());
    // Numbers run up to 32767 and start again at 1, which is held.
    for (int i = 0; i < 32766; ++i)
        delete new CPseudoResFile(spec, false);
    // The loop used up 2 to 32767, freeing each number at once. The counter then wraps to 1, finds
    // it held and moves on to 2.
    auto* next = new CPseudoResFile(spec, false);
    EXPECT_EQ(2, next->GetFileRef());
    EXPECT_EQ(held, PseudoFindResFile(1));
    // 0 means no file in the answers of the other calls, so it must never be a registered number.
    EXPECT_EQ(nullptr, PseudoFindResFile(0));
    delete next;
    delete held;
}

TEST_F(PseudoResourcesTest, TheStructureFileIsForgottenWhenItsObjectGoes) {
    const int16_t ref = Create("S");
    CPseudoResFile* file = PseudoFindResFile(ref);
    // Besides recording the file as the structure file, this sets its kind, which the next line
    // reads back.
    PseudoSetStructureFile(file);
    EXPECT_EQ(kPseudoKindStructure, file->GetKind());
    EXPECT_EQ(file, GetPseudoStructureFile());
    PseudoCloseResFile(ref, true);
    // Closing deletes the object, so the global pointer has to be cleared with it or it would
    // dangle. From here on, the local pointer must not be used either.
    EXPECT_EQ(nullptr, GetPseudoStructureFile());
}

TEST_F(PseudoResourcesTest, ListsOfTheCurrentFile) {
    const int16_t ref = Create("Lists");
    // ID 3 is added before ID 1 on purpose: the lists below keep the order of adding and do not
    // sort by ID.
    Add("a", 3);
    Add("b", 1);
    Handle other = kztest::NewHandleWith(std::string("c"));
    PseudoAddResourceNoFlag(other, Code("DATA"), 9);
    // Giving a resource a name makes the file keep a 'NAM#' resource of its own. That is the third
    // type counted below, and the fourth entry in the resource listing.
    PseudoSetResName(kText, 1, kztest::PStr("one"));
    EXPECT_EQ(3, PseudoCount1Types());
    EXPECT_EQ(Code("DATA"), PseudoGet1IndType(2));
    // An index past the last type gives the no-type value.
    EXPECT_EQ(kPseudoNoType, PseudoGet1IndType(9));
    Handle types = PseudoGet1Types();
    // Three types of four bytes each, stored big-endian in the order they first appeared.
    ASSERT_EQ(12, GetHandleSize(types));
    EXPECT_EQ(kText, LoadU32BE(*types));
    DisposeHandle(types);
    int16_t count = 0;
    Handle ids = PseudoGet1ResIDs(kText, &count);
    ASSERT_EQ(2, count);
    // Two big-endian 16-bit IDs, 3 and then 1.
    EXPECT_EQ("00 03 00 01", kztest::ToHex(kztest::HandleBytes(ids)));
    DisposeHandle(ids);
    Handle names = PseudoGet1ResNames(kText);
    // Each name has a fixed slot of 32 bytes, a length byte and up to 31 characters, so two
    // resources give 64. The first has no name and its length byte is 0; "one" starts at offset
    // 32.
    ASSERT_EQ(64, GetHandleSize(names));
    EXPECT_EQ(0, (*names)[0]);
    EXPECT_EQ("one", kztest::PascalText(reinterpret_cast<unsigned char*>(*names + 32)));
    DisposeHandle(names);
    // The arrays hold 32-bit references instead of pointers, so an entry must go through FromRef32
    // before it is used.
    VPtrArray handles(4, 0);
    VWordArray idList(4, 0);
    VPtrArray nameList(4, 0);
    // Three entries are asked for but only two TEXT resources exist. The arrays are still filled
    // to three, with 0 in the handle list for the one that is missing.
    EXPECT_EQ(3, PseudoCollect1Resources(kText, 3, &handles, &idList, &nameList));
    ASSERT_EQ(3, handles.GetCount());
    uint32_t ref32 = 0;
    handles.GetItem(2, &ref32);
    EXPECT_EQ(0u, ref32); // a missing third resource
    int16_t second = 0;
    idList.GetItem(1, &second);
    EXPECT_EQ(1, second);
    nameList.GetItem(1, &ref32);
    EXPECT_STREQ("one", static_cast<const char*>(FromRef32(ref32)));
    // The collected names are separate pointer blocks that the caller must free. Entries of 0
    // stand for no name and are skipped. The handles still belong to the file and are left alone.
    for (int32_t i = 0; i < 3; ++i) {
        nameList.GetItem(i, &ref32);
        if (ref32) DisposePtr(static_cast<Ptr>(FromRef32(ref32)));
    }
    EXPECT_EQ(1, PseudoGetResourceSize(kText, 3));
    // A missing resource has size 0, so the size alone does not tell it from an empty one.
    EXPECT_EQ(0, PseudoGetResourceSize(kText, 99));
    Handle list = PseudoListResources(ref);
    // Four entries of 18 bytes: TEXT 3, TEXT 1, DATA 9 and the name list.
    EXPECT_EQ(4 * 18, GetHandleSize(list)); // with 'NAM#' 128
    DisposeHandle(list);
    int32_t data = -1, bookkeeping = -1, length = -1;
    PseudoGetResFileUsage(ref, &data, &bookkeeping, &length);
    EXPECT_GT(data, 0);
    EXPECT_TRUE(PseudoCheckAllocation(nullptr, nullptr) == false); // nothing written yet
    EXPECT_EQ(kPseudoErrNotAllocated, gPseudoLastError);
    ASSERT_TRUE(PseudoUpdateResFile(ref));
    EXPECT_TRUE(PseudoCheckAllocation(nullptr, nullptr));
    EXPECT_TRUE(PseudoIsNativeResFile(ref));
    EXPECT_GT(PseudoUnique1ID(kText), 0);
    // The answer is the ID of the resource with that name, not a handle; 0 means none was found.
    EXPECT_EQ(1, PseudoGetNamedResource(kText, kztest::PStr("one"), false));
    unsigned char name[32];
    EXPECT_TRUE(PseudoGetResName(kText, 1, name));
    EXPECT_EQ("one", kztest::PascalText(name));
    EXPECT_TRUE(PseudoRemoveResourceByID(kText, 3, false));
    EXPECT_FALSE(PseudoRemoveResourceByID(kText, 3, false));
    EXPECT_EQ(kPseudoErrMissing, gPseudoLastError);
    Handle b = PseudoGet1Resource(kText, 1);
    // Removing by handle gives the handle back to the caller, who must then dispose of it.
    EXPECT_EQ(b, PseudoRemoveResource(b));
    DisposeHandle(b);
    Handle dup = PseudoFindDuplicateIDs(ref, nullptr, nullptr);
    // No duplicates gives an empty handle, which still has to be disposed of. Null is the answer
    // for an unknown file.
    EXPECT_EQ(0, GetHandleSize(dup));
    DisposeHandle(dup);
}

// Every call with no file open, an unknown number or an unknown handle: its answer and code.
struct CallCase {
    // Put into the failure output by SCOPED_TRACE, since the cases share the same two checks.
    const char* name;
    std::function<bool()> call; // true when the answer is the empty one
    OSErr expected;
};

// No file is open, 77 is not a registered number and the stray handle belongs to no file. The code
// cannot be guessed from the kind of argument: PseudoGetResInfo reports a missing resource where
// other handle calls report no file, and PseudoListResources reports no file where
// PseudoUpdateResFile reports an unknown reference.
TEST_F(PseudoResourcesTest, EveryCallWithoutItsFileAnswersItsCode) {
    Handle stray = NewHandle(1);
    const FSSpec missing = Spec("Missing");
    int16_t id = 0;
    ResType type = 0;
    bool variant = false;
    // Starts at 7, like the ones in a, b and c, so that the zeros checked later show the call
    // cleared its outputs despite failing.
    int16_t count = 7;
    unsigned char name[32];
    int32_t a = 1, b = 1, c = 1;
    // The calls capture the locals above by reference, so the table can be used only while this
    // function runs.
    const CallCase cases[] = {
        {"OpenResFile of a missing file", [&] { return PseudoOpenResFile(&missing, false) == 0; },
         fnfErr},
        {"CloseResFile",
         [&] {
             // This call returns nothing, so the case answers true and only the code is really
             // tested. The other cases ending in return true work the same way.
             PseudoCloseResFile(77, true);
             return true;
         },
         kPseudoErrUnknownReference},
        {"UpdateResFile", [&] { return !PseudoUpdateResFile(77); }, kPseudoErrUnknownReference},
        {"WriteChangedData", [&] { return !PseudoWriteChangedData(77); },
         kPseudoErrUnknownReference},
        {"UseResFile",
         [&] {
             PseudoUseResFile(77);
             return true;
         },
         kPseudoErrUnknownReference},
        {"CurResFile", [&] { return PseudoCurResFile() == 0; }, kPseudoErrUnknownReference},
        {"FindResFile", [&] { return PseudoFindResFile(77) == nullptr; },
         kPseudoErrUnknownReference},
        {"FindResFile 0", [&] { return PseudoFindResFile(0) == nullptr; },
         kPseudoErrUnknownReference},
        {"IsNativeResFile", [&] { return !PseudoIsNativeResFile(77); }, kPseudoErrUnknownReference},
        {"GetResource", [&] { return PseudoGetResource(kText, 1, true) == nullptr; },
         kPseudoErrMissing},
        {"Get1Resource", [&] { return PseudoGet1Resource(kText, 1) == nullptr; },
         kPseudoErrUnknownReference},
        {"Get1IndResource", [&] { return PseudoGet1IndResource(kText, 1, false) == nullptr; },
         kPseudoErrUnknownReference},
        {"GetResourceHandle", [&] { return PseudoGetResourceHandle(kText, 1) == nullptr; },
         kPseudoErrUnknownReference},
        {"GetResourceSize", [&] { return PseudoGetResourceSize(kText, 1) == 0; },
         kPseudoErrUnknownReference},
        {"AddResource",
         [&] {
             // A null handle is no matter here: the absent current file is what gets reported.
             PseudoAddResource(nullptr, kText, 1);
             return true;
         },
         kPseudoErrUnknownReference},
        {"AddResourceNoFlag",
         [&] {
             PseudoAddResourceNoFlag(nullptr, kText, 1);
             return true;
         },
         kPseudoErrUnknownReference},
        {"AddResourceData",
         [&] {
             PseudoAddResourceData(stray, kText, 1);
             return true;
         },
         kPseudoErrUnknownReference},
        {"ChangedResource",
         [&] {
             PseudoChangedResource(stray);
             return true;
         },
         kPseudoErrNoFile},
        {"RemoveResource", [&] { return PseudoRemoveResource(stray) == nullptr; },
         kPseudoErrNoFile},
        {"RemoveResourceByID", [&] { return !PseudoRemoveResourceByID(kText, 1, true); },
         kPseudoErrMissing},
        {"LockResource",
         [&] {
             PseudoLockResource(stray);
             return true;
         },
         kPseudoErrNoFile},
        {"UnlockResource",
         [&] {
             PseudoUnlockResource(stray);
             return true;
         },
         kPseudoErrNoFile},
        {"PurgeableResource",
         [&] {
             PseudoPurgeableResource(stray);
             return true;
         },
         kPseudoErrNoFile},
        {"NoPurgeResource",
         [&] {
             PseudoNoPurgeResource(stray);
             return true;
         },
         kPseudoErrNoFile},
        {"DetachResource",
         [&] {
             PseudoDetachResource(stray);
             return true;
         },
         kPseudoErrNoFile},
        {"SetResScramble",
         [&] {
             PseudoSetResScramble(stray, true);
             return true;
         },
         kPseudoErrNoFile},
        {"GetResScramble", [&] { return !PseudoGetResScramble(stray, &variant); },
         kPseudoErrNoFile},
        {"GetResInfo",
         [&] {
             // The outputs are checked along with the result, as they must hold the no-info values
             // after a failure.
             return !PseudoGetResInfo(stray, &id, &type) && type == kPseudoNoInfoType &&
                    id == kPseudoNoInfoId;
         },
         kPseudoErrMissing},
        {"GetResDate", [&] { return PseudoGetResDate(stray) == 0; }, kPseudoErrNoFile},
        {"GetResDateByID", [&] { return PseudoGetResDateByID(kText, 1, true) == 0; },
         kPseudoErrNoFile},
        {"LoadResource",
         [&] {
             PseudoLoadResource(stray);
             return true;
         },
         kPseudoErrNoFile},
        {"GetNamedResource",
         [&] { return PseudoGetNamedResource(kText, kztest::PStr("x"), false) == 0; },
         kPseudoErrMissing},
        {"GetResName", [&] { return !PseudoGetResName(kText, 1, name) && name[0] == 0; },
         kPseudoErrMissing},
        {"SetResName", [&] { return !PseudoSetResName(kText, 1, kztest::PStr("x")); },
         kPseudoErrMissing},
        {"Count1Resources", [&] { return PseudoCount1Resources(kText, true) == 0; },
         kPseudoErrNoFile},
        {"Unique1ID", [&] { return PseudoUnique1ID(kText) == 0; }, kPseudoErrNoFile},
        {"Count1Types", [&] { return PseudoCount1Types() == 0; }, kPseudoErrUnknownReference},
        {"Get1IndType", [&] { return PseudoGet1IndType(1) == kPseudoNoType; },
         kPseudoErrUnknownReference},
        {"Get1Types", [&] { return PseudoGet1Types() == nullptr; }, kPseudoErrUnknownReference},
        {"Get1ResIDs", [&] { return PseudoGet1ResIDs(kText, &count) == nullptr && count == 0; },
         kPseudoErrUnknownReference},
        {"Get1ResNames", [&] { return PseudoGet1ResNames(kText) == nullptr; },
         kPseudoErrUnknownReference},
        {"Collect1Resources",
         [&] { return PseudoCollect1Resources(kText, 2, nullptr, nullptr, nullptr) == 0; },
         kPseudoErrUnknownReference},
        {"Get1IndResScrambled", [&] { return !PseudoGet1IndResScrambled(kText, 1, &id); },
         kPseudoErrUnknownReference},
        {"CheckAllocation", [&] { return !PseudoCheckAllocation(nullptr, nullptr); },
         kPseudoErrUnknownReference},
        {"ListResources", [&] { return PseudoListResources(77) == nullptr; }, kPseudoErrNoFile},
        {"GetResFileUsage",
         [&] {
             PseudoGetResFileUsage(77, &a, &b, &c);
             return a == 0 && b == 0 && c == 0;
         },
         kPseudoErrNoFile},
        {"FindDuplicateIDs",
         [&] { return PseudoFindDuplicateIDs(77, nullptr, nullptr) == nullptr; }, kPseudoErrNoFile},
    };
    for (const CallCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, so a call that sets no code fails here and cannot pass on the code
        // of the case before.
        gPseudoLastError = 12345;
        EXPECT_TRUE(c.call());
        EXPECT_EQ(c.expected, gPseudoLastError);
    }
    // None of the failed calls took over the handle, so it is still the test's to free.
    DisposeHandle(stray);
}

// A services stand-in that answers the confirmation as told and counts the questions.
struct ScriptedConfirm : IDbFilesServices {
    // Declines until the test changes it, so one object serves both the refused and the accepted
    // opening.
    bool answer = false;
    int asked = 0;
    std::string message;
    bool ConfirmMessage(const unsigned char* text) override {
        ++asked;
        message = kztest::PascalText(text);
        return answer;
    }
};

TEST_F(PseudoResourcesTest, ALockedStructureAsksBeforeItOpensWhenItSaysSo) {
    // 'RWDB' -2 whose first byte is 0 asks the user when the in-use mark cannot be written.
    const Bytes bytes =
        BuildStructureFile({{Code("RWDB"), -2, 0, 1, kztest::Hex("00000001")}}, true);
    // Mode 0444 keeps the in-use mark from being written, which is what leads to the question.
    ASSERT_TRUE(kztest::WriteFileBytes(Path("Locked"), bytes, 0444));
    ScriptedConfirm services;
    // The services are held by pointer to a local object, so they must be unset before this test
    // returns.
    SetDbFilesServices(&services);
    // Declining opens nothing: the result is 0 and the code says cancelled, not a permission
    // error.
    EXPECT_EQ(0, Open("Locked"));
    EXPECT_EQ(kPseudoErrCancelled, gPseudoLastError);
    EXPECT_EQ(1, services.asked);
    services.answer = true;
    const int16_t ref = Open("Locked");
    EXPECT_GT(ref, 0);
    EXPECT_EQ(noErr, gPseudoLastError);
    EXPECT_EQ(2, services.asked);
    PseudoCloseResFile(ref, true);
    EXPECT_EQ(noErr, gPseudoLastError); // nothing to write, no header to clear
    // The file is compared byte for byte, so opening after the confirmation and closing again must
    // leave nothing behind in it.
    EXPECT_EQ(bytes, kztest::ReadFileBytes(Path("Locked")));
    // Opened read-only it is never marked in use and nobody is asked.
    EXPECT_GT(Open("Locked", true), 0);
    EXPECT_EQ(2, services.asked);
    SetDbFilesServices(nullptr);
    chmod(Path("Locked").c_str(), 0644);
}

TEST_F(PseudoResourcesTest, ChangesToAReadOnlyFileAreRefusedAtTheUpdate) {
    Create("RO");
    Add("x", 1);
    PseudoCloseResFile(PseudoCurResFile(), true);
    const int16_t ref = Open("RO", true);
    ASSERT_GT(ref, 0);
    Handle h = PseudoGet1Resource(kText, 1);
    PseudoChangedResource(h);
    // Marking the resource as changed is still possible in memory; only writing it back is
    // refused. A caller therefore learns of the problem at the update, not at the edit.
    EXPECT_FALSE(PseudoUpdateResFile(ref));
    EXPECT_EQ(wrPermErr, gPseudoLastError);
    // Closing reports that the change was not written.
    PseudoCloseResFile(ref, true);
    EXPECT_EQ(wrPermErr, gPseudoLastError);
}

} // namespace

// A new file is made only where none is: an existing one, of any kind, is left as it was.
TEST_F(PseudoResourcesTest, ANewFileIsMadeOnlyWhereNoneIs) {
    const int16_t existing = Create("Existing");
    ASSERT_GT(existing, 0);
    Add("kept", 1);
    ASSERT_TRUE(PseudoUpdateResFile(existing));
    PseudoCloseResFile(existing, true);
    // Read after the close, when the file has its final contents, so that any later difference
    // comes from the call being tested.
    const kztest::Bytes before = kztest::ReadFileBytes(Path("Existing"));

    const FSSpec spec = Spec("Existing");
    // Create on an existing file that it cannot read gives the same code but a positive number and
    // a registered object. This call answers 0, so there is nothing to close.
    EXPECT_EQ(0, PseudoCreateNewResFile(&spec, kCreator, kStructureKind));
    EXPECT_EQ(kPseudoErrExists, gPseudoLastError);
    EXPECT_EQ(before, kztest::ReadFileBytes(Path("Existing")));

    const FSSpec fresh = Spec("Fresh");
    const int16_t made = PseudoCreateNewResFile(&fresh, kCreator, kStructureKind);
    EXPECT_GT(made, 0);
    EXPECT_EQ(noErr, gPseudoLastError);
    PseudoCloseResFile(made, true);
}
