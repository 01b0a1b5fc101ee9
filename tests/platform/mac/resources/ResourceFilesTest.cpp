// Resource files opened and created through the File Manager: resource forks in AppleDouble
// companions, maps filling data forks, and the File Manager's item calls carrying them along.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "AppleDouble.h"
#include "FileFixtures.h"
#include "ResourceFormat.h"

#include "Bytes.h"
#include "FailEachStep.h"
#include "PascalStrings.h"
#include "TempFolder.h"

namespace {

using kztest::FixtureHex;
using kztest::ReadFileBytes;
using kztest::U;
using kztest::WriteFileBytes;

constexpr ResType kSTRList = 0x53545223; // 'STR#'
constexpr ResType kCicn = 0x6369636E;    // 'cicn'
constexpr ResType kTEST = 0x54455354;    // 'TEST'
constexpr OSType kRsrcType = 0x72737263; // 'rsrc'
constexpr OSType kKzMd = 0x4B7A4D64;     // 'KzMd'
constexpr char kCompanionFixture[] = "platform/appledouble-resource-fork.hex";
// Before it come the 26-byte AppleDouble header, two 12-byte entry descriptors and 32 bytes of
// Finder information: 26 + 24 + 32 = 82.
constexpr size_t kForkEntryOffset = 82; // where the fixture's resource fork starts

using kztest::PStr;

// An empty map as the layout gives it: header, reserved areas, a 28-byte map header and a type
// list holding no types.
std::vector<uint8_t> EmptyMapBytes() {
    // Four big-endian longs: data at 256, map at 256, data length 0 and map length 0x1E = 30. With
    // no data, both areas start at the same offset.
    const std::vector<uint8_t> header = {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00,
                                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1E};
    std::vector<uint8_t> v = header;
    // The header fills 16 bytes; zeros up to 256 stand for the reserved areas, so that the map
    // lands at the offset the header names.
    v.resize(256, 0);
    // A map begins with a copy of the file's header, the first 16 of its 28 header bytes.
    v.insert(v.end(), header.begin(), header.end());
    // Eight zero bytes for the map's handle, file number and attributes, then the type list at 28
    // and the name list at 30. The type count is stored less one, so no types reads as FFFF. With
    // the header copy that makes 16 + 14 = 30 bytes.
    for (uint8_t b : {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x1C, 0x00, 0x1E, 0xFF, 0xFF})
        v.push_back(b);
    return v;
}

// Builds files in the test folder and checks what the Resource Manager finds in them. The tests
// pair a data file with a companion named with a "._" prefix, reach it through an FSSpec and
// compare the stored bytes after the calls.
class ResourceFiles : public kztest::FileTest {
protected:
    // The FSSpec of an item (which need not exist) in a folder of the test folder.
    FSSpec Spec(const std::string& name, const std::string& folder = "") const {
        // An empty folder name means the test folder itself. The catalogue call supplies the
        // volume and directory ID that FSMakeFSSpec needs.
        FSRef dir = Ref(folder.empty() ? dir_ : P(folder));
        FSCatalogInfo ci{};
        EXPECT_EQ(FSGetCatalogInfo(&dir, kFSCatInfoVolume | kFSCatInfoNodeID, &ci, nullptr, nullptr,
                                   nullptr),
                  noErr);
        FSSpec spec{};
        OSErr err = FSMakeFSSpec(ci.volume, int32_t(ci.nodeID), PStr(name).buf, &spec);
        // For an item that does not exist, fnfErr still comes with a filled FSSpec, which the
        // tests then use to create the file.
        EXPECT_TRUE(err == noErr || err == fnfErr) << err;
        return spec;
    }

    // A data file with the hand-built companion beside it.
    void WriteFixtureFile(const std::string& name) const {
        WriteFileBytes(P(name), {'d', 'a', 't', 'a'});
        WriteFileBytes(P("._" + name), FixtureHex(kCompanionFixture));
    }

