/*
 * Turns text descriptions of Mac resources into the bytes of one resource file. A Parser reads one
 * source with a single token of lookahead, converting texts to Mac Roman and numbers to big-endian
 * bytes. Compiler gives each Parser a copy of its resource list and takes the copy back only when
 * the source had no error, so sources add up over several calls and a refused one leaves nothing
 * but its messages. Write comes after the sources: it groups the collected resources by type and
 * lets the resource format code lay them out. WriteFileAtomically uses none of that state and only
 * puts finished bytes on disk.
 */
#include "Compiler.h"

#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "../../platform/mac/src/ResourceFormat.h"

#include <kzmac/StoredFields.h>

namespace kzrescomp {
namespace {

// End stands both for the end of the text and for a token the lexer refused, so the error list,
// not the token, tells a failure from a normal end.
enum class Tok { End, Word, String, TypeCode, Open, Close };

// A String token fills segments and leaves text empty; words, type codes and braces fill text
// only.
struct Token {
    Tok kind = Tok::End;
    std::string text; // words and type codes as written; strings already unescaped (UTF-8 and raw)
    std::vector<std::pair<bool, std::string>> segments; // strings: (raw byte run?, bytes)
    int line = 0;
};

struct Attr {
    const char* word;
    uint8_t bit;
};
// ParseResource compares each word after the name with this table and ORs the bits, so the order
// of the words does not matter and a repeated one changes nothing.
constexpr Attr kAttrs[] = {
    {"sysheap", resSysHeap},     {"purgeable", resPurgeable}, {"locked", resLocked},
    {"protected", resProtected}, {"preload", resPreload},
};

// Letters give 10 to 15 whatever base the caller reads, so a decimal reader must also compare the
// result with its base, as Number does.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// UTF-8 to Mac Roman; false when a character has no Mac Roman form or the UTF-8 is broken.
bool ToMacRoman(const std::string& utf8, std::string& out) {
    iconv_t cd = iconv_open("MACINTOSH", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in = utf8;
    // Mac Roman has one byte for each character and UTF-8 has at least one, so the result cannot
    // outgrow the input.
    std::string buf(in.size() + 4, '\0');
    char* src = in.data();
    size_t srcLeft = in.size();
    char* dst = buf.data();
    size_t dstLeft = buf.size();
    bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) && srcLeft == 0;
    iconv_close(cd);
    // On failure out keeps what it held; on success dstLeft, the unfilled rest of buf, gives the
    // length to take.
    if (ok) out.assign(buf.data(), buf.size() - dstLeft);
    return ok;
}

// Recursive descent over one source. tok_ is the token not yet consumed: the value methods
// (Number, TypeCode, MacText, ShortText, ReadBinary) look at a token without advancing, and their
// callers call Next once the value is accepted. The constructor's arguments are held by reference
// and must outlive the parser.
class Parser {
public:
    Parser(const std::string& text, const std::string& file, const std::string& baseDir,
           const std::vector<std::string>& includeDirs, std::vector<Compiler::Resource>& out,
           std::vector<std::string>& errors)
        : text_(text), file_(file), baseDir_(baseDir), includeDirs_(includeDirs), out_(out),
          errors_(errors) {}

    // Success is judged by the growth of the error list during this run, so messages left by an
    // earlier source do not make this one fail. Parsing ends with the first resource that reports
    // an error. A text without resources succeeds.
    bool Run() {
        const size_t before = errors_.size();
        Next();
        while (tok_.kind != Tok::End && errors_.size() == before)
            ParseResource();
        return errors_.size() == before;
    }

private:
    void Error(int line, const std::string& message) {
        errors_.push_back(file_ + ":" + std::to_string(line) + ": " + message);
    }

