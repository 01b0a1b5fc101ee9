// Resource files and resource names of the newer generation: a path goes to the host as
// zero-terminated UTF-16 by its address, a resource name travels in fUName.
#include "NewerSupport.h"
#include "ResourceServices.h"

namespace {

using namespace kzpa::resources;

int16_t OpenOrCreate(ResourceService service, const PA_Unichar* filePath) {
    // The host reads the path in place: a copy held to 255 units and always terminated.
    PA_Unichar path[256] = {};
    kzpa::PutUnichars(filePath, path);
    return kzpa::resources::OpenOrCreate<UnicodeEngineBlock>(service, path);
}

int16_t Create(UnicodeEngineBlock& block, int16_t id, const PA_Unichar* name) {
    kzpa::PutUnichars(name, block.fUName);
    return kzpa::resources::Create(block, id);
}

} // namespace

int16_t PA_OpenResFile(const PA_Unichar* filePath) {
    return OpenOrCreate(kOpenResFile, filePath);
}

int16_t PA_CreateResFile(const PA_Unichar* filePath) {
    return OpenOrCreate(kCreateResFile, filePath);
}

int16_t PA_CreateResource(int16_t resfile, uint32_t kind, int16_t id, const PA_Unichar* name,
                          const void* data, int32_t len) {
    UnicodeEngineBlock block = ResourceBlock<UnicodeEngineBlock>(resfile, kind, id);
    block.fBlock.fHandle = FromUserData(data, len);
    return Create(block, id, name);
}

int16_t PA_CreateResourceFromHandle(int16_t resfile, uint32_t kind, int16_t id,
                                    const PA_Unichar* name, PA_Handle handle) {
    UnicodeEngineBlock block = ResourceBlock<UnicodeEngineBlock>(resfile, kind, id);
    block.fBlock.fHandle = handle;
    return Create(block, id, name);
}

void PA_RemoveResourceByName(int16_t resfile, uint32_t kind, const PA_Unichar* name) {
    UnicodeEngineBlock block = ResourceBlock<UnicodeEngineBlock>(resfile, kind, 0);
    kzpa::PutUnichars(name, block.fUName);
    kzpa::SendKeepError(kRemoveResource, block);
}

void PA_GetResourceName(int16_t resfile, uint32_t kind, int16_t id, PA_Unichar* name) {
    UnicodeEngineBlock block = ResourceBlock<UnicodeEngineBlock>(resfile, kind, id);
    kzpa::SendKeepError(kResourceName, block);
    if (sErrorCode == 0) kzpa::TakeUnichars(block.fUName, name);
}

void PA_SetResourceName(int16_t resfile, uint32_t kind, int16_t id, const PA_Unichar* name) {
    UnicodeEngineBlock block = ResourceBlock<UnicodeEngineBlock>(resfile, kind, id);
    kzpa::PutUnichars(name, block.fUName);
    kzpa::SendKeepError(kSetResourceName, block);
}
