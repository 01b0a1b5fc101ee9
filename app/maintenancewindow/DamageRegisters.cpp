#include "maintenancewindow/DamageRegisters.h"

#include <kzmac/DateTimeUtils.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResources.h"
#include "maintenance/MaintenanceServices.h"
#include "maintenancewindow/ACancelOpDial.h"
#include "maintenancewindow/ARepairCheckDial.h"
#include "maintenancewindow/MaintenanceContext.h"
#include "maintenancewindow/MaintenanceLoopState.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "toolbox/core/NumericUtils.h"

namespace {

// Offsets of a register's fields.
constexpr int32_t kVersionAt = offsetof(DamageRegister, fVersion);
constexpr int32_t kMagicAt = offsetof(DamageRegister, fMagic);
constexpr int32_t kChecksumAt = offsetof(DamageRegister, fChecksum);
constexpr int32_t kSizeAt = offsetof(DamageRegister, fSize);
constexpr int32_t kTimeAt = offsetof(DamageRegister, fYear);
constexpr int32_t kCountAt = offsetof(DamageRegister, fCount);
constexpr int32_t kCapacityAt = offsetof(DamageRegister, fCapacity);
constexpr int32_t kEntriesAt = kRegisterHeaderSize;
constexpr int32_t kStructureNameAt = 12; // within an entry

const unsigned char kNoName[1] = {0};

// What each register type is made of.
struct RegisterShape {
    ResType fType;
    int32_t fCapacity;
    int32_t fEntrySize;
    int32_t fSize;
    // New entries are preset to all ones (-1) or all zeros.
    uint8_t fPreset;
};

constexpr RegisterShape kRecordShape{kDamagedRecordsType, kDamagedRecordCapacity, 4,
                                     kDamagedRecordsSize, 0xFF};
constexpr RegisterShape kIndexShape{kDamagedIndexesType, kDamagedIndexCapacity, 4,
                                    kDamagedIndexesSize, 0xFF};
constexpr RegisterShape kStructureShape{kDamagedStructureType, kDamagedStructureCapacity,
                                        kStructureEntrySize, kDamagedStructureSize, 0};

const RegisterShape* ShapeOf(ResType type) {
    switch (type) {
    case kDamagedRecordsType:
        return &kRecordShape;
    case kDamagedIndexesType:
        return &kIndexShape;
    case kDamagedStructureType:
        return &kStructureShape;
    default:
        return nullptr;
    }
}

int32_t Get32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 |
                   uint32_t(p[3]));
}

