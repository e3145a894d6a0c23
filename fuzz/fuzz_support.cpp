/*
 * Prepares the process a fuzz target runs in and gives its checks one way to fail.
 * EnterScratchDirectory rewrites the command line, moves the process into a new temporary
 * directory and registers RemoveScratch for exit. The directory's path is kept in one variable,
 * which ScratchDirectory hands out, so it is empty until that call has succeeded. WriteBytes
 * reports its errors through Fail, which does not return.
 */
#include "fuzz_support.h"

#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace torin_fuzz {

namespace {

std::string scratch;

void RemoveScratch() {
    if (scratch.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

// Kept for the process's lifetime: libFuzzer holds on to argv.
std::vector<std::string>* arguments = new std::vector<std::string>;
std::vector<char*>* pointers = new std::vector<char*>;

std::string Absolute(const std::string& path, const std::string& base) {
    if (path.empty() || path[0] == '/') return path;
    return base + "/" + path;
}

}  // namespace

void EnterScratchDirectory(int* argc, char*** argv) {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof(cwd)) == nullptr) {
        std::perror("getcwd");
        std::exit(2);
    }
    const std::string base = cwd;
    const char* const kPathFlags[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict="};
    bool has_artifact_place = false;
    for (int i = 0; i < *argc; ++i) {
        std::string argument = (*argv)[i];
        // Argument 0 is the program name and stays as it is. Started in /work, a bare "corpus"
        // becomes "/work/corpus"; without this it would be looked up in the scratch directory
        // after the chdir.
        if (i > 0 && !argument.empty() && argument[0] != '-') {
            argument = Absolute(argument, base);
        }
        for (const char* flag : kPathFlags) {
            size_t length = std::strlen(flag);
            if (argument.compare(0, length, flag) != 0) continue;
            if (std::strcmp(flag, "-dict=") != 0) has_artifact_place = true;
            argument = flag + Absolute(argument.substr(length), base);
        }
        arguments->push_back(argument);
    }
    // The closing slash matters because libFuzzer puts the prefix directly before the file name.
    if (!has_artifact_place) arguments->push_back("-artifact_prefix=" + base + "/");
    // Pointers are taken only once the list is complete: a later push_back could move the strings
    // and leave earlier pointers dangling.
    for (std::string& argument : *arguments) pointers->push_back(argument.data());
    pointers->push_back(nullptr);
    *argc = static_cast<int>(arguments->size());
    *argv = pointers->data();

    const char* temporary = std::getenv("TMPDIR");
    std::string pattern =
        std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") +
        "/torin_fuzz_XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr || chdir(buffer.data()) != 0) {
        std::perror("scratch directory");
        std::exit(2);
    }
    scratch = buffer.data();
    std::atexit(RemoveScratch);
}

const std::string& ScratchDirectory() {
    return scratch;
}

void WriteBytes(const std::string& path, const void* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) Fail(__FILE__, __LINE__, "cannot write a scratch file");
    if (size > 0 && std::fwrite(data, 1, size, file) != size) {
        Fail(__FILE__, __LINE__, "cannot write a scratch file");
    }
    std::fclose(file);
}

void Fail(const char* file, int line, const char* what) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    // The trap ends the process without flushing stdio or running exit handlers.
    std::fflush(stderr);
    __builtin_trap();
}

}  // namespace torin_fuzz