    // Tokenizer.
    void Next() {
        SkipSpace();
        tok_ = Token{};
        // Taken after the spaces and comments are skipped, so that messages name the line where
        // the token begins.
        tok_.line = line_;
        if (pos_ >= text_.size()) return;
        char c = text_[pos_];
        if (c == '{' || c == '}') {
            tok_.kind = c == '{' ? Tok::Open : Tok::Close;
            tok_.text = std::string(1, c);
            ++pos_;
        } else if (c == '"') {
            LexString();
        } else if (c == '\'') {
            LexTypeCode();
        } else {
            tok_.kind = Tok::Word;
            // The first character is none of the stopping ones, since the cases above took them,
            // so a word has at least one character. An apostrophe does not end a word: a type code
            // needs a space before it.
            while (pos_ < text_.size() && !IsSpace(text_[pos_]) && text_[pos_] != '{' &&
                   text_[pos_] != '}' && text_[pos_] != '"' && text_[pos_] != '#')
                tok_.text += text_[pos_++];
        }
    }

    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    void SkipSpace() {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == '\n') ++line_;
            if (IsSpace(c)) {
                ++pos_;
            } else if (c == '#') {
                // Stops at the line end without consuming it, so that the next round of the outer
                // loop counts the line.
                while (pos_ < text_.size() && text_[pos_] != '\n')
                    ++pos_;
            } else {
                break;
            }
        }
    }

    // Splits the string into runs, because escaped bytes must bypass the Mac Roman conversion that
    // the rest goes through. A string cannot span lines, a # inside it is plain text, and an empty
    // string yields no segments.
    void LexString() {
        tok_.kind = Tok::String;
        ++pos_;
        std::string run;
        auto flush = [&](bool raw) {
            if (!run.empty()) tok_.segments.emplace_back(raw, run);
            run.clear();
        };
        while (true) {
            if (pos_ >= text_.size() || text_[pos_] == '\n') {
                Error(tok_.line, "unterminated string");
                tok_.kind = Tok::End;
                return;
            }
            char c = text_[pos_++];
            if (c == '"') break;
            if (c != '\\') {
                run += c;
                continue;
            }
            char e = pos_ < text_.size() ? text_[pos_++] : '\0';
            switch (e) {
            case '"':
                run += '"';
                break;
            case '\\':
                run += '\\';
                break;
            case 'r':
                run += '\r';
                break;
            case 'n':
                run += '\n';
                break;
            case 't':
                run += '\t';
                break;
            // Exactly two digits belong to the escape: \x41B is the byte 0x41 followed by the
            // letter B.
            case 'x': {
                int hi = pos_ < text_.size() ? HexDigit(text_[pos_]) : -1;
                int lo = pos_ + 1 < text_.size() ? HexDigit(text_[pos_ + 1]) : -1;
                if (hi < 0 || lo < 0) {
                    Error(tok_.line, "\\x needs two hex digits");
                    tok_.kind = Tok::End;
                    return;
                }
                pos_ += 2;
                // The text gathered so far is closed as a run to convert before the byte gets a
                // raw run of its own. So a\xA5b gives three segments: a, the raw byte 0xA5, and b.
                flush(false);
                run += static_cast<char>(hi * 16 + lo);
                flush(true);
                break;
            }
            default:
                Error(tok_.line, std::string("unknown escape \\") + e);
                tok_.kind = Tok::End;
                return;
            }
        }
        flush(false);
    }

    // Takes everything up to the closing apostrophe, without escapes. The length and the
    // characters are checked later, in TypeCode.
    void LexTypeCode() {
        tok_.kind = Tok::TypeCode;
        ++pos_;
        while (pos_ < text_.size() && text_[pos_] != '\'' && text_[pos_] != '\n')
            tok_.text += text_[pos_++];
        if (pos_ >= text_.size() || text_[pos_] != '\'') {
            Error(tok_.line, "unterminated type code");
            tok_.kind = Tok::End;
            return;
        }
        ++pos_;
    }

