/*
 * Runs the file calls on real temporary folders and checks each result twice where it can: through
 * the calls, and on the disk itself with stat, access or a plain read. Tests build their items
 * with P, Ref and CreateFile of the fixture and mostly open forks through OpenFork. Faults, the
 * volumes folder and the domain roots are state of the whole process, so a test that goes on after
 * changing them clears them itself, and flush tests first flush away what creation left pending.
 */
#include "AppleDouble.h"
#include "FileFixtures.h"

#include <kzmac/Aliases.h>
#include <kzmac/CompanionSyncs.h>
#include <kzmac/Folders.h>
#include <kzmac/PathNames.h>
#include <kzmac/StoredFields.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

using namespace kztest;

namespace {

// The catalog counts seconds from 1904 and AppleDouble from 2000. Between them lie 96 years with
// 24 leap days: 35064 days of 86400 seconds.
constexpr int64_t kSeconds1904To2000 = 3029529600;
const std::string kFixtures = std::string(KZ_FIXTURES_DIR) + "/platform/";

// Opens a fork by its official name. The returned number means nothing when the open fails, so a
// caller that expects a failure must pass err and look at it first.
FSIORefNum OpenFork(const FSRef& ref, bool resource, int8_t perm, OSErr* err = nullptr) {
    HFSUniStr255 name;
    if (resource)
        FSGetResourceForkName(&name);
    else
        FSGetDataForkName(&name);
    FSIORefNum refNum = 0;
    OSErr e = FSOpenFork(&ref, name.length, name.unicode, perm, &refNum);
    if (err) *err = e;
    return refNum;
}

// ---- AppleDouble companions ----

TEST_F(FileTest, CompanionMatchesHandBuiltGolden) {
    FSCatalogInfo ci{};
    FInfo fi{};
    fi.fdType = FourCharCodeOf("TEXT");
    fi.fdCreator = FourCharCodeOf("KzMd");
    fi.fdFlags = kIsStationery;
    // finderInfo is a plain byte array, so the structure is copied in and out instead of being
    // reached through a cast pointer.
    std::memcpy(ci.finderInfo, &fi, sizeof fi);
    // 0x12345678 seconds after 2000 are 3334949496 seconds after 1904. That still fits in 32 bits,
    // so highSeconds becomes 0 here.
    int64_t mac = 0x12345678 + kSeconds1904To2000;
    ci.createDate.highSeconds = uint16_t(mac >> 32);
    ci.createDate.lowSeconds = uint32_t(mac);
    FSRef ref = CreateFile("notes", kFSCatInfoFinderInfo | kFSCatInfoCreateDate, &ci);
    FSIORefNum rf = OpenFork(ref, true, fsRdWrPerm);
    ByteCount done = 0;
    ASSERT_EQ(FSWriteFork(rf, fsFromStart, 0, 3, "ABC", &done), noErr);
    ASSERT_EQ(FSCloseFork(rf), noErr);
    EXPECT_EQ(ReadFileBytes(P("._notes")), ReadFileBytes(kFixtures + "appledouble-text.bin"));

    // And back: the catalog reads what the companion holds.
    FSCatalogInfo back{};
    ASSERT_EQ(FSGetCatalogInfo(&ref,
                               kFSCatInfoFinderInfo | kFSCatInfoCreateDate | kFSCatInfoRsrcSizes,
                               &back, nullptr, nullptr, nullptr),
              noErr);
    FInfo got;
    std::memcpy(&got, back.finderInfo, sizeof got);
    EXPECT_EQ(got.fdType, OSType(FourCharCodeOf("TEXT")));
    EXPECT_EQ(got.fdCreator, OSType(FourCharCodeOf("KzMd")));
    EXPECT_EQ(got.fdFlags, kIsStationery);
    EXPECT_EQ(uint32_t(back.createDate.lowSeconds), uint32_t(ci.createDate.lowSeconds));
    EXPECT_EQ(back.rsrcLogicalSize, 3u);
}

TEST_F(FileTest, CompanionRoundTripsThroughParseAndBuild) {
    // The second fixture has its entries in another order than Build writes, so the loop compares
    // parsed contents; only the first fixture is compared byte for byte, after the loop.
    for (const char* name : {"appledouble-text.bin", "appledouble-any-order.bin"}) {
        auto bytes = ReadFileBytes(kFixtures + name);
        kzplat::appledouble::Companion c;
        ASSERT_TRUE(kzplat::appledouble::Parse(bytes.data(), bytes.size(), c)) << name;
        auto rebuilt = kzplat::appledouble::Build(c);
        kzplat::appledouble::Companion again;
        ASSERT_TRUE(kzplat::appledouble::Parse(rebuilt.data(), rebuilt.size(), again));
        EXPECT_EQ(again.resourceFork, c.resourceFork);
        EXPECT_EQ(0, std::memcmp(again.finderInfo, c.finderInfo, 32));
        EXPECT_EQ(again.createDate, c.createDate);
        ASSERT_EQ(again.others.size(), c.others.size());
    }
    auto text = ReadFileBytes(kFixtures + "appledouble-text.bin");
    kzplat::appledouble::Companion c;
    ASSERT_TRUE(kzplat::appledouble::Parse(text.data(), text.size(), c));
    EXPECT_EQ(kzplat::appledouble::Build(c), text); // our own order is the golden's
}

TEST_F(FileTest, CompanionInAnyOrderIsReadAndUnknownEntriesSurviveARewrite) {
    WriteFileBytes(P("f"), {});
    WriteFileBytes(P("._f"), ReadFileBytes(kFixtures + "appledouble-any-order.bin"));
    FSRef ref = Ref(P("f"));
    FSCatalogInfo ci{};
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo | kFSCatInfoRsrcSizes, &ci, nullptr,
                               nullptr, nullptr),
              noErr);
    FInfo fi;
    std::memcpy(&fi, ci.finderInfo, sizeof fi);
    EXPECT_EQ(fi.fdType, OSType(FourCharCodeOf("APPL")));
    EXPECT_EQ(fi.fdFlags & kIsInvisible, kIsInvisible);
    EXPECT_EQ(ci.rsrcLogicalSize, 2u);
    FSIORefNum rf = OpenFork(ref, true, fsRdPerm);
    char buf[8] = {0};
    ByteCount done = 0;
    // Eight bytes are asked of a fork of two: the call answers eofErr, yet the two bytes are
    // delivered and counted in done.
    EXPECT_EQ(FSReadFork(rf, fsFromStart, 0, 8, buf, &done), eofErr);
    EXPECT_EQ(std::string(buf, done), "hi");
    FSCloseFork(rf);

    // Only the type is changed. Setting it rewrites the whole companion, so the resource fork and
    // the entry nobody here interprets have to be carried over.
    fi.fdType = FourCharCodeOf("TEXT");
    std::memcpy(ci.finderInfo, &fi, sizeof fi);
    ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &ci), noErr);
    auto bytes = ReadFileBytes(P("._f"));
    kzplat::appledouble::Companion c;
    ASSERT_TRUE(kzplat::appledouble::Parse(bytes.data(), bytes.size(), c));
    ASSERT_EQ(c.others.size(), 1u);
    EXPECT_EQ(c.others[0].id, 3u);
    EXPECT_EQ(c.resourceFork, (std::vector<uint8_t>{'h', 'i'}));
    // The companion holds the type's bytes in reading order, so they can be compared with plain
    // text.
    EXPECT_EQ(std::memcmp(c.finderInfo, "TEXT", 4), 0);
}

