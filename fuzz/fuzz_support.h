// What the fuzz targets share: a scratch working directory of their own (the
// service writes below its working directory), the checks that end a run as
// a finding, and files written from an input.
#ifndef TORIN_FUZZ_FUZZ_SUPPORT_H
#define TORIN_FUZZ_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace torin_fuzz {

// For LLVMFuzzerInitialize: makes the paths libFuzzer is given absolute
// (inputs, corpus directories, -artifact_prefix=, -exact_artifact_path=,
// -dict=), keeps crash inputs in the starting directory unless told
// otherwise, then enters a fresh scratch directory that is removed when the
// process exits normally.
void EnterScratchDirectory(int* argc, char*** argv);
const std::string& ScratchDirectory();

// Replaces the file at `path` with `size` bytes of `data`.
void WriteBytes(const std::string& path, const void* data, size_t size);

// Reports a broken promise of the code under test and ends the run as a
// finding (libFuzzer keeps the input).
[[noreturn]] void Fail(const char* file, int line, const char* what);

}  // namespace torin_fuzz

#define FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : torin_fuzz::Fail(__FILE__, __LINE__, #condition))

#endif
