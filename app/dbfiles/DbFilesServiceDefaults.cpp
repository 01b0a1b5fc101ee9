// The defaults of the services that read the structure (DbFilesServices.h): apart from the
// interface so that the files below the preferences and the pseudo resource calls reach the
// services without them.
#include <kzmac/MacTypes.h>

#include <cstdint>

#include "dbfiles/DbFilesServices.h"
#include "dbfiles/PreferenceResources.h"
#include "dbfiles/PseudoResources.h"

namespace {

constexpr ResType kModuleType = 0x4D4F4434;         // 'MOD4'
constexpr ResType kDamagedModulesType = 0x786D6440; // 'xmd@'
constexpr int16_t kDamagedModulesId = 1;

} // namespace

int16_t IDbFilesServices::SortOrderInForce() {
    return GetPrefShort(kSortOrderPrefType, kSortOrderPrefId, 0);
}

int16_t IDbFilesLanguage::LoadModules() {
    // Scrambled objects of a module could not be read without its keys.
    const bool modules = PseudoCount1Resources(kModuleType, true) > 0 ||
                         PseudoGet1Resource(kDamagedModulesType, kDamagedModulesId) != nullptr;
    return modules ? kModulesDamaged : kModulesLoaded;
}
