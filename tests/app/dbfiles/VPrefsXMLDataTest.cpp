// The preference document stored in the data file: first use, reading back, its space kept,
// moved and freed, reading by raw position, the closed parser, crafted sizes and failed writes.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "Bytes.h"
#include "FailEachStep.h"
#include "PascalStrings.h"
#include "StorageTestSupport.h"
#include "TempFolder.h"
#include "dbfiles/VPrefsXMLData.h"
#include "storage/DataFile.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/internal/file/SwapTemplates.h"
#include "storage/internal/tables/SpaceAllocation.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VXmlPrefs.h"

namespace {

using kztest::Bytes;

// Runs VPrefsXMLData against real data files in a temporary folder and checks its answers against
// the header fields fPreferences and fPreferencesSize and against the bytes on disk. Make comes
// first in a test: it fills the paths and lays out the files into the shared context db, on which
// the other helpers depend. Tests then change the document through an object on db, and often
// reopen the files so that the answers come from disk rather than memory. Later tests inject file
// faults and check which document survives.
class PrefsXmlTest : public ::testing::Test {
protected:
    // The platform layer's test state outlives a single test, so it is reset here and again in
    // TearDown; a fault injected until reset would otherwise reach the next test.
    void SetUp() override {
        kzplat::ResetForTest();
        ResetDefaultStorageLocks();
        ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates());
    }
    // Some tests have already closed db when they end, so the close here also runs on a closed
    // context.
    void TearDown() override {
        kzstoragetest::CloseDataFiles(db);
        DisposeSwapTemplates();
        kzplat::ResetForTest();
    }
    void Make(int32_t segments, bool native = true) {
        paths = kzstoragetest::DataFilePaths(folder.Path(), segments);
        ASSERT_TRUE(kzstoragetest::LayOutNewFilesInto(db, paths, native));
    }
    // The data file read again from its files, as a new open reads it.
    void Reopen() {
        // Closing first drops the header held in memory. What a test sees afterwards was really
        // written, not just set in db.
        kzstoragetest::CloseDataFiles(db);
        ASSERT_EQ(kzstoragetest::OpenDataFilesInto(db, paths), noErr);
    }
    // A handle of exactly n bytes of well-formed XML holding the stamp.
    static Handle DocumentOf(size_t n, const std::string& stamp) {
        // Spaces between the inner element and the closing tag make up the length. The tags take
        // 87 bytes, so a one-letter stamp with n = 100 gets 12 spaces. The subtraction is
        // unsigned, so n must not be less than the tags and the stamp together. The caller
        // disposes of the handle.
        const std::string head =
            "<PreferencesKz><PreferencesDatabase><WEDD>" + stamp + "</WEDD></PreferencesDatabase>";
        const std::string tail = "</PreferencesKz>";
        EXPECT_GE(n, head.size() + tail.size());
        return kztest::NewHandleWith(head + std::string(n - head.size() - tail.size(), ' ') + tail);
    }
    std::string Stamp() {
        // A fresh object for each call, so no value held by an earlier object can answer for the
        // stored document. The result "-" stands for no stamp.
        VPrefsXMLData prefs(db, kPrefsReadByAddress);
        Str255 out;
        return prefs.GetLinkStamp(out) == 0 ? kztest::PascalText(out) : std::string("-");
    }
    Bytes StoredBytes() {
        // Finds the document through the header in memory but reads the file directly, without the
        // class under test. The segment index counts from 0 and so picks the path as it is. The
        // header must name a stored document when this is called.
        const DataAddress a = db.fHeader.fPreferences;
        const Bytes file = kztest::ReadFileBytes(paths[size_t(DataAddressSegmentIndex(a))]);
        const size_t at = size_t(DataAddressOffset(a));
        return Bytes(file.begin() + long(at),
                     file.begin() + long(at + size_t(db.fHeader.fPreferencesSize)));
    }

