// The index selection dialog (form "FDSelectIndex"), before a check or repair of chosen
// indexes: the tables of the open database in alphabetical order, each with a three-state mark
// (none, some or all of its indexes chosen), and the indexes of the current table in
// alphabetical order, each with a check mark. The choice is one byte per index of the caller's,
// in index order, whatever order the lists show.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/VDialKz.h"

struct DataFileContext;
struct IndexDescriptor;

// A table's state: none, all or some of its indexes chosen.
constexpr int32_t kTableNoIndexChosen = 0;
constexpr int32_t kTableAllIndexesChosen = 1;
constexpr int32_t kTableSomeIndexesChosen = 2;
// The marks ('PICT' resources of the application): a table's mark is kIndexNoneMark plus its
// state; an index is marked all (chosen) or none (left out).
constexpr int16_t kIndexNoneMark = 809;
constexpr int16_t kIndexAllMark = 810;
constexpr int16_t kIndexSomeMark = 811;

class AIndexSelectDial : public VDialKz {
public:
    // The bytes stay the caller's, the indexes the database's; page 2 is shown for a repair.
    AIndexSelectDial(const DataFileContext* db, uint8_t* selected, int32_t count, bool pageTwo);
    ~AIndexSelectDial() override;

    bool CanOpen() override;
    bool Opened() override;
    void ObjectHit(const VString& name, int16_t page) override;

    int32_t CurrentTable() const { return fCurrentTable; }

private:
    friend int32_t UpdateTableIndexState(AIndexSelectDial& dialog, int32_t table);
    friend void ShowTableIndexes(AIndexSelectDial& dialog, int32_t table);

    // Index i (0-based) of the database, or null.
    const IndexDescriptor* Descriptor(int32_t i) const;
    // Index i (0-based) belongs to the table.
    bool IndexOfTable(int32_t i, int32_t table) const;
    // Every index of the table (0: of every table) takes the choice.
    void ChooseIndexes(int32_t table, uint8_t chosen);
    bool AnyChosen() const;

    const DataFileContext* fDb;
    uint8_t* fSelected;
    int32_t fCount;
    int32_t fTableCount;
    // Per table, in the order the table list shows them: its number and its state.
    std::vector<int32_t> fTableOrder;
    std::vector<int32_t> fTableStates;
    int32_t fCurrentTable = 0;
    // The current table's indexes (0-based), in the order the index list shows them.
    std::vector<int32_t> fPositions;
    uint8_t fPageTwo;
};

// The table's state from the choice of its indexes (0 too for a table without index), kept
// and shown as its row's mark; nothing happens for a table the list does not show (0).
int32_t UpdateTableIndexState(AIndexSelectDial& dialog, int32_t table);
// Makes the table current and lists its indexes by name with their marks.
void ShowTableIndexes(AIndexSelectDial& dialog, int32_t table);
// Sorts the first count elements of the dialog's text array by the database's sort order,
// moving keys[i] with element i + 1.
void SortDialogArrayWithKeys(VDialKz& dialog, const char* array, int32_t* keys, int32_t count);

// Every byte starts at 1; the dialog runs modally on the bytes of the database's indexes (page 2
// for a repair). True when accepted: the bytes then hold the choice.
bool SelectIndexes(const DataFileContext* db, uint8_t* selected, int32_t count, bool repair);