TEST_F(FileTest, MalformedCompanionsAreRefused) {
    auto good = ReadFileBytes(kFixtures + "appledouble-text.bin");
    // An empty file, one cut off after 20 bytes, which is inside the 26-byte AppleDouble header,
    // and two full copies that are damaged below.
    std::vector<std::vector<uint8_t>> bad = {
        {}, std::vector<uint8_t>(good.begin(), good.begin() + 20), good, good};
    bad[2][0] = 0xFF;    // magic
    bad[3][0x25] = 0xF0; // an entry offset past the end
    for (const auto& b : bad) {
        kzplat::appledouble::Companion c;
        EXPECT_FALSE(kzplat::appledouble::Parse(b.data(), b.size(), c));
    }
    // A broken companion is not overwritten by a fork write.
    WriteFileBytes(P("g"), {});
    WriteFileBytes(P("._g"), bad[2]);
    OSErr err;
    OpenFork(Ref(P("g")), true, fsRdWrPerm, &err);
    // The open itself is refused, before any write could replace bytes that were not understood.
    EXPECT_EQ(err, ioErr);
    EXPECT_EQ(ReadFileBytes(P("._g")), bad[2]);
}

TEST_F(FileTest, CompanionsAreHiddenAndFollowTheirFile) {
    FSRef ref = CreateFile("a");
    // The companion is there from the creation on, even though no catalog information was given.
    ASSERT_EQ(access(P("._a").c_str(), F_OK), 0);
    auto n = U("b");
    // The same reference serves for the rename, the move and the deletion, so it has to keep up
    // with the file's new name and folder each time.
    ASSERT_EQ(FSRenameUnicode(&ref, 1, n.data(), 0, nullptr), noErr);
    EXPECT_NE(access(P("._a").c_str(), F_OK), 0);
    EXPECT_EQ(access(P("._b").c_str(), F_OK), 0);
    FSRef dirRef{}, dst = Ref(dir_);
    auto d = U("sub");
    ASSERT_EQ(FSCreateDirectoryUnicode(&dst, 3, d.data(), 0, nullptr, &dirRef, nullptr, nullptr),
              noErr);
    ASSERT_EQ(FSMoveObject(&ref, &dirRef, nullptr), noErr);
    EXPECT_EQ(access(P("sub/._b").c_str(), F_OK), 0);
    EXPECT_EQ(PathOf(ref), P("sub/b"));
    ASSERT_EQ(FSDeleteObject(&ref), noErr);
    EXPECT_NE(access(P("sub/._b").c_str(), F_OK), 0);
    // Companion names are never looked up or listed.
    WriteFileBytes(P("._orphan"), {1});
    FSRef r;
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(P("._orphan").c_str()), &r, nullptr),
              fnfErr);
}

// ---- names ----

TEST_F(FileTest, BadNamesAreRefusedAndSlashIsStoredAsColon) {
    FSRef parent = Ref(dir_), out;
    // "._x" is refused because it is the name of the companion of a file "x".
    for (const char* bad : {".", "..", "._x", ""}) {
        auto n = U(bad);
        EXPECT_EQ(FSCreateFileUnicode(&parent, UniCharCount(n.size()), n.data(), 0, nullptr, &out,
                                      nullptr),
                  bdNamErr)
            << bad;
    }
    // One unit more than the 255 an HFSUniStr255 can hold.
    std::vector<UniChar> tooLong(256, 'x');
    EXPECT_EQ(FSCreateFileUnicode(&parent, 256, tooLong.data(), 0, nullptr, &out, nullptr),
              bdNamErr);
    auto slash = U("a/b");
    ASSERT_EQ(FSCreateFileUnicode(&parent, 3, slash.data(), 0, nullptr, &out, nullptr), noErr);
    EXPECT_EQ(access(P("a:b").c_str(), F_OK), 0); // one component, never a sub-path
    HFSUniStr255 name;
    ASSERT_EQ(FSGetCatalogInfo(&out, 0, nullptr, &name, nullptr, nullptr), noErr);
    EXPECT_EQ(std::vector<UniChar>(name.unicode, name.unicode + name.length), slash);
}

TEST_F(FileTest, LookupFallsBackToCaseFoldedScanAndCreateSeesCaseVariants) {
    CreateFile("ReadMe");
    FSRef parent = Ref(dir_), found, out;
    auto lower = U("readme");
    ASSERT_EQ(FSMakeFSRefUnicode(&parent, 6, lower.data(), 0, &found), noErr);
    EXPECT_EQ(PathOf(found), P("ReadMe"));
    // Creation compares names without regard to case too. Otherwise both "ReadMe" and "readme"
    // could exist on a disk that tells them apart, and a look-up in a third spelling would be
    // ambiguous.
    EXPECT_EQ(FSCreateFileUnicode(&parent, 6, lower.data(), 0, nullptr, &out, nullptr), dupFNErr);
    auto missing = U("nothing");
    EXPECT_EQ(FSMakeFSRefUnicode(&parent, 7, missing.data(), 0, &found), fnfErr);
}

// A look-up in another case after the folder changed outside the File Manager (as another
// program changes it), right after a look-up of a missing name listed the folder. The folder's
// times are fresh when the change comes within the clock's step of the listing; after a pause
// they are past and the listing may be kept: either way the change is seen.
TEST_F(FileTest, ALookUpInAnyCaseSeesTheFolderAsItIsNow) {
    const auto lower = U("readme"), other = U("OTHER"), none = U("nothing");
    for (const bool pause : {false, true}) {
        SCOPED_TRACE(pause ? "after a pause" : "at once");
        // The second pass has to start from an empty folder, without the names of the first.
        std::filesystem::remove_all(P("sub"));
        ASSERT_TRUE(std::filesystem::create_directory(P("sub")));
        FSRef parent = Ref(P("sub")), found;
        const auto listFolder = [&] {
            if (pause) ::usleep(30000);
            EXPECT_EQ(FSMakeFSRefUnicode(&parent, 7, none.data(), 0, &found), fnfErr);
        };
        listFolder();
        // Made with the C library and not with CreateFile, so the File Manager gets no notice of
        // the change and has to find out by itself.
        std::FILE* made = std::fopen(P("sub/ReadMe").c_str(), "w");
        ASSERT_NE(made, nullptr);
        std::fclose(made);
        ASSERT_EQ(FSMakeFSRefUnicode(&parent, 6, lower.data(), 0, &found), noErr);
        EXPECT_EQ(PathOf(found), P("sub/ReadMe"));
        listFolder();
        ASSERT_EQ(std::rename(P("sub/ReadMe").c_str(), P("sub/Other").c_str()), 0);
        // A listing kept from before the rename would still hold "ReadMe" and answer noErr here.
        EXPECT_EQ(FSMakeFSRefUnicode(&parent, 6, lower.data(), 0, &found), fnfErr);
        ASSERT_EQ(FSMakeFSRefUnicode(&parent, 5, other.data(), 0, &found), noErr);
        EXPECT_EQ(PathOf(found), P("sub/Other"));
        listFolder();
        ASSERT_EQ(std::remove(P("sub/Other").c_str()), 0);
        EXPECT_EQ(FSMakeFSRefUnicode(&parent, 5, other.data(), 0, &found), fnfErr);
    }
}

