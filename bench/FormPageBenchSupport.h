// Form pages the form benches build in memory, record by record.
#pragma once

#include "forms/definitions/RuntimeRecords.h"
#include "shell/windows/FormRecords.h"

// Puts the record at the end of a page's chain; `previous` is the page's last record so far
// (null for the first).
inline void AppendToPage(FormPageEntry& entry, FormRecordHandle previous, FormRecordHandle r) {
    if (previous)
        (*previous)->next = FormRecordRef(r);
    else
        entry.first = FormRecordRef(r);
    entry.last = FormRecordRef(r);
}
