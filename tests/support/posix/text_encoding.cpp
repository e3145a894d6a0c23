// Utf8ToGbk on iconv.
#include "support/text_encoding.h"

#include <iconv.h>

#include <vector>

namespace torin_test {

std::optional<std::string> Utf8ToGbk(const std::string& utf8) {
    iconv_t to_gbk = iconv_open("GBK", "UTF-8");
    if (to_gbk == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // iconv takes a pointer to mutable input, hence the copy.
    std::vector<char> input(utf8.begin(), utf8.end());
    std::vector<char> output(utf8.size() + 4);  // GBK is never longer than UTF-8
    char* in = input.data();
    char* out = output.data();
    size_t in_left = input.size(), out_left = output.size();
    size_t converted = iconv(to_gbk, &in, &in_left, &out, &out_left);
    iconv_close(to_gbk);
    // A conversion that iconv rejects gives nullopt, just like a missing GBK converter; partial
    // output is dropped.
    if (converted == static_cast<size_t>(-1)) return std::nullopt;
    // iconv has moved `out` past the last byte written, so the unused tail is left off.
    return std::string(output.data(), out);
}

}  // namespace torin_test