TEST_F(FileTest, NewItemsGetOwnerWriteOnly) {
    // With no umask the modes are the ones the code asks for.
    const mode_t savedMask = ::umask(0);
    FSRef f = CreateFile("f");
    FSRef parent = Ref(dir_);
    auto d = U("d");
    const OSErr made =
        FSCreateDirectoryUnicode(&parent, 1, d.data(), 0, nullptr, nullptr, nullptr, nullptr);
    ::umask(savedMask);
    // The mask is restored before this point because a failing ASSERT leaves the test at once and
    // would keep the whole process at a mask of 0.
    ASSERT_EQ(made, noErr);
    struct stat st;
    ASSERT_EQ(stat(P("f").c_str(), &st), 0);
    // The octal mask keeps the permission bits and the three special bits above them, and drops
    // the file type that st_mode also carries.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    ASSERT_EQ(stat(P("d").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    (void)f;
}

// ---- FSRefs ----

TEST_F(FileTest, FSRefLayoutAndMalformedRefs) {
    WriteFileBytes(P("x"), {1, 2});
    FSRef ref = Ref(P("x"));
    struct stat st;
    ASSERT_EQ(lstat(P("x").c_str(), &st), 0);
    // The reference holds a signature in bytes 0 to 3, a node number in 4 to 7, the device in 8 to
    // 15 and the inode in 16 to 23. Bytes 24 to 79 must be zero.
    uint32_t sig, node;
    uint64_t dev, ino;
    std::memcpy(&sig, ref.hidden, 4);
    std::memcpy(&node, ref.hidden + 4, 4);
    std::memcpy(&dev, ref.hidden + 8, 8);
    std::memcpy(&ino, ref.hidden + 16, 8);
    EXPECT_EQ(sig, 0x4B7A4652u);
    // Ordinary items get numbers from 16 up; the root below answers 2, and its parent 1.
    EXPECT_GE(node, 16u);
    EXPECT_EQ(dev, uint64_t(st.st_dev));
    EXPECT_EQ(ino, uint64_t(st.st_ino));
    for (size_t i = 24; i < 80; ++i)
        EXPECT_EQ(ref.hidden[i], 0) << i;

    // Each copy breaks one rule: a flipped bit in the signature, a padding byte that is not zero,
    // and a node number that was never handed out. Each must be refused before it leads to a path.
    FSRef forged = ref;
    forged.hidden[0] ^= 1;
    FSRef padded = ref;
    padded.hidden[79] = 1;
    FSRef unknown = ref;
    uint32_t bogus = 0x7FFFFFF0;
    std::memcpy(unknown.hidden + 4, &bogus, 4);
    for (const FSRef& r : {forged, padded, unknown})
        EXPECT_EQ(FSGetCatalogInfo(&r, 0, nullptr, nullptr, nullptr, nullptr), errFSBadFSRef);

    FSRef root = Ref("/");
    FSCatalogInfo ci;
    ASSERT_EQ(FSGetCatalogInfo(&root, kFSCatInfoNodeID | kFSCatInfoParentDirID, &ci, nullptr,
                               nullptr, nullptr),
              noErr);
    EXPECT_EQ(ci.nodeID, 2u);
    EXPECT_EQ(ci.parentDirID, 1u);
    EXPECT_EQ(ci.volume, kStartupVolumeRefNum);
}

TEST_F(FileTest, FSRefsFollowRenamesButNotRecreation) {
    FSRef parent = Ref(dir_), dirRef;
    auto d = U("dir");
    ASSERT_EQ(FSCreateDirectoryUnicode(&parent, 3, d.data(), 0, nullptr, &dirRef, nullptr, nullptr),
              noErr);
    auto n = U("f");
    FSRef file;
    ASSERT_EQ(FSCreateFileUnicode(&dirRef, 1, n.data(), 0, nullptr, &file, nullptr), noErr);
    auto renamed = U("moved");
    // Only the folder is renamed, yet the path of the file inside it must change as well, so a
    // reference cannot simply keep the path it was made from.
    ASSERT_EQ(FSRenameUnicode(&dirRef, 5, renamed.data(), 0, nullptr), noErr);
    EXPECT_EQ(PathOf(file), P("moved/f"));
    EXPECT_EQ(PathOf(dirRef), P("moved"));

    // The new file has the old name and may even be given the old inode by the disk. The old
    // reference must stay dead all the same, while the new one works.
    ASSERT_EQ(FSDeleteObject(&file), noErr);
    FSRef again;
    ASSERT_EQ(FSCreateFileUnicode(&dirRef, 1, n.data(), 0, nullptr, &again, nullptr), noErr);
    OSStatus err;
    PathOf(file, &err);
    EXPECT_EQ(err, fnfErr);
    EXPECT_EQ(PathOf(again), P("moved/f"));

    // Replaced behind our back: the old reference no longer names it.
    ASSERT_EQ(rename(P("moved/f").c_str(), P("moved/old").c_str()), 0);
    // The first file was renamed and not removed, so its inode is still in use and the new file
    // must have another one. That difference is what tells the reference that its file was
    // replaced.
    WriteFileBytes(P("moved/f"), {2});
    PathOf(again, &err);
    EXPECT_EQ(err, fnfErr);
}

TEST_F(FileTest, RenameAndDeleteErrors) {
    FSRef a = CreateFile("a");
    CreateFile("b");
    auto b = U("B");
    // "B" differs from the existing "b" in case alone and counts as taken.
    EXPECT_EQ(FSRenameUnicode(&a, 1, b.data(), 0, nullptr), dupFNErr);
    FSIORefNum rf = OpenFork(a, false, fsRdPerm);
    // An open fork blocks the deletion, even one opened for reading only.
    EXPECT_EQ(FSDeleteObject(&a), fBsyErr);
    FSCloseFork(rf);
    FSRef parent = Ref(dir_), sub;
    auto d = U("d");
    ASSERT_EQ(FSCreateDirectoryUnicode(&parent, 1, d.data(), 0, nullptr, &sub, nullptr, nullptr),
              noErr);
    auto n = U("inner");
    ASSERT_EQ(FSCreateFileUnicode(&sub, 5, n.data(), 0, nullptr, nullptr, nullptr), noErr);
    // A folder that still holds an item answers the same error as an open file.
    EXPECT_EQ(FSDeleteObject(&sub), fBsyErr);
    // A folder cannot be moved into itself.
    EXPECT_EQ(FSMoveObject(&sub, &sub, nullptr), paramErr);
}

// ---- forks ----

TEST_F(FileTest, ReadOnlyFileRefusesWritePermissionsEvenForRoot) {
    WriteFileBytes(P("ro"), {1, 2, 3});
    // The system lets root write to a file whatever its mode, so a refusal that also holds for
    // root cannot be left to the system's own open.
    chmod(P("ro").c_str(), 0444);
    FSRef ref = Ref(P("ro"));
    struct Case {
        int8_t perm;
        OSErr want;
    } cases[] = {{fsRdWrShPerm, afpAccessDenied},
                 {fsRdWrPerm, afpAccessDenied},
                 {fsWrPerm, afpAccessDenied},
                 {fsRdPerm, noErr}};
    for (const Case& c : cases) {
        OSErr err;
        FSIORefNum rf = OpenFork(ref, false, c.perm, &err);
        EXPECT_EQ(err, c.want) << int(c.perm);
        if (err == noErr) {
            ByteCount done;
            // The open for reading succeeds, so here the fork's own permission has to stop the
            // write.
            EXPECT_EQ(FSWriteFork(rf, fsFromStart, 0, 1, "x", &done), wrPermErr);
            FSCloseFork(rf);
        }
    }
    EXPECT_EQ(ReadFileBytes(P("ro")), (std::vector<uint8_t>{1, 2, 3}));
}

