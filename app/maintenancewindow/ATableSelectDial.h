// The table selection dialog (form "FDSelectTable"): the tables of the open database in
// table-number order, each with a check mark, before a check or repair of chosen tables. The
// dialog works on the caller's entries, which the caller reads back after OK.
#pragma once

#include <cstdint>

#include "ui/VDialKz.h"

struct DataFileContext;

struct TableSelectEntry {
    int32_t fTable = 0;
    uint8_t fSelected = 0;
};

// The marks of the table list ('PICT' resources of the application).
constexpr int16_t kTableChosenMark = 805;
constexpr int16_t kTableLeftOutMark = 550;

class ATableSelectDial : public VDialKz {
public:
    // The entries stay the caller's, the tables the database's; page 2 is shown for a repair.
    ATableSelectDial(const DataFileContext* db, TableSelectEntry* entries, int32_t count,
                     bool pageTwo);
    ~ATableSelectDial() override;

    bool CanOpen() override;
    bool Opened() override;
    void ObjectHit(const VString& name, int16_t page) override;

private:
    void ShowMark(int32_t element);
    bool AnyChosen() const;

    const DataFileContext* fDb;
    TableSelectEntry* fEntries;
    int32_t fCount;
    uint8_t fPageTwo;
};

// Entry i becomes (table i + 1 of the database, chosen); the dialog runs modally on the entries
// (page 2 for a repair). True when accepted: the entries then hold the choice.
bool SelectTables(const DataFileContext* db, TableSelectEntry* entries, int32_t count, bool repair);
