// The record lock table: which process holds which record. Per table, pages of 512 signed
// 16-bit entries indexed by record number (page = number / 512); an entry's absolute value is
// the number of the process that holds the record, 0 none; a missing page holds no record.
//
// A process that loads a record to change it takes its lock (the record loader, asked to lock,
// for a table it does not use read-only; a deletion that skips the load; the index builder for
// each record it reads); unloading gives it back, unless the unload keeps it (a query with lock
// keeps its found records). A second process is refused while the first holds the record: its
// loader marks the record locked (read-only), a deletion answers "record locked", the index
// builder waits. A process's locks go when it ends (ReleaseProcessRecordLocks); all go at the
// reset. The processes are the application's cooperative ones, on one thread.
#pragma once

#include <cstdint>

constexpr int32_t kRecordLockPageEntries = 512;

// The number of the process that holds the record (the entry's absolute value); 0 none.
int16_t GetRecordLockHolder(int16_t table, int32_t record);
// Writes the entry (0 releases); the page is made when needed. False for a negative record
// number or a table outside 1 to 255.
[[nodiscard]] bool SetRecordLockEntry(int16_t table, int32_t record, int16_t entry);

// Takes the record's lock for the process: granted when no process holds the record or this
// one does (the entry then names it); refused while another one does, whose number goes to
// *holder (when given). A process number of 0 or less (no process runs) is granted and takes no
// entry, as are a negative record number and a table outside 1 to 255; an entry that cannot be
// made (no memory) is granted without one.
[[nodiscard]] bool TakeRecordLock(int16_t table, int32_t record, int16_t process,
                                  int16_t* holder = nullptr);
// Gives the record's lock back when the process holds it; nothing otherwise.
void GiveBackRecordLock(int16_t table, int32_t record, int16_t process);

// Every record lock of the table that `process` holds goes (entries of either sign); the
// pages left without a lock go with them. Nothing for a table outside 1 to 255 or a process
// number of 0 or less.
void ReleaseProcessRecordLocks(int16_t table, int16_t process);

// Every lock page goes.
void ResetRecordLocks();