    // Declared first and so destroyed last, after the context whose files lie in it.
    kztest::TempFolder folder{"prefsxml"};
    std::vector<std::string> paths;
    DataFileContext db;
};

TEST_F(PrefsXmlTest, ADocumentIsMadeByTheFirstSetterAndReadBack) {
    // Both passes use the same db, which is why each one ends by closing it before the next Make.
    for (bool native : {true, false}) {
        SCOPED_TRACE(native);
        Make(1, native);
        {
            VPrefsXMLData prefs(db, kPrefsReadByAddress);
            Str255 stamp;
            VText path;
            // Asking creates nothing: both getters answer -1 and the header still names no
            // document. The first setter is what allocates one.
            EXPECT_EQ(prefs.GetLinkStamp(stamp), -1);
            EXPECT_EQ(prefs.GetStructurePath(path), -1);
            EXPECT_EQ(db.fHeader.fPreferences, kNoDataAddress);
            EXPECT_EQ(prefs.SetLinkStamp(kztest::PStr("Stamp 1")), 0);
            ASSERT_TRUE(path.FromMacCString("Disk:Bases:Base.KzB"));
            EXPECT_EQ(prefs.SetStructurePath(path), 0);
            EXPECT_EQ(prefs.GetLastResult(), 0);
            EXPECT_NE(db.fHeader.fPreferences, kNoDataAddress);
        }
        // The object that wrote the values is gone by now, so the one below has to find them in
        // the files.
        Reopen();
        {
            VPrefsXMLData prefs(db, kPrefsReadByAddress);
            Str255 stamp;
            ASSERT_EQ(prefs.GetLinkStamp(stamp), 0);
            EXPECT_EQ(kztest::PascalText(stamp), "Stamp 1");
            VText path;
            ASSERT_EQ(prefs.GetStructurePath(path), 0);
            char text[64];
            path.ToCString(text, sizeof text, kCharSetMac, nullptr);
            EXPECT_STREQ(text, "Disk:Bases:Base.KzB");
        }
        // UTF-8 with a byte-order mark, pretty printed, the elements at their paths.
        const std::string stored = kztest::StringOf(StoredBytes());
        EXPECT_EQ(stored.substr(0, 3), "\xEF\xBB\xBF");
        EXPECT_NE(stored.find("<PreferencesKz>"), std::string::npos);
        EXPECT_NE(stored.find("<WEDD>Stamp 1</WEDD>"), std::string::npos);
        EXPECT_NE(stored.find("\n"), std::string::npos);
        kzstoragetest::CloseDataFiles(db);
    }
}

