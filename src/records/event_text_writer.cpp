// Catalogue events whose message values come as text holders.
#include <cstdlib>
#include <cstring>

#include "records/record_writer.h"
#include "records/text_format.h"

namespace torin_log {

namespace {

// The caller's holders, released when the call ends, whatever its result.
class TextHolders {
  public:
    explicit TextHolders(LogTextArg* const (&holders)[kTextArgumentCount]) {
        for (int i = 0; i < kTextArgumentCount; ++i) holders_[i] = holders[i];
    }
    ~TextHolders() {
        for (LogTextArg* holder : holders_) {
            if (holder == nullptr) continue;
            std::free(holder->text);
            delete holder;
        }
    }
    TextHolders(const TextHolders&) = delete;
    TextHolders& operator=(const TextHolders&) = delete;

    // A missing holder gives an empty text, a holder without text "(null)".
    void GetTexts(const char* (&texts)[kTextArgumentCount]) const {
        for (int i = 0; i < kTextArgumentCount; ++i) {
            const LogTextArg* holder = holders_[i];
            texts[i] = holder == nullptr ? "" : holder->text != nullptr ? holder->text : "(null)";
        }
    }

  private:
    LogTextArg* holders_[kTextArgumentCount];
};

// The Message line: the definition's format rewritten to take texts only.
// The rewrite of a format of usual length stays on the stack; only a longer
// one is allocated.
class TextMessage final : public EventMessage {
  public:
    explicit TextMessage(const TextHolders& holders) { holders.GetTexts(texts_); }
    bool Prepare(const CatalogueEvent& definition) override {
        const char* format = definition.format;
        if (format == nullptr) return true;  // no format: an empty message
        const size_t length = std::strlen(format);
        if (length + 2 <= sizeof(short_format_)) {
            RewriteForTextArgumentsInto(format, length, short_format_);
            format_ = short_format_;
            return true;
        }
        long_format_ = RewriteForTextArguments(format);
        format_ = long_format_.get();
        return format_ != nullptr;
    }
    size_t Append(char* buffer, size_t capacity, size_t head_length) override {
        return AppendEventTextMessage(buffer, capacity, head_length,
                                      format_ != nullptr ? format_ : "", texts_);
    }

  private:
    const char* texts_[kTextArgumentCount];
    const char* format_ = nullptr;
    char short_format_[512];
    OwnedText long_format_;
};

}  // namespace

int RecordWriter::WriteEventTexts(const char* location, int32_t event_no, CBaseLogFile* main_log,
                                  const CatalogueEvent* definition,
                                  LogTextArg* const (&texts)[kTextArgumentCount]) {
    TextHolders holders(texts);
    TextMessage message(holders);
    return WriteCatalogueEvent(location, event_no, main_log, definition, message);
}

}  // namespace torin_log
