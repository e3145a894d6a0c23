// ForTerminal on the system's code page tables.
#include <windows.h>

#include <string>

#include "terminal_text.h"

namespace torin_host {

namespace {

constexpr UINT kGbk = 936;

// `text` in UTF-16, or false when it is not valid in `code_page`.
bool Widen(const std::string& text, UINT code_page, std::wstring* wide) {
    // MultiByteToWideChar fails on a zero size, so empty text is answered before the call.
    if (text.empty()) return true;
    int size = static_cast<int>(text.size());
    // The null buffer only asks for the length. MB_ERR_INVALID_CHARS makes bad input fail, which
    // is what lets this function serve as a validity test.
    int length =
        MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) return false;
    wide->resize(static_cast<size_t>(length));
    return MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), size, wide->data(),
                               length) == length;
}

}  // namespace

std::string ForTerminal(const std::string& text) {
    std::wstring wide;
    // The UTF-8 attempt is only a test; when it fails, the second call fills the buffer from GBK.
    if (Widen(text, CP_UTF8, &wide) || !Widen(text, kGbk, &wide)) return text;
    int size = static_cast<int>(wide.size());
    // With an explicit size, no terminating null is counted or written.
    int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return text;
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

}  // namespace torin_host
