/*
 * Defines the test records as functions of their id and recognises them again in log files.
 * WriteRecord sends one record to the service, and ExpectedRecord builds the text that should
 * result from the same id, both using PacketOf and FillerOf. FindRecords cuts a file's content
 * into records, reads each id and compares the record with ExpectedRecord. AddToCensus sums up the
 * findings of one or more files, which ExpectReportedWholeOnce then holds against the ids reported
 * as written. A change to the text or values in WriteRecord therefore needs the same change in
 * ExpectedRecord and in the labels FindRecords looks for.
 */
#include "support/reliability_records.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "support/configuration_helpers.h"
#include "support/log_service_peer.h"
#include "support/test_environment.h"
#include "torin_packets/packets.h"

namespace torin_test {

namespace {

// Records are expected to carry this one time, and FindRecords splits on it. A record stamped
// otherwise is not recognised.
const std::string kStamp = "[2017-01-12 09:05:07]\n";
const std::string kLocation = std::string("{") + kReliabilityApp + "}::Worker";

// The two numbers of an id "<a>:<b>".
void SplitId(const std::string& id, int* first, int* second) {
    *first = std::atoi(id.c_str());
    // "3:12" gives 3 and 12; an id without a colon gives 0 as its second number.
    size_t colon = id.find(':');
    *second = colon == std::string::npos ? 0 : std::atoi(id.c_str() + colon + 1);
}

// A 32-bit FNV-1a hash whose unsigned arithmetic wraps on overflow. It depends on the bytes of the
// id alone, so a process that reads the files gets the same packet and filler as the one that
// wrote them.
uint32_t Hash(const std::string& id) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : id) hash = (hash ^ c) * 16777619u;
    return hash;
}

// The fixed values repeat those of the two events in the log.xml that StartReliabilityService
// writes, where level 4 is shown as Crushed.
std::string EventHead(int no, const std::string& message) {
    return kStamp + "            ID          = " + std::to_string(no) +
           "\n            Description = Load\n            Level       = Crushed\n"
           "            Module      = IO\n            Location    = " +
           kLocation +
           "\n            Effect      = None\n            Strategy    = Wait\n"
           "            Message     = " +
           message + "\n";
}

// The text that follows `label` up to the end of its line, or npos.
size_t ValueAt(const std::string& text, const std::string& label, std::string* value) {
    // The result is the position of the label, not of the value. When the label is absent, *value
    // keeps what it held before. A last line without a newline runs to the end of the text.
    size_t at = text.find(label);
    if (at == std::string::npos) return at;
    size_t start = at + label.size();
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    *value = text.substr(start, end - start);
    return at;
}

// The id "<digits>:<digits>" at the start of `text`, or "".
std::string IdAtStart(const std::string& text) {
    // "3:12fff" gives "3:12", while "3", "3:" and ":12" give an empty id because digits are needed
    // on both sides of the colon.
    size_t i = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == 0 || i >= text.size() || text[i] != ':') return "";
    size_t j = i + 1;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    if (j == i + 1) return "";
    return text.substr(0, j);
}

// The holder and its copy of the text are both on the heap, so they outlive the string passed in.
// The text comes from strdup and the holder from new, which matters to whoever releases them.
LogTextArg* Holder(const std::string& text) {
    return new LogTextArg{strdup(text.c_str())};
}

}  // namespace

const char* RecordKindName(RecordKind kind) {
    switch (kind) {
        case RecordKind::kEvent:
            return "event";
        case RecordKind::kTextEvent:
            return "text event";
        case RecordKind::kSysError:
            return "system error";
        case RecordKind::kBizError:
            return "business error";
        case RecordKind::kBizException:
            return "business exception";
    }
    return "?";
}

