// The newer generation's own functions (KZ_PLUGIN_API_NEWER): Unicode strings, comparisons,
// picture references, pasteboards and drag contexts, command and method numbers, localised
// strings, users and groups as arrays and the value builders. Names travel as zero-terminated
// UTF-16 of at most 255 code units; buffers that receive one hold 256 code units.
#pragma once

#include "KzPluginTypes.h"

// Unicode strings; their characters are the host's, made, changed and freed through it.
PA_Unichar* PA_GetUnistring(PA_Unistring* ustr);
int32_t PA_GetUnistringLength(PA_Unistring* ustr);
int32_t PA_GetUnicharsLength(const PA_Unichar* chars);
// At most size / 2 - 1 units and a zero unit; nothing for a size below 2.
void PA_CopyUnichars(const PA_Unichar* source, PA_Unichar* target, int32_t size);
PA_Unistring PA_CreateUnistring(const PA_Unichar* chars);
void PA_SetUnistring(PA_Unistring* ustr, const PA_Unichar* chars);
// The caller's 16 bytes are cleared afterwards.
void PA_DisposeUnistring(PA_Unistring* ustr);
void PA_ReturnString(PA_PluginParameters params, const PA_Unichar* chars);
// A string or text parameter is the host's Unistring, reached in place (null for no parameter
// index, from 1); setting it replaces its characters through the host.
PA_Unistring* PA_GetStringParameter(PA_PluginParameters params, int16_t index);
void PA_SetStringParameter(PA_PluginParameters params, int16_t index, const PA_Unichar* chars);
PA_Unistring PA_GetStringVariable(PA_Variable variable);
// The array takes ustr's characters over: the caller must not free them.
void PA_SetStringInArray(PA_Variable array, int32_t i, PA_Unistring* ustr);
PA_Unistring PA_GetKzPreferencesFilePath();
PA_Unistring PA_LocaliseStringByID(int32_t resID, int32_t strID, char fromPlugin);
PA_Unistring PA_LocaliseString(const PA_Unichar* name, char fromPlugin);

// The host's comparisons: negative, 0 or positive; the last error is 0 before the call.
char PA_CompareUniBuffers(const PA_Unichar* buffer1, int32_t len1, const PA_Unichar* buffer2,
                          int32_t len2, char flag1, char flag2);
char PA_CompareUnistrings(PA_Unistring* ustr1, PA_Unistring* ustr2, char flag1, char flag2);
char PA_CompareUnichars(const PA_Unichar* chars1, const PA_Unichar* chars2, char flag1, char flag2);
char PA_CompareMacStrings(const char* text1, int32_t len1, const char* text2, int32_t len2,
                          char diacritic);

// Pictures are the host's references.
PA_PictureRef PA_CreatePicture(const void* data, int32_t size);
PA_Handle PA_CreateNativePictureForScreen(PA_PictureRef picture);
PA_Handle PA_CreateNativePictureForPrinting(PA_PictureRef picture);
void PA_DisposePicture(PA_PictureRef picture);
// The parameter keeps `picture` itself; the one it held is freed.
void PA_SetPictureParameter(PA_PluginParameters params, int16_t index, PA_PictureRef picture);
void PA_SetPictureInArray(PA_Variable array, int32_t i, PA_PictureRef picture);
void PA_DialKzSetPicture(PA_DialKz dialog, const PA_Unichar* variable, PA_PictureRef picture);

// Pasteboards and the drag context of the drag events.
char PA_IsPasteboardDataAvailable(PA_PasteboardRef pasteboard, const PA_Unichar* kind);
PA_Handle PA_GetPasteboardData(PA_PasteboardRef pasteboard, const PA_Unichar* kind);
int32_t PA_GetPasteboardDataSize(PA_PasteboardRef pasteboard, const PA_Unichar* kind);
// 1 when the host took the data.
char PA_SetPasteboardData(PA_PasteboardRef pasteboard, const PA_Unichar* kind, void* data,
                          int32_t size);