void Put32(uint8_t* p, int32_t value) {
    const auto v = uint32_t(value);
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

void Put16(uint8_t* p, int16_t value) {
    p[0] = uint8_t(uint16_t(value) >> 8);
    p[1] = uint8_t(value);
}

int16_t Get16(const uint8_t* p) {
    return int16_t(uint16_t(p[0]) << 8 | p[1]);
}

uint8_t* Bytes(Handle h) {
    return reinterpret_cast<uint8_t*>(*h);
}

// Locks a handle for the scope and puts its state back.
class HandleLock {
public:
    explicit HandleLock(Handle h) : fHandle(h), fState(HGetState(h)) { HLock(h); }
    ~HandleLock() { HSetState(fHandle, fState); }
    HandleLock(const HandleLock&) = delete;
    HandleLock& operator=(const HandleLock&) = delete;

private:
    Handle fHandle;
    SignedByte fState;
};

DateTimeRec Now() {
    uint32_t seconds = 0;
    GetDateTime(&seconds);
    DateTimeRec now{};
    SecondsToDate(seconds, &now);
    return now;
}

// The checksum of the register as the handle holds it, computed with the checksum field 0.
int16_t ChecksumOf(Handle h) {
    uint8_t* p = Bytes(h);
    uint8_t saved[4];
    std::memcpy(saved, p + kChecksumAt, 4);
    std::memset(p + kChecksumAt, 0, 4);
    const int16_t sum = XorChecksum16(p, GetHandleSize(h));
    std::memcpy(p + kChecksumAt, saved, 4);
    return sum;
}

// Writes the time of the change, the size and a new checksum.
void Seal(Handle h, const RegisterShape& shape) {
    uint8_t* p = Bytes(h);
    const DateTimeRec now = Now();
    const int16_t words[6] = {now.year, now.month, now.day, now.hour, now.minute, now.second};
    for (int i = 0; i < 6; ++i)
        Put32(p + kTimeAt + 4 * i, words[i]);
    Put32(p + kSizeAt, shape.fSize);
    Put32(p + kChecksumAt, 0);
    Put32(p + kChecksumAt, int32_t(uint16_t(XorChecksum16(p, shape.fSize))));
}

// A new, empty register of the shape: null when memory is short.
Handle NewRegister(const RegisterShape& shape) {
    Handle h = NewHandle(shape.fSize);
    if (!h || MemError() != noErr) return nullptr;
    uint8_t* p = Bytes(h);
    std::memset(p, 0, size_t(kEntriesAt));
    std::memset(p + kEntriesAt, shape.fPreset, size_t(shape.fSize - kEntriesAt));
    Put32(p + kVersionAt, kRegisterVersion);
    Put32(p + kMagicAt, int32_t(shape.fType));
    Put32(p + kCountAt, 0);
    Put32(p + kCapacityAt, shape.fCapacity);
    Seal(h, shape);
    return h;
}

// Removes a resource of the current file; false (the resource released) when it stays.
bool Remove(Handle h) {
    RemoveResource(h);
    if (ResError() != noErr) {
        ReleaseResource(h);
        return false;
    }
    DisposeHandle(h);
    return true;
}

// The data file's path, when there is a data file and it has one.
bool DataFileSpec(const DataFileContext* db, FSSpec* spec) {
    if (!db || db->fSegments[0].fSpec.name[0] == 0) return false;
    *spec = db->fSegments[0].fSpec;
    return true;
}

// The open database was opened so that nothing may be stored in its files: the structure's
// file is the open database's.
bool DatabaseIsReadOnly() {
    const DatabaseOpenState* state = OpenDatabase();
    return state && state->fReadOnly;
}

// Whether the data file's companion is known to be missing (not merely unopenable).
bool CompanionIsMissing(const FSSpec& data) {
    FSSpec companion;
    BuildCompanionFileSpec(data, kDataCompanionExtension, &companion);
    if (companion.name[0] == 0) return false;
    FInfo info;
    return FSpGetFInfo(&companion, &info) == fnfErr;
}

// The entry matches the item being noted.
using EntryMatch = bool (*)(const uint8_t* entry, const void* item);
using EntryStore = void (*)(uint8_t* entry, const void* item);

bool SameNumber(const uint8_t* entry, const void* item) {
    return Get32(entry) == *static_cast<const int32_t*>(item);
}

void StoreNumber(uint8_t* entry, const void* item) {
    Put32(entry, *static_cast<const int32_t*>(item));
}

// Notes an item in register (type, id) of the file of the kind: a register that fails its
// check is replaced by a new empty one, the item is added unless it is there already (counted
// past the capacity all the same), and the register is sealed and written.
void Note(const DataFileContext* db, const RegisterShape& shape, int16_t id, int16_t fileKind,
          bool create, const void* item, EntryMatch matches, EntryStore store) {
    AUseRsrcFile use(db, fileKind, create);
    if (!use.Writable()) return;
    Handle h = Get1Resource(shape.fType, id);
    if (h && !DamageRegisterIsValid(h, shape.fType)) {
        if (!Remove(h)) return;
        h = nullptr;
    }
    if (!h) {
        h = NewRegister(shape);
        if (!h) return;
        AddResource(h, shape.fType, id, kNoName);
        if (ResError() != noErr) {
            DisposeHandle(h);
            return;
        }
    }
    {
        HandleLock lock(h);
        uint8_t* p = Bytes(h);
        const int32_t count = Get32(p + kCountAt);
        const int32_t stored = std::min(count, shape.fCapacity);
        bool found = false;
        for (int32_t i = 0; i < stored && !found; ++i)
            found = matches(p + kEntriesAt + i * shape.fEntrySize, item);
        if (!found) {
            if (count < shape.fCapacity) store(p + kEntriesAt + count * shape.fEntrySize, item);
            if (count < INT32_MAX) Put32(p + kCountAt, count + 1);
        }
        Seal(h, shape);
    }
    ChangedResource(h);
    WriteResource(h);
    ReleaseResource(h);
}

// Reads register (type, id): calls copy with its entries and answers its count, 0 when there
// is none, -1 when it is not valid. The stamp (cleared first) takes its time.
template <class Copy>
int32_t Read(const DataFileContext* db, const RegisterShape& shape, int16_t id, int16_t fileKind,
             RegisterTimeStamp* stamp, Copy copy) {
    if (stamp) *stamp = RegisterTimeStamp{};
    AUseRsrcFile use(db, fileKind, false);
    if (use.File() == -1) return 0;
    Handle h = Get1Resource(shape.fType, id);
    if (!h) return 0;
    int32_t count = -1;
    if (DamageRegisterIsValid(h, shape.fType)) {
        HandleLock lock(h);
        const uint8_t* p = Bytes(h);
        count = Get32(p + kCountAt);
        copy(p + kEntriesAt, shape.fCapacity);
        if (stamp) {
            int32_t* words[6] = {&stamp->fYear, &stamp->fMonth,  &stamp->fDay,
                                 &stamp->fHour, &stamp->fMinute, &stamp->fSecond};
            for (int i = 0; i < 6; ++i)
                *words[i] = Get32(p + kTimeAt + 4 * i);
        }
    }
    ReleaseResource(h);
    return count;
}

// Copies up to min(n, capacity) numbers into slots preset to -1.
int32_t ReadNumbers(const DataFileContext* db, const RegisterShape& shape, int16_t id,
                    int32_t* slots, int32_t n, RegisterTimeStamp* stamp) {
    if (!slots || n < 0) n = 0;
    for (int32_t i = 0; i < n; ++i)
        slots[i] = -1;
    return Read(db, shape, id, kDataResourceFile, stamp,
                [&](const uint8_t* entries, int32_t capacity) {
                    for (int32_t i = 0; i < n && i < capacity; ++i)
                        slots[i] = Get32(entries + 4 * i);
                });
}

// The state byte of the data file's header (0 without one).
uint8_t DataFileState(const DataFileContext* db) {
    return db ? db->fHeader.fConsistencyState : 0;
}

struct StructureItem {
    ResType fType;
    int32_t fSubNumber;
    int32_t fId;
    ConstStr255Param fName;
};

bool SameType(const uint8_t* entry, const void* item) {
    return uint32_t(Get32(entry)) == static_cast<const StructureItem*>(item)->fType;
}

// Type, sub-number, id, and the name as its length byte and characters, the rest zero.
void StoreStructureObject(uint8_t* entry, const void* item) {
    const auto* o = static_cast<const StructureItem*>(item);
    Put32(entry, int32_t(o->fType));
    Put32(entry + 4, o->fSubNumber);
    Put32(entry + 8, o->fId);
    if (!o->fName) return;
    uint8_t* name = entry + kStructureNameAt;
    std::memset(name, 0, 256);
    std::memcpy(name, o->fName, size_t(o->fName[0]) + 1);
}

// Removes every resource of the type from the current file; false when one stays.
bool RemoveAll(ResType type) {
    while (Handle h = Get1IndResource(type, 1))
        if (!Remove(h)) return false;
    return true;
}

class DamageForStorage final : public IStorageDamageServices {
public:
    void RegisterDamagedRecord(const DataFileContext* db, int32_t t, int32_t n) override {
        ::RegisterDamagedRecord(db, t, n);
    }
};

// The registers and stamps for the maintenance engine and the error alerts.
class DamageForMaintenance final : public IMaintenanceWindowServices {
public:
    void StampOperationDate(const DataFileContext* db, int16_t kind) override {
        ::StampOperationDate(db, kind);
    }
    OSErr AddOperationDate(int16_t kind) override { return ::AddOperationDate(kind); }
    bool IsReportActive() override { return ::IsReportActive(); }
    void RegisterDamagedIndex(const DataFileContext* db, int32_t index) override {
        ::RegisterDamagedIndex(db, index);
    }
    void ClearDamageRegisters(const DataFileContext* db, int32_t mask) override {
        ::ClearDamageRegisters(db, mask);
    }
    // A repair cannot stop halfway through one of its parts: only stop all or continue.
    int16_t AskStopOperation(bool repair) override { return ::AskStopOperation(repair); }
    void EndMaintenanceCycle() override { TheMaintenanceLoop().leave = true; }
    bool RunStructureCheckDialog(StructureCheckContext& context) override {
        StructureCheckContext* const outer = fStructureCheck;
        fStructureCheck = &context;
        const bool ran = RunRepairCheckDialog(context);
        fStructureCheck = outer;
        return ran;
    }
    bool ServeStructureCheckDialog(int32_t percent) override {
        if (fStructureCheck) ShowCheckProgress(*fStructureCheck, percent);
        return false;
    }
    void SetCheckStepStatus(StructureCheckContext& context, int32_t kind, int32_t status) override {
        ::SetCheckStepStatus(context.dialog, kind, status);
    }
    void FinishStructureCheckReport(StructureCheckContext& context, int32_t errors,
                                    bool toLog) override {
        ::FinishStructureCheckReport(context, errors, toLog);
    }
    void ShowCheckStatus(ConstStr255Param first, ConstStr255Param second) override {
        ::ShowCheckStatus(first, second);
    }
    void RegisterDamagedStructureObject(ResType type, int16_t id, int32_t extra,
                                        ConstStr255Param name) override {
        ::RegisterDamagedStructureObject(type, id, extra, name);
    }

private:
    // The structure check whose dialog is running, for its thermometer.
    StructureCheckContext* fStructureCheck = nullptr;
};

// What the registers install for the storage engine and the maintenance window.
struct DamageServices {
    DamageForStorage storage;
    DamageForMaintenance maintenance;
};
DamageServices gDamageServices;

} // namespace

