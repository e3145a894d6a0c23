// eventf: a catalogue event written with WriteEvent, each value passed with
// the type that its conversion in the event's format takes.
#ifndef TORIN_HOST_EVENTF_COMMAND_H
#define TORIN_HOST_EVENTF_COMMAND_H

#include <string>
#include <vector>

#include "event_formats.h"
#include "record_commands.h"

namespace torin_host {

// The most values eventf passes.
inline constexpr size_t kMaxPrintfValues = 8;

// Makes *write write event `event_no` at `location` with the `values`. With
// the event's format in `formats`, each value is passed as its conversion
// asks, an int or a text, and values that do not match the format in number
// or kind are refused with the reason in *error. An event the catalogue does
// not define (or defines without a format) reads no values: a word that is
// an integer is passed as an int, any other as a text. Without a catalogue
// the values' types are unknown and values are refused.
bool PrepareEventfWrite(const std::string& location, int event_no,
                        const std::vector<std::string>& values, const EventFormats& formats,
                        RecordWrite* write, std::string* error);

}  // namespace torin_host

#endif
