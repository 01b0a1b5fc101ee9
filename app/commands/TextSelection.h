// The commands on the text selection, the pages and the drag information of the record form a
// method runs in (its data-entry context), through commands/TextSelectionForms.h:
//   209 Read Selection: the selection (1-based start, and end + 1) of the designated object, or
//       of the focused object; -1 and -2 without a data-entry context or a text to select in;
//   210 Set Selection: the selection the form gives the focused object next (and with an object,
//       the object that takes the focus next); start held to 0 .. 32000 and the end to 32000;
//   247 Go To Page, 248 Next Page, 249 Previous Page: the page the form shows next;
//   607 Drag Source: the source object (as a pointer), element and process of the last drag;
//   608 Drop Position: the element dropped on (-1 when none);
//   627 Running Table Pointer: a pointer to the running method's table, else the nil pointer;
//   837 List Box Second Cells, 844 List Box First Cells: a list box's cell pair.
// The drag information is the process's own while the method runs for a drag over an object
// (form event 21), else the last drop's on the form. Its object records are references that
// may come from another process: only a record of an object of a live form is read.
#pragma once

#include <cstdint>

#include "commands/CommandCall.h"

constexpr int16_t kCommandReadSelection = 209;
constexpr int16_t kCommandSetSelection = 210;
constexpr int16_t kCommandGoToPage = 247;
constexpr int16_t kCommandNextPage = 248;
constexpr int16_t kCommandPreviousPage = 249;
constexpr int16_t kCommandDragSource = 607;
constexpr int16_t kCommandDropPosition = 608;
constexpr int16_t kCommandRunningTablePointer = 627;
constexpr int16_t kCommandListBoxSecondCells = 837;
constexpr int16_t kCommandListBoxFirstCells = 844;

// The form event for which an object's method is asked about a drag over it.
constexpr uint8_t kFormEventDragOver = 21;
// The highest selection position 210 asks for.
constexpr int32_t kSelectionPositionMax = 32000;

void ReadSelectionCommand(CommandCall* call);
void SetSelectionCommand(CommandCall* call);
// Goes to a page of the form, the next or the previous one, by the command number.
void PageCommand(CommandCall* call);
void DragSourceCommand(CommandCall* call);
void DropPositionCommand(CommandCall* call);
void RunningTablePointerCommand(CommandCall* call);
// A list box's first or second pair of cells, by the command number.
void ListBoxCellsCommand(CommandCall* call);
