// The writers' lists by function id: every position comes back in order
// across segment boundaries, a reader's bound steps over positions past
// its snapshot, and the lists are given up (describing only the entries
// before end()) when the table or the capacity runs out.
#include "files/function_lists.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using torin_log::FunctionLists;

// Positions 0 .. count-1 spread over `functions` ids (1 .. functions) in
// turn, and the list each id should hold.
std::vector<std::vector<uint32_t>> AddInTurn(FunctionLists* lists, size_t count, int functions) {
    std::vector<std::vector<uint32_t>> expected(static_cast<size_t>(functions) + 1);
    for (size_t position = 0; position < count; ++position) {
        const int function_id = 1 + static_cast<int>(position % static_cast<size_t>(functions));
        lists->Add(function_id, position);
        expected[static_cast<size_t>(function_id)].push_back(static_cast<uint32_t>(position));
    }
    return expected;
}

void ExpectLists(const FunctionLists& lists, const std::vector<std::vector<uint32_t>>& expected) {
    for (size_t function_id = 1; function_id < expected.size(); ++function_id) {
        SCOPED_TRACE("function " + std::to_string(function_id));
        const FunctionLists::List* list = lists.Find(static_cast<int32_t>(function_id));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->length(), expected[function_id].size());
        for (size_t index = 0; index < list->length(); ++index) {
            ASSERT_EQ(list->at(index), expected[function_id][index]) << "index " << index;
        }
    }
}

TEST(FunctionLists, KeepEveryPositionAcrossSegments) {
    // One id alone runs through the growing segments into the fixed ones;
    // seven in turn fill their segments at different places.
    struct Case {
        size_t count;
        int functions;
    } const cases[] = {{1, 1}, {16, 1}, {17, 1}, {8176, 1}, {8177, 1}, {40000, 1}, {60000, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " positions, " + std::to_string(c.functions) +
                     " ids");
        FunctionLists lists(100000);
        const auto expected = AddInTurn(&lists, c.count, c.functions);
        EXPECT_EQ(lists.end(), SIZE_MAX);
        ExpectLists(lists, expected);
        EXPECT_EQ(lists.Find(c.functions + 1), nullptr);
    }
}

TEST(FunctionLists, LengthBelowStepsOverPositionsPastTheBound) {
    FunctionLists lists(100000);
    AddInTurn(&lists, 30000, 3);  // id 1 holds 0, 3, 6, ...
    const FunctionLists::List* list = lists.Find(1);
    ASSERT_NE(list, nullptr);
    struct Case {
        size_t bound, length;
    } const cases[] = {{0, 0},         {1, 1},         {3, 1},       {4, 2},
                       {29998, 10000}, {30000, 10000}, {24529, 8177}};
    for (const Case& c : cases) {
        EXPECT_EQ(list->LengthBelow(c.bound), c.length) << "bound " << c.bound;
    }
}

TEST(FunctionLists, GivenUpPastTheTableOrTheCapacity) {
    // The table: the first id past it ends the lists at its entry; the
    // earlier lists stay whole and nothing is added after.
    FunctionLists table(100000);
    auto expected = AddInTurn(&table, FunctionLists::kMaxFunctions, FunctionLists::kMaxFunctions);
    table.Add(1, FunctionLists::kMaxFunctions);
    table.Add(FunctionLists::kMaxFunctions + 1, FunctionLists::kMaxFunctions + 1);
    table.Add(1, FunctionLists::kMaxFunctions + 2);
    expected[1].push_back(FunctionLists::kMaxFunctions);
    EXPECT_EQ(table.end(), FunctionLists::kMaxFunctions + 1);
    ExpectLists(table, expected);
    EXPECT_EQ(table.Find(FunctionLists::kMaxFunctions + 1), nullptr);

    // The capacity: 40 positions hold the first segments of two ids, not
    // a third.
    FunctionLists small(40);
    small.Add(1, 0);
    small.Add(2, 1);
    small.Add(3, 2);
    EXPECT_EQ(small.end(), 2u);
    EXPECT_EQ(small.Find(1)->length(), 1u);
    EXPECT_EQ(small.Find(2)->length(), 1u);

    // No capacity: no lists.
    FunctionLists none(0);
    none.Add(1, 0);
    EXPECT_EQ(none.end(), 0u);
    EXPECT_EQ(none.Find(1), nullptr);
}

}  // namespace
