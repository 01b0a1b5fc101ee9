#include "dialogs/HierLists.h"

#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "access/AccessServices.h"
#include "dialogs/DialKzDialogs.h"
#include "dialogs/ErrorAlerts.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/windows/MessageAlerts.h"
#include "storage/records/RecordServices.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/system/TextCompare.h"

struct HListRecord {
    struct Item {
        std::string text;
        int32_t reference = 0;
        int32_t parent = 0;
        int16_t icon = 0;
    };
    std::vector<Item> items;
    int16_t iconColumnWidth = 0;
};

HListRef HListInit() {
    return new (std::nothrow) HListRecord;
}

void HListDispose(HListRef list) {
    delete list;
}

bool HListAppendItem(HListRef list, int32_t parent, const unsigned char* text, int32_t reference) {
    if (!list || !text) return false;
    if (parent != 0 &&
        std::none_of(list->items.begin(), list->items.end(),
                     [&](const HListRecord::Item& i) { return i.reference == parent; }))
        return false;
    try {
        list->items.push_back(
            {std::string(reinterpret_cast<const char*>(text + 1), text[0]), reference, parent});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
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
            if (!done[i] && items[i].parent == items[first].parent) places.push_back(i);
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
