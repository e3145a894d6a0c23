// Utf8ToGbk through UTF-16 with the system's code page tables.
#include "support/text_encoding.h"

#include <windows.h>

namespace torin_test {

// Each conversion runs twice, first without a buffer to learn the length, then into a string of
// that size. For example, 中 goes from three UTF-8 bytes to one UTF-16 unit and then to two GBK
// bytes. Malformed UTF-8 already fails in the first measuring call.
std::optional<std::string> Utf8ToGbk(const std::string& utf8) {
    constexpr UINT kGbk = 936;
    // Answered here because the system call fails on a length of 0, which would look like a failed
    // conversion.
    if (utf8.empty()) return std::string();
    int size = static_cast<int>(utf8.size());
    int wide_length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (wide_length <= 0) return std::nullopt;
    std::wstring wide(static_cast<size_t>(wide_length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), wide_length);
    BOOL lossy = FALSE;
    int length =
        WideCharToMultiByte(kGbk, 0, wide.data(), wide_length, nullptr, 0, nullptr, &lossy);
    // `lossy` is set when a character had to be replaced by the default one; a missing code page
    // gives length 0.
    if (length <= 0 || lossy) return std::nullopt;
    std::string gbk(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(kGbk, 0, wide.data(), wide_length, gbk.data(), length, nullptr, nullptr);
    return gbk;
}

// Takes the same two steps without the strict flag and without asking about replaced characters.
std::string Utf8ToAnsi(const std::string& utf8) {
    if (utf8.empty()) return std::string();
    const int size = static_cast<int>(utf8.size());
    const int wide_length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(wide_length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), wide_length);
    const int length =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), wide_length, ansi.data(), length, nullptr, nullptr);
    return ansi;
}

}  // namespace torin_test