// Two writers can share a fork only if both ask for shared access; a reader gets along with any of
// them. The pairs are tried in both orders because the rule must not depend on who came first.
TEST_F(FileTest, SecondWriterConflictsReadsNever) {
    struct Case {
        int8_t first, second;
        OSErr want;
    } cases[] = {
        {fsRdWrPerm, fsRdWrPerm, permErr},   {fsWrPerm, fsRdWrPerm, permErr},
        {fsRdWrPerm, fsWrPerm, permErr},     {fsRdWrShPerm, fsRdWrPerm, permErr},
        {fsRdWrPerm, fsRdWrShPerm, permErr}, {fsRdWrShPerm, fsRdWrShPerm, noErr},
        {fsRdWrPerm, fsRdPerm, noErr},       {fsRdPerm, fsRdWrPerm, noErr},
        {fsRdPerm, fsRdPerm, noErr},
    };
    FSRef ref = CreateFile("f");
    for (bool resource : {false, true})
        for (const Case& c : cases) {
            OSErr e1, e2;
            FSIORefNum r1 = OpenFork(ref, resource, c.first, &e1);
            FSIORefNum r2 = OpenFork(ref, resource, c.second, &e2);
            EXPECT_EQ(e1, noErr);
            EXPECT_EQ(e2, c.want) << int(c.first) << "," << int(c.second) << " rsrc " << resource;
            // The second fork is closed only if it was opened, and the first in each round, so
            // that no writer is left to disturb the next case.
            if (e2 == noErr) FSCloseFork(r2);
            FSCloseFork(r1);
        }
    // The data fork and the resource fork do not conflict with each other.
    FSIORefNum d = OpenFork(ref, false, fsRdWrPerm), r;
    OSErr err;
    r = OpenFork(ref, true, fsRdWrPerm, &err);
    EXPECT_EQ(err, noErr);
    FSCloseFork(r);
    FSCloseFork(d);
}

TEST_F(FileTest, ReadingAtTheEndAndPositionsBeforeZero) {
    FSRef ref = CreateFile("f");
    FSIORefNum rf = OpenFork(ref, false, fsRdWrPerm);
    ByteCount done = 0;
    ASSERT_EQ(FSWriteFork(rf, fsFromStart, 0, 10, "0123456789", &done), noErr);
    char buf[100];
    // Ten bytes are there and the read starts at 5, so 5 of the 100 arrive, with eofErr. The mark
    // then stands at 10, where the next read gets nothing.
    EXPECT_EQ(FSReadFork(rf, fsFromStart, 5, 100, buf, &done), eofErr);
    EXPECT_EQ(done, 5u);
    EXPECT_EQ(FSReadFork(rf, fsAtMark, 0, 1, buf, &done), eofErr);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(FSSetForkPosition(rf, fsFromStart, -1), posErr);
    // Eleven back from an end at 10 is position -1.
    EXPECT_EQ(FSReadFork(rf, fsFromLEOF, -11, 1, buf, &done), posErr);
    EXPECT_EQ(FSSetForkPosition(rf, fsFromStart, 3), noErr);
    // Four back from the mark at 3 is again -1.
    EXPECT_EQ(FSSetForkPosition(rf, fsFromMark, -4), posErr);
    int64_t pos;
    FSGetForkPosition(rf, &pos);
    EXPECT_EQ(pos, 3); // a refused move leaves the mark
    // One on from the mark at 3 is position 4, so the two bytes read are "45".
    EXPECT_EQ(FSReadFork(rf, fsFromMark, 1, 2, buf, &done), noErr);
    EXPECT_EQ(std::string(buf, 2), "45");
    EXPECT_EQ(FSSetForkSize(rf, fsFromStart, 4), noErr);
    int64_t size;
    FSGetForkSize(rf, &size);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(FSCloseFork(rf), noErr);
    // A closed number is no longer valid, for a second close as for a read.
    EXPECT_EQ(FSCloseFork(rf), rfNumErr);
    EXPECT_EQ(FSReadFork(rf, fsAtMark, 0, 1, buf, &done), rfNumErr);
}

TEST_F(FileTest, ClassicCallsOverSpecs) {
    FSRef dirRef = Ref(dir_);
    FSCatalogInfo ci;
    ASSERT_EQ(FSGetCatalogInfo(&dirRef, kFSCatInfoVolume | kFSCatInfoNodeID, &ci, nullptr, nullptr,
                               nullptr),
              noErr);
    FSSpec spec;
    // A Pascal string with its length in the first byte. The literal is split because the hex
    // escape would otherwise take in the "da" of the name as further digits.
    const unsigned char name[] = "\x04"
                                 "data";
    // The spec is filled in although the file is missing, which is what lets the creation below
    // use it.
    EXPECT_EQ(FSMakeFSSpec(ci.volume, int32_t(ci.nodeID), name, &spec), fnfErr);
    EXPECT_EQ(int32_t(spec.parID), int32_t(ci.nodeID));
    ASSERT_EQ(FSpCreate(&spec, FourCharCodeOf("KzMd"), FourCharCodeOf("TEXT"), 0), noErr);
    int16_t refNum = 0;
    ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &refNum), noErr);
    int32_t count = 6;
    ASSERT_EQ(FSWrite(refNum, &count, "abcdef"), noErr);
    int32_t eof = 0;
    ASSERT_EQ(GetEOF(refNum, &eof), noErr);
    EXPECT_EQ(eof, 6);
    EXPECT_EQ(SetFPos(refNum, fsFromStart, -1), posErr);
    ASSERT_EQ(SetFPos(refNum, fsFromStart, 2), noErr);
    char buf[10];
    // The count goes in as the bytes wanted and comes out as the bytes read: from position 2 of 6
    // only 4 are left.
    count = 10;
    EXPECT_EQ(FSRead(refNum, &count, buf), eofErr);
    EXPECT_EQ(count, 4);
    // The mark stood at 6 after the read, past the new end, so it is pulled back to 3.
    ASSERT_EQ(SetEOF(refNum, 3), noErr);
    int32_t pos;
    GetFPos(refNum, &pos);
    EXPECT_EQ(pos, 3);
    ASSERT_EQ(FSClose(refNum), noErr);
    FInfo fi;
    ASSERT_EQ(FSpGetFInfo(&spec, &fi), noErr);
    EXPECT_EQ(fi.fdType, OSType(FourCharCodeOf("TEXT")));
    EXPECT_EQ(fi.fdCreator, OSType(FourCharCodeOf("KzMd")));
    CInfoPBRec pb{};
    Str255 got = {0};
    pb.hFileInfo.ioNamePtr = got;
    pb.hFileInfo.ioVRefNum = ci.volume;
    pb.hFileInfo.ioDirID = int32_t(ci.nodeID);
    // A positive index asks for an item of the folder by its place; the name is written to the
    // buffer instead of being read from it.
    pb.hFileInfo.ioFDirIndex = 1;
    ASSERT_EQ(PBGetCatInfoSync(&pb), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(got + 1), got[0]), "data");
    EXPECT_EQ(pb.hFileInfo.ioFlLgLen, 3);
    EXPECT_EQ(pb.hFileInfo.ioFlParID, int32_t(ci.nodeID));
    EXPECT_EQ(pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask, 0);
    pb.hFileInfo.ioFDirIndex = 2;
    EXPECT_EQ(PBGetCatInfoSync(&pb), fnfErr);
    const unsigned char newName[] = "\x05"
                                    "other";
    ASSERT_EQ(FSpRename(&spec, newName), noErr);
    // A spec holds a name and not the file itself, so after the rename the old spec finds nothing
    // and a new one has to be made.
    EXPECT_EQ(FSpDelete(&spec), fnfErr);
    FSMakeFSSpec(ci.volume, int32_t(ci.nodeID), newName, &spec);
    EXPECT_EQ(FSpDelete(&spec), noErr);
    const unsigned char path[] = "\x03"
                                 "a:b";
    // A colon would make the name a path, and only a single name is accepted.
    EXPECT_EQ(FSMakeFSSpec(ci.volume, int32_t(ci.nodeID), path, &spec), bdNamErr);
    EXPECT_EQ(FSMakeFSSpec(ci.volume, 0x7FFFFFF0, name, &spec), dirNFErr);
}

