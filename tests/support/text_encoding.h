// Converting test texts into the framework's code page, GBK, with the
// system's own converter (iconv, or the Windows code page tables).
#ifndef TORIN_TESTS_SUPPORT_TEXT_ENCODING_H
#define TORIN_TESTS_SUPPORT_TEXT_ENCODING_H

#include <optional>
#include <string>

namespace torin_test {

// `utf8` in GBK; nullopt when the system has no GBK converter or the text
// does not convert.
std::optional<std::string> Utf8ToGbk(const std::string& utf8);

}  // namespace torin_test

#endif
