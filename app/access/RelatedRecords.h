// The relations of one record: the running process's current record of a table followed along
// the relation fields to the records of the tables it relates to, as a record loaded "with
// relations" is. The current record itself stays as it is (changed values included), and its
// values, not the stored ones, lead to the related records.
//
// - Many to one: every relation field of the table (a field of a key type whose relation names a
//   target table and field of that table itself) finds, through the target field's index, the
//   record of the target table that holds the field's value; it becomes the target's only
//   selected and current record, and without one the target's selection is empty and it has no
//   current record.
// - One to many: every relation field of another table whose relation ends at a field of this
//   table selects, through its own index, the records that hold this record's value of that
//   field, in record number order; the first becomes current. A relation field without an index
//   finds nothing, as the selection relations do.
// A table is related once per call, by its first relation field in field order.
#pragma once

#include <cstdint>

struct DataFileContext;

// Follows the relations of table t's current record in the directions asked; nothing when t has
// no loaded record or names no table of the database.
void RelateCurrentRecord(DataFileContext& db, int16_t t, bool manyToOne, bool oneToMany);