// Whichever way a change is written (straight for one plain value, else through the
// document), the stored bytes and the answers are those of the document built by the changes.
TEST_F(PrefsXmlTest, ChangesStoreWhatTheirDocumentSerialises) {
    struct Step {
        bool stamp; // else the structure path
        const char* value;
    };
    // Each kind of value alone, both orders of the two, one path replacing another, and a path
    // with an ampersand, which XML has to escape.
    const std::vector<std::vector<Step>> cases = {
        {{false, "Disk:Bases:Base.KzB"}},
        {{true, "Stamp 1"}},
        {{false, "Disk:Bases:Base.KzB"}, {true, "Stamp 1"}},
        {{true, "Stamp 1"}, {false, "Disk:Bases:Base.KzB"}},
        {{false, "Disk:A"}, {false, "Disk:Bases:Other.KzB"}},
        {{false, "Disk:A & B"}, {true, "S"}},
    };
    for (bool readOnly : {false, true}) {
        for (const auto& steps : cases) {
            SCOPED_TRACE(std::string(steps[0].value) + (readOnly ? " read-only" : ""));
            Make(1);
            // Set after Make, so the files are laid out normally and only the preference changes
            // meet a read-only data file.
            db.fReadOnly = readOnly;
            // Receives the same changes as the object under test but is never stored. Its
            // serialised text is what the data file must hold at the end.
            VXmlPrefs oracle;
            std::string path = "-";
            std::string stamp = "-";
            {
                VPrefsXMLData prefs(db, kPrefsReadByAddress);
                for (const Step& step : steps) {
                    VText text;
                    ASSERT_TRUE(text.FromMacCString(step.value));
                    ASSERT_TRUE(
                        oracle.SetText(step.stamp ? kLinkStampKey : kStructurePathKey, text));
                    if (step.stamp) {
                        EXPECT_EQ(prefs.SetLinkStamp(kztest::PStr(step.value)), 0);
                        stamp = step.value;
                    } else {
                        EXPECT_EQ(prefs.SetStructurePath(text), 0);
                        path = step.value;
                    }
                    EXPECT_EQ(prefs.GetLastResult(), 0);
                    Str255 out;
                    // Both values are read after every step, not only the one just set, so a
                    // change that loses the other is caught at once. In the third case the path
                    // must still be there after the stamp is written.
                    EXPECT_EQ(prefs.GetLinkStamp(out) == 0 ? kztest::PascalText(out)
                                                           : std::string("-"),
                              stamp);
                    VText read;
                    // The same marker as in path, left in place when the getter finds no path, so
                    // one comparison covers both outcomes.
                    char bytes[64] = "-";
                    if (prefs.GetStructurePath(read) == 0)
                        read.ToCString(bytes, sizeof bytes, kCharSetMac, nullptr);
                    EXPECT_EQ(std::string(bytes), path);
                }
            }
            // On a read-only file the setters succeeded and the object gave the new values back,
            // yet nothing may have been allocated or named in the header.
            if (readOnly) {
                EXPECT_EQ(db.fHeader.fPreferences, kNoDataAddress);
            } else {
                oracle.Serialize(true, nullptr);
                Handle h = oracle.GetSerializedText();
                ASSERT_NE(h, nullptr);
                // The length is taken from the handle, so the comparison covers the whole text,
                // and a stored size that is off by one byte fails it.
                EXPECT_EQ(kztest::StringOf(StoredBytes()),
                          std::string(*h, size_t(GetHandleSize(h))));
                Reopen();
                EXPECT_EQ(Stamp(), stamp);
            }
            kzstoragetest::CloseDataFiles(db);
        }
    }
}

TEST_F(PrefsXmlTest, GrowingInsideItsUnitKeepsThePlaceMovingFreesTheOld) {
    // The sizes are chosen around 128 bytes: 100 and 120 fit in the same space, 200 does not and
    // has to move.
    Make(1);
    VPrefsXMLData prefs(db, kPrefsReadByAddress);
    Handle h100 = DocumentOf(100, "A");
    ASSERT_EQ(prefs.WriteDocument(h100), noErr);
    const DataAddress first = db.fHeader.fPreferences;
    EXPECT_EQ(db.fHeader.fPreferencesSize, 100);
    Handle h120 = DocumentOf(120, "B");
    ASSERT_EQ(prefs.WriteDocument(h120), noErr);
    EXPECT_EQ(db.fHeader.fPreferences, first);
    EXPECT_EQ(db.fHeader.fPreferencesSize, 120);
    EXPECT_EQ(kztest::StringOf(StoredBytes()), kztest::HandleText(h120));
    // Rewriting in place must not give the space back; a later allocation could then overwrite the
    // document.
    EXPECT_FALSE(IsRangeFree(db, first, 120));
    Handle h200 = DocumentOf(200, "C");
    ASSERT_EQ(prefs.WriteDocument(h200), noErr);
    EXPECT_NE(db.fHeader.fPreferences, first);
    EXPECT_EQ(db.fHeader.fPreferencesSize, 200);
    // All 128 bytes of the old place must be free, not just the 120 that the last document there
    // used.
    EXPECT_TRUE(IsRangeFree(db, first, 128));
    EXPECT_FALSE(IsRangeFree(db, db.fHeader.fPreferences, 200));
    EXPECT_EQ(kztest::StringOf(StoredBytes()), kztest::HandleText(h200));
    // The header on disk names the new place.
    const Bytes file = kztest::ReadFileBytes(paths[0]);
    // The address lies at byte 28 of the first segment's file and the size at byte 24. Reading
    // them raw shows that the header was written and not only changed in db.
    EXPECT_EQ(LoadS32Native(file.data() + 28), db.fHeader.fPreferences);
    EXPECT_EQ(LoadS32Native(file.data() + 24), 200);
    Reopen();
    EXPECT_EQ(Stamp(), "C");
    // WriteDocument leaves the handle with the caller: h120 and h200 are read again after their
    // writes, and all three are disposed of here.
    DisposeHandle(h100);
    DisposeHandle(h120);
    DisposeHandle(h200);
}

