// The BLOB commands that reach the dialogs: hierarchical lists stored in BLOBs and rebuilt from
// them (in both byte orders), whole document forks moved into BLOBs and back, and the long-name
// file operations under them.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/Test.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <functional>
#include <string>
#include <vector>

#include "BlobCommandsSupport.h"
#include "FailEachStep.h"
#include "HierListTestSupport.h"
#include "StorageTestSupport.h"
#include "TempFolder.h"
#include "commands/BlobBytes.h"
#include "commands/BlobRecords.h"
#include "commands/DocumentBlobs.h"
#include "dbfiles/DatabasePaths.h"
#include "dialogs/CommandDialogServices.h"
#include "dialogs/HierLists.h"
#include "dialogs/LongFileNames.h"
#include "storage/DataFile.h"

namespace {

using kztest::Bytes;
using kztest::Hex;
using kztest::ShownAlert;

// ListRecord(false) spells out little-endian bytes and is compared with what the command writes in
// the host's own order, so on a big-endian host the expected bytes would be wrong.
static_assert(std::endian::native == std::endian::little, "the fixtures are this host's");

constexpr OSType kTestCreator = 0x74657374; // 'test'
constexpr OSType kTextType = 0x54455854;    // 'TEXT'

// The alerts recorded, everything else the dialogs' own.
class AlertsOverDialogs final : public kztest::RecordedAlerts {
public:
    // The list and file calls are forwarded to DialogsForCommands(), so these tests run the real
    // list reading and writing while alerts end up in the inherited record.
    bool IsListReference(int32_t list) override {
        return DialogsForCommands().IsListReference(list);
    }
    OSErr WriteListRecord(int32_t list, ValueStream* stream) override {
        return DialogsForCommands().WriteListRecord(list, stream);
    }
    OSErr ReadListRecord(ValueStream* stream, int32_t* list) override {
        return DialogsForCommands().ReadListRecord(stream, list);
    }
    OSErr MakeFSSpecFromLongName(int16_t volume, int32_t folder, ConstStr255Param path,
                                 FSSpec* spec) override {
        return DialogsForCommands().MakeFSSpecFromLongName(volume, folder, path, spec);
    }
    OSErr CreateFileWithLongName(int16_t volume, int32_t folder, ConstStr255Param path,
                                 bool replace, OSType type, OSType creator, FSSpec* spec) override {
        return DialogsForCommands().CreateFileWithLongName(volume, folder, path, replace, type,
                                                           creator, spec);
    }
};

class BlobListsAndDocumentsTest : public kztest::BlobCommandsTest {
protected:
    // The services replaced here are kept in fDialogsBefore. fShown is a member, so it must be
    // taken out of service before the fixture is destroyed.
    void InstallDialogs() override { fDialogsBefore = SetCommandDialogs(&fShown); }
    AlertsOverDialogs fShown;
};

// --- lists ---

// A list of two items, the first with a long text and a child, the second with a sublist text
// of 40 characters; expand icon 4000, row height 21, editable.
HListRef MakeList() {
    HListRef list = HListInit(false, 255);
    // The same last item is handed to both top-level appends, which is how the 40-character item
    // gets linked after the parent instead of starting a new chain.
    HListItemHandle last = nullptr;
    HListItemHandle parent = kztest::Append(list, "parent", 7, &list->firstItem, &last);
    (*parent)->picture = 12;
    // The child chain has its own first and last pointers and is hooked to the parent by hand
    // afterwards; appending it through the list's firstItem would put it at the top level.
    HListItemHandle childFirst = nullptr, childLast = nullptr;
    kztest::Append(list, "child", 8, &childFirst, &childLast);
    (*parent)->firstChild = childFirst;
    kztest::Append(list, std::string(40, 'L').c_str(), 9, &list->firstItem, &last);
    // The appends kept the end of the top level in a local variable, so the list's own lastItem
    // has to be set from it.
    list->lastItem = last;
    list->disclosurePicture = 4000;
    list->minLineHeight = 21;
    list->editable = 1;
    return list;
}

// Flattens a list to one line per item: depth in spaces, text, reference and picture. MakeList
// gives "parent/7/12", " child/8/0" and the forty L's with "/9/0", so two lists can be compared
// without their pointers.
std::vector<std::string> Tree(HListRef list) {
    std::vector<std::string> out;
    // A std::function, since the lambda calls itself by name to go down a level.
    std::function<void(HListItemHandle, int)> walk = [&](HListItemHandle h, int depth) {
        for (; h; h = (*h)->next) {
            out.push_back(std::string(size_t(depth), ' ') + kztest::TextOf(h) + "/" +
                          std::to_string((*h)->reference) + "/" + std::to_string((*h)->picture));
            walk(HListChildrenOf(h), depth + 1);
        }
    };
    walk(list->firstItem, 0);
    return out;
}

// The record of MakeList's list as this host writes it, or as a big-endian writer does.
Bytes ListRecord(bool bigEndian) {
    // The two writers are the only place where byte order matters; single bytes and texts come out
    // the same for both orders.
    auto w16 = [&](Bytes& b, uint16_t v) {
        if (bigEndian)
            b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)});
        else
            b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)});
    };
    auto w32 = [&](Bytes& b, uint32_t v) {
        if (bigEndian)
            b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
        else
            b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    };
    // Writes a marker word of 1 and then a record of 50 bytes: 4 picture, 4 reference, 2 flags, 36
    // text field, 2 flags and 2 of padding. A long text follows the record.
    auto item = [&](Bytes& b, uint32_t picture, uint32_t reference, const std::string& text,
                    bool children) {
        w16(b, 1);
        w32(b, picture);
        w32(b, reference);
        b.push_back(0); // style
        b.push_back(0); // editable
        // The fixed text field holds a length byte and at most 31 characters. A longer text leaves
        // it all zero and is announced by the flag after the children flag.
        Bytes field(36, 0);
        const bool longText = text.size() > 31;
        if (!longText) {
            field[0] = uint8_t(text.size());
            std::copy(text.begin(), text.end(), field.begin() + 1);
        }
        b.insert(b.end(), field.begin(), field.end());
        b.push_back(children ? 1 : 0);
        b.push_back(longText ? 1 : 0);
        b.insert(b.end(), {0, 0});
        if (longText) {
            // The long text is one length byte and the characters, so the 40-character item takes
            // 2 + 50 + 41 = 93 bytes.
            b.push_back(uint8_t(text.size()));
            b.insert(b.end(), text.begin(), text.end());
        }
    };
    // The tag is the same four bytes in reverse for the other order, which lets a reader tell the
    // writer's byte order before it reads any number.
    Bytes b = bigEndian ? Hex("42 4C 4C 53") : Hex("53 4C 4C 42");
    // After the tag come 32 zero bytes, the picture (4), two single bytes, the row height (2) and
    // a last long (4): 44 bytes in all. The swap template test relies on this size.
    Bytes header(32, 0);
    b.insert(b.end(), header.begin(), header.end());
    w32(b, 4000);
    b.push_back(255);
    b.push_back(1);
    w16(b, 21);
    w32(b, 0);
    item(b, 12, 7, "parent", true);
    item(b, 0, 8, "child", false);
    // A zero word ends a level. This one closes the parent's children, so the next item is again a
    // top-level one; the word after that item closes the top level.
    w16(b, 0);
    item(b, 0, 9, std::string(40, 'L'), false);
    w16(b, 0);
    return b;
}