    // Needs the fixture's map to be the current resource file, because Get1Resource searches that
    // file alone. An ASSERT that fails in here leaves only this helper; the calling test goes on.
    static void ExpectFixtureResources() {
        Str255 s;
        GetIndString(s, 128, 1);
        EXPECT_EQ(kztest::PascalText(s), "Open");
        GetIndString(s, 128, 2);
        EXPECT_EQ(kztest::PascalText(s), "Close");
        Handle icon = Get1Resource(kCicn, 200);
        ASSERT_NE(icon, nullptr) << ResError();
        EXPECT_EQ(GetHandleSize(icon), 112);
        // An exact match, so it also shows that the loaded resource does not carry the changed
        // flag.
        EXPECT_EQ(GetResAttrs(icon), resPurgeable);
        CIconHandle ci = nullptr;
        // The conversion gets a bare pointer into the block while it makes handles of its own; the
        // lock keeps the block from moving under that pointer.
        HLock(icon);
        ASSERT_EQ(KzCIconFromImage(*icon, GetHandleSize(icon), &ci), noErr);
        HUnlock(icon);
        EXPECT_EQ((**ci).iconPMap.bounds.right, 8);
        EXPECT_EQ((**ci).iconPMap.pixelSize, 1);
        // A colour table's ctSize is the number of entries less one, so 1 means the two colours of
        // a one-bit image.
        EXPECT_EQ((**(**ci).iconPMap.pmTable).ctSize, 1);
        EXPECT_EQ((**(**ci).iconPMap.pmTable).ctSeed, 0x77);
        EXPECT_EQ(kztest::HandleBytes((**ci).iconData), (std::vector<uint8_t>{0x81, 0x00}));
        DisposeCIcon(ci);
    }
};

TEST_F(ResourceFiles, HandBuiltCompanionReadsThroughFSpOpenResFile) {
    WriteFixtureFile("Doc");
    FSSpec spec = Spec("Doc");
    short ref = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_GT(ref, 0) << ResError();
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(CurResFile(), ref);
    // Types are indexed from 1 in the order the map lists them, so the two answers below also
    // check that order.
    EXPECT_EQ(Count1Types(), 2);
    ResType t = 0;
    Get1IndType(&t, 1);
    EXPECT_EQ(t, kSTRList);
    Get1IndType(&t, 2);
    EXPECT_EQ(t, kCicn);

    Handle list = Get1NamedResource(kSTRList, PStr("Messages").buf);
    ASSERT_NE(list, nullptr);
    short id = 0;
    GetResInfo(list, &id, nullptr, nullptr);
    EXPECT_EQ(id, 128);
    ExpectFixtureResources();

    FInfo fi{};
    ASSERT_EQ(FSpGetFInfo(&spec, &fi), noErr);
    EXPECT_EQ(fi.fdType, kRsrcType);
    EXPECT_EQ(fi.fdCreator, kKzMd);
    CloseResFile(ref);
    EXPECT_EQ(ResError(), noErr);
    // Opening for reading, loading resources and closing must leave the data file and the
    // companion byte for byte as they were.
    EXPECT_EQ(ReadFileBytes(P("Doc")), (std::vector<uint8_t>{'d', 'a', 't', 'a'}));
    EXPECT_EQ(ReadFileBytes(P("._Doc")), FixtureHex(kCompanionFixture));
}

TEST_F(ResourceFiles, UpdatedCompanionEqualsTheHandBuiltBytes) {
    WriteFixtureFile("Doc");
    FSSpec spec = Spec("Doc");
    short ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GT(ref, 0) << ResError();
    Handle list = Get1Resource(kSTRList, 128);
    ASSERT_NE(list, nullptr);
    // The contents stay as they are; the mark alone makes the update write. The result can
    // therefore be compared with the fixture, which holds the writer to the same order, offsets
    // and padding, and to keeping the Finder information.
    ChangedResource(list);
    UpdateResFile(ref);
    ASSERT_EQ(ResError(), noErr);
    EXPECT_EQ(ReadFileBytes(P("._Doc")), FixtureHex(kCompanionFixture));
    CloseResFile(ref);
}

// The added list is six bytes: the count 00 01, the length 3 and the letters "new". Its
// std::string is given the length explicitly because the first byte is zero and would otherwise
// end the string.
TEST_F(ResourceFiles, DataMovedByAnUpdateReadsFromTheNewLayout) {
    WriteFixtureFile("Doc");
    FSSpec spec = Spec("Doc");
    short ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GT(ref, 0) << ResError();
    // A second list lands before the icon's data, so the icon moves in the fork.
    AddResource(kztest::NewHandleWith(std::string("\x00\x01\x03new", 6)), kSTRList, 129, nullptr);
    UpdateResFile(ref);
    ASSERT_EQ(ResError(), noErr);
    ExpectFixtureResources(); // the icon was never loaded: read at its new place
    Str255 s;
    GetIndString(s, 129, 1);
    EXPECT_EQ(kztest::PascalText(s), "new");
    CloseResFile(ref);
}

TEST_F(ResourceFiles, ResourceForkWrittenIntoTheCompanionReadsBack) {
    FSSpec spec = Spec("Made");
    FSpCreateResFile(&spec, kKzMd, kRsrcType, 0);
    ASSERT_EQ(ResError(), noErr);
    EXPECT_EQ(ReadFileBytes(P("Made")).size(), 0u); // the map lives in the companion
    kzplat::appledouble::Companion c;
    std::vector<uint8_t> companion = ReadFileBytes(P("._Made"));
    ASSERT_TRUE(kzplat::appledouble::Parse(companion.data(), companion.size(), c));
    EXPECT_TRUE(c.hasResourceFork);
    // The whole fork is compared, so the reserved areas must be zero and nothing may follow the
    // map.
    EXPECT_EQ(c.resourceFork, EmptyMapBytes());

    short ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GT(ref, 0) << ResError();
    AddResource(kztest::NewHandleWith("first"), kTEST, 128, PStr("One").buf);
    AddResource(kztest::NewHandleWith("second"), kTEST, 129, nullptr);
    ASSERT_EQ(ResError(), noErr);
    // No update is asked for here: closing the file is what writes the two added resources.
    CloseResFile(ref);
    ASSERT_EQ(ResError(), noErr);
    EXPECT_EQ(ReadFileBytes(P("Made")).size(), 0u);

    companion = ReadFileBytes(P("._Made"));
    ASSERT_TRUE(kzplat::appledouble::Parse(companion.data(), companion.size(), c));
    // The fork is read back with the format reader and not through the Resource Manager, so the
    // stored bytes are checked apart from any map in memory.
    kzplat::resfmt::MemoryReader reader(c.resourceFork.data(), c.resourceFork.size());
    kzplat::resfmt::Map map;
    ASSERT_EQ(kzplat::resfmt::ReadMap(reader, map), noErr);
    // Both resources have the same type, so the map must hold one type entry with two references,
    // not two entries.
    ASSERT_EQ(map.types.size(), 1u);
    EXPECT_EQ(map.types[0].refs.size(), 2u);

    ref = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_GT(ref, 0) << ResError();
    EXPECT_EQ(kztest::HandleBytes(Get1NamedResource(kTEST, PStr("One").buf)),
              (std::vector<uint8_t>{'f', 'i', 'r', 's', 't'}));
    EXPECT_EQ(kztest::HandleBytes(Get1Resource(kTEST, 129)),
              (std::vector<uint8_t>{'s', 'e', 'c', 'o', 'n', 'd'}));
    FInfo fi{};
    ASSERT_EQ(FSpGetFInfo(&spec, &fi), noErr);
    EXPECT_EQ(fi.fdType, kRsrcType);
    EXPECT_EQ(fi.fdCreator, kKzMd);
}

TEST_F(ResourceFiles, DataForkMapOpensWhenTheResourceForkIsEmpty) {
    WriteFileBytes(P("Flat"), FixtureHex("platform/resource-map.hex"));
    FSSpec spec = Spec("Flat");
    // FSpOpenResFile looks at the resource fork only. The file has no companion, so the fork is
    // empty and the open fails with eofErr although the data fork holds a valid map.
    EXPECT_EQ(FSpOpenResFile(&spec, fsRdPerm), -1);
    EXPECT_EQ(ResError(), eofErr);

    FSRef ref = Ref(P("Flat"));
    HFSUniStr255 rsrcName;
    ASSERT_EQ(FSGetResourceForkName(&rsrcName), noErr);
    short refNum = 0;
    EXPECT_EQ(FSOpenResourceFile(&ref, rsrcName.length, rsrcName.unicode, fsRdPerm, &refNum),
              eofErr);
    // The failed open overwrites the 0 with -1, a number no open file has.
    EXPECT_EQ(refNum, -1);

    HFSUniStr255 dataName;
    ASSERT_EQ(FSGetDataForkName(&dataName), noErr);
    // The same call with the data fork's name opens the map that the resource fork could not
    // provide.
    ASSERT_EQ(FSOpenResourceFile(&ref, dataName.length, dataName.unicode, fsRdWrPerm, &refNum),
              noErr);
    ASSERT_GT(refNum, 0);
    EXPECT_EQ(CurResFile(), refNum);
    Str255 s;
    GetIndString(s, 128, 1);
    EXPECT_EQ(kztest::PascalText(s), "Hello");

    Boolean inChain = false;
    short open = 0;
    EXPECT_TRUE(FSpResourceFileAlreadyOpen(&spec, &inChain, &open));
    EXPECT_TRUE(inChain);
    EXPECT_EQ(open, refNum);
    // The same file opened by its POSIX path is the same map.
    EXPECT_EQ(kzplat::OpenResFileAtPath(P("Flat").c_str(), fsRdPerm), refNum);

    // Changes replace the data fork whole, through a new file that takes the old one's place;
    // the references made before still name the file.
    struct stat before {};
    // The state of the file is taken before the change, so that its inode and mode can be compared
    // after the close has written the map.
    ASSERT_EQ(stat(P("Flat").c_str(), &before), 0);
    AddResource(kztest::NewHandleWith("flat"), kTEST, 1, nullptr);
    CloseResFile(refNum);
    ASSERT_EQ(ResError(), noErr);
    struct stat after {};
    ASSERT_EQ(stat(P("Flat").c_str(), &after), 0);
    // A different inode shows that a new file was put in place of the old one. The new file must
    // therefore be given the old one's permissions, and the FSRef made earlier must still lead to
    // it.
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(PathOf(ref), P("Flat"));
    FSCatalogInfo info{};
    EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoDataSizes, &info, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(info.dataLogicalSize, uint64_t(after.st_size));
    // One entry means the file itself and nothing else, neither a temporary file nor a companion.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left";
    EXPECT_FALSE(std::filesystem::exists(P("._Flat")));
    std::vector<uint8_t> flat = ReadFileBytes(P("Flat"));
    kzplat::resfmt::MemoryReader reader(flat.data(), flat.size());
    kzplat::resfmt::Map map;
    ASSERT_EQ(kzplat::resfmt::ReadMap(reader, map), noErr);
    // The count includes the added TEST type, so the types that were there before have survived
    // the rewrite.
    EXPECT_EQ(map.types.size(), 3u);

    // A name that is neither the data fork's nor the resource fork's is a parameter error, and so
    // is having nowhere to put the reference number.
    const UniChar other[] = {'x'};
    EXPECT_EQ(FSOpenResourceFile(&ref, 1, other, fsRdPerm, &refNum), paramErr);
    EXPECT_EQ(FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, nullptr), paramErr);
}