AUseRsrcFile::AUseRsrcFile(const DataFileContext* db, int16_t kind, bool create)
    : fKind(kind), fSaved(CurResFile()) {
    if (fKind == kDataResourceFile) {
        FSSpec data;
        if (!DataFileSpec(db, &data)) return;
        // Opening leaves its code as the engine's last error: the caller's stays.
        const int16_t lastError = gLastError;
        // A data file opened for reading only is never written, whichever database it is.
        const bool readOnly = db->fReadOnly || DatabaseIsReadOnly();
        int16_t ref = OpenDataResourceFile(data, readOnly ? fsRdPerm : fsRdWrPerm);
        // Only a missing companion is made: one that exists but does not open keeps what it
        // holds.
        if (ref == -1 && create && !readOnly && CompanionIsMissing(data) &&
            CreateDataResourceFile(data) == noErr)
            ref = OpenDataResourceFile(data, fsRdWrPerm);
        gLastError = lastError;
        if (ref == -1) return;
        fFile = ref;
        fOpened = true;
        fWritable = !readOnly;
        UseResFile(ref);
    } else if (fKind == kStructureResourceFile) {
        if (gStructureResFile == -1) return;
        fFile = gStructureResFile;
        fWritable = !DatabaseIsReadOnly();
        UseResFile(fFile);
    }
}

