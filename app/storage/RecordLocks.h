// The record lock table and the record address table, least form: what the message alerts ask of
// them. Locks: per table, pages of 512 signed 16-bit entries indexed by record number (page =
// number / 512); an entry's absolute value is the number of the process that holds the record,
// 0 none; a missing page holds no record. Addresses: per record its 8-byte entry of a data
// address (positive), -(next deleted record + 1) for a deleted record, or 0 when never set. The
// record layer and the address tables of the data file replace this in place.
#pragma once

#include <cstdint>

constexpr int32_t kRecordLockPageEntries = 512;

// The number of the process that holds the record (the entry's absolute value); 0 none.
int16_t GetRecordLockHolder(int16_t table, int32_t record);
// Writes the entry (0 releases); the page is made when needed. False for a negative record
// number or a table outside 1 to 255.
bool SetRecordLockEntry(int16_t table, int32_t record, int16_t entry);

// The record's address entry; 0 when never set, with the second word 0.
int32_t GetRecordAddress(int32_t record, int16_t table, int32_t* secondWord);
void SetRecordAddress(int32_t record, int16_t table, int32_t address, int32_t secondWord);

// Every lock page and address entry goes.
void ResetRecordLocks();
