/*
 * Finds the event catalogue, keeps its formats by event number and works out which C arguments a
 * printf format consumes. Load takes the "cfgfile" argument from the host configuration, turns it
 * into a path with CataloguePath and fills the map that Find searches. ReadFormatValues is
 * independent of that state and parses one format from left to right. The parser has to count each
 * argument exactly, since a missed one would shift the types of all that follow.
 */
#include "event_formats.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "service_setup.h"
#include "torin_config/documents.h"

namespace torin_host {

namespace {

// A plain comparison accepts negative char values, which std::isdigit must not be given.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// The first ';'-separated entry of `source`, ending in a separator.
std::string DirectoryPrefix(const std::string& source) {
    // Without a ';' find returns npos and the whole text is kept. "/a;/b" gives "/a/", "/a/" stays
    // as it is, and an empty text gives "/".
    std::string prefix = source.substr(0, source.find(';'));
    if (prefix.empty() || !IsSeparator(prefix.back())) prefix += '/';
    return prefix;
}

// An event number as the service reads it: strtol's base 10, saturated to
// 32 bits, 0 without digits.
int ReadEventNumber(const char* text) {
    if (text == nullptr) return 0;
    // strtol sets errno on overflow; the caller's value is put back so that this helper leaves no
    // trace.
    const int saved = errno;
    long value = std::strtol(text, nullptr, 10);
    errno = saved;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

// Collects one entry for each argument consumed: "%-5s %*d 100%%" gives a text for "%-5s", an
// integer for "*" and an integer for "%*d", while "%%" gives none. After a false return *values
// may hold the entries read so far.
bool ReadFormatValues(const std::string& format, std::vector<FormatValue>* values,
                      std::string* error) {
    values->clear();
    for (size_t at = format.find('%'); at != std::string::npos; at = format.find('%', at)) {
        const size_t start = at++;
        if (at < format.size() && format[at] == '%') {
            ++at;
            continue;
        }
        // Captures by reference, so the quoted conversion runs from its '%' to wherever `at`
        // stands at the time of the call.
        auto unsupported = [&](const char* what) {
            *error = "the conversion \"" + format.substr(start, at + 1 - start) + "\" " + what;
            return false;
        };
        // Looks ahead without moving `at`, because digits can also be a flag and a width, as in
        // "%08x"; only a '$' after them makes them an argument number.
        size_t digits = at;
        while (digits < format.size() && IsDigit(format[digits])) ++digits;
        if (digits > at && digits < format.size() && format[digits] == '$') {
            // Moves to the '$' so that the message quotes "%1$" for "%1$s".
            at = digits;
            return unsupported("numbers its argument, which eventf cannot pass");
        }
        while (at < format.size() && std::strchr("-+ #0'I", format[at]) != nullptr) ++at;
        // A '*' width or precision takes an int before the value.
        for (bool precision : {false, true}) {
            // The first pass reads the width; the second reads a precision and runs only after a
            // '.'. "%.*s" therefore takes an integer and then a text.
            if (precision) {
                if (at >= format.size() || format[at] != '.') break;
                ++at;
            }
            if (at < format.size() && format[at] == '*') {
                values->push_back({ValueKind::kInteger, "*"});
                ++at;
            }
            while (at < format.size() && IsDigit(format[at])) ++at;
        }
        const size_t length_start = at;
        while (at < format.size() && std::strchr("hlLqjzZt", format[at]) != nullptr) ++at;
        const std::string length = format.substr(length_start, at - length_start);
        if (at >= format.size()) break;  // a '%' cut off by the end takes nothing
        const char conversion = format[at];
        const std::string written = format.substr(start, at + 1 - start);
        if (std::strchr("diouxXc", conversion) != nullptr) {
            // "h" and "hh" are accepted because C promotes short and char arguments to int when
            // they are passed as variable arguments.
            if (!length.empty() && length != "h" && length != "hh") {
                return unsupported("takes a wider integer than int, which eventf cannot pass");
            }
            values->push_back({ValueKind::kInteger, written});
        } else if (conversion == 's') {
            if (!length.empty()) return unsupported("takes a wide text, which eventf cannot pass");
            values->push_back({ValueKind::kText, written});
        } else if (conversion != 'm') {  // %m prints errno and takes nothing
            return unsupported("is not one eventf can pass (it passes int and text values)");
        }
        ++at;
    }
    return true;
}

std::string CataloguePath(const char* value) {
    std::string rest = value != nullptr ? value : "";
    size_t first = 0;
    // Skips leading blanks, control characters and bytes above 127; the same characters later in
    // the name stay.
    while (first < rest.size() && (static_cast<unsigned char>(rest[first]) < 33 ||
                                   static_cast<unsigned char>(rest[first]) > 127)) {
        ++first;
    }
    rest.erase(0, first);
    if (rest.empty()) return "log.xml";
    std::string prefix;
    // With CONF="/etc/x;/y", "$CONF/sub/a.xml" becomes "/etc/x/sub/a.xml". If CONF is not set, the
    // prefix stays empty and the result is the relative "sub/a.xml".
    if (rest[0] == '$') {
        size_t name_end = 1;
        while (name_end < rest.size() && !IsSeparator(rest[name_end])) ++name_end;
        const char* variable = std::getenv(rest.substr(1, name_end - 1).c_str());
        if (variable != nullptr) prefix = DirectoryPrefix(variable);
        rest.erase(0, name_end);
    } else if (const char* home = std::getenv("TORIN_HOME")) {
        prefix = DirectoryPrefix(std::string(home) + "/bin/");
    }
    // Drops one leading separator, since a prefix that is not empty already ends in one.
    if (!rest.empty() && IsSeparator(rest[0])) rest.erase(0, 1);
    return prefix + rest;
}

bool EventFormats::Load(ConfigNode* host_root, std::string* error) {
    ConfigNode* plugin = FindSection(host_root, "plugin");
    ConfigNode* args = plugin != nullptr ? plugin->GetChild("args") : nullptr;
    // The path is stored before the file is opened, so path() can name the catalogue in a message
    // even when loading fails.
    path_ = CataloguePath(args != nullptr ? args->GetAttribute("cfgfile") : nullptr);
    ConfigNode* catalogue = torin_config::LoadFile(path_.c_str());
    if (catalogue == nullptr) {
        *error = "cannot read the event catalogue " + path_;
        return false;
    }
    for (ConfigNode* event = catalogue->GetFirstChild(); event != nullptr;
         event = event->GetNextSibling()) {
        const char* format = event->GetAttribute("format");
        // emplace leaves an existing entry alone, which is what makes the first definition count.
        // An event without a "no" attribute is stored under 0.
        formats_.emplace(ReadEventNumber(event->GetAttribute("no")),
                         format != nullptr ? std::optional<std::string>(format) : std::nullopt);
    }
    // Set even for a catalogue without events: it then counts as read, and its events as
    // undefined.
    loaded_ = true;
    return true;
}

// The result points into the map, so it must not be used after this object is gone.
const std::string* EventFormats::Find(int no) const {
    auto found = formats_.find(no);
    return found != formats_.end() && found->second ? &*found->second : nullptr;
}

}  // namespace torin_host
