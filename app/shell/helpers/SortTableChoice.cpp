#include "shell/helpers/SortTableChoice.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <cstring>

#include "dbfiles/PreferenceResources.h"
#include "shell/globals/AppSettings.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/helpers/TextSortTables.h"
#include "toolbox/core/StoredFields.h"

namespace {

struct SortSet {
    int16_t id = 0; // 0: none loaded
    uint8_t order[kSortTableSize] = {};
    uint8_t base[kSortTableSize] = {};
    uint8_t inverse[kSortTableSize] = {};
};
SortSet gApplicationSort;
SortSet gStructureSort;
const SortSet* gCurrentSort = nullptr;

bool LoadTable(int16_t id, uint8_t out[kSortTableSize]) {
    Handle h = GetResource(kSortTableType, id);
    if (!h || !*h || GetHandleSize(h) < kSortTableSize) return false;
    std::memcpy(out, *h, kSortTableSize);
    return true;
}

void MakeCurrent(const SortSet* set) {
    gCurrentSort = set && set->id != 0 ? set : nullptr;
    if (gCurrentSort)
        InstallCustomSortTables(gCurrentSort->base, gCurrentSort->order);
    else
        RemoveCustomSortTables();
}

int16_t SortChoice(bool forStructure) {
    if (forStructure)
        return GetPrefShort(kSortChoiceType, kStructureSortChoiceId, kDefaultSortChoice);
    int16_t fallback = kDefaultSortChoice;
    if (Handle h = GetResource(kSortChoiceType, kApplicationSortChoiceId);
        h && *h && GetHandleSize(h) >= 2)
        fallback = LoadS16BE(*h);
    return GetPrefShort(kSortChoiceType, kApplicationSortChoiceId, fallback);
}

} // namespace

int16_t FindSortTableResource(int16_t sortTableId) {
    const int16_t count = CountResources(kSortTableListType);
    for (int16_t i = 1; i <= count; ++i) {
        Handle h = GetIndResource(kSortTableListType, i);
        if (!h || !*h || GetHandleSize(h) < 2 || LoadS16BE(*h) != sortTableId) continue;
        int16_t id = 0;
        ResType type = 0;
        Str255 name;
        GetResInfo(h, &id, &type, name);
        return id;
    }
    return 1;
}

bool LoadSortTable(int16_t sortTableId, bool forStructure) {
    SortSet& set = forStructure ? gStructureSort : gApplicationSort;
    set = SortSet{};
    if (sortTableId == 0) return true;
    Handle list = GetResource(kSortTableListType, FindSortTableResource(sortTableId));
    if (!list || !*list || GetHandleSize(list) < 8) return false;
    const auto* words = reinterpret_cast<const uint8_t*>(*list);
    uint8_t third[kSortTableSize];
    if (!LoadTable(LoadS16BE(words + 2), set.order) || !LoadTable(LoadS16BE(words + 4), set.base) ||
        !LoadTable(LoadS16BE(words + 6), third)) {
        set = SortSet{};
        return false;
    }
    for (int i = 0; i < kSortTableSize; ++i)
        set.inverse[third[i]] = static_cast<uint8_t>(i);
    set.id = sortTableId;
    return true;
}

void SelectSortTable(bool forStructure) {
    SortSet& set = forStructure ? gStructureSort : gApplicationSort;
    const int16_t choice = SortChoice(forStructure);
    if (choice != set.id) LoadSortTable(choice, forStructure);
    MakeCurrent(&set);
}

void LoadStructureSortTable(bool forStructure) {
    if (gTwoByteText) {
        SortSet& set = forStructure ? gStructureSort : gApplicationSort;
        set = SortSet{};
        MakeCurrent(nullptr);
        return;
    }
    SelectSortTable(forStructure);
}

const uint8_t* GetSortTableInverse() {
    return gCurrentSort ? gCurrentSort->inverse : nullptr;
}

int16_t SortKind() {
    return GetAppSettingsWord(kSettingsWordSortKind);
}

CharacterTableSet ActiveCharacterTableSet() {
    CharacterTableSet set;
    if (gTwoByteText || !CustomSortTablesLoaded()) return set;
    set.upperCase = CurrentSortTables().base;
    set.compare = set.upperCase;
    return set;
}

void ResetSortTableChoice() {
    gApplicationSort = SortSet{};
    gStructureSort = SortSet{};
    gCurrentSort = nullptr;
}
