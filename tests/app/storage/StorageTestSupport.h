// What the storage tests share: the application's resources and installed template file, and
// data files made in a temporary folder and opened as the engine opens them.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/Files.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "storage/DataFile.h"

class VFolder;

namespace kzstoragetest {

// The POSIX path of the run's private temporary folder (made when missing); empty on failure.
std::string TempFolderPath();

// Puts the application's resource file (the keyword texts) on the resource chain.
bool OpenApplicationResources();
// The same, then the build tree's "ByteSwap.txt".
bool LoadInstalledTemplates();
// A folder object of a POSIX path, or null.
VFolder* FolderAt(const std::string& posixPath);
// The FSSpec of a POSIX path.
bool SpecOf(const std::string& posixPath, FSSpec* spec);

// Creates (or empties) the file, fills it with bytes zeros and opens its data fork for reading
// and writing; 0 on failure.
FSIORefNum CreateZeroFilledFile(const std::string& posixPath, int32_t bytes);
// Opens an existing file's data fork for reading and writing; 0 on failure.
FSIORefNum OpenFile(const std::string& posixPath);

// A context of count segments whose files are those paths, opened; segment n takes path n - 1.
// The header is that of a new data file with the segment count, the native flag as given.
struct OpenSegments {
    DataFileContext db;
    std::vector<std::string> paths;
    ~OpenSegments();
    void Close();
};
bool OpenNewSegments(OpenSegments& open, const std::vector<std::string>& paths, int32_t zeroBytes,
                     bool native);
// The same into a context the caller owns.
bool OpenNewSegmentsInto(DataFileContext& db, const std::vector<std::string>& paths,
                         int32_t zeroBytes, bool native);
// Closes the context's files and frees what the engine keeps for it (OpenSegments::Close).
void CloseDataFiles(DataFileContext& db);

// The name of a seeded workload over a number of segments: "Segments2Seed99".
std::string SegmentsAndSeedName(const ::testing::TestParamInfo<std::tuple<int, uint32_t>>& info);

// The paths of a data file of count segments in a folder: "Data.KzD", "Data2.KzS", …
std::vector<std::string> DataFilePaths(const std::string& folder, int32_t count);
// A new data file of count segments at those paths, laid out (no table) and open.
bool LayOutNewFiles(OpenSegments& open, const std::vector<std::string>& paths, bool native);
bool LayOutNewFilesInto(DataFileContext& db, const std::vector<std::string>& paths, bool native);
// Adds count tables to the open data file as the open code adds missing tables: a zero-filled
// 16,384-byte address directory each (selector 0), the directory moved to a new place and
// written with the header; the context gets a table list for them. Segment selectors by table
// (missing ones 0).
bool AddTables(DataFileContext& db, int32_t count, const std::vector<int32_t>& selectors = {});
// The directory entry of table t as the context holds it in memory, and its storing back there
// (nothing is marked changed: a test that wants the entry written marks it).
TableDirectoryEntry DirectoryEntryOf(const DataFileContext& db, int16_t t);
void StoreDirectoryEntry(DataFileContext& db, int16_t t, const TableDirectoryEntry& entry);
// Gives table t that many record slots in the directory in memory, nothing marked changed.
void SetRecordSlots(DataFileContext& db, int16_t t, int32_t slots);
// The rules of the space beneath the tables: every segment's bitmaps hold (CheckSegmentBitmaps),
// no storage lock bit is still held, and the cache zone, where the tables live, keeps its rules.
::testing::AssertionResult SpaceAndCacheHold(const DataFileContext& db);
// Gives the context count index descriptors (key type 9) with a zero-filled 2048-byte
// page-address directory each, and writes the descriptor array into the data file (its address
// and count in the directory's header). ReadIndexDescriptors reads them back (in the file's
// order, through the product's descriptor reader).
bool AddIndexes(DataFileContext& db, int32_t count);
bool ReadIndexDescriptors(DataFileContext& db);
// An index to add: key type, half page size N, table.
struct IndexSpec {
    uint8_t fKeyType = 9;
    uint8_t fHalf = 127;
    int16_t fTable = 1;
};
// The same with one descriptor per spec, replacing the indexes the context had.
bool AddIndexes(DataFileContext& db, const std::vector<IndexSpec>& specs);
// Writes every cached index page that awaits the flush (WriteIndexPage) and clears its mark,
// as the flush does.
OSErr WriteIndexPages(DataFileContext& db);
// Writes back what the address tables, the index code and the allocator changed (as the flush
// does): index pages, address pages and directories, the descriptors, bitmaps, the table
// directory, the segment table.
OSErr WriteBack(DataFileContext& db);

// Opens the files as the open code reads them: header, segment table, every later segment's
// number, table directory. The segments are open for reading and writing.
OSErr OpenDataFiles(OpenSegments& open, const std::vector<std::string>& paths);
OSErr OpenDataFilesInto(DataFileContext& db, const std::vector<std::string>& paths);

} // namespace kzstoragetest