// Writes the catalogue before the plugin section that names it is configured, then configures the
// pub section with the application's names and ids. extra_args is pasted into the args element, so
// it must be well-formed attributes. Any step that fails gives null.
torin_log::CLog* StartReliabilityService(const std::string& extra_args) {
    ScopedEnvironment no_home("TORIN_HOME", nullptr);
    WriteFile("log.xml",
              "<?xml version=\"1.0\"?>\n<events>\n"
              "<event no=\"1001\" level=\"4\" description=\"Load\" module=\"IO\" "
              "effect=\"None\" stratage=\"Wait\" format=\"event %s%s\"/>\n"
              "<event no=\"1002\" level=\"4\" description=\"Load\" module=\"IO\" "
              "effect=\"None\" stratage=\"Wait\" format=\"text %d/%s\"/>\n"
              "</events>\n");
    if (ConfigureSection("plugin",
                         "<plugin><args cfgfile=\"log.xml\" " + extra_args + "/></plugin>") != 1) {
        return nullptr;
    }
    if (ConfigureSection("pub",
                         "<pub><AppInfo AppName=\"App\" SvrName=\"Svr\" AppID=\"1\" "
                         "SvrID=\"7\"/></pub>") != 1) {
        return nullptr;
    }
    torin_log::CLog* log = torin_log::GetLogServiceInstance();
    // Accepted sections are not enough: the log file must be open and exactly the two events above
    // must be in the catalogue, or later writes would fail for reasons unrelated to the load.
    if (log == nullptr || torin_log::LogServiceTestPeer::files(log).log_file.load() == nullptr ||
        torin_log::LogServiceTestPeer::catalogue(log).definitions().size() != 2) {
        return nullptr;
    }
    return log;
}

// The packet starts with its id and is padded to 20 to 299 bytes with one letter, both chosen by
// the hash. An id of up to 15 characters fits whole into the shortest packet, since the marks
// around it take 5 bytes. Varying lengths make a packet at a wrong offset show up in a comparison.
std::string PacketOf(const std::string& id) {
    std::string packet = "PKT<" + id + ">";
    packet.resize(20 + Hash(id) % 280, static_cast<char>('a' + Hash(id) % 26));
    return packet;
}

std::string FillerOf(const std::string& id) {
    int first = 0, second = 0;
    SplitId(id, &first, &second);
    // Indexes 15, 31, 47 and so on get 5000 to 5999 extra characters, which mixes long records
    // among short ones. The letter f is neither a digit nor a colon, so it also ends the id in
    // front of it.
    return second % 16 == 15 ? std::string(5000 + Hash(id) % 1000, 'f') : std::string();
}

// Returns what the service's write call returned, where RunLoad counts 1 as written. A kind
// outside the enumeration gives -1.
int WriteRecord(torin_log::CLog* log, RecordKind kind, const std::string& id) {
    int first = 0, second = 0;
    SplitId(id, &first, &second);
    const std::string filler = FillerOf(id);
    switch (kind) {
        case RecordKind::kEvent:
            return log->WriteEvent("Worker", kValueEvent, id.c_str(), filler.c_str());
        case RecordKind::kTextEvent:
            // The id is passed as text although the format of event 1002 has %d in its place;
            // ExpectedRecord counts on the whole id appearing there.
            return log->WriteEventText("Worker", kTextEvent, Holder(id), Holder(filler), nullptr,
                                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr);
        case RecordKind::kSysError: {
            const std::string packet = PacketOf(id);
            const std::string text = "sys " + id + filler;
            // Even indexes hand over a request object and odd ones the raw bytes with their
            // length, so 3:12 and 3:13 take different entry points. The function id is 7 in both,
            // and the expected record has the same form.
            if (second % 2 == 0) {
                torin_packets::MemoryRequestPacket request(packet, 7);
                return log->WriteSysError(&request, "Worker", first, text.c_str(), second, "busy");
            }
            return log->WriteSysErrorData(packet.data(), static_cast<int>(packet.size()), 7,
                                          "Worker", first, text.c_str(), second, "busy");
        }
        case RecordKind::kBizError: {
            const std::string company = "C" + id;
            const std::string text = "biz " + id;
            // The members set below point into these strings, which must live until WriteBizError
            // returns. Members left unset stay zero from the braces and are expected as blank
            // values in the record. This kind carries no filler.
            BizErrorInfo info{};
            info.company_errid = company.c_str();
            info.location = "Worker";
            info.error_code = "E1";
            info.biz_errno = second;
            info.biz_errinfo = text.c_str();
            torin_packets::MemoryRequestPacket request(PacketOf(id), 8);
            return log->WriteBizError(&request, &info);
        }
        case RecordKind::kBizException: {
            const std::string text = "ex " + id + filler;
            return log->WriteBizException(4, "Worker", first, text.c_str(), second, "none", 9);
        }
    }
    return -1;
}

