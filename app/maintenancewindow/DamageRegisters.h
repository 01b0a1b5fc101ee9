// The registers of damaged records, indexes and structure objects, and the dates of the last
// maintenance operations. Both are resources: those of the data file in its companion resource
// file ('RegR' per table, 'RegI' 1, 'RegA' 3 to 11), those of the structure in the structure's
// resource file ('RegS' 1, 'RegA' 1 and 2). A register is one big-endian record:
//
//   version 256, magic (its resource type), checksum (XorChecksum16 of the record with this
//   field 0, in the low 16 bits), size, year, month, day, hour, minute, second of the last
//   change, count (of items noted, counting on past the capacity), capacity, the entries.
//
// A register is used only when it passes the validity test: its handle's size, the size field
// and its type's record size agree, the capacity is its type's, the count is not negative, the
// checksum matches and the magic is the type. A writer removes one that fails and starts anew; a
// reader answers -1 and leaves it alone.
//
// Each call takes the data file it works on (its companion holds the data file's registers; null
// when no data file is open). When the data file's companion can be neither opened nor created
// (or there is no data file, or it has no path, or the database is open for reading only), noting
// and stamping in it do nothing and reading finds nothing: no register goes into whichever file
// happens to be current.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/VObject.h"

struct DataFileContext;

constexpr ResType kDamagedRecordsType = 0x52656752;   // 'RegR'
constexpr ResType kDamagedIndexesType = 0x52656749;   // 'RegI'
constexpr ResType kDamagedStructureType = 0x52656753; // 'RegS'
constexpr ResType kOperationDateType = 0x52656741;    // 'RegA'

constexpr int32_t kRegisterVersion = 256;
// The fixed fields of a register in their order, each stored big-endian; the entries follow.
struct DamageRegister {
    int32_t fVersion;
    int32_t fMagic;
    int32_t fChecksum;
    int32_t fSize;
    int32_t fYear, fMonth, fDay, fHour, fMinute, fSecond;
    int32_t fCount;
    int32_t fCapacity;
};
constexpr int32_t kRegisterHeaderSize = 48;
static_assert(sizeof(DamageRegister) == kRegisterHeaderSize);
constexpr int32_t kDamagedRecordCapacity = 50;
constexpr int32_t kDamagedIndexCapacity = 10;
constexpr int32_t kDamagedStructureCapacity = 10;
// A structure entry: type, sub-number, id, then a 256-byte length-byte name.
constexpr int32_t kStructureEntrySize = 268;
constexpr int32_t kDamagedRecordsSize = kRegisterHeaderSize + kDamagedRecordCapacity * 4;
constexpr int32_t kDamagedIndexesSize = kRegisterHeaderSize + kDamagedIndexCapacity * 4;
constexpr int32_t kDamagedStructureSize =
    kRegisterHeaderSize + kDamagedStructureCapacity * kStructureEntrySize;
static_assert(kDamagedRecordsSize == 248 && kDamagedIndexesSize == 88 &&
              kDamagedStructureSize == 2728);
// The id of the index and structure registers; the record registers' id is the table number,
// 0 being the marker register that carries the time of the last registration.
constexpr int16_t kDamageRegisterId = 1;
// Record numbers from here on are temporary records of a transaction: never noted.
constexpr int32_t kFirstTemporaryRecord = 18000000;
// An operation date: 6 bytes, year, month, day.
constexpr int32_t kOperationDateSize = 6;
constexpr int16_t kFirstOperationKind = 1;
constexpr int16_t kLastOperationKind = 11;
// Kinds up to this one are the structure's; the others the data file's.
constexpr int16_t kLastStructureOperationKind = 2;
// What the readers answer when the data file's own state says the registers cannot be trusted
// (more than 50 records, more than 10 indexes).
constexpr int32_t kUnreliableRegister = 51;

// The files an AUseRsrcFile makes current.
constexpr int16_t kDataResourceFile = 1;
constexpr int16_t kStructureResourceFile = 2;

// Makes a database's resource file current for the time of one operation. Kind 1: the companion
// of data file db, opened for reading and writing (and, when asked, created when it does not
// exist yet: one that exists but does not open is never replaced) and closed again at the end;
// for a database open for reading only it opens for reading and is never created. Kind 2: the
// structure's resource file, which stays open. Any other kind changes nothing. The destructor
// makes the saved file current again.
class AUseRsrcFile : public VObject {
public:
    AUseRsrcFile(const DataFileContext* db, int16_t kind, bool create);
    ~AUseRsrcFile() override;
    AUseRsrcFile(const AUseRsrcFile&) = delete;
    AUseRsrcFile& operator=(const AUseRsrcFile&) = delete;

