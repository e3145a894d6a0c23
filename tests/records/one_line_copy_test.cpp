// The one-pass copy of a one-line text: every length around the steps of
// its word and block copies, a line break at every place, and nothing read
// or written outside the text.
#include "records/one_line_copy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace torin_log {
namespace {

std::string Expected(std::string text) {
    for (char& byte : text) {
        if (byte == '\n' || byte == '\r') byte = ' ';
    }
    return text;
}

// A copy into a buffer with guard bytes on both sides, from a text that
// has exactly its bytes (so that a sanitizer sees any read past them).
std::string Copied(const std::string& text) {
    std::vector<char> source(text.begin(), text.end());
    std::vector<char> out(text.size() + 32, '#');
    CopyOneLine(out.data() + 16, source.data(), source.size());
    EXPECT_EQ(std::string(out.data(), 16), std::string(16, '#'));
    EXPECT_EQ(std::string(out.data() + 16 + text.size(), 16), std::string(16, '#'));
    return std::string(out.data() + 16, text.size());
}

TEST(OneLineCopy, LineBreaksBecomeSpacesAtEveryPlaceOfEveryLength) {
    for (size_t length = 0; length <= 50; ++length) {
        std::string text;
        for (size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
        EXPECT_EQ(Copied(text), text) << length;
        for (size_t at = 0; at < length; ++at) {
            for (const char line_break : {'\n', '\r'}) {
                std::string broken = text;
                broken[at] = line_break;
                EXPECT_EQ(Copied(broken), Expected(broken)) << length << " at " << at;
            }
        }
        // Bytes next to the breaks' values, and every break at once.
        EXPECT_EQ(Copied(std::string(length, '\x0b')), std::string(length, '\x0b'));
        EXPECT_EQ(Copied(std::string(length, '\x8d')), std::string(length, '\x8d'));
        EXPECT_EQ(Copied(std::string(length, '\n')), std::string(length, ' '));
    }
}

}  // namespace
}  // namespace torin_log
