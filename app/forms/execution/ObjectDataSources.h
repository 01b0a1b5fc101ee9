// The data source of a form object's record: what the object shows (a field's table and field,
// a variable's name and scope), as the running object of its methods and for the commands that
// name objects by their data.
#pragma once

#include "shell/windows/FormRecords.h"
#include "toolbox/core/VPointer.h"

// With a record that has its runtime object, that object's data source; otherwise (no record,
// or a record whose form is not shown) the empty reference: kind 0 and every byte zero.
void GetObjectDataSourceRef(FormRecordHandle record, PointerBlock* out);
