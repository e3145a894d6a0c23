/*
 * Works out how a document's bytes have to be decoded before a parser sees them, and reads files
 * into memory. DetectEncoding looks for a byte-order mark first, then views the rest through
 * AsciiView, so that one declaration scanner serves 8-bit and UTF-16 input alike, and finally
 * checks the declared name against the list that suits the bytes. Nothing is converted or copied:
 * the result points into the caller's buffer, which has to outlive it.
 */
#include "document_encoding.h"

#include <cstdio>
#include <cstring>

namespace torin_config {

namespace {

// The declaration is read from its ASCII characters; in UTF-16 every
// character is two bytes, the ASCII byte first or second.
class AsciiView {
  public:
    // The division drops an odd trailing byte: 7 bytes at width 2 give 3 characters, so an index
    // below size() stays inside the buffer.
    AsciiView(const char* bytes, size_t length, size_t width, size_t ascii_at)
        : bytes_(bytes), count_(length / width), width_(width), ascii_at_(ascii_at) {}
    size_t size() const { return count_; }
    // The character at `index` in lower case, or 0 when it is not ASCII.
    char operator[](size_t index) const {
        const char* at = bytes_ + index * width_;
        for (size_t i = 0; i < width_; ++i) {
            // A non-zero companion byte puts the unit beyond ASCII: U+013C is 3C 01 in
            // little-endian order and gives 0, not '<'.
            if (i != ascii_at_ && at[i] != '\0') return 0;
        }
        const unsigned char c = static_cast<unsigned char>(at[ascii_at_]);
        if (c >= 0x80) return 0;
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }

  private:
    const char* bytes_;
    size_t count_;
    size_t width_;
    size_t ascii_at_;
};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// `word` has to be in lower case, because the view lowers the characters it returns.
bool StartsWith(const AsciiView& view, size_t at, const char* word) {
    for (size_t i = 0; word[i] != '\0'; ++i) {
        if (at + i >= view.size() || view[at + i] != word[i]) return false;
    }
    return true;
}

// The encoding named by the XML declaration at the start, in lower case;
// "" when there is no declaration or it names none.
std::string DeclaredEncoding(const AsciiView& view) {
    if (!StartsWith(view, 0, "<?xml") || view.size() < 6 || !IsSpace(view[5])) return "";
    // Ends on the '?' of "?>", or on the last character when there is no terminator, which keeps
    // the scan below bounded.
    size_t end = 5;
    while (end + 1 < view.size() && !(view[end] == '?' && view[end + 1] == '>')) ++end;
    for (size_t at = 5; at < end; ++at) {
        // The space required in front keeps a longer name that merely ends in "encoding" from
        // matching.
        if (!IsSpace(view[at - 1]) || !StartsWith(view, at, "encoding")) continue;
        size_t next = at + 8;
        while (next < end && IsSpace(view[next])) ++next;
        if (next >= end || view[next] != '=') continue;
        ++next;
        while (next < end && IsSpace(view[next])) ++next;
        if (next >= end || (view[next] != '"' && view[next] != '\'')) return "";
        const char quote = view[next++];
        std::string name;
        while (next < end && view[next] != quote && view[next] != 0) name += view[next++];
        return next < end && view[next] == quote ? name : "";
    }
    return "";
}

bool IsOneOf(const std::string& name, const char* const* names) {
    for (; *names != nullptr; ++names) {
        if (name == *names) return true;
    }
    return false;
}

// IsOneOf stops at the nullptr, so each list needs one; entries are in lower case to match what
// DeclaredEncoding returns.
constexpr const char* kUtf8Names[] = {"", "utf-8", "utf8", nullptr};
constexpr const char* kUtf16LittleEndianNames[] = {"", "utf-16", "utf-16le", nullptr};
constexpr const char* kUtf16BigEndianNames[] = {"", "utf-16", "utf-16be", nullptr};
constexpr const char* kGbkNames[] = {"gbk", "gb2312", "cp936", nullptr};

}  // namespace

DocumentBytes DetectEncoding(const char* bytes, size_t length) {
    const DocumentBytes refused{DocumentEncoding::kRefused, bytes, length};
    auto has_mark = [&](const char* mark, size_t mark_length) {
        return length >= mark_length && std::memcmp(bytes, mark, mark_length) == 0;
    };
    if (has_mark("\xFF\xFE", 2) || has_mark("\xFE\xFF", 2)) {
        const bool little = bytes[0] == '\xFF';
        const DocumentBytes document{
            little ? DocumentEncoding::kUtf16LittleEndian : DocumentEncoding::kUtf16BigEndian,
            bytes + 2, length - 2};
        // After FF FE, '<' is 3C 00 with its ASCII byte at 0; after FE FF it is 00 3C, with the
        // ASCII byte at 1.
        const std::string declared =
            DeclaredEncoding(AsciiView(document.text, document.length, 2, little ? 0 : 1));
        const bool fits =
            IsOneOf(declared, little ? kUtf16LittleEndianNames : kUtf16BigEndianNames);
        return fits ? document : refused;
    }
    const bool marked = has_mark("\xEF\xBB\xBF", 3);
    const DocumentBytes text{DocumentEncoding::kUtf8, bytes + (marked ? 3 : 0),
                             length - (marked ? 3 : 0)};
    if (std::memchr(text.text, '\0', text.length) != nullptr) return refused;
    const std::string declared = DeclaredEncoding(AsciiView(text.text, text.length, 1, 0));
    if (IsOneOf(declared, kUtf8Names)) return text;
    // A UTF-8 mark together with a GBK name is a contradiction and falls through to the refusal.
    if (!marked && IsOneOf(declared, kGbkNames)) {
        return DocumentBytes{DocumentEncoding::kGbk, text.text, text.length};
    }
    return refused;
}

bool ReadDocumentFile(const char* path, std::string* bytes) {
    bytes->clear();
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    char block[16384];
    size_t read;
    while ((read = std::fread(block, 1, sizeof(block), file)) > 0) bytes->append(block, read);
    // fread returns 0 at the end of the file and on an error alike, so ferror has to tell them
    // apart. After a failed read `bytes` may still hold the part that was read.
    const bool complete = std::ferror(file) == 0;
    std::fclose(file);
    return complete;
}

}  // namespace torin_config