PA_DragContextRef PA_GetDragAndDropContext(PA_PluginParameters params);
PA_PasteboardRef PA_GetDragAndDropPasteboard(PA_DragContextRef context);
PA_Variable PA_GetDragAndDropVariable(PA_DragAndDropInfo info, int32_t* indice);
// The key of a key-down or auto-key event, through the outputs that are not null.
char PA_GetKey(PA_PluginParameters params, PA_Unichar* character, int32_t* keyCode, char* flag1,
               char* flag2, char* flag3);

// Named selections and sets.
void PA_CopyNamedSelection(int16_t table, const PA_Unichar* name);
void PA_CutNamedSelection(int16_t table, const PA_Unichar* name);
void PA_UseNamedSelection(const PA_Unichar* name);
void PA_ClearNamedSelection(const PA_Unichar* name);
void PA_CreateEmptySet(int16_t table, const PA_Unichar* name);
void PA_CreateSet(int16_t table, const PA_Unichar* name);
void PA_UseSet(const PA_Unichar* name);
void PA_DeleteSet(const PA_Unichar* name);
void PA_AddToSet(int16_t table, const PA_Unichar* name);

// Commands, methods and the values that describe command parameters.
int32_t PA_GetCommandID(const PA_Unichar* commandName);
void PA_GetCommandName(int32_t commandID, PA_Unichar* commandName);
int32_t PA_GetMethodID(const PA_Unichar* methodName);
// The command reads and may change the count consecutive variables in place.
PA_Variable PA_ExecuteCommandByID(int32_t commandID, PA_Variable* parameters, int16_t count);
void PA_SetOperationVariable(PA_Variable* variable, char op);
void PA_SetTableFieldVariable(PA_Variable* variable, int16_t table, int16_t field);
PA_Variable PA_GetUsersArray(int32_t* designerUsers, int32_t* administratorUsers);
PA_Variable PA_GetGroupsArray(int32_t* designerGroups, int32_t* administratorGroups);

// The host's alert, with a UTF-16 message (at most 255 units) or a byte message (at most 254
// bytes; `second` goes along in fParam2).
void PA_Alert(const PA_Unichar* message);
void PA_CharAlert(const char* message, int32_t second);

// Character-set codes of the conversion: 0 the Mac set, 1 ANSI, 2 UTF-16, -2 the byte strings
// (UTF-8).
constexpr int32_t ePA_CharSetMac = 0;
constexpr int32_t ePA_CharSetAnsi = 1;
constexpr int32_t ePA_CharSetUTF16 = 2;
constexpr int32_t ePA_CharSetUTF8 = -2;
// The bytes written into target (at most targetSize, never a split character); 0 and the
// host's error as the last error when it refuses.
int32_t PA_ConvertCharsetToCharset(const char* source, int32_t sourceSize, int32_t sourceCharSet,
                                   char* target, int32_t targetSize, int32_t targetCharSet);

// Older text and string kinds as the newer generation's: 0, 2, 24 give 33; 18, 21 give 34.
PA_VariableKind UnifyVarKind(PA_VariableKind kind);
// What a pointer designates, nothing copied: the kind (5 for none); for a field its declared
// length in *second; for a variable the host's two further values (string length, element
// count). Outputs may be null.
void PA_GetPointerValueProperties(PA_Pointer pointer, PA_VariableKind* kind, int32_t* second,
                                  int32_t* third);

// The host's 16-byte picture data record for three longints.
struct PA_PictureData {
    uint8_t fBytes[16];
};
PA_PictureData PA_GetPictureData(int32_t param1, int32_t param2, int32_t param3);
PA_PictureRef PA_DuplicatePicture(PA_PictureRef picture, char flag);
void PA_CreateElementsFromXMLDefinition(const PA_Unistring* xml);
typedef void (*PA_RunInMainProcessProcPtr)(void* data);
int32_t PA_RunInMainProcess(PA_RunInMainProcessProcPtr proc, void* data);
// Replaces the text of the project method of that name (at most 255 units).
void PA_ModifyMethod(const PA_Unichar* methodName, const PA_Unistring* text);
