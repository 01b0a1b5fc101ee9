// The registers of damaged records, indexes and structure objects and the operation dates, in
// real resource files: the data file's companion beside a data file of a temporary folder, and a
// structure resource file made current as the structure opener makes it. The dates are those of
// the virtual clock (2004-04-07 16:06:00).
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Bytes.h"
#include "TempFolder.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResources.h"
#include "maintenance/MaintenanceServices.h"
#include "maintenancewindow/DamageRegisters.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "toolbox/core/NumericUtils.h"

namespace {

using kztest::Bytes;
namespace fs = std::filesystem;

constexpr ResType kForms = 0x464F4B7A;     // 'FOKz'
constexpr ResType kMenus = 0x4D454E55;     // 'MENU'
// This type belongs to neither the registers nor the dates. It stands for other content of the
// companion, which must survive a failed noting.
constexpr ResType kLinkStamp = 0x57454444; // 'WEDD'

// n bytes of value b, for the long preset runs of the goldens.
std::string Repeat(size_t n, const char* b) {
    // Each copy of b is followed by a space, so the text can be appended to the hex goldens:
    // Repeat(48 * 4, "FF") gives the 192 bytes of 48 empty four-byte slots.
    std::string text;
    for (size_t i = 0; i < n; ++i)
        text += std::string(b) + " ";
    return text;
}

// Every test starts with an empty data file in the folder db, no companion yet, an open structure
// file and a third, unrelated resource file that is current. The helpers read and plant raw
// resources, so tests can compare stored bytes with what the register functions report. The
// members are public because the case tables use plain function pointers that reach the fixture
// through a DamageRegisters reference, which protected members would not allow from a derived test
// class.
class DamageRegisters : public ::testing::Test {
public:
    void SetUp() override {
        kzplat::ResetForTest();
        kzplat::UseVirtualClock(true);
        // The tests call the register functions directly and also through
        // MaintenanceWindowServices() and StorageDamageServices(). The second way depends on this
        // installation, which TearDown takes back.
        InstallDamageRegisterServices();
        db = std::make_unique<DataFileContext>();
        InitDataFileContext(*db);
        ASSERT_TRUE(kztest::WriteFileBytes(DataPath(), {}));
        ASSERT_EQ(MakeFSSpecFromPath(folder.Colon("db:Data.KzD"), &db->fSegments[0].fSpec, false),
                  noErr);
        // The context is given one segment whose file specification has just been set. That path
        // is all that ties the context to the folder, since the data file itself is empty and is
        // not opened here.
        db->fHeader.fSegmentCount = 1;
        SetOpenDataFile(db.get());
        ASSERT_EQ(kzplat::CreateResFileAtPath(StructurePath().c_str()), noErr);
        gStructureResFile = kzplat::OpenResFileAtPath(StructurePath().c_str(), fsRdWrPerm);
        ASSERT_NE(gStructureResFile, -1);
        // Another file is current, as during a form's run: no register may go into it.
        ASSERT_EQ(kzplat::CreateResFileAtPath(folder.Path("Other.rsrc").c_str()), noErr);
        // Opening a resource file makes it the current one, so this file has to be opened last.
        // Opened before the structure file, it would not be current and the checks in TearDown
        // would look at the wrong file.
        other = kzplat::OpenResFileAtPath(folder.Path("Other.rsrc").c_str(), fsRdWrPerm);
        ASSERT_NE(other, -1);
    }
    void TearDown() override {
        // One test takes the write permission from this folder, and the temporary folder could not
        // be emptied without it. TearDown also runs after a fatal failure in SetUp, hence the test
        // for existence here and the tests for -1 below.
        if (fs::exists(folder.Path("db"))) ::chmod(folder.Path("db").c_str(), 0755);
        if (other != -1) {
            // Count1Types counts in the current file alone, so this check and the next belong
            // together: zero types means something only while the current file is still the
            // unrelated one.
            EXPECT_EQ(Count1Types(), 0) << "a resource went into the current file";
            EXPECT_EQ(CurResFile(), other) << "the current file is restored";
            CloseResFile(other);
        }
        if (gStructureResFile != -1) CloseResFile(gStructureResFile);
        gStructureResFile = -1;
        // The process-wide pointer is dropped before db is destroyed with the fixture. It may also
        // still point to a context that was local to the test body.
        SetOpenDataFile(nullptr);
        RemoveDamageRegisterServices();
    }

    std::string DataPath() const {
        // Asking for the path also creates the folder. SetUp relies on this when it writes the
        // data file, and repeated calls do no harm because an existing folder is accepted.
        fs::create_directories(folder.Path("db"));
        return folder.Path("db/Data.KzD");
    }
    std::string CompanionPath() const { return folder.Path("db/Data.KzR"); }
    std::string StructurePath() const { return folder.Path("Base.RSR"); }

