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
    // Writes the pretty-printed document over the file; 0, or the failing file or stream
    // code. The file is left alone when the document could not be serialised.
    int32_t Save();

    VFile* GetFile() const { return fFile; }

private:
    VFile* fFile;
};
