// The record lock table, least form: what the message alerts ask of it. Per table, pages of 512
// signed 16-bit entries indexed by record number (page = number / 512); an entry's absolute
// value is the number of the process that holds the record, 0 none; a missing page holds no
// record. The record layer's locks replace this in place.
#pragma once

#include <cstdint>

constexpr int32_t kRecordLockPageEntries = 512;

// The number of the process that holds the record (the entry's absolute value); 0 none.
int16_t GetRecordLockHolder(int16_t table, int32_t record);
// Writes the entry (0 releases); the page is made when needed. False for a negative record
// number or a table outside 1 to 255.
[[nodiscard]] bool SetRecordLockEntry(int16_t table, int32_t record, int16_t entry);

// Every record lock of the table that `process` holds goes (entries of either sign); the
// pages left without a lock go with them. Nothing for a table outside 1 to 255 or a process
// number of 0 or less.
void ReleaseProcessRecordLocks(int16_t table, int16_t process);

// Every lock page goes.
void ResetRecordLocks();
