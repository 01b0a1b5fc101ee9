// Pictures as the host's references (services 617 to 620): made from data, turned into system
// pictures, freed, and kept in parameters, array elements and dialog variables.
#include "NewerSupport.h"

namespace {

constexpr int32_t kCreatePictureService = 617;
constexpr int32_t kScreenPictureService = 618;
constexpr int32_t kPrintingPictureService = 619;
constexpr int32_t kDisposePictureService = 620;
constexpr int32_t kDialogSetPictureService = 213;

PA_Handle NativePicture(int32_t service, PA_PictureRef picture) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fPictureRef = picture;
    kzpa::SendKeepError(service, block);
    return block.fBlock.fHandle;
}

} // namespace

PA_PictureRef PA_CreatePicture(const void* data, int32_t size) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fRef1 = const_cast<void*>(data);
    block.fBlock.fParam1 = size;
    kzpa::SendKeepError(kCreatePictureService, block);
    return block.fPictureRef;
}

PA_Handle PA_CreateNativePictureForScreen(PA_PictureRef picture) {
    return NativePicture(kScreenPictureService, picture);
}

PA_Handle PA_CreateNativePictureForPrinting(PA_PictureRef picture) {
    return NativePicture(kPrintingPictureService, picture);
}

void PA_DisposePicture(PA_PictureRef picture) {
    sErrorCode = eER_NoErr;
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fPictureRef = picture;
    kzpa::Send(kDisposePictureService, block);
}

void PA_SetPictureParameter(PA_PluginParameters params, int16_t index, PA_PictureRef picture) {
    void* slot = kzpa::CommandParameter(params, index);
    if (!slot) return;
    PA_PictureRef held;
    std::memcpy(&held, slot, sizeof held);
    if (held) PA_DisposePicture(held);
    std::memcpy(slot, &picture, sizeof picture);
}

void PA_SetPictureInArray(PA_Variable array, int32_t i, PA_PictureRef picture) {
    if (!picture || !kzpa::NewerElement(array, eVK_ArrayPicture, i, sizeof(PA_PictureRef))) return;
    PA_Handle data;
    std::memcpy(&data, reinterpret_cast<const char*>(&array.uValue) + offsetof(PA_Array, fData),
                sizeof data);
    // Locked, the data cannot move while the element's old picture is freed.
    if (PA_LockHandle(data)) {
        if (char* at = kzpa::NewerElement(array, eVK_ArrayPicture, i, sizeof(PA_PictureRef))) {
            PA_PictureRef held;
            std::memcpy(&held, at, sizeof held);
            if (held) PA_DisposePicture(held);
            if ((at = kzpa::NewerElement(array, eVK_ArrayPicture, i, sizeof(PA_PictureRef))))
                std::memcpy(at, &picture, sizeof picture);
        }
    }
    PA_UnlockHandle(data);
}

void PA_DialKzSetPicture(PA_DialKz dialog, const PA_Unichar* variable, PA_PictureRef picture) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fParam1 = dialog;
    kzpa::PutUnichars(variable, block.fUString);
    block.fPictureRef = picture;
    kzpa::Send(kDialogSetPictureService, block);
    sErrorCode = eER_NoErr;
}
