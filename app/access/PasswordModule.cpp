#include "access/PasswordModule.h"

#include <kzmac/CodeFragments.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <memory>

#include "access/VSecurityProvider.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/SpecialFolders.h"
#include "storage/StorageErrors.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/system/VFolder.h"

namespace {

// The module state of the application: its connection and entry point, and whether it is in
// use. One module at a time.
class LoadedPasswordModule final : public IExternalPasswordModule {
public:
    int16_t Login(int16_t* userId) override {
        PasswordModuleBlock block;
        Prepare(block, kModuleLogin);
        Store16BE(block.fArgument, static_cast<uint16_t>(kModuleNoUser));
        const int16_t result = Call(block);
        if (userId) *userId = LoadS16BE(block.fArgument);
        return result;
    }
    int16_t IsMemberOfGroup(int16_t userId, int32_t group) override {
        if (group < INT16_MIN || group > INT16_MAX) return 1;
        PasswordModuleBlock block;
        Prepare(block, kModuleIsMemberOfGroup);
        Store16BE(block.fArgument, static_cast<uint16_t>(userId));
        Store16BE(block.fGroup, static_cast<uint16_t>(group));
        return Call(block);
    }
    int16_t GroupOfMenuPosition(int16_t position, unsigned char* name, int16_t* group) override {
        unsigned char buffer[kModuleGroupNameBuffer] = {};
        uint8_t number[2] = {};
        PasswordModuleBlock block;
        Prepare(block, kModuleGroupOfMenuPosition);
        Store16BE(block.fArgument, static_cast<uint16_t>(position));
        block.fGroupName = buffer;
        block.fGroupNumber = number;
        const int16_t result = Call(block);
        // The module writes the length byte: it never reaches past the buffer.
        if (buffer[0] > kModuleGroupNameMax) buffer[0] = kModuleGroupNameMax;
        if (name) std::memcpy(name, buffer, sizeof buffer);
        if (group) *group = LoadS16BE(number);
        return result;
    }
    int16_t HasAllRights(int16_t userId) override {
        PasswordModuleBlock block;
        Prepare(block, kModuleHasAllRights);
        Store16BE(block.fArgument, static_cast<uint16_t>(userId));
        return Call(block);
    }
    void Close() override { CloseExternalPasswordModule(); }

    // Selector 1; *id receives the module's id (its low 16 bits).
    int16_t Open(uint16_t* id) {
        PasswordModuleBlock block;
        Prepare(block, kModuleOpen);
        const int16_t result = Call(block);
        *id = static_cast<uint16_t>(LoadU32BE(block.fModuleId) & 0xFFFF);
        return result;
    }
    // Selector 2 when the module was opened, then the connection is closed.
    void Unload(bool opened) {
        if (opened && fEntry) {
            PasswordModuleBlock block;
            Prepare(block, kModuleClose);
            Call(block);
        }
        if (fConnection) CloseConnection(&fConnection);
        fConnection = nullptr;
        fEntry = nullptr;
        fInUse = false;
    }

    CFragConnectionID fConnection = nullptr;
    PasswordModuleEntry fEntry = nullptr;
    bool fInUse = false;

private:
    static void Prepare(PasswordModuleBlock& block, int16_t selector) {
        std::memset(&block, 0, sizeof block);
        Store16BE(block.fSelector, static_cast<uint16_t>(selector));
    }
    // A module that is gone answers no.
    int16_t Call(PasswordModuleBlock& block) { return fEntry ? fEntry(&block) : int16_t{1}; }
};

LoadedPasswordModule gModule;

// The file spec of the module's file in the application's folder; false when there is no
// such item.
bool FindModuleFile(FSSpec* spec) {
    std::unique_ptr<VFolder> folder(GetFolderOfKind(kFolderKindApplication, false));
    if (!folder) return false;
    Str255 name;
    name[0] = static_cast<unsigned char>(sizeof kPasswordModuleFileName - 1);
    std::memcpy(name + 1, kPasswordModuleFileName, name[0]);
    return FileSpecInFolder(*folder, name, spec) == noErr;
}

// Loads the file as a code fragment (a private copy of the whole file) with its main entry
// point; a load error becomes the engine's last error.
bool LoadModuleFile(const FSSpec& spec) {
    static const unsigned char kNoName[] = {0};
    Str255 message;
    Ptr main = nullptr;
    const OSErr err = GetDiskFragment(&spec, 0, 0, kNoName, kPrivateCFragCopy, &gModule.fConnection,
                                      &main, message);
    if (err != noErr) {
        gModule.fConnection = nullptr;
        SetEngineError(err);
        return false;
    }
    if (!main) {
        gModule.Unload(false);
        SetEngineError(cfragNoSymbolErr);
        return false;
    }
    gModule.fEntry = reinterpret_cast<PasswordModuleEntry>(main);
    return true;
}

// Binds the structure to the module: 'PWxx' 0 := the id, and the file's map is written.
void BindStructure(CPseudoResFile* structure, uint16_t id) {
    if (!structure) return;
    uint8_t data[2];
    Store16BE(data, id);
    if (structure->AddResourceFromData(data, sizeof data, kPasswordModuleBindingType, 0, 0))
        // The binding stays in the map for the next update
        (void)PseudoUpdateResFile(structure->GetFileRef());
}

OSErr LoadAndOpen(IExternalPasswordModule** module) {
    CPseudoResFile* structure = GetPseudoStructureFile();
    Handle binding =
        structure ? structure->Get1Resource(kPasswordModuleBindingType, 0, true) : nullptr;
    uint16_t boundId = 0;
    if (binding) {
        // Too short to name a module: bound to one that cannot be there.
        if (!*binding || GetHandleSize(binding) < 2) return kErrPasswordModuleMissing;
        boundId = LoadU16BE(reinterpret_cast<uint8_t*>(*binding));
    }
    const bool bound = boundId != 0;

    FSSpec spec;
    if (!FindModuleFile(&spec) || !LoadModuleFile(spec))
        return bound ? kErrPasswordModuleMissing : OSErr{noErr};

    uint16_t id = 0;
    const int16_t opened = gModule.Open(&id);
    if (opened != 0) {
        gModule.Unload(false);
        return opened;
    }
    if (bound && id != boundId) {
        gModule.Unload(true);
        return kErrPasswordModuleMissing;
    }
    gModule.fInUse = true;
    if (!bound) BindStructure(structure, id);
    *module = &gModule;
    return noErr;
}

} // namespace

OSErr LoadExternalPasswordModule(IExternalPasswordModule** module) {
    IExternalPasswordModule* loaded = nullptr;
    const int16_t previous = PseudoCurResFile();
    CloseExternalPasswordModule();
    const OSErr err = LoadAndOpen(&loaded);
    PseudoUseResFile(previous);
    gPseudoLastError = 0;
    if (module)
        *module = loaded;
    else if (loaded)
        CloseExternalPasswordModule();
    return err;
}

void CloseExternalPasswordModule() {
    gModule.Unload(gModule.fInUse);
}
