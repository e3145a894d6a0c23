// Texts made safe for a terminal: what a logged text holds must not move the
// cursor, clear the screen or forge a line. Control bytes are shown as
// escapes, as less and journalctl show them.
#ifndef TORIN_LOG_TOOL_VISIBLE_TEXT_H
#define TORIN_LOG_TOOL_VISIBLE_TEXT_H

#include <string>

namespace torin_log_tool {

enum class LineFeeds { kKept, kShown };

// `text` with every control byte (C0 but the tab, DEL, and the C1 controls
// U+0080 to U+009F) and every byte that is no part of valid UTF-8 written
// as an escape: "\r" for a carriage return, "\xNN" for the others. Line feeds
// are kept or shown as "\n"; the tab and valid UTF-8 stay as they are.
std::string VisibleText(const std::string& text, LineFeeds line_feeds = LineFeeds::kKept);

}  // namespace torin_log_tool

#endif
