#include "toolbox/system/ResourceStrings.h"

#include "toolbox/core/VString.h"
#include "toolbox/core/VStringServices.h"
#include "toolbox/system/VResourceFile.h"

namespace {

class ResourceStrings final : public IStringResources {
public:
    int16_t GetStringListId(VResourceFile* file, const VString& name) override {
        return file ? file->GetIdByName(kResTypeStringList, name) : -1;
    }
    void GetIndString(VResourceFile* file, VString& target, int16_t listId,
                      int16_t index) override {
        if (file)
            file->GetIndString(target, listId, index);
        else
            target.ClearChars(false);
    }
};

// Lives as long as the process, so it outlives every call made while installed.
ResourceStrings sResourceStrings;

} // namespace

void InstallResourceStrings() {
    if (!GetStringResources()) SetStringResources(&sResourceStrings);
}

// Every resource file answers the strings' resource lists, so making one installs them; the
// constructor stands here, above the files it adapts.
VResourceFile::VResourceFile() {
    InstallResourceStrings();
}