// ---- catalog iteration ----

TEST_F(FileTest, IterationListsItemsAndEndsWithNoMoreItems) {
    CreateFile("b");
    CreateFile("a");
    WriteFileBytes(P(".hidden"), {});
    FSRef parent = Ref(dir_);
    auto d = U("d");
    ASSERT_EQ(FSCreateDirectoryUnicode(&parent, 1, d.data(), 0, nullptr, nullptr, nullptr, nullptr),
              noErr);
    FSIterator it = nullptr;
    ASSERT_EQ(FSOpenIterator(&parent, kFSIterateFlat, &it), noErr);
    // The items are expected in name order, although "b" was made before "a". The leading dot
    // alone makes ".hidden" invisible, and the companions of the created files must not turn up.
    struct Want {
        const char* name;
        bool dir, invisible;
    } want[] = {
        {".hidden", false, true}, {"a", false, false}, {"b", false, false}, {"d", true, false}};
    for (const Want& w : want) {
        ItemCount n = 0;
        FSCatalogInfo ci;
        HFSUniStr255 name;
        FSRef ref;
        ASSERT_EQ(FSGetCatalogInfoBulk(it, 1, &n, nullptr,
                                       kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &ci, &ref,
                                       nullptr, &name),
                  noErr);
        ASSERT_EQ(n, 1u);
        EXPECT_EQ(std::vector<UniChar>(name.unicode, name.unicode + name.length), U(w.name));
        EXPECT_EQ((ci.nodeFlags & kFSNodeIsDirectoryMask) != 0, w.dir) << w.name;
        uint16_t flags;
        // The flags start at byte 8 for files and folders alike: a file has its type and creator
        // before them, a folder its window rectangle, and both take 8 bytes.
        std::memcpy(&flags, ci.finderInfo + 8, 2);
        EXPECT_EQ((flags & kIsInvisible) != 0, w.invisible) << w.name;
        EXPECT_EQ(PathOf(ref), P(w.name));
    }
    // Starts at 7 to show that the call sets the count to 0 when nothing is left.
    ItemCount n = 7;
    EXPECT_EQ(FSGetCatalogInfoBulk(it, 1, &n, nullptr, 0, nullptr, nullptr, nullptr, nullptr),
              errFSNoMoreItems);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(FSCloseIterator(it), noErr);
    // The closed iterator is only a stale value now; it must be recognised and refused here and in
    // the bulk call.
    EXPECT_EQ(FSCloseIterator(it), paramErr);
    EXPECT_EQ(FSGetCatalogInfoBulk(it, 1, &n, nullptr, 0, nullptr, nullptr, nullptr, nullptr),
              paramErr);
    // Bulk reads stop early with the same code.
    ASSERT_EQ(FSOpenIterator(&parent, kFSIterateDelete, &it), noErr);
    FSRef refs[10];
    // Ten are asked for and four exist. The code says that the end was reached, but the four are
    // delivered, so a caller must use the count before it stops at the error.
    EXPECT_EQ(FSGetCatalogInfoBulk(it, 10, &n, nullptr, 0, nullptr, refs, nullptr, nullptr),
              errFSNoMoreItems);
    EXPECT_EQ(n, 4u);
    FSCloseIterator(it);
}

// ---- aliases ----

TEST_F(FileTest, AliasesResolveThroughChainsAndDanglingOnesAreNotFound) {
    WriteFileBytes(P("target"), {1});
    // A relative target counts from the folder of the link, while the next link holds a full path,
    // so the chain covers both kinds.
    ASSERT_EQ(symlink("target", P("link1").c_str()), 0);
    ASSERT_EQ(symlink(P("link1").c_str(), P("link2").c_str()), 0);
    ASSERT_EQ(symlink("missing", P("dangling").c_str()), 0);
    ASSERT_EQ(symlink("loopB", P("loopA").c_str()), 0);
    ASSERT_EQ(symlink("loopA", P("loopB").c_str()), 0);

    FSRef link2 = Ref(P("link2"));
    // isFolder starts with the wrong value, so the check below fails if the call does not set it.
    Boolean isAlias = false, isFolder = true;
    ASSERT_EQ(FSIsAliasFile(&link2, &isAlias, &isFolder), noErr);
    EXPECT_TRUE(isAlias);
    EXPECT_FALSE(isFolder);
    FSCatalogInfo ci;
    FSGetCatalogInfo(&link2, kFSCatInfoFinderInfo, &ci, nullptr, nullptr, nullptr);
    uint16_t flags;
    std::memcpy(&flags, ci.finderInfo + 8, 2);
    EXPECT_EQ(flags & kIsAlias, kIsAlias);

    // With chains off only one link is followed: link2 leads to link1, which is itself still an
    // alias.
    FSRef one = link2;
    Boolean wasAliased = false;
    ASSERT_EQ(FSResolveAliasFile(&one, false, &isFolder, &wasAliased), noErr);
    EXPECT_TRUE(wasAliased);
    EXPECT_EQ(PathOf(one), P("link1"));
    // With chains on, the same start goes through link1 to the file at the end.
    FSRef all = link2;
    ASSERT_EQ(
        FSResolveAliasFileWithMountFlags(&all, true, &isFolder, &wasAliased, kResolveAliasFileNoUI),
        noErr);
    EXPECT_EQ(PathOf(all), P("target"));

    // A file that is no alias is not an error: the reference stays and wasAliased tells the
    // difference.
    FSRef plain = Ref(P("target"));
    ASSERT_EQ(FSResolveAliasFile(&plain, true, &isFolder, &wasAliased), noErr);
    EXPECT_FALSE(wasAliased);

    // One link leads nowhere and the other in a circle, which must end in an error and not in an
    // endless walk. The reference has to come back unchanged, so the caller still holds the link
    // it asked about.
    for (const char* bad : {"dangling", "loopA"}) {
        FSRef r = Ref(P(bad)), before = r;
        EXPECT_EQ(FSResolveAliasFile(&r, true, &isFolder, &wasAliased), fnfErr) << bad;
        EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
    }
}

// ---- faults ----

