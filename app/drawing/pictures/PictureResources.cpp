/*
 * Finds a picture resource by id, with its name as the fallback. The sign of the id picks the
 * source: negative ids go to the application's resource file, the rest to the pseudo resources,
 * where a name is first translated to an id through a list resource.
 */
#include "drawing/pictures/PictureResources.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <algorithm>

#include "dbfiles/PseudoResources.h"
#include "shell/globals/AppState.h"
#include "shell/helpers/TextComparison.h"
#include "toolbox/core/StoredFields.h"

namespace {

PicHandle ApplicationPicture(int16_t id, ConstStr255Param name) {
    if (AppState().applicationResFileRef < 0) return nullptr;
    const int16_t current = CurResFile();
    UseResFile(AppState().applicationResFileRef);
    // Application pictures are asked for by the negated id: -128 fetches resource 128.
    // Get1Resource searches only the current resource file, hence the switch before it and the
    // restoring after it.
    Handle h = Get1Resource(kPictureResourceType, static_cast<int16_t>(-id));
    if (!h && name && name[0] > 0) h = Get1NamedResource(kPictureResourceType, name);
    UseResFile(current);
    return reinterpret_cast<PicHandle>(h);
}

PicHandle StructurePicture(int16_t id, ConstStr255Param name) {
    if (Handle h = PseudoGetResource(kPictureResourceType, id, true))
        return reinterpret_cast<PicHandle>(h);
    if (!name || name[0] == 0) return nullptr;
    Handle list = PseudoGetResource(kPictureNameListType, kPictureNameListId, true);
    if (!list || !*list) return nullptr;
    // The list is read through a raw pointer, so it is locked meanwhile; restoring the saved state
    // keeps a lock it already had.
    const SignedByte state = HGetState(list);
    HLock(list);
    int16_t listed = 0;
    const bool found =
        FindPictureNameInList(reinterpret_cast<const uint8_t*>(*list),
                              static_cast<int32_t>(GetHandleSize(list)), name, &listed);
    HSetState(list, state);
    if (!found) return nullptr;
    return reinterpret_cast<PicHandle>(PseudoGetResource(kPictureResourceType, listed, true));
}

} // namespace

bool FindPictureNameInList(const uint8_t* list, int32_t size, ConstStr255Param name, int16_t* id) {
    if (!list || size < 2 || !name) return false;
    const int32_t count = LoadS16BE(list);
    const int32_t fit = (size - 2) / kPictureNameListEntrySize;
    // The stored count is capped by the entries that fit in the size, so a short list is not read
    // past its end. A negative count gives no entries.
    const int32_t entries = std::min(count, fit);
    for (int32_t i = 0; i < entries; ++i) {
        const uint8_t* entry = list + 2 + i * kPictureNameListEntrySize;
        Str255 entryName;
        // The length is capped to the name field less its length byte, which keeps the copy within
        // the entry. If names repeat, the first entry wins.
        const uint8_t length = std::min<uint8_t>(entry[0], kPictureNameListNameSize - 1);
        entryName[0] = length;
        std::copy(entry + 1, entry + 1 + length, entryName + 1);
        if (CompareNameStrings(entryName, name) == kCompareEqual) {
            if (id) *id = LoadS16BE(entry + kPictureNameListNameSize);
            return true;
        }
    }
    return false;
}

PicHandle GetPictureResource(int16_t id, ConstStr255Param name) {
    return id < 0 ? ApplicationPicture(id, name) : StructurePicture(id, name);
}
