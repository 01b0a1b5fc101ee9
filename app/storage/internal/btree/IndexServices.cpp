/*
 * Supplies byte, number and date comparisons for index keys, and hands out service objects through
 * shared slots. Each setter installs a pointer in StorageSlots, and the matching accessor reads
 * that slot. The tree code calls CompareKeyTexts this way when two text keys differ in their
 * bytes.
 */
#include "storage/Indexes.h"
#include "storage/internal/services/StorageServiceSlots.h"

namespace {

// Byte 0 is the length, so characters start at 1. The first difference decides, unsigned;
// otherwise the longer text is greater: "AB" against "ABC" gives 2.
uint8_t CompareBytes(const uint8_t* a, const uint8_t* b) {
    const int32_t na = a[0];
    const int32_t nb = b[0];
    for (int32_t i = 1; i <= na && i <= nb; ++i)
        if (a[i] != b[i]) return a[i] > b[i] ? 1 : 2;
    return na == nb ? 0 : na > nb ? 1 : 2;
}

// Integer order matches calendar order while month and day stay below 100: 2024-03-05 becomes
// 20240305.
int32_t DateOrder(const DateRecord& d) {
    return int32_t{d.year} * 10000 + int32_t{d.month} * 100 + d.day;
}

} // namespace

uint8_t IIndexTextServices::CompareKeyTexts(const uint8_t* a, const uint8_t* b, int16_t) {
    return CompareBytes(a, b);
}

uint8_t IIndexTextServices::CompareNameStrings(const uint8_t* a, const uint8_t* b) {
    return CompareBytes(a, b);
}

uint8_t IIndexTextServices::Wildcard() {
    return '@';
}

// Exact comparison, without tolerance: NaN does not even equal itself.
bool IIndexValueServices::RealsAreEqual(double a, double b) {
    return a == b;
}

bool IIndexValueServices::DatesEqual(const DateRecord& a, const DateRecord& b) {
    return DateOrder(a) == DateOrder(b);
}

bool IIndexValueServices::DateOnOrAfter(const DateRecord& a, const DateRecord& b) {
    return DateOrder(a) >= DateOrder(b);
}

// Compares directly because a subtraction could overflow.
uint8_t IIndexValueServices::CompareInteger64(int64_t a, int64_t b) {
    return a == b ? 0 : a > b ? 1 : 2;
}

bool IIndexTableServices::TableAllowsReadAhead(int16_t) {
    return true;
}

void SetIndexTextServices(IIndexTextServices* services) {
    StorageSlots().text.Install(services);
}

void SetIndexValueServices(IIndexValueServices* services) {
    StorageSlots().values.Install(services);
}

void SetIndexTableServices(IIndexTableServices* services) {
    StorageSlots().tables.Install(services);
}

IIndexTextServices& IndexTextServices() {
    return StorageSlots().text.Get();
}

IIndexValueServices& IndexValueServices() {
    return StorageSlots().values.Get();
}

IIndexTableServices& IndexTableServices() {
    return StorageSlots().tables.Get();
}

bool HasIndexTextServices() {
    return StorageSlots().text.IsInstalled();
}
