// The language's sort of arrays in place: one array on its own, or several arrays of one length
// together (the elements with the same number move as a row), ordered by one or more key
// arrays, each ascending or descending. A stable top-down merge sort over an index of element
// positions 1 to N; the arrays are permuted once, at the end, by that index, so a process that
// runs while the sort yields never sees them half moved. Element 0 never moves.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/ValueCell.h"

// One key: the position (from 0) of its array in the request's arrays, and its direction.
struct MultiSortKey {
    int16_t array = 0;
    uint8_t ascending = 1; // non-zero ascending, 0 descending
    uint8_t spare = 0;
};

// What the caller hands to SortArraysByIndex.
struct MultiSortRequest {
    // The arrays sorted together: arrayCount short value cells, copies of the arrays' cells
    // sharing the variables' elements handles (permuting through them changes the variables).
    int16_t arrayCount = 0;
    Handle arrays = nullptr;
    // Set by the sort: the count of key 1's array, and the index (freed again by the sort).
    int32_t elementCount = 0;
    Handle index = nullptr;
    // The keys in order of precedence.
    int16_t keyCount = 0;
    const MultiSortKey* keys = nullptr;
    // The elements sorted, 1 to this many (fewer when key 1 is shorter); below 0, key 1's
    // count. A caller whose arrays differ in length sets its common count here, so that the
    // longer arrays move only as far as the shorter ones and rows stay together.
    int32_t rowLimit = -1;
};

// The answers of QSortMultiArray::Compare: a and b in order, b first, a first.
constexpr uint8_t kSortKeepOrder = 0;
constexpr uint8_t kSortRightFirst = 1;
constexpr uint8_t kSortLeftFirst = 2;

// Runs of more than this many positions yield to the scheduler after their merge.
constexpr int32_t kSortYieldRun = 1000;

// The sorter of one request: its index positions and a scratch buffer of the same size. Its
// destructor frees the request's index (clearing the field) and the buffer when a sort is
// abandoned.
class QSortMultiArray {
public:
    explicit QSortMultiArray(MultiSortRequest& request);
    virtual ~QSortMultiArray();
    QSortMultiArray(const QSortMultiArray&) = delete;
    QSortMultiArray& operator=(const QSortMultiArray&) = delete;

    // Makes the index (entry i holds i) and the scratch buffer; false without memory.
    bool Prepare();
    // Sorts positions 1 to the element count.
    void Sort();
    void SortRange(int32_t lo, int32_t hi);
    // Merges lo to mid - 1 with mid to hi; the left entry goes first on equality.
    void Merge(int32_t lo, int32_t mid, int32_t hi);
    // Elements a (left) and b (right) by the keys in order: kSortKeepOrder when none decides.
    uint8_t Compare(int32_t a, int32_t b) const;

private:
    MultiSortRequest& fRequest;
    Handle fScratch = nullptr;
};

// Sorts the request: the element count is that of key 1's array, at most the row limit when
// one is set; every array of the request
// (keys or not) is then permuted by the index. The elements of every array are copied before
// any array moves, so when one copy cannot be made no array is changed. Answers the memory
// error (noErr when the sort was done).
OSErr SortArraysByIndex(MultiSortRequest& request);
// Elements 1 to the request's element count of the array take the index's order (an array
// with fewer elements, or unsound, is left alone). False when its elements could not be copied.
bool PermuteArrayByIndex(const ShortValueCell& array, const MultiSortRequest& request);
// One array of kinds 13 to 22 sorted by its own values; other cells are left alone.
OSErr SortArray(const ValueCell& array, bool ascending);