TEST_F(BlobListsAndDocumentsTest, AListGoesIntoABlobAndComesBackWhole) {
    HListRef list = MakeList();
    SetEmptyBlob("b");
    Run(kListToBlob, {Long(HListReference(list)), Var("b")});
    EXPECT_EQ(OK(), 1);
    // Compared as hex text so that a mismatch prints readable bytes.
    EXPECT_EQ(kztest::ToHex(BlobOf("b")), kztest::ToHex(ListRecord(false)));
    SetLong("at", 0);
    const ValueCell made = Run(kBlobToList, {Var("b"), Var("at")}, ValueKind::kLongint);
    EXPECT_EQ(OK(), 1);
    // The offset variable is moved past what was read: 48 bytes of tag and header, 52 for each
    // short item, 93 for the long one and two closing words give 249.
    EXPECT_EQ(LongOf("at"), static_cast<int32_t>(ListRecord(false).size()));
    HListRef copy = HListFromReference(made.uValue.fLongint);
    ASSERT_NE(copy, nullptr);
    // The tree comparison covers texts, references, pictures and nesting; the list's own
    // properties are not in it and are checked one by one below.
    EXPECT_EQ(Tree(copy), Tree(list));
    EXPECT_EQ(copy->disclosurePicture, 4000);
    EXPECT_EQ(copy->minLineHeight, 21);
    EXPECT_EQ(copy->editable, 1);
    // MakeList does not assign keepSublists itself, so this is a property of a list made from a
    // BLOB rather than one copied from the fixture's assignments.
    EXPECT_EQ(copy->keepSublists, 1);
    HListDispose(copy);
    HListDispose(list);
}

