// Built-in forms written as text and compiled into form definition streams (the data of 'FOKz'
// resources) through the stream writer, and streams turned back into that text.
//
// The text is one record per line (its layout: resources/forms/README.md):
//   # a comment runs to the end of the line
//   form formObjectName="Name" minimumWidth=200 automaticSize=1
//   page
//   text bounds=10,10,30,300 text="Hello" fontNumber=3 fontSize=12
// A line begins with the record's name, then name=value fields, each at most once. The first
// record is the form; each page record opens the next page (the first opens page 0), and the
// object records after it lie on that page, in entry order. Values are decimal or 0x numbers,
// four numbers with commas for a rectangle (top,left,bottom,right), two for an event mask,
// sixteen hex digits for a pattern, and quoted texts (UTF-8 in the file, Mac Roman in the
// form; \" \\ \r \n \t and \xHH for one raw byte).
//
// Decompiling writes the canonical text: the records in stream order, each record's fields in
// the order of its table, a field left out when it holds the value the compiler gives it by
// default. A canonical text compiled and decompiled comes back byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kzformtext {

// Compiles the text; file names the source in errors. On failure *error is
// "file:line: cause" and out is left empty.
bool CompileFormText(const std::string& text, const std::string& file, std::vector<uint8_t>* out,
                     std::string* error);

// The canonical text of a stream. On failure (a stream the reader refuses, an object the text
// has no record for, a value outside what its field allows) *error says why and out is left
// empty. Fields the text does not have are not written.
bool DecompileFormStream(const std::vector<uint8_t>& stream, std::string* out, std::string* error);

// The record names the text knows, in the order of the README.
std::vector<std::string> FormTextRecordNames();

} // namespace kzformtext
