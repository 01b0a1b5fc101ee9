// The application's own resource file, for the layers below the engine bridge that read it
// (icons, the file-type map, the false and true words). The engine bridge installs the source
// when it has set the file up; until then there is none.
#pragma once

class VResourceFile;

using ApplicationResFileSource = VResourceFile* (*)();
void SetApplicationResFileSource(ApplicationResFileSource source);
// Null while no source is installed or the source has no file.
VResourceFile* GetApplicationResFile();
