// The bottleneck record that the painter's DrawPlainTextBox installs, whose rectangle procedure
// draws nothing. It is set up on the first plain text box; the look-handler table clears it when
// it is made and lets it go when it is disposed.
#pragma once

void ClearTextBoxProcs();
void DisposeTextBoxProcs();
bool AreTextBoxProcsSetUp();
