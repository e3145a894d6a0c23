// AtomicText: a reading keeps its version intact across replacements, and
// replaced versions are freed once no reading can hold them.
#include "platform/atomic_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace torin_log {

// The versions a text keeps besides the current one.
class AtomicTextTestPeer {
  public:
    static int Retired(const AtomicText& text) {
        int count = 0;
        for (const AtomicText::Version* list : text.retired_) {
            for (; list != nullptr; list = list->next_retired) ++count;
        }
        return count;
    }
};

namespace {

const char* const kNames[] = {"Gateway-Svr-1-1", "Settle-Svr-2-2"};

TEST(AtomicText, ReplacedVersionsAreFreedWithoutReaders) {
    AtomicText text("first");
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(text.Set(kNames[i % 2]));
        EXPECT_LE(AtomicTextTestPeer::Retired(text), 1) << "after change " << i;
    }
    EXPECT_STREQ(text.Get(), kNames[1]);
}

TEST(AtomicText, AReadingKeepsItsVersionUntilItEnds) {
    AtomicText text(kNames[0]);
    {
        const AtomicText::Reading reading(text);
        const uint64_t number = reading.number();
        for (int i = 1; i <= 50; ++i) ASSERT_TRUE(text.Set(kNames[i % 2]));
        EXPECT_STREQ(reading.get(), kNames[0]);
        EXPECT_EQ(reading.number(), number);
        // What the reading may hold is kept.
        EXPECT_GE(AtomicTextTestPeer::Retired(text), 1);
    }
    // Once the reading is gone, two replacements free everything it kept.
    text.Set("after-1");
    text.Set("after-2");
    EXPECT_LE(AtomicTextTestPeer::Retired(text), 1);
    const AtomicText::Reading reading(text);
    EXPECT_STREQ(reading.get(), "after-2");
}

// A reader held up in the middle of its reading (a writer taken off its
// processor) lets no more than a bounded number of versions pile up: the
// replacements then wait for it, and go on when it ends.
TEST(AtomicText, AHeldUpReaderBoundsWhatIsKept) {
    AtomicText text(kNames[0]);
    std::atomic<bool> reading_taken{false}, release{false};
    std::thread reader([&] {
        const AtomicText::Reading reading(text);
        reading_taken.store(true);
        while (!release.load()) std::this_thread::yield();
        EXPECT_STREQ(reading.get(), kNames[0]);
    });
    while (!reading_taken.load()) std::this_thread::yield();
    std::atomic<int> replaced{0};
    std::thread replacer([&] {
        for (int i = 1; i <= 1000; ++i) {
            text.Set(kNames[i % 2]);
            replaced.fetch_add(1);
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // At most 64 versions of each epoch are kept meanwhile.
    EXPECT_LE(replaced.load(), 130) << "the replacements did not wait for the reader";
    release.store(true);
    replacer.join();
    reader.join();
    EXPECT_EQ(replaced.load(), 1000);
}

TEST(AtomicText, EveryVersionHasItsOwnNumber) {
    AtomicText text;
    EXPECT_EQ(AtomicText::Reading(text).get(), nullptr);
    EXPECT_EQ(AtomicText::Reading(text).number(), 0u);
    text.Set(kNames[0]);
    const uint64_t first = AtomicText::Reading(text).number();
    text.Set(kNames[0]);  // the same text keeps its version
    EXPECT_EQ(AtomicText::Reading(text).number(), first);
    text.Set(kNames[1]);
    const uint64_t second = AtomicText::Reading(text).number();
    text.Set(kNames[0]);
    EXPECT_NE(second, first);
    EXPECT_NE(AtomicText::Reading(text).number(), first);
    EXPECT_NE(AtomicText::Reading(text).number(), second);
    EXPECT_NE(AtomicText::Reading(text).number(), 0u);
}

// Readers never see a freed or torn text while another thread replaces it
// (the sanitizer builds watch the memory), and what is kept stays small.
TEST(AtomicText, ReadersBesideReplacements) {
    AtomicText text(kNames[0]);
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            while (!stop.load(std::memory_order_relaxed)) {
                const AtomicText::Reading reading(text);
                const char* name = reading.GetOrEmpty();
                if (std::strcmp(name, kNames[0]) != 0 && std::strcmp(name, kNames[1]) != 0) {
                    wrong.fetch_add(1);
                }
            }
        });
    }
    int most_retired = 0;
    for (int i = 0; i < 100000; ++i) {
        text.Set(kNames[i % 2]);
        most_retired = std::max(most_retired, AtomicTextTestPeer::Retired(text));
    }
    stop.store(true);
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_LE(most_retired, 130);
    text.Set("after-1");
    text.Set("after-2");
    EXPECT_LE(AtomicTextTestPeer::Retired(text), 1);
    RecordProperty("most_retired", most_retired);
}

}  // namespace
}  // namespace torin_log