AUseRsrcFile::~AUseRsrcFile() {
    if (fOpened) CloseResFile(fFile);
    UseResFile(fSaved);
}

bool DamageRegisterIsValid(Handle h, ResType type) {
    const RegisterShape* shape = ShapeOf(type);
    if (!h || !*h || !shape) return false;
    const Size size = GetHandleSize(h);
    if (size != shape->fSize) return false;
    HandleLock lock(h);
    const uint8_t* p = Bytes(h);
    const int16_t sum = ChecksumOf(h);
    return Get32(p + kSizeAt) == size && (Get32(p + kChecksumAt) & 0xFFFF) == uint16_t(sum) &&
           uint32_t(Get32(p + kMagicAt)) == type && Get32(p + kCapacityAt) == shape->fCapacity &&
           Get32(p + kCountAt) >= 0;
}

void RegisterDamagedRecord(const DataFileContext* db, int32_t table, int32_t record) {
    // The register's id is the table number.
    if (table < 0 || table > INT16_MAX) return;
    if (table != 0) RegisterDamagedRecord(db, 0, 0);
    if (record >= kFirstTemporaryRecord) return;
    Note(db, kRecordShape, int16_t(table), kDataResourceFile, true, &record, SameNumber,
         StoreNumber);
}

void RegisterDamagedIndex(const DataFileContext* db, int32_t index) {
    if (index <= 0) return;
    Note(db, kIndexShape, kDamageRegisterId, kDataResourceFile, false, &index, SameNumber,
         StoreNumber);
}

