/*
 * Lets the user mark which tables an operation covers, one row of mark and name per entry. The
 * dialog writes straight into the caller's entries, and row n stands for entry n - 1. SelectTables
 * numbers the entries and chooses them all before the dialog opens, and after each hit the accept
 * button is enabled only while at least one table is chosen.
 */
#include "maintenancewindow/ATableSelectDial.h"

#include "maintenancewindow/ToolDialogSupport.h"
#include "toolbox/core/VString.h"

using tooldialogs::IsObject;
using tooldialogs::kAppendElement;
using tooldialogs::kSelectionAccept;
using tooldialogs::kSelectionRepairPage;

namespace {

constexpr char kForm[] = "FDSelectTable";
constexpr char kMarks[] = "vTableUse";
constexpr char kNames[] = "vTableName";
constexpr char kAllTables[] = "vAllTables";
constexpr char kNoTable[] = "vNoTable";

} // namespace

ATableSelectDial::ATableSelectDial(const DataFileContext* db, TableSelectEntry* entries,
                                   int32_t count, bool pageTwo)
    : VDialKz(nullptr, kForm, true), fDb(db), fEntries(entries), fCount(entries ? count : 0),
      fPageTwo(pageTwo ? 1 : 0) {
    // Null entries or a negative count end up as 0, so the loops and the row check never touch the
    // array then.
    if (fCount < 0) fCount = 0;
}

ATableSelectDial::~ATableSelectDial() = default;

bool ATableSelectDial::CanOpen() {
    SetLong(kAllTables, 0);
    SetLong(kNoTable, 0);
    NewArrayPicture(kMarks);
    NewArrayText(kNames);
    return true;
}

bool ATableSelectDial::Opened() {
    if (fPageTwo) GotoPage(kSelectionRepairPage);
    // Mark and name are appended in pairs, so both lists keep the same row for the same table.
    for (int32_t i = 0; i < fCount; ++i) {
        tooldialogs::SetMark(*this, kMarks, kAppendElement,
                             fEntries[i].fSelected ? kTableChosenMark : kTableLeftOutMark);
        Str255 name;
        tooldialogs::TableName(fDb, fEntries[i].fTable, name);
        SetArrayStringFromPString(kNames, kAppendElement, name);
    }
    // With no table at all nothing can be chosen: OK stays off.
    SetEnabled(kSelectionAccept, AnyChosen());
    return true;
}

void ATableSelectDial::ObjectHit(const VString& name, int16_t) {
    if (IsObject(name, kMarks) || IsObject(name, kNames)) {
        // The row selected in the list that was clicked.
        const int32_t n = GetLong(IsObject(name, kMarks) ? kMarks : kNames);
        // Without a selected row the value is 0, which must not reach fEntries[n - 1].
        if (n >= 1 && n <= fCount) {
            fEntries[n - 1].fSelected = fEntries[n - 1].fSelected ? 0 : 1;
            ShowMark(n);
        }
    } else if (IsObject(name, kAllTables) || IsObject(name, kNoTable)) {
        // Both buttons share the loop and differ only in the value written to every entry.
        const uint8_t chosen = IsObject(name, kAllTables) ? 1 : 0;
        for (int32_t i = 0; i < fCount; ++i) {
            fEntries[i].fSelected = chosen;
            ShowMark(i + 1);
        }
    }
    SetLong(kMarks, 0);
    SetEnabled(kSelectionAccept, AnyChosen());
}

// Takes the 1-based row, so element must lie between 1 and fCount.
void ATableSelectDial::ShowMark(int32_t element) {
    tooldialogs::SetMark(*this, kMarks, element,
                         fEntries[element - 1].fSelected ? kTableChosenMark : kTableLeftOutMark);
}

bool ATableSelectDial::AnyChosen() const {
    for (int32_t i = 0; i < fCount; ++i)
        if (fEntries[i].fSelected) return true;
    return false;
}

bool SelectTables(const DataFileContext* db, TableSelectEntry* entries, int32_t count,
                  bool repair) {
    if (!entries || count < 0) return false;
    for (int32_t i = 0; i < count; ++i) {
        // Table numbers start at 1, and whatever the caller had in the entries is overwritten. The
        // array must hold count entries.
        entries[i].fTable = i + 1;
        entries[i].fSelected = 1;
    }
    ATableSelectDial dialog(db, entries, count, repair);
    if (dialog.GetReference() == 0) return false;
    // Clicks have already changed the entries when the dialog is cancelled, so the choice counts
    // only when this answers true.
    return dialog.DoModal(0, 0);
}
