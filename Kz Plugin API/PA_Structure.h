// Virtual structure, tables and fields.
#pragma once

#include "KzPluginTypes.h"

// A table description under construction: a handle holding a 16-bit field count followed by
// that many PA_FieldBlocks; it holds at most 511 fields and PA_CreateTable consumes it.
typedef PA_Handle PA_TableRef;

// Which numbering the table and field functions speak: the host's virtual one or the real one.
void PA_UseVirtualStructure();
void PA_UseRealStructure();
// Not 0 when the database defines a virtual structure.
uint8_t PA_VirtualStructureDefined();
int16_t PA_GetTrueTableNumber(int16_t virtualTable);
void PA_GetTrueFieldNumber(int16_t virtualTable, int16_t virtualField, int16_t* trueTable,
                           int16_t* trueField);
int16_t PA_GetVirtualTableNumber(int16_t trueTable);
void PA_GetVirtualFieldNumber(int16_t trueTable, int16_t trueField, int16_t* virtualTable,
                              int16_t* virtualField);

// Tables and fields, in the numbering chosen above. Name buffers hold at least 256 bytes; a
// name is empty when the host reports an error.
int16_t PA_CountTables();
#ifndef KZ_PLUGIN_API_NEWER
void PA_GetTableAndFieldNumbers(const char* tableAndFieldNames, int16_t* table, int16_t* field);
void PA_GetTableName(int16_t table, char* tableName);
#else
// Names travel as UTF-16; a buffer that receives one holds 256 code units.
void PA_GetTableAndFieldNumbers(const PA_Unichar* tableAndFieldNames, int16_t* table,
                                int16_t* field);
void PA_GetTableName(int16_t table, PA_Unichar* tableName);
#endif
uint8_t PA_IsTableVisible(int16_t table);
void PA_UpdateInternalCache(int16_t table);
int16_t PA_CountFields(int16_t table);
#ifndef KZ_PLUGIN_API_NEWER
void PA_GetFieldName(int16_t table, int16_t field, char* fieldName, PA_FieldKind* kind);
#else
void PA_GetFieldName(int16_t table, int16_t field, PA_Unichar* fieldName, PA_FieldKind* kind);
#endif
// Writes whatever the host answered through the non-null pointers, also on error.
void PA_GetFieldProperties(int16_t table, int16_t field, PA_FieldKind* kind, int16_t* stringLength,
                           uint8_t* indexed, PA_FieldAttributes* attributes);
// eFK_InvalidFieldKind on any error; a table or field below 1 is refused without a host call.
PA_FieldKind PA_GetFieldKind(int16_t table, int16_t field);
void PA_GetFieldRelation(int16_t table, int16_t field, int16_t* relatedTable,
                         int16_t* relatedField);
#ifndef KZ_PLUGIN_API_NEWER
// The name of the field's choice list.
void PA_GetFieldList(int16_t table, int16_t field, char* listName);
#else
void PA_GetFieldList(int16_t table, int16_t field, PA_Unichar* listName);
#endif
// The host's pop-up menus at the point (x, y): the user's choice, 0 when none.
void PA_TableAndFieldPopup(int16_t x, int16_t y, int16_t* table, int16_t* field);
void PA_FieldPopup(int16_t x, int16_t y, int16_t table, int16_t* field);

// Table creation. A field name keeps at most 31 characters, a template name at most 81.
PA_TableRef PA_CreateTableRef();
#ifndef KZ_PLUGIN_API_NEWER
void PA_AddField(PA_TableRef tableRef, const char* fieldName, PA_FieldKind kind,
                 int16_t alphaLength, PA_FieldAttributes attributes);
#else
// The field name goes into the reference in the host's Mac set, through its conversion.
void PA_AddField(PA_TableRef tableRef, const PA_Unichar* fieldName, PA_FieldKind kind,
                 int16_t alphaLength, PA_FieldAttributes attributes);
#endif
// The form-template names as a string array (kind 21, current element 1); with a null
// templateArray the host's array is freed.
void PA_GetTemplateName(PA_Variable* templateArray);
#ifndef KZ_PLUGIN_API_NEWER
// Creates a table from the reference, which is freed in every case.
void PA_CreateTable(PA_TableRef tableRef, const char* tableName, const char* templateListName,
                    const char* templateDetailName);
#else
void PA_CreateTable(PA_TableRef tableRef, const PA_Unichar* tableName,
                    const PA_Unichar* templateListName, const PA_Unichar* templateDetailName);
#endif
