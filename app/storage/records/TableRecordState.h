// The parts of a process's table state (the access layer's ProcessTableState) that the engine
// reads and writes: the current record with its load state, and the table's sort criteria. Both
// are in-memory records in host order, packed to 2 bytes, with handles as 32-bit references;
// the table state holds them at their places among its own fields.
#pragma once

#include <cstdint>

#include "storage/file/DataFileLayout.h"

// Current record numbers with a meaning of their own.
constexpr int32_t kNoCurrentRecord = -1;
constexpr int32_t kKeepCurrentRecord = -2;
constexpr int32_t kNewRecordNumber = -3;

#pragma pack(push, 2)
// The current record of the table (36 bytes).
struct TableRecordState {
    // -1 none, -3 a new record not yet saved, else the record number.
    int32_t fCurrentRecord = kNoCurrentRecord;
    // The RecordBuffer of the current record (storage/records/RecordBuffer.h), or 0.
    uint32_t fBuffer = 0;
    // The current selection's size and the current record's position in it (the selections'
    // own; the engine only carries them).
    int32_t fSelectionSize = 0;
    int32_t fPosition = 0;
    // Where the record is stored and the size of its image, as last loaded or saved.
    DataAddress fStoredAddress = 0;
    int32_t fImageSize = -1;
    uint8_t fLoaded = 0;
    // The record was loaded read-only (the table is read-only, or another process holds it).
    uint8_t fLocked = 0;
    // The process uses the table read-only.
    uint8_t fReadOnly = 0;
    uint8_t fChanged = 0;
    // Raised at every unload and every counted load.
    int32_t fLoadCounter = 0;
    // The last load found a free record number.
    int32_t fNewRecord = 0;
};
static_assert(sizeof(TableRecordState) == 36, "the table state's record part");

// Sort criteria of the table for the plug-in interface (8 bytes): the entry count, a handle of
// 6-byte entries (kSortCriterionSize) and the replace-on-next flag.
struct TableSortCriteria {
    int16_t fCount = 0;
    uint32_t fEntries = 0;
    uint8_t fReplaceOnNext = 0;
    uint8_t fUnused = 0;
};
static_assert(sizeof(TableSortCriteria) == 8, "the table state's sort criteria");
#pragma pack(pop)
