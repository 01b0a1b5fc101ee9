// The system object's entry points that hand out files: the application's own file, and the
// open and save dialogs. Apart from VSystem.cpp because files stand on the system object.
#include "toolbox/system/NavDialogs.h"
#include "toolbox/system/VFile.h"
#include "toolbox/system/VSystem.h"

VFile* VSystem::GetApplicationFile() const {
    FSSpec spec{};
    if (!ApplicationFileSpec(spec)) return nullptr;
    return new VFile(spec, 0, 0);
}

VFile* VSystem::AskFileToOpen(VFileDialogFilter* settings, VListOf<VFile*>* list) {
    return AskFileToOpenWithNav(settings, list);
}

VFile* VSystem::AskFileToSave(const VString& defaultName, VFileDialogFilter* settings) {
    return AskFileToSaveWithNav(defaultName, settings);
}
