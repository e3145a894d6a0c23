/*
 * Compares each written argument value with what reading it yields, and builds a text for each
 * difference found. ArgumentValueMistakes drops names outside ArgumentNames, then handles paths,
 * the file mode and decimal values; the first two return early, so just the decimal values go
 * through DecimalTextMistake. Numbers and modes come from the torin_log readers, so a message
 * quotes the value that results from reading.
 */
#include "argument_values.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "config/number_text.h"
#include "files/file_mode.h"
#include "torin/log_types.h"

namespace torin_host {

namespace {

constexpr int32_t kSmallestTotalSize = 50;      // megabytes
constexpr int32_t kLargestTotalSize = 2097152;  // megabytes
// 4095 * 1048576 is 4293918720, which still fits in 32 unsigned bits; 4096 * 1048576 is exactly 2
// to the 32nd and would become 0.
constexpr int32_t kLargestPieceSize = 4095;     // megabytes that fit in 32 bits

std::string Quoted(const std::string& name, const std::string& value) {
    return name + "=\"" + value + "\"";
}

}  // namespace

const std::vector<std::string>& ArgumentNames() {
    static const std::vector<std::string> kNames = {
        "cfgfile",       "default_level",   "bizlog_level",     "max_file_size", "total_file_size",
        "AddBizExToLog", "SeperateErrInfo", "error_index_size", "log_dir",       "file_mode"};
    return kNames;
}

// Walks the text in strtol's order: blanks, one optional sign, digits. " +7" passes, "12ab" reads
// as 12 with the rest left over, and "", "-" and "abc" have no digit. Ranges are left to the
// caller.
std::string DecimalTextMistake(const std::string& value) {
    // The casts below matter: isspace and isdigit are undefined for the negative values a plain
    // char can hold.
    size_t at = 0;
    while (at < value.size() && std::isspace(static_cast<unsigned char>(value[at]))) ++at;
    if (at < value.size() && (value[at] == '+' || value[at] == '-')) ++at;
    const size_t digits_begin = at;
    while (at < value.size() && std::isdigit(static_cast<unsigned char>(value[at]))) ++at;
    if (at == digits_begin) return "is not a number: it reads as 0";
    if (at < value.size()) {
        return "reads as " + std::to_string(torin_log::ReadDecimal(value.c_str())) +
               ": the text after the digits is not read";
    }
    return "";
}

std::vector<std::string> ArgumentValueMistakes(const std::string& name, const std::string& value) {
    std::vector<std::string> mistakes;
    const std::vector<std::string>& names = ArgumentNames();
    if (std::find(names.begin(), names.end(), name) == names.end()) return mistakes;
    const std::string shown = Quoted(name, value);
    // An empty path is accepted here; the size test also keeps front() and back() from being
    // called on an empty string, which is undefined.
    if (name == "cfgfile" || name == "log_dir") {
        if (!value.empty() && (std::isspace(static_cast<unsigned char>(value.front())) ||
                               std::isspace(static_cast<unsigned char>(value.back())))) {
            mistakes.push_back(shown + " begins or ends with a blank");
        }
        // The check is built for Linux, where "\\" is no separator: the
        // service would make a directory with a backslash in its name.
        if (name == "log_dir" && value.find('\\') != std::string::npos)
            mistakes.push_back(shown + " holds a backslash, which is no separator here: use /");
        return mistakes;
    }
    if (name == "file_mode") {
        // The mode is tested just when the read succeeded. 02 is the write bit for others: 0666
        // has it, 0640 does not.
        uint32_t mode = 0;
        // The service reads the mode as the check does; a mode it refuses
        // leaves the default.
        if (!torin_log::ReadFileMode(value.c_str(), &mode))
            mistakes.push_back(shown + " is not an octal file mode such as 0640: the service keeps its mode (0640 by default)");
        else if ((mode & 02) != 0)
            mistakes.push_back(shown + " lets every user write the log files");
        return mistakes;
    }
    const std::string number_mistake = DecimalTextMistake(value);
    if (!number_mistake.empty()) mistakes.push_back(shown + " " + number_mistake);
    // A text mistake does not end the check: default_level="12ab" gives two, the unread text and
    // 12 being no level.
    const int32_t number = torin_log::ReadDecimal(value.c_str());
    if (name == "default_level" || name == "bizlog_level") {
        if (number < torin::kLevelDebug || number > torin::kLevelUnknown)
            mistakes.push_back(shown + " is no level: the levels run from 0 (Debug) to 6");
    } else if (name == "max_file_size") {
        if (number < 0 || number > kLargestPieceSize) {
            // Unsigned arithmetic wraps modulo 2 to the 32nd: 5000 gives 947912704 bytes, -1 gives
            // 4293918720, and 4096 gives 0, reported as no limit.
            const uint32_t bytes = static_cast<uint32_t>(number) * 1048576u;
            mistakes.push_back(
                shown + " is outside 0 to 4095 megabytes: it wraps around to " +
                (bytes == 0 ? std::string("no limit") : std::to_string(bytes) + " bytes"));
        }
    } else if (name == "total_file_size") {
        // A value that is too large also falls to 50, not to the upper limit: 3000000 is reported
        // as replaced by 50.
        if (number < kSmallestTotalSize || number > kLargestTotalSize)
            mistakes.push_back(shown + " is outside 50 to 2097152 megabytes: it is replaced by 50");
    } else if (name == "AddBizExToLog" || name == "SeperateErrInfo") {
        // Numbers from 1 up count as 1 and negative ones as 0, so 5 is shown as 1 and -3 as 0.
        if (number != 0 && number != 1)
            mistakes.push_back(shown + " counts as " + (number >= 1 ? "1" : "0") +
                               ": the option takes 0 or 1");
    } else if (name == "error_index_size") {
        if (number < 0) mistakes.push_back(shown + " is negative: the default of 64 stays");
    }
    return mistakes;
}

}  // namespace torin_host
