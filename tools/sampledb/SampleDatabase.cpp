/*
 * Reads the tool's options, builds the sample's structure file and prepares the process-wide state
 * that the engine needs. MakeSampleStructure creates the file, writes the defaults, adds tables,
 * fields and relations for the chosen profile, stores the designer's record and closes the file.
 * The helpers work on the current resource file, so it has to be selected before definitions are
 * read or changed, and many failures are reported through gPseudoLastError. The order in which
 * tables and fields are added gives them the numbers by which the data half fills them.
 */
#include "SampleDatabase.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "access/AccessState.h"
#include "access/PasswordTables.h"
#include "dbfiles/DataLink.h"
#include "dbfiles/DatabaseFilesState.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResources.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/StructureEditing.h"
#include "toolbox/core/ProcessWideState.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/ToolboxCoreState.h"
#include "toolbox/system/ToolboxSystemState.h"

namespace {

// The alpha length matters for alpha fields, and unique has an effect only together with indexed.
// A subtable field gets no index at all.
struct SampleField {
    const char* name;
    FieldType type;
    int16_t alphaLength = 0;
    bool indexed = false;
    bool unique = false;
};

void SetName(uint8_t* slot, const char* name) {
    // Longer names are cut. The rest of the slot is not cleared here: AppendField has zeroed the
    // whole descriptor before.
    const size_t length = std::min<size_t>(std::strlen(name), kMaxFieldNameLength);
    slot[0] = uint8_t(length);
    std::memcpy(slot + 1, name, length);
}

void PString(const char* text, Str255 out) {
    const size_t length = std::min<size_t>(std::strlen(text), 255);
    out[0] = uint8_t(length);
    std::memcpy(out + 1, text, length);
}

// The index numbers of the structure, handed out in order.
struct IndexNumbers {
    // One counter serves the whole structure, subtable included. In the sample, ID gets 1, Name 2,
    // Phone 3, Number 4, the orders' Customer 5, Code 6 and the lines' Order 7.
    int16_t fNext = 1;
};

// Appends a field to the definition 'FIKz' id of the current file, as the structure editor lays
// it out: the data after the fixed data so far, the header's flags and fixed size kept up.
OSErr AppendField(int16_t id, const SampleField& field, IndexNumbers& indexes,
                  int16_t subtableId = 0) {
    Handle d = PseudoGet1Resource(kTableDescriptorType, id);
    if (!d) return gPseudoLastError != noErr ? gPseudoLastError : OSErr(resNotFound);
    const int32_t count = LoadS16BE(reinterpret_cast<uint8_t*>(*d));
    // Fields count from 1, so the new one is count + 1 and the definition ends where field count +
    // 2 would begin.
    const int32_t size = FieldDescriptorOffset(count + 2);
    SetHandleSize(d, size);
    if (MemError() != noErr) return MemError();
    // The pointer is taken after the resize, because SetHandleSize may move the block.
    uint8_t* p = reinterpret_cast<uint8_t*>(*d);
    uint8_t* f = p + FieldDescriptorOffset(count + 1);
    std::memset(f, 0, kFieldDescriptorSize);
    SetName(f + kFdName, field.name);
    f[kFdType] = uint8_t(field.type);
    Store16BE(f + kFdAlphaLength, uint16_t(field.alphaLength));
    const int16_t fixed = LoadS16BE(p + kTdFixedSize);
    const int32_t room = FixedFieldSize(field.type, field.alphaLength);
    // The field's data begins where the fixed data ended: with a fixed size of 8 and a field of 4
    // bytes, the offset is 8 and the new fixed size 12. A field without fixed data gets offset 0.
    Store16BE(f + kFdDataOffset, uint16_t(room > 0 ? fixed : 0));
    Store16BE(p + kTdFixedSize, uint16_t(fixed + room));
    if (IsVariableFieldType(field.type)) p[kTdVariableData] = 1;
    if (field.type == FieldType::kSubtable) {
        p[kTdHasSubtables] = 1;
        Store16BE(f + kFdSubtableId, uint16_t(subtableId));
    } else if (field.indexed) {
        Store16BE(f + kFdIndexNumber, uint16_t(indexes.fNext++));
        f[kFdAttributes] = uint8_t(kFieldIndexed | (field.unique ? kFieldUnique : 0));
    }
    Store16BE(p + kTdFieldCount, uint16_t(count + 1));
    // PseudoChangedResource is judged by the global alone, so an older error is cleared first.
    gPseudoLastError = noErr;
    PseudoChangedResource(d);
    return gPseudoLastError;
}

// The 'FIKz' id of table t of the structure's list.
int16_t DefinitionIdOf(int16_t t) {
    Handle list = PseudoGet1Resource(kStructureTableListType, 0);
    // The list must reach past the 16-bit id of entry t. An answer of 0 means that there is no
    // such table, and MakeTable turns it into resNotFound.
    if (!list || GetHandleSize(list) < TableListEntryOffset(t) + 2) return 0;
    return LoadS16BE(reinterpret_cast<uint8_t*>(*list) + TableListEntryOffset(t));
}

OSErr MakeTable(int16_t file, const char* name, int16_t x, int16_t y, int16_t* number,
                int16_t* id) {
    Str255 p;
    PString(name, p);
    // Flag 1: the table is listed visible (flag 0 marks it invisible).
    const OSErr err = CreateTable(file, p, false, 1, x, y, number);
    if (err != noErr) return err;
    *id = DefinitionIdOf(*number);
    return *id != 0 ? OSErr(noErr) : OSErr(resNotFound);
}

OSErr AppendFields(int16_t id, const std::vector<SampleField>& fields, IndexNumbers& indexes) {
    // Stops at the first error, with the fields before it already added. The structure's file must
    // be the current one, as AppendField looks up the definition there.
    for (const SampleField& f : fields) {
        const OSErr err = AppendField(id, f, indexes);
        if (err != noErr) return err;
    }
    return noErr;
}

// Sets a relation and, when asked, its deletion control.
OSErr Relate(int16_t file, int16_t table, int16_t field, int16_t targetTable, int16_t targetField,
             bool deletionControl) {
    OSErr err = SetRelation(file, table, field, targetTable, targetField);
    if (err != noErr || !deletionControl) return err;
    // The file is made current again before the definition is read and changed.
    PseudoUseResFile(file);
    Handle d = PseudoGet1Resource(kTableDescriptorType, DefinitionIdOf(table));
    if (!d) return gPseudoLastError != noErr ? gPseudoLastError : OSErr(resNotFound);
    // The bit is added to the flags that the relation already has.
    reinterpret_cast<uint8_t*>(*d)[FieldDescriptorOffset(field) + kFdRelationFlags] |=
        kRelationDeletionControl;
    gPseudoLastError = noErr;
    PseudoChangedResource(d);
    err = gPseudoLastError;
    if (err == noErr && !PseudoUpdateResFile(file)) err = gPseudoLastError;
    return err;
}

// The bench profile: one table of six fields.
OSErr BuildBench(int16_t file) {
    IndexNumbers indexes;
    int16_t bench = 0, benchId = 0;
    OSErr err = MakeTable(file, "Bench", 50, 50, &bench, &benchId);
    if (err != noErr) return err;
    PseudoUseResFile(file);
    // The order gives the field numbers 1 to 6 that FillBench uses.
    err = AppendFields(benchId,
                       {{"Key", FieldType::kLongInteger, 0, true, true},
                        {"First", FieldType::kAlpha, 20, true},
                        {"Second", FieldType::kAlpha, 20, true},
                        {"Amount", FieldType::kReal},
                        {"Count", FieldType::kLongInteger},
                        {"Note", FieldType::kText}},
                       indexes);
    if (err == noErr && !PseudoUpdateResFile(file)) err = gPseudoLastError;
    return err;
}

// The four tables come first, then their fields, then the relations, which name fields by number
// and so need both ends in place. The file is updated once after the fields; Relate sees to its
// own change.
OSErr BuildSample(int16_t file) {
    IndexNumbers indexes;
    int16_t customers = 0, orders = 0, products = 0, lines = 0;
    int16_t customersId = 0, ordersId = 0, productsId = 0, linesId = 0;
    OSErr err = MakeTable(file, "Customers", 50, 50, &customers, &customersId);
    if (err == noErr) err = MakeTable(file, "Orders", 300, 50, &orders, &ordersId);
    if (err == noErr) err = MakeTable(file, "Products", 550, 50, &products, &productsId);
    if (err == noErr) err = MakeTable(file, "Lines", 300, 300, &lines, &linesId);
    if (err != noErr) return err;

    PseudoUseResFile(file);
    err = AppendFields(customersId,
                       {{"ID", FieldType::kLongInteger, 0, true, true},
                        {"Name", FieldType::kAlpha, 40, true},
                        {"City", FieldType::kAlpha, 30},
                        {"Notes", FieldType::kText},
                        {"Photo", FieldType::kPicture},
                        {"Joined", FieldType::kDate},
                        {"Active", FieldType::kBoolean},
                        {"Rating", FieldType::kReal},
                        {"Visits", FieldType::kInteger},
                        {"Since", FieldType::kTime},
                        {"Big", FieldType::kInteger64},
                        {"Tag", FieldType::kIndexableNoData},
                        {"File", FieldType::kBlob}},
                       indexes);
    if (err != noErr) return err;

    // The subtable's definition, then its field in Customers.
    Str255 p;
    PString("Contacts", p);
    int16_t contactsId = 0;
    // For the subtable the number returned is used directly as the definition's id. It must exist
    // first, since the field in Customers stores it.
    err = CreateTable(file, p, true, 0, 50, 300, &contactsId);
    if (err != noErr) return err;
    PseudoUseResFile(file);
    // Added after the thirteen fields above, so it is field 14, the number under which the
    // contacts are filled in.
    err = AppendField(customersId, {"Contacts", FieldType::kSubtable}, indexes, contactsId);
    if (err == noErr)
        err = AppendFields(
            contactsId, {{"Kind", FieldType::kAlpha, 10}, {"Phone", FieldType::kAlpha, 20, true}},
            indexes);
    if (err == noErr)
        err = AppendFields(ordersId,
                           {{"Number", FieldType::kLongInteger, 0, true, true},
                            {"Customer", FieldType::kLongInteger, 0, true},
                            {"Placed", FieldType::kDate},
                            {"Total", FieldType::kReal}},
                           indexes);
    if (err == noErr)
        err = AppendFields(productsId,
                           {{"Code", FieldType::kAlpha, 20, true, true},
                            {"Label", FieldType::kAlpha, 40},
                            {"Price", FieldType::kReal}},
                           indexes);
    if (err == noErr)
        err = AppendFields(linesId,
                           {{"Order", FieldType::kLongInteger, 0, true},
                            {"Product", FieldType::kAlpha, 20},
                            {"Quantity", FieldType::kInteger}},
                           indexes);
    if (err == noErr && !PseudoUpdateResFile(file)) err = gPseudoLastError;
    if (err != noErr) return err;

    // Orders' Customer points to Customers' ID, with deletion control. Below, the lines' Order
    // points to the orders' Number and their Product to the products' Code.
    err = Relate(file, orders, 2, customers, 1, true);
    if (err == noErr) err = Relate(file, lines, 1, orders, 1, false);
    if (err == noErr) err = Relate(file, lines, 2, products, 1, false);
    return err;
}

void PutText(uint8_t* at, int32_t field, const char* text) {
    // The field size includes the length byte, so a field of 32 bytes holds 31 characters.
    const size_t length = std::min<size_t>(std::strlen(text), size_t(field - 1));
    at[0] = uint8_t(length);
    std::memcpy(at + 1, text, length);
}

// The designer (user 1, "Designer") with the password (empty: none), alone in list 0 of the
// password tables; list 1 stays empty.
OSErr SetDesignerPassword(int16_t file, const std::string& password) {
    // Tested before anything is changed. The copy into plain below relies on this limit.
    if (password.size() > size_t(kPasswordMax)) return paramErr;
    // The password table calls are given no file, so the structure file is set for them here and
    // reset before the return.
    PseudoSetStructureFile(PseudoFindResFile(file));
    PseudoUseResFile(file);
    PasswordTables tables;
    OSErr err = LoadPasswordTables(tables, 1);
    // Each allocation depends on the step before, so a null list with no error so far means that
    // one of the two handles could not be had.
    Handle record = err == noErr ? NewHandleClear(kUserRecordSize) : nullptr;
    Handle list = record ? NewHandleClear(4) : nullptr;
    if (err == noErr && !list) err = memFullErr;
    if (err == noErr) {
        uint8_t* r = reinterpret_cast<uint8_t*>(*record);
        PutText(r + kUserNameOffset, kUserNameField, "Designer");
        unsigned char plain[256], scrambled[256];
        plain[0] = uint8_t(password.size());
        std::memcpy(plain + 1, password.data(), password.size());
        ScramblePassword(scrambled, plain);
        std::memcpy(r + kUserPasswordOffset, scrambled, size_t(scrambled[0]) + 1);
        for (int32_t at = kUserReservedOffset; at < kUserCounterOffset; at += 2)
            Store16BE(r + at, 0xFFFF);
        // The date of the run: 1/1/2026.
        Store16BE(r + kUserDateOffset, 1);
        Store16BE(r + kUserDateOffset + 2, 1);
        Store16BE(r + kUserDateOffset + 4, 2026);
        // The list is a single 4-byte reference to the record. The record now belongs to the list,
        // and clearing the variable keeps the cleanup below from disposing of it.
        Store32Native(reinterpret_cast<uint8_t*>(*list), ToRef32(record));
        record = nullptr;
        // The list read (empty) is replaced by the designer's.
        if (tables.users[0]) DisposeHandle(tables.users[0]);
        tables.users[0] = list;
        tables.userCounts[0] = 1;
        err = SavePasswordTables(tables, true);
    }
    // Not null only when the record was made but never put into a list.
    if (record) DisposeHandle(record);
    DisposePasswordTables(tables);
    if (err == noErr && !PseudoUpdateResFile(file)) err = gPseudoLastError;
    PseudoSetStructureFile(nullptr);
    return err;
}

// Only digits pass, so signs and spaces are refused. Nine digits at most keep the value below
// 2147483647, and strtol cannot overflow.
bool ParseCount(const std::string& text, int32_t* out) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    *out = int32_t(std::strtol(text.c_str(), nullptr, 10));
    return true;
}

} // namespace

