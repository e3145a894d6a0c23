// An error record laid out in two steps (its opening on the writer's thread,
// the time stamp and the lines naming the packet under the lock, those lines
// again when the packet moves) gives the bytes of the whole layout, for every
// input: texts that fill the buffer to the byte or overflow it, line breaks,
// missing texts, long packet paths, negative and extreme numbers, time stamps
// of another length.
#include "records/error_record_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "records/record_layout.h"
#include "records/record_writer.h"
#include "support/record_fields.h"

namespace torin_log {
namespace {

constexpr size_t kCapacity = kRecordBufferSize;

// Where the packet is named first, and where again.
struct Places {
    int32_t first;
    int32_t again;
};
const Places kPlaces[] = {{0, 0}, {1, 1}, {101, 7}, {7, 1000000}, {INT32_MAX, 0}, {0, INT32_MAX}};

const std::string kStamps[] = {torin_test::kLayoutStamp, "[10000-01-01 00:00:00]\n", ""};

template <class Fields, class WholeLayout>
std::string Whole(WholeLayout lay_out, Fields fields, const std::string& stamp, int32_t location,
                  const char* packet_file) {
    fields.packet_location = location;
    fields.packet_file = packet_file;
    std::vector<char> buffer(kCapacity);
    const size_t length = lay_out(buffer.data(), kCapacity, stamp, fields);
    return std::string(buffer.data(), length);
}

// Every stamp and place: the two-step record against the whole layout.
template <class Text, class Fields, class WholeLayout>
void ExpectWholeLayout(WholeLayout lay_out, const Fields& fields) {
    for (const std::string& stamp : kStamps) {
        for (const Places& places : kPlaces) {
            SCOPED_TRACE("stamp of " + std::to_string(stamp.size()) + " bytes, packet at " +
                         std::to_string(places.first) + " then " + std::to_string(places.again));
            auto text = std::make_unique<Text>(fields);
            const size_t length = text->Complete(stamp, places.first, fields.packet_file);
            EXPECT_EQ(std::string(text->bytes(), length),
                      Whole(lay_out, fields, stamp, places.first, fields.packet_file));
            EXPECT_EQ(text->bytes()[length], '\0');
            const size_t again = text->NamePacket(places.again, fields.packet_file);
            EXPECT_EQ(std::string(text->bytes(), again),
                      Whole(lay_out, fields, stamp, places.again, fields.packet_file));
        }
    }
}

SysErrorFields PlainSysError() {
    SysErrorFields fields{};
    fields.err_no = 12;
    fields.err_info = "disk full";
    fields.sys_err_no = 28;
    fields.sys_err_info = "No space left on device";
    fields.app_name = "App-Svr-1-7";
    fields.location = "Writer::Flush";
    fields.function_id = 100;
    fields.packet_file = "/srv/log/2017-01-12-App-Svr-1-7.bin";
    fields.packet_length = 5;
    return fields;
}

// The length of the whole record of `fields` with an empty error info.
size_t LengthWithoutErrorInfo(SysErrorFields fields, int32_t location) {
    fields.err_info = "";
    return Whole(LayOutSysError, fields, torin_test::kLayoutStamp, location, fields.packet_file)
        .size();
}

TEST(ErrorRecordText, SystemErrorRecordsAreTheWholeLayoutsBytes) {
    const size_t base = LengthWithoutErrorInfo(PlainSysError(), 1);
    std::vector<std::string> texts;
    // Records of one byte less than the buffer's room, to two bytes more
    // (the places' digits move the limit by up to nine bytes).
    for (size_t fill = kCapacity - 12; fill <= kCapacity + 2; ++fill) {
        texts.push_back(std::string(fill - base, 'e'));
    }
    texts.push_back(std::string(3 * kCapacity, 'e'));
    texts.push_back("line\nfeed\r\nand\rreturn\n");
    texts.push_back("");
    for (const std::string& text : texts) {
        SCOPED_TRACE("error info of " + std::to_string(text.size()) + " bytes");
        SysErrorFields fields = PlainSysError();
        fields.err_info = text.c_str();
        ExpectWholeLayout<SysErrorText>(LayOutSysError, fields);
    }
}

TEST(ErrorRecordText, SystemErrorRecordsOfAwkwardFieldsAreTheWholeLayoutsBytes) {
    const std::string long_path = "/srv/" + std::string(kCapacity - 400, 'p') + ".bin";
    const std::string huge_path = "/srv/" + std::string(kCapacity, 'p') + ".bin";
    const std::string broken_path = "/srv/log\n[2017-01-12 09:05:07]\r\n.bin";
    struct Case {
        const char* name;
        void (*change)(SysErrorFields&, const std::string&, const std::string&, const std::string&);
    };
    const Case cases[] = {
        {"no app name", [](SysErrorFields& f, auto&, auto&, auto&) { f.app_name = nullptr; }},
        {"empty texts",
         [](SysErrorFields& f, auto&, auto&, auto&) {
             f.app_name = "";
             f.err_info = "";
             f.sys_err_info = "";
             f.location = "";
         }},
        {"no texts",
         [](SysErrorFields& f, auto&, auto&, auto&) {
             f.err_info = nullptr;
             f.sys_err_info = nullptr;
             f.location = nullptr;
         }},
        {"negative numbers",
         [](SysErrorFields& f, auto&, auto&, auto&) {
             f.err_no = INT_MIN;
             f.sys_err_no = -1;
             f.function_id = -42;
             f.packet_length = INT_MIN;
         }},
        {"no packet file", [](SysErrorFields& f, auto&, auto&, auto&) { f.packet_file = nullptr; }},
        {"packet path near the room",
         [](SysErrorFields& f, const std::string& p, auto&, auto&) { f.packet_file = p.c_str(); }},
        {"packet path past the buffer",
         [](SysErrorFields& f, auto&, const std::string& p, auto&) { f.packet_file = p.c_str(); }},
        {"packet path with line breaks",
         [](SysErrorFields& f, auto&, auto&, const std::string& p) { f.packet_file = p.c_str(); }},
        {"line breaks in every text",
         [](SysErrorFields& f, auto&, auto&, auto&) {
             f.app_name = "App\n[2017-01-12 09:05:07]";
             f.err_info = "\n";
             f.sys_err_info = "\r";
             f.location = "a\r\nb\n";
         }},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        SysErrorFields fields = PlainSysError();
        one.change(fields, long_path, huge_path, broken_path);
        ExpectWholeLayout<SysErrorText>(LayOutSysError, fields);
        // The same with an error info that brings the record to the limit.
        const size_t base = LengthWithoutErrorInfo(fields, 1);
        const std::string fill(base < kCapacity ? kCapacity - 1 - base : 0, 'e');
        fields.err_info = fill.c_str();
        ExpectWholeLayout<SysErrorText>(LayOutSysError, fields);
    }
}

TEST(ErrorRecordText, BusinessErrorRecordsAreTheWholeLayoutsBytes) {
    const std::string code(17, 'c');   // one past the code fields' limit
    const std::string text(501, 't');  // one past the other texts' limit
    const std::string broken = "a\r\n[2017-01-12 09:05:07]\n";
    BizErrorInfo full{};
    full.company_errid = code.c_str();
    full.location = text.c_str();
    full.error_code = code.c_str();
    full.biz_errno = INT_MIN;
    full.biz_errinfo = text.c_str();
    full.biz_errextinfo = broken.c_str();
    full.plat_code = "";
    full.plat_info = text.c_str();
    BizErrorInfo empty{};
    // App names that bring the record from short of the buffer's room to
    // past it.
    std::vector<std::string> names = {"", "App-Svr-1-7", "App\nSvr"};
    BizErrorFields probe{};
    probe.info = &full;
    probe.app_name = "";
    probe.packet_file = "/srv/log/2017-01-12-App-Svr-1-7.bin";
    const size_t base =
        Whole(LayOutBizError, probe, torin_test::kLayoutStamp, 1, probe.packet_file).size();
    for (size_t fill = kCapacity - 12; fill <= kCapacity + 2; ++fill) {
        names.push_back(std::string(fill - base, 'n'));
    }
    for (const BizErrorInfo* info : {&full, &empty}) {
        for (const std::string& name : names) {
            SCOPED_TRACE("app name of " + std::to_string(name.size()) + " bytes");
            BizErrorFields fields = probe;
            fields.info = info;
            fields.app_name = name.c_str();
            fields.function_id = -7;
            fields.packet_length = -1;
            ExpectWholeLayout<BizErrorText>(LayOutBizError, fields);
            fields.app_name = nullptr;
            fields.packet_file = nullptr;
            ExpectWholeLayout<BizErrorText>(LayOutBizError, fields);
        }
    }
}

}  // namespace
}  // namespace torin_log
