// The register of damaged records, least form: per table the records noted as damaged, kept for
// the run in memory (the registers of the data file's companion resource file replace this in
// place). Each table's register holds at most kDamagedRecordCapacity numbers in the order noted
// and counts on past its capacity; noting a record of a table other than 0 first notes record 0
// in the marker register of table 0; numbers from 18,000,000 on (temporary records of a
// transaction) are not noted.
#pragma once

#include <cstdint>

constexpr int32_t kDamagedRecordCapacity = 50;
constexpr int32_t kFirstTemporaryRecord = 18000000;

// Notes record n of table t.
void RegisterDamagedRecord(int32_t table, int32_t record);
// Fills the n slots with -1, then with the first min(n, capacity) numbers of table t's
// register; answers the register's count (0 when there is none).
int32_t ReadDamagedRecords(int32_t table, int32_t* slots, int32_t n);
// The bit of value 1 empties every register of damaged records, the bit of value 2 the register
// of damaged indexes.
void ClearDamageRegisters(int32_t mask);

// Installs the registers as the storage engine's and the maintenance engine's (and removes
// them, emptying the registers).
void InstallDamageRegisterServices();
void RemoveDamageRegisterServices();