TEST_F(ResourceFiles, AnOpenMapAnswersItsReferenceNumber) {
    WriteFixtureFile("Doc");
    FSSpec spec = Spec("Doc");
    // Both outputs start at values that would be wrong for a closed file; the call must turn
    // inChain to false.
    Boolean inChain = true;
    short open = 7;
    EXPECT_FALSE(FSpResourceFileAlreadyOpen(&spec, &inChain, &open));
    EXPECT_FALSE(inChain);

    short ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GT(ref, 0) << ResError();
    // Opening again hands back the existing reference number whatever permission is asked for, so
    // there are not two maps of one fork to overwrite each other.
    for (SignedByte perm : {fsCurPerm, fsRdPerm, fsRdWrPerm, fsRdWrShPerm}) {
        EXPECT_EQ(FSpOpenResFile(&spec, perm), ref) << int(perm);
        EXPECT_EQ(ResError(), noErr) << int(perm);
    }
    FSRef fref = Ref(P("Doc"));
    HFSUniStr255 rsrcName;
    FSGetResourceForkName(&rsrcName);
    short again = 0;
    EXPECT_EQ(FSOpenResourceFile(&fref, rsrcName.length, rsrcName.unicode, fsCurPerm, &again),
              noErr);
    EXPECT_EQ(again, ref);

    EXPECT_TRUE(FSpResourceFileAlreadyOpen(&spec, &inChain, &open));
    EXPECT_TRUE(inChain);
    EXPECT_EQ(open, ref);
    // Searches run from the current file down to the system file. With the system file current,
    // the map is still open but out of their reach, so the call answers true while inChain turns
    // false.
    UseResFile(kSystemResFile); // the map lies above the current file now
    EXPECT_TRUE(FSpResourceFileAlreadyOpen(&spec, &inChain, &open));
    EXPECT_FALSE(inChain);
    CloseResFile(ref);
    EXPECT_FALSE(FSpResourceFileAlreadyOpen(&spec, &inChain, &open));
}

