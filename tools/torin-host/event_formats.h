// The message formats of the event catalogue the host configured, read the
// way the service reads them, so that eventf can pass each value with the
// type its conversion takes: WriteEvent's values are C variable arguments,
// and one of the wrong type makes the service read memory that is not there.
#ifndef TORIN_HOST_EVENT_FORMATS_H
#define TORIN_HOST_EVENT_FORMATS_H

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "torin/config.h"

namespace torin_host {

// What a conversion of a format takes from the variable arguments.
enum class ValueKind { kInteger, kText };

struct FormatValue {
    ValueKind kind;
    std::string conversion;  // as written in the format: "%08x", "%s", "*" of "%*d"
};

// The values `format` takes, in order. False with the reason in *error for a
// conversion eventf cannot pass: a floating-point, pointer, wide or long one,
// "%n", or a numbered argument ("%1$s").
bool ReadFormatValues(const std::string& format, std::vector<FormatValue>* values,
                      std::string* error);

// The catalogue path for the "cfgfile" argument `value` (null when absent),
// composed as the service composes it: "log.xml" when absent or blank;
// "$NAME/rest" takes the first ';'-separated entry of variable NAME as the
// directory; any other name is looked for in $TORIN_HOME/bin/ when
// TORIN_HOME is set, else as it is.
std::string CataloguePath(const char* value);

class EventFormats {
  public:
    // Reads the catalogue that the "plugin" element of `host_root` names.
    // False, with the path in *error, when it cannot be read.
    bool Load(ConfigNode* host_root, std::string* error);

    bool loaded() const { return loaded_; }
    const std::string& path() const { return path_; }
    // The format of event `no`; null when the catalogue does not define the
    // event or gives it no format. The first definition of a number counts.
    const std::string* Find(int no) const;

  private:
    bool loaded_ = false;
    std::string path_;
    std::map<int, std::optional<std::string>> formats_;  // nullopt: defined without one
};

}  // namespace torin_host

#endif
