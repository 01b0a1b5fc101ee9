/*
 * Lets index code compare keys by the language's rules: one static object forwards each comparison
 * to a free function and is registered and withdrawn by the two functions at the end.
 */
#include "language/IndexValueServices.h"

#include "language/Integer64.h"
#include "language/NumberTexts.h"
#include "language/ValueConversions.h"
#include "storage/Indexes.h"

namespace {

class LanguageIndexValueServices final : public IIndexValueServices {
public:
    // The leading :: reaches the free function; the bare name would find this member instead.
    bool RealsAreEqual(double a, double b) override { return ::RealsAreEqual(&a, &b); }
    bool DatesEqual(const DateRecord& a, const DateRecord& b) override {
        return ::DatesEqual(a, b);
    }
    bool DateOnOrAfter(const DateRecord& a, const DateRecord& b) override {
        return ::DateOnOrAfter(a, b);
    }
    uint8_t CompareInteger64(int64_t a, int64_t b) override {
        const CellInteger64 x = Int64Halves(a);
        const CellInteger64 y = Int64Halves(b);
        return Int64Compare(&x, &y);
    }
};

LanguageIndexValueServices gServices;

} // namespace

void InstallIndexValueServices() {
    SetIndexValueServices(&gServices);
}

void RemoveIndexValueServices() {
    // Withdraws only its own registration, so services installed by others since then stay.
    if (&IndexValueServices() == &gServices) SetIndexValueServices(nullptr);
}
