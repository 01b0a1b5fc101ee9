// Visits every object record of a loaded form: page 0's, then page 1's and so on to the page
// count, each page from its first record along its chain up to the record after its last one.
// The iterator reads the header's page table and never changes the records; a form without
// pages (or no form) gives nothing.
#pragma once

#include <cstdint>

#include "shell/windows/FormRecords.h"
#include "toolbox/core/VObject.h"

class VFormObject;

class VFormObjectIterator : public VObject {
public:
    explicit VFormObjectIterator(FormRecordHandle formHeader);

    // The next record (null when done).
    FormRecordHandle Next();
    // The record Next answered last; null before the first and when done.
    FormRecordHandle Current() const { return fCurrent; }
    // The runtime object of the next record that has one; null when done.
    VFormObject* NextObject();
    // The page of the current record (-1 before the first).
    int32_t GetPage() const { return fPage; }

private:
    // Moves to the first record of the next page that has one.
    bool EnterNextPage();

    FormRecordHandle fHeader;
    FormRecordHandle fCurrent = nullptr;
    FormRecordHandle fEnd = nullptr;
    int32_t fPage = -1;
    bool fStarted = false;
};
