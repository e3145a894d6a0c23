/*
 * Lists the files of a log directory or prints those with one extension. Both public functions get
 * a sorted list from RegularFiles and differ in what an empty result means: ListLogFiles prints a
 * note and succeeds, ShowLogFiles fails with a message.
 */
#include "log_listing.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace torin_host {

namespace {

namespace fs = std::filesystem;

bool RegularFiles(const std::string& directory, std::vector<fs::path>* files, std::string* error) {
    std::error_code failure;
    fs::directory_iterator entries(directory, failure);
    if (failure) {
        *error = "cannot list " + directory + ": " + failure.message();
        return false;
    }
    for (const fs::directory_entry& entry : entries) {
        // Subdirectories are left out, and so is an entry whose type cannot be read, because the
        // call then returns false.
        if (entry.is_regular_file(failure)) files->push_back(entry.path());
    }
    // The order of a directory_iterator is unspecified; sorting makes the output repeatable.
    std::sort(files->begin(), files->end());
    return true;
}

void HexDump(const std::string& bytes, std::ostream& out) {
    char text[24];
    for (size_t line = 0; line < bytes.size(); line += 16) {
        std::snprintf(text, sizeof(text), "%06zx", line);
        out << text << " ";
        for (size_t i = line; i < std::min(bytes.size(), line + 16); ++i) {
            // Without the cast a byte such as 0xff could be sign-extended and print as ffffffff.
            std::snprintf(text, sizeof(text), " %02x", static_cast<unsigned char>(bytes[i]));
            out << text;
        }
        out << "\n";
    }
}

}  // namespace

bool ListLogFiles(const std::string& directory, std::ostream& out, std::string* error) {
    std::vector<fs::path> files;
    if (!RegularFiles(directory, &files, error)) return false;
    for (const fs::path& file : files) {
        std::error_code failure;
        auto size = fs::file_size(file, failure);
        char text[32];
        // A size that cannot be read is shown as 0, so the file still appears in the list.
        std::snprintf(text, sizeof(text), "%10llu  ",
                      static_cast<unsigned long long>(failure ? 0 : size));
        out << text << file.filename().string() << "\n";
    }
    if (files.empty()) out << "(no files in " << directory << ")\n";
    return true;
}

bool ShowLogFiles(const std::string& directory, const std::string& extension, std::ostream& out,
                  std::string* error) {
    std::vector<fs::path> files;
    if (!RegularFiles(directory, &files, error)) return false;
    bool shown = false;
    for (const fs::path& file : files) {
        // `extension` comes without its dot, and only the last part of a name counts: "a.log.bin"
        // matches "bin", not "log".
        if (file.extension().string() != "." + extension) continue;
        std::ifstream in(file, std::ios::binary);
        // Binary mode makes the byte count match the file. The extra parentheses keep the line
        // from being parsed as a function declaration.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        out << "==> " << file.filename().string() << " (" << bytes.size() << " bytes) <==\n";
        if (extension == "bin") {
            HexDump(bytes, out);
        } else {
            out << bytes;
            // Ends an unfinished last line so that the next header starts on its own line.
            if (!bytes.empty() && bytes.back() != '\n') out << "\n";
        }
        shown = true;
    }
    if (!shown) {
        *error = "no ." + extension + " file in " + directory;
        return false;
    }
    return true;
}

}  // namespace torin_host
