/*
 * Turns the words of one script command into a RecordWrite, a callable that performs one write on
 * the log service. PrepareRecordWrite looks the name up in the table of Syntaxes and hands the
 * words to that row's builder, which checks them and stores a lambda owning copies of the
 * arguments. Parsing errors therefore surface before the service is called, and the lambda can run
 * again later without the words. The same table feeds RecordCommandsHelp, so a new command needs a
 * builder and a row there.
 */
#include "record_commands.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <sstream>

#include "eventf_command.h"
#include "torin_packets/packets.h"
#include "word_arguments.h"

namespace torin_host {

namespace {

using Words = std::vector<std::string>;
using OptionalText = std::optional<std::string>;

// A field of a NAME=VALUE command and what its value stands for in the help.
struct FieldSyntax {
    const char* name;
    const char* placeholder;
    // Affects the help text, where optional fields get brackets; ParseFields does not look at it,
    // so a builder must test for a required field itself.
    bool required = false;
};

using Builder = bool (*)(const Words& words, size_t first, const EventFormats& formats,
                         RecordWrite* write, std::string* error);

// One row of the command table. A row describes its arguments either through `positional` or
// through `fields`: positional rows leave the list empty, and the others set `positional` to null.
struct RecordCommandSyntax {
    const char* name;
    const char* positional;  // synopsis of a positional command, null for NAME=VALUE fields
    std::vector<FieldSyntax> fields;
    const char* summary;
    const char* example;
    Builder build;
};

// ---------------------------------------------------------------- arguments

bool ParseFields(const Words& words, size_t first, const std::vector<FieldSyntax>& syntaxes,
                 NamedFields* fields, std::string* error) {
    std::vector<std::string> allowed;
    for (const FieldSyntax& field : syntaxes) allowed.emplace_back(field.name);
    // The command name sits at `first`, so the fields start one word later. The names collected
    // above are the ones the parser is told to accept.
    return fields->Parse(words, first + 1, &allowed, error);
}

// An omitted text field is passed to the service as missing (null).
OptionalText Text(const NamedFields& fields, const char* name) {
    const std::string* value = fields.Find(name);
    // Copying the value lets the text outlive `fields`, which is local to the builders. A field
    // that was found with an empty value stays an empty text and does not become missing.
    return value != nullptr ? OptionalText(*value) : std::nullopt;
}

// The pointer refers into `text`, so the optional must stay alive and unchanged until the service
// call returns. The lambdas ensure this by passing their own captured copies.
const char* Pass(const OptionalText& text) {
    return text ? text->c_str() : nullptr;
}

bool ReadWholeFile(const std::string& path, std::string* bytes) {
    // Binary mode keeps the packet bytes exact on platforms that would otherwise translate line
    // ends.
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The packet bytes of "packet=HEX" or "packet_file=PATH"; *given tells
// whether the line named a packet at all.
bool PacketBytes(const NamedFields& fields, std::string* bytes, bool* given, std::string* error) {
    const std::string* hex = fields.Find("packet");
    const std::string* file = fields.Find("packet_file");
    *given = hex != nullptr || file != nullptr;
    // Clearing first means that a line without a packet gives empty bytes and still succeeds.
    bytes->clear();
    if (hex != nullptr && file != nullptr) {
        *error = "give either packet= or packet_file=, not both";
        return false;
    }
    if (hex != nullptr && !ParseHexBytes(*hex, bytes)) {
        *error = "packet= needs hex bytes such as 0a0b0c, got \"" + *hex + "\"";
        return false;
    }
    if (file != nullptr && !ReadWholeFile(*file, bytes)) {
        *error = "cannot read the packet file " + *file;
        return false;
    }
    return true;
}

// Reads the listed fields in order and stops at the first one that fails. Targets earlier in the
// list may have been set by then, so callers drop their values when this returns false.
bool Integers(const NamedFields& fields, std::initializer_list<std::pair<const char*, int*>> wanted,
              std::string* error) {
    for (const auto& [name, value] : wanted) {
        if (!fields.Integer(name, 0, value, error)) return false;
    }
    return true;
}

// ------------------------------------------------------------ events

bool LocationAndNumber(const Words& words, size_t first, size_t max_values, std::string* location,
                       int* event_no, std::string* error) {
    // The name, LOCATION and NO take three words. This test must come before the next one, whose
    // unsigned subtraction would wrap around on a shorter line.
    if (words.size() < first + 3) {
        *error = words[first] + " needs LOCATION and NO";
        return false;
    }
    // For "eventf Order.Submit 1001 42 ready" with first = 0 there are 5 words, so 5 - 0 - 3 = 2
    // values are counted.
    if (words.size() - first - 3 > max_values) {
        *error = words[first] + " takes at most " + std::to_string(max_values) + " values";
        return false;
    }
    *location = words[first + 1];
    if (!ParseInteger(words[first + 2], event_no)) {
        *error = "the event number needs a 32-bit integer, got \"" + words[first + 2] + "\"";
        return false;
    }
    return true;
}

// Checks the shape of the line here and leaves matching the values against the event's format to
// PrepareEventfWrite, which gets just the words after NO.
bool BuildEventf(const Words& words, size_t first, const EventFormats& formats, RecordWrite* write,
                 std::string* error) {
    std::string location;
    int event_no = 0;
    if (!LocationAndNumber(words, first, kMaxPrintfValues, &location, &event_no, error)) {
        return false;
    }
    return PrepareEventfWrite(location, event_no,
                              Words(words.begin() + static_cast<long>(first) + 3, words.end()),
                              formats, write, error);
}

// Equals the number of text arguments in the WriteEventText call below. It also caps the values
// accepted from the line, so the holder array cannot be overrun; change all of them together.
constexpr size_t kTextHolders = 10;

// A holder as the service expects it: `new` for the holder, malloc for the
// text. The service releases both.
LogTextArg* NewHolder(const std::string& text) {
    auto* holder = new (std::nothrow) LogTextArg{nullptr};
    // The nothrow form reports exhausted memory as null, and the caller then passes that position
    // as if no text had been given.
    if (holder == nullptr) return nullptr;
    holder->text = static_cast<char*>(std::malloc(text.size() + 1));
    // The size includes the terminating zero: "box" takes 4 bytes. If malloc fails, the holder is
    // still returned, with a null text.
    if (holder->text != nullptr) std::memcpy(holder->text, text.c_str(), text.size() + 1);
    return holder;
}

// Keeps the texts as strings in the lambda and makes the holders during each call. Holders made
// here once would be released by the first write and be dangling in the second.
bool BuildEvent(const Words& words, size_t first, const EventFormats&, RecordWrite* write,
                std::string* error) {
    std::string location;
    int event_no = 0;
    if (!LocationAndNumber(words, first, kTextHolders, &location, &event_no, error)) return false;
    std::vector<std::string> texts(words.begin() + static_cast<long>(first) + 3, words.end());
    *write = [location, event_no, texts](ILogService* log) {
        // Positions beyond the given texts stay null: with "3" and 'gift box' the first two are
        // filled and the other eight are null.
        LogTextArg* holders[kTextHolders] = {};
        for (size_t i = 0; i < texts.size(); ++i) holders[i] = NewHolder(texts[i]);
        return log->WriteEventText(location.c_str(), event_no, holders[0], holders[1], holders[2],
                                   holders[3], holders[4], holders[5], holders[6], holders[7],
                                   holders[8], holders[9]);
    };
    return true;
}

// -------------------------------------------------------- system errors

const std::vector<FieldSyntax> kSysErrorFields = {
    {"function_id", "N"}, {"location", "TEXT"},     {"err_no", "N"},   {"err_info", "TEXT"},
    {"sys_err_no", "N"},  {"sys_err_info", "TEXT"}, {"packet", "HEX"}, {"packet_file", "PATH"}};

// The parsed arguments shared by syserror and syserror-data. It owns its strings, so a lambda can
// capture the whole struct by value and take pointers from its copy. Numbers left out on the line
// start from 0.
struct SysErrorArguments {
    int function_id = 0, err_no = 0, sys_err_no = 0;
    OptionalText location, err_info, sys_err_info;
    std::string packet;
};

// Does the common parsing for both system error commands, so they accept the same fields and
// differ just in the service method they call. On failure *arguments may be partly filled and must
// not be used.
bool ReadSysError(const Words& words, size_t first, SysErrorArguments* arguments,
                  std::string* error) {
    NamedFields fields;
    if (!ParseFields(words, first, kSysErrorFields, &fields, error)) return false;
    bool given = false;
    if (!Integers(fields,
                  {{"function_id", &arguments->function_id},
                   {"err_no", &arguments->err_no},
                   {"sys_err_no", &arguments->sys_err_no}},
                  error) ||
        !PacketBytes(fields, &arguments->packet, &given, error)) {
        return false;
    }
    arguments->location = Text(fields, "location");
    arguments->err_info = Text(fields, "err_info");
    arguments->sys_err_info = Text(fields, "sys_err_info");
    return true;
}

// A shared_ptr is captured because std::function needs a copyable callable: copies of the write
// then share one packet object, which lives as long as the last copy. The texts are copied with
// the lambda.
bool BuildSysError(const Words& words, size_t first, const EventFormats&, RecordWrite* write,
                   std::string* error) {
    SysErrorArguments arguments;
    if (!ReadSysError(words, first, &arguments, error)) return false;
    // The packet object is only read by the service, so one serves every call.
    auto packet = std::make_shared<torin_packets::MemoryRequestPacket>(arguments.packet,
                                                                       arguments.function_id);
    *write = [arguments, packet](ILogService* log) {
        return log->WriteSysError(packet.get(), Pass(arguments.location), arguments.err_no,
                                  Pass(arguments.err_info), arguments.sys_err_no,
                                  Pass(arguments.sys_err_info));
    };
    return true;
}

// Needs no packet object: the bytes stay in the captured string and go out as pointer and length,
// so zero bytes inside the packet are kept. A line without a packet passes length 0 with a pointer
// that is not null.
bool BuildSysErrorData(const Words& words, size_t first, const EventFormats&, RecordWrite* write,
                       std::string* error) {
    SysErrorArguments arguments;
    if (!ReadSysError(words, first, &arguments, error)) return false;
    *write = [arguments](ILogService* log) {
        return log->WriteSysErrorData(
            arguments.packet.data(), static_cast<int>(arguments.packet.size()),
            arguments.function_id, Pass(arguments.location), arguments.err_no,
            Pass(arguments.err_info), arguments.sys_err_no, Pass(arguments.sys_err_info));
    };
    return true;
}

// ------------------------------------------------------- business errors

const std::vector<FieldSyntax> kBizErrorFields = {
    {"company_errid", "TEXT"}, {"location", "TEXT"},    {"error_code", "TEXT"},
    {"biz_errno", "N"},        {"biz_errinfo", "TEXT"}, {"biz_errextinfo", "TEXT"},
    {"plat_code", "TEXT"},     {"plat_info", "TEXT"},   {"function_id", "N"},
    {"packet", "HEX"},         {"packet_file", "PATH"}};

// Parses the fields into local copies, then decides whether a packet object accompanies the
// record. The texts and the optional packet are captured by value, so the write does not depend on
// `fields`, which ends with this function.
bool BuildBizError(const Words& words, size_t first, const EventFormats&, RecordWrite* write,
                   std::string* error) {
    NamedFields fields;
    if (!ParseFields(words, first, kBizErrorFields, &fields, error)) return false;
    int biz_errno = 0, function_id = 0;
    std::string bytes;
    bool packet_given = false;
    if (!Integers(fields, {{"biz_errno", &biz_errno}, {"function_id", &function_id}}, error) ||
        !PacketBytes(fields, &bytes, &packet_given, error)) {
        return false;
    }
    // A packet object goes with the record when the line speaks of one.
    std::shared_ptr<torin_packets::MemoryRequestPacket> packet;
    // The test is for presence, not value: function_id=0 still creates a packet, with empty bytes
    // if none were given. Without any of the three fields `packet` stays empty and packet.get()
    // passes null.
    if (packet_given || fields.Find("function_id") != nullptr) {
        packet = std::make_shared<torin_packets::MemoryRequestPacket>(bytes, function_id);
    }
    // Groups the seven optional texts so that one name captures them all. The initialisers are
    // matched by position, so their order must follow the member order.
    struct Texts {
        OptionalText company_errid, location, error_code, biz_errinfo, biz_errextinfo, plat_code,
            plat_info;
    } texts{Text(fields, "company_errid"),  Text(fields, "location"),
            Text(fields, "error_code"),     Text(fields, "biz_errinfo"),
            Text(fields, "biz_errextinfo"), Text(fields, "plat_code"),
            Text(fields, "plat_info")};
    *write = [texts, biz_errno, packet](ILogService* log) {
        // Built anew in each call, because it holds bare pointers into the captured texts. Its
        // values are also positional, with biz_errno fourth, so they must follow the field order
        // of BizErrorInfo.
        BizErrorInfo info{Pass(texts.company_errid), Pass(texts.location),
                          Pass(texts.error_code),    biz_errno,
                          Pass(texts.biz_errinfo),   Pass(texts.biz_errextinfo),
                          Pass(texts.plat_code),     Pass(texts.plat_info)};
        return log->WriteBizError(packet.get(), &info);
    };
    return true;
}

// --------------------------------------------------- business exceptions

const std::vector<FieldSyntax> kBizExceptionFields = {
    {"level", "N", true}, {"location", "TEXT"},     {"err_no", "N"},     {"err_info", "TEXT"},
    {"sys_err_no", "N"},  {"sys_err_info", "TEXT"}, {"function_id", "N"}};

// Passes its values directly to the service, with no packet; function_id travels as a plain number
// at the end of the call.
bool BuildBizException(const Words& words, size_t first, const EventFormats&, RecordWrite* write,
                       std::string* error) {
    NamedFields fields;
    if (!ParseFields(words, first, kBizExceptionFields, &fields, error)) return false;
    // Presence has to be asked for explicitly: `level` starts at 0, which is itself a valid level,
    // so the number alone could not show that the field was left out.
    if (fields.Find("level") == nullptr) {
        *error = "bizex needs level=N (0 Debug ... 6 Unknown)";
        return false;
    }
    int level = 0, err_no = 0, sys_err_no = 0, function_id = 0;
    if (!Integers(fields,
                  {{"level", &level},
                   {"err_no", &err_no},
                   {"sys_err_no", &sys_err_no},
                   {"function_id", &function_id}},
                  error)) {
        return false;
    }
    // Local copies are needed since the lambda below captures by value whatever it names;
    // capturing `fields` pointers instead would leave them dangling.
    OptionalText location = Text(fields, "location"), err_info = Text(fields, "err_info"),
                 sys_err_info = Text(fields, "sys_err_info");
    *write = [=](ILogService* log) {
        return log->WriteBizException(level, Pass(location), err_no, Pass(err_info), sys_err_no,
                                      Pass(sys_err_info), function_id);
    };
    return true;
}

// ------------------------------------------------------------------ table

const std::vector<RecordCommandSyntax>& Syntaxes() {
    // Built once, on the first call, and never changed afterwards. That keeps the pointers handed
    // out by FindSyntax valid for the rest of the program, and it happens after the field lists
    // above are initialised when first used from main.
    static const std::vector<RecordCommandSyntax> syntaxes = {
        {"eventf",
         "LOCATION NO [VALUE...]",
         {},
         "Writes catalogue event NO with WriteEvent. Each VALUE is passed as the event's format "
         "in the catalogue takes it: an int for %d %i %o %u %x %X %c and a * width, a text "
         "for %s (at most 8). Values that do not match the format are refused.",
         "eventf Order.Submit 1001 42 ready",
         BuildEventf},
        {"event",
         "LOCATION NO [TEXT...]",
         {},
         "Writes catalogue event NO with WriteEventText: up to 10 texts, each in a holder that "
         "the service releases; every conversion of the format takes a text.",
         "event Order.Submit 1002 3 'gift box'",
         BuildEvent},
        {"syserror", nullptr, kSysErrorFields,
         "Writes a system error with WriteSysError: a request packet object with function_id "
         "and the bytes of packet= (hex) or packet_file=. An omitted text is passed as missing.",
         "syserror function_id=100 location=Store.Save err_no=7 err_info='cannot save' "
         "sys_err_no=28 sys_err_info='No space left' packet=0a0b0c0d0e",
         BuildSysError},
        {"syserror-data", nullptr, kSysErrorFields,
         "Writes the same record with WriteSysErrorData, from the raw packet bytes.",
         "syserror-data function_id=101 location=Load err_no=2 err_info=missing sys_err_no=2 "
         "sys_err_info=ENOENT packet_file=request.bin",
         BuildSysErrorData},
        {"bizerror", nullptr, kBizErrorFields,
         "Writes a business error with WriteBizError. With function_id=, packet= or "
         "packet_file= a request packet goes with it, without them none.",
         "bizerror company_errid=C042 location=Pay error_code=E17 biz_errno=17 "
         "biz_errinfo='card refused' plat_code=P1 plat_info=declined function_id=200 "
         "packet=cafe",
         BuildBizError},
        {"bizex", nullptr, kBizExceptionFields,
         "Writes a business exception with WriteBizException (level= is required; it goes to "
         "\".bizx\", or to \".log\" when the plug-in argument AddBizExToLog is set).",
         "bizex level=3 location=Pay.Check err_no=31 err_info='limit exceeded' sys_err_no=0 "
         "sys_err_info=none function_id=300",
         BuildBizException},
    };
    return syntaxes;
}

// Compares by content and case, and returns null for an unknown name; the linear search is enough
// for a table this small.
const RecordCommandSyntax* FindSyntax(const std::string& name) {
    for (const RecordCommandSyntax& syntax : Syntaxes()) {
        if (name == syntax.name) return &syntax;
    }
    return nullptr;
}

}  // namespace

std::vector<RecordCommandHelp> RecordCommandsHelp() {
    std::vector<RecordCommandHelp> help;
    for (const RecordCommandSyntax& syntax : Syntaxes()) {
        // Positional rows take their synopsis as written; for the others it is assembled from the
        // fields. For bizex it starts "level=N [location=TEXT] [err_no=N]", with the brackets
        // marking what may be left out.
        std::string synopsis = syntax.positional != nullptr ? syntax.positional : "";
        for (const FieldSyntax& field : syntax.fields) {
            std::string word = std::string(field.name) + "=" + field.placeholder;
            synopsis += (synopsis.empty() ? "" : " ") + (field.required ? word : "[" + word + "]");
        }
        help.push_back({syntax.name, synopsis, syntax.summary, syntax.example});
    }
    return help;
}

bool IsRecordCommand(const std::string& name) {
    return FindSyntax(name) != nullptr;
}

bool PrepareRecordWrite(const Words& words, size_t first, const EventFormats& formats,
                        RecordWrite* write, std::string* error) {
    // The bounds test comes first, so an empty line or a `first` past the end gives the same error
    // as an unknown name instead of reading outside the vector.
    const RecordCommandSyntax* syntax = first < words.size() ? FindSyntax(words[first]) : nullptr;
    if (syntax == nullptr) {
        *error = "not a record command";
        return false;
    }
    // The builder receives the same `first`, still pointing at the command name, since it skips
    // the name itself and uses it in messages.
    return syntax->build(words, first, formats, write, error);
}

std::string DescribeWriteResult(int result) {
    static const struct {
        int code;
        const char* meaning;
    } kMeanings[] = {{torin::kWriteOk, "ok"},
                     {torin::kWriteNothing, "nothing written"},
                     {torin::kWriteShort, "short write"},
                     {torin::kWriteNoFile, "no file object"},
                     {torin::kWriteNoBuffer, "no buffer"},
                     {torin::kWriteTooLong, "does not fit"}};
    // Stays in place when no code in the table matches, so an unlisted result is still shown with
    // its number.
    const char* meaning = "unknown result";
    for (const auto& known : kMeanings) {
        if (known.code == result) meaning = known.meaning;
    }
    return std::to_string(result) + " (" + meaning + ")";
}

}  // namespace torin_host
