// What the maintenance tool dialogs share: object names compared as the form gives them, the
// marks of their picture arrays, the accept button and page of the selection dialogs, and the
// table names of the open database.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

struct DataFileContext;

class VDialKz;
class VString;

namespace tooldialogs {

// The selection dialogs' accept button, enabled while anything is chosen, and the page they
// show for a repair.
constexpr char kSelectionAccept[] = "bRepair";
constexpr int16_t kSelectionRepairPage = 2;
// An element number that appends to a dialog's array.
constexpr int32_t kAppendElement = -1;

// The hit object's name is exactly this one.
bool IsObject(const VString& name, const char* object);
// Sets element n of the dialog's picture array to the application's 'PICT' of the id (an
// element n outside the array appends); a missing picture leaves an element without one.
void SetMark(VDialKz& dialog, const char* array, int32_t element, int16_t pictureId);
// The name of table t of the database (empty when it has none, and without a database).
void TableName(const DataFileContext* db, int32_t t, Str255 name);

} // namespace tooldialogs
