// The "pub" section: the application-name text, written into every record's
// location, and the file-name prefix made from it.
#include <cstring>

#include "config/configuration_state.h"
#include "config/sections.h"

namespace torin_log {

namespace {

// Work area of the application-name text; longer names are cut to fit.
constexpr size_t kNameCapacity = 1024;

// "f" of a host started from a temporary configuration file:
// ".__qelt_tmpxml_<name>.xml".
constexpr char kTemporaryFileMark[] = ".__qelt_tmpxml_";
constexpr size_t kTemporaryFileMarkLength = sizeof(kTemporaryFileMark) - 1;

// A NUL-terminated text in a fixed buffer; appends are cut to fit.
class BoundedText {
  public:
    BoundedText(char* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {
        buffer_[0] = '\0';
    }
    void Append(const char* text, size_t length) {
        if (text == nullptr) return;
        while (length > 0 && *text != '\0' && length_ + 1 < capacity_) {
            buffer_[length_++] = *text++;
            --length;
        }
        buffer_[length_] = '\0';
    }
    void Append(const char* text) { Append(text, static_cast<size_t>(-1)); }
    bool empty() const { return length_ == 0; }

  private:
    char* buffer_;
    size_t capacity_;
    size_t length_ = 0;
};

// The name between the mark and the first ".xml" after it, when "Exe" names
// the temporary-file launcher and "f" carries the mark; nothing otherwise.
void NameFromTemporaryFile(ConfigNode* args, BoundedText* name) {
    const char* exe = args->GetAttribute("Exe");
    const char* file = args->GetAttribute("f");
    const char* instance = args->GetAttribute("i");
    if (exe == nullptr || file == nullptr || instance == nullptr) return;
    if (std::strstr(exe, "qeltas") == nullptr) return;
    if (std::strncmp(file, kTemporaryFileMark, kTemporaryFileMarkLength) != 0) return;
    const char* start = file + kTemporaryFileMarkLength;
    const char* end = std::strstr(start, ".xml");
    if (end == nullptr || end == start) return;
    name->Append(start, static_cast<size_t>(end - start));
}

// True for the bytes a file name may not hold: the path separators, which
// would lead out of the log directory, control bytes, and what Windows
// forbids in names. The rule is the same on every platform, so that one
// configuration names the same files everywhere.
bool UnfitForFileName(unsigned char c) {
    if (c < 0x20 || c == 0x7f) return true;
    switch (c) {
        case '/':
        case '\\':
        case '<':
        case '>':
        case ':':
        case '"':
        case '|':
        case '?':
        case '*':
            return true;
        default:
            return false;
    }
}

// At most capacity - 1 characters of `name`, with every byte unfit for a
// file name made '_'.
void MakeFilePrefix(const char* name, char* prefix, size_t capacity) {
    size_t length = 0;
    for (; name[length] != '\0' && length + 1 < capacity; ++length) {
        const char c = name[length];
        prefix[length] = UnfitForFileName(static_cast<unsigned char>(c)) ? '_' : c;
    }
    prefix[length] = '\0';
}

}  // namespace

int ConfigurePubSection(const ConfigurationTargets& targets, ConfigNode* section) {
    char buffer[kNameCapacity];
    BoundedText name(buffer, sizeof(buffer));
    ConfigNode* args = section->GetChild("Args");
    if (args != nullptr) NameFromTemporaryFile(args, &name);

    ConfigNode* info = section->GetChild("AppInfo");
    if (info == nullptr) {
        ReportConfigurationError("PUB CONFIG ERROR: READ CO_APP_INFO FAILED.\n");
        return torin::kConfigureError;
    }
    if (name.empty()) {
        name.Append(info->GetAttribute("AppName"));
        name.Append("-");
        name.Append(info->GetAttribute("SvrName"));
        name.Append("-");
        name.Append(info->GetAttribute("AppID"));
    }
    name.Append("-");
    name.Append(info->GetAttribute("SvrID"));

    // Writers may be formatting with the old texts right now: they hold them
    // through AtomicText readings, and the old versions are freed later.
    targets.settings.app_name.Set(buffer);
    char prefix[kFilePrefixMaxLength + 1];
    MakeFilePrefix(buffer, prefix, sizeof(prefix));
    targets.files.SetFilePrefix(prefix);
    sections_seen.fetch_or(kPubSectionSeen);
    return torin::kConfigureOk;
}

}  // namespace torin_log