TEST_F(PrefsXmlTest, AHeaderOnlyOpenReadsSegmentOneOnly) {
    Make(2);
    // A document in segment 1, written through the object.
    {
        VPrefsXMLData prefs(db, kPrefsReadByAddress);
        ASSERT_EQ(prefs.SetLinkStamp(kztest::PStr("In one")), 0);
        // The first half of the test needs the document in segment 1. Indexes count from 0, so
        // that is index 0.
        ASSERT_EQ(DataAddressSegmentIndex(db.fHeader.fPreferences), 0);
    }
    // Only the header of the data file is open: segment 1's file, no segment record.
    auto headerOnly = [&](DataFileContext& only) {
        InitDataFileContext(only);
        FSSpec spec;
        ASSERT_TRUE(kzstoragetest::SpecOf(paths[0], &spec));
        int16_t file = 0;
        ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &file), noErr);
        // Storing the file in the first segment's slot is all the raw reader gets, and it lets
        // CloseDataFiles close the file at the end of each block.
        only.fSegments[0].fFile = file;
        // The header comes from disk, so a change made to db's header shows up here only after it
        // has been written.
        ASSERT_EQ(ReadDataFileHeader(only, only.fSegments[0].fFile), noErr);
    };
    {
        DataFileContext only;
        headerOnly(only);
        VPrefsXMLData prefs(only, kPrefsReadRaw);
        Str255 stamp;
        EXPECT_EQ(prefs.GetLinkStamp(stamp), 0);
        EXPECT_EQ(kztest::PascalText(stamp), "In one");
        kzstoragetest::CloseDataFiles(only);
    }
    // The same document placed in segment 2 is not found by the raw reader.
    Handle text = nullptr;
    {
        VPrefsXMLData prefs(db, kPrefsReadByAddress);
        ASSERT_EQ(prefs.ReadDocument(&text), noErr);
    }
    // The handle is one byte longer than the document itself, so that last byte is left out of the
    // copy.
    const int32_t size = static_cast<int32_t>(GetHandleSize(text)) - 1;
    // The last argument asks for segment 2 by number, counting from 1, while the index checked
    // below counts from 0 and is therefore 1.
    const DataAddress there = AllocateDataSpace(db, size, 0, 2);
    ASSERT_EQ(DataAddressSegmentIndex(there), 1);
    // The seek also settles which file db.fCurrentFile is, so it has to come before the write that
    // uses it.
    ASSERT_EQ(SeekDataAddress(db, there, 0), noErr);
    ASSERT_EQ(DataFileWrite(db, *text, size, db.fCurrentFile), noErr);
    db.fHeader.fPreferences = there;
    db.fHeader.fPreferencesSize = size;
    // Address 0 is the start of segment 1, where the header lives. Without this seek the header
    // would be written to the file of segment 2, just after the copied document.
    ASSERT_EQ(SeekDataAddress(db, 0, 0), noErr);
    ASSERT_EQ(WriteDataFileHeader(db, db.fHeader, db.fCurrentFile, false), noErr);
    DisposeHandle(text);
    // With all segments open, reading by address follows the header into segment 2, so the copy is
    // good and the failure below comes from the raw way of reading.
    EXPECT_EQ(Stamp(), "In one");
    {
        DataFileContext only;
        headerOnly(only);
        VPrefsXMLData prefs(only, kPrefsReadRaw);
        Handle none = nullptr;
        // The raw reader reports the document as not found and leaves the handle null, rather than
        // reading segment 1 at an offset meant for segment 2.
        EXPECT_EQ(prefs.ReadDocument(&none), fnfErr);
        EXPECT_EQ(none, nullptr);
        Str255 stamp;
        EXPECT_EQ(prefs.GetLinkStamp(stamp), -1);
        kzstoragetest::CloseDataFiles(only);
    }
}

