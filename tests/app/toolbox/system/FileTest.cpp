/*
 * Drives a file object against real files and compares the codes it returns, the state it reports
 * and the bytes left on disk. The fixture tests name an item by colon path for the object and by
 * POSIX path for the checks, so each view confirms the other. Many tests walk a table of cases,
 * and in the rename and copy tables a row relies on what earlier rows left in the folder, so their
 * order matters. The error map test needs no folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include "ToolboxFiles.h"
#include "toolbox/system/VFile.h"
#include "toolbox/system/VFileStream.h"
#include "toolbox/system/VFolder.h"

namespace {

using kztest::Ascii;
using kztest::FileTestFolder;
using kztest::Text;

using FileTest = FileTestFolder;

std::string Detail(const VFileError* e) {
    return e ? Ascii(e->GetDetail()) : "<none>";
}

// Each error goes through the map twice, with a stack and with nullptr, because the answered code
// must not depend on whether a record is kept. An error without a code of its own, such as -36,
// answers -1 and is still recorded.
TEST(FileErrorMap, CodesAndRecords) {
    struct Case {
        OSErr err;
        int32_t code;
    } cases[] = {{0, 0},       {-34, 203}, {-39, 200},  {-43, 208},  {-45, 204},
                 {-46, 204},   {-54, 202}, {-108, 100}, {-128, 218}, {-1401, 208},
                 {-5000, 204}, {-44, -1},  {-36, -1},   {7, -1}};
    for (const Case& c : cases) {
        VFileErrorStack stack;
        EXPECT_EQ(MapOSErrToFileError(c.err, &stack), c.code) << c.err;
        EXPECT_EQ(MapOSErrToFileError(c.err, nullptr), c.code) << c.err;
        if (c.err == 0) {
            EXPECT_EQ(stack.GetCount(), 0);
            continue;
        }
        // Fatal, because the lines below dereference record 1, the first one: the stack counts
        // from 1.
        ASSERT_EQ(stack.GetCount(), 1) << c.err;
        EXPECT_EQ(stack.GetAt(1)->GetSystemError(), c.err);
        EXPECT_EQ(stack.GetAt(1)->GetCode(), c.code);
        EXPECT_EQ(Detail(stack.GetAt(1)), "OSErr =" + std::to_string(c.err));
    }
}

// Mode 0444 has to bind the user running the test; root would be allowed to open the file for
// writing.
TEST_F(FileTest, ReadOnlyFileOpensForReadingAfterThreeRefusals) {
    WriteBytes("ro", "0123456789", 0444);
    VFile file(Colon("ro"), 0x54455854, 0x74747874, 0);
    EXPECT_EQ(file.GetState(), kPathExists);
    // Open answers 0 although three refused attempts stay on the error stack, so a caller must
    // judge by the returned code and not by an empty stack.
    ASSERT_EQ(file.Open(kPermissionAny, false), 0);
    EXPECT_EQ(file.GetState(), 4);
    VFileErrorStack& errors = file.GetErrors();
    ASSERT_EQ(errors.GetCount(), 3);
    for (int32_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(errors.GetAt(i)->GetSystemError(), afpAccessDenied);
        EXPECT_EQ(errors.GetAt(i)->GetCode(), kErrLockedOrDenied);
        EXPECT_EQ(Detail(errors.GetAt(i)), "OSErr =-5000");
    }
    EXPECT_EQ(file.Write("x", 1), kErrNotWritable);
    EXPECT_EQ(file.SetSize(0), kErrNotWritable);
    // An open file refuses a second Open with kErrBusy and stays open in the same state.
    EXPECT_EQ(file.Open(kPermissionRead, false), kErrBusy);
    EXPECT_EQ(file.GetState(), 4);
    char buffer[100];
    int32_t count = 100;
    // The count goes in as the bytes wanted and comes out as the bytes read. Of 100 asked for, the
    // 10 that exist are delivered along with kErrEndOfFile, so that code does not mean the buffer
    // is empty.
    EXPECT_EQ(file.ReadAt(buffer, &count, 0), kErrEndOfFile);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(file.Close(true), 0);
    // On a file already closed the argument decides the answer: false gives 0, true gives
    // kErrNotOpen.
    EXPECT_EQ(file.Close(false), 0);
    EXPECT_EQ(file.Close(true), kErrNotOpen);
    EXPECT_EQ(file.Read(buffer, &count), kErrNotOpen);

    // Asked for writing only, the one refusal is the answer.
    EXPECT_EQ(file.Open(kPermissionWrite, false), kErrLockedOrDenied);
    // The refused Open puts the state back to kPathExists, which lets the next call fail for its
    // permission value rather than with kErrBusy.
    EXPECT_EQ(file.GetState(), kPathExists);
    EXPECT_EQ(file.Open(9, false), kErrBadPermission);
}

TEST_F(FileTest, ReadsNearTheEndAnswerEndOfFile) {
    std::string bytes(50, 'a');
    WriteBytes("f", bytes);
    VFile file(Colon("f"), 0x54455854, 0, 0);
    ASSERT_EQ(file.Open(kPermissionRead, false), 0);
    char buffer[100];
    int32_t count = 100;
    // Bytes 40 to 49 are all that is left of 50, so a request for 100 comes back with a count of
    // 10.
    EXPECT_EQ(file.ReadAt(buffer, &count, 40), kErrEndOfFile);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(file.GetSize(kSizeDataFork), 50);
    file.Close(true);
}

TEST_F(FileTest, CreateTable) {
    // Crosses an existing target with the replace flag. Only an existing file without replace is
    // refused, and it must keep its old content.
    struct Case {
        bool existing;
        bool replace;
        int32_t code;
        int32_t state;
        std::string content;
    } cases[] = {
        {false, false, 0, 6, ""},
        {false, true, 0, 6, ""},
        {true, false, kErrAlreadyExists, kPathExists, "old"},
        {true, true, 0, 6, ""},
    };
    // A file name per row keeps the rows independent and lets the listing at the end be compared
    // exactly.
    int n = 0;
    for (const Case& c : cases) {
        std::string name = "c" + std::to_string(n++);
        if (c.existing) WriteBytes(name, "old");
        VFile file(Colon(name), 0x54455854, 0x74747874, 0);
        EXPECT_EQ(file.Create(c.replace), c.code) << name;
        EXPECT_EQ(file.GetState(), c.state) << name;
        // State 6 is what a successful Create leaves: the file is already open and takes a Write
        // with no Open in between.
        if (file.GetState() == 6) {
            EXPECT_EQ(file.Write("new", 3), 0);
            // Even with replace set, Create refuses while this object holds the file open, and the
            // "new" just written survives.
            EXPECT_EQ(file.Create(true), kErrAlreadyExists);
            EXPECT_EQ(file.Close(true), 0);
            EXPECT_EQ(ReadBytes(name), "new") << name;
        } else {
            EXPECT_EQ(ReadBytes(name), c.content) << name;
        }
    }
    // No temporary sibling is left behind.
    EXPECT_EQ(Listing(), "c0,c1,c2,c3");
}

TEST_F(FileTest, FailedReplacementKeepsTheOldFile) {
    WriteBytes("keep", "precious");
    VFile file(Colon("keep"), 0x54455854, 0, 0);
    ASSERT_TRUE(file.Exists());
    // Without write permission on the folder no entry can be added, renamed or removed, though the
    // file's own mode would still allow writing to it.
    ASSERT_EQ(chmod(fDir.c_str(), 0555), 0);
    int32_t code = file.Create(true);
    // Restored before the first check, so the folder is usable again whatever the checks find.
    chmod(fDir.c_str(), 0755);
    EXPECT_NE(code, 0);
    EXPECT_NE(file.GetState(), 6);
    EXPECT_EQ(ReadBytes("keep"), "precious");
    EXPECT_EQ(Listing(), "keep");
    EXPECT_GE(file.GetErrors().GetCount(), 1);
}

TEST_F(FileTest, RenameTable) {
    WriteBytes("taken", "t");
    struct Case {
        std::string name;
        int32_t code;
        std::string listing; // after the rename, besides "taken"
    } cases[] = {
        {"a:b", kErrBadNewName, "f"},
        {".", kErrBadNewName, "f"},
        {"..", kErrBadNewName, "f"},
        {"", kErrBadNewName, "f"},
        {"taken", kErrSystem, "f"},
        {"g", 0, "g"},
        {"x/y", 0, "x:y"},
    };
    // A refused row leaves "f" behind and the next row overwrites it. A successful row unlinks its
    // new name, so the folder holds "taken" and one other file at each check.
    for (const Case& c : cases) {
        WriteBytes("f", "body");
        VFile file(Colon("f"), 0x54455854, 0, 0);
        EXPECT_EQ(file.Rename(Text(c.name)), c.code) << c.name;
        // The listing is sorted, so the expected text depends on which name comes first: "f" gives
        // "f,taken", while "x:y" gives "taken,x:y".
        EXPECT_EQ(Listing(), c.listing < "taken" ? c.listing + ",taken" : "taken," + c.listing)
            << c.name;
        VText path;
        file.GetFullPath(path);
        // The object's path follows a successful rename and keeps "f" after a refusal. A slash in
        // a name stays a slash in the colon path but is a colon on disk, so "x/y" is stored as
        // "x:y".
        std::string expected = c.code == 0 ? (c.name == "x/y" ? "x/y" : c.name) : "f";
        EXPECT_EQ(Ascii(path), fColon + expected) << c.name;
        EXPECT_EQ(ReadBytes(c.listing), "body") << c.name;
        if (c.code == 0) unlink(Posix(c.listing).c_str());
    }
    VFile missing(Colon("nothing"), 0x54455854, 0, 0);
    EXPECT_EQ(missing.Rename(Text("n2")), kErrNotFound);
    VFile open(Colon("taken"), 0x54455854, 0, 0);
    ASSERT_EQ(open.Open(kPermissionRead, false), 0);
    // Being open for reading is enough to block both rename and delete.
    EXPECT_EQ(open.Rename(Text("n3")), kErrBusy);
    EXPECT_EQ(open.Delete(), kErrBusy);
    open.Close(true);
}

TEST_F(FileTest, DeleteTableAndRecreate) {
    WriteBytes("d", "x");
    VFile file(Colon("d"), 0x54455854, 0, 0);
    VFile missing(Colon("none"), 0x54455854, 0, 0);
    EXPECT_EQ(missing.Delete(), kErrNotFound);
    EXPECT_EQ(file.Delete(), 0);
    EXPECT_FALSE(Present("d"));
    EXPECT_FALSE(file.Exists());
    // Deleting again is an error and not a silent success, since the file is already gone.
    EXPECT_EQ(file.Delete(), kErrNotFound);
    // The object remembers where the file was and can make it again.
    ASSERT_EQ(file.Create(false), 0);
    file.Close(true);
    EXPECT_TRUE(Present("d"));
}

TEST_F(FileTest, CopyAndMoveTable) {
    ASSERT_EQ(mkdir(Posix("sub").c_str(), 0755), 0);
    WriteBytes("src", "payload");
    WriteBytes("sub/there", "old");
    struct Case {
        std::string target;
        bool replace;
        int32_t code;
        std::string content;
    } cases[] = {
        {"sub:copy", false, 0, "payload"},
        {"sub:there", false, kErrAlreadyExists, "old"},
        {"sub:there", true, 0, "payload"},
        {"nofolder:copy", false, kErrNotFound, ""},
    };
    // One source object serves all rows. The second row must leave "old" in place, so that the
    // third has something to replace.
    VFile src(Colon("src"), 0x54455854, 0, 0);
    for (const Case& c : cases) {
        EXPECT_EQ(src.CopyTo(Colon(c.target), c.replace, false), c.code) << c.target;
        std::string posix = c.target;
        // Turns the colon path into the POSIX one, "sub:copy" into "sub/copy"; the targets here
        // have a single colon.
        posix[posix.find(':')] = '/';
        // Empty content marks the row whose target folder does not exist, where there is no file
        // to read.
        if (!c.content.empty()) {
            EXPECT_EQ(ReadBytes(posix), c.content) << c.target;
        }
    }
    // A move is a copy and a delete of the source.
    ASSERT_EQ(src.CopyTo(Colon("sub:moved"), false, false), 0);
    ASSERT_EQ(src.Delete(), 0);
    EXPECT_EQ(ReadBytes("sub/moved"), "payload");
    EXPECT_FALSE(Present("src"));
    VFile gone(Colon("src"), 0x54455854, 0, 0);
    EXPECT_EQ(gone.CopyTo(Colon("sub:x"), false, false), kErrNotFound);
}

// Records the byte count of every write.
class RecordingStream : public VHandleStream {
public:
    // Notes the size asked for, then passes the data on, so the sink still works as an ordinary
    // handle stream.
    int32_t PutData(const void* source, int32_t count) override {
        passes.push_back(count);
        return VHandleStream::PutData(source, count);
    }
    std::vector<int32_t> passes;
};

TEST_F(FileTest, CopyingAHundredThousandBytes) {
    std::string bytes(100000, '\0');
    // Steps of 7 run through all 256 byte values before repeating, so data shifted by anything but
    // a multiple of 256 bytes is noticed.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + 3);
    WriteBytes("big", bytes);
    VFile src(Colon("big"), 0x54455854, 0, 0);
    RecordingStream sink;
    {
        // The inner scope ends the stream's life before src is copied by name below.
        VFileStream source(&src, false);
        ASSERT_EQ(source.OpenReading(), 0);
        ASSERT_EQ(sink.OpenWriting(), 0);
        EXPECT_EQ(CopyStreamBytes(source, sink, source.GetSize()), 0);
        EXPECT_EQ(source.CloseReading(), 0);
        sink.CloseWriting(true);
    }
    // 100000 bytes are three full passes of 32768 and a rest of 1696.
    EXPECT_EQ(sink.passes, (std::vector<int32_t>{32768, 32768, 32768, 1696}));
    ASSERT_EQ(src.CopyTo(Colon("big2"), false, false), 0);
    EXPECT_EQ(ReadBytes("big2"), bytes);
    EXPECT_EQ(src.GetState(), kPathExists);
}

TEST_F(FileTest, SizesBeyondThirtyTwoBitsSaturate) {
    WriteBytes("huge", "");
    // Makes a file of 5 GiB without writing its data. The low 32 bits of that size are 0x40000000,
    // so a plain cut would pass for a believable 1 GiB; the answer must be the largest int32_t
    // instead.
    ASSERT_EQ(truncate(Posix("huge").c_str(), 0x140000000LL), 0);
    VFile file(Colon("huge"), 0x54455854, 0, 0);
    EXPECT_EQ(file.GetSize(kSizeDataFork), 0x7FFFFFFF);
    EXPECT_EQ(file.GetSize(kSizeBothForks), 0x7FFFFFFF);
    ASSERT_EQ(file.Open(kPermissionRead, false), 0);
    EXPECT_EQ(file.GetSize(kSizeDataFork), 0x7FFFFFFF);
    file.Close(true);
    VFile missing(Colon("missing"), 0x54455854, 0, 0);
    // A missing file answers -1, which keeps it apart from an empty one.
    EXPECT_EQ(missing.GetSize(kSizeDataFork), -1);
}

TEST_F(FileTest, MakeWritableAddsOwnerWriteOnly) {
    WriteBytes("w", "x", 0444);
    VFile file(Colon("w"), 0x54455854, 0, 0);
    EXPECT_FALSE(file.IsWritable());
    EXPECT_EQ(file.MakeWritable(), 0);
    struct stat st;
    ASSERT_EQ(stat(Posix("w").c_str(), &st), 0);
    // 0444 with the owner's write bit 0200 added is 0644; group and others gain nothing.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_TRUE(file.IsWritable());
    VFile missing(Colon("missing"), 0x54455854, 0, 0);
    EXPECT_EQ(missing.MakeWritable(), kErrNotFound);
}

TEST_F(FileTest, NamesInAFolderStayInIt) {
    ASSERT_EQ(mkdir(Posix("in").c_str(), 0755), 0);
    VFolder folder(Colon("in:"));
    ASSERT_TRUE(folder.Exists());
    // Constructing a file with such a name reports nothing. The refusal shows in Exists() and in
    // the code from Create().
    for (const char* name : {"..", ".", "a:b", ""}) {
        VFile file(folder, Text(name), 0x54455854, 0, 0);
        EXPECT_FALSE(file.Exists()) << name;
        EXPECT_EQ(file.Create(false), kErrNotFound) << name;
    }
    VFile climbing(Colon("in:.."), 0x54455854, 0, 0);
    EXPECT_EQ(climbing.Create(false), kErrNotFound);
    // Nothing was created beside "in", so no refused name reached the outer folder.
    EXPECT_EQ(Listing(), "in");

    VFile slash(folder, Text("p/q"), 0x54455854, 0, 0);
    ASSERT_EQ(slash.Create(false), 0);
    slash.Close(true);
    EXPECT_TRUE(Present("in/p:q"));
}

// The missing folder is reached in two ways, through a folder object and through a whole path, and
// both must answer kErrNotFound.
TEST_F(FileTest, FileInAMissingFolderCannotBeCreated) {
    VFolder folder(Colon("nowhere:"));
    VFile file(folder, Text("f"), 0x54455854, 0, 0);
    EXPECT_EQ(file.Create(false), kErrNotFound);
    VFile byPath(Colon("nowhere:f"), 0x54455854, 0, 0);
    EXPECT_EQ(byPath.Create(false), kErrNotFound);
}

TEST_F(FileTest, ExtensionsAndKinds) {
    struct Case {
        const char* path;
        const char* extension;
    } cases[] = {{"Vol:dir:notes.txt", ".txt"}, {"Vol:dir:notes", ""}, {"Vol:d.x:notes", ""}};
    // These paths name nothing on disk; the extension comes from the text alone. In
    // "Vol:d.x:notes" the dot belongs to the folder, so there is none.
    for (const Case& c : cases) {
        VFile file(Text(c.path), 0x54455854, 0, 0);
        VText ext;
        file.GetExtension(ext);
        EXPECT_EQ(Ascii(ext), c.extension) << c.path;
    }
    VFolder folder(Text("Vol:dir.txt:"));
    // Starts as "x" so that the check proves the call empties the text.
    VText ext = Text("x");
    folder.GetExtension(ext);
    EXPECT_EQ(Ascii(ext), "");

    VFile made(Colon("typed"), 0x41424344, 0x5758595A, 0);
    ASSERT_EQ(made.Create(false), 0);
    made.Close(true);
    // Built with zero type and creator, so the values checked next must come from the disk and not
    // from the constructor.
    VFile read(Colon("typed"), 0, 0, 0);
    EXPECT_EQ(read.GetKind(), static_cast<OSType>(0x41424344));
    EXPECT_EQ(read.GetCreator(), static_cast<OSType>(0x5758595A));
}

// A file copied fork by fork keeps its type and creator (kept in its "._" companion) and its
// resources.
TEST_F(FileTest, CopyingBothForksKeepsTypeCreatorAndResources) {
    VFile src(Colon("original"), 0x54455854, 0x4B7A4D64, 0); // 'TEXT', 'KzMd'
    ASSERT_EQ(src.Create(false), 0);
    src.Close(true);
    // Fills the data fork after Create has set the type and creator, which are kept outside these
    // bytes.
    WriteBytes("original", "data fork");
    FSSpec spec;
    src.GetFSSpec(&spec);
    FSpCreateResFile(&spec, 0x4B7A4D64, 0x54455854, 0);
    const short ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GE(ref, 0);
    const unsigned char list[] = {0, 1, 5, 'h', 'e', 'l', 'l', 'o'};
    Handle h = nullptr;
    ASSERT_EQ(PtrToHand(list, &h, sizeof list), noErr);
    const unsigned char name[] = {0};
    // On success the resource file owns the handle, so it is not disposed of here. AddResource
    // returns nothing, hence the ResError check.
    AddResource(h, 0x53545223, 128, name); // 'STR#'
    ASSERT_EQ(ResError(), noErr);
    // Closing writes the new resource to disk, so it must come before the copy.
    CloseResFile(ref);

    ASSERT_EQ(src.CopyTo(Colon("copy"), false, false), 0);
    VFile copy(Colon("copy"), 0, 0, 0);
    // A second call carries the resources over, and the data fork copied before must come through
    // unchanged.
    ASSERT_EQ(src.CopyForkTo(copy, false, true), 0);
    EXPECT_EQ(ReadBytes("copy"), "data fork");

    VFile reread(Colon("copy"), 0, 0, 0);
    EXPECT_EQ(reread.GetKind(), static_cast<OSType>(0x54455854));
    EXPECT_EQ(reread.GetCreator(), static_cast<OSType>(0x4B7A4D64));
    FSSpec copySpec;
    reread.GetFSSpec(&copySpec);
    const short copyRef = FSpOpenResFile(&copySpec, fsRdPerm);
    ASSERT_GE(copyRef, 0);
    // Get1Resource searches only the current resource file, which opening the copy has just made
    // current.
    Handle got = Get1Resource(0x53545223, 128);
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(GetHandleSize(got), static_cast<Size>(sizeof list));
    // Skips the three bytes ahead of the letters. The handle is read before CloseResFile, which
    // releases it.
    EXPECT_EQ(std::string(*got + 3, 5), "hello");
    CloseResFile(copyRef);
}

} // namespace
