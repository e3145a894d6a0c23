#include "records/message_format.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/always_inline.h"
#include "records/byte_copy.h"
#include "records/continuation_lines.h"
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
            CopyBytes(out_ + written_, bytes, take);
            written_ += take;
        }
        total_ += length;
    }
    void AppendDigits(const char* bytes, size_t length) {
        for (size_t i = 0; i < length; ++i) Byte(bytes[i]);
    }
    void Fill(char byte, size_t count) {
        if (written_ < room_) {
            const size_t take = count < room_ - written_ ? count : room_ - written_;
            std::memset(out_ + written_, byte, take);
            written_ += take;
        }
        total_ += count;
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
    // Bytes beyond the room are counted, never refused.
    static constexpr bool Reserve(size_t) { return true; }

  private:
    char* out_;
    size_t room_;
    size_t written_ = 0;
    size_t total_ = 0;
};

// Output that is sure of its room: each piece of a message first reserves
// the most bytes it can take, and the message is printed again through
// BoundedOutput when a reservation fails. A message that fits (nearly every
// one) so costs one compare a piece instead of one a copy.
class RoomyOutput {
  public:
    RoomyOutput(char* out, size_t room)
        : at_(out), begin_(out), end_(out + (room > 0 ? room - 1 : 0)) {}

    TORIN_ALWAYS_INLINE bool Reserve(size_t bytes) const {
        return static_cast<size_t>(end_ - at_) >= bytes;
    }
    TORIN_ALWAYS_INLINE void Byte(char byte) { *at_++ = byte; }
    TORIN_ALWAYS_INLINE void Append(const char* bytes, size_t length) {
        CopyBytes(at_, bytes, length);
        at_ += length;
    }
    TORIN_ALWAYS_INLINE void AppendDigits(const char* bytes, size_t length) {
        for (size_t i = 0; i < length; ++i) at_[i] = bytes[i];
        at_ += length;
    }
    TORIN_ALWAYS_INLINE void Fill(char byte, size_t count) {
        std::memset(at_, byte, count);
        at_ += count;
    }
    TORIN_ALWAYS_INLINE void Number(int value) { at_ += FormatDecimal(value, at_); }
    // Reserve keeps the written bytes below INT_MAX: the room of a record.
    TORIN_ALWAYS_INLINE int Finish(size_t) {
        *at_ = '\0';
        return static_cast<int>(at_ - begin_);
    }

  private:
    char* at_;
    char* const begin_;
    char* const end_;
};

// `length` bytes in a field of `width` on `output`: spaces before them, or
// after them when `left`; with `zeros`, zeros between the sign (the first of
// `sign` bytes) and the digits. `Digits`: the bytes are a number's (at most
// kMaxDecimalLength of them), copied one by one.
template <bool Digits = false, class Output>
TORIN_ALWAYS_INLINE void PutField(Output& output, const char* bytes, size_t length, size_t width,
                                  bool left, bool zeros, size_t sign = 0) {
    auto append = [&output](const char* from, size_t count) {
        if constexpr (Digits) {
            output.AppendDigits(from, count);
        } else {
            output.Append(from, count);
        }
    };
    const size_t pad = width > length ? width - length : 0;
    if (pad == 0) {
        append(bytes, length);
    } else if (left) {
        append(bytes, length);
        output.Fill(' ', pad);
    } else if (zeros) {
        append(bytes, sign);
        output.Fill('0', pad);
        append(bytes + sign, length - sign);
    } else {
        output.Fill(' ', pad);
        append(bytes, length);
    }
}

// The first "%" of `text`, or its terminator.
const char* PercentOrEnd(const char* text) {
#if defined(__GLIBC__)
    return strchrnul(text, '%');
#else
    return text + std::strcspn(text, "%");
#endif
}

// Prints `format` when every conversion in it is a plain "%d", "%i", "%s"
// or "%%" (or a closing single "%", printed as it stands), in one pass: the
// common case of a format printed once; false (with `out` to be
// overwritten) at the first other conversion.
bool FormatPlainConversions(BoundedOutput& output, const char* format, va_list values) {
    for (const char* at = format;;) {
        const char* run = at;
        at = PercentOrEnd(at);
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
                output.Byte('%');
                return true;
        }
        at += 2;
    }
}

// The digits of `value` in base 16 ("0123456789abcdef" or upper case) or 10
// into `out` (at least 10 bytes); the count.
size_t FormatUnsigned(uint32_t value, unsigned base, bool upper, char* out) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char reversed[10];
    size_t count = 0;
    do {
        reversed[count++] = digits[value % base];
        value /= base;
    } while (value != 0);
    for (size_t i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
    return count;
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

// vsnprintf of a format no plan takes.
int PrintGenerally(char* out, size_t room, const char* format, va_list values) {
    const size_t format_length = std::strlen(format);
    return EndsInSinglePercent(format, format_length)
               ? PrintWithClosingPercent(out, room, format, format_length, values)
               : std::vsnprintf(out, room, format, values);
}

}  // namespace

