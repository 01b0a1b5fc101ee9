// Which files of which kinds pass: a folder iterator's kind filter and, later, one entry of a
// dialog's type pop-up.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/VArrayList.h"
#include "toolbox/core/VObject.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VFile.h"

// Characters of a filter's name.
constexpr int32_t kFileFilterNameChars = 63;

class VFileFilter : public VObject {
public:
    VFileFilter();
    // A kind other than 0 is added with its creator and becomes the main kind.
    VFileFilter(const VString& name, OSType kind, OSType creator);
    VFileFilter(const char* name, OSType kind, OSType creator);
    VFileFilter(const VFileFilter&) = delete;
    VFileFilter& operator=(const VFileFilter&) = delete;

    // 0, or the memory manager's code when the lists cannot grow (nothing is added then).
    int32_t AddKind(OSType kind, OSType creator);

    const VString& GetName() const { return fName; }
    OSType GetMainKind() const { return fMainKind; }
    int32_t CountKinds() const { return fKinds.GetCount(); }
    // 1-based; 0 outside 1..count.
    OSType GetKindAt(int32_t position) const { return fKinds.GetItem(position); }
    OSType GetCreatorAt(int32_t position) const { return fCreators.GetItem(position); }

private:
    VStr<kFileFilterNameChars> fName;
    OSType fMainKind = 0;
    VArrayListOf<OSType> fKinds;
    VArrayListOf<OSType> fCreators;
};
