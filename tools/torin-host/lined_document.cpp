/*
 * Parses an XML text with pugixml and turns the byte offsets of its nodes into line numbers by
 * counting line breaks in a kept copy of the text. Load reads a file and hands its content to
 * Parse, which must succeed before LineOf is asked about a node of this document. Failures leave
 * their reason and line in error_ and error_line_.
 */
#include "lined_document.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace torin_host {

bool LinedDocument::Parse(std::string text) {
    text_ = std::move(text);
    // Parsed from a copy, so that the offsets pugixml reports are those of
    // the text as written.
    const pugi::xml_parse_result result =
        document_.load_buffer(text_.data(), text_.size(), pugi::parse_default);
    if (!result) {
        error_ = std::string("not a well-formed XML document: ") + result.description();
        // The offset is signed, so a negative one is raised to 0 before the cast, which would
        // otherwise make it huge.
        error_line_ = LineAt(static_cast<size_t>(std::max<ptrdiff_t>(result.offset, 0)));
        return false;
    }
    if (!root()) {
        error_ = "not a well-formed XML document: no root element";
        error_line_ = 1;
        return false;
    }
    return true;
}

bool LinedDocument::Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        error_ = "cannot be read";
        error_line_ = 0;
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        error_ = "cannot be read";
        return false;
    }
    return Parse(std::move(text));
}

int LinedDocument::LineAt(size_t offset) const {
    offset = std::min(offset, text_.size());
    return 1 + static_cast<int>(
                   std::count(text_.begin(), text_.begin() + static_cast<ptrdiff_t>(offset), '\n'));
}

int LinedDocument::LineOf(const pugi::xml_node& node) const {
    const ptrdiff_t offset = node.offset_debug();
    return offset < 0 ? 0 : LineAt(static_cast<size_t>(offset));
}

int LinedDocument::LineOf(const pugi::xml_node& node, const char* attribute) const {
    const ptrdiff_t start = node.offset_debug();
    if (start < 0) return 0;
    // The start tag runs to the first '>' outside quotes.
    const size_t begin = static_cast<size_t>(start);
    // A '>' inside a quoted value does not end the tag, so quotes are tracked here.
    size_t end = begin;
    char quote = '\0';
    for (; end < text_.size(); ++end) {
        const char c = text_[end];
        if (quote != '\0') {
            if (c == quote) quote = '\0';
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            break;
        }
    }
    // The attribute's name outside quotes, followed by blanks and '='.
    const size_t length = std::strlen(attribute);
    quote = '\0';
    for (size_t at = begin; at < end; ++at) {
        const char c = text_[at];
        if (quote != '\0') {
            if (c == quote) quote = '\0';
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        // The blank before the name keeps "id" from matching inside "sid"; the '=' required after
        // it keeps "f" from matching the start of "fid".
        const bool boundary = at > begin && std::strchr(" \t\r\n", text_[at - 1]) != nullptr;
        if (!boundary || text_.compare(at, length, attribute) != 0) continue;
        size_t after = at + length;
        while (after < end && std::strchr(" \t\r\n", text_[after]) != nullptr) ++after;
        if (after < end && text_[after] == '=') return LineAt(at);
    }
    return LineAt(begin);
}

}  // namespace torin_host
