#include "maintenancewindow/ToolDialogSupport.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstring>

#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "toolbox/core/VPictData.h"
#include "toolbox/core/VString.h"
#include "ui/VDialKz.h"

namespace tooldialogs {

namespace {

constexpr ResType kPictureType = 0x50494354; // 'PICT'
// The table names of the open database: 32-byte length-byte entries, table t at t - 1.
constexpr int32_t kTableNameEntrySize = 32;
// Names of form objects hold at most 31 characters.
constexpr int32_t kObjectNameSize = 64;

} // namespace

bool IsObject(const VString& name, const char* object) {
    char text[kObjectNameSize];
    name.ToCString(text, sizeof text, kCharSetMac, nullptr);
    return std::strcmp(text, object) == 0;
}

void SetMark(VDialKz& dialog, const char* array, int32_t element, int16_t pictureId) {
    Handle picture = GetResource(kPictureType, pictureId);
    if (picture && !*picture) picture = nullptr;
    // The value only borrows the resource: the dialog takes a copy.
    VPictData value(picture, false);
    dialog.SetArrayPicture(array, element, value);
}

void TableName(const DataFileContext* db, int32_t t, Str255 name) {
    name[0] = 0;
    if (!db || !db->fTableNames || !*db->fTableNames || t < 1 ||
        GetHandleSize(db->fTableNames) < Size(kTableNameEntrySize) * t)
        return;
    const auto* entry =
        reinterpret_cast<const uint8_t*>(*db->fTableNames) + kTableNameEntrySize * (t - 1);
    name[0] = std::min<uint8_t>(entry[0], kTableNameEntrySize - 1);
    std::memcpy(name + 1, entry + 1, name[0]);
}

} // namespace tooldialogs
