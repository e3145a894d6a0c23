// ForTerminal on iconv.
#include <iconv.h>

#include <vector>

#include "terminal_text.h"

namespace torin_host {

namespace {

// Checks each lead byte and the continuation bytes it announces. For example, 0xE4 masked with
// 0xF0 gives 0xE0, so two bytes of the form 10xxxxxx must follow.
bool IsUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        size_t follow = 0;
        if ((byte & 0xE0) == 0xC0) {
            follow = 1;
        } else if ((byte & 0xF0) == 0xE0) {
            follow = 2;
        } else if ((byte & 0xF8) == 0xF0) {
            follow = 3;
        } else if (byte >= 0x80) {
            return false;
        }
        // The remaining size counts the lead byte too, so equality already means a sequence cut
        // off at the end.
        if (text.size() - i <= follow) return false;
        for (size_t k = 1; k <= follow; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += follow + 1;
    }
    return true;
}

}  // namespace

std::string ForTerminal(const std::string& text) {
    if (IsUtf8(text)) return text;
    iconv_t converter = iconv_open("UTF-8", "GBK");
    if (converter == reinterpret_cast<iconv_t>(-1)) return text;
    std::vector<char> input(text.begin(), text.end());
    // A two-byte GBK character usually becomes three UTF-8 bytes, which fits in the four reserved
    // for it.
    std::vector<char> output(text.size() * 2 + 4);
    char* in = input.data();
    char* out = output.data();
    size_t in_left = input.size(), out_left = output.size();
    size_t converted = iconv(converter, &in, &in_left, &out, &out_left);
    iconv_close(converter);
    if (converted == static_cast<size_t>(-1)) return text;
    // iconv lowers out_left by what it wrote, so the difference is the converted length.
    return std::string(output.data(), output.size() - out_left);
}

}  // namespace torin_host