    // The resource's bytes as the file on disk holds it (the companion: nullopt when the
    // companion or the resource is missing).
    std::optional<Bytes> Stored(const std::string& path, ResType type, int16_t id) const {
        // The caller's current file is put back at the end, because the checks in TearDown would
        // otherwise blame the code under test for a change made by this helper.
        const int16_t saved = CurResFile();
        const bool structure = path == StructurePath();
        // The structure file is already open for the whole test, so its reference is used and left
        // open. The companion is opened afresh for reading and closed again below.
        const short file =
            structure ? gStructureResFile : kzplat::OpenResFileAtPath(path.c_str(), fsRdPerm);
        // Nothing has to be restored on this path, since the open failed before any file was made
        // current.
        if (file == -1) return std::nullopt;
        UseResFile(file);
        std::optional<Bytes> bytes;
        // Get1Resource looks in the current file alone. A resource of the same type and id in
        // another open file therefore cannot pass for one in the expected file.
        if (Handle h = Get1Resource(type, id)) {
            bytes = kztest::HandleBytes(h);
            short gotId = 0;
            ResType gotType = 0;
            // The length byte starts at 9 so that the check below passes only if GetResInfo really
            // wrote a length of zero.
            Str255 name = {9};
            GetResInfo(h, &gotId, &gotType, name);
            EXPECT_EQ(name[0], 0) << "registers and dates have no name";
            // The changed flag is masked out because it tells about the state in memory. Any other
            // attribute, such as locked or preloaded, fails the check.
            EXPECT_EQ(GetResAttrs(h) & ~resChanged, 0);
            ReleaseResource(h);
        }
        if (!structure) CloseResFile(file);
        UseResFile(saved);
        return bytes;
    }
    std::optional<Bytes> Companion(ResType type, int16_t id) const {
        if (!fs::exists(CompanionPath())) return std::nullopt;
        return Stored(CompanionPath(), type, id);
    }
    // Replaces a resource of the companion by the bytes.
    void PutInCompanion(ResType type, int16_t id, const Bytes& bytes) {
        const int16_t saved = CurResFile();
        const short file = kzplat::OpenResFileAtPath(CompanionPath().c_str(), fsRdWrPerm);
        ASSERT_NE(file, -1);
        // AddResource does not replace a resource of the same type and id, so the old one is
        // removed first. RemoveResource detaches the handle from the file without freeing it,
        // which is why it is disposed of here.
        if (Handle old = Get1Resource(type, id)) {
            RemoveResource(old);
            DisposeHandle(old);
        }
        // From here on the new handle belongs to the resource file and must not be disposed of.
        // Closing the file writes it out and frees it.
        AddResource(kztest::NewHandleWith(bytes), type, id, reinterpret_cast<const uint8_t*>(""));
        ASSERT_EQ(ResError(), noErr);
        CloseResFile(file);
        UseResFile(saved);
    }
    std::vector<int32_t> Read(int32_t table, int32_t n, int32_t* count) {
        // The slots start at 0, which is a valid record number in the marker register. A -1 seen
        // in a test was therefore written by the reader and marks an unused slot.
        std::vector<int32_t> slots(static_cast<size_t>(n));
        *count = ReadDamagedRecords(db.get(), table, slots.data(), n);
        return slots;
    }

