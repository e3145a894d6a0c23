// Sending management requests to the service's management object and
// reading the answers, for the tests of the commands.
#ifndef TORIN_TESTS_SUPPORT_MANAGEMENT_HELPERS_H
#define TORIN_TESTS_SUPPORT_MANAGEMENT_HELPERS_H

#include <string>
#include <vector>

#include "torin_packets/packets.h"

namespace torin_test {

// The declared fields of an answer, "name/type/width/scale" each, and its
// rows as shown values.
using Fields = std::vector<std::string>;
using Rows = std::vector<std::vector<std::string>>;

struct Answer {
    int result = 0;
    torin_packets::RecordingManagementResponse response;
};

// HandleRequest on the service's management object with `request`.
Answer Manage(const torin_packets::MemoryManagementRequest& request);

// "name/type/width/scale" for each declared field of `response`.
Fields FieldList(const torin_packets::RecordingManagementResponse& response);

// A readable form of one value: "I:5", "S:text", "R:bytes".
std::string Show(const torin_packets::RecordingManagementResponse::Value& value);
// Each row of `response` as its shown values.
Rows RowList(const torin_packets::RecordingManagementResponse& response);

}  // namespace torin_test

#endif
