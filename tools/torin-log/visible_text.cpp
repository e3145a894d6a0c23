/*
 * Rewrites text so that a terminal shows control bytes instead of obeying them. One pass decides
 * ASCII by the single byte; from 0x80 up, the sequence is measured first and then copied whole or
 * escaped. Each branch moves the index forward by at least one.
 */
#include "visible_text.h"

namespace torin_log_tool {

namespace {

// Always two digits: byte 0x1B splits into 1 and 11 and gives "\x1b".
void AppendEscape(std::string* out, unsigned char byte) {
    static const char kDigits[] = "0123456789abcdef";
    *out += "\\x";
    *out += kDigits[byte >> 4];
    *out += kDigits[byte & 15];
}

// The length of the valid UTF-8 sequence at `i` (overlong forms, surrogates
// and values past U+10FFFF are none), or 0.
size_t SequenceLength(const std::string& text, size_t i) {
    auto at = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = at(0);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    // Leads 0xC0 and 0xC1 are left out because they could only encode ASCII in overlong form.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After 0xE0 a second byte below 0xA0 would encode less than U+0800, and after 0xED one
        // above 0x9F a surrogate.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The length test must come first: it keeps at() inside the text when a sequence is cut off.
    if (text.size() - i < length || at(1) < low || at(1) > high) return 0;
    for (size_t k = 2; k < length; ++k) {
        if ((at(k) & 0xC0) != 0x80) return 0;
    }
    return length;
}

}  // namespace

std::string VisibleText(const std::string& text, LineFeeds line_feeds) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            out += line_feeds == LineFeeds::kKept ? "\n" : "\\n";
            ++i;
        } else if (byte == '\r') {
            out += "\\r";
            ++i;
        } else if (byte == '\t' || (byte >= 0x20 && byte < 0x7F)) {
            out += static_cast<char>(byte);
            ++i;
        } else if (byte < 0x80) {
            AppendEscape(&out, byte);
            ++i;
        } else if (size_t length = SequenceLength(text, i);
                   length == 0 ||
                   (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)) {
            // No UTF-8, or a C1 control (U+0080 to U+009F: CSI among them):
            // its bytes as escapes.
            const size_t shown = length == 0 ? 1 : length;
            // An invalid lead costs one byte, so the next is judged afresh: 0xC3 followed by "A"
            // gives "\xc3A".
            for (size_t k = 0; k < shown; ++k)
                AppendEscape(&out, static_cast<unsigned char>(text[i + k]));
            i += shown;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

}  // namespace torin_log_tool