TEST_F(PrefsXmlTest, AnExternalEntityNamingALocalFileIsNotRead) {
    Make(1);
    const std::string secret = folder.Path("secret.txt");
    ASSERT_TRUE(kztest::WriteFileText(secret, "TOP-SECRET"));
    // The stamp refers to an entity whose content is the local file. If the parser loaded it, the
    // stamp would read xTOP-SECRETy.
    const std::string doc = "<?xml version=\"1.0\"?>\n"
                            "<!DOCTYPE PreferencesKz [<!ENTITY leak SYSTEM \"file://" +
                            secret +
                            "\">]>\n"
                            "<PreferencesKz><PreferencesDatabase><WEDD>x&leak;y</WEDD>"
                            "</PreferencesDatabase></PreferencesKz>";
    {
        VPrefsXMLData prefs(db, kPrefsReadByAddress);
        Handle h = kztest::NewHandleWith(doc);
        // WriteDocument stores the text as given, which gets the entity declaration into the file
        // without passing through the serialiser.
        ASSERT_EQ(prefs.WriteDocument(h), noErr);
        DisposeHandle(h);
    }
    const std::string stamp = Stamp();
    // Looks only for the file's text and not for one exact stamp, so dropping the entity and
    // refusing the whole document, which gives "-", both pass.
    EXPECT_EQ(stamp.find("TOP-SECRET"), std::string::npos) << stamp;
}

TEST_F(PrefsXmlTest, ADocumentThatDoesNotParseIsThrownAway) {
    Make(1);
    {
        VPrefsXMLData prefs(db, kPrefsReadByAddress);
        Handle h = kztest::NewHandleWith(std::string("<PreferencesKz><unclosed>"));
        // Writing does not parse, so the malformed text is accepted here. It is noticed only when
        // the next object reads it.
        ASSERT_EQ(prefs.WriteDocument(h), noErr);
        DisposeHandle(h);
    }
    // Noted before the getter runs, because that call itself clears the header and frees the
    // space.
    const DataAddress old = db.fHeader.fPreferences;
    VPrefsXMLData prefs(db, kPrefsReadByAddress);
    Str255 stamp;
    EXPECT_EQ(prefs.GetLinkStamp(stamp), -1);
    EXPECT_EQ(db.fHeader.fPreferences, kNoDataAddress);
    EXPECT_EQ(db.fHeader.fPreferencesSize, 0);
    EXPECT_TRUE(IsRangeFree(db, old, 1));
    // The empty document that took its place takes values.
    EXPECT_EQ(prefs.SetLinkStamp(kztest::PStr("New")), 0);
    EXPECT_EQ(Stamp(), "New");
}

struct CraftedCase {
    const char* name;
    int32_t size; // < 0x100: relative to the file's end when 'relative'
    bool relative;
    DataAddress address;
};