TEST_F(FileTest, InjectedFaults) {
    FSRef ref = CreateFile("f");
    FSIORefNum rf = OpenFork(ref, false, fsRdWrPerm);
    ByteCount done = 9;
    kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, 5);
    EXPECT_EQ(FSWriteFork(rf, fsFromStart, 0, 4, "abcd", &done), noErr); // does not reach 5
    // This write covers offsets 0 to 9 and so meets the fault at 5. None of it is reported as
    // written, not even the part before the fault.
    EXPECT_EQ(FSWriteFork(rf, fsFromStart, 0, 10, "0123456789", &done), ioErr);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(FSWriteFork(rf, fsFromStart, 0, 10, "0123456789", &done), noErr); // once only
    kzplat::InjectFileFault(kzplat::FileFault::DiskFullPast, 12);
    // The write would reach from 10 to 14 but the disk is full at 12, so 2 of the 5 bytes go in. A
    // full disk reports its partial count, unlike the error above.
    EXPECT_EQ(FSWriteFork(rf, fsFromStart, 10, 5, "vwxyz", &done), dskFulErr);
    EXPECT_EQ(done, 2u);
    // Growing to 20 would pass the limit of 12; cutting down to 11 does not, and leaves the "v" as
    // the last byte.
    EXPECT_EQ(FSSetForkSize(rf, fsFromStart, 20), dskFulErr);
    EXPECT_EQ(FSSetForkSize(rf, fsFromStart, 11), noErr);
    FSCloseFork(rf);
    EXPECT_EQ(ReadFileBytes(P("f")),
              (std::vector<uint8_t>{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'v'}));
    kzplat::ResetForTest();
    // The file is looked up again because the reset ends the life of earlier references and open
    // forks.
    rf = OpenFork(Ref(P("f")), false, fsRdWrPerm);
    EXPECT_EQ(FSWriteFork(rf, fsFromStart, 100, 1, "z", &done), noErr); // reset clears faults
    FSCloseFork(rf);
}

// A sync the disk refuses is answered by the volume flush and by the fork's flush; what did
// not reach the disk stays pending, so that the next flush writes it out again.
TEST_F(FileTest, InjectedSyncFaultsAreAnsweredAndTheWriteOutIsTriedAgain) {
    FSRef ref = CreateFile("s");
    FSIORefNum rf = OpenFork(ref, false, fsRdWrPerm);
    ByteCount done = 0;
    ASSERT_EQ(FSWriteFork(rf, fsFromStart, 0, 4, "abcd", &done), noErr);
    // The last argument is how often the fault strikes; here the second flush is already free of
    // it.
    kzplat::InjectFileFault(kzplat::FileFault::SyncFails, 0, 1);
    EXPECT_EQ(FlushVol(nullptr, 0), ioErr);
    EXPECT_EQ(FlushVol(nullptr, 0), noErr) << "once only";
    // The previous flush left nothing pending, so something new is written for the next fault to
    // meet.
    ASSERT_EQ(FSWriteFork(rf, fsFromStart, 4, 2, "ef", &done), noErr);
    kzplat::InjectFileFault(kzplat::FileFault::SyncFails, 0);
    EXPECT_EQ(FSFlushFork(rf), ioErr);
    EXPECT_EQ(FlushVol(nullptr, 0), ioErr) << "until the reset";
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    EXPECT_EQ(FlushVol(nullptr, 0), noErr);
    FSCloseFork(rf);
}

// A volume flush over many changed files makes their syncs side by side: whichever one the disk
// refuses, the flush answers the failure, and that file alone stays pending for the next flush.
TEST_F(FileTest, AFlushOfManyFilesKeepsPendingOnlyTheSyncThatFailed) {
    std::vector<FSRef> refs;
    for (int i = 0; i < 6; ++i)
        refs.push_back(CreateFile("many" + std::to_string(i)));
    // Writes out what the creations left pending, so that the syncs counted later come from the
    // writes alone.
    ASSERT_EQ(FlushVol(nullptr, 0), noErr);
    // An ASSERT in this lambda leaves only the lambda, so after a failed write the test itself
    // goes on.
    const auto writeAll = [&] {
        for (const FSRef& ref : refs) {
            ByteCount done = 0;
            FSIORefNum rf = OpenFork(ref, false, fsRdWrPerm);
            ASSERT_EQ(FSWriteFork(rf, fsFromStart, 0, 3, "abc", &done), noErr);
            FSCloseFork(rf);
        }
    };
    writeAll();
    // Every sync refused: each changed file is tried, and stays pending.
    kzplat::InjectFileFault(kzplat::FileFault::SyncFails, 0, kzplat::kFileFaultUntilReset);
    EXPECT_EQ(FlushVol(nullptr, 0), ioErr);
    // The number of syncs is measured, as a flush may make more than one for each file. The loop
    // below then fails each of them once.
    const long syncs = kzplat::SyncsFailedByFault();
    ASSERT_GE(syncs, long(refs.size()));
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    ASSERT_EQ(FlushVol(nullptr, 0), noErr);
    for (long k = 0; k < syncs; ++k) {
        SCOPED_TRACE(k);
        writeAll();
        // Lets k syncs through and refuses the next one only. With k at 0 it is the first, with k
        // at syncs - 1 the last.
        kzplat::InjectFileFault(kzplat::FileFault::SyncFails, k, 1);
        EXPECT_EQ(FlushVol(nullptr, 0), ioErr);
        EXPECT_EQ(kzplat::SyncsFailedByFault(), 1);
        // Now every sync is refused, so the number of failures equals the number of syncs tried.
        // Setting the fault starts the count again, and 1 means that the files already synced were
        // left alone.
        kzplat::InjectFileFault(kzplat::FileFault::SyncFails, 0, kzplat::kFileFaultUntilReset);
        EXPECT_EQ(FlushVol(nullptr, 0), ioErr) << "the refused one is tried again";
        EXPECT_EQ(kzplat::SyncsFailedByFault(), 1) << "and it alone";
        kzplat::InjectFileFault(kzplat::FileFault::None, 0);
        EXPECT_EQ(FlushVol(nullptr, 0), noErr);
        // With every sync refused, a flush can only succeed if it makes none.
        kzplat::InjectFileFault(kzplat::FileFault::SyncFails, 0, kzplat::kFileFaultUntilReset);
        EXPECT_EQ(FlushVol(nullptr, 0), noErr) << "nothing left pending";
        kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    }
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ReadFileBytes(P("many" + std::to_string(i))),
                  (std::vector<uint8_t>{'a', 'b', 'c'}));
}

// A file closed with writes and opened again is made durable by the sync of its open fork: the
// volume flush syncs it once, not again by its path. Another file closed with writes is still
// synced by its own.
TEST_F(FileTest, AFileReopenedAfterItsWritesIsSyncedOnce) {
    FSRef ref = CreateFile("again");
    FSRef otherRef = CreateFile("other");
    ASSERT_EQ(FlushVol(nullptr, 0), noErr);
    struct Case {
        const char* what;
        bool otherWritten;
        OSErr flushed; // with one sync let through
    };
    const Case cases[] = {
        {"the reopened file alone", false, noErr},
        {"another file closed with writes too", true, ioErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ByteCount done = 0;
        FSIORefNum rf = OpenFork(ref, false, fsRdWrPerm);
        ASSERT_EQ(FSWriteFork(rf, fsFromStart, 0, 4, "abcd", &done), noErr);
        // Closing without a flush leaves the file pending under its path, and the open below then
        // gives it a fork as well. These are the two ways in which it could be synced twice.
        FSCloseFork(rf);
        if (c.otherWritten) {
            FSIORefNum of = OpenFork(otherRef, false, fsRdWrPerm);
            ASSERT_EQ(FSWriteFork(of, fsFromStart, 0, 2, "xy", &done), noErr);
            FSCloseFork(of);
        }
        rf = OpenFork(ref, false, fsRdWrPerm);
        ASSERT_EQ(FSWriteFork(rf, fsFromStart, 4, 2, "ef", &done), noErr);
        // One sync passes and every later one is refused. The reopened file alone therefore
        // flushes without error only if it is synced exactly once, while a second written file
        // needs a second sync and must fail.
        kzplat::InjectFileFault(kzplat::FileFault::SyncFails, 1, kzplat::kFileFaultUntilReset);
        EXPECT_EQ(FlushVol(nullptr, 0), c.flushed);
        kzplat::InjectFileFault(kzplat::FileFault::None, 0);
        // With the fault gone, this flush clears what was refused, so that the next case starts
        // with nothing pending.
        EXPECT_EQ(FlushVol(nullptr, 0), noErr);
        FSCloseFork(rf);
        EXPECT_EQ(ReadFileBytes(P("again")), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 'f'}));
    }
}