TEST_F(BlobListsAndDocumentsTest, ListRecordsOfEitherOrderAreRead) {
    HListRef list = MakeList();
    // The expected tree is taken before the list is disposed of, so the loop compares against text
    // alone and no live list is needed.
    const std::vector<std::string> tree = Tree(list);
    HListDispose(list);
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian);
        SetBlob("b", ListRecord(bigEndian));
        const ValueCell made = Run(kBlobToList, {Var("b")}, ValueKind::kLongint);
        EXPECT_EQ(OK(), 1);
        HListRef copy = HListFromReference(made.uValue.fLongint);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(Tree(copy), tree);
        EXPECT_EQ(copy->minLineHeight, 21);
        HListDispose(copy);
    }
    // Cut short, another tag, a negative offset: 0 and no list.
    Bytes cut = ListRecord(false);
    // Three bytes remove the closing word of the top level and the last character of the long
    // text, so the record ends inside an item.
    cut.resize(cut.size() - 3);
    for (const Bytes& bytes : {cut, Hex("52 56 4C 42 00 00")}) {
        SetBlob("b", bytes);
        EXPECT_EQ(+Run(kBlobToList, {Var("b")}, ValueKind::kLongint).uValue.fLongint, 0);
        EXPECT_EQ(OK(), 0);
    }
    SetLong("at", -1);
    EXPECT_EQ(+Run(kBlobToList, {Var("b"), Var("at")}, ValueKind::kLongint).uValue.fLongint, 0);
    // These failures are told through OK and the returned 0 only; no alert is shown for them.
    EXPECT_TRUE(fShown.shown.empty());
}

TEST_F(BlobListsAndDocumentsTest, TheSwapTemplatesOfTheListHeaderAndItemMatchTheirLayout) {
    // The templates have to be loaded before they can be looked up by number, and are disposed of
    // at the end so that they do not stay for other tests.
    ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates());
    Bytes mine = ListRecord(false);
    const Bytes other = ListRecord(true);
    // The header after the tag, then the first item's record after its marker word.
    const struct {
        int32_t number;
        size_t at;
        int32_t size;
    } rows[] = {{131, 4, 44}, {130, 4 + 44 + 2, 50}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.number);
        ASSERT_TRUE(IsSwapTemplateDefined(r.number));
        int32_t walked = 0;
        // The record is swapped in place in the little-endian copy. The number of bytes walked
        // must equal the record's size, or the template and the written layout have drifted apart.
        ASSERT_EQ(SwapRecordToFile(r.number, mine.data() + r.at, 1, &walked, r.size), noErr);
        EXPECT_EQ(walked, r.size);
        // Only the swapped range is compared; the tag, markers and later items of this copy are
        // still in little-endian order.
        EXPECT_EQ(Bytes(mine.begin() + long(r.at), mine.begin() + long(r.at) + r.size),
                  Bytes(other.begin() + long(r.at), other.begin() + long(r.at) + r.size));
    }
    DisposeSwapTemplates();
}

TEST_F(BlobListsAndDocumentsTest, AnUnknownListWritesNothing) {
    SetBlob("b", Hex("01"));
    Run(kListToBlob, {Long(12345), Var("b")});
    // The list is looked up before the BLOB is changed as far as a caller can tell: the old byte
    // is still there after the refusal.
    EXPECT_EQ(OK(), 0);
    EXPECT_EQ(BlobOf("b"), Hex("01"));
}

