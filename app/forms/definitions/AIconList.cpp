/*
 * Keeps two process-wide icon lists, draws colour icons borrowed from whichever list is current,
 * and gives the shell, drawing, looks and language layers their access to form resources. An AIcon
 * takes its handle from the current list when constructed and gives it back when destroyed, so the
 * current list decides both steps. The service objects mostly forward to free functions and are
 * plugged in and out by the install and remove functions, which also create and delete the lists.
 * The process-wide entry ties these to start, stop and renewal.
 */
#include "forms/definitions/AIconList.h"

#include <kzmac/QDPorts.h>

#include "drawing/quickdraw/ColorIconDrawing.h"
#include "forms/definitions/ControlObjectDrawing.h"
#include "forms/definitions/FormDefinitionServices.h"
#include "forms/definitions/FormStream.h"
#include "forms/definitions/LabelReferences.h"
#include "forms/definitions/MethodResources.h"
#include "language/TextMerge.h"
#include "shell/globals/ShellServices.h"
#include "toolbox/core/ProcessWideState.h"

#include <iterator>

AIconList* gApplicationIconList = nullptr;
AIconList* gStructureIconList = nullptr;

namespace {

// Not an owner: it points to a list held elsewhere, and must be cleared or changed before that
// list is deleted. While it is null, new icons are empty and draw nothing.
AIconList* gCurrentIconList = nullptr;

class FormDefinitionsForShell final : public IShellFormDefinitions {
public:
    // With 0 both lists are purged without a target. Otherwise the second list is asked just for
    // what is still lacking: for 1000 bytes, if the application's list frees 600, the structure
    // list is asked for 400, and if the first frees 1000 it is skipped.
    int32_t PurgeIconCaches(int32_t bytes) override {
        int32_t freed = 0;
        for (AIconList* list : {gApplicationIconList, gStructureIconList}) {
            if (!list || (bytes != 0 && freed >= bytes)) continue;
            freed += list->Purge(bytes == 0 ? 0 : bytes - freed);
        }
        return freed;
    }
    // The leading :: picks the free function; without it the member would call itself. The same
    // holds for the other forwarding members.
    int32_t PurgePictures(int32_t bytes) override { return ::PurgePictures(bytes); }
    bool IsTextEntryObject(FormRecordHandle record) override { return ::IsTextEntryObject(record); }
};

class DrawingServices final : public FormDefinitionsForDrawing {};
class LooksServices final : public FormDefinitionsForLooks {};

// The language's text merge reads string-list references as labels do.
class TextMergeServices final : public ITextMergeServices {
public:
    void ResolveIndexedStringReference(uint8_t* text) override {
        if (text) ::ResolveIndexedStringReference(text);
    }
};

// What the form definitions install for the shell, drawing, the looks and the language.
struct DefinitionServices {
    FormDefinitionsForShell shell;
    DrawingServices drawing;
    LooksServices looks;
    TextMergeServices textMerge;
};
// Has static lifetime, so the pointers handed out at installation stay valid until they are taken
// back.
DefinitionServices gDefinitionServices;

// The lists a test filled go and empty ones take their place, the application's current;
// the services stay as they are.
void RenewIconLists() {
    // The current list is cleared before its deletion, so that an icon still alive does not reach
    // into it. The application's pointer must be null before GetIconList, which creates a list
    // just in that case and makes it current.
    SetCurrentIconList(nullptr);
    delete gStructureIconList;
    gStructureIconList = new AIconList;
    delete gApplicationIconList;
    gApplicationIconList = nullptr;
    GetIconList();
}

constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kIconLists, "icon lists",
     [](const ProcessWideStart&) {
         // The lists and services come before the method loader, and the removal below runs in the
         // reverse order.
         InstallFormDefinitionShellServices();
         InstallMethodResourceLoader();
     },
     [] {
         RemoveMethodResourceLoader();
         RemoveFormDefinitionShellServices();
     },
     RenewIconLists,
     [] {
         // The state counts as fresh when both lists exist and are empty and the application's is
         // current, which is what RenewIconLists leaves.
         return gApplicationIconList && gStructureIconList &&
                gCurrentIconList == gApplicationIconList &&
                gApplicationIconList->GetArray().GetCount() == 0 &&
                gStructureIconList->GetArray().GetCount() == 0;
     }},
};

} // namespace

AIconList::AIconList() : fArray(false) {}

AIconList::~AIconList() = default;

int32_t AIconList::Purge(int32_t bytes) {
    return fArray.Purge(bytes);
}

// More than a getter: each call also makes the application's list current, replacing another one
// set before.
AIconList* GetIconList() {
    if (!gApplicationIconList) gApplicationIconList = new AIconList;
    SetCurrentIconList(gApplicationIconList);
    return gApplicationIconList;
}

void SetCurrentIconList(AIconList* list) {
    gCurrentIconList = list;
}

AIconList* GetCurrentIconList() {
    return gCurrentIconList;
}

int32_t PurgeIconList() {
    return gApplicationIconList ? gApplicationIconList->Purge(0) : 0;
}

// Remembers the list along with the handle, since the current list may change during the icon's
// life.
AIcon::AIcon(int16_t id) : fId(id), fList(gCurrentIconList) {
    if (fList) fColorIcon = reinterpret_cast<CIconHandle>(fList->GetArray().GetHandle(id, nullptr));
}

AIcon::~AIcon() {
    // Given back only to the list it came from, and only while that list is still current.
    if (fColorIcon && fList && fList == gCurrentIconList) fList->GetArray().Release(fId, nullptr);
}

