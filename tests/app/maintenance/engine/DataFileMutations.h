// Seeded mutations of a data file for the fuzz runs of the maintenance engine (the check, the
// repair with its recovery, the compaction): bit flips, a cut, crafted counts, and record headers
// turned to the other byte order.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "storage/DataFileLayout.h"

struct DataFileContext;

namespace kzmainttest {

enum class DataFileMutation : uint8_t {
    kBitFlips,          // 1 to 12 bits flipped past the start
    kCut,               // the file cut somewhere past the start
    kCraftedCounts,     // table 1's record slots and address pages, index 1's page count
    kOtherOrderHeaders, // three record headers turned word by word to the other order
};

// The mutation a seed runs: the four in turn.
DataFileMutation MutationOfSeed(uint32_t seed);

// Mutates the data file at path, open as db (its first segment), whose record blocks start at
// the given addresses. The bytes past start are changed in the file itself; crafted counts are
// set in what db holds (table 1's directory entry and index 1's descriptor), for the caller to
// write back. False when the file could not be read or written.
bool MutateDataFile(DataFileMutation kind, std::mt19937& random, DataFileContext& db,
                    const std::string& path, const std::vector<DataAddress>& records,
                    size_t start = 17000);

} // namespace kzmainttest
