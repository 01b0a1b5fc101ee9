// The table selection dialog (form "FDSelectTable").
#pragma once

#include <cstdint>

struct TableSelectEntry {
    int32_t fTable = 0;
    uint8_t fSelected = 0;
};

// Entry i becomes (table i + 1, chosen); the dialog runs modally on the entries (page 2 for a
// repair). True when accepted: the entries then hold the choice.
bool SelectTables(TableSelectEntry* entries, int32_t count, bool repair);
