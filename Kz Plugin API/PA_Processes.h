// The host's cooperative processes, its printing session, its backup log, the database lock and
// the documents and data kept on a database server.
#pragma once

#include "KzPluginTypes.h"

// The body of a process a plug-in starts: called once, the process ends when it returns.
typedef void (*PA_ProcessProc)();

void PA_LockDatabase();
void PA_UnlockDatabase();
#ifndef KZ_PLUGIN_API_NEWER
void PA_NewLog(const char* logName);
void PA_OpenLog(const char* logName);
#else
void PA_NewLog(const PA_Unichar* logName);
void PA_OpenLog(const PA_Unichar* logName);
#endif
char PA_GetBackupStatus();
void PA_GetLogInfo(PA_LogHeader* header);
PA_FieldKind PA_GetLogFieldKind(PA_LogTag* tag, int16_t field, const void* logData, int32_t len);
#ifndef KZ_PLUGIN_API_NEWER
void PA_GetLogField(PA_LogTag* tag, int16_t field, const void* logData, int32_t len, char* string);
int32_t PA_GetTextLogField(PA_LogTag* tag, int16_t field, const void* logData, int32_t len,
                           char* text);
int32_t PA_GetPictureLogField(PA_LogTag* tag, int16_t field, const void* logData, int32_t len,
                              void* picture, PA_PictureInfo* info);
#else
// string holds 256 code units.
void PA_GetLogField(PA_LogTag* tag, int16_t field, const void* logData, int32_t len,
                    PA_Unichar* string);
PA_Unistring PA_GetTextLogField(PA_LogTag* tag, int16_t field, const void* logData, int32_t len);
PA_PictureRef PA_GetPictureLogField(PA_LogTag* tag, int16_t field, const void* logData,
                                    int32_t len);
#endif
void PA_PerformLogAction(PA_LogTag* tag, const void* logData, int32_t len);

char PA_TryToOpenPrinterSession();
char PA_OpenPrinterSession();
void PA_ClosePrinterSession();
void* PA_GetCarbonPrintSettings();
void* PA_GetCarbonPageFormat();
void* PA_GetWindowsPRINTDLG();
void* PA_GetWindowsPrintingDC();

int32_t PA_CountActiveProcess();
int32_t PA_CountTotalProcess();
int32_t PA_GetCurrentProcessNumber();
#ifndef KZ_PLUGIN_API_NEWER
void PA_GetProcessInfo(int32_t process, char* name, int32_t* state, int32_t* time);
#else
// name holds 256 code units.
void PA_GetProcessInfo(int32_t process, PA_Unichar* name, int32_t* state, int32_t* time);
#endif
int32_t PA_NewProcess(PA_ProcessProc procedure, int32_t stackSize, const char* name);
void PA_FreezeProcess(int32_t process);
void PA_UnfreezeProcess(int32_t process);
void PA_PutProcessToSleep(int32_t process, int32_t duration);
void PA_UpdateProcessVariable(int32_t process);
void PA_BringProcessToFront(int32_t process);
void PA_KillProcess();
char PA_IsProcessDying();
void PA_Yield();
void PA_YieldAbsolute();
char PA_WaitNextEvent(PA_Event* event);
void PA_PostMacEvent(int32_t process, PA_Event* event);
int32_t PA_GetWindowProcess(PA_WindowRef window);
int32_t PA_GetFrontWindowProcess(char withPalettes);
void PA_SetWindowProcess(PA_WindowRef window, int32_t process);

#ifndef KZ_PLUGIN_API_NEWER
int32_t PA_ReceiveDocumentFromServer(const char* docName, void* buffer);
void PA_SendDocumentToServer(const char* docName, void* buffer, int32_t len, uint32_t type,
                             uint32_t creator);
char PA_DocumentExistOnServer(const char* docName, uint32_t type, uint32_t creator);
#else
int32_t PA_ReceiveDocumentFromServer(const PA_Unichar* docName, void* buffer);
void PA_SendDocumentToServer(const PA_Unichar* docName, void* buffer, int32_t len, uint32_t type,
                             uint32_t creator);
char PA_DocumentExistOnServer(const PA_Unichar* docName, uint32_t type, uint32_t creator);
#endif
void PA_SendDataToServer(int32_t pluginRef, int32_t dataRef, int32_t dataKind, void* buffer,
                         int32_t len);
int32_t PA_ReceiveDataFromServer(int32_t pluginRef, int32_t dataRef, int32_t dataKind,
                                 void* buffer);
