// Host environment queries.
#pragma once

#include "KzPluginTypes.h"

// A grow-zone procedure: asked for bytesNeeded, answers the bytes it freed.
typedef long (*PA_GrowZoneProcPtr)(long bytesNeeded);

// The host status (service 56).
// The host's 32-bit version word; its low 16 bits are the version number.
uint32_t PA_GetKzVersion();
uint8_t PA_IsDatabaseLocked();
uint8_t PA_IsCompiled();
uint8_t PA_IsKzClient();
uint8_t PA_IsKzServer();
uint8_t PA_IsWebProcess();
// 1 when the host is neither a client nor a server.
uint8_t PA_IsKzMono();
uint8_t PA_GetMessagesStatus();
#ifndef KZ_PLUGIN_API_NEWER
// The names of the structure and data files (each buffer holds at least 256 bytes).
void PA_GetStructureName(char* structName);
void PA_GetDataName(char* dataName);
#else
// Names into buffers of 256 code units.
void PA_GetStructureName(PA_Unichar* structName);
void PA_GetDataName(PA_Unichar* dataName);
#endif

// Host-wide settings and the files and folders of the host. Strings come back in the user's
// string kind and character set, into buffers of at least 256 bytes.
void PA_SetMessagesStatus(char showMessages);
// The last error from the host.
void PA_SetThermometerRect(PA_Rect rect);
#ifndef KZ_PLUGIN_API_NEWER
void PA_GetLogName(char* logName);
void PA_GetApplicationFullPath(char* applicationPath);
void PA_GetStructureFullPath(char* structurePath);
#else
// Paths are the host's Unistrings.
void PA_GetLogName(PA_Unichar* logName);
PA_Unistring PA_GetApplicationFullPath();
PA_Unistring PA_GetStructureFullPath();
#endif
// The number of the plug-in package with that id, 0 when none.
int16_t PA_FindPackage(int16_t packageID);
#ifndef KZ_PLUGIN_API_NEWER
// What the host knows of package packageNumber, through the pointers that are not null; the name
// is always written.
void PA_PackageInfo(int16_t packageNumber, int16_t* packageID, void** procPtr, void** data,
                    int16_t* resfile, char* name);
#else
void PA_PackageInfo(int16_t packageNumber, int16_t* packageID, void** procPtr, void** data,
                    int16_t* resfile, PA_Unichar* name);
#endif
// Asks the host to quit; the quit runs once the current call has returned.
void PA_QuitKz();
#ifndef KZ_PLUGIN_API_NEWER
void PA_GetKzPreferencesFilename(char* fileName);
void PA_GetKzPreferencesFolder(char* folderPath);
#else
void PA_GetKzPreferencesFilename(PA_Unichar* fileName);
PA_Unistring PA_GetKzPreferencesFolder();
#endif
int16_t PA_OpenKzPreferencesMacResFile();
void PA_CloseKzPreferences();
#ifndef KZ_PLUGIN_API_NEWER
void PA_GetKzfolder(char* folderPath, PA_FolderKind folderKind, char createIfNotFound);
#else
PA_Unistring PA_GetKzfolder(PA_FolderKind folderKind, char createIfNotFound);
#endif
PA_PlatformInterface PA_GetPlatformInterface();
void PA_GetToolBarInfo(uint8_t* displayed, int16_t* toolbarHeight);
void PA_ShowHideToolBar(uint8_t displayed);
uint8_t PA_GetTipsEnabled();
void PA_SetTipsEnabled(uint8_t enabled);
// Installs the plug-in's grow-zone procedure in the host's cell; answers the one it held.
PA_GrowZoneProcPtr PA_SetGrowZone(PA_GrowZoneProcPtr growZoneHandler);
// The free stack space; the last error from the host (-9996 when below requestedStack).
int32_t PA_CheckFreeStack(int32_t requestedStack);
// The last error from the host (-1 with this host, and null).
void* PA_GetKzWinMacOSGlobals();
void PA_GetCenturyInfo(int32_t* pivotYear, int32_t* defaultCentury);
intptr_t PA_GetKzHInstance();
// The project methods' names and ids as a string array and an integer array that then belong to
// the caller (what the variables held is not freed); a null variable has its array freed. The
// last error from the host.
void PA_MethodNames(PA_Variable* arrayNames, PA_Variable* arrayIDs);