void RegisterDamagedStructureObject(ResType type, int32_t id, int32_t subNumber,
                                    ConstStr255Param name) {
    const StructureItem item{type, subNumber, id, name};
    Note(nullptr, kStructureShape, kDamageRegisterId, kStructureResourceFile, false, &item,
         SameType, StoreStructureObject);
}

namespace {

// Today's date as the date of operation kind in the current resource file, marked changed (the
// caller writes the file); an older one goes. The handle added (null on an error, in err).
Handle AddDateResource(int16_t kind, OSErr* err) {
    *err = noErr;
    if (Handle old = Get1Resource(kOperationDateType, kind)) {
        if (!Remove(old)) {
            *err = ResError() != noErr ? ResError() : OSErr(resNotFound);
            return nullptr;
        }
    }
    Handle h = NewHandle(kOperationDateSize);
    if (!h || MemError() != noErr) {
        *err = memFullErr;
        return nullptr;
    }
    const DateTimeRec now = Now();
    Put16(Bytes(h), now.year);
    Put16(Bytes(h) + 2, now.month);
    Put16(Bytes(h) + 4, now.day);
    AddResource(h, kOperationDateType, kind, kNoName);
    *err = ResError();
    if (*err != noErr) {
        DisposeHandle(h);
        return nullptr;
    }
    ChangedResource(h);
    return h;
}

} // namespace

void StampOperationDate(const DataFileContext* db, int16_t kind) {
    if (kind < kFirstOperationKind || kind > kLastOperationKind) return;
    // A database opened for reading only takes no stamp: its files are not even opened for one.
    if (DatabaseIsReadOnly()) return;
    AUseRsrcFile use(
        db, kind <= kLastStructureOperationKind ? kStructureResourceFile : kDataResourceFile, true);
    if (!use.Writable()) return;
    if (Handle old = Get1Resource(kOperationDateType, kind)) {
        if (!Remove(old)) return;
        UpdateResFile(use.File());
    }
    OSErr err = noErr;
    Handle h = AddDateResource(kind, &err);
    if (!h) return;
    WriteResource(h);
    UpdateResFile(use.File());
    ReleaseResource(h);
}

OSErr AddOperationDate(int16_t kind) {
    if (kind < kFirstOperationKind || kind > kLastOperationKind) return paramErr;
    OSErr err = noErr;
    AddDateResource(kind, &err);
    return err;
}

void GetOperationDate(const DataFileContext* db, int16_t kind, int16_t* day, int16_t* month,
                      int16_t* year) {
    int16_t parts[3] = {0, 0, 0}; // year, month, day
    if (kind >= kFirstOperationKind && kind <= kLastOperationKind) {
        AUseRsrcFile use(
            db, kind <= kLastStructureOperationKind ? kStructureResourceFile : kDataResourceFile,
            false);
        if (use.File() != -1) {
            if (Handle h = Get1Resource(kOperationDateType, kind)) {
                if (*h && GetHandleSize(h) == kOperationDateSize)
                    for (int i = 0; i < 3; ++i)
                        parts[i] = Get16(Bytes(h) + 2 * i);
                ReleaseResource(h);
            }
        }
    }
    if (year) *year = parts[0];
    if (month) *month = parts[1];
    if (day) *day = parts[2];
}

int32_t ReadDamagedRecords(const DataFileContext* db, int32_t table, int32_t* slots, int32_t n,
                           RegisterTimeStamp* stamp) {
    if (table < 0 || table > INT16_MAX) {
        for (int32_t i = 0; slots && i < n; ++i)
            slots[i] = -1;
        if (stamp) *stamp = RegisterTimeStamp{};
        return 0;
    }
    return ReadNumbers(db, kRecordShape, int16_t(table), slots, n, stamp);
}

