#include "storage/Indexes.h"

namespace {

class DefaultTextServices final : public IIndexTextServices {};
class DefaultValueServices final : public IIndexValueServices {};
class DefaultTableServices final : public IIndexTableServices {};

DefaultTextServices gDefaultText;
DefaultValueServices gDefaultValues;
DefaultTableServices gDefaultTables;
IIndexTextServices* gText = nullptr;
IIndexValueServices* gValues = nullptr;
IIndexTableServices* gTables = nullptr;

uint8_t CompareBytes(const uint8_t* a, const uint8_t* b) {
    const int32_t na = a[0];
    const int32_t nb = b[0];
    for (int32_t i = 1; i <= na && i <= nb; ++i)
        if (a[i] != b[i]) return a[i] > b[i] ? 1 : 2;
    return na == nb ? 0 : na > nb ? 1 : 2;
}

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

bool IIndexValueServices::RealsAreEqual(double a, double b) {
    return a == b;
}

bool IIndexValueServices::DatesEqual(const DateRecord& a, const DateRecord& b) {
    return DateOrder(a) == DateOrder(b);
}

bool IIndexValueServices::DateOnOrAfter(const DateRecord& a, const DateRecord& b) {
    return DateOrder(a) >= DateOrder(b);
}

uint8_t IIndexValueServices::CompareInteger64(int64_t a, int64_t b) {
    return a == b ? 0 : a > b ? 1 : 2;
}

bool IIndexTableServices::TableAllowsReadAhead(int16_t) {
    return true;
}

void SetIndexTextServices(IIndexTextServices* services) {
    gText = services;
}

void SetIndexValueServices(IIndexValueServices* services) {
    gValues = services;
}

void SetIndexTableServices(IIndexTableServices* services) {
    gTables = services;
}

IIndexTextServices& IndexTextServices() {
    return gText ? *gText : gDefaultText;
}

IIndexValueServices& IndexValueServices() {
    return gValues ? *gValues : gDefaultValues;
}

IIndexTableServices& IndexTableServices() {
    return gTables ? *gTables : gDefaultTables;
}

bool HasIndexTextServices() {
    return gText != nullptr;
}
