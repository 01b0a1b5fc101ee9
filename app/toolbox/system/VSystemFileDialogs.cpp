// The system object's entry points to the open and save dialogs.
#include "toolbox/system/NavDialogs.h"
#include "toolbox/system/VSystem.h"

VFile* VSystem::AskFileToOpen(VFileDialogFilter* settings, VListOf<VFile*>* list) {
    return AskFileToOpenWithNav(settings, list);
}

VFile* VSystem::AskFileToSave(const VString& defaultName, VFileDialogFilter* settings) {
    return AskFileToSaveWithNav(defaultName, settings);
}
