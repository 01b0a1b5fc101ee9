#include "shell/helpers/IndexTextServices.h"

#include "shell/helpers/TextComparison.h"
#include "storage/Indexes.h"

namespace {

class ShellIndexTextServices final : public IIndexTextServices {
public:
    uint8_t CompareKeyTexts(const uint8_t* a, const uint8_t* b, int16_t mode) override {
        return ::ComparePStringsMode(a, b, mode);
    }
    uint8_t CompareNameStrings(const uint8_t* a, const uint8_t* b) override {
        return ::CompareNameStrings(a, b);
    }
    uint8_t Wildcard() override { return kWildcard; }
};

ShellIndexTextServices gServices;

} // namespace

void InstallIndexTextServices() {
    SetIndexTextServices(&gServices);
}

void RemoveIndexTextServices() {
    if (&IndexTextServices() == &gServices) SetIndexTextServices(nullptr);
}
