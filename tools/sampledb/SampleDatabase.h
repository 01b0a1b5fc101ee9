// The sample database: a structure made through the system's own calls only, holding every field
// type, a subtable, relations with and without deletion control, and unique and plain indexes.
// Two runs write the same bytes: the clock is fixed for the run and the resource ids come from
// the platform's random source, which starts from its seed in every process.
//
// The sample ("Sample.KzB"):
//   table 1 "Customers": ID long integer (unique index), Name alpha 40 (index), City alpha 30,
//     Notes text, Photo picture, Joined date, Active boolean, Rating real, Visits integer,
//     Since time, Big 64-bit integer, Tag indexable without data, File BLOB, Contacts subtable
//     ("Contacts": Kind alpha 10, Phone alpha 20 (index));
//   table 2 "Orders": Number long integer (unique index), Customer long integer related to
//     Customers' ID with deletion control (index), Placed date, Total real;
//   table 3 "Products": Code alpha 20 (unique index), Label alpha 40, Price real;
//   table 4 "Lines": Order long integer related to Orders' Number (index), Product alpha 20
//     related to Products' Code, Quantity integer.
// Index numbers run from 1 over the whole structure in the order above. The structure's
// companion is "Sample.RSR"; its password tables hold the designer (user 1, "Designer") with the
// password given, or none.
//
// The data file ("Sample.KzD", companion "Sample.KzR", second segment "Sample.KzS"): every
// table holds the record count's records, the first half in segment 1 and the rest in segment 2,
// and the deleted ones among them; every index holds the keys of the live records.
//
// The bench profile makes another structure: one table "Bench" (see BenchRecord below).
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

struct DataFileContext;

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr char kSampleStructureName[] = "Sample.KzB";
constexpr char kSampleDataName[] = "Sample.KzD";
// The clock of a run: 2026-01-01 00:00:00, local seconds since 1904.
constexpr uint32_t kSampleClock = 3850070400u;
// The tick count each half starts from. The virtual clock goes on from the real one's ticks
// when it is turned on, which vary with the machine's load; the stamps and dates of the files
// are drawn from the ticks, so each half moves them on to this count first.
constexpr uint32_t kSampleStartTicks = 3600;
// Sets the run's fixed clock: ticks at least kSampleStartTicks, the wall clock at kSampleClock.
void FixSampleClock();

struct SampleOptions {
    std::string folder;
    // The designer's password; empty: none.
    std::string designerPassword;
    // Records per table, and the field profile ("standard", "wide" or "bench").
    int32_t recordCount = 100;
    std::string profile = "standard";
    // The data file in the other byte order than the host's.
    bool otherByteOrder = false;
    // The sample's project methods (kSampleMethods) stored in the structure.
    bool methods = false;
    // The plug-ins folder whose routines the methods call (kzsample: the application bundle's
    // Contents/Plugins), loaded while the methods are tokenized; empty: none, and a routine's
    // name then reads as a variable's.
    std::string pluginsFolder;
    // The database cache's megabytes while the data file is written (1 to 1024); 0: 48, or for
    // the bench profile of more than 100,000 records 256 (48 when 256 cannot be had). The records
    // and index keys do not depend on it; where the items lie in the file does once the cache fills
    // up.
    int32_t cacheMegabytes = 0;
    // Called by MakeSampleData once the data file is made and flushed, while it is still open
    // with the tables' states of the running process (the query benchmark times its queries
    // there); its error ends the making. None: nothing.
    std::function<OSErr(DataFileContext&)> whileOpen;
};

// kzsample <folder> [--password <text>] [--records <count>] [--profile standard|wide|bench]
//                   [--other-order] [--cache <megabytes>] [--methods]
// False with a message for anything else (the usage for a wrong use).
constexpr char kSampleUsage[] = "usage: kzsample <folder> [--password <text>] [--records <count>] "
                                "[--profile standard|wide|bench] [--other-order] "
                                "[--cache <megabytes>] [--methods]";
bool ParseSampleOptions(const std::vector<std::string>& args, SampleOptions* out,
                        std::string* message);

// Makes the process-wide objects of the toolbox, the storage engine, the database files and the
// access layer, which a sample is made with, the application's resources at appResources
// (KZ_APP_RSRC, kept when it is set already). A program that makes or opens samples calls it
// once at its start.
void MakeSampleProcessState(const char* appResources);

// Writes folder/Sample.KzB and its companion (replacing those that are there). The process-wide
// objects of the toolbox, the storage engine, the database files and the access layer must be
// made (MakeSampleProcessState). Answers the first error.
OSErr MakeSampleStructure(const SampleOptions& options);

// The data half: folder/Sample.KzD with its companion and a second segment (Sample.KzS),
// made for the structure MakeSampleStructure wrote, through the system's own calls: the new
// data file (command-line form, no dialog), a segment added, the tables added to its directory,
// every index created by the index builder, the records saved field by field and some of them
// deleted. Every table holds records and deleted records; the records of each table lie in
// both segments. The same process-wide objects as MakeSampleStructure (and the access layer's)
// must be made; with the other byte order, the swap templates must be loaded. Answers the first
// error.
OSErr MakeSampleData(const SampleOptions& options);

