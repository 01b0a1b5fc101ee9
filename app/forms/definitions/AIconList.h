// The icon lists: caches of colour icons by id. Two exist, the application's and the open
// structure's; the application's is the list every AIcon takes its icon from. Icons stay loaded
// when their last user goes, until the grow-zone procedure (or a quit) purges the unused ones.
//
// AIcon is the short-lived drawing object: it holds its icon's use from construction to
// destruction and draws it plainly, disabled, lightened or darkened, or with the look's greys.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "forms/definitions/CachedResourceArrays.h"
#include "toolbox/core/VObject.h"

class AIconList : public VObject {
public:
    AIconList();
    ~AIconList() override;

    // Frees cached images of unused icons until at least `bytes` are released (0: as much as
    // possible); answers the bytes freed.
    int32_t Purge(int32_t bytes);
    AIconArray& GetArray() { return fArray; }

private:
    AIconArray fArray;
};

// The application's icon list and the structure's (null before they are made).
extern AIconList* gApplicationIconList;
extern AIconList* gStructureIconList;

// The application's icon list, made on the first call and made the list AIcon uses.
AIconList* GetIconList();
// The list AIcon takes its icons from (null: none; an AIcon then holds no icon).
void SetCurrentIconList(AIconList* list);
AIconList* GetCurrentIconList();
// Frees every unused icon of the application's list; the bytes freed, 0 without a list.
int32_t PurgeIconList();

class AIcon : public VObject {
public:
    explicit AIcon(int16_t id);
    ~AIcon() override;
    AIcon(const AIcon&) = delete;
    AIcon& operator=(const AIcon&) = delete;

    // The colour icon's pixel-map size; 0, 0 without one.
    void GetSize(int16_t* width, int16_t* height) const;
    CIconHandle GetColorIcon() const { return fColorIcon; }
    // Each draws nothing without a colour icon. With center set the icon is centred in the
    // rectangle at its own size (each half of the difference rounded toward zero).
    // Plainly, or engraved when disabled.
    void Draw(const Rect& rect, bool disabled, bool center);
    // Lightened (every component halfway to white) or darkened.
    void DrawWithMode(const Rect& rect, bool center, bool light);
    // With its pure greys replaced by the current look's colours.
    void DrawThemed(const Rect& rect, bool center);

private:
    Rect Placed(const Rect& rect, bool center) const;

    int16_t fId;
    CIconHandle fColorIcon = nullptr;
    AIconList* fList = nullptr; // the list the icon was taken from
};

// A temporary AIcon of the id drawn with AIcon::Draw, or with AIcon::DrawWithMode.
void DrawIcon(const Rect& rect, int16_t id, bool disabled, bool center);
void DrawIconWithMode(const Rect& rect, int16_t id, bool center, bool light);

// Makes the two lists and installs the form definitions' services for the shell (icon and
// picture purges), drawing (the picture cache) and the looks (icons, label references); the
// removal takes them back and deletes the lists and the picture cache.
void InstallFormDefinitionShellServices();
void RemoveFormDefinitionShellServices();
// kIconLists of the process-wide table: the two calls above.
void RegisterFormDefinitionsState();