TEST_F(BlobListsAndDocumentsTest, AListWriteFailingAtEachAllocationLeavesTheBlobAsItWas) {
    HListRef list = MakeList();
    const Bytes start = Hex("AA BB");
    kztest::FailEachStepSpec spec;
    // The variable is deleted and made anew before each attempt, so every run starts from the same
    // two bytes whatever the run before left behind.
    spec.prepare = [&] {
        DeleteVariable(Table(), kztest::PStr("b"));
        SetBlob("b", start);
    };
    spec.operation = [&] {
        // With the star the record is added after the bytes already there, hence the expected size
        // of 2 + 249 = 251 on success.
        Run(kListToBlob, {Long(HListReference(list)), Var("b"), Star()});
        const bool ok = OK() == 1;
        const Bytes after = BlobOf("b");
        if (!ok) {
            // A failed run must leave exactly the starting bytes, with no part of the record
            // added.
            EXPECT_EQ(after, start);
            return false;
        }
        EXPECT_EQ(after.size(), start.size() + ListRecord(false).size());
        SetHandleSize(Get("b").uValue.fBlob.fHandle, static_cast<Size>(start.size()));
        return true;
    };
    // At least one step must really have been made to fail; otherwise the check on failed runs
    // would never have been reached.
    EXPECT_GT(kztest::FailEachStep(spec), 0);
    HListDispose(list);
}

// --- documents ---

class BlobDocumentsTest : public BlobListsAndDocumentsTest {
protected:
    void* Document(const std::string& name) { return Text(fFolder.Colon(name)); }
    // Returns nothing because the ASSERT macros used here need a function returning void. The
    // document must already exist, as the spec is required to resolve without error.
    void WriteFork(const std::string& name, bool resource, const Bytes& bytes) {
        FSSpec spec;
        ASSERT_EQ(DocumentSpec(name, &spec), noErr);
        int16_t ref = 0;
        ASSERT_EQ(resource ? FSpOpenRF(&spec, fsRdWrPerm, &ref)
                           : FSpOpenDF(&spec, fsRdWrPerm, &ref),
                  noErr);
        int32_t count = static_cast<int32_t>(bytes.size());
        // The fork is emptied first, so writing fewer bytes than it held leaves no old tail
        // behind.
        ASSERT_EQ(SetEOF(ref, 0), noErr);
        if (count) {
            ASSERT_EQ(FSWrite(ref, &count, bytes.data()), noErr);
        }
        FSClose(ref);
    }
    // Gives no bytes for a missing file, for a fork that cannot be opened and for an empty fork
    // alike. A test that must tell these apart also asks Exists.
    Bytes ReadFork(const std::string& name, bool resource) {
        FSSpec spec;
        if (DocumentSpec(name, &spec) != noErr) return {};
        int16_t ref = 0;
        if ((resource ? FSpOpenRF(&spec, fsRdPerm, &ref) : FSpOpenDF(&spec, fsRdPerm, &ref)) !=
            noErr)
            return {};
        int32_t size = 0;
        GetEOF(ref, &size);
        Bytes out(static_cast<size_t>(size));
        int32_t count = size;
        if (size) FSRead(ref, &count, out.data());
        FSClose(ref);
        return out;
    }
    // A path in an existing folder that names no file gives fnfErr, which Exists takes as "not
    // there" and Create requires.
    OSErr DocumentSpec(const std::string& name, FSSpec* spec) {
        return MakeFSSpecFromPath(fFolder.Colon(name), spec, false);
    }
    bool Exists(const std::string& name) {
        FSSpec spec;
        return DocumentSpec(name, &spec) == noErr;
    }
    void Create(const std::string& name) {
        FSSpec spec;
        // The file must not exist yet. The spec is used for the creation in spite of fnfErr, since
        // it already names the place of the new file.
        ASSERT_EQ(DocumentSpec(name, &spec), fnfErr);
        ASSERT_EQ(FSpCreate(&spec, kTestCreator, kTextType, 0), noErr);
    }
    kztest::TempFolder fFolder;
};

