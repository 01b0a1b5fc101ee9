// Seeded mutations of a data file for the fuzz runs of the maintenance engine (the check, the
// repair with its recovery, the compaction): bit flips, a cut, crafted counts, and record headers
// turned to the other byte order; and damage of any file at a chosen place.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "storage/DataFile.h"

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

// A change of any file's bytes at one place, for damaged copies made to order: the file cut to
// at bytes, length zero bytes written over it from at, length seeded random bytes written over
// it from at, or bit (length % 8) of the byte at flipped. A run past the end is shortened to
// the end (the file keeps its length); false when the file could not be read or written, or at
// lies past its end.
enum class ByteDamage : uint8_t { kCut, kZeros, kRandom, kFlip };
bool DamageFileBytes(const std::string& path, ByteDamage kind, size_t at, size_t length = 0,
                     uint32_t seed = 0);

} // namespace kzmainttest
