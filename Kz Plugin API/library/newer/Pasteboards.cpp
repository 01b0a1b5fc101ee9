// Pasteboards, the drag context of the drag events, the variable a drag names and the key of
// key events (services 616, 621 to 624, 631 and 635).
#include "NewerSupport.h"

namespace {

constexpr int32_t kGetKeyService = 616;
constexpr int32_t kDataAvailableService = 621;
constexpr int32_t kGetDataService = 622;
constexpr int32_t kGetDataSizeService = 623;
constexpr int32_t kSetDataService = 624;
constexpr int32_t kDragPasteboardService = 631;
constexpr int32_t kDragVariableService = 635;
// The event whose message is the drag context itself.
constexpr int16_t kDragContextEvent = 85;

UnicodeEngineBlock PasteboardCall(int32_t service, PA_PasteboardRef pasteboard,
                                  const PA_Unichar* kind, PA_Handle data = nullptr,
                                  intptr_t size = 0) {
    sErrorCode = eER_NoErr;
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fRef1 = pasteboard;
    kzpa::PutUnichars(kind, block.fUName);
    block.fBlock.fHandle = data;
    block.fBlock.fParam2 = size;
    kzpa::Send(service, block);
    return block;
}

void Put(char* out, intptr_t value) {
    if (out) *out = static_cast<char>(value & 0xFF);
}

} // namespace

char PA_IsPasteboardDataAvailable(PA_PasteboardRef pasteboard, const PA_Unichar* kind) {
    return PasteboardCall(kDataAvailableService, pasteboard, kind).fBlock.fParam2 == 1 ? 1 : 0;
}

PA_Handle PA_GetPasteboardData(PA_PasteboardRef pasteboard, const PA_Unichar* kind) {
    return PasteboardCall(kGetDataService, pasteboard, kind).fBlock.fHandle;
}

int32_t PA_GetPasteboardDataSize(PA_PasteboardRef pasteboard, const PA_Unichar* kind) {
    return static_cast<int32_t>(
        PasteboardCall(kGetDataSizeService, pasteboard, kind).fBlock.fParam2);
}

char PA_SetPasteboardData(PA_PasteboardRef pasteboard, const PA_Unichar* kind, void* data,
                          int32_t size) {
    const UnicodeEngineBlock block =
        PasteboardCall(kSetDataService, pasteboard, kind, static_cast<PA_Handle>(data), size);
    // A host that refuses the call or the pasteboard answers an error: that is no success.
    return block.fBlock.fError == eER_NoErr ? 1 : 0;
}

PA_DragContextRef PA_GetDragAndDropContext(PA_PluginParameters params) {
    const PA_Event* event = kzpa::AreaEventOf(params);
    const int16_t what = event ? event->fWhat : -1;
    if (what == eAE_AllowDrop || what == eAE_Drag || what == eAE_Drop) {
        sErrorCode = eER_NoErr;
        const auto* info = reinterpret_cast<const PA_DragAndDropInfo*>(event->fMessage);
        if (!info) return nullptr;
        PA_DragContextRef context;
        std::memcpy(&context,
                    reinterpret_cast<const char*>(info) +
                        offsetof(PA_DragAndDropInfo, fDragContext),
                    sizeof context);
        return context;
    }
    if (what == kDragContextEvent) {
        sErrorCode = eER_NoErr;
        return reinterpret_cast<PA_DragContextRef>(event->fMessage);
    }
    sErrorCode = eER_BadEventCall;
    return nullptr;
}

PA_PasteboardRef PA_GetDragAndDropPasteboard(PA_DragContextRef context) {
    sErrorCode = eER_NoErr;
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fRef1 = context;
    kzpa::Send(kDragPasteboardService, block);
    return block.fBlock.fError ? nullptr : block.fRef2;
}

PA_Variable PA_GetDragAndDropVariable(PA_DragAndDropInfo info, int32_t* indice) {
    sErrorCode = eER_NoErr;
    if (indice) *indice = 0;
    // Only the host writes the variable; a host that does not leaves it cleared, never as the
    // stack happened to hold it.
    PA_Variable variable;
    std::memset(&variable, 0, sizeof variable);
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fError = eER_NoErr;
    block.fRef1 = &info;
    block.fBlock.fHandle = reinterpret_cast<PA_Handle>(&variable);
    kzpa::SendKeepError(kDragVariableService, block);
    if (indice) *indice = static_cast<int32_t>(block.fBlock.fParam1);
    return variable;
}

char PA_GetKey(PA_PluginParameters params, PA_Unichar* character, int32_t* keyCode, char* flag1,
               char* flag2, char* flag3) {
    PA_Event* event = kzpa::AreaEventOf(params);
    if (!event || (event->fWhat != eAE_KeyDown && event->fWhat != eAE_AutoKey)) {
        sErrorCode = eER_BadEventCall;
        return 0;
    }
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fHandle = reinterpret_cast<PA_Handle>(event);
    kzpa::Send(kGetKeyService, block);
    if (block.fBlock.fManyToOne == 0) return 0;
    if (character) *character = static_cast<PA_Unichar>(block.fBlock.fParam1 & 0xFFFF);
    if (keyCode) *keyCode = block.fBlock.fLongint;
    Put(flag1, block.fBlock.fParam2);
    Put(flag2, block.fBlock.fParam3);
    Put(flag3, block.fBlock.fParam4);
    return static_cast<char>(static_cast<int8_t>(block.fBlock.fManyToOne));
}