// The companion has to follow its file through a rename, a move and a move while its map is open;
// left behind, it would cost the file its resources.
TEST_F(ResourceFiles, RenamedAndMovedFilesKeepTheirResources) {
    WriteFixtureFile("Doc");
    std::filesystem::create_directory(P("Sub"));
    FSRef ref = Ref(P("Doc"));
    auto name = U("Renamed");
    FSRef renamed;
    ASSERT_EQ(FSRenameUnicode(&ref, name.size(), name.data(), 0, &renamed), noErr);
    FSRef sub = Ref(P("Sub"));
    FSRef moved;
    ASSERT_EQ(FSMoveObject(&renamed, &sub, &moved), noErr);
    // Neither of the earlier names may keep a companion, or a new file given that name would take
    // over its resources.
    EXPECT_FALSE(std::filesystem::exists(P("._Doc")));
    EXPECT_FALSE(std::filesystem::exists(P("._Renamed")));
    EXPECT_EQ(ReadFileBytes(P("Sub/._Renamed")), FixtureHex(kCompanionFixture));

    FSSpec spec = Spec("Renamed", "Sub");
    short rf = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GT(rf, 0) << ResError();
    ExpectFixtureResources();

    // Moved while open: changes land beside the file where it is now.
    FSRef top = Ref(dir_);
    // The same FSRef goes in and comes out, so it names the new place afterwards. The map stays
    // open across the move.
    ASSERT_EQ(FSMoveObject(&moved, &top, &moved), noErr);
    AddResource(kztest::NewHandleWith("late"), kTEST, 300, nullptr);
    CloseResFile(rf);
    ASSERT_EQ(ResError(), noErr);
    // A save that still used the path from the time of opening would have made a companion here
    // again.
    EXPECT_FALSE(std::filesystem::exists(P("Sub/._Renamed")));
    spec = Spec("Renamed");
    rf = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_GT(rf, 0) << ResError();
    EXPECT_EQ(kztest::HandleBytes(Get1Resource(kTEST, 300)),
              (std::vector<uint8_t>{'l', 'a', 't', 'e'}));
    // The late addition rewrote the fork, so the resources from before the move are checked once
    // more.
    ExpectFixtureResources();
}

