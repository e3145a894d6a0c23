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

#ifdef _WIN32
// `utf8` in the process's ANSI code page, characters it lacks as its default
// character: how the Windows stand-ins hand texts out.
std::string Utf8ToAnsi(const std::string& utf8);
#endif

}  // namespace torin_test

#endif
