// The alerts of the built-in dialogs, least form: an alert is recorded (the tests read the
// record) and its text written to standard error, as the headless application shows it; nobody
// waits. The dialogs on forms replace this with the "attention" form.
#pragma once

#include <string>
#include <vector>

// The attention alert with the text (a length-byte string; null shows nothing).
void AlertMessage(const unsigned char* text);

// The texts of the alerts shown since the last clearing, oldest first.
const std::vector<std::string>& RecordedAlerts();
void ClearRecordedAlerts();

// Lets the database files show alerts; the removal takes them away and clears the record.
void InstallDialogAlertServices();
void RemoveDialogAlertServices();