TEST_F(ResourceFiles, CopiedForksAndDeletedFiles) {
    WriteFixtureFile("Doc");
    CreateFile("Copy");
    HFSUniStr255 rsrcName;
    FSGetResourceForkName(&rsrcName);
    FSRef from = Ref(P("Doc")), to = Ref(P("Copy"));
    FSIORefNum in = 0, out = 0;
    ASSERT_EQ(FSOpenFork(&from, rsrcName.length, rsrcName.unicode, fsRdPerm, &in), noErr);
    ASSERT_EQ(FSOpenFork(&to, rsrcName.length, rsrcName.unicode, fsRdWrPerm, &out), noErr);
    // The buffer is larger than the fork on purpose: the read stops at the end with eofErr, and
    // the count tells how much arrived. Only those 468 bytes are written on, not the full 1000.
    std::vector<uint8_t> buf(1000);
    ByteCount got = 0;
    EXPECT_EQ(FSReadFork(in, fsFromStart, 0, buf.size(), buf.data(), &got), eofErr);
    EXPECT_EQ(got, 468u);
    ASSERT_EQ(FSWriteFork(out, fsFromStart, 0, got, buf.data(), nullptr), noErr);
    FSCloseFork(in);
    ASSERT_EQ(FSCloseFork(out), noErr);
    FSSpec copy = Spec("Copy");
    short rf = FSpOpenResFile(&copy, fsRdPerm);
    ASSERT_GT(rf, 0) << ResError();
    // The bytes copied through the File Manager's fork calls must form a map that the Resource
    // Manager accepts.
    ExpectFixtureResources();
    CloseResFile(rf);

    FSSpec spec = Spec("Doc");
    rf = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_GT(rf, 0);
    EXPECT_EQ(FSDeleteObject(&from), fBsyErr); // the open map holds the fork
    CloseResFile(rf);
    ASSERT_EQ(FSDeleteObject(&from), noErr);
    // Deleting the file takes its companion along. The new file made under the same name below
    // must start without resources, which the eofErr shows.
    EXPECT_FALSE(std::filesystem::exists(P("._Doc")));
    CreateFile("Doc");
    spec = Spec("Doc");
    EXPECT_EQ(FSpOpenResFile(&spec, fsRdPerm), -1);
    EXPECT_EQ(ResError(), eofErr);
}

TEST_F(ResourceFiles, CreatingOverAnExistingMapIsRefused) {
    WriteFixtureFile("Doc");
    FSSpec spec = Spec("Doc");
    FSpCreateResFile(&spec, kKzMd, kRsrcType, 0);
    EXPECT_EQ(ResError(), dupFNErr);
    // The refusal must come before anything is written: the companion keeps its resources and its
    // Finder information.
    EXPECT_EQ(ReadFileBytes(P("._Doc")), FixtureHex(kCompanionFixture));

    short ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    FSpCreateResFile(&spec, kKzMd, kRsrcType, 0); // open, and so existing
    EXPECT_EQ(ResError(), dupFNErr);
    CloseResFile(ref);

    FSRef dir = Ref(dir_);
    auto name = U("Doc");
    FSRef made{};
    // No fork name is given, which selects the data fork. That fork holds no map, yet the call is
    // refused, because it makes a new file and the name is taken.
    EXPECT_EQ(FSCreateResourceFile(&dir, name.size(), name.data(), 0, nullptr, 0, nullptr, &made,
                                   nullptr),
              dupFNErr);
    // The code is also left in ResError, so callers that check either place see the same answer.
    EXPECT_EQ(ResError(), dupFNErr);
    EXPECT_EQ(ReadFileBytes(P("Doc")), (std::vector<uint8_t>{'d', 'a', 't', 'a'}));
}

TEST_F(ResourceFiles, CreatedMapsGoIntoTheNamedFork) {
    // A file with Finder information but no resource fork gets a map and keeps the rest.
    FSCatalogInfo ci{};
    FInfo fi{};
    fi.fdType = kRsrcType;
    fi.fdCreator = kKzMd;
    // The catalogue record keeps Finder information as raw bytes, so the FInfo is copied in by
    // size.
    std::memcpy(ci.finderInfo, &fi, sizeof fi);
    CreateFile("Plain", kFSCatInfoFinderInfo, &ci);
    FSSpec plain = Spec("Plain");
    // Type and creator are passed as zero; the file exists already, so its own values must stay,
    // as the check below shows.
    FSpCreateResFile(&plain, 0, 0, 0);
    ASSERT_EQ(ResError(), noErr);
    FInfo back{};
    ASSERT_EQ(FSpGetFInfo(&plain, &back), noErr);
    EXPECT_EQ(back.fdType, kRsrcType);
    EXPECT_EQ(back.fdCreator, kKzMd);
    std::vector<uint8_t> bytes = ReadFileBytes(P("._Plain"));
    kzplat::appledouble::Companion c;
    ASSERT_TRUE(kzplat::appledouble::Parse(bytes.data(), bytes.size(), c));
    EXPECT_EQ(c.resourceFork, EmptyMapBytes());

    FSRef dir = Ref(dir_);
    HFSUniStr255 rsrcName;
    FSGetResourceForkName(&rsrcName);
    // A fork name of length 0 with a null pointer means the data fork; the other row passes the
    // resource fork's real name.
    const struct {
        const char* name;
        bool dataFork;
    } cases[] = {{"InData", true}, {"InRsrc", false}};
    for (const auto& k : cases) {
        auto name = U(k.name);
        FSRef made{};
        FSSpec madeSpec{};
        ASSERT_EQ(FSCreateResourceFile(&dir, name.size(), name.data(), 0, nullptr,
                                       k.dataFork ? 0 : rsrcName.length,
                                       k.dataFork ? nullptr : rsrcName.unicode, &made, &madeSpec),
                  noErr)
            << k.name;
        EXPECT_EQ(kztest::PascalText(madeSpec.name), k.name);
        const std::vector<uint8_t> data = ReadFileBytes(P(k.name));
        // The map must be in the chosen fork only: the data file is either exactly the empty map
        // or has no bytes.
        EXPECT_EQ(data, k.dataFork ? EmptyMapBytes() : std::vector<uint8_t>{}) << k.name;
        short ref = 0;
        ASSERT_EQ(FSOpenResourceFile(&made, k.dataFork ? 0 : rsrcName.length,
                                     k.dataFork ? nullptr : rsrcName.unicode, fsRdPerm, &ref),
                  noErr)
            << k.name;
        // An empty map still opens as a resource file; it just has no types.
        EXPECT_EQ(Count1Types(), 0);
        CloseResFile(ref);
    }

    auto name = U("Odd");
    const UniChar odd[] = {'x', 'y'};
    EXPECT_EQ(
        FSCreateResourceFile(&dir, name.size(), name.data(), 0, nullptr, 2, odd, nullptr, nullptr),
        paramErr);
    // The fork name is checked before the file is made, so a refused call leaves no empty file
    // behind.
    EXPECT_FALSE(std::filesystem::exists(P("Odd")));
}

