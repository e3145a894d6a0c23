// The filter set: mask normalisation, order, registration through filter
// arguments, and the release of the stored objects.
#include "records/filter.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plugin/log_service.h"
#include "support/log_service_peer.h"
#include "support/service_reset.h"

namespace torin_log {
namespace {

// A filter object that notes every Release in a shared journal.
class JournalFilter : public IKnown {
  public:
    JournalFilter(std::vector<std::string>* journal, std::string name)
        : journal_(journal), name_(std::move(name)) {}
    int QueryInterface(const char*, IKnown**) override { return 0; }
    int AddRef() override { return 1; }
    // Notes the call and frees nothing, so a filter may live on the stack or in a unique_ptr, as
    // long as it outlives the set that holds it.
    int Release() override {
        journal_->push_back(name_);
        return 1;
    }

  private:
    // Borrowed: the journal has to outlive the last Release, which may come from a set's
    // destructor.
    std::vector<std::string>* journal_;
    std::string name_;
};

std::vector<uint32_t> Masks(const CFilter& set) {
    return std::vector<uint32_t>(set.masks, set.masks + set.count);
}

std::vector<std::string> Names(const CFilter& set) {
    std::vector<std::string> names;
    // A null name is shown as "", since building a std::string from a null pointer is undefined.
    for (int32_t i = 0; i < set.count; ++i) names.push_back(set.names[i] ? set.names[i] : "");
    return names;
}

// The low 16 bits shrink to their lowest set bit and the high 16 bits pass unchanged: 6 (binary
// 110) is stored as 2, and 0xFFFFFFFF as 0xFFFF0000 | 1.
TEST(FilterSet, MasksKeepOnlyTheirLowestLowBit) {
    struct Case {
        uint32_t given;
        uint32_t stored;
    } cases[] = {
        {5, 1},
        {6, 2},
        {(1u << 1) | (1u << 2) | (1u << 16) | (1u << 17), (1u << 1) | (1u << 16) | (1u << 17)},
        {1u << 16, 1u << 16},
        {0, 0},
        {0xFFFFFFFFu, 0xFFFF0001u},
        {0x8000, 0x8000},
    };
    std::vector<std::string> journal;
    for (const Case& c : cases) {
        JournalFilter filter(&journal, "f");  // outlives the set, which releases it
        CFilter set;
        ASSERT_EQ(set.Insert("f", &filter, c.given), 1);
        ASSERT_EQ(set.count, 1);
        EXPECT_EQ(set.masks[0], c.stored) << std::hex << c.given;
    }
}

TEST(FilterSet, EntriesOrderedByNonIncreasingKeyAndInsertionAmongEquals) {
    std::vector<std::string> journal;
    // Declared before the set, so that they are destroyed after it and its destructor can still
    // call Release on them.
    JournalFilter a(&journal, "a"), b(&journal, "b"), c(&journal, "c"), d(&journal, "d"),
        e(&journal, "e"), f(&journal, "f"), g(&journal, "g");
    CFilter set;
    set.Insert("a", &a, 1);
    set.Insert("b", &b, 4);
    set.Insert("c", &c, 2);
    EXPECT_EQ(Names(set), (std::vector<std::string>{"b", "c", "a"}));
    set.Insert("d", &d, 2);
    EXPECT_EQ(Names(set), (std::vector<std::string>{"b", "c", "d", "a"}));
    set.Insert("e", &e, 0x10000);  // order key 0: after all others
    set.Insert("f", &f, 0x8000);
    set.Insert("g", &g, 0x8000);
    EXPECT_EQ(Names(set), (std::vector<std::string>{"f", "g", "b", "c", "d", "a", "e"}));
    // 0x10000 is the largest of these numbers yet stands last, because only the low 16 bits count
    // for the order.
    EXPECT_EQ(Masks(set), (std::vector<uint32_t>{0x8000, 0x8000, 4, 2, 2, 1, 0x10000}));
    EXPECT_EQ(set.objects[0], &f);
    EXPECT_EQ(set.objects[6], &e);
}

TEST(FilterSet, DestructionReleasesEachObjectOnceInTheSetsOrder) {
    std::vector<std::string> journal;
    JournalFilter a(&journal, "a"), b(&journal, "b"), c(&journal, "c");
    {
        // The inner scope ends the set's life before the journal is checked.
        CFilter set;
        set.Insert("a", &a, 1);
        set.Insert("b", &b, 4);
        set.Insert("c", &c, 2);
        set.Insert("none", nullptr, 8);
        EXPECT_TRUE(journal.empty());
    }
    // Release follows the stored order of keys 4, 2, 1, not the order of insertion; the null
    // object leaves no entry.
    EXPECT_EQ(journal, (std::vector<std::string>{"b", "c", "a"}));
}

TEST(FilterSet, NamesAreTheSetsOwnCopies) {
    std::vector<std::string> journal;
    JournalFilter a(&journal, "a");
    CFilter set;
    std::string name = "audit";
    set.Insert(name.c_str(), &a, 1);
    // The new text has the same length, so the string can reuse its storage; a set that had kept
    // the caller's pointer would then read "xxxxx".
    name.assign("xxxxx");
    EXPECT_STREQ(set.names[0], "audit");
}

TEST(FilterSet, ConcurrentInsertsAreSerialised) {
    std::vector<std::string> journal;
    std::vector<std::unique_ptr<JournalFilter>> filters;
    // All 400 filters are made before the threads start, so the threads only read this vector and
    // never grow it.
    for (int i = 0; i < 8 * 50; ++i) {
        filters.push_back(std::make_unique<JournalFilter>(&journal, "f"));
    }
    CFilter set;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // Each thread takes its own 50 filters (thread 3 uses 150 to 199), while the masks
                // overlap between threads: t = 7 and i = 10 give 17 % 16 = 1, so mask 2.
                set.Insert("f", filters[t * 50 + i].get(), 1u << ((t + i) % 16));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // An insertion lost to a race would leave fewer than 8 * 50 entries.
    ASSERT_EQ(set.count, 400);
    for (int32_t i = 1; i < set.count; ++i) {
        EXPECT_GE(set.masks[i - 1] & 0xFFFF, set.masks[i] & 0xFFFF) << i;
    }
}

class ServiceFilters : public ::testing::Test {
  protected:
    void SetUp() override {
        log_ = GetLogServiceInstance();
        ASSERT_NE(log_, nullptr);
        ASSERT_NE(torin_log::LogServiceTestPeer::filter_set(log_), nullptr);
    }
    // The service's filter set releases its filters when the service goes:
    // that happens here, while the fixture's filters still exist.
    void TearDown() override { ResetLogServiceForTests(); }
    // Fills the service's argument list directly through the peer. The order of calls matters,
    // because a lookup gives the first match; nothing here deletes the argument after Append.
    void AddArgument(const char* sid, const char* fid, int32_t mode) {
        auto* argument = new FilterArgument;
        argument->sid = CopyText(sid);
        argument->fid = CopyText(fid);
        argument->mode = mode;
        torin_log::LogServiceTestPeer::filter_arguments(log_).Append(argument);
    }
    CLog* log_ = nullptr;
    std::vector<std::string> journal_;
    // These take the address of journal_, which is declared above them and so is built first and
    // destroyed last.
    JournalFilter audit{&journal_, "audit"}, trace{&journal_, "trace"}, filter{&journal_, "f"};
};

TEST_F(ServiceFilters, RegisterFilterTakesNameAndMaskFromTheFirstMatchingArgument) {
    AddArgument("s1", "audit", 6);
    AddArgument("s2", "trace", 1);  // no "mode" in the document gives 1
    AddArgument("s3", "audit", 4);
    EXPECT_EQ(log_->FindFilterArgument("audit")->sid.get(), std::string("s1"));
    EXPECT_EQ(log_->FindFilterArgument("Audit"), nullptr);
    EXPECT_EQ(log_->FindFilterArgument(nullptr), nullptr);

    // Registered first but stored second: trace has key 1, while audit gets key 2 from mode 6 of
    // "s1", not 4 from "s3".
    EXPECT_EQ(log_->RegisterFilter(&trace, "trace"), 1);
    EXPECT_EQ(log_->RegisterFilter(&audit, "audit"), 1);
    CFilter& set = *torin_log::LogServiceTestPeer::filter_set(log_);
    EXPECT_EQ(Names(set), (std::vector<std::string>{"audit", "trace"}));
    EXPECT_EQ(Masks(set), (std::vector<uint32_t>{2, 1}));
}

TEST_F(ServiceFilters, WhatIsNotStored) {
    AddArgument("s1", "audit", 1);
    EXPECT_EQ(log_->RegisterFilter(&filter, "unknown"), 0);
    EXPECT_EQ(log_->RegisterFilter(nullptr, "audit"), 0);
    EXPECT_EQ(log_->RegisterFilter(&filter, nullptr), 0);
    // A null object gives 1 although nothing is stored, so the result alone does not tell that the
    // set has grown.
    EXPECT_EQ(log_->AddFilter("direct", nullptr, 1), 1);
    EXPECT_EQ(torin_log::LogServiceTestPeer::filter_set(log_)->count, 0);
    // AddFilter needs no matching argument. The low half 3 becomes 1 and the high half 0x30000
    // stays, giving 0x30001.
    EXPECT_EQ(log_->AddFilter("direct", &filter, 0x30003), 1);
    EXPECT_EQ(Masks(*torin_log::LogServiceTestPeer::filter_set(log_)),
              (std::vector<uint32_t>{0x30001}));
    EXPECT_EQ(Names(*torin_log::LogServiceTestPeer::filter_set(log_)),
              (std::vector<std::string>{"direct"}));

    // Without a filter set nothing can be stored.
    CFilter* set = torin_log::LogServiceTestPeer::filter_set(log_);
    torin_log::LogServiceTestPeer::filter_set(log_) = nullptr;
    EXPECT_EQ(log_->AddFilter("direct", &filter, 1), 0);
    EXPECT_EQ(log_->RegisterFilter(&filter, "audit"), 0);
    // Put back before TearDown, so that the service again holds the set with the stored filter
    // when it is reset.
    torin_log::LogServiceTestPeer::filter_set(log_) = set;
    EXPECT_TRUE(journal_.empty());
}

}  // namespace
}  // namespace torin_log
