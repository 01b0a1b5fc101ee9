// Records, selections, sorting and queries.
#pragma once

#include "KzPluginTypes.h"

// A sort or a query under construction: a handle holding an EngineBlock whose fNbSearchLines
// counts the LineBlocks that follow it (at most 32000). PA_CloseOrderBy and PA_CloseQuery
// consume it; an abandoned one is freed with PA_DisposeHandle.
typedef PA_Handle PA_OrderByRef;
typedef PA_Handle PA_QueryRef;

// The current record and the current selection of a table. Positions in a selection count
// from 1. The calls that load a record load its related records as PA_UseAutomaticRelations
// says (both on at load).
void PA_CreateRecord(int16_t table);
void PA_SaveRecord(int16_t table);
void PA_NextRecord(int16_t table);
void PA_PreviousRecord(int16_t table);
void PA_GotoSelectedRecord(int16_t table, int32_t record);
int32_t PA_RecordsInSelection(int16_t table);
void PA_DeleteSelection(int16_t table);
void PA_FirstRecord(int16_t table);
uint8_t PA_BeforeSelection(int16_t table);
uint8_t PA_EndSelection(int16_t table);
uint8_t PA_Locked(int16_t table);
void PA_ReadWrite(int16_t table);
void PA_ReadOnly(int16_t table);
void PA_LoadRecord(int16_t table);
void PA_RelateOne(int16_t table);
void PA_RelateMany(int16_t table);
int32_t PA_SelectedRecordNumber(int16_t table);
int32_t PA_RecordNumber(int16_t table);
void PA_GotoRecord(int16_t table, int32_t record);
// Always leaves the last error 0.
void PA_RelateOneSelection(int16_t manyTable, int16_t oneTable);
void PA_RelateManySelection(int16_t manyTable, int16_t manyField);
void PA_UseAutomaticRelations(uint8_t manyToOne, uint8_t oneToMany);

// Sorting the selection by one field, or by the fields added between open and close.
void PA_OrderBy(int16_t table, int16_t field, uint8_t ascending);
PA_OrderByRef PA_OpenOrderBy(int16_t table);
void PA_AddFieldToOrderBy(PA_OrderByRef ref, int16_t table, int16_t field, uint8_t ascending);
void PA_CloseOrderBy(PA_OrderByRef ref);

// A query built line by line; the first line's operator is always eQO_NoOperator. A string
// value keeps at most 40 characters.
PA_QueryRef PA_OpenQuery(int16_t table);
#ifndef KZ_PLUGIN_API_NEWER
void PA_QueryString(PA_QueryRef ref, int16_t table, int16_t field, PA_QueryOperator qo,
                    PA_QueryComparison qc, const char* string);
#else
// The string goes into the line in the host's Mac set, through its conversion.
void PA_QueryString(PA_QueryRef ref, int16_t table, int16_t field, PA_QueryOperator qo,
                    PA_QueryComparison qc, const PA_Unichar* string);
#endif
void PA_QueryReal(PA_QueryRef ref, int16_t table, int16_t field, PA_QueryOperator qo,
                  PA_QueryComparison qc, double value);
void PA_QueryTime(PA_QueryRef ref, int16_t table, int16_t field, PA_QueryOperator qo,
                  PA_QueryComparison qc, int32_t value);
void PA_QueryDate(PA_QueryRef ref, int16_t table, int16_t field, PA_QueryOperator qo,
                  PA_QueryComparison qc, int16_t day, int16_t month, int16_t year);
void PA_QueryLongint(PA_QueryRef ref, int16_t table, int16_t field, PA_QueryOperator qo,
                     PA_QueryComparison qc, int32_t value);
void PA_QueryInteger(PA_QueryRef ref, int16_t table, int16_t field, PA_QueryOperator qo,
                     PA_QueryComparison qc, int16_t value);
void PA_QueryBoolean(PA_QueryRef ref, int16_t table, int16_t field, PA_QueryOperator qo,
                     PA_QueryComparison qc, uint8_t value);
// Selects the records that match.
void PA_CloseQuery(PA_QueryRef ref);
