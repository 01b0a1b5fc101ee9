// Dialogs on host forms: a plug-in asks for a dialog context, fills the form's variables by
// name, opens a host form as the dialog, runs the host's modal loop a step at a time, reads the
// variables back and closes the dialog. Names of variables and objects have at most 81
// characters.
#pragma once

#include "KzPluginTypes.h"

// A form area's handler, called by the host with the area's events.
typedef void (*PA_DialAreaHandler)();

PA_DialKz PA_NewDialog();
#ifndef KZ_PLUGIN_API_NEWER
PA_DialKz PA_OpenDialog(PA_DialKz dialog, const char* formName, char closeBox);
#else
PA_DialKz PA_OpenDialog(PA_DialKz dialog, const PA_Unichar* formName, char closeBox);
#endif
// 0 still open, 1 validated, 2 cancelled.
char PA_ModalDialog(PA_DialKz dialog, char* variableName);
void PA_CloseDialog(PA_DialKz dialog);
void PA_DialKzDisposeEmptyDialog(PA_DialKz dialog);
void* PA_DialKzSaveVariables(PA_DialKz dialog);
void PA_DialKzRestoreVariables(PA_DialKz dialog, void* saved);
void PA_DialKzBeginUpdateVariables(PA_DialKz dialog);
void PA_DialKzEndUpdateVariables(PA_DialKz dialog);
void PA_DialKzSetUserData(PA_DialKz dialog, void* data);
void* PA_DialKzGetUserData(PA_DialKz dialog);
PA_DialKz PA_DialKzDialKzFromWindow(PA_WindowRef window);
PA_WindowRef PA_DialKzWindowFromDialKz(PA_DialKz dialog);
#ifndef KZ_PLUGIN_API_NEWER
void PA_DialKzGetLastObject(PA_DialKz dialog, char* objectName);
#else
// The buffer holds 256 code units.
void PA_DialKzGetLastObject(PA_DialKz dialog, PA_Unichar* objectName);
#endif
void PA_DialKzCancelValidate(PA_DialKz dialog, char cancel);
void PA_DialKzAllowXResize(PA_DialKz dialog, char allow);
void PA_DialKzAllowYResize(PA_DialKz dialog, char allow);
void PA_DialKzGetWindowMinMaxInfo(PA_DialKz dialog, int32_t* minWidth, int32_t* maxWidth,
                                  int32_t* minHeight, int32_t* maxHeight);
void PA_DialKzSetWindowSize(PA_DialKz dialog, int32_t width, int32_t height);
void PA_DialKzGotoPage(PA_DialKz dialog, int16_t page);
int16_t PA_DialKzGetCurrentPage(PA_DialKz dialog);

#ifndef KZ_PLUGIN_API_NEWER
PA_Variable PA_DialKzGetVariable(PA_DialKz dialog, const char* variable);
void PA_DialKzSetVariable(PA_DialKz dialog, const char* variable, PA_Variable value);
int32_t PA_DialKzGetLong(PA_DialKz dialog, const char* variable);
void PA_DialKzSetLong(PA_DialKz dialog, const char* variable, int32_t value);
double PA_DialKzGetReal(PA_DialKz dialog, const char* variable);
void PA_DialKzSetReal(PA_DialKz dialog, const char* variable, double value);
void PA_DialKzGetString(PA_DialKz dialog, const char* variable, char* string);
void PA_DialKzSetString(PA_DialKz dialog, const char* variable, const char* string);
void PA_DialKzGetDate(PA_DialKz dialog, const char* variable, int16_t* day, int16_t* month,
                      int16_t* year);
void PA_DialKzSetDate(PA_DialKz dialog, const char* variable, int16_t day, int16_t month,
                      int16_t year);
int32_t PA_DialKzGetTime(PA_DialKz dialog, const char* variable);
void PA_DialKzSetTime(PA_DialKz dialog, const char* variable, int32_t time);
int32_t PA_DialKzGetText(PA_DialKz dialog, const char* variable, char* text);
void PA_DialKzSetText(PA_DialKz dialog, const char* variable, const char* text, int32_t len);
void PA_DialKzSetPictureHandle(PA_DialKz dialog, const char* variable, PA_Handle picture,
                               PA_PictureInfo info);