// A companion written while its sync is left to the volume flush: the write succeeds with the
// disk's syncs refused, the bytes are whole at its name, and the flush syncs it (once, also
// after the file moved) or, when the file and its companion are gone, finds nothing of it to
// sync. Written as at start, the refused sync fails the write itself.
TEST_F(FileTest, ACompanionLeftToTheFlushIsSyncedThere) {
    struct Case {
        const char* what;
        bool left;
        bool moved;
        bool removed;
        OSErr written;
        long failedAtFlush; // the companion's sync and the folder's
    };
    // Two failures at the flush are the companion's sync and the folder's. One is the folder's
    // alone: in the first case the companion's sync was already tried in the write, and in the
    // last the companion is gone.
    const Case cases[] = {
        {"synced before it takes its name", false, false, false, ioErr, 1},
        {"left to the flush", true, false, false, noErr, 2},
        {"left to the flush and moved with its file", true, true, false, noErr, 2},
        {"left to the flush and removed with its file", true, false, true, noErr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FSRef ref = CreateFile("typed");
        ASSERT_EQ(FlushVol(nullptr, 0), noErr);
        KzLeaveCompanionSyncsToFlush(c.left);
        // The fault is set before the information is written, so the first case can fail in the
        // write itself while the others get past it.
        kzplat::InjectFileFault(kzplat::FileFault::SyncFails, 0, kzplat::kFileFaultUntilReset);
        FSCatalogInfo ci{};
        FInfo fi{};
        fi.fdType = FourCharCodeOf("TEXT");
        fi.fdCreator = FourCharCodeOf("KzMd");
        std::memcpy(ci.finderInfo, &fi, sizeof fi);
        EXPECT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &ci), c.written);
        // The switch belongs to the process, so it is turned back at once, before an ASSERT could
        // leave the test. What was written while it was on still waits for the flush.
        KzLeaveCompanionSyncsToFlush(false);
        std::string name = "typed";
        if (c.moved) {
            HFSUniStr255 to{};
            const char* text = "retyped";
            to.length = uint16_t(std::strlen(text));
            for (size_t i = 0; i < to.length; ++i)
                to.unicode[i] = UniChar(text[i]);
            FSRef renamed;
            ASSERT_EQ(FSRenameUnicode(&ref, to.length, to.unicode, 0, &renamed), noErr);
            // The later steps go on with the reference and the name the file has after its move,
            // as the companion must have moved along.
            ref = renamed;
            name = text;
        }
        if (c.written == noErr) {
            FSCatalogInfo back{};
            ASSERT_EQ(
                FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &back, nullptr, nullptr, nullptr),
                noErr);
            FInfo got;
            std::memcpy(&got, back.finderInfo, sizeof got);
            EXPECT_EQ(got.fdType, OSType(FourCharCodeOf("TEXT")));
            EXPECT_EQ(got.fdCreator, OSType(FourCharCodeOf("KzMd")));
        }
        if (c.removed) {
            ASSERT_EQ(FSDeleteObject(&ref), noErr);
        }
        // What failed before the flush is not counted at it.
        const long before = kzplat::SyncsFailedByFault();
        EXPECT_EQ(FlushVol(nullptr, 0), ioErr);
        EXPECT_EQ(kzplat::SyncsFailedByFault() - before, c.failedAtFlush);
        kzplat::InjectFileFault(kzplat::FileFault::None, 0);
        // The refused syncs are still pending, and this flush has to get through them once the
        // fault is gone.
        EXPECT_EQ(FlushVol(nullptr, 0), noErr);
        // The next case creates "typed" again, so the file has to go, and its companion with it,
        // under whichever name it had last.
        if (!c.removed) {
            ASSERT_EQ(FSDeleteObject(&ref), noErr);
        }
        ASSERT_EQ(FlushVol(nullptr, 0), noErr);
        EXPECT_FALSE(std::filesystem::exists(P("._" + name)));
    }
}

// ---- volumes and special folders ----

TEST_F(FileTest, OtherVolumesLiveInTheVolumesFolder) {
    std::string vols = P("Volumes");
    mkdir(vols.c_str(), 0755);
    mkdir((vols + "/Data").c_str(), 0755);
    mkdir((vols + "/Archive").c_str(), 0755);
    WriteFileBytes(vols + "/Data/x", {1});
    // From here on paths under /Volumes lead into this folder, and each folder in it counts as a
    // volume. The look-ups below use the public path and must get the same path back.
    kzplat::SetVolumesFolder(vols.c_str());
    FSRef x = Ref("/Volumes/Data/x");
    EXPECT_EQ(PathOf(x), "/Volumes/Data/x");
    FSCatalogInfo ci;
    FSSpec spec;
    ASSERT_EQ(FSGetCatalogInfo(&x, kFSCatInfoVolume | kFSCatInfoParentDirID, &ci, nullptr, &spec,
                               nullptr),
              noErr);
    EXPECT_EQ(ci.volume, -102); // Archive is -101, in name order
    // A volume's root has the number 2 on each volume, so a parent of 2 says little without the
    // volume's own number.
    EXPECT_EQ(ci.parentDirID, 2u);
    EXPECT_EQ(int32_t(spec.parID), 2);
    FSRef back;
    ASSERT_EQ(FSpMakeFSRef(&spec, &back), noErr);
    EXPECT_EQ(PathOf(back), "/Volumes/Data/x");

    struct Case {
        int16_t index;
        const char* name;
        int16_t vRefNum;
    } cases[] = {{1, "Disk", -100}, {2, "Archive", -101}, {3, "Data", -102}};
    for (const Case& c : cases) {
        HParamBlockRec pb{};
        Str255 name = {0};
        pb.volumeParam.ioNamePtr = name;
        pb.volumeParam.ioVolIndex = c.index;
        ASSERT_EQ(PBHGetVInfoSync(&pb), noErr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), c.name);
        EXPECT_EQ(pb.volumeParam.ioVRefNum, c.vRefNum);
        // Widened to 64 bits before multiplying: a 32-bit product could wrap round and pass the
        // check by accident.
        EXPECT_LE(uint64_t(pb.volumeParam.ioVFrBlk) * pb.volumeParam.ioVAlBlkSiz, 0x7FFFFFFEu);
        FSRef root;
        FSVolumeRefNum actual;
        ASSERT_EQ(FSGetVolumeInfo(0, ItemCount(c.index), &actual, 0, nullptr, nullptr, &root),
                  noErr);
        EXPECT_EQ(actual, c.vRefNum);
        HFSUniStr255 rootName;
        FSGetCatalogInfo(&root, kFSCatInfoNodeID, &ci, &rootName, nullptr, nullptr);
        EXPECT_EQ(ci.nodeID, 2u);
        EXPECT_EQ(std::vector<UniChar>(rootName.unicode, rootName.unicode + rootName.length),
                  U(c.name));
        // Found by its name, with or without the colon, as the parameter block finds it.
        for (const std::string& form : {std::string(c.name), std::string(c.name) + ":"}) {
            Str255 byName;
            // Builds a Pascal string by hand: the length goes first and no zero follows the text.
            byName[0] = uint8_t(form.size());
            std::memcpy(byName + 1, form.data(), form.size());
            FSVolumeRefNum volume = 0;
            EXPECT_EQ(KzVolumeOfName(byName, &volume), noErr) << form;
            EXPECT_EQ(volume, c.vRefNum) << form;
            HParamBlockRec named{};
            named.volumeParam.ioNamePtr = byName;
            // A negative index makes the call search by the name given, where the positive ones
            // above count the volumes.
            named.volumeParam.ioVolIndex = -1;
            ASSERT_EQ(PBHGetVInfoSync(&named), noErr) << form;
            EXPECT_EQ(named.volumeParam.ioVRefNum, c.vRefNum) << form;
        }
    }
    // Volume names are matched with their case, so "data" is not "Data", and at most one closing
    // colon is accepted.
    for (const char* missing : {"Nothing", "data", "Data::", ""}) {
        Str255 byName;
        byName[0] = uint8_t(std::strlen(missing));
        std::memcpy(byName + 1, missing, byName[0]);
        // The 7 is a marker: a failed search must leave the caller's value alone.
        FSVolumeRefNum volume = 7;
        EXPECT_EQ(KzVolumeOfName(byName, &volume), nsvErr) << missing;
        EXPECT_EQ(volume, 7) << missing;
    }
    HParamBlockRec pb{};
    // There are three volumes, so 4 is the first index past the end. This is how a caller that
    // counts upwards learns to stop.
    pb.volumeParam.ioVolIndex = 4;
    EXPECT_EQ(PBHGetVInfoSync(&pb), nsvErr);
    FSRef dataRoot = Ref("/Volumes/Data"), diskDir = Ref(dir_);
    // A move only works within one volume; the file lies on Data and the folder on the startup
    // disk.
    EXPECT_EQ(FSMoveObject(&x, &diskDir, nullptr), diffVolErr);
    (void)dataRoot;
}

