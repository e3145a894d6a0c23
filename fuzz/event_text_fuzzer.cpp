// WriteEventText with arbitrary formats, locations and holders: the rewrite
// of the format into text conversions, the event head (laid out afresh and
// from a definition's cache of its fixed blocks, which must agree), the
// message and its cut, and the whole write with the release of the holders.
//
// Input: a byte for the definition's level and one for the threshold (both
// signed), then fields separated by NUL bytes: the format, the location and
// up to ten holder texts. A holder field of the single byte 0x01 is a holder
// without text, of 0x02 a missing holder; a location of 0x02 is missing.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "config/configuration_state.h"
#include "fuzz_support.h"
#include "manager/log_manager.h"
#include "platform/clock.h"
#include "plugin/log_service.h"
#include "records/event_head_cache.h"
#include "records/record_layout.h"
#include "records/text_format.h"
#include "support/host_start.h"
#include "support/service_reset.h"
#include "torin_config/documents.h"
#include "torin_config/testing.h"

namespace {

using torin_log::kEventBufferSize;
using torin_log::kTextArgumentCount;

constexpr int kEventNo = 1002;
constexpr char kTimeStamp[] = "[2017-01-12 09:05:07]\n";

time_t FixedClock() {
    return 1484211907;
}  // 2017-01-12 09:05:07 UTC

// A rewritten format takes texts only: each "%" opens "%s" (at most ten of
// them), except a last "%%", which prints a percent sign.
void CheckRewrite(const std::string& format, const char* rewritten) {
    const size_t length = std::strlen(rewritten);
    FUZZ_CHECK(length == std::strlen(format.c_str()) || length == std::strlen(format.c_str()) + 1);
    int conversions = 0;
    for (size_t i = 0; i < length; ++i) {
        if (rewritten[i] != '%') continue;
        FUZZ_CHECK(i + 1 < length);
        if (rewritten[i + 1] == '%') {
            FUZZ_CHECK(i + 2 == length);
        } else {
            FUZZ_CHECK(rewritten[i + 1] == 's');
            ++conversions;
        }
        ++i;
    }
    FUZZ_CHECK(conversions <= kTextArgumentCount);
}

void CheckRecord(const char* buffer, size_t length) {
    FUZZ_CHECK(length > 0 && length < kEventBufferSize);
    FUZZ_CHECK(buffer[length - 1] == '\n' && buffer[length] == '\0');
    // Only the first line begins at column 0: no text forges a record.
    const char* end = buffer + length - 1;
    for (const char* at = static_cast<const char*>(std::memchr(buffer, '\n', end - buffer));
         at != nullptr; at = static_cast<const char*>(std::memchr(at + 1, '\n', end - at - 1))) {
        FUZZ_CHECK(at[1] == ' ');
    }
}

// The head laid out afresh and through a cache that another location filled
// first: the same bytes, then the same record.
void CheckHeadAndMessage(const torin_log::EventBlockFields& fields, const char* rewritten,
                         const char* const (&texts)[kTextArgumentCount]) {
    static char fresh[kEventBufferSize];
    static char cached[kEventBufferSize];
    size_t fresh_length = 0;
    const int laid_out =
        torin_log::LayOutEventHead(fresh, sizeof(fresh), kTimeStamp, fields, &fresh_length);
    FUZZ_CHECK(laid_out == 1 || laid_out == 3007);

    torin_log::EventHeadCache cache;
    torin_log::EventBlockFields other = fields;
    other.location = "elsewhere";
    size_t other_length = 0;
    torin_log::LayOutEventHead(cached, sizeof(cached), kTimeStamp, other, &cache, &other_length);
    size_t cached_length = 0;
    const int from_cache = torin_log::LayOutEventHead(cached, sizeof(cached), kTimeStamp, fields,
                                                      &cache, &cached_length);
    FUZZ_CHECK(from_cache == laid_out);
    if (laid_out != 1) return;
    FUZZ_CHECK(cached_length == fresh_length);
    FUZZ_CHECK(std::memcmp(fresh, cached, fresh_length) == 0);
    FUZZ_CHECK(fresh_length + 1 < sizeof(fresh));

    const size_t length =
        torin_log::AppendEventTextMessage(fresh, sizeof(fresh), fresh_length, rewritten, texts);
    CheckRecord(fresh, length);
    FUZZ_CHECK(std::memcmp(fresh, cached, fresh_length) == 0);
}

LogTextArg* MakeHolder(const std::string& field) {
    if (field == "\x02") return nullptr;
    LogTextArg* holder = new LogTextArg{nullptr};
    if (field != "\x01") holder->text = strdup(field.c_str());
    return holder;
}

// What a service is started with: the catalogue's one event kEventNo and
// the threshold. Two inputs that agree on it meet the same service.
struct ServiceStart {
    int32_t level = 0;
    std::string format;
    bool has_description = false;
    std::string description;
    int32_t threshold = 0;

