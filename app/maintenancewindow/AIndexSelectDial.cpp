/*
 * Lets the user choose indexes table by table and writes each choice straight into the caller's
 * byte array. Opening lists the tables, sorts them with their numbers as keys and then marks each
 * row; a click changes the bytes first and recomputes the marks from them. A row is not a table or
 * index number: fTableOrder and fPositions translate a 1-based row back, so they must be permuted
 * together with the texts. The accept button is enabled while at least one byte is set.
 */
#include "maintenancewindow/AIndexSelectDial.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <utility>

#include "maintenancewindow/ADetailsDial.h"
#include "maintenancewindow/ToolDialogSupport.h"
#include "shell/helpers/TextComparison.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/VString.h"

using tooldialogs::IsObject;
using tooldialogs::kAppendElement;
using tooldialogs::kSelectionAccept;
using tooldialogs::kSelectionRepairPage;
using tooldialogs::SetMark;

namespace {

constexpr char kForm[] = "FDSelectIndex";
constexpr char kTableNames[] = "vTableName";
constexpr char kTableMarks[] = "vTableStatus";
constexpr char kIndexNames[] = "vFieldName";
constexpr char kIndexMarks[] = "vFieldStatus";
constexpr char kCurrentTable[] = "vCurTable";
constexpr char kAllTables[] = "bAllTables";
constexpr char kNoTable[] = "bNoTable";
constexpr char kAllIndexes[] = "bAllFields";
constexpr char kNoIndex[] = "bNoField";
// The index list is emptied by this many elements at least.
constexpr int32_t kIndexListClear = 1000;

int32_t TableCountOf(const DataFileContext* db) {
    return db ? TableListCount(db->fTableList) : 0;
}

int16_t IndexMark(uint8_t chosen) {
    return chosen ? kIndexAllMark : kIndexNoneMark;
}

} // namespace

// Both vectors take their size from fTableCount, which works because the class declares it ahead
// of them. A null array or a negative count ends as a count of 0, so the later loops over the
// bytes do nothing.
AIndexSelectDial::AIndexSelectDial(const DataFileContext* db, uint8_t* selected, int32_t count,
                                   bool pageTwo)
    : VDialKz(nullptr, kForm, true), fDb(db), fSelected(selected), fCount(selected ? count : 0),
      fTableCount(TableCountOf(db)), fTableOrder(size_t(fTableCount), 0),
      fTableStates(size_t(fTableCount), kTableNoIndexChosen), fPageTwo(pageTwo ? 1 : 0) {
    if (fCount < 0) fCount = 0;
}

AIndexSelectDial::~AIndexSelectDial() = default;

bool AIndexSelectDial::CanOpen() {
    NewArrayText(kTableNames);
    NewArrayText(kIndexNames);
    NewArrayPicture(kTableMarks);
    NewArrayPicture(kIndexMarks);
    const uint8_t empty[1] = {0};
    SetStringFromPString(kCurrentTable, empty);
    SetLong(kSelectionAccept, 0);
    return true;
}

bool AIndexSelectDial::Opened() {
    if (fPageTwo) GotoPage(kSelectionRepairPage);
    for (int32_t t = 1; t <= fTableCount; ++t) {
        Str255 name;
        tooldialogs::TableName(fDb, t, name);
        SetArrayStringFromPString(kTableNames, kAppendElement, name);
        // This mark only creates the row's element. The real one can be set only after the sort,
        // because UpdateTableIndexState writes to the row where it finds the table in fTableOrder.
        SetMark(*this, kTableMarks, kAppendElement, kIndexAllMark);
        fTableOrder[size_t(t - 1)] = t;
    }
    // The table numbers travel with the names: if table 3 sorts first, fTableOrder[0] becomes 3
    // and a click on row 1 reaches table 3.
    SortDialogArrayWithKeys(*this, kTableNames, fTableOrder.data(), fTableCount);
    for (int32_t t = 1; t <= fTableCount; ++t)
        UpdateTableIndexState(*this, t);
    if (fTableCount > 0) ShowTableIndexes(*this, fTableOrder[0]);
    SetEnabled(kSelectionAccept, AnyChosen());
    return true;
}

