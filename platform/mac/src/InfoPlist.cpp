// A small reader, enough for the identity keys of a bundle. Entities are limited to the five
// predefined ones and character references, so no document can expand or fetch anything.
#include "InfoPlist.h"

#include "UnicodeText.h"

#include <cstdlib>

namespace kzplat::bundles {

namespace {

// Fails on an unknown entity or an ampersand with no semicolon after it; out may then hold the
// part decoded so far.
bool DecodeText(const std::string& raw, std::string& out) {
    out.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            out += raw[i];
            continue;
        }
        const size_t end = raw.find(';', i);
        if (end == std::string::npos) return false;
        const std::string name = raw.substr(i + 1, end - i - 1);
        if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "amp")
            out += '&';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name.size() > 1 && name[0] == '#') {
            // Only a lower-case x marks hexadecimal: &#x41; and &#65; both give 'A'.
            const bool hex = name[1] == 'x';
            char* stop = nullptr;
            const unsigned long cp =
                std::strtoul(name.c_str() + (hex ? 2 : 1), &stop, hex ? 16 : 10);
            // Rejects stray characters after the digits, and also a reference with no digits,
            // which parses as 0.
            if (*stop || cp == 0 || cp > 0x10FFFF) return false;
            // UTF-8, as the rest of the text.
            kzplat::unicode::AppendUtf8(static_cast<uint32_t>(cp), out);
        } else {
            return false;
        }
        // Leaves i on the semicolon, which the loop's own step then passes.
        i = end;
    }
    return true;
}

struct Tag {
    std::string name; // without '/'
    bool closing = false;
    bool empty = false; // <name/>
};

// Reads the next tag from pos, skipping declarations, comments and text; false at the end.
bool NextTag(const std::string& xml, size_t& pos, Tag& tag, size_t& textStart) {
    while (true) {
        const size_t open = xml.find('<', pos);
        if (open == std::string::npos) return false;
        // Comments are tested before other tags because they may contain '>' and end only at
        // "-->".
        if (xml.compare(open, 4, "<!--") == 0) {
            const size_t end = xml.find("-->", open + 4);
            if (end == std::string::npos) return false;
            pos = end + 3;
            continue;
        }
        const size_t close = xml.find('>', open);
        if (close == std::string::npos) return false;
        if (xml[open + 1] == '?' || xml[open + 1] == '!') {
            pos = close + 1;
            continue;
        }
        std::string body = xml.substr(open + 1, close - open - 1);
        tag = Tag{};
        if (!body.empty() && body[0] == '/') {
            tag.closing = true;
            body.erase(0, 1);
        }
        if (!body.empty() && body.back() == '/') {
            tag.empty = true;
            body.pop_back();
        }
        // Drops attributes: plist version="1.0" becomes plist. With no space in the body,
        // find_first_of gives npos and the whole body is kept.
        const size_t space = body.find_first_of(" \t\r\n");
        tag.name = body.substr(0, space);
        pos = close + 1;
        textStart = pos;
        return true;
    }
}

// The text up to the closing tag of name, which must follow directly.
bool ReadElementText(const std::string& xml, size_t& pos, const std::string& name,
                     std::string& text) {
    const std::string closing = "</" + name + ">";
    const size_t end = xml.find(closing, pos);
    if (end == std::string::npos) return false;
    const std::string raw = xml.substr(pos, end - pos);
    // An element inside the text, or a comment, makes the document fail.
    if (raw.find('<') != std::string::npos) return false;
    // The closing tag is consumed here, so the caller's loop normally meets only those of
    // containers.
    pos = end + closing.size();
    return DecodeText(raw, text);
}

} // namespace

// Works in two steps: find the plist and its dictionary, then walk the dictionary while counting
// nesting. When it returns false, out may hold the entries read up to that point.
bool ReadInfoPlistStrings(const std::string& xml, std::map<std::string, std::string>& out) {
    out.clear();
    size_t pos = 0, text = 0;
    Tag tag;
    bool sawPlist = false;
    while (NextTag(xml, pos, tag, text)) {
        if (!tag.closing && tag.name == "plist") {
            sawPlist = true;
            continue;
        }
        if (!tag.closing && !tag.empty && tag.name == "dict" && sawPlist) break;
        return false; // anything else before the dictionary
    }
    // Catches a text that ran out before the dictionary, since NextTag leaves tag as it was when
    // it fails.
    if (!sawPlist || tag.name != "dict") return false;

    int depth = 1; // inside the top dictionary
    std::string pendingKey;
    bool haveKey = false;
    while (depth > 0 && NextTag(xml, pos, tag, text)) {
        if (tag.closing) {
            if (tag.name == "dict" || tag.name == "array") --depth;
            continue;
        }
        // An empty element takes up the pending key. An empty dict or array also ends here and so
        // leaves depth alone, as no closing tag will follow it.
        if (tag.empty) {
            if (depth == 1 && haveKey && tag.name == "string") out[pendingKey] = "";
            haveKey = false;
            continue;
        }
        if (tag.name == "dict" || tag.name == "array") {
            ++depth;
            haveKey = false;
            continue;
        }
        std::string value;
        // Leaf elements are read at every depth, so nested keys and values are passed over in step
        // but not stored.
        if (!ReadElementText(xml, pos, tag.name, value)) return false;
        if (depth != 1) continue;
        if (tag.name == "key") {
            pendingKey = value;
            haveKey = true;
        } else {
            // A value of another type uses up its key without an entry. If a key comes twice, the
            // later string wins.
            if (haveKey && tag.name == "string") out[pendingKey] = value;
            haveKey = false;
        }
    }
    // A depth above 0 means the text ended inside the dictionary.
    return depth == 0;
}

} // namespace kzplat::bundles