int FormatMessageText(char* out, size_t room, const char* format, va_list values) {
    va_list whole;
    va_copy(whole, values);
    BoundedOutput output(out, room);
    const bool plain = FormatPlainConversions(output, format, values);
    int length;
    MessagePlan plan;
    if (plain) {
        length = output.Finish(room);
    } else if (plan.Build(format)) {
        length = plan.Format(out, room, whole);
    } else {
        length = PrintGenerally(out, room, format, whole);
    }
    va_end(whole);
    return length;
}

bool MessagePlan::Build(const char* format) {
    format_ = format;
    plain_ = false;
    count_ = 0;
    if (format == nullptr) return false;
    literal_line_feed_ = std::strchr(format, '\n') != nullptr;
    for (const char* run = format;;) {
        if (count_ == kMaxSteps) return false;
        const char* at = PercentOrEnd(run);
        Step step{static_cast<uint32_t>(run - format),
                  static_cast<uint32_t>(at - run),
                  static_cast<uint32_t>(at - run) + (at[0] == '%' && at[1] == '%' ? 1 : 0),
                  0,
                  '\0',
                  false,
                  false};
        if (*at == '\0') {
            steps_[count_++] = step;
            plain_ = true;
            return true;
        }
        if (at[1] == '%') {
            // The first "%" ends the run (and belongs to it); the text goes on
            // after the second.
            ++step.literal_length;
            steps_[count_++] = step;
            run = at + 2;
            continue;
        }
        const char* spec = at + 1;
        for (;; ++spec) {
            if (*spec == '-') {
                step.left = true;
            } else if (*spec == '0') {
                step.zeros = true;
            } else {
                break;
            }
        }
        uint32_t width = 0;
        for (; *spec >= '0' && *spec <= '9'; ++spec) {
            width = width * 10 + static_cast<uint32_t>(*spec - '0');
            if (width > kMaxWidth) return false;
        }
        switch (*spec) {
            case 'd':
            case 'i':
                step.conversion = 'd';
                break;
            case 'u':
            case 'x':
            case 'X':
                step.conversion = *spec;
                break;
            case 'c':
            case 's':
                if (step.zeros) return false;
                step.conversion = *spec;
                break;
            default:
                return false;  // a precision, a length, another conversion, a closing "%"
        }
        if (step.left) step.zeros = false;  // as the C library does
        step.width = static_cast<uint16_t>(width);
        // The most bytes the conversion prints, besides a text's own.
        uint32_t longest = 10;  // 'u', 'x', 'X'
        if (step.conversion == 'd') longest = kMaxDecimalLength;
        if (step.conversion == 'c') longest = 1;
        if (step.conversion == 's') longest = 0;  // a text reserves its own
        step.reserve = step.literal_length + (width > longest ? width : longest);
        steps_[count_++] = step;
        run = spec + 1;
    }
}

template <class Output>
int MessagePlan::FormatTo(Output& output, size_t room, va_list values, bool* line_feed) const {
    bool line_feeds = literal_line_feed_;
    for (const Step *step = steps_, *last = steps_ + count_; step != last; ++step) {
        if (!output.Reserve(step->reserve)) return kNoRoom;
        if (step->literal_length != 0)
            output.Append(format_ + step->literal_begin, step->literal_length);
        switch (step->conversion) {
            case '\0':
                break;
            case 's': {
                const char* value = va_arg(values, const char*);
                if (value == nullptr) value = "(null)";
                const char* stop = LineFeedOrEnd(value);
                size_t length = static_cast<size_t>(stop - value);
                if (*stop != '\0') {
                    line_feeds = true;
                    length += std::strlen(stop);
                }
                if (!output.Reserve(length > step->width ? length : step->width)) return kNoRoom;
                PutField(output, value, length, step->width, step->left, false);
                break;
            }
            case 'd': {
                const int value = va_arg(values, int);
                if (step->width == 0) {
                    output.Number(value);
                    break;
                }
                char digits[kMaxDecimalLength];
                PutField<true>(output, digits, FormatDecimal(value, digits), step->width,
                               step->left, step->zeros, value < 0 ? 1 : 0);
                break;
            }
            case 'c': {
                const char value = static_cast<char>(va_arg(values, int));
                if (value == '\n') line_feeds = true;
                PutField(output, &value, 1, step->width, step->left, false);
                break;
            }
            default: {  // 'u', 'x', 'X'
                const unsigned value = va_arg(values, unsigned);
                char digits[10];
                const size_t length = FormatUnsigned(value, step->conversion == 'u' ? 10 : 16,
                                                     step->conversion == 'X', digits);
                PutField<true>(output, digits, length, step->width, step->left, step->zeros);
                break;
            }
        }
    }
    if (line_feed != nullptr) *line_feed = line_feeds;
    return output.Finish(room);
}

int MessagePlan::Format(char* out, size_t room, va_list values, bool* line_feed) const {
    va_list again;
    va_copy(again, values);
    int printed = kNoRoom;
    if (room > 0) {
        RoomyOutput roomy(out, room);
        printed = FormatTo(roomy, room, values, line_feed);
    }
    if (printed == kNoRoom) {
        BoundedOutput bounded(out, room);
        printed = FormatTo(bounded, room, again, line_feed);
    }
    va_end(again);
    return printed;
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

const MessagePlan* MessagePlanCache::MakePlan(const char* format) {
    const MessagePlan* current = current_.load(std::memory_order_acquire);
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
