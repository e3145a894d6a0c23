// The Message line of a catalogue event: the definition's printf-style
// format with the caller's values.
//
// The conversions the catalogue uses, "%d", "%i", "%u", "%x", "%X", "%c",
// "%s" and "%%", with a width and the flags "-" (and "0" for the numbers)
// but no precision or length, are printed here directly, byte for byte as
// vsnprintf prints them ("(null)" for a null text included). Any other
// format goes through vsnprintf whole. A single "%" at the end of a format,
// which the C library refuses, prints as a literal "%" (as it does through
// WriteEventText).
#ifndef TORIN_LOG_RECORDS_MESSAGE_FORMAT_H
#define TORIN_LOG_RECORDS_MESSAGE_FORMAT_H

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace torin_log {

// vsnprintf's contract (but for a closing single "%"): at most `room` - 1 bytes of the message and
// a NUL into `out` (nothing when `room` is 0); returns the whole message's length, or a negative
// number when vsnprintf reports an error.
int FormatMessageText(char* out, size_t room, const char* format, va_list values);

// A format taken apart once, for the records of its event: its runs of
// literal bytes and its conversions, so that a record copies runs instead
// of reading the format byte by byte. A format with another conversion (or
// more than kMaxSteps pieces, or a width over kMaxWidth) has no plan and
// goes through vsnprintf.
class MessagePlan {
  public:
    static constexpr size_t kMaxSteps = 24;
    static constexpr uint32_t kMaxWidth = 4096;

    // The plan of `format`, which must outlive it; false when it has none.
    bool Build(const char* format);
    const char* format() const { return format_; }
    bool plain() const { return plain_; }
    // FormatMessageText of the plan's format, for a plain plan. With
    // `line_feed`, sets it when the message may hold a line feed (a literal
    // run, a text or a character holds one): the texts are scanned for one
    // by the same pass that finds their length, so a message without one
    // needs no second look.
    int Format(char* out, size_t room, va_list values, bool* line_feed = nullptr) const;

  private:
    struct Step {
        uint32_t literal_begin;
        uint32_t literal_length;
        uint32_t reserve;  // the most bytes the step prints, but for a text's own
        uint16_t width;
        char conversion;  // 'd', 'u', 'x', 'X', 'c', 's', or '\0' after the last run
        bool left;        // "-": padded on the right
        bool zeros;       // "0": a number padded with zeros after its sign
    };
    // What FormatTo returns when its output has no room left for a step.
    static constexpr int kNoRoom = -2;
    template <class Output>
    int FormatTo(Output& output, size_t room, va_list values, bool* line_feed) const;

    const char* format_ = nullptr;
    bool plain_ = false;
    bool literal_line_feed_ = false;
    size_t count_ = 0;
    Step steps_[kMaxSteps];  // the first count_ of them
    friend class MessagePlanCache;
    const MessagePlan* replaced_ = nullptr;
};

// The plan of an event's format, kept with its definition and made by the
// first record that needs it; read and filled without a lock (a published
// plan never changes; replaced ones are kept until the cache ends).
class MessagePlanCache {
  public:
    MessagePlanCache() = default;
    ~MessagePlanCache();
    // Moved only while the catalogue is built, before any writer sees it.
    MessagePlanCache(MessagePlanCache&& other) noexcept;
    MessagePlanCache& operator=(MessagePlanCache&& other) noexcept;

    // The plan of `format` (plain or not), made now when the cache holds
    // none for it; null without memory.
    const MessagePlan* PlanOf(const char* format) {
        const MessagePlan* current = current_.load(std::memory_order_acquire);
        return current != nullptr && current->format() == format ? current : MakePlan(format);
    }

  private:
    const MessagePlan* MakePlan(const char* format);
    void FreeAll();
    std::atomic<const MessagePlan*> current_{nullptr};
};

}  // namespace torin_log

#endif
