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
// Index numbers run from 1 over the whole structure in the order above.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>
#include <vector>

constexpr char kSampleStructureName[] = "Sample.KzB";
constexpr char kSampleDataName[] = "Sample.KzD";
// The clock of a run: 2026-01-01 00:00:00, local seconds since 1904.
constexpr uint32_t kSampleClock = 3850070400u;

struct SampleOptions {
    std::string folder;
    // The designer's password; empty: none.
    std::string designerPassword;
    // Records per table, and the field profile ("standard" or "wide"), for the data file.
    int32_t recordCount = 100;
    std::string profile = "standard";
    // The data file in the other byte order than the host's.
    bool otherByteOrder = false;
};

// kzsample <folder> [--password <text>] [--records <count>] [--profile standard|wide]
//                   [--other-order]
// False with a message for anything else.
bool ParseSampleOptions(const std::vector<std::string>& args, SampleOptions* out,
                        std::string* message);

// Writes folder/Sample.KzB (replacing one that is there). The process-wide objects of the
// toolbox, the storage engine and the database files must be made. Answers the first error.
OSErr MakeSampleStructure(const SampleOptions& options);

// The data half (Sample.KzD with its companions, segments, records and deletions) needs record
// saving and the data file's open, which are not there yet: answers kSampleDataNotMade (the
// system's "unimplemented" code) and writes nothing.
constexpr OSErr kSampleDataNotMade = -4;
OSErr MakeSampleData(const SampleOptions& options);

// The file specification of a name in a POSIX folder (the file need not exist).
OSErr SampleFileSpec(const std::string& folder, const char* name, FSSpec* out);
