// Set-ups the dialog tests share: a process record of the test's own as the running one, a
// dialog record under it, an
// open structure in memory with title lists for the table and field lists of dialogs, and a new
// data file for the database file dialogs.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstdint>
#include <string>

#include "PascalStrings.h"
#include "RecordTestSupport.h"
#include "StorageTestSupport.h"
#include "TableDescriptorBytes.h"
#include "TempFolder.h"
#include "access/PasswordTables.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/StructureOpen.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzVariables.h"
#include "language/ValueCells.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"

namespace kzdialogtest {

// Makes the process record the running one, with a variables table of its own; returns the
// record that was running.
inline taskuser* RunOwnProcess(taskuser& process) {
    process.processVariables = new VKzVariables;
    taskuser* kept = gCurrentProcessRecord;
    gCurrentProcessRecord = &process;
    return kept;
}

// Gives the running place back to the kept record and releases the process's variables table.
inline void EndOwnProcess(taskuser& process, taskuser* kept) {
    gCurrentProcessRecord = kept;
    if (process.processVariables) process.processVariables->Release();
    process.processVariables = nullptr;
}

// A new dialog record with variables of its own, under a running process of the test's own.
class DialogRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        fSaved = RunOwnProcess(fProcess);
        fRecord = DialKzNewDialog(true);
        ASSERT_NE(nullptr, fRecord);
    }
    void TearDown() override {
        DialKzCloseDialog(fRecord, false);
        AfterTheDialog();
        EndOwnProcess(fProcess, fSaved);
    }
    // What the test undoes once the dialog is closed, before its process record goes.
    virtual void AfterTheDialog() {}
    ValueCell Get(const char* name) {
        ValueCell cell{};
        DialKzGetVariable(fRecord, name, &cell);
        return cell;
    }

    taskuser fProcess;
    taskuser* fSaved = nullptr;
    DialKzRecord* fRecord = nullptr;
};

// A fresh open state over a new native data file in the folder, with that many tables.
inline void OpenNewDataFile(DatabaseOpenState& state, const kztest::TempFolder& folder,
                            int32_t tables) {
    ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates());
    InitDatabaseOpenState(state);
    ASSERT_TRUE(kzstoragetest::LayOutNewFilesInto(
        state.fData, kzstoragetest::DataFilePaths(folder.Path(), 1), true));
    ASSERT_TRUE(kzstoragetest::AddTables(state.fData, tables));
}

// An open structure in memory: "Invoices" (an alpha, a long, a hidden real, a subtable, an
// alpha), "Hidden" (marked invisible in the structure file's table entries) and "Rows"
// (subtable fields only); AddTitles gives them in another order with display names.
class TitledStructure {
protected:
    // The structure file goes into the folder.
    void OpenStructure(const kztest::TempFolder& folder) {
        fInvoices = kztest::MakeTableDescriptor({{FieldType::kAlpha, 20, 0},
                                                 {FieldType::kLongInteger, 0, 22},
                                                 {FieldType::kReal, 0, 26},
                                                 {FieldType::kSubtable, 0, 34},
                                                 {FieldType::kAlpha, 10, 38}},
                                                50);
        // Field 3 hidden (attribute bit 0 at 48).
        (*fInvoices)[FieldDescriptorOffset(3) + 48] = 0x01;
        fHidden = kztest::MakeTableDescriptor({{FieldType::kAlpha, 5, 0}}, 8);
        fRows = kztest::MakeTableDescriptor({{FieldType::kSubtable, 0, 0}}, 4);
        kzstoragetest::GiveTables(fDb, {fInvoices, fHidden, fRows}, {"Invoices", "Hidden", "Rows"});
        ASSERT_TRUE(InitTitleLists(fDb));
        SetOpenDataFile(&fDb);
        // The structure file's table entries: table 2 invisible.
        CreatePseudoResManager();
        FSSpec spec;
        (void)MakeFSSpecFromPath(folder.Colon("Structure").c_str(), &spec, false);
        fStructure = PseudoCreateResFile(&spec, 0x4B7A3036, 0x42415335);
        ASSERT_GT(fStructure, 0);
        std::string prefs(size_t(PrefsTableEntryAt(4)), '\0');
        prefs[1] = 3;
        prefs[size_t(PrefsTableEntryAt(2) + 12)] = 1;
        PseudoAddResource(kztest::NewHandleWith(prefs), kStructurePrefsType, 0);
        ASSERT_EQ(noErr, gPseudoLastError);
        SetPseudoStructureFile(PseudoFindResFile(fStructure));
    }
    void CloseStructure() {
        SetPseudoStructureFile(nullptr);
        if (PseudoFindResFile(fStructure)) PseudoCloseResFile(fStructure, false);
        SetOpenDataFile(nullptr);
        DisposeTitleLists(fDb);
        kzstoragetest::DisposeTables(fDb);
        for (Handle h : {fInvoices, fHidden, fRows})
            DisposeHandle(h);
    }
    // Titles: Rows, Invoices (fields 5, 1 then 2, renamed), Hidden.
    void AddTitles() {
        using kztest::PStr;
        ASSERT_TRUE(AddTitleEntry(fDb, 0, NewTitleEntry(fRows, PStr("Lines"), -1)));
        Handle invoices = NewTitleEntry(fInvoices, PStr("Bills"), 3);
        SetTitleEntryField(invoices, 1, 5, PStr("Reference"));
        SetTitleEntryField(invoices, 2, 1, PStr("Customer"));
        SetTitleEntryField(invoices, 3, 2, PStr("Amount"));
        ASSERT_TRUE(AddTitleEntry(fDb, 0, invoices));
        ASSERT_TRUE(AddTitleEntry(fDb, 0, NewTitleEntry(fHidden, PStr("Secret"), -1)));
    }

    DataFileContext fDb;
    Handle fInvoices = nullptr;
    Handle fHidden = nullptr;
    Handle fRows = nullptr;
    int16_t fStructure = 0;
};

} // namespace kzdialogtest
