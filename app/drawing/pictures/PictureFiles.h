// Picture files for the picture values (toolbox/core/VPictData.h): the importer and the
// parsers that VPictData::LoadFromFile reaches.
//
// There is no graphics importer on this system but ours: it takes files of type 'PICT' alone.
// A picture file is a 512-byte header (skipped) and the picture. A version 2 picture is
// refused unless the opcode walk (drawing/pictures/ImageParsers.h) reaches its end opcode;
// a version 1 picture is taken as it is. Any other file, and a refused one, answers 600;
// running out of memory answers 100. The file's type then picks a parser (which makes no
// picture of any format today).
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

class VFile;

constexpr OSType kPictureFileType = 0x50494354; // 'PICT'

// The image kind of a file type, 0 for a type without one.
int16_t ImageKindOfFileType(OSType type);
// Imports the file (see the file comment): 0 with a new handle, the caller's, in *picture.
int32_t ImportPictureFile(VFile* file, Handle* picture);

// Puts the importer and the parsers in place for the picture values; null uninstalls.
void InstallPictureFileServices();
void RemovePictureFileServices();
bool ArePictureFileServicesInstalled();