void PA_DialKzNewArrayString(PA_DialKz dialog, const char* array);
void PA_DialKzNewArrayLong(PA_DialKz dialog, const char* array);
void PA_DialKzNewArrayPicture(PA_DialKz dialog, const char* array);
void PA_DialKzNewArrayReal(PA_DialKz dialog, const char* array);
void PA_DialKzNewArrayText(PA_DialKz dialog, const char* array);
int32_t PA_DialKzGetArraySize(PA_DialKz dialog, const char* array);
void PA_DialKzDeleteArrayElements(PA_DialKz dialog, const char* array, int32_t position,
                                  int32_t amount);
int32_t PA_DialKzGetArrayLong(PA_DialKz dialog, const char* array, int32_t position);
void PA_DialKzSetArrayLong(PA_DialKz dialog, const char* array, int32_t value, int32_t position);
double PA_DialKzGetArrayReal(PA_DialKz dialog, const char* array, int32_t position);
void PA_DialKzSetArrayReal(PA_DialKz dialog, const char* array, double value, int32_t position);
void PA_DialKzGetArrayString(PA_DialKz dialog, const char* array, char* string, int32_t position);
void PA_DialKzSetArrayString(PA_DialKz dialog, const char* array, const char* string,
                             int32_t position);
int32_t PA_DialKzGetArrayText(PA_DialKz dialog, const char* array, char* text, int32_t position);
void PA_DialKzSetArrayText(PA_DialKz dialog, const char* array, const char* text, int32_t len,
                           int32_t position);
void PA_DialKzSetArrayPicture(PA_DialKz dialog, const char* array, const void* picture, int32_t len,
                              PA_PictureInfo info, int32_t position);
void PA_DialKzSetArrayPictureHandle(PA_DialKz dialog, const char* array, PA_Handle picture,
                                    PA_PictureInfo info, int32_t position);
void PA_DialKzSetArrayPictureFromResources(PA_DialKz dialog, const char* array, int16_t* ids,
                                           int32_t count);
void PA_DialKzSetArrayTextFromResource(PA_DialKz dialog, const char* array, int16_t id);
void PA_DialKzSetArrayTextFromTableList(PA_DialKz dialog, const char* array);
void PA_DialKzSetArrayTextFromFieldList(PA_DialKz dialog, const char* array, int16_t table);
void PA_DialKzSetArrayTextFromTTR(PA_DialKz dialog, const char* array, const char* text,
                                  int32_t len);
int32_t PA_DialKzFindArrayLong(PA_DialKz dialog, const char* array, int32_t value, int32_t start);
int32_t PA_DialKzFindArrayReal(PA_DialKz dialog, const char* array, double value, int32_t start);

void PA_DialKzNewTableFieldHList(PA_DialKz dialog, const char* list, int16_t table,
                                 char showRelatedTables, char showRelatedFields, char useIcons,
                                 char sorted);
void PA_DialKzDisposeHList(PA_DialKz dialog, const char* list);
void PA_DialKzGetTableFieldHListCurrent(PA_DialKz dialog, const char* list, int16_t* table,
                                        int16_t* field);
void PA_DialKzSetTableFieldHListCurrent(PA_DialKz dialog, const char* list, int16_t table,
                                        int16_t field);

void PA_DialKzSetEnable(PA_DialKz dialog, const char* variable, char enabled);
void PA_DialKzSetEnterable(PA_DialKz dialog, const char* variable, char enterable);
void PA_DialKzShowHideVariable(PA_DialKz dialog, const char* variable, char visible);
void PA_DialKzShowHideObject(PA_DialKz dialog, const char* object, char visible);
void PA_DialKzSet3StatesCheckBox(PA_DialKz dialog, const char* variable, char state);
void PA_DialKzSetObjectTitle(PA_DialKz dialog, const char* object, const char* title);
void PA_DialKzUpdateObjectTitle(PA_DialKz dialog, const char* variable);
void PA_DialKzSetEntryFilter(PA_DialKz dialog, const char* variable, const char* filter);
void PA_DialKzSetDisplayFormat(PA_DialKz dialog, const char* variable, const char* format);
void PA_DialKzSetMin(PA_DialKz dialog, const char* variable, double minimum);
void PA_DialKzSetMax(PA_DialKz dialog, const char* variable, double maximum);
void PA_DialKzSetMinDate(PA_DialKz dialog, const char* variable, int16_t day, int16_t month,
                         int16_t year);
void PA_DialKzSetMaxDate(PA_DialKz dialog, const char* variable, int16_t day, int16_t month,
                         int16_t year);