// Starts from the defaults, so an option not given has its default value. On failure message is
// set and out may be partly filled. Exactly one folder is needed: a second one, an unknown option
// or an option without its value gives the usage text.
bool ParseSampleOptions(const std::vector<std::string>& args, SampleOptions* out,
                        std::string* message) {
    *out = SampleOptions();
    const char* usage = kSampleUsage;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        // The next argument is taken as the value whatever it looks like, even when it begins with
        // '-'.
        if (a == "--password" && hasValue) {
            out->designerPassword = args[++i];
            if (out->designerPassword.size() > size_t(kPasswordMax)) {
                *message = "kzsample: the password holds at most 15 characters";
                return false;
            }
        } else if (a == "--records" && hasValue) {
            if (!ParseCount(args[++i], &out->recordCount)) {
                *message = "kzsample: the record count must be a number from 0 to 999999999";
                return false;
            }
        } else if (a == "--profile" && hasValue) {
            out->profile = args[++i];
            if (out->profile != "standard" && out->profile != "wide" && out->profile != "bench") {
                *message = "kzsample: the profile must be standard, wide or bench";
                return false;
            }
        } else if (a == "--cache" && hasValue) {
            if (!ParseCount(args[++i], &out->cacheMegabytes) || out->cacheMegabytes < 1 ||
                out->cacheMegabytes > 1024) {
                *message = "kzsample: the cache size must be a number of megabytes from 1 to 1024";
                return false;
            }
        } else if (a == "--other-order") {
            out->otherByteOrder = true;
        } else if (a == "--methods") {
            out->methods = true;
        } else if (!a.empty() && a[0] != '-' && out->folder.empty()) {
            out->folder = a;
        } else {
            *message = usage;
            return false;
        }
    }
    if (out->folder.empty()) {
        *message = usage;
        return false;
    }
    return true;
}