// Answers 0 by 0 when there is no icon or its handle is empty. Either pointer may be null.
void AIcon::GetSize(int16_t* width, int16_t* height) const {
    int16_t w = 0, h = 0;
    if (fColorIcon && *fColorIcon) {
        const Rect bounds = (*fColorIcon)->iconPMap.bounds;
        w = static_cast<int16_t>(bounds.right - bounds.left);
        h = static_cast<int16_t>(bounds.bottom - bounds.top);
    }
    if (width) *width = w;
    if (height) *height = h;
}

// Centring keeps the icon's own size: 16 wide in 0 to 40 gives 12 to 28, and 48 wide gives -4 to
// 44, reaching over both sides. Without centring the icon is given the whole rectangle.
Rect AIcon::Placed(const Rect& rect, bool center) const {
    Rect placed = rect;
    if (!center) return placed;
    int16_t width, height;
    GetSize(&width, &height);
    const int32_t left = rect.left + (rect.right - rect.left - width) / 2;
    const int32_t top = rect.top + (rect.bottom - rect.top - height) / 2;
    placed.left = static_cast<int16_t>(left);
    placed.top = static_cast<int16_t>(top);
    placed.right = static_cast<int16_t>(left + width);
    placed.bottom = static_cast<int16_t>(top + height);
    return placed;
}

void AIcon::Draw(const Rect& rect, bool disabled, bool center) {
    if (!fColorIcon) return;
    Rect placed = Placed(rect, center);
    if (disabled)
        (void)DrawDisabledColorIcon(&placed, fColorIcon);
    else
        DrawBitmapRecord(&placed, fColorIcon);
}

void AIcon::DrawWithMode(const Rect& rect, bool center, bool light) {
    if (!fColorIcon) return;
    Rect placed = Placed(rect, center);
    DrawTintedColorIcon(&placed, fColorIcon, light);
}

void AIcon::DrawThemed(const Rect& rect, bool center) {
    if (!fColorIcon) return;
    Rect placed = Placed(rect, center);
    DrawThemeMappedColorIcon(&placed, fColorIcon);
}

// The icon is held for this one drawing; its destructor gives it back to the list on return.
void DrawIcon(const Rect& rect, int16_t id, bool disabled, bool center) {
    AIcon icon(id);
    icon.Draw(rect, disabled, center);
}

void DrawIconWithMode(const Rect& rect, int16_t id, bool center, bool light) {
    AIcon icon(id);
    icon.DrawWithMode(rect, center, light);
}

PicHandle FormDefinitionsForDrawing::GetCachedPicture(int16_t id, ConstStr255Param name) {
    return ::GetCachedPicture(id, name);
}

void FormDefinitionsForDrawing::ReleaseCachedPicture(int16_t id, PicHandle picture) {
    ::ReleaseCachedPicture(id, picture);
}

int32_t FormDefinitionsForDrawing::PurgePictures(int32_t bytes) {
    return ::PurgePictures(bytes);
}

void FormDefinitionsForLooks::ResolveIndexedStringReference(uint8_t* text) {
    if (text) ::ResolveIndexedStringReference(text);
}

void FormDefinitionsForLooks::DrawIcon(int16_t icon, const Rect& rect, bool dimmed, bool centred) {
    ::DrawIcon(rect, icon, dimmed, centred);
}

void FormDefinitionsForLooks::DrawIconWithMode(int16_t icon, const Rect& rect, bool centred,
                                               int16_t mode) {
    // srcCopy draws the plain icon; any other mode draws it tinted, light for srcOr alone.
    if (mode == srcCopy)
        ::DrawIcon(rect, icon, false, centred);
    else
        ::DrawIconWithMode(rect, icon, centred, mode == srcOr);
}

// A null bounds just asks whether the icon exists; the rectangle is left untouched when it does
// not.
bool FormDefinitionsForLooks::GetIconBounds(int16_t icon, Rect* bounds) {
    AIcon cached(icon);
    if (!cached.GetColorIcon() || !*cached.GetColorIcon()) return false;
    if (bounds) *bounds = (*cached.GetColorIcon())->iconPMap.bounds;
    return true;
}

FormDefinitionsForDrawing& FormDefinitionsDrawingServices() {
    return gDefinitionServices.drawing;
}

FormDefinitionsForLooks& FormDefinitionsLooksServices() {
    return gDefinitionServices.looks;
}

void InstallFormDefinitionShellServices() {
    // The lists exist before the shell gets its service, whose purge walks them. A second call
    // keeps the lists and sets the same services again.
    GetIconList();
    if (!gStructureIconList) gStructureIconList = new AIconList;
    SetShellFormDefinitions(&gDefinitionServices.shell);
    SetDrawingFormObjects(&gDefinitionServices.drawing);
    SetLooksResources(&gDefinitionServices.looks);
    SetTextMergeServices(&gDefinitionServices.textMerge);
}

// The services are withdrawn first, so that no layer can call in while the picture cache and lists
// go. Then the current list is cleared before either list is deleted, and the null pointers let a
// later installation build new ones.
void RemoveFormDefinitionShellServices() {
    SetTextMergeServices(nullptr);
    SetLooksResources(nullptr);
    SetDrawingFormObjects(nullptr);
    SetShellFormDefinitions(nullptr);
    DeletePictureCache();
    SetCurrentIconList(nullptr);
    delete gStructureIconList;
    gStructureIconList = nullptr;
    delete gApplicationIconList;
    gApplicationIconList = nullptr;
}

void RegisterFormDefinitionsState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
    RegisterLayoutObjectNamesState();
}
