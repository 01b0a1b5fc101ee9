// The application's own resource file, for the layers below the engine bridge that read it
// (icons, the file-type map, the false and true words). The engine bridge installs the source
// when it has set the file up; until then there is none. The system services answer the same
// file as a VResourceFile (GetApplicationResFile, toolbox/system/VResourceFile.h).
#pragma once

class VResourceReader;

using ApplicationResFileSource = VResourceReader* (*)();
void SetApplicationResFileSource(ApplicationResFileSource source);
ApplicationResFileSource GetApplicationResFileSource();
// Null while no source is installed or the source has no file.
VResourceReader* GetApplicationResReader();
