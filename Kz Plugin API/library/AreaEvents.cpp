// Area events: what an area routine receives in its parameter array (the event, the area's
// rectangle, its name and its reference cell) and the replies it writes back into the event.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "LibraryState.h"

namespace {

// The replies the host reads back from an area event.
constexpr intptr_t kReplyFocusable = 101;
constexpr intptr_t kReplyDesignMode = 102;
constexpr intptr_t kReplyRefuse = 103;
constexpr intptr_t kReplyVariableFrame = 104;
constexpr intptr_t kReplyNextField = 110;
constexpr intptr_t kReplyPreviousField = 111;
constexpr intptr_t kReplyNotTaken = 112;
constexpr intptr_t kReplyRunMethod = 301;
constexpr int16_t kPropertiesRead = 0x600;
constexpr int16_t kDropAccepted = 0x4F4B;
constexpr int16_t kDropRefused = 0x4E4F;

constexpr int32_t kDragService = 180;
constexpr int32_t kCurrentPortService = 161;
constexpr int32_t kGetVariableService = 19;
constexpr int32_t kGetInterprocessVariableService = 125;
// What a drag asks the host to drag: the area's content.
constexpr int32_t kDragAreaContent = 1024;

PA_Event* EventOf(PA_PluginParameters params) {
    if (!params || !params->fParameters) return nullptr;
    return static_cast<PA_Event*>(params->fParameters[0]);
}

void* ParameterOf(PA_PluginParameters params, int index) {
    if (!params || !params->fParameters) return nullptr;
    return params->fParameters[index];
}

int32_t* ReferenceCellOf(PA_PluginParameters params) {
    return static_cast<int32_t*>(ParameterOf(params, 3));
}

// The event when it is one of `kinds`, with the last error 0; else null and 4005.
PA_Event* EventAmong(PA_PluginParameters params, std::initializer_list<int16_t> kinds) {
    PA_Event* event = EventOf(params);
    if (event)
        for (int16_t kind : kinds)
            if (event->fWhat == kind) {
                sErrorCode = eER_NoErr;
                return event;
            }
    sErrorCode = eER_BadEventCall;
    return nullptr;
}

// The web data reference of the web events: 32 bits kept in the two point halves, vertical high.
uint32_t WebDataOf(const PA_Event& event) {
    return (static_cast<uint32_t>(static_cast<uint16_t>(event.fWhereV)) << 16) |
           static_cast<uint16_t>(event.fWhereH);
}

void SetWebData(PA_Event& event, void* webData) {
    const auto value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(webData));
    event.fWhereV = static_cast<int16_t>(value >> 16);
    event.fWhereH = static_cast<int16_t>(value & 0xFFFF);
}

void CopyProperties(PA_PluginProperties* to, intptr_t from) {
    if (to && from) std::memcpy(to, reinterpret_cast<const void*>(from), sizeof *to);
}

void ReplyInMessage(PA_PluginParameters params, std::initializer_list<int16_t> kinds,
                    intptr_t message) {
    if (PA_Event* event = EventAmong(params, kinds)) event->fMessage = message;
}

void ReplyInModifiers(PA_PluginParameters params, std::initializer_list<int16_t> kinds,
                      int16_t modifiers) {
    if (PA_Event* event = EventAmong(params, kinds)) event->fModifiers = modifiers;
}

// The events on which an area may ask for its method, or for the next or previous field.
constexpr std::initializer_list<int16_t> kNavigationEvents = {eAE_Idle, eAE_MouseDown, eAE_KeyDown,
                                                              eAE_AutoKey};

} // namespace

PA_AreaEvent PA_GetAreaEvent(PA_PluginParameters params) {
    const PA_Event* event = EventOf(params);
    return static_cast<PA_AreaEvent>(event ? event->fWhat : 0);
}

PA_Rect PA_GetAreaRect(PA_PluginParameters params) {
    PA_Rect rect{};
    if (const void* area = ParameterOf(params, 1)) std::memcpy(&rect, area, sizeof rect);
    return rect;
}

