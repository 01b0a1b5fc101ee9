#include "dialogs/HierLists.h"

#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "access/AccessServices.h"
#include "dbfiles/PseudoResources.h"
#include "dialogs/DialKzDialogs.h"
#include "dialogs/ErrorAlerts.h"
#include "forms/execution/ChoiceLists.h"
#include "forms/execution/EntryValues.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/windows/MessageAlerts.h"
#include "storage/records/RecordServices.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/system/TextCompare.h"

struct HListRecord {
    struct Item {
        std::string text;
        int32_t reference = 0;
        int32_t parent = 0; // the parent's reference
        int16_t icon = 0;
        uint32_t id = 0;       // unique in the list
        uint32_t parentId = 0; // 0: the top level
        int32_t picture = 0;
        uint8_t style = 0;
        uint8_t editable = 0;
    };
    std::vector<Item> items;
    int16_t iconColumnWidth = 0;
    uint32_t nextId = 1;
    const void* owner = nullptr;
    int32_t disclosurePicture = 0;
    uint8_t editable = 0;
    int16_t minLineHeight = 0;
    int16_t currentRow = 0;
};

namespace {

// The live lists.
std::set<const HListRecord*> gLiveLists;

// The index of the item of the id, -1 when none.
int32_t IndexOfId(const HListRecord* list, uint32_t id) {
    for (size_t i = 0; i < list->items.size(); ++i)
        if (list->items[i].id == id) return int32_t(i);
    return -1;
}

bool Append(HListRef list, uint32_t parentId, int32_t parentReference, const uint8_t* text,
            size_t length, int32_t reference) {
    try {
        HListRecord::Item item;
        item.text.assign(reinterpret_cast<const char*>(text), std::min<size_t>(length, 255));
        item.reference = reference;
        item.parent = parentReference;
        item.id = list->nextId++;
        item.parentId = parentId;
        list->items.push_back(std::move(item));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace

HListRef HListInit() {
    // The record lives in the arena, so that its address fits a 32-bit reference.
    void* block = NewPtrClear(sizeof(HListRecord));
    if (!block) return nullptr;
    HListRef list = new (block) HListRecord;
    try {
        gLiveLists.insert(list);
    } catch (const std::bad_alloc&) {
        list->~HListRecord();
        DisposePtr(static_cast<Ptr>(block));
        return nullptr;
    }
    return list;
}

void HListDispose(HListRef list) {
    if (!HListIsValid(list)) return;
    gLiveLists.erase(list);
    list->~HListRecord();
    DisposePtr(reinterpret_cast<Ptr>(list));
}

bool HListIsValid(const HListRecord* list) {
    return list && gLiveLists.count(list) != 0;
}

void HListClear(HListRef list) {
    if (!HListIsValid(list)) return;
    list->items.clear();
    list->currentRow = 0;
}

int32_t HListReference(const HListRecord* list) {
    return list ? int32_t(ToRef32(list)) : 0;
}

HListRef HListFromReference(int32_t reference) {
    if (reference == 0) return nullptr;
    auto* list = static_cast<HListRecord*>(FromRef32(uint32_t(reference)));
    return HListIsValid(list) ? list : nullptr;
}

bool HListAttachOwner(HListRef list, const void* owner) {
    if (!HListIsValid(list)) return false;
    if (list->owner && owner && list->owner != owner) return false;
    list->owner = owner;
    return true;
}

void HListClearOwner(HListRef list, const void* owner) {
    if (!HListIsValid(list)) return;
    if (owner == kAnyHListOwner || list->owner == owner) list->owner = nullptr;
}

const void* HListGetOwner(const HListRecord* list) {
    return HListIsValid(list) ? list->owner : nullptr;
}

bool HListAppendItem(HListRef list, int32_t parent, const unsigned char* text, int32_t reference) {
    if (!list || !text) return false;
    uint32_t parentId = 0;
    if (parent != 0) {
        auto found =
            std::find_if(list->items.begin(), list->items.end(),
                         [&](const HListRecord::Item& i) { return i.reference == parent; });
        if (found == list->items.end()) return false;
        parentId = found->id;
    }
    return Append(list, parentId, parent, text + 1, text[0], reference);
}

void HListSort(HListRef list, bool ascending) {
    if (!list) return;
    auto& items = list->items;
    auto before = [&](const HListRecord::Item& a, const HListRecord::Item& b) {
        const int16_t order =
            CompareTextOrder(a.text.data(), b.text.data(), static_cast<int16_t>(a.text.size()),
                             static_cast<int16_t>(b.text.size()));
        return ascending ? order < 0 : order > 0;
    };
    // The items of each parent are sorted among the places they hold.
    std::vector<bool> done(items.size(), false);
    for (size_t first = 0; first < items.size(); ++first) {
        if (done[first]) continue;
        std::vector<size_t> places;
        for (size_t i = first; i < items.size(); ++i)
            if (!done[i] && items[i].parentId == items[first].parentId) places.push_back(i);
        std::vector<HListRecord::Item> siblings;
        for (size_t i : places)
            siblings.push_back(std::move(items[i]));
        std::stable_sort(siblings.begin(), siblings.end(), before);
        for (size_t k = 0; k < places.size(); ++k) {
            items[places[k]] = std::move(siblings[k]);
            done[places[k]] = true;
        }
    }
}

int32_t HListCountItems(HListRef list) {
    return list ? static_cast<int32_t>(list->items.size()) : 0;
}

bool HListGetItem(HListRef list, int32_t index, unsigned char* text, int32_t* reference,
                  int32_t* parent) {
    if (!list || index < 0 || index >= HListCountItems(list)) return false;
    const HListRecord::Item& item = list->items[static_cast<size_t>(index)];
    if (text) {
        const size_t n = std::min<size_t>(item.text.size(), 255);
        text[0] = static_cast<unsigned char>(n);
        std::memcpy(text + 1, item.text.data(), n);
    }
    if (reference) *reference = item.reference;
    if (parent) *parent = item.parent;
    return true;
}

bool HListGetItemInfo(HListRef list, int32_t index, HListItemInfo* info) {
    if (!list || !info || index < 0 || index >= HListCountItems(list)) return false;
    const HListRecord::Item& item = list->items[static_cast<size_t>(index)];
    info->picture = item.picture;
    info->style = item.style;
    info->editable = item.editable;
    info->parentIndex = item.parentId ? IndexOfId(list, item.parentId) : -1;
    return true;
}

HListProperties HListGetProperties(const HListRecord* list) {
    HListProperties p;
    if (!list) return p;
    p.disclosurePicture = list->disclosurePicture;
    p.editable = list->editable;
    p.minLineHeight = list->minLineHeight;
    return p;
}

int16_t HListGetCurrentRow(const HListRecord* list) {
    return list ? list->currentRow : 0;
}

int32_t HListFirstItem(const HListRecord* list) {
    if (!list) return -1;
    for (size_t i = 0; i < list->items.size(); ++i)
        if (list->items[i].parentId == 0) return int32_t(i);
    return -1;
}

bool WalkHierListItems(const HListItemTest& test, HListRef list, int32_t first, const void* value) {
    if (!list || !test || first < 0 || first >= HListCountItems(list)) return false;
    const auto& items = list->items;
    // The children of every item, in the list's order, found once.
    std::map<uint32_t, std::vector<int32_t>> children;
    for (size_t i = 0; i < items.size(); ++i)
        children[items[i].parentId].push_back(int32_t(i));
    // The chain from `first` on: its siblings after it.
    const std::vector<int32_t>& chain = children[items[size_t(first)].parentId];
    auto at = std::find(chain.begin(), chain.end(), first);
    // A stack of (chain, next position) instead of recursion: a deep tree walks as far.
    std::vector<std::pair<const std::vector<int32_t>*, size_t>> stack;
    stack.emplace_back(&chain, size_t(at - chain.begin()));
    Str255 label;
    while (!stack.empty()) {
        auto& [siblings, next] = stack.back();
        if (next >= siblings->size()) {
            stack.pop_back();
            continue;
        }
        const int32_t index = (*siblings)[next++];
        (void)HListGetItem(list, index, label, nullptr, nullptr);
        if (test(label, value)) return true;
        auto kids = children.find(items[size_t(index)].id);
        if (kids != children.end()) stack.emplace_back(&kids->second, 0);
    }
    return false;
}

OSErr LoadHierListFromBytes(const uint8_t* bytes, int32_t size, HListRef list, bool takeEditable) {
    HListClear(list);
    if (!HListIsValid(list)) return paramErr;
    if (!bytes || size < kListResourceHeaderSize) return kListResourceShort;
    list->disclosurePicture = LoadS32BE(bytes + 32);
    if (takeEditable) list->editable = bytes[37] ? 1 : 0;
    list->minLineHeight = LoadS16BE(bytes + 38);
    int32_t at = kListResourceHeaderSize;
    OSErr err = noErr;
    // The parents (id and reference) of the sequences being read, the innermost last (id 0:
    // the top level).
    std::vector<std::pair<uint32_t, int32_t>> parents{{0, 0}};
    while (!parents.empty()) {
        if (at + 2 > size) {
            err = kListResourceShort;
            break;
        }
        const int16_t word = LoadS16BE(bytes + at);
        at += 2;
        if (word == 0) {
            parents.pop_back();
            continue;
        }
        if (at + kListResourceItemSize > size) {
            err = kListResourceShort;
            break;
        }
        const uint8_t* record = bytes + at;
        at += kListResourceItemSize;
        const uint8_t* text = record + 10;
        size_t length = std::min<size_t>(text[0], 35);
        const uint8_t* chars = text + 1;
        if (record[47]) {
            if (at + 1 > size || at + 1 + bytes[at] > size) {
                err = kListResourceShort;
                break;
            }
            length = bytes[at];
            chars = bytes + at + 1;
            at += 1 + bytes[at];
        }
        const auto [parentId, parentReference] = parents.back();
        if (!Append(list, parentId, parentReference, chars, length, LoadS32BE(record + 4))) {
            err = memFullErr;
            break;
        }
        HListRecord::Item& item = list->items.back();
        item.picture = LoadS32BE(record);
        item.style = record[8];
        item.editable = record[9];
        if (record[46]) {
            try {
                parents.emplace_back(item.id, item.reference);
            } catch (const std::bad_alloc&) {
                err = memFullErr;
                break;
            }
        }
    }
    list->currentRow = HListFirstItem(list) >= 0 ? 1 : 0;
    return err;
}

OSErr LoadHierListFromResource(int16_t id, HListRef list, bool takeEditable) {
    HListClear(list);
    if (!HListIsValid(list)) return paramErr;
    Handle resource = PseudoGetResource(kHierListResourceType, id, true);
    if (!resource) return gPseudoLastError != noErr ? gPseudoLastError : OSErr(resNotFound);
    if (!*resource) LoadResource(resource);
    if (!*resource) return resNotFound;
    HNoPurge(resource);
    const SignedByte state = HGetState(resource);
    HLock(resource);
    const OSErr err = LoadHierListFromBytes(reinterpret_cast<const uint8_t*>(*resource),
                                            int32_t(GetHandleSize(resource)), list, takeEditable);
    HSetState(resource, state);
    HPurge(resource);
    return err;
}

bool HListSetItemIcon(HListRef list, int32_t index, int16_t icon) {
    if (!list || index < 0 || index >= HListCountItems(list)) return false;
    list->items[static_cast<size_t>(index)].icon = icon;
    return true;
}

int16_t HListGetItemIcon(HListRef list, int32_t index) {
    if (!list || index < 0 || index >= HListCountItems(list)) return 0;
    return list->items[static_cast<size_t>(index)].icon;
}

void HListSetIconColumnWidth(HListRef list, int16_t width) {
    if (list) list->iconColumnWidth = width;
}

int16_t HListGetIconColumnWidth(HListRef list) {
    return list ? list->iconColumnWidth : 0;
}

namespace {

constexpr ResType kSmallIconListType = 0x69637323; // 'ics#'
constexpr ResType kIconListType = 0x49434E23;      // 'ICN#'
constexpr ResType kPictureType = 0x50494354;       // 'PICT'

} // namespace

bool GetIconOrPictureSize(int16_t id, int16_t* width, int16_t* height) {
    *width = *height = 0;
    if (Handle small = GetResource(kSmallIconListType, id)) {
        ReleaseResource(small);
        *width = *height = 16;
        return true;
    }
    if (Handle large = GetResource(kIconListType, id)) {
        ReleaseResource(large);
        *width = *height = 32;
        return true;
    }
    Handle picture = GetResource(kPictureType, id);
    if (!picture) return false;
    const bool framed = GetHandleSize(picture) >= 10;
    if (framed) {
        const auto* p = reinterpret_cast<const uint8_t*>(*picture);
        *height = static_cast<int16_t>(LoadS16BE(p + 6) - LoadS16BE(p + 2));
        *width = static_cast<int16_t>(LoadS16BE(p + 8) - LoadS16BE(p + 4));
    }
    ReleaseResource(picture);
    return framed;
}

namespace {

// The lists the engine was given, by number.
std::map<int32_t, HListRef> gStorageLists;
int32_t gNextStorageList = 1;

class ListsForStorage final : public IStorageListServices {
public:
    int32_t HListNew() override {
        HListRef list = HListInit();
        if (!list) return 0;
        const int32_t number = gNextStorageList++;
        gStorageLists[number] = list;
        return number;
    }
    int32_t HListAppendItem(int32_t number, int32_t parent, const uint8_t* text, int32_t reference,
                            int16_t icon) override {
        HListRef list = StorageListOf(number);
        if (!list) return 0;
        int32_t parentReference = 0;
        if (parent != 0 && !HListGetItem(list, parent - 1, nullptr, &parentReference, nullptr))
            return 0;
        if (!::HListAppendItem(list, parentReference, text, reference)) return 0;
        const int32_t item = HListCountItems(list);
        HListSetItemIcon(list, item - 1, icon);
        return item;
    }
    void HListDispose(int32_t number) override {
        auto found = gStorageLists.find(number);
        if (found == gStorageLists.end()) return;
        ::HListDispose(found->second);
        gStorageLists.erase(found);
    }
    void HListSetIconColumnWidth(int32_t number, int16_t width) override {
        ::HListSetIconColumnWidth(StorageListOf(number), width);
    }
    bool GetIconOrPictureSize(int16_t id, int16_t* width, int16_t* height) override {
        return ::GetIconOrPictureSize(id, width, height);
    }
};

ListsForStorage gListsForStorage;

} // namespace

HListRef StorageListOf(int32_t number) {
    auto found = gStorageLists.find(number);
    return found == gStorageLists.end() ? nullptr : found->second;
}

void InstallStorageListServices() {
    SetStorageListServices(&gListsForStorage);
}

void RemoveStorageListServices() {
    if (&StorageListServices() == &gListsForStorage) SetStorageListServices(nullptr);
    for (auto& [number, list] : gStorageLists)
        ::HListDispose(list);
    gStorageLists.clear();
}

namespace {

class ListsForAccess final : public IAccessDialogServices {
public:
    void ErrorAlertMessage(int16_t item, OSErr err) override { ErrorAlertOS(item, err); }
    void AccessDeniedAlert() override {
        Str255 text = {0}, second = {0};
        GetIndStringCached(text, kAccessMessagesList, 5);
        GetIndStringCached(second, kAccessMessagesList, 6);
        const int32_t room = 255 - text[0];
        const int32_t n = second[0] < room ? second[0] : room;
        std::memcpy(text + 1 + text[0], second + 1, static_cast<size_t>(n));
        text[0] = static_cast<unsigned char>(text[0] + n);
        AlertMessage(text);
    }
    void AlertMessage(const unsigned char* text) override { ::AlertMessage(text); }
    HListRef NewList() override { return HListInit(); }
    bool AppendListItem(HListRef list, const unsigned char* text, int32_t reference) override {
        return HListAppendItem(list, 0, text, reference);
    }
    void SortList(HListRef list, bool ascending) override { HListSort(list, ascending); }
    bool SetDialogList(void* dialog, const unsigned char* variable, HListRef list) override {
        DialKzDialog* d = Live(dialog);
        if (!d || !variable) return false;
        DialKzSetHList(d, variable, list);
        return true;
    }
    void DisposeList(HListRef list) override { HListDispose(list); }

    void* NewDialog() override { return DialKzNewDialog(); }
    bool OpenDialog(void* dialog, const unsigned char* form) override {
        return DialKzOpenDialog(Live(dialog), form);
    }
    void ModalDialog(void* dialog, AccessDialogPass* pass) override {
        if (!pass) return;
        bool cancelled = true;
        const bool ended = DialKzModalDialog(Live(dialog), pass->hit, &cancelled);
        pass->cancelled = cancelled;
        pass->validated = ended && !cancelled;
    }
    void ClearValidated(void* dialog) override { DialKzClearValidated(Live(dialog)); }
    void SetString(void* dialog, const unsigned char* variable,
                   const unsigned char* text) override {
        DialKzSetString(Live(dialog), variable, text);
    }
    void GetString(void* dialog, const unsigned char* variable, unsigned char* out) override {
        DialKzGetString(Live(dialog), variable, out);
    }
    void SetEnterable(void* dialog, const unsigned char* variable, bool enterable) override {
        DialKzSetEnterable(Live(dialog), variable, enterable);
    }
    void ShowHideVariable(void* dialog, const unsigned char* variable, bool show) override {
        DialKzShowHideVariable(Live(dialog), variable, show);
    }
    void GotoVariable(void* dialog, const unsigned char* variable) override {
        DialKzGotoVariable(Live(dialog), variable);
    }
    bool GetListSelection(void* dialog, const unsigned char* variable, unsigned char* text,
                          int32_t* reference) override {
        return DialKzGetHListSelection(Live(dialog), variable, reference, text);
    }
    void CloseDialog(void* dialog) override { DialKzCloseDialog(Live(dialog)); }
    void Beep(int16_t duration) override { SysBeep(duration); }

private:
    // The dialog when the pointer is one of ours that is still open, else null.
    static DialKzDialog* Live(void* dialog) {
        return DialKzIsLive(dialog) ? static_cast<DialKzDialog*>(dialog) : nullptr;
    }
};

ListsForAccess gListsForAccess;

} // namespace

void InstallAccessDialogServices() {
    SetAccessDialogServices(&gListsForAccess);
}

void RemoveAccessDialogServices() {
    SetAccessDialogServices(nullptr);
}

namespace {

class ListsForForms final : public IFormChoiceLists {
public:
    HListRecord* NewList() override { return HListInit(); }
    void DisposeList(HListRecord* list) override { HListDispose(list); }
    bool IsValidList(const HListRecord* list) override { return HListIsValid(list); }
    int32_t ReferenceOfList(const HListRecord* list) override {
        return HListIsValid(list) ? HListReference(list) : 0;
    }
    HListRecord* ListOfReference(int32_t reference) override {
        return HListFromReference(reference);
    }
    OSErr LoadList(int16_t id, HListRecord* list) override {
        return LoadHierListFromResource(id, list, false);
    }
    int32_t CountTopLevelItems(const HListRecord* list) override {
        if (!HListIsValid(list)) return 0;
        return int32_t(std::count_if(list->items.begin(), list->items.end(),
                                     [](const HListRecord::Item& i) { return i.parentId == 0; }));
    }
    bool GetTopLevelItemText(const HListRecord* list, int32_t index, Str255 text) override {
        text[0] = 0;
        if (!HListIsValid(list) || index < 1) return false;
        int32_t seen = 0;
        for (size_t i = 0; i < list->items.size(); ++i) {
            if (list->items[i].parentId != 0 || ++seen != index) continue;
            return HListGetItem(const_cast<HListRecord*>(list), int32_t(i), text, nullptr, nullptr);
        }
        return false;
    }
    bool WalkItems(const HListRecord* list, const ChoiceLabelTest& test) override {
        if (!HListIsValid(list)) return false;
        auto* l = const_cast<HListRecord*>(list);
        return WalkHierListItems(
            [&test](const unsigned char* label, const void*) { return test(label); }, l,
            HListFirstItem(l), nullptr);
    }
    bool AttachOwner(HListRecord* list, FormRecordHandle owner) override {
        return HListAttachOwner(list, owner);
    }
    void ClearOwner(HListRecord* list, FormRecordHandle owner) override {
        HListClearOwner(list, owner);
    }
};

class ListsForEntry final : public IEntryChoiceLists {
public:
    bool IsRealInChoiceList(int16_t list, double value) override {
        return ::IsRealInChoiceList(value, list);
    }
    bool IsDateInChoiceList(int16_t list, const CellDate& date) override {
        return ::IsDateInChoiceList(date, list);
    }
    bool IsTimeInChoiceList(int16_t list, int32_t seconds) override {
        return ::IsTimeInChoiceList(seconds, list);
    }
    bool IsTextInChoiceList(int16_t list, ConstStr255Param text, bool* readable) override {
        return ::IsTextInChoiceList(text, list, readable);
    }
};

ListsForForms gListsForForms;
ListsForEntry gListsForEntry;

} // namespace

void InstallFormChoiceLists() {
    SetFormChoiceLists(&gListsForForms);
    SetEntryChoiceLists(&gListsForEntry);
}

void RemoveFormChoiceLists() {
    if (&FormChoiceLists() == &gListsForForms) SetFormChoiceLists(nullptr);
    if (&EntryChoiceLists() == &gListsForEntry) SetEntryChoiceLists(nullptr);
}
