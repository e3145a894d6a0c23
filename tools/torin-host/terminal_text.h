// Texts of the host's code page made readable on the terminal.
//
// The framework's texts are bytes of its code page, GBK (the service's
// "GetBizLogs" answer is such a text). The terminal expects UTF-8.
#ifndef TORIN_HOST_TERMINAL_TEXT_H
#define TORIN_HOST_TERMINAL_TEXT_H

#include <string>

namespace torin_host {

// `text` unchanged when it is valid UTF-8 (plain ASCII included); otherwise
// its GBK bytes converted to UTF-8, or unchanged when they cannot be.
std::string ForTerminal(const std::string& text);

}  // namespace torin_host

#endif