TEST_F(PrefsXmlTest, ACraftedSizeIsRefusedBeforeAnythingIsAllocated) {
    Make(2);
    {
        VPrefsXMLData prefs(db, kPrefsReadByAddress);
        ASSERT_EQ(prefs.SetLinkStamp(kztest::PStr("Kept")), 0);
    }
    // The size cases keep this valid address and the address cases keep a harmless size of 100, so
    // each case has a single thing wrong.
    const DataAddress good = db.fHeader.fPreferences;
    const int32_t length = static_cast<int32_t>(kztest::ReadFileBytes(paths[0]).size());
    const CraftedCase cases[] = {
        {"huge", 0x7FFFFFF0, false, good},
        {"past the end", length - DataAddressOffset(good) + 1, false, good},
        {"negative", -5, false, good},
        {"address of no segment", 100, false, 17920 + 5},
        {"negative address", 100, false, -64},
    };
    for (const CraftedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the header in memory is altered, and a new object is made for each case so that it
        // meets the crafted values on its first read.
        db.fHeader.fPreferences = c.address;
        db.fHeader.fPreferencesSize = c.size;
        VPrefsXMLData prefs(db, kPrefsReadByAddress);
        Handle text = nullptr;
        EXPECT_EQ(prefs.ReadDocument(&text), kPrefsResultFailed);
        EXPECT_EQ(text, nullptr);
        // The object refuses every change and leaves the header alone.
        Str255 stamp;
        EXPECT_EQ(prefs.GetLinkStamp(stamp), -1);
        // Unlike text that does not parse, a document that cannot be read is not replaced. A
        // setter that took it for a missing one would make a new document and overwrite the
        // header.
        EXPECT_EQ(prefs.SetLinkStamp(kztest::PStr("Other")), -1);
        EXPECT_EQ(prefs.GetLastResult(), kPrefsResultFailed);
        EXPECT_EQ(db.fHeader.fPreferences, c.address);
        EXPECT_EQ(db.fHeader.fPreferencesSize, c.size);
    }
}

TEST_F(PrefsXmlTest, AnInjectedWriteErrorKeepsTheOldDocument) {
    Make(1);
    {
        VPrefsXMLData prefs(db, kPrefsReadByAddress);
        ASSERT_EQ(prefs.SetLinkStamp(kztest::PStr("Old")), 0);
    }
    const DataAddress old = db.fHeader.fPreferences;
    const int32_t oldSize = db.fHeader.fPreferencesSize;
    // Address, size and bytes are noted before the fault is set, to be compared once it is lifted.
    const Bytes before = StoredBytes();
    // The new text needs more units: it goes to the segment's end (inside the file, which the
    // first growth lengthened ahead), where every write fails.
    const int64_t end = db.fSegments[0].fEnd;
    ASSERT_GT(int64_t(kztest::ReadFileBytes(paths[0]).size()), end + 1024);
    // The new text carries a stamp of 200 letters, so a document that starts at the segment's end
    // reaches well past the limit 10 bytes further on.
    kzplat::InjectFileFault(kzplat::FileFault::DiskFullPast, end + 10);
    {
        VPrefsXMLData prefs(db, kPrefsReadByAddress);
        // The setter only answers -1; the cause, here a full disk, is kept for GetLastResult.
        EXPECT_EQ(prefs.SetLinkStamp(kztest::PStr(std::string(200, 'N'))), -1);
        EXPECT_EQ(prefs.GetLastResult(), dskFulErr);
        // The object reads the stored document again.
        Str255 stamp;
        // The object had already taken the new stamp when the write failed. It must not go on
        // answering with a value that was never stored.
        ASSERT_EQ(prefs.GetLinkStamp(stamp), 0);
        EXPECT_EQ(kztest::PascalText(stamp), "Old");
    }
    // Lifted before the checks below, so they and the reopening work on an undisturbed disk.
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    EXPECT_EQ(db.fHeader.fPreferences, old);
    EXPECT_EQ(db.fHeader.fPreferencesSize, oldSize);
    EXPECT_EQ(StoredBytes(), before);
    // The new space went back.
    EXPECT_TRUE(IsRangeFree(db, MakeDataAddress(int32_t(end), 1), 200));
    Reopen();
    EXPECT_EQ(Stamp(), "Old");
}