// A map made in a fork of a file that exists: the fork named, the file's Finder information
// kept; a fork that holds something, an unknown fork name or flags are refused and change
// nothing.
TEST_F(ResourceFiles, AMapIsMadeInAForkOfAFileThatExists) {
    HFSUniStr255 rsrcName;
    FSGetResourceForkName(&rsrcName);
    const struct {
        const char* name;
        bool dataFork;
    } cases[] = {{"InData", true}, {"InRsrc", false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        FSSpec spec = Spec(k.name);
        ASSERT_EQ(FSpCreate(&spec, kKzMd, kRsrcType, 0), noErr);
        // FSpCreate has stored the type and creator in the companion. Its bytes are kept here
        // because a map made in the data fork must not touch them; one made in the resource fork
        // has to change them.
        const std::vector<uint8_t> companion = ReadFileBytes(P(std::string("._") + k.name));
        FSRef ref = Ref(P(k.name));
        ASSERT_EQ(FSCreateResourceFork(&ref, k.dataFork ? 0 : rsrcName.length,
                                       k.dataFork ? nullptr : rsrcName.unicode, 0),
                  noErr);
        EXPECT_EQ(ResError(), noErr);
        EXPECT_EQ(ReadFileBytes(P(k.name)),
                  k.dataFork ? EmptyMapBytes() : std::vector<uint8_t>{});
        if (k.dataFork) {
            EXPECT_EQ(ReadFileBytes(P(std::string("._") + k.name)), companion);
        }
        FInfo back{};
        ASSERT_EQ(FSpGetFInfo(&spec, &back), noErr);
        EXPECT_EQ(back.fdType, kRsrcType);
        EXPECT_EQ(back.fdCreator, kKzMd);
        short open = 0;
        ASSERT_EQ(FSOpenResourceFile(&ref, k.dataFork ? 0 : rsrcName.length,
                                     k.dataFork ? nullptr : rsrcName.unicode, fsRdPerm, &open),
                  noErr);
        EXPECT_EQ(Count1Types(), 0);
        CloseResFile(open);
        // The map made above holds no resources, but its bytes fill the fork, so a second call is
        // refused.
        EXPECT_EQ(FSCreateResourceFork(&ref, k.dataFork ? 0 : rsrcName.length,
                                       k.dataFork ? nullptr : rsrcName.unicode, 0),
                  dupFNErr);
    }

    WriteFixtureFile("Doc");
    const std::vector<uint8_t> before = ReadFileBytes(P("Doc"));
    FSRef doc = Ref(P("Doc"));
    const UniChar odd[] = {'x', 'y'};
    // Three refusals, each for its own reason: an unknown fork name, flags other than zero, and a
    // data fork that already holds "data".
    EXPECT_EQ(FSCreateResourceFork(&doc, 2, odd, 0), paramErr);
    EXPECT_EQ(FSCreateResourceFork(&doc, 0, nullptr, 1), paramErr);
    EXPECT_EQ(FSCreateResourceFork(&doc, 0, nullptr, 0), dupFNErr);
    EXPECT_EQ(ReadFileBytes(P("Doc")), before);
}

TEST_F(ResourceFiles, OpenErrorsAndPermissions) {
    WriteFixtureFile("Doc");
    FSSpec missing = Spec("Missing");
    EXPECT_EQ(FSpOpenResFile(&missing, fsRdPerm), -1);
    EXPECT_EQ(ResError(), fnfErr);
    FSSpec spec = Spec("Doc");
    // A permission value outside the known ones is refused as a parameter error, even though the
    // file could be opened.
    EXPECT_EQ(FSpOpenResFile(&spec, 7), -1);
    EXPECT_EQ(ResError(), paramErr);
    EXPECT_EQ(FSpOpenResFile(nullptr, fsRdPerm), -1);
    EXPECT_EQ(ResError(), paramErr);

    // A fork open for writing elsewhere: a write open is refused, the current permission reads.
    FSRef fref = Ref(P("Doc"));
    HFSUniStr255 rsrcName;
    FSGetResourceForkName(&rsrcName);
    FSIORefNum fork = 0;
    // The File Manager now holds the resource fork for writing, so the Resource Manager cannot
    // have write access as well.
    ASSERT_EQ(FSOpenFork(&fref, rsrcName.length, rsrcName.unicode, fsRdWrPerm, &fork), noErr);
    EXPECT_EQ(FSpOpenResFile(&spec, fsRdWrPerm), -1);
    EXPECT_EQ(ResError(), permErr);
    // The current permission asks for whatever can be had: the open succeeds, but only for
    // reading, and so adding a resource fails.
    short ref = FSpOpenResFile(&spec, fsCurPerm);
    ASSERT_GT(ref, 0) << ResError();
    AddResource(kztest::NewHandleWith("x"), kTEST, 1, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
    CloseResFile(ref);
    // The writer is closed first, so that the next cases depend on the file's mode alone.
    FSCloseFork(fork);

    // A read-only file, whoever runs the test.
    ASSERT_EQ(chmod(P("Doc").c_str(), 0444), 0);
    EXPECT_EQ(FSpOpenResFile(&spec, fsRdWrPerm), -1);
    EXPECT_EQ(ResError(), afpAccessDenied);
    // The mode was set on the data file, not on its companion, and still decides what may be done
    // with the resource fork. The map opens for reading and its resources load, but marking one as
    // changed is refused.
    ref = FSpOpenResFile(&spec, fsCurPerm);
    ASSERT_GT(ref, 0) << ResError();
    ExpectFixtureResources();
    Handle list = Get1Resource(kSTRList, 128);
    ChangedResource(list);
    EXPECT_EQ(ResError(), wrPermErr);
    CloseResFile(ref);
    EXPECT_EQ(ReadFileBytes(P("._Doc")), FixtureHex(kCompanionFixture));
}

TEST_F(ResourceFiles, TruncatedCompanionsAreRefused) {
    const std::vector<uint8_t> golden = FixtureHex(kCompanionFixture);
    FSSpec spec = Spec("Doc");
    WriteFileBytes(P("Doc"), {});
    // Cut anywhere, the companion is either no AppleDouble file or its fork runs past its end.
    for (size_t n = 1; n < golden.size(); n += (n < 90 ? 1 : 37)) {
        const std::vector<uint8_t> cut(golden.begin(), golden.begin() + long(n));
        WriteFileBytes(P("._Doc"), cut);
        EXPECT_EQ(FSpOpenResFile(&spec, fsRdWrPerm), -1) << n;
        EXPECT_EQ(ResError(), ioErr) << n;
        // The open asked for write access, so this also shows that a refused companion is not
        // repaired or replaced.
        EXPECT_EQ(ReadFileBytes(P("._Doc")), cut) << n;
    }

    // Each row overwrites a few bytes at one offset. The fork's descriptor starts at 26 + 12 = 38,
    // with its offset at +4 and its length at +8. The fork is 468 bytes, so 0x1D5 = 469 is one too
    // many. In 32 bits 0xFFFFFFF0 + 468 wraps to 452, which would look in range. The last row hits
    // the icon's length, behind the string list's 4 + 13 bytes.
    const struct {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
        OSErr err;
    } cases[] = {
        {"fork entry shorter than its map", 38 + 8, {0x00, 0x00, 0x01, 0x00}, mapReadErr},
        {"fork entry past the end", 38 + 8, {0x00, 0x00, 0x01, 0xD5}, ioErr},
        {"fork offset wraps", 38 + 4, {0xFF, 0xFF, 0xFF, 0xF0}, ioErr},
        {"entry count past the descriptors", 24, {0x00, 0x40}, ioErr},
        {"map length past the fork", kForkEntryOffset + 12, {0x00, 0x00, 0x01, 0x00}, mapReadErr},
        {"data length past the fork",
         kForkEntryOffset + 256 + 17,
         {0x00, 0x00, 0x10, 0x00},
         mapReadErr},
    };
    for (const auto& k : cases) {
        // Each case starts from a fresh copy of the fixture, so one change is tested at a time.
        std::vector<uint8_t> bytes = golden;
        std::copy(k.bytes.begin(), k.bytes.end(), bytes.begin() + long(k.at));
        WriteFileBytes(P("._Doc"), bytes);
        EXPECT_EQ(FSpOpenResFile(&spec, fsRdPerm), -1) << k.what;
        EXPECT_EQ(ResError(), k.err) << k.what;
    }
    // After all the refused opens the system file is still current, so none of them left a map in
    // the chain.
    EXPECT_EQ(CurResFile(), kSystemResFile);
}

// A resource removed and the map written with every allocation and then every file operation
// failing in turn, for a map in a resource fork, one filling a data fork through the File
// Manager and one opened by POSIX path: the stored fork is the old one or the complete new
// one, nothing else is left in the folder, and every run gives back what it took.
TEST(ResourceFileSave, ASaveThatFailsAtAnyStepKeepsTheOldMap) {
    enum class Where { ResourceFork, DataFork, PosixPath };
    const struct {
        Where where;
        const char* name;
    } cases[] = {{Where::ResourceFork, "resource fork"},
                 {Where::DataFork, "data fork"},
                 {Where::PosixPath, "POSIX path"}};
    const std::vector<uint8_t> companion = FixtureHex(kCompanionFixture);
    const std::vector<uint8_t> flat = FixtureHex("platform/resource-map.hex");
    for (const auto& c : cases) {
        for (kzplat::StepKind kind :
             {kzplat::StepKind::Allocation, kzplat::StepKind::FileOperation}) {
            SCOPED_TRACE(c.name);
            kztest::TempFolder folder("kzressave");
            const std::string file = folder.Path("Doc");
            // The bytes that change: the companion for a resource fork, else the file.
            const std::string stored = c.where == Where::ResourceFork ? folder.Path("._Doc") : file;
            const std::vector<uint8_t> old = c.where == Where::ResourceFork ? companion : flat;
            // The stored bytes of the run in which nothing fails. Later runs are compared with
            // them, so that run has to come first.
            std::optional<kztest::Bytes> fresh;
            kztest::FailEachStepSpec spec;
            spec.kind = kind;
            // Puts the old state back before a run, since an earlier one may have saved the new
            // map.
            spec.prepare = [&] {
                kzplat::ResetForTest();
                CurResFile(); // opens the chain and its system file, which stay open
                // For the two data fork cases no companion is written afterwards, so one left from
                // an earlier run has to go here.
                std::filesystem::remove(folder.Path("._Doc"));
                ASSERT_TRUE(kztest::WriteFileBytes(
                    file, c.where == Where::ResourceFork ? kztest::BytesOf("data") : flat));
                if (c.where == Where::ResourceFork) {
                    ASSERT_TRUE(kztest::WriteFileBytes(stored, companion));
                }
            };
            // Opens the map, removes one resource, saves and closes. It answers true only if each
            // step worked, so the verification can tell a reported success from a failure.
            spec.operation = [&] {
                short refNum = -1;
                if (c.where == Where::PosixPath) {
                    refNum = kzplat::OpenResFileAtPath(file.c_str(), fsRdWrPerm);
                } else {
                    FSRef ref{};
                    if (FSPathMakeRef(reinterpret_cast<const uint8_t*>(file.c_str()), &ref,
                                      nullptr) != noErr)
                        return false;
                    HFSUniStr255 fork{};
                    // Left zeroed, the name has length 0 and selects the data fork.
                    if (c.where == Where::ResourceFork) FSGetResourceForkName(&fork);
                    if (FSOpenResourceFile(&ref, fork.length, fork.unicode, fsRdWrPerm, &refNum) !=
                        noErr)
                        return false;
                }
                if (refNum < 0) return false;
                // The map shrinks, so a fork rewritten in place would keep a stale tail.
                Handle h = Get1Resource(kSTRList, 128);
                bool ok = h != nullptr;
                if (ok) {
                    RemoveResource(h);
                    ok = ResError() == noErr;
                    // Once removed, the resource's handle belongs to the caller and must be
                    // disposed of, or the run would not give back its memory. If the removal
                    // failed the map still owns the handle, so it is left alone.
                    if (ok) DisposeHandle(h);
                }
                if (ok) {
                    UpdateResFile(refNum);
                    ok = ResError() == noErr;
                }
                // The file is closed after a failure too, so that the run gives back its reference
                // number. The close can itself write, so its result counts towards success.
                CloseResFile(refNum);
                return ok && ResError() == noErr;
            };
            spec.verify = [&](const kztest::StepRun& run) {
                // Step 0 marks the run without a failure, whose result becomes the new version for
                // the others.
                if (run.failingStep == 0) fresh = kztest::ReadIfPresent(stored);
                ASSERT_TRUE(fresh.has_value());
                EXPECT_TRUE(kztest::FileIsOldOrNew(stored, old, fresh));
                // A run that reports success must have stored the new map. One that reports
                // failure may show either version, because a step can fail after the new one is in
                // place.
                if (run.succeeded) {
                    EXPECT_EQ(kztest::ReadIfPresent(stored), fresh);
                }
                // The map is in the companion here, so the data file must stay as it was at
                // whatever step the save failed.
                if (c.where == Where::ResourceFork) {
                    EXPECT_EQ(kztest::ReadFileBytes(file), kztest::BytesOf("data"));
                }
                for (const std::string& name : folder.Names())
                    EXPECT_TRUE(name == "Doc" || name == "._Doc") << name << " is left";
            };
            // At least one step must have been made to fail, or the runs would have proved
            // nothing.
            EXPECT_GT(kztest::FailEachStep(spec), 0);
            // If the save changed nothing, the check for old or new bytes would pass whatever
            // happened.
            EXPECT_NE(*fresh, old);
        }
    }
}

} // namespace