// The records of the "standard" and "wide" profiles: record i (1 to the record count) of each
// table, from one seeded generator; the deleted ones (IsSampleRecordDeleted) are saved, then
// deleted. The wide profile makes the texts, pictures and BLOBs eight times longer.
constexpr char kSampleSegmentName[] = "Sample.KzS";
struct SampleContact {
    std::string kind;
    std::string phone;
};
struct SampleCustomer {
    int32_t id = 0;
    std::string name, city;
    std::string notes;          // text
    std::vector<uint8_t> photo; // picture ('PICT' bytes); empty: none
    int16_t joinedDay = 0, joinedMonth = 0, joinedYear = 0;
    bool active = false;
    double rating = 0;
    int16_t visits = 0;
    int32_t since = 0; // time, seconds
    int64_t big = 0;
    std::vector<uint8_t> file; // BLOB; empty: none
    std::vector<SampleContact> contacts;
};
struct SampleOrder {
    int32_t number = 0, customer = 0;
    int16_t placedDay = 0, placedMonth = 0, placedYear = 0;
    double total = 0;
};
struct SampleProduct {
    std::string code, label;
    double price = 0;
};
struct SampleLine {
    int32_t order = 0;
    std::string product;
    int16_t quantity = 0;
};
SampleCustomer SampleCustomerRecord(int32_t i, bool wide);
SampleOrder SampleOrderRecord(int32_t i, int32_t count);
SampleProduct SampleProductRecord(int32_t i);
SampleLine SampleLineRecord(int32_t i, int32_t count);
// Records 3, 10, 17, … (i mod 7 = 3) are deleted in every table of the standard profiles;
// no order or line names a deleted record.
bool IsSampleRecordDeleted(int32_t i);

// The "bench" profile: one table "Bench" of six fields: Key long integer (unique index),
// First alpha 20 (index), Second alpha 20 (index), Amount real, Count long integer, Note text
// (60 characters in every record). Record i (1 to N) comes from BenchRecord(kBenchSeed, i);
// every third record (i mod 3 = 0) is deleted once all are saved.
constexpr uint32_t kBenchSeed = 20260101u;
struct BenchValues {
    int32_t key = 0;
    std::string first, second;
    double amount = 0;
    int32_t count = 0;
    std::string note; // 60 characters
};
BenchValues BenchRecord(uint32_t seed, int32_t i);
inline bool IsBenchRecordDeleted(int32_t i) {
    return i % 3 == 0;
}