    kztest::TempFolder folder{"kz-registers"};
    std::unique_ptr<DataFileContext> db;
    short other = -1;
};

// Seals bytes as a register: the checksum of the record with its field 0, in the low 16 bits.
void Reseal(Bytes& r) {
    // The field has to be zero while the sum is taken, or the old checksum would enter the new
    // one. The record needs at least 12 bytes, because bytes 8 to 11 are written without a test of
    // the size.
    std::memset(r.data() + 8, 0, 4);
    const auto sum = uint16_t(XorChecksum16(r.data(), int32_t(r.size())));
    // The value is stored with its high byte first: a sum of 0x332B gives 0x33 at offset 10 and
    // 0x2B at offset 11, while bytes 8 and 9 stay zero.
    r[10] = uint8_t(sum >> 8);
    r[11] = uint8_t(sum);
}

TEST_F(DamageRegisters, TheRecordRegistersOnDiskAreTheGoldenBytes) {
    RegisterDamagedRecord(db.get(), 3, 17);
    RegisterDamagedRecord(db.get(), 3, 17);
    RegisterDamagedRecord(db.get(), 3, 4);
    // The layout is big-endian: the magic is at offset 4, the checksum at 8, the size at 12, six
    // longs from year to second at 16, the count at 40, the capacity at 44 and the entries from
    // 48. The sum can be followed by hand: 0100 xor 5265 xor 6752 is 3437, the size F8 makes it
    // 34CF, the date and time 330E, count 2 and capacity 32 make it 333E, and records 11 and 4
    // give 332B. The even number of FFFF words cancels out.
    const Bytes table3 = kztest::Hex("00 00 01 00  52 65 67 52  00 00 33 2B  00 00 00 F8"
                                     "00 00 07 D4  00 00 00 04  00 00 00 07"
                                     "00 00 00 10  00 00 00 06  00 00 00 00"
                                     "00 00 00 02  00 00 00 32"
                                     "00 00 00 11  00 00 00 04" +
                                     Repeat(48 * 4, "FF"));
    // A header of 48 bytes and 50 slots of 4 bytes make 248, the F8 in the size field.
    ASSERT_EQ(table3.size(), 248u);
    EXPECT_EQ(kztest::ToHex(*Companion(kDamagedRecordsType, 3)), kztest::ToHex(table3));
    // The marker register: record 0, noted once.
    const Bytes marker = kztest::Hex("00 00 01 00  52 65 67 52  00 00 33 3D  00 00 00 F8"
                                     "00 00 07 D4  00 00 00 04  00 00 00 07"
                                     "00 00 00 10  00 00 00 06  00 00 00 00"
                                     "00 00 00 01  00 00 00 32"
                                     "00 00 00 00" +
                                     Repeat(49 * 4, "FF"));
    EXPECT_EQ(kztest::ToHex(*Companion(kDamagedRecordsType, 0)), kztest::ToHex(marker));
    int32_t count = 0;
    // Records come back in the order they were noted, not sorted, and the repeated 17 appears
    // once.
    EXPECT_EQ((std::vector<int32_t>{17, 4, -1}), Read(3, 3, &count));
    EXPECT_EQ(2, count);
    EXPECT_EQ((std::vector<int32_t>{0, -1}), Read(0, 2, &count)) << "the marker register";
    EXPECT_EQ(1, count);
    // A table without a register gives a count of 0. That differs from the -1 given for a register
    // that exists but is invalid.
    EXPECT_EQ((std::vector<int32_t>{-1}), Read(9, 1, &count));
    EXPECT_EQ(0, count);
}

TEST_F(DamageRegisters, TheIndexRegisterIsTheGoldenBytesAndIsNeverCreatedWithItsFile) {
    // Without the companion, an index is not noted.
    MaintenanceWindowServices().RegisterDamagedIndex(db.get(), 4);
    EXPECT_FALSE(fs::exists(CompanionPath()));
    // Noting a record may create the companion while noting an index may not, so this call is what
    // lets the next three be stored.
    RegisterDamagedRecord(db.get(), 1, 9); // makes the companion
    MaintenanceWindowServices().RegisterDamagedIndex(db.get(), 4);
    MaintenanceWindowServices().RegisterDamagedIndex(db.get(), 4);
    RegisterDamagedIndex(db.get(), 2);
    // This has the same header as a record register, with another magic and a capacity of 10: 48 +
    // 10 * 4 is 88, or 0x58. The count is 2 after three successful calls because index 4 was noted
    // twice.
    const Bytes golden = kztest::Hex("00 00 01 00  52 65 67 49  00 00 33 BB  00 00 00 58"
                                     "00 00 07 D4  00 00 00 04  00 00 00 07"
                                     "00 00 00 10  00 00 00 06  00 00 00 00"
                                     "00 00 00 02  00 00 00 0A"
                                     "00 00 00 04  00 00 00 02" +
                                     Repeat(8 * 4, "FF"));
    ASSERT_EQ(golden.size(), 88u);
    EXPECT_EQ(kztest::ToHex(*Companion(kDamagedIndexesType, 1)), kztest::ToHex(golden));
    int32_t slots[3];
    RegisterTimeStamp stamp;
    EXPECT_EQ(ReadDamagedIndexes(db.get(), slots, 3, &stamp), 2);
    EXPECT_EQ((std::vector<int32_t>(slots, slots + 3)), (std::vector<int32_t>{4, 2, -1}));
    EXPECT_EQ(stamp.fYear, 2004);
    EXPECT_EQ(stamp.fMonth, 4);
    EXPECT_EQ(stamp.fDay, 7);
    EXPECT_EQ(stamp.fHour, 16);
    EXPECT_EQ(stamp.fMinute, 6);
    EXPECT_EQ(stamp.fSecond, 0);
}

TEST_F(DamageRegisters, TheStructureRegisterIsTheGoldenBytesWithOneEntryPerType) {
    // A name of five characters in a longer buffer: only its length byte and characters are
    // copied, the rest of the entry's 256 bytes stay zero.
    unsigned char name[300];
    // The characters after the name are filled with 'x', so copying more than the length byte
    // allows would show up in the golden bytes.
    std::memset(name, 'x', sizeof name);
    name[0] = 5;
    std::memcpy(name + 1, "Forms", 5);
    RegisterDamagedStructureObject(kForms, 7, 3, name);
    // A second damaged form: the register keeps the first one noted.
    RegisterDamagedStructureObject(kForms, 8, 1, reinterpret_cast<const uint8_t*>("\x04Page"));
    MaintenanceWindowServices().RegisterDamagedStructureObject(kMenus, 2, 0, nullptr);
    // Each entry has 268 bytes: the type, the sub-number, the id and 256 bytes of name, so the
    // record has 48 + 10 * 268 = 2728 bytes. The call passes the id 7 before the sub-number 3, but
    // they are stored the other way round. Unused entries are zero here, not FF as in the other
    // two registers, and a null name leaves the name bytes zero.
    const Bytes golden = kztest::Hex("00 00 01 00  52 65 67 53  00 00 30 33  00 00 0A A8"
                                     "00 00 07 D4  00 00 00 04  00 00 00 07"
                                     "00 00 00 10  00 00 00 06  00 00 00 00"
                                     "00 00 00 02  00 00 00 0A"
                                     "46 4F 4B 7A  00 00 00 03  00 00 00 07  05 46 6F 72 6D 73" +
                                     Repeat(250, "00") + "4D 45 4E 55  00 00 00 00  00 00 00 02" +
                                     Repeat(256, "00") + Repeat(8 * 268, "00"));
    ASSERT_EQ(golden.size(), 2728u);
    EXPECT_EQ(kztest::ToHex(*Stored(StructurePath(), kDamagedStructureType, 1)),
              kztest::ToHex(golden));
    EXPECT_FALSE(fs::exists(CompanionPath())) << "the structure's register is the structure's";
    std::vector<DamagedStructureObject> entries(3);
    // The value 99 is planted so that the check at the end proves that the reader clears entries
    // beyond the count.
    entries[2].fType = 99;
    EXPECT_EQ(ReadDamagedStructureObjects(entries.data(), 3, nullptr), 2);
    EXPECT_EQ(entries[0].fType, kForms);
    EXPECT_EQ(entries[0].fSubNumber, 3);
    EXPECT_EQ(entries[0].fId, 7);
    // The literal is split because a hex escape takes in every hex digit that follows: written in
    // one piece, \x05F would swallow the first letter of the name.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(entries[0].fName), 6), "\x05"
                                                                               "Forms");
    EXPECT_EQ(entries[0].fName[6], 0);
    EXPECT_EQ(entries[1].fType, kMenus);
    EXPECT_EQ(entries[1].fName[0], 0);
    EXPECT_EQ(entries[2].fType, 0u) << "cleared";
}

