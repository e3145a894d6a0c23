#include "records/message_format.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "records/decimal_text.h"

namespace torin_log {

namespace {

// Output bounded like vsnprintf's: bytes beyond the room are counted only.
class BoundedOutput {
  public:
    BoundedOutput(char* out, size_t room) : out_(out), room_(room > 0 ? room - 1 : 0) {}

    void Byte(char byte) {
        if (written_ < room_) out_[written_++] = byte;
        ++total_;
    }
    void Append(const char* bytes, size_t length) {
        if (written_ < room_) {
            const size_t take = length < room_ - written_ ? length : room_ - written_;
            std::memcpy(out_ + written_, bytes, take);
            written_ += take;
        }
        total_ += length;
    }
    void Number(int value) {
        if (room_ - written_ >= kMaxDecimalLength) {
            // Nothing was cut yet, so written and counted bytes are the same.
            const size_t length = FormatDecimal(value, out_ + written_);
            written_ += length;
            total_ += length;
            return;
        }
        char digits[kMaxDecimalLength];
        Append(digits, FormatDecimal(value, digits));
    }
    // Terminates what was written; the whole length, or -1 past INT_MAX.
    int Finish(size_t room) {
        if (room > 0) out_[written_] = '\0';
        return total_ > static_cast<size_t>(INT_MAX) ? -1 : static_cast<int>(total_);
    }

  private:
    char* out_;
    size_t room_;
    size_t written_ = 0;
    size_t total_ = 0;
};

// Prints `format` when every conversion in it is a plain one; false (with
// `out` to be overwritten) at the first other conversion. The bytes up to
// the next "%" go out in one piece.
bool FormatPlainConversions(BoundedOutput& output, const char* format, va_list values) {
    for (const char* at = format;;) {
        const char* run = at;
        while (*at != '%' && *at != '\0') ++at;
        if (at != run) output.Append(run, static_cast<size_t>(at - run));
        if (*at == '\0') return true;
        switch (at[1]) {
            case '%':
                output.Byte('%');
                break;
            case 's': {
                const char* value = va_arg(values, const char*);
                if (value == nullptr) value = "(null)";
                output.Append(value, std::strlen(value));
                break;
            }
            case 'd':
            case 'i':
                output.Number(va_arg(values, int));
                break;
            default:
                if (at[1] != '\0') return false;
                output.Byte('%');  // a single "%" ends the format: printed as it stands
                return true;
        }
        at += 2;
    }
}

// True when the format's last "%" is a single one, not the second of a "%%":
// the C library refuses such a format whole.
bool EndsInSinglePercent(const char* format, size_t length) {
    size_t run = 0;
    while (run < length && format[length - 1 - run] == '%') ++run;
    return run % 2 == 1;
}

// vsnprintf of `format` with its single closing "%" doubled, so that it
// prints as a literal "%". Formats of usual length are copied on the stack.
int PrintWithClosingPercent(char* out, size_t room, const char* format, size_t length,
                            va_list values) {
    char local[512];
    char* copy = length + 2 <= sizeof(local) ? local : static_cast<char*>(std::malloc(length + 2));
    if (copy == nullptr) return std::vsnprintf(out, room, format, values);
    std::memcpy(copy, format, length);
    copy[length] = '%';
    copy[length + 1] = '\0';
    const int printed = std::vsnprintf(out, room, copy, values);
    if (copy != local) std::free(copy);
    return printed;
}

}  // namespace

int FormatMessageText(char* out, size_t room, const char* format, va_list values) {
    va_list whole;
    va_copy(whole, values);
    BoundedOutput output(out, room);
    int length;
    if (FormatPlainConversions(output, format, values)) {
        length = output.Finish(room);
    } else {
        const size_t format_length = std::strlen(format);
        length = EndsInSinglePercent(format, format_length)
                     ? PrintWithClosingPercent(out, room, format, format_length, whole)
                     : std::vsnprintf(out, room, format, whole);
    }
    va_end(whole);
    return length;
}

bool MessagePlan::Build(const char* format) {
    format_ = format;
    plain_ = false;
    count_ = 0;
    if (format == nullptr) return false;
    const char* run = format;
    for (const char* at = format;; ++at) {
        if (*at != '%' && *at != '\0') continue;
        if (at[0] == '%' && at[1] == '%') {
            // The first "%" ends the run (and belongs to it); the text goes on
            // after the second.
            if (count_ == kMaxSteps) return false;
            steps_[count_++] = Step{static_cast<uint32_t>(run - format),
                                    static_cast<uint32_t>(at + 1 - run), '\0'};
            run = ++at + 1;
            continue;
        }
        if (count_ == kMaxSteps) return false;
        Step step{static_cast<uint32_t>(run - format), static_cast<uint32_t>(at - run), '\0'};
        if (*at == '\0') {
            steps_[count_++] = step;
            plain_ = true;
            return true;
        }
        switch (at[1]) {
            case 's':
                step.conversion = 's';
                break;
            case 'd':
            case 'i':
                step.conversion = 'd';
                break;
            default:
                return false;
        }
        steps_[count_++] = step;
        run = ++at + 1;
    }
}

int MessagePlan::Format(char* out, size_t room, va_list values) const {
    BoundedOutput output(out, room);
    for (size_t i = 0; i < count_; ++i) {
        const Step& step = steps_[i];
        if (step.literal_length != 0)
            output.Append(format_ + step.literal_begin, step.literal_length);
        if (step.conversion == 's') {
            const char* value = va_arg(values, const char*);
            if (value == nullptr) value = "(null)";
            output.Append(value, std::strlen(value));
        } else if (step.conversion == 'd') {
            output.Number(va_arg(values, int));
        }
    }
    return output.Finish(room);
}

MessagePlanCache::~MessagePlanCache() {
    FreeAll();
}

MessagePlanCache::MessagePlanCache(MessagePlanCache&& other) noexcept
    : current_(other.current_.exchange(nullptr, std::memory_order_relaxed)) {}

MessagePlanCache& MessagePlanCache::operator=(MessagePlanCache&& other) noexcept {
    if (this != &other) {
        FreeAll();
        current_.store(other.current_.exchange(nullptr, std::memory_order_relaxed),
                       std::memory_order_relaxed);
    }
    return *this;
}

void MessagePlanCache::FreeAll() {
    for (const MessagePlan* plan = current_.load(); plan != nullptr;) {
        const MessagePlan* replaced = plan->replaced_;
        delete plan;
        plan = replaced;
    }
    current_.store(nullptr);
}

const MessagePlan* MessagePlanCache::PlanOf(const char* format) {
    const MessagePlan* current = current_.load(std::memory_order_acquire);
    if (current != nullptr && current->format() == format) return current;
    MessagePlan* plan = new (std::nothrow) MessagePlan;
    if (plan == nullptr) return nullptr;
    plan->Build(format);
    do {
        plan->replaced_ = current;
    } while (!current_.compare_exchange_weak(current, plan, std::memory_order_release,
                                             std::memory_order_relaxed));
    return plan;
}

}  // namespace torin_log