PA_Event PA_GetAreaEventRecord(PA_PluginParameters params) {
    PA_Event copy{};
    if (const PA_Event* event = EventOf(params)) copy = *event;
    return copy;
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_GetAreaName(PA_PluginParameters params, char* name) {
    const auto* areaName = static_cast<const uint8_t*>(ParameterOf(params, 2));
    if (!name) return;
    if (!areaName) {
        static const uint8_t kEmpty[1] = {0};
        areaName = kEmpty;
    }
    ToUserString(areaName, name);
}
#endif

void PA_GetPluginProperties(PA_PluginParameters params, PA_PluginProperties* properties) {
    if (properties) std::memset(properties, 0, sizeof *properties);
    PA_Event* event = EventAmong(params, {eAE_InitArea, eAE_InitAdvancedProperties,
                                          eAE_DesignUpdate, eAE_EditAdvancedProperties});
    if (!event) return;
    switch (event->fWhat) {
    case eAE_DesignUpdate:
        CopyProperties(properties, event->fWhen);
        break;
    case eAE_EditAdvancedProperties:
        CopyProperties(properties, event->fMessage);
        break;
    default: // the init events: the host learns that the properties were read
        CopyProperties(properties, event->fMessage);
        event->fModifiers = kPropertiesRead;
        break;
    }
}

void* PA_GetAdvancedPropertiesToDispose(PA_PluginParameters params) {
    const PA_Event* event = EventAmong(params, {eAE_DisposeAdvancedProperties});
    return event ? reinterpret_cast<void*>(event->fMessage) : nullptr;
}

void* PA_GetAdvancedProperties(PA_PluginProperties* properties, int32_t* datasize) {
    if (!properties) {
        if (datasize) *datasize = 0;
        return nullptr;
    }
    if (datasize) *datasize = properties->fAdvancedPropertiesSize;
    return properties->fAdvancedProperties;
}

void* PA_GetAreaReference(PA_PluginParameters params) {
    const int32_t* cell = ReferenceCellOf(params);
    return cell ? reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(*cell)))
                : nullptr;
}

uint8_t PA_IsActivated(PA_PluginParameters params) {
    const PA_Event* event = EventAmong(params, {eAE_Select});
    return event && event->fWhen == 1 ? 1 : 0;
}

uint8_t PA_IsDeActivated(PA_PluginParameters params) {
    const PA_Event* event = EventAmong(params, {eAE_Deselect});
    return event && event->fWhen == 1 ? 1 : 0;
}

PA_DragAndDropInfo PA_GetDragAndDropInfo(PA_PluginParameters params) {
    PA_DragAndDropInfo info{};
    const PA_Event* event = EventAmong(params, {eAE_AllowDrop, eAE_Drop});
    if (event && event->fMessage)
        std::memcpy(&info, reinterpret_cast<const void*>(event->fMessage), sizeof info);
    return info;
}

void PA_GetDragPositions(PA_PluginParameters params, PA_Rect* rect, int16_t* x, int16_t* y) {
    const PA_Event* event = EventAmong(params, {eAE_Drag});
    PA_Rect dragged{};
    if (event && event->fMessage)
        std::memcpy(&dragged, reinterpret_cast<const void*>(event->fMessage), sizeof dragged);
    if (rect) *rect = dragged;
    if (x) *x = event ? event->fWhereH : 0;
    if (y) *y = event ? event->fWhereV : 0;
}

void PA_GetClick(PA_PluginParameters params, int16_t* x, int16_t* y) {
    const PA_Event* event =
        EventAmong(params, {eAE_MouseDown, eAE_MouseUp, eAE_MouseWheel, eAE_WebClick});
    if (x) *x = event ? event->fWhereH : 0;
    if (y) *y = event ? event->fWhereV : 0;
}

int16_t PA_GetMouseWheelIncrement(PA_PluginParameters params) {
    const PA_Event* event = EventAmong(params, {eAE_MouseWheel});
    return event ? static_cast<int16_t>(event->fMessage & 0xFFFF) : 0;
}