TEST_F(DamageRegisters, OperationDatesLieInTheFileOfTheirKind) {
    StampOperationDate(db.get(), 1);
    // No record was noted before, so this stamp creates the companion by itself, unlike the noting
    // of an index.
    MaintenanceWindowServices().StampOperationDate(db.get(), 3);
    // A date is three 16-bit values in the order year, month, day: 07 D4 is 2004, then 4 and 7.
    // GetOperationDate returns them in the opposite order.
    const Bytes golden = kztest::Hex("07 D4 00 04 00 07");
    EXPECT_EQ(kztest::ToHex(*Stored(StructurePath(), kOperationDateType, 1)),
              kztest::ToHex(golden));
    EXPECT_EQ(kztest::ToHex(*Companion(kOperationDateType, 3)), kztest::ToHex(golden));
    EXPECT_FALSE(Companion(kOperationDateType, 1)) << "kinds 1 and 2 are the structure's";
    EXPECT_FALSE(Stored(StructurePath(), kOperationDateType, 3));
    // A new stamp replaces the old one; kinds outside 1 to 11 are refused.
    kzplat::SetWallClock(3'500'000'000u); // 2014-11-28
    StampOperationDate(db.get(), 3);
    StampOperationDate(db.get(), 0);
    StampOperationDate(db.get(), 12);
    StampOperationDate(db.get(), -1);
    EXPECT_FALSE(Companion(kOperationDateType, 0));
    EXPECT_FALSE(Companion(kOperationDateType, 12));
    struct Row {
        int16_t kind;
        int16_t day, month, year;
    };
    // Kind 1 keeps its first date and kind 3 shows the second stamp. Kinds 2 and 11 are valid but
    // were not stamped, and 0 and 12 are out of range; all four read as zeros. The 9s set before
    // each call show that the zeros were written.
    for (const Row& r : {Row{1, 7, 4, 2004}, Row{3, 28, 11, 2014}, Row{2, 0, 0, 0},
                         Row{11, 0, 0, 0}, Row{0, 0, 0, 0}, Row{12, 0, 0, 0}}) {
        SCOPED_TRACE(r.kind);
        int16_t day = 9, month = 9, year = 9;
        GetOperationDate(db.get(), r.kind, &day, &month, &year);
        EXPECT_EQ(day, r.day);
        EXPECT_EQ(month, r.month);
        EXPECT_EQ(year, r.year);
    }
    // A date of another size reads as none.
    PutInCompanion(kOperationDateType, 4, kztest::Hex("07 D4 00 04"));
    int16_t day = 9, month = 9, year = 9;
    GetOperationDate(db.get(), 4, &day, &month, &year);
    EXPECT_EQ(year, 0);
}

TEST_F(DamageRegisters, TheFiftyFirstRecordIsCountedNotStored) {
    for (int32_t n = 0; n < 51; ++n)
        RegisterDamagedRecord(db.get(), 1, 100 + n);
    int32_t count = 0;
    // Records 100 to 150 were noted. The 50 slots end with 149 at index 49, and 150 is known only
    // through the count, so index 50 holds -1.
    const std::vector<int32_t> slots = Read(1, 60, &count);
    EXPECT_EQ(51, count);
    EXPECT_EQ(149, slots[49]);
    EXPECT_EQ(-1, slots[50]);
    RegisterDamagedRecord(db.get(), 1, 100); // already noted
    // The count is the full one even when the caller has room for a single slot, so a caller must
    // not use it as the number of slots filled.
    Read(1, 1, &count);
    EXPECT_EQ(51, count);
    RegisterDamagedRecord(db.get(), 1, 500); // not stored, but counted
    Read(1, 1, &count);
    EXPECT_EQ(52, count);
}

// The Part's edge cases, each on a fresh register.
TEST_F(DamageRegisters, EdgeCases) {
    // The actions are lambdas without captures, since only those convert to a function pointer.
    // Whatever they need from the fixture comes in through t.
    struct Row {
        const char* what;
        void (*act)(DamageRegisters& t);
    };
    const Row rows[] = {
        {"noting a record twice changes only the time stamp and the checksum",
         [](DamageRegisters& t) {
             RegisterDamagedRecord(t.db.get(), 2, 40);
             const Bytes first = *t.Companion(kDamagedRecordsType, 2);
             kzplat::SetWallClock(3'500'000'000u);
             RegisterDamagedRecord(t.db.get(), 2, 40);
             const Bytes second = *t.Companion(kDamagedRecordsType, 2);
             ASSERT_EQ(first.size(), second.size());
             for (size_t i = 0; i < first.size(); ++i) {
                 // Bytes 8 to 11 are the checksum and 16 to 39 the six longs of the time stamp.
                 // The size field between them and everything from the count on must stay the
                 // same.
                 const bool stampOrChecksum = (i >= 8 && i < 12) || (i >= 16 && i < 40);
                 if (!stampOrChecksum) {
                     EXPECT_EQ(first[i], second[i]) << i;
                 }
             }
             EXPECT_NE(kztest::ToHex(first), kztest::ToHex(second));
             EXPECT_TRUE(DamageRegisterIsValid(kztest::NewHandleWith(second), kDamagedRecordsType));
         }},
        {"a register whose checksum was altered is replaced by one holding only the new item",
         [](DamageRegisters& t) {
             RegisterDamagedRecord(t.db.get(), 2, 40);
             RegisterDamagedRecord(t.db.get(), 2, 41);
             Bytes altered = *t.Companion(kDamagedRecordsType, 2);
             // Flipping one bit of the stored checksum leaves the contents intact, so the
             // rejection can come from the checksum alone.
             altered[11] ^= 1;
             t.PutInCompanion(kDamagedRecordsType, 2, altered);
             int32_t count = 0;
             t.Read(2, 2, &count);
             EXPECT_EQ(count, -1) << "a reader leaves it alone";
             EXPECT_EQ(kztest::ToHex(*t.Companion(kDamagedRecordsType, 2)), kztest::ToHex(altered));
             RegisterDamagedRecord(t.db.get(), 2, 77);
             // Records 40 and 41 are gone although their slots were undamaged: the writer starts
             // again and does not salvage entries from an invalid register.
             EXPECT_EQ((std::vector<int32_t>{77, -1}), t.Read(2, 2, &count));
             EXPECT_EQ(count, 1);
         }},
        {"17,999,999 is noted; 18,000,000 is not, but refreshes the marker register",
         [](DamageRegisters& t) {
             RegisterDamagedRecord(t.db.get(), 2, kFirstTemporaryRecord - 1);
             int32_t count = 0;
             EXPECT_EQ((std::vector<int32_t>{kFirstTemporaryRecord - 1, -1}), t.Read(2, 2, &count));
             EXPECT_EQ(count, 1);
             // The first noting has already written a marker register. Without this clearing, the
             // marker found below would not prove that the refused record wrote one.
             ClearDamageRegisters(t.db.get(), kDamagedRecordsRegister);
             RegisterDamagedRecord(t.db.get(), 5, kFirstTemporaryRecord);
             t.Read(0, 1, &count);
             EXPECT_EQ(count, 1);
             t.Read(5, 1, &count);
             EXPECT_EQ(count, 0);
             EXPECT_FALSE(t.Companion(kDamagedRecordsType, 5));
         }},
        {"two damaged forms leave one entry, the first noted",
         [](DamageRegisters&) {
             RegisterDamagedStructureObject(kForms, 20, 0, nullptr);
             RegisterDamagedStructureObject(kForms, 21, 0, nullptr);
             DamagedStructureObject entries[2];
             EXPECT_EQ(ReadDamagedStructureObjects(entries, 2, nullptr), 1);
             EXPECT_EQ(entries[0].fId, 20);
             EXPECT_EQ(entries[1].fType, 0u);
         }},
        {"a table number that is no resource id is not noted",
         [](DamageRegisters& t) {
             // Resource ids are signed 16-bit numbers, so 40000 would wrap to -25536 if it were
             // simply cut. Both numbers are refused before the marker register is touched, as the
             // last check of this case shows.
             RegisterDamagedRecord(t.db.get(), 40000, 3);
             RegisterDamagedRecord(t.db.get(), -2, 3);
             int32_t slot = 0;
             EXPECT_EQ(ReadDamagedRecords(t.db.get(), 40000, &slot, 1), 0);
             EXPECT_EQ(slot, -1);
             EXPECT_FALSE(t.Companion(kDamagedRecordsType, 0));
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The first case sets the wall clock, and all of them leave registers behind. Clock and
        // registers are therefore set up again before each case.
        kzplat::UseVirtualClock(true);
        ClearDamageRegisters(db.get(), kDamagedRecordsRegister | kDamagedIndexesRegister |
                                           kDamagedStructureRegister);
        r.act(*this);
        // A fatal assertion inside a lambda returns from that lambda alone, so the loop has to ask
        // for it to stop the test.
        ASSERT_FALSE(HasFatalFailure());
    }
}

TEST_F(DamageRegisters, TheChecksumOfARegisterCoversItsWholeWords) {
    // 248 bytes are 124 words: a change in the last byte counts; of an odd length the last
    // byte does not.
    Bytes r(248, 0);
    EXPECT_EQ(XorChecksum16(r.data(), 248), 0);
    r[247] = 0x5A;
    EXPECT_EQ(XorChecksum16(r.data(), 248), 0x005A);
    EXPECT_EQ(XorChecksum16(r.data(), 247), 0);
    // The first byte of a pair is the high half of its word, so 0x12 counts as 0x1200. The 0x5A in
    // the last byte is still left out, because 247 bytes hold 123 whole words.
    r[0] = 0x12;
    EXPECT_EQ(XorChecksum16(r.data(), 247), 0x1200);
}

// Crafted registers with a matching checksum: a size, a capacity or a count that disagrees with
// the type makes the register invalid, so that neither a reader nor a writer goes past it.
TEST_F(DamageRegisters, CraftedCountsCapacitiesAndSizesAreInvalid) {
    RegisterDamagedRecord(db.get(), 1, 5);
    RegisterDamagedIndex(db.get(), 6);
    // These copies are the valid originals. Each row alters its own copy, so no damage carries
    // over from one row to the next.
    const Bytes records = *Companion(kDamagedRecordsType, 1);
    const Bytes indexes = *Companion(kDamagedIndexesType, 1);
    ASSERT_TRUE(DamageRegisterIsValid(kztest::NewHandleWith(records), kDamagedRecordsType));
    ASSERT_TRUE(DamageRegisterIsValid(kztest::NewHandleWith(indexes), kDamagedIndexesType));
    struct Row {
        const char* what;
        bool index;
        void (*craft)(Bytes& r);
    };
    // The offsets follow the register header: 7 is the last byte of the magic, 14 and 15 the low
    // half of the size, 40 and 41 the high half of the count, and 47 the low byte of the capacity.
    // A count of 1 with 0xFF at 40 becomes negative, and with 0x10 at 41 it becomes 0x100001.
    const Row rows[] = {
        {"capacity above the type's", false, [](Bytes& r) { r[47] = 200; }},
        {"capacity below the type's", false, [](Bytes& r) { r[47] = 10; }},
        {"an index register with the records' capacity", true, [](Bytes& r) { r[47] = 50; }},
        {"a negative count", false, [](Bytes& r) { r[40] = 0xFF; }},
        {"a count far past the capacity is still valid: it keeps counting", false,
         [](Bytes& r) { r[41] = 0x10; }},
        {"a longer record that says so", false,
         [](Bytes& r) {
             // The new length of 648 is 0x0288, so the size field agrees with the handle. What
             // makes the record invalid is that its type requires 248 bytes.
             r.resize(248 + 400, 0xFF);
             r[14] = 0x02;
             r[15] = 0x88;
         }},
        {"a shorter record that says so", false,
         [](Bytes& r) {
             r.resize(100);
             r[15] = 100;
         }},
        {"a size field other than the handle's", false, [](Bytes& r) { r[15] = 0xF0; }},
        {"a header cut short", false, [](Bytes& r) { r.resize(20); }},
        {"an index register under the records' type", false,
         [](Bytes& r) {
             // Size, size field and capacity now agree with each other as in an index register,
             // but not with the type under which the record is stored.
             r.resize(88);
             r[15] = 88;
             r[47] = 10;
         }},
        {"another magic", false, [](Bytes& r) { r[7] = 0x49; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The expected result is taken from the row's description. Rewording a description so that
        // it gains or loses the words "still valid" changes what the row expects.
        const bool stillValid = std::string(row.what).find("still valid") != std::string::npos;
        const ResType type = row.index ? kDamagedIndexesType : kDamagedRecordsType;
        const int16_t id = row.index ? 1 : 1;
        Bytes crafted = row.index ? indexes : records;
        row.craft(crafted);
        // The checksum is made to match again, or every row would be rejected for its checksum and
        // the rule it names would not be tested. The size test keeps Reseal within the bytes it
        // writes.
        if (crafted.size() >= 12) Reseal(crafted);
        EXPECT_EQ(DamageRegisterIsValid(kztest::NewHandleWith(crafted), type), stillValid);
        PutInCompanion(type, id, crafted);
        std::vector<int32_t> slots(60, 0);
        const int32_t count = row.index ? ReadDamagedIndexes(db.get(), slots.data(), 60, nullptr)
                                        : ReadDamagedRecords(db.get(), 1, slots.data(), 60);
        if (stillValid) {
            // Only one entry was stored, yet the reader reports the crafted count as it is. It
            // still has to keep its copying within the 50 slots that the register has.
            EXPECT_EQ(count, 0x100001);
            EXPECT_EQ(slots[0], 5);
        } else {
            EXPECT_EQ(count, -1);
            EXPECT_EQ(slots[0], -1);
        }
        // The next noting starts a fresh register (or, valid, counts on without storing).
        if (row.index)
            RegisterDamagedIndex(db.get(), 9);
        else
            RegisterDamagedRecord(db.get(), 1, 9);
        const Bytes after = *Companion(type, id);
        EXPECT_EQ(after.size(), row.index ? 88u : 248u);
        EXPECT_TRUE(DamageRegisterIsValid(kztest::NewHandleWith(after), type));
        const int32_t again = row.index ? ReadDamagedIndexes(db.get(), slots.data(), 60, nullptr)
                                        : ReadDamagedRecords(db.get(), 1, slots.data(), 60);
        // With a count already past the capacity, record 9 raises it to 0x100002 and is not
        // stored, so slot 0 keeps the 5. An invalid register is replaced by one of the normal size
        // that holds just the 9.
        EXPECT_EQ(again, stillValid ? 0x100002 : 1);
        EXPECT_EQ(slots[0], stillValid ? 5 : 9);
    }
}

TEST_F(DamageRegisters, CollectingDamagedRecordsOverTheTables) {
    RegisterDamagedRecord(db.get(), 1, 10);
    RegisterDamagedRecord(db.get(), 1, 11);
    RegisterDamagedRecord(db.get(), 3, 30);
    kzplat::SetWallClock(3'500'000'000u);
    RegisterDamagedRecord(db.get(), 4, 40);
    DamagedRecordPair pairs[3];
    RegisterTimeStamp stamp;
    // Tables 1 to 4 are walked in ascending order, and table 2 adds nothing because it has no
    // register. The total of 4 counts all records found, although the list has room for three and
    // the one of table 4 is left out.
    EXPECT_EQ(CollectDamagedRecords(db.get(), 4, pairs, 3, &stamp), 4);
    // The registers of tables 1 and 3 still carry a time of 2004. The marker register was
    // refreshed by the last noting, after the clock was moved.
    EXPECT_EQ(stamp.fYear, 2014) << "the marker register's time";
    EXPECT_EQ(pairs[0].fTable, 1);
    EXPECT_EQ(pairs[0].fRecord, 10);
    EXPECT_EQ(pairs[1].fRecord, 11);
    EXPECT_EQ(pairs[2].fTable, 3);
    EXPECT_EQ(pairs[2].fRecord, 30);
    // Fewer tables, a list of one.
    DamagedRecordPair one[1];
    EXPECT_EQ(CollectDamagedRecords(db.get(), 2, one, 1, nullptr), 2);
    EXPECT_EQ(one[0].fRecord, 10);
    // An unreadable register makes the total -1.
    Bytes bad = *Companion(kDamagedRecordsType, 3);
    // Byte 20 lies in the month of the time stamp. The checksum is deliberately not renewed, which
    // makes the register of table 3 invalid.
    bad[20] ^= 1;
    PutInCompanion(kDamagedRecordsType, 3, bad);
    EXPECT_EQ(CollectDamagedRecords(db.get(), 4, pairs, 3, nullptr), -1);
    // State bytes that make the record address tables unreliable answer 51; the indexes'
    // reader has its own.
    struct Row {
        uint8_t state;
        int32_t records, indexes;
    };
    // The register of table 3 is still invalid here, so -1 shows that the registers were really
    // read and 51 that the state decided before that. States 2 and 3 affect the indexes alone and
    // state 4 the records alone; 1, 5, 6 and 7 affect both.
    for (const Row& r :
         {Row{0, -1, 0}, Row{1, 51, 51}, Row{2, -1, 51}, Row{3, -1, 51}, Row{4, 51, 0},
          Row{5, 51, 51}, Row{6, 51, 51}, Row{7, 51, 51}, Row{8, -1, 0}}) {
        SCOPED_TRACE(int(r.state));
        db->fHeader.fConsistencyState = r.state;
        EXPECT_EQ(CollectDamagedRecords(db.get(), 4, pairs, 3, nullptr), r.records);
        int32_t slot;
        EXPECT_EQ(ReadDamagedIndexes(db.get(), &slot, 1, nullptr), r.indexes);
    }
}

// The maintenance engine's check notes damaged indexes and empties the registers of the kinds
// it checked, each file updated on disk.
TEST_F(DamageRegisters, TheChecksClearTheRegistersByKind) {
    // There is no companion yet, so this noting is dropped. The same call is repeated once the
    // record noted through the storage services has created the file.
    MaintenanceWindowServices().RegisterDamagedIndex(db.get(), 4);
    StorageDamageServices().RegisterDamagedRecord(db.get(), 2, 9);
    MaintenanceWindowServices().RegisterDamagedIndex(db.get(), 4);
    RegisterDamagedStructureObject(kForms, 3, 0, nullptr);
    int32_t slot = 0;
    EXPECT_EQ(1, ReadDamagedIndexes(db.get(), &slot, 1, nullptr));
    MaintenanceWindowServices().ClearDamageRegisters(db.get(), kDamagedIndexesRegister);
    EXPECT_EQ(0, ReadDamagedIndexes(db.get(), &slot, 1, nullptr));
    // Clearing removes the resource itself and does not merely set its count to zero.
    EXPECT_FALSE(Companion(kDamagedIndexesType, 1));
    int32_t count = 0;
    Read(2, 1, &count);
    // Clearing one kind leaves the others alone, although index and record registers share the
    // companion.
    EXPECT_EQ(1, count);
    MaintenanceWindowServices().ClearDamageRegisters(db.get(), kDamagedRecordsRegister);
    Read(2, 1, &count);
    EXPECT_EQ(0, count);
    // The marker register goes together with the registers of the tables. Left behind, it would
    // still report damage.
    EXPECT_FALSE(Companion(kDamagedRecordsType, 0));
    EXPECT_FALSE(Companion(kDamagedRecordsType, 2));
    DamagedStructureObject entry;
    EXPECT_EQ(1, ReadDamagedStructureObjects(&entry, 1, nullptr));
    MaintenanceWindowServices().ClearDamageRegisters(db.get(), kDamagedStructureRegister);
    EXPECT_EQ(0, ReadDamagedStructureObjects(&entry, 1, nullptr));
    EXPECT_FALSE(Stored(StructurePath(), kDamagedStructureType, 1));
}

// A companion that can be neither opened nor created (a folder that may not be written, as the
// platform's access checks see it also for root): noting and stamping do nothing, reading
// finds nothing, and no register goes into the current file (checked at tear-down).
TEST_F(DamageRegisters, AnUnreadableCompanionReadsEmpty) {
    // Without write permission on the folder, the companion cannot be created. The data file
    // beside it stays as it was.
    ASSERT_EQ(::chmod(folder.Path("db").c_str(), 0555), 0);
    // The engine's last error is the caller's still.
    gLastError = -10502;
    RegisterDamagedRecord(db.get(), 2, 9);
    EXPECT_EQ(gLastError, -10502);
    RegisterDamagedIndex(db.get(), 3);
    StampOperationDate(db.get(), 3);
    EXPECT_FALSE(fs::exists(CompanionPath()));
    int32_t slot = 0;
    // A companion that is not there gives 0, as an empty register would, and not the -1 of an
    // invalid one. The slot is still set to -1.
    EXPECT_EQ(ReadDamagedRecords(db.get(), 2, &slot, 1), 0);
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(ReadDamagedRecords(db.get(), 0, &slot, 1), 0);
    EXPECT_EQ(ReadDamagedIndexes(db.get(), &slot, 1, nullptr), 0);
    DamagedRecordPair pair;
    EXPECT_EQ(CollectDamagedRecords(db.get(), 3, &pair, 1, nullptr), 0);
    int16_t day = 1, month = 1, year = 1;
    GetOperationDate(db.get(), 3, &day, &month, &year);
    EXPECT_EQ(year, 0);
    ClearDamageRegisters(db.get(), kDamagedRecordsRegister);
    // Without a data file it is the same.
    SetOpenDataFile(nullptr);
    RegisterDamagedRecord(nullptr, 2, 9);
    StampOperationDate(nullptr, 4);
    EXPECT_EQ(ReadDamagedRecords(nullptr, 2, &slot, 1), 0);
}

// The registers and dates are those of the data file given, whichever one the process holds
// open: none, or another one without a path.
TEST_F(DamageRegisters, TheRegistersAreThoseOfTheDataFileGiven) {
    DataFileContext unnamed;
    InitDataFileContext(unnamed);
    for (DataFileContext* open : {static_cast<DataFileContext*>(nullptr), &unnamed}) {
        SCOPED_TRACE(open ? "another data file open" : "none open");
        SetOpenDataFile(open);
        ClearDamageRegisters(db.get(), kDamagedRecordsRegister | kDamagedIndexesRegister);
        RegisterDamagedRecord(db.get(), 2, 9);
        // The record noted just before has created the companion; without it, this index would be
        // dropped in the first pass.
        MaintenanceWindowServices().RegisterDamagedIndex(db.get(), 3);
        StampOperationDate(db.get(), 4);
        int32_t slot = -1;
        EXPECT_EQ(ReadDamagedRecords(db.get(), 2, &slot, 1), 1);
        EXPECT_EQ(slot, 9);
        EXPECT_EQ(ReadDamagedIndexes(db.get(), &slot, 1, nullptr), 1);
        EXPECT_EQ(slot, 3);
        int16_t day = 0, month = 0, year = 0;
        GetOperationDate(db.get(), 4, &day, &month, &year);
        EXPECT_NE(year, 0);
        // The open one holds none of them.
        EXPECT_EQ(ReadDamagedRecords(open, 2, &slot, 1), 0);
        // The three variables still hold the date read from db, so the zero year shows that the
        // getter cleared it for a context without a path, and for a null one.
        GetOperationDate(open, 4, &day, &month, &year);
        EXPECT_EQ(year, 0);
    }
}

// A companion that exists but does not open for writing keeps what it holds: it is never
// replaced by a new one.
TEST_F(DamageRegisters, ACompanionThatDoesNotOpenIsNotReplaced) {
    ASSERT_EQ(kzplat::CreateResFileAtPath(CompanionPath().c_str()), noErr);
    // This resource would be lost if a failed open were taken for a missing file and a new
    // companion were created in its place.
    PutInCompanion(kLinkStamp, 0, kztest::Hex("03 61 62 63"));
    ASSERT_EQ(::chmod(CompanionPath().c_str(), 0444), 0);
    const Bytes before = kztest::ReadFileBytes(CompanionPath());
    RegisterDamagedRecord(db.get(), 2, 9);
    StampOperationDate(db.get(), 5);
    // The whole file is compared, so even a rewrite that kept the resource but changed the file's
    // layout would be noticed.
    EXPECT_EQ(kztest::ReadFileBytes(CompanionPath()), before);
    int32_t slot = 0;
    EXPECT_EQ(ReadDamagedRecords(db.get(), 2, &slot, 1), 0);
    ::chmod(CompanionPath().c_str(), 0644);
}

// A database open for reading only: nothing is stored in its files, what they hold is read.
TEST_F(DamageRegisters, ADatabaseOpenForReadingOnlyIsNotWritten) {
    RegisterDamagedRecord(db.get(), 2, 9);
    RegisterDamagedStructureObject(kMenus, 5, 0, nullptr);
    StampOperationDate(db.get(), 1);
    const Bytes companion = kztest::ReadFileBytes(CompanionPath());
    const Bytes structure = *Stored(StructurePath(), kDamagedStructureType, 1);
    auto state = std::make_unique<DatabaseOpenState>();
    state->fReadOnly = true;
    SetOpenDatabase(state.get());
    ClearDamageRegisters(db.get(), 7);
    RegisterDamagedRecord(db.get(), 2, 10);
    // Table 7 has no register yet, so this tries the creation of a new one, while the call before
    // it tries the change of an existing one.
    RegisterDamagedRecord(db.get(), 7, 1);
    RegisterDamagedStructureObject(kForms, 1, 1, nullptr);
    kzplat::SetWallClock(3'500'000'000u);
    StampOperationDate(db.get(), 1);
    StampOperationDate(db.get(), 3);
    int32_t slots[2];
    EXPECT_EQ(ReadDamagedRecords(db.get(), 2, slots, 2), 1);
    EXPECT_EQ(slots[0], 9);
    int16_t day = 0, month = 0, year = 0;
    GetOperationDate(db.get(), 1, &day, &month, &year);
    // The stamp of 2014 was refused, and the date stored before the database became read-only can
    // still be read.
    EXPECT_EQ(year, 2004);
    DamagedStructureObject entries[2];
    EXPECT_EQ(ReadDamagedStructureObjects(entries, 2, nullptr), 1);
    // The open database is reset before state goes out of scope, so that the process is not left
    // with a pointer to a destroyed object.
    SetOpenDatabase(nullptr);
    EXPECT_EQ(kztest::ReadFileBytes(CompanionPath()), companion);
    EXPECT_EQ(kztest::ToHex(*Stored(StructurePath(), kDamagedStructureType, 1)),
              kztest::ToHex(structure));
}

// A data file opened for reading only is not written even when it is not the open database's:
// what it is given decides, not what the process has open.
TEST_F(DamageRegisters, ADataFileOpenForReadingOnlyIsNotWritten) {
    RegisterDamagedRecord(db.get(), 2, 9);
    StampOperationDate(db.get(), 1);
    const Bytes companion = kztest::ReadFileBytes(CompanionPath());
    // The flag is set on the data file alone, and no open database has been set in this test. The
    // refusal must therefore come from the context passed in.
    db->fReadOnly = true;
    ClearDamageRegisters(db.get(), 2);
    RegisterDamagedRecord(db.get(), 2, 10);
    kzplat::SetWallClock(3'500'000'000u);
    StampOperationDate(db.get(), 1);
    int32_t slots[2];
    EXPECT_EQ(ReadDamagedRecords(db.get(), 2, slots, 2), 1);
    EXPECT_EQ(slots[0], 9);
    db->fReadOnly = false;
    EXPECT_EQ(kztest::ReadFileBytes(CompanionPath()), companion);
}

} // namespace
