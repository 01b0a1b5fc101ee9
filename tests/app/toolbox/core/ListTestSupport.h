// Shared helpers of the list tests.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <cstdint>
#include <vector>

#include "toolbox/core/VList.h"

namespace listtest {

// Records the order in which objects are deleted.
class Tracked : public VObject {
public:
    Tracked(int id, std::vector<int>* deaths) : fId(id), fDeaths(deaths) {}
    ~Tracked() override { fDeaths->push_back(fId); }
    int fId;
    std::vector<int>* fDeaths;
};

// Leaves the arena no byte to hand out while it lives.
class NoMoreMemory {
public:
    NoMoreMemory() { kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + 1); }
    ~NoMoreMemory() { kzplat::SetMemoryBudget(0); }
};

template <typename T> std::vector<T> Items(const VListOf<T>& list) {
    std::vector<T> out;
    for (int32_t p = 1; p <= list.GetCount(); ++p)
        out.push_back(list.GetItem(p));
    return out;
}

template <typename T> void Fill(VListOf<T>& list, const std::vector<T>& items) {
    for (const T& item : items)
        list.Add(item);
}

} // namespace listtest