#ifndef KZ_PLUGIN_API_NEWER
char PA_GetKey(PA_PluginParameters params) {
    const PA_Event* event = EventAmong(params, {eAE_KeyDown, eAE_AutoKey});
    if (!event) return 0;
    char key = static_cast<char>(event->fMessage & 0xFF);
    if (sUserCharSet == eCS_Ansi) {
        const char mac[2] = {key, 0};
        char ansi[2] = {key, 0};
        PA_ConvertStrings(mac, eSK_CString, eCS_Macintosh, ansi, eSK_CString, eCS_Ansi);
        key = ansi[0];
        sErrorCode = eER_NoErr;
    }
    return key;
}
#endif

void* PA_GetWebDataToDispose(PA_PluginParameters params) {
    const PA_Event* event = EventAmong(params, {eAE_WebDisposeData});
    return event ? reinterpret_cast<void*>(static_cast<uintptr_t>(WebDataOf(*event))) : nullptr;
}

void PA_GetPageChange(PA_PluginParameters params, int16_t* pageFrom, int16_t* pageTo) {
    const PA_Event* event = EventAmong(params, {eAE_PageChange});
    if (!event) return;
    if (pageFrom) *pageFrom = event->fWhereH;
    if (pageTo) *pageTo = static_cast<int16_t>(event->fWhen & 0xFFFF);
}

void PA_SetAdvancedProperties(PA_PluginParameters params, void* data, int32_t datasize) {
    PA_Event* event = EventAmong(params, {eAE_EditAdvancedProperties});
    if (!event) return;
    auto* properties = reinterpret_cast<PA_PluginProperties*>(event->fMessage);
    if (!properties) {
        // Without a record the host keeps its properties.
        event->fModifiers = 0;
        return;
    }
    properties->fAdvancedProperties = data;
    properties->fAdvancedPropertiesSize = datasize;
    event->fModifiers = kPropertiesRead;
}

void PA_SetAreaReference(PA_PluginParameters params, void* ref) {
    if (int32_t* cell = ReferenceCellOf(params))
        *cell = static_cast<int32_t>(reinterpret_cast<uintptr_t>(ref));
}

void PA_SetAreaFocusable(PA_PluginParameters params, char focusable) {
    ReplyInMessage(params, {eAE_IsFocusable}, focusable ? kReplyFocusable : 0);
}

void PA_SetAreaIsVariableFrame(PA_PluginParameters params) {
    ReplyInMessage(params, {eAE_TestPrintSize}, kReplyVariableFrame);
}

void PA_SetPrintSize(PA_PluginParameters params, int32_t printSize) {
    ReplyInMessage(params, {eAE_GetPrintSize}, printSize);
}

void PA_AcceptSelect(PA_PluginParameters params, char accept) {
    ReplyInMessage(params, {eAE_Select}, accept ? 0 : kReplyRefuse);
}

void PA_AcceptDeselect(PA_PluginParameters params, char accept) {
    ReplyInMessage(params, {eAE_Deselect}, accept ? 0 : kReplyRefuse);
}

void PA_CustomizeDragOver(PA_PluginParameters params) {
    ReplyInModifiers(params, {eAE_Drag}, 1);
}

void PA_AllowDrop(PA_PluginParameters params, char allow) {
    ReplyInModifiers(params, {eAE_AllowDrop}, allow ? kDropAccepted : kDropRefused);
}

void PA_CustomizeDesignMode(PA_PluginParameters params) {
    ReplyInMessage(params, {eAE_DesignUpdate}, kReplyDesignMode);
}

void PA_SetMenuIcon(PA_PluginParameters params, int16_t id) {
    if (PA_Event* event = EventAmong(params, {eAE_GetMenuIcon})) {
        event->fMessage = eAE_GetMenuIcon;
        event->fWhen = id;
    }
}

void PA_SetAdvancedPropertiesEditable(PA_PluginParameters params, char editable) {
    ReplyInMessage(params, {eAE_AreAdvancedPropertiesEditable},
                   editable ? eAE_AreAdvancedPropertiesEditable : 0);
}