void AIndexSelectDial::ObjectHit(const VString& name, int16_t) {
    if (IsObject(name, kTableNames)) {
        const int32_t row = GetLong(kTableNames);
        // The range check also drops row 0, which stands for no selection and would index
        // fTableOrder at -1.
        if (row >= 1 && row <= fTableCount) ShowTableIndexes(*this, fTableOrder[size_t(row - 1)]);
        SetLong(kTableMarks, 0);
    } else if (IsObject(name, kTableMarks)) {
        const int32_t row = GetLong(kTableMarks);
        if (row >= 1 && row <= fTableCount) {
            const int32_t table = fTableOrder[size_t(row - 1)];
            // A click on the mark turns a table with all indexes chosen to none, and one with some
            // or none to all. Two clicks on a partly chosen table therefore end at none.
            const bool wasAll = fTableStates[size_t(row - 1)] == kTableAllIndexesChosen;
            ChooseIndexes(table, wasAll ? 0 : 1);
            // The mark follows what the table's indexes now are: a table without index stays
            // at none.
            UpdateTableIndexState(*this, table);
            ShowTableIndexes(*this, table);
        }
        SetLong(kTableNames, 0);
    } else if (IsObject(name, kIndexMarks)) {
        const int32_t row = GetLong(kIndexMarks);
        if (row >= 1 && row <= int32_t(fPositions.size()) && fCurrentTable != 0) {
            // The row leads through fPositions to the index's place in the caller's bytes; in a
            // sorted list the two differ.
            const int32_t i = fPositions[size_t(row - 1)];
            fSelected[i] = fSelected[i] ? 0 : 1;
            SetMark(*this, kIndexMarks, row, IndexMark(fSelected[i]));
            UpdateTableIndexState(*this, fCurrentTable);
        }
        SetLong(kIndexMarks, 0);
    } else if (IsObject(name, kIndexNames)) {
        SetLong(kIndexNames, 0);
    } else if (IsObject(name, kAllTables) || IsObject(name, kNoTable)) {
        // Table 0 makes ChooseIndexes set every byte, so each table's mark has to be recomputed,
        // and the index list redrawn if a table is current.
        ChooseIndexes(0, IsObject(name, kAllTables) ? 1 : 0);
        for (int32_t t = 1; t <= fTableCount; ++t)
            UpdateTableIndexState(*this, t);
        if (fCurrentTable != 0) ShowTableIndexes(*this, fCurrentTable);
    } else if (IsObject(name, kAllIndexes) || IsObject(name, kNoIndex)) {
        if (fCurrentTable != 0) {
            ChooseIndexes(fCurrentTable, IsObject(name, kAllIndexes) ? 1 : 0);
            ShowTableIndexes(*this, fCurrentTable);
            UpdateTableIndexState(*this, fCurrentTable);
        }
    }
    SetEnabled(kSelectionAccept, AnyChosen());
}

const IndexDescriptor* AIndexSelectDial::Descriptor(int32_t i) const {
    // Callers count indexes from 0, as the bytes do, while GetIndexDescriptor counts from 1.
    return fDb ? GetIndexDescriptor(fDb->fIndexDescriptors, i + 1) : nullptr;
}

bool AIndexSelectDial::IndexOfTable(int32_t i, int32_t table) const {
    const IndexDescriptor* index = Descriptor(i);
    return index && index->fTable == table;
}

void AIndexSelectDial::ChooseIndexes(int32_t table, uint8_t chosen) {
    for (int32_t i = 0; i < fCount; ++i)
        if (table == 0 || IndexOfTable(i, table)) fSelected[i] = chosen;
}

bool AIndexSelectDial::AnyChosen() const {
    return std::any_of(fSelected, fSelected + fCount, [](uint8_t b) { return b != 0; });
}

int32_t UpdateTableIndexState(AIndexSelectDial& dialog, int32_t table) {
    const auto at = std::find(dialog.fTableOrder.begin(), dialog.fTableOrder.end(), table);
    // A table that is not listed has no row to mark, so the function leaves before it would
    // compute a row past the end of fTableStates.
    if (table == 0 || at == dialog.fTableOrder.end()) return kTableNoIndexChosen;
    int32_t indexes = 0;
    int32_t chosen = 0;
    for (int32_t i = 0; i < dialog.fCount; ++i) {
        if (!dialog.IndexOfTable(i, table)) continue;
        ++indexes;
        if (dialog.fSelected[i]) ++chosen;
    }
    // The test for 0 comes first because a table without index has chosen == indexes == 0 and must
    // not count as all. With 2 of 3 indexes chosen the state is 2 and the mark below is 809 + 2 =
    // 811.
    const int32_t state = chosen == 0         ? kTableNoIndexChosen
                          : chosen == indexes ? kTableAllIndexesChosen
                                              : kTableSomeIndexesChosen;
    const auto row = int32_t(at - dialog.fTableOrder.begin());
    dialog.fTableStates[size_t(row)] = state;
    SetMark(dialog, kTableMarks, row + 1, int16_t(kIndexNoneMark + state));
    return state;
}

