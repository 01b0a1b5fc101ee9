// Classic dialogs of the application's resources: the low-memory alert of the grow-zone
// procedure.
#pragma once

// Shows dialog 900 (owned by the running process) and runs it until its button is hit;
// headless, the default item answers at once.
void RunLowMemoryDialog();
