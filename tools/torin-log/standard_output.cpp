/*
 * Gives std::cout a 64 KiB buffer that goes straight to the descriptor and keeps the first error.
 * After an error nothing more is written, and each later flush fails too. All functions share one
 * pointer to the buffer, so the install must precede any output. The finishing call belongs at the
 * end, because its flush sends what is still buffered.
 */
#include "standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <streambuf>

#include "diagnostics.h"

namespace torin_log_tool {

namespace {

class DescriptorBuffer : public std::streambuf {
  public:
    DescriptorBuffer() { setp(buffer_, buffer_ + sizeof(buffer_)); }
    int error() const { return error_; }
    void Fail(int error) {
        if (error_ == 0) error_ = error;
    }

  protected:
    // Called when the buffer is full. A successful drain empties it, so there is room for c; an
    // eof argument means there is nothing to store.
    int_type overflow(int_type c) override {
        if (!Drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return Drain() ? 0 : -1; }

  private:
    // Writes the buffered bytes; false (the error kept) when that fails.
    bool Drain() {
        if (error_ != 0) return false;
        const char* next = pbase();
        while (next < pptr()) {
            // A pipe may take part of the bytes, so the loop resumes after those written; a signal
            // just repeats the call.
            ssize_t written = write(STDOUT_FILENO, next, static_cast<size_t>(pptr() - next));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                // A return of zero sets no errno, hence the fixed EIO.
                error_ = written < 0 ? errno : EIO;
                setp(buffer_, buffer_ + sizeof(buffer_));
                return false;
            }
            next += written;
        }
        setp(buffer_, buffer_ + sizeof(buffer_));
        return true;
    }

    char buffer_[64 * 1024];
    int error_ = 0;
};

DescriptorBuffer* installed = nullptr;

}  // namespace

void InstallStandardOutput() {
    // Never destroyed: std::cout is flushed after the static objects are.
    installed = new DescriptorBuffer;
    std::cout.rdbuf(installed);
}

bool StandardOutputFailed() {
    return installed != nullptr && installed->error() != 0;
}

void StandardOutputGone() {
    if (installed != nullptr) installed->Fail(EPIPE);
}

int FinishStandardOutput(int status) {
    std::cout.flush();
    if (!StandardOutputFailed()) return status;
    Diagnostics diagnostics;
    diagnostics.Error(std::string("standard output: ") + std::strerror(installed->error()));
    return kExitError;
}

}  // namespace torin_log_tool
