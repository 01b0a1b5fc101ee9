// Resources and resource files the host manages: the structure file and files the plug-in opens
// or creates through the host. A file is a 16-bit reference (-1 none); resource handles belong
// to the host.
#pragma once

#include "KzPluginTypes.h"

#ifndef KZ_PLUGIN_API_NEWER
int16_t PA_OpenResFile(const char* filePath);
int16_t PA_CreateResFile(const char* filePath);
#else
int16_t PA_OpenResFile(const PA_Unichar* filePath);
int16_t PA_CreateResFile(const PA_Unichar* filePath);
#endif
int16_t PA_GetDatabaseResFile();
void PA_UseResFile(int16_t resfile);
void PA_UpdateResFile(int16_t resfile);
void PA_CloseResFile(int16_t resfile);
int16_t PA_GetUniqueResID(int16_t resfile, uint32_t kind);

#ifndef KZ_PLUGIN_API_NEWER
// The id -1 asks the host to choose a free one; the answer is the id the resource got.
int16_t PA_CreateResource(int16_t resfile, uint32_t kind, int16_t id, const char* name,
                          const void* data, int32_t len);
int16_t PA_CreateResourceFromHandle(int16_t resfile, uint32_t kind, int16_t id, const char* name,
                                    PA_Handle handle);
#else
int16_t PA_CreateResource(int16_t resfile, uint32_t kind, int16_t id, const PA_Unichar* name,
                          const void* data, int32_t len);
int16_t PA_CreateResourceFromHandle(int16_t resfile, uint32_t kind, int16_t id,
                                    const PA_Unichar* name, PA_Handle handle);
#endif
void PA_RemoveResourceByID(int16_t resfile, uint32_t kind, int16_t id);
#ifndef KZ_PLUGIN_API_NEWER
void PA_RemoveResourceByName(int16_t resfile, uint32_t kind, const char* name);
#else
void PA_RemoveResourceByName(int16_t resfile, uint32_t kind, const PA_Unichar* name);
#endif
int32_t PA_GetResource(int16_t resfile, uint32_t kind, int16_t id, void* data);
PA_Handle PA_GetResourceHandle(int16_t resfile, uint32_t kind, int16_t id);
void PA_SetResource(int16_t resfile, uint32_t kind, int16_t id, const void* data, int32_t len);
void PA_WriteResourceHandle(int16_t resfile, PA_Handle handle);
uint8_t PA_LockResource(int16_t resfile, uint32_t kind, int16_t id);
void PA_UnlockResource(int16_t resfile, uint32_t kind, int16_t id);
void PA_LockResourceHandle(int16_t resfile, PA_Handle handle);
void PA_UnlockResourceHandle(int16_t resfile, PA_Handle handle);
void PA_ReleaseResource(int16_t resfile, uint32_t kind, int16_t id);
void PA_ReleaseResourceHandle(int16_t resfile, PA_Handle handle);
void PA_DetachResource(int16_t resfile, PA_Handle handle);
int32_t PA_GetIndexedResource(int16_t resfile, uint32_t kind, int16_t index, void* data);
int32_t PA_CountResources(int16_t resfile, uint32_t kind);
int32_t PA_CountResourceKinds(int16_t resfile);
uint32_t PA_GetIndexedResourceKind(int16_t resfile, int16_t index);
#ifndef KZ_PLUGIN_API_NEWER
void PA_GetResourceName(int16_t resfile, uint32_t kind, int16_t id, char* name);
#else
// name holds 256 code units.
void PA_GetResourceName(int16_t resfile, uint32_t kind, int16_t id, PA_Unichar* name);
#endif
int32_t PA_GetResourceSize(int16_t resfile, uint32_t kind, int16_t id);
#ifndef KZ_PLUGIN_API_NEWER
void PA_SetResourceName(int16_t resfile, uint32_t kind, int16_t id, const char* name);
#else
void PA_SetResourceName(int16_t resfile, uint32_t kind, int16_t id, const PA_Unichar* name);
#endif
int32_t PA_GetResourceTimeStamp(int16_t resfile, uint32_t kind, int16_t id);
// The lists answer their count; a non-null array receives every element (names 32 bytes each).
int32_t PA_GetResourceIDList(int16_t resfile, uint32_t kind, int16_t* ids);
int32_t PA_GetResourceKindList(int16_t resfile, uint32_t* kinds);
#ifndef KZ_PLUGIN_API_NEWER
int32_t PA_GetResourceNameList(int16_t resfile, uint32_t kind, char* names);
#else
// Each name into the next 32 code units of names (at most 31 and a zero unit).
int32_t PA_GetResourceNameList(int16_t resfile, uint32_t kind, PA_Unichar* names);
#endif
