// The attention alert, least form: its text is recorded (the tests read the record) and written
// to standard error, then the alert runs as the built-in dialog on its form "attention"
// (FormDialogs.h: answered by the responder, or closed at once without one).
#pragma once

#include <string>
#include <vector>

// The form of the attention alert, a length-byte string.
inline constexpr unsigned char kAttentionFormName[] = {9,   'a', 't', 't', 'e',
                                                       'n', 't', 'i', 'o', 'n'};

// The attention alert with the text (a length-byte string; null shows nothing).
void AlertMessage(const unsigned char* text);

// The texts of the alerts shown since the last clearing, oldest first.
const std::vector<std::string>& RecordedAlerts();
void ClearRecordedAlerts();

// Lets the database files show alerts; the removal takes them away and clears the record.
void InstallDialogAlertServices();
void RemoveDialogAlertServices();
