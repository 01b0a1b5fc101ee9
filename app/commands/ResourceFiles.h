// The resource files of the language's resource commands, as the layers that work in other
// resource files put the previous one back.
#pragma once

// Makes the previous resource file current: the file on top of the resource-file stack that the
// language's resource commands keep, else the application's own resource file (nothing while
// that is unknown). No command opens resource files yet, so the stack is always empty.
void RestoreCurrentResFile();