// A header and document that the disk refuses to make durable are a failed write, and the
// object keeps naming the old document.
TEST_F(PrefsXmlTest, ASyncTheDiskRefusesIsAFailedWrite) {
    Make(1);
    {
        VPrefsXMLData prefs(db, kPrefsReadByAddress);
        ASSERT_EQ(prefs.SetLinkStamp(kztest::PStr("Old")), 0);
    }
    const DataAddress old = db.fHeader.fPreferences;
    // The fault lasts until it is replaced, so trying the sync again cannot turn the failure into
    // a success.
    kzplat::InjectFileFault(kzplat::FileFault::SyncFails, 0, kzplat::kFileFaultUntilReset);
    {
        VPrefsXMLData prefs(db, kPrefsReadByAddress);
        EXPECT_EQ(prefs.SetLinkStamp(kztest::PStr(std::string(200, 'N'))), -1);
        // No write is made to fail here; the error has to come from the sync alone and still reach
        // the caller.
        EXPECT_EQ(prefs.GetLastResult(), ioErr);
    }
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    EXPECT_EQ(db.fHeader.fPreferences, old);
}

TEST_F(PrefsXmlTest, EveryFileOperationFailingInTurnLeavesTheOldOrTheNewDocument) {
    // A failed read or write is retried after 10 ticks of the real clock.
    kzplat::UseVirtualClock(false);
    Make(1);
    {
        VPrefsXMLData prefs(db, kPrefsReadByAddress);
        ASSERT_EQ(prefs.SetLinkStamp(kztest::PStr("Old")), 0);
    }
    // Flushed and closed first, so the bytes read next are a complete data file holding "Old".
    // Every run starts from this copy.
    FlushDatabaseVolumes(&db);
    kzstoragetest::CloseDataFiles(db);
    const Bytes oldFile = kztest::ReadFileBytes(paths[0]);
    // 255 letters is the most a Pascal string can hold, since its length is a single byte.
    const std::string newStamp(255, 'N');
    kztest::FailEachStepSpec spec;
    spec.kind = kzplat::StepKind::FileOperation;
    // A failed run may leave the file half changed, so it is put back before the next one.
    spec.prepare = [&] { ASSERT_TRUE(kztest::WriteFileBytes(paths[0], oldFile)); };
    spec.operation = [&] {
        if (kzstoragetest::OpenDataFilesInto(db, paths) != noErr) {
            // Opening is made of file operations too, so the failing step may fall here. What was
            // opened up to that point is still closed, and the run counts as failed.
            kzstoragetest::CloseDataFiles(db);
            return false;
        }
        bool ok = false;
        {
            VPrefsXMLData prefs(db, kPrefsReadByAddress);
            ok = prefs.SetLinkStamp(kztest::PStr(newStamp)) == 0;
        }
        kzstoragetest::CloseDataFiles(db);
        // Done after each run and each check, so that no flush remembered for the file carries
        // over to the next run.
        ForgetVolumeFlushes();
        return ok;
    };
    spec.verify = [&](const kztest::StepRun& run) {
        ASSERT_EQ(kzstoragetest::OpenDataFilesInto(db, paths), noErr);
        const std::string stamp = Stamp();
        // A reported success has to survive reopening. After a failure the new stamp is allowed as
        // well, because the failing step may come after the header already names the new document.
        // No stamp at all, read as "-", or a mixed one is an error in both cases.
        if (run.succeeded)
            EXPECT_EQ(stamp, newStamp);
        else
            EXPECT_TRUE(stamp == "Old" || stamp == newStamp) << stamp;
        kzstoragetest::CloseDataFiles(db);
        ForgetVolumeFlushes();
    };
    kztest::FailEachStep(spec);
}

} // namespace