// The project methods of --methods, in the order of the method list ('TPKz' 0): each a method
// text (lines cut at carriage returns) stored as the 'CCKz' resource of its id, and its access
// group (0: everybody). SetCustomer sets City and Visits of the current Customers record, the
// second through Twice, which answers twice its parameter; GroupOnly is for group 1 alone; Empty
// does nothing, for timing a method's run alone.
//
// OdbcRoundTrip goes through the ODBC bridge's commands to the database of the process variable
// odbcConnection (a connection string, kept unchanged; the completed one goes to connText): it
// makes the table kz_items, inserts 20 rows through bound parameters (a longint, a real, a date
// and two texts holding é, à and €), reads them back into arrays with a row-array
// size of 10 (three fetches, each array's size after each in count1 to count3), lists the tables
// with empty patterns into tableNames, and disconnects; each command's result goes to its rc
// variable. OdbcOnError, for the bridge's error method, counts its calls in odbcErrorCalls and
// keeps its code and text in odbcErrorCode and odbcErrorText.
struct SampleMethod {
    const char* name;
    int16_t resourceId;
    int16_t group;
    const char* text;
};
// Texts in the methods are in the Mac character set: "\x8E" is é, "\x88" à, "\xDB" €. A text
// constant holds at most 80 characters: longer statements are joined.
constexpr char kOdbcRoundTripText[] =
    "Declare Long(odbcConn;odbcStmt;odbcQuery;odbcTables;inId;rowSize)\r"
    "Declare Real(inAmount)\r"
    "Declare Date(inPlaced)\r"
    "Declare Text(inLabel;inNote;connText)\r"
    "rcAlloc:=ODBC_SQLAllocConnect(odbcConn)\r"
    "connText:=odbcConnection\r"
    "rcConnect:=ODBC_SQLDriverConnect(odbcConn;connText;0)\r"
    "rcStmt:=ODBC_SQLAllocStmt(odbcConn;odbcStmt)\r"
    "rcCreate:=ODBC_SQLExecDirect(odbcStmt;\"CREATE TABLE kz_items (id INTEGER, amount DOUBLE "
    "PRECISION, \"+\"placed DATE, label VARCHAR(40), note VARCHAR(40))\")\r"
    "rcPrepare:=ODBC_SQLPrepare(odbcStmt;\"INSERT INTO kz_items (id, amount, placed, label, "
    "note) \"+\"VALUES (?, ?, ?, ?, ?)\")\r"
    "rcBind1:=ODBC_SQLBindParameter(odbcStmt;1;1;4;0;0;->inId)\r"
    "rcBind2:=ODBC_SQLBindParameter(odbcStmt;2;1;8;0;0;->inAmount)\r"
    "rcBind3:=ODBC_SQLBindParameter(odbcStmt;3;1;91;10;0;->inPlaced)\r"
    "rcBind4:=ODBC_SQLBindParameter(odbcStmt;4;1;12;120;0;->inLabel)\r"
    "rcBind5:=ODBC_SQLBindParameter(odbcStmt;5;1;12;120;0;->inNote)\r"
    "rcInsert:=0\r"
    "inserted:=0\r"
    "i:=1\r"
    "While (i<=20)\r"
    "inId:=i\r"
    "inAmount:=i*1.25\r"
    "inPlaced:=!03/04/2026!+i\r"
    "inLabel:=\"Caf\x8E\"+\" \"+Value To Text(i)\r"
    "inNote:=\"\xDB\"+Value To Text(i*3)+\" d\x8Ej\x88\"\r"
    "rc:=ODBC_SQLExecute(odbcStmt)\r"
    "If (rc=0)\r"
    "inserted:=inserted+1\r"
    "Else\r"
    "rcInsert:=rc\r"
    "End if\r"
    "i:=i+1\r"
    "End while\r"
    "rcDrop:=ODBC_SQLFreeStmt(odbcStmt;1)\r"
    "rcQueryStmt:=ODBC_SQLAllocStmt(odbcConn;odbcQuery)\r"
    "rowSize:=10\r"
    "rcRows:=ODBC_SQLSetStmtAttr(odbcQuery;27;->rowSize)\r"
    "Long Array(outId;0)\r"
    "Real Array(outAmount;0)\r"
    "Date Array(outPlaced;0)\r"
    "Text Array(outLabel;0)\r"
    "Text Array(outNote;0)\r"
    "rcQuery:=ODBC_SQLExecDirect(odbcQuery;\"SELECT id, amount, placed, label, note FROM kz_items "
    "ORDER BY id\")\r"
    "rcCol1:=ODBC_SQLBindCol(odbcQuery;1;->outId)\r"
    "rcCol2:=ODBC_SQLBindCol(odbcQuery;2;->outAmount)\r"
    "rcCol3:=ODBC_SQLBindCol(odbcQuery;3;->outPlaced)\r"
    "rcCol4:=ODBC_SQLBindCol(odbcQuery;4;->outLabel)\r"
    "rcCol5:=ODBC_SQLBindCol(odbcQuery;5;->outNote)\r"
    "rcFetch1:=ODBC_SQLFetch(odbcQuery)\r"
    "count1:=Element Count(outId)\r"
    "rcFetch2:=ODBC_SQLFetch(odbcQuery)\r"
    "count2:=Element Count(outId)\r"
    "rcFetch3:=ODBC_SQLFetch(odbcQuery)\r"
    "count3:=Element Count(outId)\r"
    "rcQueryDrop:=ODBC_SQLFreeStmt(odbcQuery;1)\r"
    "rcTablesStmt:=ODBC_SQLAllocStmt(odbcConn;odbcTables)\r"
    "Text Array(tableNames;0)\r"
    "rcTables:=ODBC_SQLTables(odbcTables;\"\";\"\";\"\";\"\")\r"
    "rcTablesCol:=ODBC_SQLBindCol(odbcTables;3;->tableNames)\r"
    "rcTablesFetch:=ODBC_SQLFetch(odbcTables)\r"
    "While ((rcTablesFetch=0) & (Element Count(tableNames)<1000))\r"
    "rcTablesFetch:=ODBC_SQLFetch(odbcTables)\r"
    "End while\r"
    "rcTablesDrop:=ODBC_SQLFreeStmt(odbcTables;1)\r"
    "rcDisconnect:=ODBC_SQLDisconnect(odbcConn)\r"
    "rcFreeConnect:=ODBC_SQLFreeConnect(odbcConn)";
constexpr SampleMethod kSampleMethods[] = {
    {"SetCustomer", 10001, 0, "[Customers]City:=\"Methods\"\r[Customers]Visits:=Twice(21)"},
    {"Twice", 10002, 0, "$0:=$1*2"},
    {"GroupOnly", 10003, 1, "[Customers]City:=\"Refused\""},
    {"Empty", 10004, 0, ""},
    {"OdbcRoundTrip", 10005, 0, kOdbcRoundTripText},
    {"OdbcOnError", 10006, 0,
     "odbcErrorCalls:=odbcErrorCalls+1\rodbcErrorCode:=$1\rodbcErrorText:=$2"},
};
// Stores the methods in the open structure (its pseudo resource file structureFile), tokenized
// against the database's tables and the routines of the plug-ins in pluginsFolder (none when
// empty), and writes the file's map. Answers the first error.
OSErr AddSampleMethods(const DataFileContext& db, int16_t structureFile,
                       const std::string& pluginsFolder);

// The FSSpec of a name in a POSIX folder (the file need not exist).
OSErr SampleFileSpec(const std::string& folder, const char* name, FSSpec* out);
