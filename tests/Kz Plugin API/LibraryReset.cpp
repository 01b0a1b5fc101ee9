#include "LibraryReset.h"

#include "LibraryState.h"

namespace kztest {

void ResetLibraryState() {
    gCallKz = nullptr;
#ifndef KZ_PLUGIN_API_NEWER
    gUseOldStylePointers = 0;
    sUserCharSet = eCS_Macintosh;
    sUserStringKind = eSK_CString;
    sReturnNullTerminatedText = 0;
#endif
    sErrorCode = 0;
    sVirtualStructureMode = 0;
    sManyToOne = 1;
    sOneToMany = 1;
    sBinaryFormat = kPA_MachCodeTag;
}

} // namespace kztest