TEST_F(BlobDocumentsTest, BothForksAreCopiedByteForByte) {
    Create("source");
    const Bytes data = Hex("00 01 02 FF 7F 80"), resource = Hex("10 20 30");
    WriteFork("source", false, data);
    WriteFork("source", true, resource);
    SetEmptyBlob("d");
    SetEmptyBlob("r");
    Run(kDocumentToBlob, {Document("source"), Var("d")});
    EXPECT_EQ(OK(), 1);
    // The star chooses the resource fork; without it the data fork is copied.
    Run(kDocumentToBlob, {Document("source"), Var("r"), Star()});
    EXPECT_EQ(OK(), 1);
    EXPECT_EQ(BlobOf("d"), data);
    EXPECT_EQ(BlobOf("r"), resource);
    Run(kBlobToDocument, {Document("copy"), Var("d")});
    EXPECT_EQ(OK(), 1);
    // The second write goes to a document that now exists. Both forks are read only afterwards,
    // which shows that writing one leaves the other alone.
    Run(kBlobToDocument, {Document("copy"), Var("r"), Star()});
    EXPECT_EQ(OK(), 1);
    EXPECT_EQ(ReadFork("copy", false), data);
    EXPECT_EQ(ReadFork("copy", true), resource);
    FSSpec spec;
    FInfo info;
    ASSERT_EQ(DocumentSpec("copy", &spec), noErr);
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    // The document was made by the command itself, so its type is the command's and not the
    // kTextType that Create gives the source.
    EXPECT_EQ(info.fdType, kBlobDocumentType);
    EXPECT_TRUE(fShown.shown.empty());
    // A BLOB without a handle makes an empty fork.
    SetEmptyBlob("e");
    Run(kBlobToDocument, {Document("empty"), Var("e")});
    EXPECT_EQ(OK(), 1);
    // Needed beside the fork check, because ReadFork also returns no bytes when there is no file.
    EXPECT_TRUE(Exists("empty"));
    EXPECT_EQ(ReadFork("empty", false), Bytes{});
}

TEST_F(BlobDocumentsTest, AReadOnlyDocumentIsReadAndAMissingOneShowsAlert75) {
    Create("locked");
    WriteFork("locked", false, Hex("05 06"));
    // The write permission is taken away only after the contents are written, since WriteFork
    // opens the file for reading and writing.
    ASSERT_EQ(chmod(fFolder.Path("locked").c_str(), 0444), 0);
    SetBlob("b", Hex("01"));
    Run(kDocumentToBlob, {Document("locked"), Var("b")});
    EXPECT_EQ(OK(), 1);
    EXPECT_EQ(BlobOf("b"), Hex("05 06"));
    Run(kDocumentToBlob, {Document("missing"), Var("b")});
    EXPECT_EQ(OK(), 0);
    // The failed read keeps what the BLOB got from the locked document; the target is not emptied
    // first.
    EXPECT_EQ(BlobOf("b"), Hex("05 06"));
    EXPECT_EQ(fShown.shown, (std::vector<ShownAlert>{{kDocumentToBlobAlert, fnfErr}}));
    fShown.shown.clear();
    Run(kDocumentToBlob, {Text(""), Var("b")});
    EXPECT_EQ(fShown.shown, (std::vector<ShownAlert>{{kDocumentToBlobAlert, fnfErr}}));
}

TEST_F(BlobDocumentsTest, AForkLongerThanABlobHoldsIsRefusedNotCut) {
    Create("huge");
    // A sparse data fork of 3 GiB.
    ASSERT_EQ(truncate(fFolder.Path("huge").c_str(), 3LL << 30), 0);
    SetBlob("b", Hex("01"));
    // 3 GiB is 3221225472 bytes, more than the 2147483647 a signed 32-bit length can express. The
    // command must answer with an error and not load a part of the fork.
    Run(kDocumentToBlob, {Document("huge"), Var("b")});
    EXPECT_EQ(OK(), 0);
    EXPECT_EQ(BlobOf("b"), Hex("01"));
    EXPECT_EQ(fShown.shown, (std::vector<ShownAlert>{{kDocumentToBlobAlert, memFullErr}}));
}

TEST_F(BlobDocumentsTest, AFailedWriteRemovesOnlyADocumentItMade) {
    Create("old");
    WriteFork("old", false, Hex("01 02"));
    WriteFork("old", true, Hex("0A 0B 0C"));
    // 5000 bytes are well past the 100 at which the injected fault begins, so the write cannot
    // complete.
    SetBlob("b", Bytes(5000, 0x55));
    // The fault stays until it is reset and so hits both commands below. It must be cleared before
    // the test ends, or later file writes would fail too.
    kzplat::InjectFileFault(kzplat::FileFault::DiskFullPast, 100, kzplat::kFileFaultUntilReset);
    Run(kBlobToDocument, {Document("old"), Var("b")});
    EXPECT_EQ(OK(), 0);
    EXPECT_TRUE(Exists("old"));
    // The document was there before the command, so it is kept along with its other fork. Its data
    // fork is not checked here.
    EXPECT_EQ(ReadFork("old", true), Hex("0A 0B 0C"));
    Run(kBlobToDocument, {Document("new"), Var("b")});
    EXPECT_EQ(OK(), 0);
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    // This document was created by the failed command, so it must be gone again.
    EXPECT_FALSE(Exists("new"));
    // One alert for each of the two failed commands.
    ASSERT_EQ(fShown.shown.size(), 2u);
    EXPECT_EQ(fShown.shown[0].item, kBlobToDocumentAlert);
    EXPECT_EQ(fShown.shown[0].error, dskFulErr);
}

