// The form engine's answers to the commands on the running form (commands/RunningForms.h):
// the running context checked against the live ones, its record form's data entry, timer and
// pending focus, its list's row and pending scroll, and its objects' operations.
#pragma once

// Installs them for the commands; the removal puts the defaults back.
void InstallRunningFormServices();
void RemoveRunningFormServices();
bool AreRunningFormServicesInstalled();