// Fails when the folder is missing or is not a folder. The file itself need not exist.
OSErr SampleFileSpec(const std::string& folder, const char* name, FSSpec* out) {
    FSRef ref;
    Boolean isFolder = false;
    OSErr err = FSPathMakeRef(reinterpret_cast<const uint8_t*>(folder.c_str()), &ref, &isFolder);
    if (err != noErr) return err;
    if (!isFolder) return dirNFErr;
    FSCatalogInfo info{};
    err = FSGetCatalogInfo(&ref, kFSCatInfoVolume | kFSCatInfoNodeID, &info, nullptr, nullptr,
                           nullptr);
    if (err != noErr) return err;
    Str255 p;
    PString(name, p);
    err = FSMakeFSSpec(info.volume, int32_t(info.nodeID), p, out);
    // fnfErr only says that there is no such file yet, and the spec can be used to create it.
    return err == fnfErr ? OSErr(noErr) : err;
}

void FixSampleClock() {
    kzplat::UseVirtualClock(true);
    const uint32_t now = TickCount();
    // The ticks are only moved forward. A clock already past the start, as on a second call in the
    // same process, is left alone.
    if (now < kSampleStartTicks) kzplat::AdvanceTicks(kSampleStartTicks - now);
    kzplat::SetWallClock(kSampleClock);
}