    // The file made current, -1 when none.
    int16_t File() const { return fFile; }
    // Whether a file was made current and may be written.
    bool Writable() const { return fFile != -1 && fWritable; }

private:
    int16_t fKind;
    int16_t fSaved;
    int16_t fFile = -1;
    bool fOpened = false;
    bool fWritable = false;
};

// The time of a register's last change.
struct RegisterTimeStamp {
    int32_t fYear = 0;
    int32_t fMonth = 0;
    int32_t fDay = 0;
    int32_t fHour = 0;
    int32_t fMinute = 0;
    int32_t fSecond = 0;
};
static_assert(sizeof(RegisterTimeStamp) == 24);

// A damaged structure object as the register keeps it.
struct DamagedStructureObject {
    ResType fType = 0;
    int32_t fSubNumber = 0;
    int32_t fId = 0;
    Str255 fName = {0};
};

// A damaged record of a table.
struct DamagedRecordPair {
    int32_t fTable = -1;
    int32_t fRecord = -1;
};

// Whether h is a valid register of the type (see above).
bool DamageRegisterIsValid(Handle h, ResType type);

// Notes record n of table t (and, for a table other than 0, record 0 of the marker register).
void RegisterDamagedRecord(const DataFileContext* db, int32_t table, int32_t record);
// Notes index i.
void RegisterDamagedIndex(const DataFileContext* db, int32_t index);
// Notes a structure object; the register keeps one entry per resource type, the first noted.
// name: a length-byte string or null.
void RegisterDamagedStructureObject(ResType type, int32_t id, int32_t subNumber,
                                    ConstStr255Param name);

// Stamps today's date as the date of operation kind 1 to 11 (others are refused).
void StampOperationDate(const DataFileContext* db, int16_t kind);
// Adds it to the current resource file instead, marked changed for its writer; the error.
OSErr AddOperationDate(int16_t kind);
// The date of the operation kind; all three 0 when there is none.
void GetOperationDate(const DataFileContext* db, int16_t kind, int16_t* day, int16_t* month,
                      int16_t* year);

// Fills the n slots with -1, then with the first min(n, capacity) entries of table t's
// register, and the stamp (cleared first, may be null) with its time; answers the register's
// count, 0 when there is none, -1 when it is not valid.
int32_t ReadDamagedRecords(const DataFileContext* db, int32_t table, int32_t* slots, int32_t n,
                           RegisterTimeStamp* stamp);
inline int32_t ReadDamagedRecords(const DataFileContext* db, int32_t table, int32_t* slots,
                                  int32_t n) {
    return ReadDamagedRecords(db, table, slots, n, nullptr);
}
// The damaged records of tables 1 to tables as up to max pairs (preset to -1, -1), the stamp
// being that of the marker register; answers the total count (-1 when a register is not
// valid), or 51 when the data file's state says its record address tables are unreliable.
int32_t CollectDamagedRecords(const DataFileContext* db, int32_t tables, DamagedRecordPair* pairs,
                              int32_t max, RegisterTimeStamp* stamp);
// Like ReadDamagedRecords for the index register; 51 when the data file's state says its
// indexes are unreliable.
int32_t ReadDamagedIndexes(const DataFileContext* db, int32_t* slots, int32_t n,
                           RegisterTimeStamp* stamp);
// Like ReadDamagedRecords for the structure register (the entries are cleared first).
int32_t ReadDamagedStructureObjects(DamagedStructureObject* entries, int32_t n,
                                    RegisterTimeStamp* stamp);

// The bit of value 1 removes every record register, 2 the index register (both in the data
// file's companion), 4 the structure register; each file is updated on disk afterwards.
void ClearDamageRegisters(const DataFileContext* db, int32_t mask);

// Installs the registers as the storage engine's and the maintenance engine's (and removes
// them).
void InstallDamageRegisterServices();
void RemoveDamageRegisterServices();
// Whether the services in place are the registers' (the state the entry makes).
bool AreDamageRegisterServicesInstalled();