    bool operator==(const ServiceStart& other) const {
        return level == other.level && format == other.format &&
               has_description == other.has_description && description == other.description &&
               threshold == other.threshold;
    }
};

// The service of the last start, and what it was started with.
torin_log::CLog* service = nullptr;
ServiceStart service_start;

// A service, started as a host starts it, whose catalogue defines event
// kEventNo as `start` says; Error and Warning records are copied. A new start
// comes only with a new catalogue or threshold: starting costs far more than
// an input's writes, and most inputs keep the definition of the one before.
// The service before it and its configuration documents go first, so that
// memory does not grow with the inputs.
torin_log::CLog* ServiceFor(const ServiceStart& start) {
    if (service != nullptr && start == service_start) return service;
    torin_log::ResetLogServiceForTests();
    torin_config::ReleaseDocuments();
    service = nullptr;
    torin_test::HostStart host;  // "App-Svr-1-7"
    torin_test::CatalogueEntry event;
    event.no = kEventNo;
    event.level = start.level;
    event.format = start.format.c_str();
    event.description = start.has_description ? start.description.c_str() : nullptr;
    host.events = {event};
    host.plugin_arguments =
        "SeperateErrInfo=\"1\" default_level=\"" + std::to_string(start.threshold) + "\"";
    service = torin_test::StartServiceAsHost(host);
    service_start = start;
    return service;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    torin_fuzz::EnterScratchDirectory(argc, argv);
    setenv("TZ", "UTC", 1);
    tzset();
    torin_log::platform::SetClockForTesting(FixedClock);
    // The main log and its copies are links to /dev/null, so that records
    // cost no disk.
    FUZZ_CHECK(mkdir("log", 0755) == 0);
    for (const char* extension : {".log", ".err", ".warning"}) {
        std::string name = std::string("log/2017-01-12-App-Svr-1-7") + extension;
        FUZZ_CHECK(symlink("/dev/null", name.c_str()) == 0);
    }
    ServiceStart first;
    first.level = 3;
    first.threshold = 1;
    FUZZ_CHECK(ServiceFor(first) != nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int32_t level = static_cast<int8_t>(data[0]);
    const int32_t threshold = static_cast<int8_t>(data[1]);
    std::vector<std::string> fields;
    const char* text = reinterpret_cast<const char*>(data) + 2;
    const char* end = reinterpret_cast<const char*>(data) + size;
    while (text <= end && fields.size() < 2 + kTextArgumentCount) {
        const char* stop = static_cast<const char*>(std::memchr(text, '\0', end - text));
        if (stop == nullptr) stop = end;
        fields.emplace_back(text, stop);
        text = stop + 1;
    }
    const std::string format = fields[0];
    const bool has_location = fields.size() > 1 && fields[1] != "\x02";
    const std::string location = fields.size() > 1 ? fields[1] : "";

    // The rewrite, through both of its entries.
    torin_log::OwnedText rewritten = torin_log::RewriteForTextArguments(format.c_str());
    FUZZ_CHECK(rewritten != nullptr);
    CheckRewrite(format, rewritten.get());
    const size_t format_length = std::strlen(format.c_str());
    std::vector<char> copy(format_length + 2, '\x7f');
    torin_log::RewriteForTextArgumentsInto(format.c_str(), format_length, copy.data());
    FUZZ_CHECK(std::strcmp(copy.data(), rewritten.get()) == 0);

    // The head and the message as the writer lays them out.
    const char* texts[kTextArgumentCount];
    for (int i = 0; i < kTextArgumentCount; ++i) {
        size_t field = 2 + static_cast<size_t>(i);
        if (field >= fields.size() || fields[field] == "\x02") {
            texts[i] = "";
        } else {
            texts[i] = fields[field] == "\x01" ? "(null)" : fields[field].c_str();
        }
    }
    torin_log::EventBlockFields head{};
    head.no = kEventNo;
    head.description = has_location ? location.c_str() : nullptr;
    head.level = level;
    head.module = "IO";
    head.app_name = "App-Svr-1-7";
    head.location = has_location ? location.c_str() : nullptr;
    head.effect = format.c_str();
    head.stratage = nullptr;
    CheckHeadAndMessage(head, rewritten.get(), texts);

    // The whole write, through a service whose catalogue holds this input's
    // definition; every holder is the service's to release.
    ServiceStart start;
    start.level = level;
    start.format = format;
    start.has_description = has_location;
    start.description = location;
    start.threshold = threshold;
    torin_log::CLog* log = ServiceFor(start);
    FUZZ_CHECK(log != nullptr);
    LogTextArg* holders[kTextArgumentCount] = {};
    for (int i = 0; i < kTextArgumentCount; ++i) {
        size_t field = 2 + static_cast<size_t>(i);
        holders[i] = field < fields.size() ? MakeHolder(fields[field]) : nullptr;
    }
    const char* where = has_location ? location.c_str() : nullptr;
    for (int event_no : {kEventNo, 77}) {
        LogTextArg* given[kTextArgumentCount];
        for (int i = 0; i < kTextArgumentCount; ++i) {
            given[i] = event_no == kEventNo ? holders[i] : nullptr;
        }
        const int result =
            log->WriteEventText(where, event_no, given[0], given[1], given[2], given[3], given[4],
                                given[5], given[6], given[7], given[8], given[9]);
        FUZZ_CHECK(result == 1 || result == 3007);
    }
    return 0;
}
