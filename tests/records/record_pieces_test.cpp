// The pieces a record is laid out from (the common cut of its texts) and the
// names of the levels.
#include "records/record_pieces.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "format/level_names.h"

namespace torin_log {
namespace {

TEST(RecordPieces, LongestTextsAreCutToACommonLimit) {
    RecordPieces pieces;
    pieces.Text("aaaa");
    pieces.Fixed("|");
    pieces.Text("bbbbbbbbbb");
    pieces.Fixed("|");
    pieces.Text("cc");
    pieces.Number(-12);
    EXPECT_EQ(pieces.WholeLength(), 21u);
    char buffer[32];
    // 5 fixed bytes and 10 bytes of room for texts of 4, 10 and 2 bytes.
    size_t length = pieces.LayOut(buffer, 16);
    EXPECT_EQ(std::string(buffer, length), "aaaa|bbbb|cc-12");
    length = pieces.LayOut(buffer, 12);  // 6 bytes for the texts: 2 + 2 + 2
    EXPECT_EQ(std::string(buffer, length), "aa|bb|cc-12");
}

TEST(RecordPieces, FixedBytesBeyondTheBufferAreDroppedNotOverrun) {
    RecordPieces pieces;
    pieces.Fixed("0123456789");
    pieces.Text("abc");
    pieces.Number(INT_MIN);
    char buffer[8] = {};
    size_t length = pieces.LayOut(buffer, 6);
    EXPECT_EQ(length, 5u);
    EXPECT_STREQ(buffer, "01234");
    EXPECT_EQ(pieces.LayOut(buffer, 0), 0u);
}

TEST(LevelNames, SevenNamesAndUnknownOutside) {
    struct Case {
        int32_t level;
        const char* name;
    } cases[] = {{0, "Debug"},    {1, "Event"},          {2, "Warning"},      {3, "Error"},
                 {4, "Crushed"},  {5, "ImportantEvent"}, {6, "Unknown"},      {7, "Unknown"},
                 {-1, "Unknown"}, {INT_MIN, "Unknown"},  {INT_MAX, "Unknown"}};
    for (const Case& c : cases) EXPECT_STREQ(LevelName(c.level), c.name) << c.level;
}

}  // namespace
}  // namespace torin_log
