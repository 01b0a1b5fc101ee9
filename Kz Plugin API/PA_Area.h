// Plug-in area events and properties: an area routine's event, rectangle, name, properties and
// reference cell, and the replies it writes back into the event for the host.
//
// The area's reference cell is the host's 32-bit cell: the reference a plug-in keeps there is a
// 32-bit value (a number, or a block or handle of the memory manager, whose addresses fit 32
// bits). The same holds for the web data references of the web events.
#pragma once

#include "KzPluginTypes.h"

PA_AreaEvent PA_GetAreaEvent(PA_PluginParameters params);
PA_Rect PA_GetAreaRect(PA_PluginParameters params);
PA_Event PA_GetAreaEventRecord(PA_PluginParameters params);
#ifndef KZ_PLUGIN_API_NEWER
void PA_GetAreaName(PA_PluginParameters params, char* name);
#else
// name holds 256 code units.
void PA_GetAreaName(PA_PluginParameters params, PA_Unichar* name);
#endif
void PA_GetPluginProperties(PA_PluginParameters params, PA_PluginProperties* properties);
void* PA_GetAdvancedPropertiesToDispose(PA_PluginParameters params);
void* PA_GetAdvancedProperties(PA_PluginProperties* properties, int32_t* datasize);
void* PA_GetAreaReference(PA_PluginParameters params);
uint8_t PA_IsActivated(PA_PluginParameters params);
uint8_t PA_IsDeActivated(PA_PluginParameters params);
PA_DragAndDropInfo PA_GetDragAndDropInfo(PA_PluginParameters params);
void PA_GetDragPositions(PA_PluginParameters params, PA_Rect* rect, int16_t* x, int16_t* y);
void PA_GetClick(PA_PluginParameters params, int16_t* x, int16_t* y);
int16_t PA_GetMouseWheelIncrement(PA_PluginParameters params);
#ifndef KZ_PLUGIN_API_NEWER
char PA_GetKey(PA_PluginParameters params);
#endif
void* PA_GetWebDataToDispose(PA_PluginParameters params);
void PA_GetPageChange(PA_PluginParameters params, int16_t* pageFrom, int16_t* pageTo);

void PA_SetAdvancedProperties(PA_PluginParameters params, void* data, int32_t datasize);
void PA_SetAreaReference(PA_PluginParameters params, void* ref);
void PA_SetAreaFocusable(PA_PluginParameters params, char focusable);
void PA_SetAreaIsVariableFrame(PA_PluginParameters params);
void PA_SetPrintSize(PA_PluginParameters params, int32_t printSize);
void PA_AcceptSelect(PA_PluginParameters params, char accept);
void PA_AcceptDeselect(PA_PluginParameters params, char accept);
void PA_CustomizeDragOver(PA_PluginParameters params);
void PA_AllowDrop(PA_PluginParameters params, char allow);
void PA_CustomizeDesignMode(PA_PluginParameters params);
void PA_SetMenuIcon(PA_PluginParameters params, int16_t id);
void PA_SetAdvancedPropertiesEditable(PA_PluginParameters params, char editable);
void PA_DontTakeEvent(PA_PluginParameters params);
void PA_CallPluginAreaMethod(PA_PluginParameters params);
void PA_GotoNextField(PA_PluginParameters params);
void PA_GotoPreviousField(PA_PluginParameters params);
void PA_PublishWebPicture(PA_PluginParameters params, char pictureMap);
void PA_SendHTML(PA_PluginParameters params, void* webData, char* HTMLbuffer, int32_t len);
void PA_SendWebPicture(PA_PluginParameters params, void* webData, void* picture, int32_t len,
                       PA_WebPictureKind kind);
void PA_RequestRedraw(PA_PluginParameters params);

// Host calls of areas: a drag of the area's content (180), the device context of an update
// (161), the variable a drag and drop names (19, or 125 across processes).
void PA_DragAndDrop(int16_t startX, int16_t startY, char useCustomRect, PA_Rect customRect);
int32_t PA_GetUpdateHDC();
#ifndef KZ_PLUGIN_API_NEWER
PA_Variable PA_GetDragAndDropVariable(PA_DragAndDropInfo info, int32_t* indice);
#endif

PA_DragKind PA_GetDragAndDropKind(PA_DragAndDropInfo info);
void PA_GetDragAndDropTableField(PA_DragAndDropInfo info, int16_t* table, int16_t* field);
