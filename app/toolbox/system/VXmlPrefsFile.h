// An XML preference document kept in a file.
#pragma once

#include "toolbox/system/VXmlPrefs.h"

class VFile;

class VXmlPrefsFile : public VXmlPrefs {
public:
    // The file is not owned; uri, when given, is the namespace of a document created here.
    VXmlPrefsFile(VFile* file, const char* uri);
    ~VXmlPrefsFile() override;

    // A missing file loads as no document (true). False when the file cannot be read or
    // does not parse.
    bool Load();
    // Writes the pretty-printed document as the file's new contents; 0, or the failing file
    // or stream code. The text goes into a new file beside the old one, which then takes the
    // old one's place: on any failure the old file stays as it was (and a file that did not
    // exist is not left half-written). The file is left alone when the document could not be
    // serialised.
    int32_t Save();

    VFile* GetFile() const { return fFile; }

private:
    // Writes the serialised text as the whole data fork of the closed file.
    int32_t WriteSerialized(VFile& file);

    VFile* fFile;
};