// The packet file and location cannot be worked out from an id, so the caller supplies them;
// FindRecords passes those it read from the record itself. The packet length is recomputed from
// the id. Events and business exceptions ignore both arguments.
std::string ExpectedRecord(RecordKind kind, const std::string& id, const std::string& bin_path,
                           long packet_location) {
    int first = 0, second = 0;
    SplitId(id, &first, &second);
    const std::string filler = FillerOf(id);
    const std::string packet_length = std::to_string(PacketOf(id).size());
    switch (kind) {
        case RecordKind::kEvent:
            return EventHead(kValueEvent, "event " + id + filler);
        case RecordKind::kTextEvent:
            return EventHead(kTextEvent, "text " + id + "/" + filler);
        case RecordKind::kSysError:
            return kStamp + "        Error no.       = " + std::to_string(first) +
                   "\n        Error info      = sys " + id + filler +
                   "\n        System errno    = " + std::to_string(second) +
                   "\n        System errinfo  = busy\n        Location        = " + kLocation +
                   "\n        Function ID     = 7\n        File Name       = " + bin_path +
                   "\n        Packet Location = " + std::to_string(packet_location) +
                   "\n        Packet Length   = " + packet_length + "\n";
        case RecordKind::kBizError:
            return kStamp + "\t\t\t\tCompany errid    = C" + id +
                   "\n\t\t\t\tBiz errno        = " + std::to_string(second) +
                   "\n\t\t\t\tError Code\t\t = E1\n\t\t\t\tBiz errinfo      = biz " + id +
                   "\n\t\t\t\tBiz errextinfo   = \n\t\t\t\tPlat Code        = \n"
                   "\t\t\t\tPlat Info\t\t = \n\t\t\t\tLocation         = " +
                   kLocation +
                   "\n\t\t\t\tFunction ID      = 8\n\t\t\t\tFile Name        = " + bin_path +
                   "\n\t\t\t\tPacket Location  = " + std::to_string(packet_location) +
                   "\n\t\t\t\tPacket Length    = " + packet_length + "\n";
        case RecordKind::kBizException:
            return kStamp +
                   "            level           = Crushed\n            Error no        = " +
                   std::to_string(first) + "\n            Error info      = ex " + id + filler +
                   "\n            System errno    = " + std::to_string(second) +
                   "\n            System errinfo  = none\n            Location        = " +
                   kLocation + "\n            Function ID     = 9\n";
    }
    return "";
}

std::vector<FoundRecord> FindRecords(const std::string& content) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < content.size()) {
        // The search includes the newline before the stamp, so only a stamp at the start of a line
        // begins a record. That newline stays with the record before it, hence next + 1.
        size_t next = content.find("\n" + kStamp, start);
        size_t end = next == std::string::npos ? content.size() : next + 1;
        std::string part = content.substr(start, end - start);
        // A kill that cut a record inside its time-stamp line leaves a line
        // that begins like one: that line is the cut record, not the end of
        // the record before it.
        const size_t line_end =
            !part.empty() && part.back() == '\n' ? part.size() - 1 : part.size();
        // A part that is just a newline has line_end 0, and the test keeps line_end - 1 from
        // wrapping. If no earlier newline exists, line_begin is npos and the part is not split.
        const size_t line_begin = line_end > 0 ? part.rfind('\n', line_end - 1) : std::string::npos;
        const size_t line_length = line_end - (line_begin + 1);
        // The stamp line has 21 characters without its newline. A last line such as "[2017-01" has
        // 8 and matches the beginning of the stamp, so it becomes a part of its own and the
        // complete record before it can still count as whole.
        if (line_begin != std::string::npos && line_length > 0 && line_length < kStamp.size() - 1 &&
            kStamp.compare(0, line_length, part, line_begin + 1, line_length) == 0) {
            parts.push_back(part.substr(0, line_begin + 1));
            part.erase(0, line_begin + 1);
        }
        parts.push_back(part);
        start = end;
    }

    std::vector<FoundRecord> found;
    for (std::string& part : parts) {
        // Every part yields an entry, recognised or not. One that matches no layout keeps an empty
        // id and so is never whole; its kind then means nothing.
        FoundRecord record{};
        record.text = part;
        std::string value;
        bool known = part.compare(0, kStamp.size(), kStamp) == 0;
        if (known && ValueAt(part, "            ID          = ", &value) != std::string::npos) {
            record.kind = value == "1001" ? RecordKind::kEvent : RecordKind::kTextEvent;
            // Any other event number clears known, which leaves the id empty.
            known = value == "1001" || value == "1002";
            const char* label =
                record.kind == RecordKind::kEvent ? "Message     = event " : "Message     = text ";
            if (known && ValueAt(part, label, &value) != std::string::npos) {
                record.id = IdAtStart(value);
            }
        } else if (known && part.compare(kStamp.size(), 10, "        Er") == 0) {
            // The layouts are told apart by how the line after the stamp begins: eight spaces and
            // "Er" here, four tabs for a business error, twelve spaces and "level" for an
            // exception.
            record.kind = RecordKind::kSysError;
            if (ValueAt(part, "Error info      = sys ", &value) != std::string::npos) {
                record.id = IdAtStart(value);
            }
            ValueAt(part, "        File Name       = ", &record.bin_path);
            if (ValueAt(part, "        Packet Location = ", &value) != std::string::npos) {
                record.packet_location = std::atol(value.c_str());
            }
        } else if (known && part.compare(kStamp.size(), 4, "\t\t\t\t") == 0) {
            record.kind = RecordKind::kBizError;
            if (ValueAt(part, "Company errid    = C", &value) != std::string::npos) {
                record.id = IdAtStart(value);
            }
            ValueAt(part, "\t\t\t\tFile Name        = ", &record.bin_path);
            if (ValueAt(part, "\t\t\t\tPacket Location  = ", &value) != std::string::npos) {
                record.packet_location = std::atol(value.c_str());
            }
        } else if (known && part.compare(kStamp.size(), 17, "            level") == 0) {
            record.kind = RecordKind::kBizException;
            if (ValueAt(part, "Error info      = ex ", &value) != std::string::npos) {
                record.id = IdAtStart(value);
            }
        }
        // Whole means equal byte for byte to the text rebuilt from the id. If a cut turned 3:12
        // into 3:1, an id would still be read, but the comparison fails. File name and location
        // are taken from the record, so their truth is not tested here;
        // ExpectPacketsWhereTheRecordsSay does that.
        record.whole =
            !record.id.empty() &&
            part == ExpectedRecord(record.kind, record.id, record.bin_path, record.packet_location);
        found.push_back(std::move(record));
    }
    return found;
}

