/*
 * Damages data files reproducibly, either at random places drawn from the caller's generator or at
 * one chosen place. Crafted counts change only the structures held in db and return before the
 * file is touched. The other kinds load the whole file, alter the copy and write it back, and the
 * random cut hands its chosen length to DamageFileBytes.
 */
#include "DataFileMutations.h"

#include <algorithm>
#include <utility>

#include "Bytes.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"

namespace kzmainttest {

DataFileMutation MutationOfSeed(uint32_t seed) {
    // The divisor must match the number of enumerators, whose order decides the mapping: seed 6
    // gives 2, kCraftedCounts.
    return static_cast<DataFileMutation>(seed % 4);
}

bool MutateDataFile(DataFileMutation kind, std::mt19937& random, DataFileContext& db,
                    const std::string& path, const std::vector<DataAddress>& records,
                    size_t start) {
    if (kind == DataFileMutation::kCraftedCounts) {
        TableDirectoryEntry e;
        if (!GetTableDirectoryEntry(db, 1, &e)) return false;
        const int32_t slots[] = {-5, 0x7FFFFFFF, 5000000, e.fRecordSlots + 100, 4096 * 4096 + 1};
        e.fRecordSlots = slots[random() % 5];
        // Half the draws also replace the address page count, with a value from -100 to 8899.
        if (random() % 2) e.fAddressPageCount = int32_t(random() % 9000) - 100;
        (void)SetTableDirectoryEntry(db, 1, e); // table 1 exists in every mutated file
        if (db.fIndexDescriptors)
            if (IndexDescriptor* d = GetIndexDescriptor(db.fIndexDescriptors, 1)) {
                const int32_t pages[] = {-3, 300000, d->fPageCount + 7, 0};
                d->fPageCount = pages[random() % 4];
            }
        return true;
    }
    kztest::Bytes file = kztest::ReadFileBytes(path);
    // At least one byte must lie past start, or the remainders below would divide by zero.
    if (file.size() <= start) return false;
    switch (kind) {
    case DataFileMutation::kBitFlips:
        // A bit drawn twice flips back, so fewer bits may differ in the end.
        for (uint32_t k = 0, n = 1 + random() % 12; k < n; ++k)
            file[start + random() % (file.size() - start)] ^= uint8_t(1u << (random() % 8));
        break;
    case DataFileMutation::kCut:
        return DamageFileBytes(path, ByteDamage::kCut, start + random() % (file.size() - start));
    default:
        if (records.empty()) return false;
        for (int k = 0; k < 3; ++k) {
            // The same record can be drawn twice, which restores its header.
            const size_t at = size_t(DataAddressOffset(records[random() % records.size()]));
            if (at + 14 > file.size()) continue;
            // Three 16-bit words are swapped here, then two 32-bit words at 6 and 10 are reversed,
            // 14 bytes in all.
            for (size_t w = 0; w < 6; w += 2)
                std::swap(file[at + w], file[at + w + 1]);
            std::swap(file[at + 6], file[at + 9]);
            std::swap(file[at + 7], file[at + 8]);
            std::swap(file[at + 10], file[at + 13]);
            std::swap(file[at + 11], file[at + 12]);
        }
        break;
    }
    return kztest::WriteFileBytes(path, file);
}

bool DamageFileBytes(const std::string& path, ByteDamage kind, size_t at, size_t length,
                     uint32_t seed) {
    kztest::Bytes file = kztest::ReadFileBytes(path);
    // A flip needs an existing byte; the other kinds accept the file's end and change nothing
    // there.
    if (at > file.size() || (kind == ByteDamage::kFlip && at == file.size())) return false;
    const size_t end = std::min(file.size(), at + length);
    std::mt19937 random(seed);
    switch (kind) {
    case ByteDamage::kCut:
        file.resize(at);
        break;
    case ByteDamage::kZeros:
        std::fill(file.begin() + long(at), file.begin() + long(end), uint8_t(0));
        break;
    case ByteDamage::kRandom:
        for (size_t i = at; i < end; ++i)
            file[i] = uint8_t(random());
        break;
    case ByteDamage::kFlip:
        // Here length is a bit number: 10 flips bit 2, mask 0x04.
        file[at] ^= uint8_t(1u << (length % 8));
        break;
    }
    return kztest::WriteFileBytes(path, file);
}

} // namespace kzmainttest