    // Values.
    bool Number(const Token& t, long long lo, long long hi, long long& value) {
        // A type code serves as a number through its four bytes: 'ABCD' is 0x41424344. The range
        // check below still applies, so it fits a long but not a word or a byte.
        if (t.kind == Tok::TypeCode) {
            uint32_t code;
            if (!TypeCode(t, code)) return false;
            value = code;
        } else if (t.kind == Tok::Word) {
            const std::string& s = t.text;
            size_t i = 0;
            bool neg = false;
            // The sign comes before the base prefix: -0x10 sets neg, then base 16, and gives -16.
            if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
            int base = 10;
            if (s.size() > i + 1 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
                base = 16;
                i += 2;
            }
            if (i >= s.size()) {
                Error(t.line, "expected a number, found \"" + s + "\"");
                return false;
            }
            long long v = 0;
            for (; i < s.size(); ++i) {
                int d = HexDigit(s[i]);
                if (d < 0 || d >= base) {
                    Error(t.line, "expected a number, found \"" + s + "\"");
                    return false;
                }
                v = v * base + d;
                // Beyond 2^40 the value already lies outside the ranges the callers pass, so the
                // check below refuses it; stopping here keeps a long row of digits from
                // overflowing v.
                if (v > (1LL << 40)) break;
            }
            value = neg ? -v : v;
        } else {
            Error(t.line, "expected a number");
            return false;
        }
        if (value < lo || value > hi) {
            Error(t.line, "number " + t.text + " out of range");
            return false;
        }
        return true;
    }

    bool TypeCode(const Token& t, uint32_t& code) {
        if (t.kind != Tok::TypeCode || t.text.size() != 4) {
            Error(t.line, "a type code has four characters");
            return false;
        }
        for (char c : t.text) {
            // Bytes of 0x80 and above are refused whether char is signed or not: they are then
            // either negative or above 0x7E.
            if (c < 0x20 || c > 0x7E) {
                Error(t.line, "a type code is printable ASCII");
                return false;
            }
        }
        code = LoadU32BE(t.text.data());
        return true;
    }

    // Converts run by run and copies raw runs as they are. After a failure out may hold the runs
    // before the bad one, so callers must drop it.
    bool MacText(const Token& t, std::string& out) {
        out.clear();
        for (const auto& [raw, bytes] : t.segments) {
            if (raw) {
                out += bytes;
                continue;
            }
            std::string mac;
            if (!ToMacRoman(bytes, mac)) {
                Error(t.line, "text has a character that Mac Roman lacks (or is not UTF-8)");
                return false;
            }
            out += mac;
        }
        return true;
    }

    // The limit counts Mac Roman bytes, not those of the source: an accented letter that takes two
    // bytes in UTF-8 counts as one here.
    bool ShortText(const Token& t, std::string& out) {
        if (!MacText(t, out)) return false;
        if (out.size() > 255) {
            Error(t.line, "a length-byte string holds at most 255 bytes");
            return false;
        }
        return true;
    }

    bool Expect(Tok kind, const char* what) {
        if (tok_.kind == kind) return true;
        Error(tok_.line, std::string("expected ") + what);
        return false;
    }

    // Appends the whole file to data. The name's bytes are used as written, without conversion to
    // Mac Roman. A relative name is tried in the include directories in their order and then
    // beside the source, so an include directory wins when both have the file.
    bool ReadBinary(const Token& t, std::vector<uint8_t>& data) {
        std::string name;
        for (const auto& segment : t.segments)
            name += segment.second;
        std::vector<std::string> tries;
        if (!name.empty() && name[0] == '/') {
            tries.push_back(name);
        } else {
            for (const std::string& dir : includeDirs_)
                tries.push_back(dir + "/" + name);
            tries.push_back(baseDir_.empty() ? name : baseDir_ + "/" + name);
        }
        for (const std::string& path : tries) {
            std::ifstream in(path, std::ios::binary);
            if (!in) continue;
            data.insert(data.end(), std::istreambuf_iterator<char>(in),
                        std::istreambuf_iterator<char>());
            if (in.bad()) break;
            return true;
        }
        Error(t.line, "cannot read file \"" + name + "\"");
        return false;
    }