int32_t CollectDamagedRecords(const DataFileContext* db, int32_t tables, DamagedRecordPair* pairs,
                              int32_t max, RegisterTimeStamp* stamp) {
    if (!pairs || max < 0) max = 0;
    int32_t marker = -1;
    ReadDamagedRecords(db, 0, &marker, 1, stamp);
    for (int32_t i = 0; i < max; ++i)
        pairs[i] = DamagedRecordPair{};
    std::vector<int32_t> buffer(static_cast<size_t>(max));
    int32_t total = 0;
    int32_t stored = 0;
    for (int32_t t = 1; t <= tables && t <= INT16_MAX; ++t) {
        const int32_t n = ReadDamagedRecords(db, t, buffer.data(), max, nullptr);
        if (total == -1) continue;
        if (n == -1) {
            total = -1;
            continue;
        }
        total = total > INT32_MAX - n ? INT32_MAX : total + n;
        for (int32_t i = 0; i < n && i < max && stored < max; ++i)
            pairs[stored++] = DamagedRecordPair{t, buffer[size_t(i)]};
    }
    switch (DataFileState(db)) {
    case 1:
    case 4:
    case 5:
    case 6:
    case 7:
        return kUnreliableRegister;
    default:
        return total;
    }
}

int32_t ReadDamagedIndexes(const DataFileContext* db, int32_t* slots, int32_t n,
                           RegisterTimeStamp* stamp) {
    const int32_t count = ReadNumbers(db, kIndexShape, kDamageRegisterId, slots, n, stamp);
    switch (DataFileState(db)) {
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
        return kUnreliableRegister;
    default:
        return count;
    }
}

int32_t ReadDamagedStructureObjects(DamagedStructureObject* entries, int32_t n,
                                    RegisterTimeStamp* stamp) {
    if (!entries || n < 0) n = 0;
    for (int32_t i = 0; i < n; ++i)
        entries[i] = DamagedStructureObject{};
    return Read(nullptr, kStructureShape, kDamageRegisterId, kStructureResourceFile, stamp,
                [&](const uint8_t* from, int32_t capacity) {
                    for (int32_t i = 0; i < n && i < capacity; ++i) {
                        const uint8_t* e = from + i * kStructureEntrySize;
                        DamagedStructureObject& o = entries[i];
                        o.fType = uint32_t(Get32(e));
                        o.fSubNumber = Get32(e + 4);
                        o.fId = Get32(e + 8);
                        std::memcpy(o.fName, e + kStructureNameAt, size_t(e[kStructureNameAt]) + 1);
                    }
                });
}

void ClearDamageRegisters(const DataFileContext* db, int32_t mask) {
    // A database opened for reading only keeps its registers: its files are not even opened.
    if (DatabaseIsReadOnly()) return;
    if (mask & (kDamagedRecordsRegister | kDamagedIndexesRegister)) {
        AUseRsrcFile use(db, kDataResourceFile, false);
        if (use.Writable()) {
            if (mask & kDamagedRecordsRegister) RemoveAll(kDamagedRecordsType);
            if (mask & kDamagedIndexesRegister) RemoveAll(kDamagedIndexesType);
            UpdateResFile(use.File());
        }
    }
    if (mask & kDamagedStructureRegister) {
        AUseRsrcFile use(nullptr, kStructureResourceFile, false);
        if (use.Writable()) {
            if (Handle h = Get1Resource(kDamagedStructureType, kDamageRegisterId)) (void)Remove(h);
            UpdateResFile(use.File());
        }
    }
}

void InstallDamageRegisterServices() {
    SetStorageDamageServices(&gDamageServices.storage);
    SetMaintenanceWindowServices(&gDamageServices.maintenance);
}

void RemoveDamageRegisterServices() {
    if (&StorageDamageServices() == &gDamageServices.storage) SetStorageDamageServices(nullptr);
    if (&MaintenanceWindowServices() == &gDamageServices.maintenance)
        SetMaintenanceWindowServices(nullptr);
}

bool AreDamageRegisterServicesInstalled() {
    return &StorageDamageServices() == &gDamageServices.storage &&
           &MaintenanceWindowServices() == &gDamageServices.maintenance;
}
