// The resource compiler: resources written as text in, one file in the standard resource-fork
// format out.
//
//   # a comment runs to the end of the line
//   resource 'STR#' 128 "Messages" purgeable {
//       strings { "First" "Second" }
//   }
//   resource 'DATA' 1 {
//       byte 1  word -2  long 0x10000  long 'TEXT'
//       pstring "café"  hex "00 0A FF"  file "generated/table.bin"
//   }
//
// A resource has a four-character type in single quotes (or a 0x number), a signed 16-bit id,
// an optional name and the attributes sysheap, purgeable, locked, protected and preload. Its
// data is the fields in order: big-endian integers of 1, 2 and 4 bytes, length-byte strings,
// a 'STR#' list (16-bit count and length-byte strings), hex bytes and a file's contents.
// Texts are UTF-8 and are stored in Mac Roman; the escapes \" \\ \r \n \t and \xHH (one raw
// byte) are understood. Files are looked up in the include folders, then beside the source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kzrescomp {

class Compiler {
public:
    explicit Compiler(std::vector<std::string> includeDirs = {});

    // Each answers false when the text had errors; Errors() says "file:line: message".
    bool AddSourceFile(const std::string& path);
    bool AddSourceText(const std::string& text, const std::string& fileName,
                       const std::string& baseDir);

    // The resource file of every resource added so far.
    bool Write(std::vector<uint8_t>& out);

    const std::vector<std::string>& Errors() const { return errors_; }

    struct Resource {
        uint32_t type = 0;
        int16_t id = 0;
        bool hasName = false;
        std::string name;
        uint8_t attrs = 0;
        std::vector<uint8_t> data;
    };

private:
    std::vector<std::string> includeDirs_;
    std::vector<Resource> resources_;
    std::vector<std::string> errors_;
};

// Writes the bytes to path through a temporary file renamed into place; false on failure.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                         std::string& error);

} // namespace kzrescomp
