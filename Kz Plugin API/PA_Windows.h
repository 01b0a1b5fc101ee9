// The host's user interface outside a plug-in's own area: plug-in windows and plain windows,
// the keyboard focus, tips, the Edit menu, the web server hooks, URLs, the speller hook, the
// host's editors, its standard dialogs and picture conversion.
#pragma once

#include "KzPluginTypes.h"

// Procedures a plug-in hands to the host (web listeners and filters, the speller); called with
// the arguments their service documents.
typedef void (*PA_HostProc)();

#ifndef KZ_PLUGIN_API_NEWER
PA_PluginRef PA_OpenPluginWindow(const char* areaName, const char* title, PA_Rect rect);
#else
PA_PluginRef PA_OpenPluginWindow(const PA_Unichar* areaName, const PA_Unichar* title, PA_Rect rect);
#endif
void PA_ClosePluginWindow(PA_PluginRef pluginRef);
#ifndef KZ_PLUGIN_API_NEWER
void PA_SetPluginWindowTitle(PA_PluginRef pluginRef, const char* title);
#else
void PA_SetPluginWindowTitle(PA_PluginRef pluginRef, const PA_Unichar* title);
#endif
void PA_SetPluginAreaClipMode(PA_PluginRef pluginRef, char clipChildren);
#ifndef KZ_PLUGIN_API_NEWER
PA_WindowRef PA_NewWindow(PA_Rect rect, PA_WindowLevel level, int16_t kind, const char* title,
                          char closeBox);
#else
PA_WindowRef PA_NewWindow(PA_Rect rect, PA_WindowLevel level, int16_t kind, const PA_Unichar* title,
                          char closeBox);
#endif
void PA_CloseWindow(PA_WindowRef window);
void PA_RedrawWindow();
void PA_UpdateVariables();
void* PA_GetHWND(PA_WindowRef window);
void* PA_GetWindowPtr(PA_WindowRef window);
int16_t PA_GetCurrentPage();
void PA_SetWindowFocusable(PA_WindowRef window, char focusable);
char PA_IsWindowFocusable(PA_WindowRef window);
PA_WindowRef PA_GetWindowFocused();
void PA_SetWindowFocused(PA_WindowRef window);
char PA_IsWindowFocused(PA_WindowRef window);
#ifndef KZ_PLUGIN_API_NEWER
void PA_GotoArea(const char* variableName);
#else
void PA_GotoArea(const PA_Unichar* variableName);
#endif
void PA_UpdateEditMenu(char undo, char redo, char cut, char copy, char paste, char clear,
                       char selectAll);
PA_Handle PA_GetCurrentTEHandle();
#ifndef KZ_PLUGIN_API_NEWER
// A position is given unless x and y are both -1; without one the tip goes by the rectangle.
void PA_CreateTip(const char* text, char rtf, int16_t x, int16_t y, PA_Rect rect);
#else
void PA_CreateTip(const PA_Unichar* text, char rtf, int16_t x, int16_t y, PA_Rect rect);
#endif

void PA_SetWebListeners(PA_HostProc listen, PA_HostProc close, PA_HostProc read, PA_HostProc write,
                        PA_HostProc idle, PA_HostProc error);
void PA_SetWebFilters(PA_HostProc filterIn, PA_HostProc filterOut, PA_HostProc releasePointer,
                      char webFilterMacChars);
void PA_StartWebServer();
void PA_StopWebServer();
void PA_GetWebServerInfo(int32_t* webServerProcess, int32_t* TCPport);
void PA_SetWebTCPport(int32_t TCPport);
#ifndef KZ_PLUGIN_API_NEWER
void PA_GetWebContext(int32_t* context, int32_t* subContext, char* name);
#else
// name holds 256 code units.
void PA_GetWebContext(int32_t* context, int32_t* subContext, PA_Unichar* name);
#endif
int32_t PA_GetWebTimeOut();
void PA_SetWebTimeOut(int32_t timeOut);
#ifndef KZ_PLUGIN_API_NEWER
void PA_OpenURL(const char* url, int32_t len);
#else
void PA_OpenURL(PA_Unistring* url);
#endif
void PA_InstallKzQuillSpeller(PA_HostProc speller);
PA_HostProc PA_GetKzQuillSpellerProcPtr();

#ifndef KZ_PLUGIN_API_NEWER
char PA_FormulaEditor(int16_t defaultTable, char* text, int32_t* len);
#else
// An accepted formula replaces the caller's Unistring.
char PA_FormulaEditor(int16_t defaultTable, PA_Unistring* text);
#endif
void PA_QueryDialog(int16_t table);
void PA_OrderByDialog(int16_t table);
#ifndef KZ_PLUGIN_API_NEWER
PA_Handle PA_PictureEditor(const char* windowTitle, const void* picture, int32_t len);
void PA_MethodEditor(const char* methodName, int32_t lineNumber);
void PA_Alert(const char* message);
char PA_Confirm(const char* message);
char PA_Request(const char* message, char* value, const char* okButtonTitle,
                const char* cancelButtonTitle);
#else
PA_PictureRef PA_PictureEditor(const PA_Unichar* windowTitle, PA_PictureRef picture);
void PA_MethodEditor(const PA_Unichar* methodName, int32_t lineNumber);
// PA_Alert: PA_Unicode.h.
char PA_Confirm(const PA_Unichar* message);
// value holds 256 code units; it receives what the user typed.
char PA_Request(const PA_Unichar* message, PA_Unichar* value, const PA_Unichar* okButtonTitle,
                const PA_Unichar* cancelButtonTitle);
#endif
void PA_AboutDialog();

PA_Handle PA_ConvertPicture(const void* picture, int32_t len, uint32_t format);
PA_Handle PA_PictureToGIF(const void* picture, int32_t len);
PA_Handle PA_PictureToEMF(const void* picture, int32_t len);