// --- long names ---

TEST(LongFileNamesTest, APathSplitsAtItsLastColon) {
    // The folder part keeps its closing colon, as in "Disk:a:" and "b" for "Disk:a:b". Without a
    // colon the folder part is empty, and after a final colon the name is.
    const struct {
        const char* path;
        const char* folder;
        const char* name;
    } rows[] = {
        {"name", "", "name"},
        {"Disk:a:b", "Disk:a:", "b"},
        {":b", ":", "b"},
        {"Disk:", "Disk:", ""},
    };
    for (const auto& r : rows) {
        Str255 folder, name;
        SplitLongPath(kztest::PStr(r.path), folder, name);
        // Pascal strings carry their length in the first byte and have no terminator, so the text
        // is taken from byte 1 with that count.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(folder + 1), folder[0]), r.folder);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), r.name);
    }
}

TEST_F(BlobDocumentsTest, CreatingWithALongNameTakesOrReplacesAnExistingFile) {
    FSSpec folderSpec;
    // The final colon is dropped so that the path names the folder itself, whose reference is
    // wanted next.
    ASSERT_EQ(MakeFSSpecFromPath(fFolder.Colon().substr(0, fFolder.Colon().size() - 1), &folderSpec,
                                 false),
              noErr);
    FSRef folderRef;
    ASSERT_EQ(FSpMakeFSRef(&folderSpec, &folderRef), noErr);
    // The long-name calls take a folder as volume and node number, so both are fetched from its
    // catalog entry.
    FSCatalogInfo info;
    ASSERT_EQ(FSGetCatalogInfo(&folderRef, kFSCatInfoVolume | kFSCatInfoNodeID, &info, nullptr,
                               nullptr, nullptr),
              noErr);
    // 100 characters do not fit the name field of an FSSpec, which holds 63 at most, so the spec
    // returned cannot simply carry the name as given.
    const std::string longName(100, 'n');
    FSSpec spec;
    ASSERT_EQ(CreateFileWithLongName(info.volume, int32_t(info.nodeID), kztest::PStr(longName),
                                     false, kBlobDocumentType, kDatabaseCreator, &spec),
              noErr);
    WriteFork(longName, false, Hex("01 02"));
    // The same call a second time without replace is refused, and the contents written in between
    // are still there.
    EXPECT_EQ(CreateFileWithLongName(info.volume, int32_t(info.nodeID), kztest::PStr(longName),
                                     false, kBlobDocumentType, kDatabaseCreator, &spec),
              dupFNErr);
    EXPECT_EQ(ReadFork(longName, false), Hex("01 02"));
    EXPECT_EQ(CreateFileWithLongName(info.volume, int32_t(info.nodeID), kztest::PStr(longName),
                                     true, kBlobDocumentType, kDatabaseCreator, &spec),
              noErr);
    // Replacing leaves an empty data fork under the same name: the two bytes written before are
    // gone.
    EXPECT_EQ(ReadFork(longName, false), Bytes{});
    FSSpec again;
    EXPECT_EQ(
        MakeFSSpecFromLongName(info.volume, int32_t(info.nodeID), kztest::PStr(longName), &again),
        noErr);
    // The folder part of the path does not exist, so there is no place to look for the file.
    EXPECT_EQ(MakeFSSpecFromLongName(info.volume, int32_t(info.nodeID), kztest::PStr("nofolder:x"),
                                     &again),
              fnfErr);
    // 80 characters are again beyond the FSSpec name field, this time for a folder.
    EXPECT_EQ(CreateFolderWithLongName(info.volume, int32_t(info.nodeID),
                                       kztest::PStr(std::string(80, 'f'))),
              noErr);
}

} // namespace