// Adds to the census without clearing it, so several files can be summed. An id found whole twice
// gets a count of 2, and broken records keep their first 400 characters for display.
void AddToCensus(const std::vector<FoundRecord>& found, RecordCensus* census) {
    for (const FoundRecord& record : found) {
        ++census->records;
        if (record.whole) {
            ++census->whole[static_cast<int>(record.kind)][record.id];
        } else {
            census->broken.push_back(record.text.substr(0, 400));
        }
    }
}

// A reported id must be found whole exactly once: absence is counted in the result and shown for
// the first nine, and a second copy fails its own expectation. Whole records that were not
// reported are ignored, so a write cut off before its report does no harm.
int ExpectReportedWholeOnce(const std::set<std::string> (&reported)[kRecordKindCount],
                            const RecordCensus& census) {
    int missing = 0;
    for (int kind = 0; kind < kRecordKindCount; ++kind) {
        for (const std::string& id : reported[kind]) {
            auto found = census.whole[kind].find(id);
            if (found == census.whole[kind].end()) {
                if (++missing < 10)
                    ADD_FAILURE() << RecordKindName(kAllRecordKinds[kind]) << " " << id;
            } else {
                EXPECT_EQ(found->second, 1) << id;
            }
        }
    }
    return missing;
}

std::vector<std::string> FilesWithExtension(const std::string& directory,
                                            const std::string& extension) {
    std::vector<std::string> paths;
    for (const std::string& name : ListDirectory(directory)) {
        // The name must be longer than the extension, so a file called just ".log" is not listed
        // for ".log".
        if (name.size() > extension.size() &&
            name.compare(name.size() - extension.size(), extension.size(), extension) == 0) {
            paths.push_back(directory + "/" + name);
        }
    }
    return paths;
}

// GCC announces the sanitizers with macros, Clang through __has_feature. That test is nested
// because a compiler without __has_feature could not parse it in the same condition. One return
// remains in each case.
bool SanitizedBuild() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

int ScaledCount(int release_count, int sanitizer_count) {
    int count = SanitizedBuild() ? sanitizer_count : release_count;
    const char* scale = std::getenv("TORIN_RELIABILITY_SCALE");
    int factor = scale != nullptr ? std::atoi(scale) : 1;
    // With the variable set to 3, a count of 200 becomes 600. Unset, 1, 0, negative or non-numeric
    // values leave the count as it is, so the load can be raised but not lowered.
    return factor > 1 ? count * factor : count;
}

// The line goes to the console at once and, under the key, into the test's entry in the GoogleTest
// report.
void ReportFigures(const std::string& key, const std::string& line) {
    std::cout << "[  FIGURES ] " << line << std::endl;
    ::testing::Test::RecordProperty(key, line);
}

}  // namespace torin_test
