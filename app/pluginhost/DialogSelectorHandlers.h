// The dialog selectors' handlers (DialogSelectors.cpp), which the dispatcher's table names.
#pragma once

#include "KzPluginTypes.h"

namespace dialogsel {

// The handlers return nothing: questions and answers share the one block, so an answer may
// overwrite the field that carried a question. Where a handler needs the dialog service and none
// is there, it leaves its answer fields as they were and only fError tells.
void NewDialogOp(EngineBlock& block);
void NewSharedDialogOp(EngineBlock& block);
void CloseDialogOp(EngineBlock& block);
void SaveAndCloseWindowOp(EngineBlock& block);
void CloseWindowOp(EngineBlock& block);
// Works on a copy of the event at fParam3, so the caller's record stays as it was. HandleEventOp
// passes the caller's own record and reports its outcome in other fields.
void HandleEventEndedOp(EngineBlock& block);
// Takes in fParam2 the reference that SaveVariablesOp left there, so one block can serve for both
// calls if fParam2 is kept between them.
void RestoreVariablesOp(EngineBlock& block);
void BeginUpdateVariablesOp(EngineBlock& block);
void EndUpdateVariablesOp(EngineBlock& block);
void GotoPageOp(EngineBlock& block);
void GetCurrentPageOp(EngineBlock& block);
void SetUserDataOp(EngineBlock& block);
void GetUserDataOp(EngineBlock& block);
// Reads the window from fParam2 and answers in fParam1. WindowOfDialogOp goes the other way with
// the same two fields, so a block keeps both references.
void DialogOfWindowOp(EngineBlock& block);
void WindowOfDialogOp(EngineBlock& block);
void AllowXResizeOp(EngineBlock& block);
void AllowYResizeOp(EngineBlock& block);
void GetLastObjectOp(EngineBlock& block);
void SetTimerOp(EngineBlock& block);
void CancelValidateOp(EngineBlock& block);
void ActiveTextOp(EngineBlock& block);
void AboutOp(EngineBlock& block);
void AlertOp(EngineBlock& block);
void ConfirmOp(EngineBlock& block);
// The request dialog (407): the message, value, accept and cancel titles at fParam1 to fParam4
// (length-byte strings); the value receives the text entered (at most 80 characters) and
// fManyToOne 1 when accepted, 0 when cancelled.
void RequestOp(EngineBlock& block);
void OpenDialogOp(EngineBlock& block);
void ModalStepOp(EngineBlock& block);
void HandleEventOp(EngineBlock& block);
void InstallModelessOp(EngineBlock& block);
void CloseModelessOp(EngineBlock& block);
void SaveVariablesOp(EngineBlock& block);
void SetAreaHandlerOp(EngineBlock& block);
void GetVariableRectOp(EngineBlock& block);
void SetArrayFromResourceOp(EngineBlock& block);
void RedrawExternalAreaOp(EngineBlock& block);
void SetMinOp(EngineBlock& block);
void SetMaxOp(EngineBlock& block);
// The four limits fill fParam1 to fParam4, so the dialog reference that came in fParam1 is gone
// afterwards and must be set again before the block is reused.
void GetLimitsOp(EngineBlock& block);
void SetWindowSizeOp(EngineBlock& block);
// For the three array searches fParam2 goes in as a 32-bit number and comes back as the answer. A
// caller that repeats a search must set it afresh.
void FindArrayLongOp(EngineBlock& block);
void FindArrayRealOp(EngineBlock& block);
void FindArrayStringOp(EngineBlock& block);
void DispatchEventOp(EngineBlock& block);
// Needs no dialog service, nor does NewWindowOp, so both work when no dialog engine is installed.
void WaitNextEventOp(EngineBlock& block);
void NewWindowOp(EngineBlock& block);
void SetEnableOp(EngineBlock& block);
void SetEnterableOp(EngineBlock& block);
void ShowHideVariableOp(EngineBlock& block);
void ShowHideObjectOp(EngineBlock& block);
void SetObjectTitleOp(EngineBlock& block);
void UpdateObjectTitleOp(EngineBlock& block);
void SetEntryFilterOp(EngineBlock& block);
void SetDisplayFormatOp(EngineBlock& block);
void SetVariableRectOp(EngineBlock& block);
void GotoVariableOp(EngineBlock& block);
void HighlightTextOp(EngineBlock& block);
void NameEqualsOp(EngineBlock& block);
void IsEnabledOp(EngineBlock& block);
void SetObjectPairOp(EngineBlock& block);
void Set3StatesCheckBoxOp(EngineBlock& block);
void GetVariableOp(EngineBlock& block);
void SetVariableOp(EngineBlock& block);
void GetLongOp(EngineBlock& block);
void SetLongOp(EngineBlock& block);
void GetRealOp(EngineBlock& block);
void SetRealOp(EngineBlock& block);
void GetStringOp(EngineBlock& block);
void SetStringOp(EngineBlock& block);
void SetDateOp(EngineBlock& block);
void GetDateOp(EngineBlock& block);
void SetTimeOp(EngineBlock& block);
void GetTimeOp(EngineBlock& block);
// On success the text handle belongs to the variable and fHandle comes back null. A fHandle that
// is still set was not taken and stays with the caller.
void SetTextOp(EngineBlock& block);
void GetTextOp(EngineBlock& block);
void SetPictureHandleOp(EngineBlock& block);
void NewArrayStringOp(EngineBlock& block);
void NewArrayTextOp(EngineBlock& block);
void NewArrayLongOp(EngineBlock& block);
void NewArrayRealOp(EngineBlock& block);
void NewArrayPictureOp(EngineBlock& block);
void NewArrayDateOp(EngineBlock& block);
void NewArrayBooleanOp(EngineBlock& block);
void SetArrayStringOp(EngineBlock& block);
void SetArrayTextOp(EngineBlock& block);
void SetArrayLongOp(EngineBlock& block);
void SetArrayRealOp(EngineBlock& block);
void SetArrayPictureOp(EngineBlock& block);
void SetArrayPictureFromResourcesOp(EngineBlock& block);
void SetArrayDateOp(EngineBlock& block);
void SetArrayBooleanOp(EngineBlock& block);
void GetArrayStringOp(EngineBlock& block);
// The caller supplies a live handle in fHandle for the text. GetTextOp instead puts a handle of
// the service's choosing there.
void GetArrayTextOp(EngineBlock& block);
void GetArrayLongOp(EngineBlock& block);
void GetArrayRealOp(EngineBlock& block);
void GetArrayBooleanOp(EngineBlock& block);
void GetArraySizeOp(EngineBlock& block);
void DeleteArrayElementsOp(EngineBlock& block);
void SetArrayFromTableListOp(EngineBlock& block);
void SetArrayFromFieldListOp(EngineBlock& block);
void SetArrayFromTextOp(EngineBlock& block);
void DisposeHListOp(EngineBlock& block);
// The rows and the current row of a dialog variable's hierarchical list (517, 528, 529).
void HListRowCountOp(EngineBlock& block);
void HListCurrentRowOp(EngineBlock& block);
void SetHListCurrentRowOp(EngineBlock& block);

} // namespace dialogsel