    // Appends one field's bytes to data and leaves tok_ just after the field. On failure data may
    // hold part of the field; ParseResource then abandons the whole resource.
    bool ParseField(std::vector<uint8_t>& data) {
        // A copy, because Next overwrites tok_ while the field's name and line are still needed.
        const Token field = tok_;
        if (field.kind != Tok::Word) {
            Error(field.line, "expected a field");
            return false;
        }
        const std::string& w = field.text;
        Next();
        long long v;
        std::string s;
        if (w == "byte" || w == "word" || w == "long") {
            const int bytes = w == "byte" ? 1 : w == "word" ? 2 : 4;
            // The range spans both the signed and the unsigned reading: a word takes -32768 to
            // 65535, and -1 and 65535 both store FF FF.
            const long long lo = -(1LL << (8 * bytes - 1)), hi = (1LL << (8 * bytes)) - 1;
            if (!Number(tok_, lo, hi, v)) return false;
            if (bytes == 1)
                data.push_back(static_cast<uint8_t>(v));
            else if (bytes == 2)
                Append16BE(data, static_cast<uint16_t>(v));
            else
                Append32BE(data, static_cast<uint32_t>(v));
            Next();
        } else if (w == "pstring") {
            if (!Expect(Tok::String, "a string") || !ShortText(tok_, s)) return false;
            data.push_back(static_cast<uint8_t>(s.size()));
            data.insert(data.end(), s.begin(), s.end());
            Next();
        } else if (w == "strings") {
            if (!Expect(Tok::Open, "'{'")) return false;
            Next();
            // The count stands before the strings but is known only after the last one, so the
            // items are gathered aside. The list { "ab" "c" } becomes 00 02, 02 61 62, 01 63.
            std::vector<uint8_t> items;
            long long count = 0;
            while (tok_.kind == Tok::String) {
                if (!ShortText(tok_, s)) return false;
                items.push_back(static_cast<uint8_t>(s.size()));
                items.insert(items.end(), s.begin(), s.end());
                if (++count > 0x7FFF) {
                    Error(tok_.line, "a string list holds at most 32767 strings");
                    return false;
                }
                Next();
            }
            if (!Expect(Tok::Close, "a string or '}'")) return false;
            Append16BE(data, static_cast<uint16_t>(count));
            data.insert(data.end(), items.begin(), items.end());
            Next();
        } else if (w == "hex") {
            if (!Expect(Tok::String, "a string of hex digits")) return false;
            std::string digits;
            for (const auto& segment : tok_.segments)
                digits += segment.second;
            // Holds the high digit until its partner comes, or -1 when none waits. Spaces may fall
            // anywhere, even inside a pair: "4 E71" gives 4E 71.
            int pending = -1;
            for (char c : digits) {
                if (IsSpace(c)) continue;
                int d = HexDigit(c);
                if (d < 0) {
                    Error(tok_.line, std::string("not a hex digit: '") + c + "'");
                    return false;
                }
                if (pending < 0) {
                    pending = d;
                } else {
                    data.push_back(static_cast<uint8_t>(pending * 16 + d));
                    pending = -1;
                }
            }
            if (pending >= 0) {
                Error(tok_.line, "odd number of hex digits");
                return false;
            }
            Next();
        } else if (w == "file") {
            if (!Expect(Tok::String, "a file name") || !ReadBinary(tok_, data)) return false;
            Next();
        } else {
            Error(field.line, "unknown field \"" + w + "\"");
            return false;
        }
        return true;
    }

