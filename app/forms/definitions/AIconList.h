// The icon lists: caches of icon images by id. Two exist (the application's and the open
// structure's); only their purge exists yet, and they cache nothing.
#pragma once

#include <cstdint>

#include "toolbox/core/VObject.h"

class AIconList : public VObject {
public:
    // Frees cached images of unused icons until at least `bytes` are released (0: as much as
    // possible); answers the bytes freed.
    int32_t Purge(int32_t bytes);
};

// The application's icon list and the structure's (null before they are made).
extern AIconList* gApplicationIconList;
extern AIconList* gStructureIconList;

// Makes the two lists and lets the shell's grow-zone procedure purge them; the removal
// deletes them.
void InstallFormDefinitionShellServices();
void RemoveFormDefinitionShellServices();
// kIconLists of the process-wide table: the two calls above.
void RegisterFormDefinitionsState();
