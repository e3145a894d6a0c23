/*
 * Passes a request to the running service's management object and turns the response into plain
 * strings that tests can compare. Manage makes the call; FieldList and RowList then flatten the
 * declared fields and the rows of its response, with Show rendering each cell. The service has to
 * be set up before Manage is called.
 */
#include "support/management_helpers.h"

#include <gtest/gtest.h>

#include "manager/log_manager.h"
#include "plugin/log_service.h"
#include "support/log_service_peer.h"

namespace torin_test {

Answer Manage(const torin_packets::MemoryManagementRequest& request) {
    Answer answer;
    torin_log::CLog* log = torin_log::GetLogServiceInstance();
    // Without a manager the returned result is still the default 0, so the recorded test failure
    // is what marks the call as not made.
    if (log == nullptr || torin_log::LogServiceTestPeer::manager(log) == nullptr) {
        ADD_FAILURE() << "no management object";
        return answer;
    }
    // HandleRequest takes a pointer to a mutable request, so it works on a copy and the caller's
    // request stays unchanged.
    torin_packets::MemoryManagementRequest copy = request;
    answer.result =
        torin_log::LogServiceTestPeer::manager(log)->HandleRequest(&copy, &answer.response);
    return answer;
}

Fields FieldList(const torin_packets::RecordingManagementResponse& response) {
    Fields fields;
    for (const auto& field : response.fields()) {
        fields.push_back(field.name + "/" + field.type + "/" + std::to_string(field.width) + "/" +
                         std::to_string(field.scale));
    }
    return fields;
}

std::string Show(const torin_packets::RecordingManagementResponse::Value& value) {
    using Kind = torin_packets::RecordingManagementResponse::Kind;
    switch (value.kind) {
        case Kind::kInt:
            return "I:" + std::to_string(value.number);
        case Kind::kRaw:
            return "R:" + value.text;
        case Kind::kText:
            break;
    }
    return "S:" + value.text;
}

Rows RowList(const torin_packets::RecordingManagementResponse& response) {
    Rows rows;
    for (const auto& row : response.Rows()) {
        rows.emplace_back();
        for (const auto& value : row) rows.back().push_back(Show(value));
    }
    return rows;
}

}  // namespace torin_test
