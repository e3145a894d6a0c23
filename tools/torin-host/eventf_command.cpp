/*
 * Turns the words of an eventf line into a WriteEvent call with properly typed variable arguments.
 * PrepareEventfWrite decides the type of each word, from the event's format through TypedValues or
 * else from the look of the word, and stores a callable in *write. Nothing is written until that
 * callable runs; CallWriteEvent then unpacks the values one by one into an argument list.
 */
#include "eventf_command.h"

#include "word_arguments.h"

namespace torin_host {

namespace {

// `number` counts only when is_integer is set; `text` keeps the word as it was typed in both
// cases.
struct PrintfValue {
    bool is_integer;
    int number;
    std::string text;
};

// WriteEvent takes C variable arguments, so each value must be passed with
// its own type: every combination of int and text for up to
// kMaxPrintfValues values is instantiated here.
template <size_t Taken, typename... Passed>
int CallWriteEvent(ILogService* log, const char* location, int event_no,
                   const std::vector<PrintfValue>& values, Passed... passed) {
    // The check is made at compile time because it ends the recursion of the template; an ordinary
    // if would still instantiate the next level, without end.
    if constexpr (Taken == kMaxPrintfValues) {
        return log->WriteEvent(location, event_no, passed...);
    } else {
        // Ends the recursion early at run time. For the values 7 and "a", level 0 appends the int,
        // level 1 the text, and level 2 equals the size and calls WriteEvent with both. Each
        // further possible value doubles the combinations: 8 values mean 256 argument lists of
        // full length.
        if (Taken == values.size()) return log->WriteEvent(location, event_no, passed...);
        const PrintfValue& value = values[Taken];
        if (value.is_integer) {
            return CallWriteEvent<Taken + 1>(log, location, event_no, values, passed...,
                                             value.number);
        }
        // The pointer refers to the string inside `values`, which outlives the call.
        return CallWriteEvent<Taken + 1>(log, location, event_no, values, passed...,
                                         value.text.c_str());
    }
}

// The values as `format` takes them.
bool TypedValues(int event_no, const std::string& format, const std::vector<std::string>& words,
                 std::vector<PrintfValue>* values, std::string* error) {
    const std::string event = "event " + std::to_string(event_no) + "'s format \"" + format + "\"";
    std::vector<FormatValue> wanted;
    std::string reason;
    if (!ReadFormatValues(format, &wanted, &reason)) {
        *error = event + ": " + reason + "; the event command passes texts";
        return false;
    }
    if (wanted.size() != words.size()) {
        *error = event + " takes " + std::to_string(wanted.size()) +
                 (wanted.size() == 1 ? " value" : " values") + ", got " +
                 std::to_string(words.size());
        return false;
    }
    for (size_t i = 0; i < words.size(); ++i) {
        // The equal counts checked above make wanted[i] valid. The format decides the kind, so
        // "42" for a "%s" stays a text.
        PrintfValue value{wanted[i].kind == ValueKind::kInteger, 0, words[i]};
        if (value.is_integer && !ParseInteger(words[i], &value.number)) {
            *error = "value " + std::to_string(i + 1) + " of " + event +
                     " needs a 32-bit integer for \"" + wanted[i].conversion + "\", got \"" +
                     words[i] + "\"";
            return false;
        }
        values->push_back(std::move(value));
    }
    return true;
}

}  // namespace

// *write is assigned only on success; on a false return it keeps what it held.
bool PrepareEventfWrite(const std::string& location, int event_no,
                        const std::vector<std::string>& words, const EventFormats& formats,
                        RecordWrite* write, std::string* error) {
    std::vector<PrintfValue> values;
    const std::string* format = formats.Find(event_no);
    if (format != nullptr) {
        if (!TypedValues(event_no, *format, words, &values, error)) return false;
    } else if (!words.empty() && !formats.loaded()) {
        *error = "the event catalogue " + formats.path() +
                 " could not be read, so the types of the values are unknown; the event "
                 "command passes texts";
        return false;
    } else {
        // Reached when the catalogue was read but has no format for this event, or when there are
        // no words, which needs no catalogue at all.
        for (const std::string& word : words) {
            PrintfValue value{false, 0, word};
            value.is_integer = ParseInteger(word, &value.number);
            values.push_back(std::move(value));
        }
    }
    *write = [location, event_no, values](ILogService* log) {
        // The callable owns copies of the location and the values, so it can run after this
        // function has returned, and more than once.
        return CallWriteEvent<0>(log, location.c_str(), event_no, values);
    };
    return true;
}

}  // namespace torin_host
