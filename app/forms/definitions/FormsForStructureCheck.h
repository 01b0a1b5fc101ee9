// The form readers the structure check uses (maintenance/StructureCheck.h): a list box
// of a stored form is read by the design list box, and an older form is converted by loading
// it into a form holder from the old structure and saving it as a stream into the new one.
// Installed and removed by the start-up wiring.
#pragma once

#include <cstdint>
#include <vector>

// The list box's own method id, then each column's; false when the chunks (a 'GDTL' chunk and
// what follows it up to its group's end, in the stream's byte order) cannot be read.
bool ReadListBoxMethodIds(const uint8_t* chunks, int32_t size, bool swapped,
                          std::vector<int16_t>* ids);
// Form id of the older format, loaded from oldFile, saved as a stream over the same 'FOKz' of
// newFile. Refused, leaving newFile as it was, when the form cannot be read whole or when the
// loading dropped an object, so that a conversion never loses part of a form.
bool ConvertOlderForm(int16_t id, int16_t oldFile, int16_t newFile);

void InstallStructureCheckForms();
void RemoveStructureCheckForms();
