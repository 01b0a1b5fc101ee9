#include "LibraryReset.h"

#include "LibraryState.h"

namespace kztest {

void ResetLibraryState() {
    gCallKz = nullptr;
    gUseOldStylePointers = 0;
    sErrorCode = 0;
    sUserCharSet = eCS_Macintosh;
    sUserStringKind = eSK_CString;
    sReturnNullTerminatedText = 0;
    sVirtualStructureMode = 0;
    sManyToOne = 1;
    sOneToMany = 1;
    sBinaryFormat = kPA_MachCodeTag;
}

} // namespace kztest