    // Reads the type, the id, an optional name, attribute words and the braced fields, in this
    // fixed order. The resource is built in a local and joins out_ only at the end, so an early
    // return adds nothing.
    void ParseResource() {
        if (tok_.kind != Tok::Word || tok_.text != "resource") {
            Error(tok_.line, "expected \"resource\"");
            return;
        }
        // Kept for the errors found at the end of the resource, which should point to where it
        // began.
        const int line = tok_.line;
        Next();
        Compiler::Resource r;
        long long v;
        if (tok_.kind == Tok::TypeCode) {
            if (!TypeCode(tok_, r.type)) return;
        } else if (!Number(tok_, 0, 0xFFFFFFFFLL, v)) {
            return;
        } else {
            // The numeric form also reaches types whose bytes are not printable ASCII, which a
            // quoted code cannot spell.
            r.type = static_cast<uint32_t>(v);
        }
        Next();
        if (!Number(tok_, -32768, 32767, v)) return;
        r.id = static_cast<int16_t>(v);
        Next();
        if (tok_.kind == Tok::String) {
            if (!ShortText(tok_, r.name)) return;
            // Set even for an empty name, so that a resource named "" stays distinct from one
            // without a name.
            r.hasName = true;
            Next();
        }
        while (tok_.kind == Tok::Word) {
            bool known = false;
            for (const Attr& a : kAttrs) {
                if (tok_.text != a.word) continue;
                r.attrs |= a.bit;
                known = true;
            }
            if (!known) {
                Error(tok_.line, "unknown attribute \"" + tok_.text + "\"");
                return;
            }
            Next();
        }
        if (!Expect(Tok::Open, "'{'")) return;
        Next();
        while (tok_.kind != Tok::Close) {
            if (tok_.kind == Tok::End) {
                Error(line, "resource not closed with '}'");
                return;
            }
            if (!ParseField(r.data)) return;
        }
        Next();
        // out_ began as a copy of the resources of earlier sources, so this also finds a duplicate
        // defined in another source.
        for (const Compiler::Resource& o : out_) {
            if (o.type == r.type && o.id == r.id) {
                Error(line, "resource " + std::to_string(r.id) + " of this type defined twice");
                return;
            }
        }
        out_.push_back(std::move(r));
    }

    const std::string& text_;
    const std::string& file_;
    const std::string& baseDir_;
    const std::vector<std::string>& includeDirs_;
    std::vector<Compiler::Resource>& out_;
    std::vector<std::string>& errors_;
    size_t pos_ = 0;
    int line_ = 1;
    Token tok_;
};

} // namespace

Compiler::Compiler(std::vector<std::string> includeDirs) : includeDirs_(std::move(includeDirs)) {}

// The part of the path before its last slash becomes the base for the source's file fields:
// forms/a.txt looks for them in forms, and a path without a slash in the working directory.
bool Compiler::AddSourceFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors_.push_back(path + ": cannot read");
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    size_t slash = path.rfind('/');
    return AddSourceText(ss.str(), path, slash == std::string::npos ? "" : path.substr(0, slash));
}

bool Compiler::AddSourceText(const std::string& text, const std::string& fileName,
                             const std::string& baseDir) {
    // The parser works on this copy, so a source that fails halfway does not leave its first
    // resources in resources_.
    std::vector<Resource> added = resources_;
    Parser p(text, fileName, baseDir, includeDirs_, added, errors_);
    if (!p.Run()) return false;
    resources_ = std::move(added);
    return true;
}

// Types come out in the order of their first appearance, and the resources of a type in the order
// they were added. The collected list is only read, so it stays as it was.
bool Compiler::Write(std::vector<uint8_t>& out) {
    std::vector<kzplat::resfmt::OutType> types;
    for (const Resource& r : resources_) {
        // Looked up anew for each resource: adding a type can move the vector's elements, which
        // would leave a pointer kept from an earlier round dangling.
        kzplat::resfmt::OutType* t = nullptr;
        for (auto& x : types)
            if (x.type == r.type) t = &x;
        if (!t) {
            types.push_back({r.type, {}});
            t = &types.back();
        }
        t->res.push_back({r.id, r.hasName, r.name, r.attrs, r.data});
    }
    if (kzplat::resfmt::WriteFork(types, 0, out) != noErr) {
        errors_.push_back("the resources exceed what one resource file can hold");
        return false;
    }
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                         std::string& error) {
    // In the target's own directory, so that the rename stays within one file system; the process
    // id keeps two processes writing the same target from sharing a temporary file.
    const std::string tmp = path + ".tmp" + std::to_string(::getpid());
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        error = path + ": cannot write";
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose writes out what is still buffered, so its result counts too. It stands first in the
    // condition so that the file is closed even after a failed write, and before the rename so
    // that only a complete file takes the target's place.
    ok = std::fclose(f) == 0 && ok;
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        std::remove(tmp.c_str());
        error = path + ": cannot write";
    }
    return ok;
}

} // namespace kzrescomp