void PA_DontTakeEvent(PA_PluginParameters params) {
    if (PA_Event* event = EventOf(params)) event->fMessage = kReplyNotTaken;
}

void PA_CallPluginAreaMethod(PA_PluginParameters params) {
    ReplyInMessage(params, kNavigationEvents, kReplyRunMethod);
}

void PA_GotoNextField(PA_PluginParameters params) {
    ReplyInMessage(params, kNavigationEvents, kReplyNextField);
}

void PA_GotoPreviousField(PA_PluginParameters params) {
    ReplyInMessage(params, kNavigationEvents, kReplyPreviousField);
}

void PA_PublishWebPicture(PA_PluginParameters params, char pictureMap) {
    ReplyInModifiers(params, {eAE_WebPublish}, pictureMap ? 3 : 2);
}

void PA_SendHTML(PA_PluginParameters params, void* webData, char* HTMLbuffer, int32_t len) {
    if (PA_Event* event = EventAmong(params, {eAE_WebPublish})) {
        event->fMessage = reinterpret_cast<intptr_t>(HTMLbuffer);
        event->fWhen = len;
        SetWebData(*event, webData);
        event->fModifiers = 1;
    }
}

void PA_SendWebPicture(PA_PluginParameters params, void* webData, void* picture, int32_t len,
                       PA_WebPictureKind kind) {
    if (PA_Event* event = EventAmong(params, {eAE_WebPublishPicture})) {
        event->fMessage = reinterpret_cast<intptr_t>(picture);
        event->fWhen = len;
        SetWebData(*event, webData);
        event->fModifiers = static_cast<int16_t>(kind);
    }
}

void PA_RequestRedraw(PA_PluginParameters params) {
    ReplyInModifiers(params, {eAE_EndExecutionCycle}, 1);
}

void PA_DragAndDrop(int16_t startX, int16_t startY, char useCustomRect, PA_Rect customRect) {
    EngineBlock block = kzpa::NewBlock();
    block.fParam1 = reinterpret_cast<intptr_t>(&customRect);
    block.fParam2 = useCustomRect ? 0 : -1;
    block.fParam3 = startX;
    block.fParam4 = startY;
    block.fLongint = kDragAreaContent;
    kzpa::Send(kDragService, block);
    sErrorCode = eER_NoErr;
}

int32_t PA_GetUpdateHDC() {
    EngineBlock block = kzpa::NewBlock();
    kzpa::SendKeepError(kCurrentPortService, block);
    return static_cast<int32_t>(block.fParam1);
}

#ifndef KZ_PLUGIN_API_NEWER
PA_Variable PA_GetDragAndDropVariable(PA_DragAndDropInfo info, int32_t* indice) {
    sErrorCode = eER_NoErr;
    if (indice) *indice = 0;
    PA_Variable variable;
    std::memset(&variable, 0, sizeof variable);
    variable.fType = eVK_Undefined;
    if (info.fVariableName[0] == 0) return variable;
    EngineBlock block = kzpa::NewBlock();
    block.fHandle = reinterpret_cast<PA_Handle>(&variable);
    const uint8_t length = std::min<uint8_t>(info.fVariableName[0], sizeof info.fVariableName - 1);
    block.fName[0] = length;
    std::memcpy(block.fName + 1, info.fVariableName + 1, length);
    kzpa::SendKeepError(info.fInterProcess ? kGetInterprocessVariableService : kGetVariableService,
                        block);
    if (indice) *indice = info.fFromArrayIndice;
    return variable;
}
#endif

PA_DragKind PA_GetDragAndDropKind(PA_DragAndDropInfo info) {
    if (info.fVariableName[0] != 0) return eDK_DragVariable;
    if (info.fField != 0) return eDK_DragField;
    if (info.fTable != 0) return eDK_DragTable;
    return eDK_InvalidDrag;
}

void PA_GetDragAndDropTableField(PA_DragAndDropInfo info, int16_t* table, int16_t* field) {
    if (table) *table = info.fTable;
    if (field) *field = info.fField;
}
