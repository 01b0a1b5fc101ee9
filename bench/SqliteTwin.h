#pragma once
// The SQLite side of the benchmarks that run a job on both systems over the same records.

#include <sqlite3.h>

#include <cstdint>
#include <string>

// Runs SQL that answers no rows; an error is printed with the program's name and gives false.
bool ExecSql(sqlite3* db, const char* sql);

// The SQLite twin of the sample's benchmark table: the same columns, the same indexes (the key's
// unique, the two alpha fields'), the same values from the sample's generator, the same records
// deleted. `analyze` adds the planner's statistics, which the query comparison needs.
bool MakeSqliteTwin(const std::string& path, int32_t records, bool analyze);