void PA_DialKzGetVariableRect(PA_DialKz dialog, const char* variable, PA_Rect* rect);
void PA_DialKzSetVariableRect(PA_DialKz dialog, const char* variable, PA_Rect rect);
void PA_DialKzRedrawExternalArea(PA_DialKz dialog, const char* variable);
void PA_DialKzGotoVariable(PA_DialKz dialog, const char* variable);
void PA_DialKzHighlightText(PA_DialKz dialog, const char* variable, int16_t first, int16_t last);
// What the last drop into the dialog brought: the variable dropped on, the drop point, the dialog
// and variable the drag came from, and the elements dropped on and dragged (0 outside arrays).
// Pointers may be null.
void PA_DialKzGetDragInfo(PA_DialKz dialog, char* dropVariable, int16_t* dropX, int16_t* dropY,
                          PA_DialKz* dragDialog, char* dragVariable, int32_t* dropElement,
                          int32_t* dragElement);
void PA_DialKzSetAreaHandler(PA_DialKz dialog, const char* variable, PA_DialAreaHandler handler,
                             void* privateData);
#else
// Names are zero-terminated UTF-16 of at most 255 code units; string buffers hold 256 code
// units; texts travel as Unistrings, which the host makes and the plug-in frees with
// PA_DisposeUnistring; pictures as the host's references (PA_DialKzSetPicture for a variable).
PA_Variable PA_DialKzGetVariable(PA_DialKz dialog, const PA_Unichar* variable);
void PA_DialKzSetVariable(PA_DialKz dialog, const PA_Unichar* variable, PA_Variable value);
int32_t PA_DialKzGetLong(PA_DialKz dialog, const PA_Unichar* variable);
void PA_DialKzSetLong(PA_DialKz dialog, const PA_Unichar* variable, int32_t value);
double PA_DialKzGetReal(PA_DialKz dialog, const PA_Unichar* variable);
void PA_DialKzSetReal(PA_DialKz dialog, const PA_Unichar* variable, double value);
void PA_DialKzGetString(PA_DialKz dialog, const PA_Unichar* variable, PA_Unichar* string);
void PA_DialKzSetString(PA_DialKz dialog, const PA_Unichar* variable, const PA_Unichar* string);
void PA_DialKzGetDate(PA_DialKz dialog, const PA_Unichar* variable, int16_t* day, int16_t* month,
                      int16_t* year);
void PA_DialKzSetDate(PA_DialKz dialog, const PA_Unichar* variable, int16_t day, int16_t month,
                      int16_t year);
int32_t PA_DialKzGetTime(PA_DialKz dialog, const PA_Unichar* variable);
void PA_DialKzSetTime(PA_DialKz dialog, const PA_Unichar* variable, int32_t time);
PA_Unistring PA_DialKzGetText(PA_DialKz dialog, const PA_Unichar* variable);
void PA_DialKzSetText(PA_DialKz dialog, const PA_Unichar* variable, PA_Unistring* text);

void PA_DialKzNewArrayString(PA_DialKz dialog, const PA_Unichar* array);
void PA_DialKzNewArrayLong(PA_DialKz dialog, const PA_Unichar* array);
void PA_DialKzNewArrayPicture(PA_DialKz dialog, const PA_Unichar* array);
void PA_DialKzNewArrayReal(PA_DialKz dialog, const PA_Unichar* array);
void PA_DialKzNewArrayText(PA_DialKz dialog, const PA_Unichar* array);
int32_t PA_DialKzGetArraySize(PA_DialKz dialog, const PA_Unichar* array);
void PA_DialKzDeleteArrayElements(PA_DialKz dialog, const PA_Unichar* array, int32_t position,
                                  int32_t amount);
int32_t PA_DialKzGetArrayLong(PA_DialKz dialog, const PA_Unichar* array, int32_t position);
void PA_DialKzSetArrayLong(PA_DialKz dialog, const PA_Unichar* array, int32_t value,
                           int32_t position);
double PA_DialKzGetArrayReal(PA_DialKz dialog, const PA_Unichar* array, int32_t position);
void PA_DialKzSetArrayReal(PA_DialKz dialog, const PA_Unichar* array, double value,
                           int32_t position);
void PA_DialKzGetArrayString(PA_DialKz dialog, const PA_Unichar* array, PA_Unichar* string,
                             int32_t position);
void PA_DialKzSetArrayString(PA_DialKz dialog, const PA_Unichar* array, const PA_Unichar* string,
                             int32_t position);
PA_Unistring PA_DialKzGetArrayText(PA_DialKz dialog, const PA_Unichar* array, int32_t position);
void PA_DialKzSetArrayText(PA_DialKz dialog, const PA_Unichar* array, PA_Unistring* text,
                           int32_t position);