// Makes the structure afresh, replacing one of the same name. Each step runs only when those
// before it succeeded, but the file is closed in any case once it has been created.
OSErr MakeSampleStructure(const SampleOptions& options) {
    FSSpec spec;
    OSErr err = SampleFileSpec(options.folder, kSampleStructureName, &spec);
    if (err != noErr) return err;
    FixSampleClock();
    // The result is not used, since usually there is nothing to delete. If an old file stays in
    // the way, the creation below has to report it.
    FSpDelete(&spec);
    const int16_t file = PseudoCreateResFile(&spec, DatabaseCreator(), kPseudoKindStructure);
    if (file <= 0 || !PseudoFindResFile(file))
        return gPseudoLastError != noErr ? gPseudoLastError : OSErr(ioErr);
    DatabaseOpenState state;
    err = WriteNewStructureDefaults(state, file) ? OSErr(noErr) : gPseudoLastError;
    // The file must still be open after the defaults are written, because everything below works
    // through its number.
    if (err == noErr && !PseudoFindResFile(file)) err = ioErr;
    if (err == noErr) err = options.profile == "bench" ? BuildBench(file) : BuildSample(file);
    // The designer's record, with the password or none (an open logs the designer in without a
    // dialog then).
    if (err == noErr) err = SetDesignerPassword(file, options.designerPassword);
    PseudoCloseResFile(file, err == noErr);
    // The structure's companion resource file.
    if (err == noErr) err = CreateStructureResourceFile(spec, kPseudoKindStructure);
    return err;
}

void MakeSampleProcessState(const char* appResources) {
    // The international services read their tables from the application's resources, and the
    // failure lines their texts.
    ::setenv("KZ_APP_RSRC", appResources, 0);
    // The five groups of state are registered before the call that makes the state, so that it
    // finds them all.
    RegisterToolboxCoreState();
    RegisterToolboxSystemState();
    RegisterStorageState();
    RegisterDatabaseFilesState();
    RegisterAccessState();
    MakeProcessWideState(ProcessWideStart{});
}
