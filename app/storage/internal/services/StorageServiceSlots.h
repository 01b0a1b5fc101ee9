// The services the layers above storage install for it, each answered by storage's default
// until one is installed: one slot per interface, all in one object of the process. The Set…
// functions of the interfaces' headers fill the slots; the accessors answer from them.
#pragma once

#include "storage/Indexes.h"
#include "storage/Records.h"
#include "storage/Selections.h"
#include "storage/StorageServices.h"
#include "toolbox/core/ServiceSlot.h"

struct StorageServiceSlots {
    // The shell, the database files and the windows (storage/StorageServices.h).
    ServiceSlot<IStorageFileServices> files;
    ServiceSlot<IStorageProcessServices> process;
    ServiceSlot<IStorageAlertServices> alerts;
    ServiceSlot<IStorageProgressServices> progress;
    ServiceSlot<IStorageFlushWindow> flushWindow;
    // Database access, the structure and the damage registers (storage/Records.h).
    ServiceSlot<IStorageAccessServices> access;
    ServiceSlot<IStorageStructureServices> structure;
    ServiceSlot<IStorageDamageServices> damage;
    ServiceSlot<IStorageListServices> lists;
    // The key texts, values and tables of the indexes and their builder (storage/Indexes.h).
    ServiceSlot<IIndexTextServices> text;
    ServiceSlot<IIndexValueServices> values;
    ServiceSlot<IIndexTableServices> tables;
    ServiceSlot<IIndexStopDialog> stopDialog;
    ServiceSlot<IIndexSortServices> sort;
    // The table selections (storage/Selections.h).
    ServiceSlot<IStorageSelectionServices> selections;
};

StorageServiceSlots& StorageSlots();