void PA_DialKzSetArrayPicture(PA_DialKz dialog, const PA_Unichar* array, PA_PictureRef picture,
                              int32_t position);
void PA_DialKzSetArrayPictureFromResources(PA_DialKz dialog, const PA_Unichar* array, int16_t* ids,
                                           int32_t count);
void PA_DialKzSetArrayTextFromResource(PA_DialKz dialog, const PA_Unichar* array, int16_t id);
void PA_DialKzSetArrayTextFromTableList(PA_DialKz dialog, const PA_Unichar* array);
void PA_DialKzSetArrayTextFromFieldList(PA_DialKz dialog, const PA_Unichar* array, int16_t table);
void PA_DialKzSetArrayTextFromTTR(PA_DialKz dialog, const PA_Unichar* array, PA_Unistring* text);
int32_t PA_DialKzFindArrayLong(PA_DialKz dialog, const PA_Unichar* array, int32_t value,
                               int32_t start);
int32_t PA_DialKzFindArrayReal(PA_DialKz dialog, const PA_Unichar* array, double value,
                               int32_t start);

void PA_DialKzNewTableFieldHList(PA_DialKz dialog, const PA_Unichar* list, int16_t table,
                                 char showRelatedTables, char showRelatedFields, char useIcons,
                                 char sorted);
void PA_DialKzDisposeHList(PA_DialKz dialog, const PA_Unichar* list);
void PA_DialKzGetTableFieldHListCurrent(PA_DialKz dialog, const PA_Unichar* list, int16_t* table,
                                        int16_t* field);
void PA_DialKzSetTableFieldHListCurrent(PA_DialKz dialog, const PA_Unichar* list, int16_t table,
                                        int16_t field);

void PA_DialKzSetEnable(PA_DialKz dialog, const PA_Unichar* variable, char enabled);
void PA_DialKzSetEnterable(PA_DialKz dialog, const PA_Unichar* variable, char enterable);
void PA_DialKzShowHideVariable(PA_DialKz dialog, const PA_Unichar* variable, char visible);
void PA_DialKzShowHideObject(PA_DialKz dialog, const PA_Unichar* object, char visible);
void PA_DialKzSet3StatesCheckBox(PA_DialKz dialog, const PA_Unichar* variable, char state);
void PA_DialKzSetObjectTitle(PA_DialKz dialog, const PA_Unichar* object, const PA_Unichar* title);
void PA_DialKzUpdateObjectTitle(PA_DialKz dialog, const PA_Unichar* variable);
void PA_DialKzSetEntryFilter(PA_DialKz dialog, const PA_Unichar* variable,
                             const PA_Unichar* filter);
void PA_DialKzSetDisplayFormat(PA_DialKz dialog, const PA_Unichar* variable,
                               const PA_Unichar* format);
void PA_DialKzSetMin(PA_DialKz dialog, const PA_Unichar* variable, double minimum);
void PA_DialKzSetMax(PA_DialKz dialog, const PA_Unichar* variable, double maximum);
void PA_DialKzSetMinDate(PA_DialKz dialog, const PA_Unichar* variable, int16_t day, int16_t month,
                         int16_t year);
void PA_DialKzSetMaxDate(PA_DialKz dialog, const PA_Unichar* variable, int16_t day, int16_t month,
                         int16_t year);
void PA_DialKzGetVariableRect(PA_DialKz dialog, const PA_Unichar* variable, PA_Rect* rect);
void PA_DialKzSetVariableRect(PA_DialKz dialog, const PA_Unichar* variable, PA_Rect rect);
void PA_DialKzRedrawExternalArea(PA_DialKz dialog, const PA_Unichar* variable);
void PA_DialKzGotoVariable(PA_DialKz dialog, const PA_Unichar* variable);
void PA_DialKzHighlightText(PA_DialKz dialog, const PA_Unichar* variable, int16_t first,
                            int16_t last);
// As in the older generation; the two variable buffers hold 256 code units.
void PA_DialKzGetDragInfo(PA_DialKz dialog, PA_Unichar* dropVariable, int16_t* dropX,
                          int16_t* dropY, PA_DialKz* dragDialog, PA_Unichar* dragVariable,
                          int32_t* dropElement, int32_t* dragElement);
void PA_DialKzSetAreaHandler(PA_DialKz dialog, const PA_Unichar* variable,
                             PA_DialAreaHandler handler, void* privateData);
#endif