TEST_F(FileTest, SpecialFoldersPerDomain) {
    // Both domains are sent to folders of the test, so nothing is made in the user's real home.
    kzplat::SetDomainRoot(kUserDomain, P("home").c_str());
    kzplat::SetDomainRoot(kLocalDomain, P("local").c_str());
    struct Case {
        int16_t domain;
        OSType type;
        const char* rel;
    } cases[] = {
        {kUserDomain, kDocumentsFolderType, "home/Documents"},
        {kUserDomain, kPreferencesFolderType, "home/.config/Kz/Preferences"},
        {kUserDomain, kApplicationSupportFolderType, "home/.local/share"},
        {kUserDomain, kDesktopFolderType, "home/Desktop"},
        {kLocalDomain, kPreferencesFolderType, "local/Preferences"},
        {kLocalDomain, kApplicationSupportFolderType, "local/Application Support"},
        {kLocalDomain, FourCharCodeOf("empz"), "local/empz"},
    };
    for (const Case& c : cases) {
        FSRef ref;
        // Asked first without creation, which must fail; otherwise the success after it would not
        // show that the call made the folder.
        EXPECT_EQ(FSFindFolder(c.domain, c.type, kDontCreateFolder, &ref), fnfErr) << c.rel;
        ASSERT_EQ(FSFindFolder(c.domain, c.type, kCreateFolder, &ref), noErr) << c.rel;
        EXPECT_EQ(PathOf(ref), P(c.rel));
    }
    FSRef ref;
    // A type without a known folder is used as a folder name, as "empz" shows above. These four
    // bytes would climb out of the domain, and so would the two dots followed by zeros below.
    EXPECT_EQ(FSFindFolder(kLocalDomain, 0x2E2E2F78 /* "../x" */, kCreateFolder, &ref), paramErr);
    EXPECT_EQ(FSFindFolder(kLocalDomain, 0x2E2E0000, kCreateFolder, &ref), paramErr);
    ASSERT_EQ(FSFindFolder(kUserDomain, kTemporaryFolderType, kCreateFolder, &ref), noErr);
    struct stat st;
    ASSERT_EQ(stat(PathOf(ref).c_str(), &st), 0);
    // Only the owner may enter the temporary folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    int16_t vRefNum;
    int32_t dirID;
    ASSERT_EQ(FindFolder(kUserDomain, kDocumentsFolderType, kDontCreateFolder, &vRefNum, &dirID),
              noErr);
    EXPECT_EQ(vRefNum, kStartupVolumeRefNum);
    EXPECT_GE(dirID, 16);
    // Here ref still names the temporary folder, since FindFolder gave its answer in the volume
    // and directory numbers.
    rmdir(PathOf(ref).c_str());
}

// The private temporary folder is the process's own: it goes with everything in it when the
// process that made it ends, without following a link out of it, and a forked child that
// inherits its name leaves it alone.
TEST_F(FileTest, TheTemporaryFolderGoesWithTheProcessThatMadeIt) {
    ASSERT_EQ(mkdir(P("tmproot").c_str(), 0700), 0);
    WriteFileBytes(P("outside"), {1, 2, 3});
    // The child sends the path of its folder through this pipe, as the parent cannot know the
    // name.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The child ends through std::exit, which flushes its streams. Output still buffered at the
    // fork would be printed by both processes.
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        kzplat::ResetForTest(); // forgets a folder the parent made, without removing it
        setenv("TMPDIR", P("tmproot").c_str(), 1);
        FSRef ref;
        if (FSFindFolder(kUserDomain, kTemporaryFolderType, kCreateFolder, &ref) != noErr) _exit(2);
        std::string path = PathOf(ref);
        // A link to a file outside is put one level down, so the removal has to go through folders
        // and must delete the link and not what it points to.
        bool made = mkdir((path + "/sub").c_str(), 0700) == 0 &&
                    symlink(P("outside").c_str(), (path + "/sub/link").c_str()) == 0;
        FILE* f = std::fopen((path + "/spill").c_str(), "w");
        if (!made || !f) _exit(3);
        std::fclose(f);
        if (write(fds[1], path.data(), path.size()) != ssize_t(path.size())) _exit(4);
        close(fds[1]);
        // The removal depends on the normal end of the process. The failures above use _exit,
        // which skips the exit handlers and hands their code straight to the parent.
        std::exit(0);
    }
    // The parent must give up its own writing end, or the loop below would wait for ever: a read
    // reports the end only when no writer is left.
    close(fds[1]);
    std::string path;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        path.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // It shows that TMPDIR was used before the absence of the folder is taken as proof of its
    // removal.
    ASSERT_EQ(path.rfind(P("tmproot") + "/KzTemp-", 0), 0u) << path;
    struct stat st;
    EXPECT_NE(lstat(path.c_str(), &st), 0);
    // The link's target is unharmed, so the link was removed without being followed.
    EXPECT_EQ(ReadFileBytes(P("outside")), (std::vector<uint8_t>{1, 2, 3}));

    // The parent's own folder outlives a child that ends, and goes at the reset.
    FSRef ref;
    ASSERT_EQ(FSFindFolder(kUserDomain, kTemporaryFolderType, kCreateFolder, &ref), noErr);
    std::string own = PathOf(ref);
    std::fflush(nullptr);
    child = fork();
    ASSERT_GE(child, 0);
    // The child inherits the folder's name and runs its exit handlers. The folder must survive
    // this, as another process made it.
    if (child == 0) std::exit(0);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(stat(own.c_str(), &st), 0);
    // In the process that made the folder, the reset removes it without waiting for the exit.
    kzplat::ResetForTest();
    EXPECT_NE(stat(own.c_str(), &st), 0);
}

} // namespace