void ShowTableIndexes(AIndexSelectDial& dialog, int32_t table) {
    dialog.fCurrentTable = table;
    Str255 name;
    tooldialogs::TableName(dialog.fDb, table, name);
    dialog.SetStringFromPString(kCurrentTable, name);
    // Both lists are emptied by the same number of elements, at least as many as the longer one
    // holds, so no old row stays behind when the new table has fewer indexes.
    const int32_t shown = std::max(
        {kIndexListClear, dialog.GetArraySize(kIndexNames), dialog.GetArraySize(kIndexMarks)});
    dialog.DeleteArrayElements(kIndexNames, 1, shown);
    dialog.DeleteArrayElements(kIndexMarks, 1, shown);
    dialog.fPositions.clear();
    for (int32_t i = 0; i < dialog.fCount; ++i) {
        if (!dialog.IndexOfTable(i, table)) continue;
        Str255 indexName;
        // The descriptor can be dereferenced here because IndexOfTable is false for an index
        // without one.
        FormatIndexName(dialog.fDb, *dialog.Descriptor(i), indexName);
        dialog.SetArrayStringFromPString(kIndexNames, kAppendElement, indexName);
        dialog.fPositions.push_back(i);
    }
    const auto count = int32_t(dialog.fPositions.size());
    SortDialogArrayWithKeys(dialog, kIndexNames, dialog.fPositions.data(), count);
    // Marks are appended only after the sort and in the order of fPositions, which keeps each one
    // beside its name.
    for (int32_t i : dialog.fPositions)
        SetMark(dialog, kIndexMarks, kAppendElement, IndexMark(dialog.fSelected[i]));
}

void SortDialogArrayWithKeys(VDialKz& dialog, const char* array, int32_t* keys, int32_t count) {
    if (!keys || count < 2) return;
    // The texts as the dialog holds them (their first 79 characters), compared by the
    // database's sort order.
    std::vector<std::vector<uint8_t>> texts(size_t(count), std::vector<uint8_t>(256, 0));
    for (int32_t e = 0; e < count; ++e) {
        VStr<255> text;
        dialog.GetArrayString(array, e + 1, text);
        text.ToPString(texts[size_t(e)].data(), 255, kCharSetMac);
    }
    std::vector<bool> moved(size_t(count), false);
    // Exchange sort on copies of the texts, with the keys swapped in step. Texts B, C, A with keys
    // 1, 2, 3 become A, C, B with 3, 2, 1, then A, B, C with 3, 1, 2. Equal texts are not swapped
    // with each other.
    for (int32_t i = 0; i < count - 1; ++i)
        for (int32_t j = i + 1; j < count; ++j)
            if (ComparePStringsMode(texts[size_t(j)].data(), texts[size_t(i)].data(),
                                    kCompareModeSort) == kCompareSmaller) {
                std::swap(texts[size_t(i)], texts[size_t(j)]);
                std::swap(keys[i], keys[j]);
                moved[size_t(i)] = true;
                moved[size_t(j)] = true;
            }
    // Only elements that took part in a swap are written back, so the others keep the text the
    // dialog already holds.
    for (int32_t e = 0; e < count; ++e)
        if (moved[size_t(e)])
            dialog.SetArrayStringFromPString(array, e + 1, texts[size_t(e)].data());
}

bool SelectIndexes(const DataFileContext* db, uint8_t* selected, int32_t count, bool repair) {
    if (!selected || count < 0) return false;
    // The bytes are overwritten before the dialog runs and clicks change them directly, so they
    // hold no usable choice when the result is false.
    std::fill(selected, selected + count, uint8_t(1));
    AIndexSelectDial dialog(db, selected, count, repair);
    if (dialog.GetReference() == 0) return false;
    return dialog.DoModal(0, 0);
}
