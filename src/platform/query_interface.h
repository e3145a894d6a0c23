// The one QueryInterface of the service's framework objects (the service,
// its argument object and its management object): the identifier compared
// exactly with each one the object answers.
#ifndef TORIN_LOG_PLATFORM_QUERY_INTERFACE_H
#define TORIN_LOG_PLATFORM_QUERY_INTERFACE_H

#include <cstring>
#include <initializer_list>

#include "torin/known.h"

namespace torin_log {

struct InterfaceAnswer {
    const char* id;
    IKnown* object;  // may be null: the identifier is answered with none
};

struct QueryRules {
    // The out-pointer is set to null before the identifier is compared, so
    // that a miss leaves null there; otherwise a miss leaves it untouched.
    bool clear_first = false;
    // AddRef is called on the object handed out.
    bool add_ref = false;
};

// 1 with the object of the answer for `id` through `object`, 0 when `id`
// is answered by none (or `object` or `id` is null).
inline int AnswerQueryInterface(const char* id, IKnown** object,
                                std::initializer_list<InterfaceAnswer> answers, QueryRules rules) {
    if (object == nullptr) return 0;
    if (rules.clear_first) *object = nullptr;
    if (id == nullptr) return 0;
    for (const InterfaceAnswer& answer : answers) {
        if (std::strcmp(id, answer.id) != 0) continue;
        *object = answer.object;
        if (rules.add_ref && answer.object != nullptr) answer.object->AddRef();
        return 1;
    }
    return 0;
}

}  // namespace torin_log

#endif
