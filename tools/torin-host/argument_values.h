// The values of the "plugin" section's <args> as the service reads them, for
// `torin-host --check`: which names exist, and what a written value turns
// into when it is not what its writer likely meant.
#ifndef TORIN_HOST_ARGUMENT_VALUES_H
#define TORIN_HOST_ARGUMENT_VALUES_H

#include <string>
#include <vector>

namespace torin_host {

// The attributes of <args> the service reads.
const std::vector<std::string>& ArgumentNames();

// What is wrong with `value` of the argument `name` (one text a mistake:
// not a number, out of range, ...); empty when it means what it says, and
// for a name the service does not read.
std::vector<std::string> ArgumentValueMistakes(const std::string& name, const std::string& value);

// The mistakes of a decimal value the service reads with strtol: no digits
// (it reads as 0) or text after the digits (not read). Empty when clean.
std::string DecimalTextMistake(const std::string& value);

}  // namespace torin_host

#endif
