// Reading the arguments of script commands: 32-bit integers, hex bytes and
// NAME=VALUE fields.
#ifndef TORIN_HOST_WORD_ARGUMENTS_H
#define TORIN_HOST_WORD_ARGUMENTS_H

#include <string>
#include <utility>
#include <vector>

namespace torin_host {

// A 32-bit integer: decimal with an optional sign (-2147483648 to 2147483647),
// or 0x followed by up to eight hex digits (the 32 bits as they are, so
// 0xFFFFFFFF is -1). Nothing may follow the digits.
bool ParseInteger(const std::string& text, int* value);

// Hex bytes such as "0a0b0c", "0a 0b 0c" or "0a:0b:0c"; an odd number of
// digits or another character is refused.
bool ParseHexBytes(const std::string& text, std::string* bytes);

// The NAME=VALUE words of a command line, in their order.
class NamedFields {
  public:
    // Reads words[first...]. With `allowed`, only those names are accepted.
    // A name given twice is refused.
    bool Parse(const std::vector<std::string>& words, size_t first,
               const std::vector<std::string>* allowed, std::string* error);

    // The value of `name`, or null when the line does not give it.
    const std::string* Find(const std::string& name) const;

    // The integer value of `name`, `fallback` when absent; false with a
    // message when the value is not an integer.
    bool Integer(const std::string& name, int fallback, int* value, std::string* error) const;

    const std::vector<std::pair<std::string, std::string>>& all() const { return fields_; }

  private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace torin_host

#endif
