// torin-log follow when files change under it: a file replaced under its
// name is read to its end and the new one from its start, a file cut shorter
// and pieces removed before follow saw them are reported as gaps, and pieces
// after the wrap of their numbers come in the order they were written.
#include <filesystem>
#include <map>

#include "tool_fixture.h"
#include "tool_process.h"

namespace torin_log_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// How often each numbered event ("record <word> of the load") came out.
std::map<std::string, int> LoadEvents(const std::vector<json>& records) {
    std::map<std::string, int> seen;
    for (const json& record : records) {
        // Indexing a const json object needs the key to exist, so each record passed in must carry
        // a kind. Message is read with a default instead: an event without one is counted under
        // the empty string.
        if (record["kind"] == "event") ++seen[record.value("Message", "")];
    }
    return seen;
}

// The gaps keep the order they were printed in, so gaps[0] is the first one reported. Callers
// check the size before they index.
std::vector<json> Gaps(const std::vector<json>& records) {
    std::vector<json> gaps;
    for (const json& record : records) {
        if (record["kind"] == "gap") gaps.push_back(record);
    }
    return gaps;
}

// The search goes on one character after each hit, so overlapping hits count too: "aa" occurs
// twice in "aaa". An empty part would match at each position, the end included.
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Holds a follower whose output and errors go to files, so a test can read them again while it
// runs. The tests pause it, change the log files, resume it and wait with RecordsOnce, so that
// follow meets several changes in a single look. The output file grows for the whole run: later
// reads still contain the earlier records and gaps.
class FollowGapTest : public ToolTest {
  protected:
    // Starts follow with `arguments` and waits until it prints what is
    // written now.
    std::unique_ptr<ToolProcess> StartFollowing(const std::string& config,
                                                const std::vector<std::string>& arguments) {
        auto follower = std::make_unique<ToolProcess>(work_, arguments, out_path_, err_path_);
        int probes = 0;
        // A record written before follow's first look is not printed, so a single probe could be
        // lost; a new one is written on each try until one comes out. How many are printed
        // therefore varies, and tests must not count them. EXPECT is used because ASSERT cannot
        // return from a function with a result, so after a timeout the follower is still handed
        // back.
        EXPECT_TRUE(WaitFor(
            [&] {
                Host(config, "event Load 1002 probe-" + std::to_string(++probes) + "\n");
                return torin_test::ReadFile(out_path_).find("probe-") != std::string::npos;
            },
            std::chrono::seconds(30)));
        return follower;
    }
    // The records printed once `done` holds for them.
    template <class Condition>
    std::vector<json> RecordsOnce(Condition done) {
        std::vector<json> records;
        EXPECT_TRUE(WaitFor(
            [&] {
                // The whole output is parsed again on each try, so the result covers everything
                // since follow started, not just what is new. After a timeout the last parse is
                // returned and the caller's own checks fail on it.
                records = JsonLines(torin_test::ReadFile(out_path_));
                return done(records);
            },
            std::chrono::seconds(60)));
        return records;
    }
    std::string Errors() const { return torin_test::ReadFile(err_path_); }

    // These are set from scratch_ of the base class, which is constructed before them.
    // StartFollowing and the readers must use the same two paths.
    const std::string out_path_ = scratch_.path() + "/follow.out";
    const std::string err_path_ = scratch_.path() + "/follow.err";
};

TEST_F(FollowGapTest, AReplacedFileIsReadToItsEndAndTheNewOneFromItsStart) {
    // The log file must exist before follow starts, so that follow has it open when it is removed
    // below.
    ASSERT_EQ(Host("date-mode.xml", "event Load 1002 before\n").status, 0);
    std::unique_ptr<ToolProcess> follower =
        StartFollowing("date-mode.xml", {"follow", "--json", "log"});
    // The path is kept as a name, not as an open file: after the removal it means the new file,
    // and the cuts below rely on the service using the same name again.
    const std::string main_log = LogFileEndingWith(".log");

    // While follow is held: a record more in the file it has open, then the
    // files removed and the service started again under the same names.
    follower->Pause();
    // This record is in no file that still has a name once the loop below has run. It can only be
    // read through the descriptor follow already holds, which keeps the removed file's content
    // alive.
    ASSERT_EQ(Host("date-mode.xml", "event Load 1002 old-tail\n").status, 0);
    for (const std::string& name : torin_test::ListDirectory(LogDirectory()))
        fs::remove(LogDirectory() + "/" + name);
    ASSERT_EQ(Host("date-mode.xml", "event Load 1002 new-1\nevent Load 1002 new-2\n").status, 0);
    follower->Resume();
    std::vector<json> records = RecordsOnce([](const std::vector<json>& printed) {
        return LoadEvents(printed).count("record new-1 of the load") != 0;
    });
    // Indexing the map adds a missing message with 0, so a lost record shows as 0 against 1 and a
    // repeated one as 2. The check for "before" uses count, which adds nothing.
    std::map<std::string, int> seen = LoadEvents(records);
    EXPECT_EQ(seen["record old-tail of the load"], 1) << "read through the stream open on it";
    EXPECT_EQ(seen["record new-1 of the load"], 1);
    EXPECT_EQ(seen.count("record before of the load"), 0u);
    // Replacing the file loses no record, so it must not be reported as a gap.
    EXPECT_EQ(Errors(), "");

    // The file cut, then written to again: shorter than follow had read it,
    // and longer.
    follower->Pause();
    fs::resize_file(main_log, 0);
    ASSERT_EQ(Host("date-mode.xml", "event Load 1002 after-cut\n").status, 0);
    // Taken while follow is held and after Host has returned, so it is the size follow finds when
    // it looks again.
    const uint64_t size_after = fs::file_size(main_log);
    follower->Resume();
    records = RecordsOnce([](const std::vector<json>& printed) {
        return LoadEvents(printed).count("record after-cut of the load") != 0;
    });
    EXPECT_EQ(LoadEvents(records)["record after-cut of the load"], 1);
    std::vector<json> gaps = Gaps(records);
    ASSERT_EQ(gaps.size(), 1u) << Errors();
    EXPECT_EQ(gaps[0]["reason"], "file_shrank");
    EXPECT_EQ(gaps[0]["file"], "log/" + fs::path(main_log).filename().string());
    // The offset is how far follow had read, through new-1 and new-2. The file now holds after-cut
    // alone, so the offset lies beyond its size, and that is how the cut shows.
    EXPECT_GT(gaps[0]["offset"].get<uint64_t>(), size_after);
    EXPECT_EQ(gaps[0]["size"], size_after);
    EXPECT_NE(Errors().find(": cut (to "), std::string::npos) << Errors();

    follower->Pause();
    // This time follow has read one record and the file comes back with two, so it is longer than
    // the place follow had reached. The size alone no longer gives the cut away, yet a gap is
    // still expected.
    fs::resize_file(main_log, 0);
    ASSERT_EQ(Host("date-mode.xml", "event Load 1002 longer-1\nevent Load 1002 longer-2\n").status,
              0);
    follower->Resume();
    records = RecordsOnce([](const std::vector<json>& printed) {
        return LoadEvents(printed).count("record longer-2 of the load") != 0;
    });
    EXPECT_EQ(LoadEvents(records)["record longer-1 of the load"], 1);
    // One gap from each cut, as the output still contains the first.
    EXPECT_EQ(Gaps(records).size(), 2u);
    EXPECT_EQ(follower->Stop(), 2) << "a gap was reported";
}

TEST_F(FollowGapTest, APieceRemovedBeforeFollowSawItIsReportedAndTheRestPrintedOnce) {
    ASSERT_EQ(Host("piece-mode.xml", "event Load 1002 before\n").status, 0);
    std::unique_ptr<ToolProcess> follower =
        StartFollowing("piece-mode.xml", {"follow", "--json", "log"});

    // While follow is held the main log fills pieces 0 and 1 and begins
    // piece 2; piece 1 is removed before follow looks, as retention does.
    follower->Pause();
    // At roughly 1.2 MB for 4000 events, 8000 make about 2.4 MB: two full pieces of 1 MB and part
    // of a third. The two checks on pieces 2 and 3 fail the test if the record size changes so
    // much that this no longer holds.
    constexpr int kRecords = 8000;
    std::string script;
    for (int i = 0; i < kRecords; ++i) script += "event Load 1002 n" + std::to_string(i) + "\n";
    ASSERT_EQ(Host("piece-mode.xml", script).status, 0);
    const std::string removed = LogDirectory() + "/Piece-Svr-2-9_1.log";
    ASSERT_TRUE(torin_test::FileExists(LogDirectory() + "/Piece-Svr-2-9_2.log"));
    ASSERT_FALSE(torin_test::FileExists(LogDirectory() + "/Piece-Svr-2-9_3.log"));
    // Counted before the file is removed, since the number of records in a piece is not fixed. The
    // "n" leaves out "before" and the probes, which are not part of kRecords.
    const size_t lost = Occurrences(torin_test::ReadFile(removed), "Message     = record n");
    ASSERT_GT(lost, 0u);
    fs::remove(removed);
    follower->Resume();

    const std::string last = "record n" + std::to_string(kRecords - 1) + " of the load";
    std::vector<json> records = RecordsOnce(
        [&](const std::vector<json>& printed) { return LoadEvents(printed).count(last) != 0; });
    EXPECT_EQ(follower->Stop(), 2) << "a gap was reported";
    size_t numbered = 0;
    for (const auto& [message, count] : LoadEvents(records)) {
        // rfind from position 0 matches only at the start of the message; this skips the probes.
        if (message.rfind("record n", 0) != 0) continue;
        ++numbered;
        EXPECT_EQ(count, 1) << message;
    }
    // A record that never came out has no entry in the map, so the loop cannot notice it; only
    // this total does. If piece 1 held 3300 records, 4700 different ones must be printed.
    EXPECT_EQ(numbered, kRecords - lost) << "every record of pieces 0 and 2";
    std::vector<json> gaps = Gaps(records);
    ASSERT_EQ(gaps.size(), 1u);
    // The object is compared as a whole, so an added or missing key fails too. The file named is
    // the first piece after the hole, not the removed one.
    EXPECT_EQ(gaps[0], json({{"kind", "gap"},
                             {"reason", "pieces_missing"},
                             {"file", "log/Piece-Svr-2-9_2.log"},
                             {"first_piece", 1},
                             {"pieces", 1}}));
    EXPECT_EQ(Errors(),
              "torin-log: log/Piece-Svr-2-9_2.log: 1 piece(s) before it, from number 1, were "
              "removed before they were read\n");
}

TEST_F(FollowGapTest, PiecesAfterTheWrapOfTheirNumbersComeInWritingOrder) {
    ASSERT_EQ(Host("piece-mode.xml", "event Load 1002 w0\n").status, 0);
    const std::string piece = torin_test::ReadFile(LogDirectory() + "/Piece-Svr-2-9_0.log");
    auto piece_saying = [&](const std::string& word) {
        // "record w0 " is 10 characters long, and so is its replacement for a two-letter word,
        // which keeps the piece's size. If the text were not found, replace would throw.
        std::string text = piece;
        text.replace(text.find("record w0 "), 10, "record " + word + " ");
        return text;
    };
    fs::create_directory(work_ + "/wrapped");
    // The numbers run 2097150, 2097151, 0. Sorted by number alone, piece 0 would come first and w3
    // would be printed before w1.
    torin_test::WriteFile(work_ + "/wrapped/Piece-Svr-2-9_2097150.log", piece_saying("w1"));
    torin_test::WriteFile(work_ + "/wrapped/Piece-Svr-2-9_2097151.log", piece_saying("w2"));
    torin_test::WriteFile(work_ + "/wrapped/Piece-Svr-2-9_0.log", piece_saying("w3"));

    // The pieces are already there, hence --from-start. StartFollowing would not do, as its probes
    // go through the service and not into this directory.
    ToolProcess follower(work_, {"follow", "--json", "--from-start", "wrapped"}, out_path_,
                         err_path_);
    auto words = [](const std::vector<json>& printed) {
        std::vector<std::string> said;
        // Unlike LoadEvents this keeps order and repeats, so a piece printed twice or out of turn
        // changes the final comparison.
        for (const json& record : printed) {
            if (record["kind"] == "event") said.push_back(record["Message"]);
        }
        return said;
    };
    std::vector<json> records =
        RecordsOnce([&](const std::vector<json>& printed) { return words(printed).size() >= 3; });
    // The next piece after the wrap is no gap; one two numbers on is.
    torin_test::WriteFile(work_ + "/wrapped/Piece-Svr-2-9_1.log", piece_saying("w4"));
    // Waiting for w4 before piece 4 is written makes follow take piece 1 by itself, so the later
    // jump is measured from 1.
    records =
        RecordsOnce([&](const std::vector<json>& printed) { return words(printed).size() >= 4; });
    torin_test::WriteFile(work_ + "/wrapped/Piece-Svr-2-9_4.log", piece_saying("w5"));
    records =
        RecordsOnce([&](const std::vector<json>& printed) { return words(printed).size() >= 5; });
    EXPECT_EQ(words(records),
              (std::vector<std::string>{"record w1 of the load", "record w2 of the load",
                                        "record w3 of the load", "record w4 of the load",
                                        "record w5 of the load"}));
    std::vector<json> gaps = Gaps(records);
    ASSERT_EQ(gaps.size(), 1u) << Errors();
    EXPECT_EQ(gaps[0]["file"], "wrapped/Piece-Svr-2-9_4.log");
    // From piece 1 to piece 4, numbers 2 and 3 are absent: the first is 2 and the count is 4 - 1 -
    // 1 = 2.
    EXPECT_EQ(gaps[0]["first_piece"], 2);
    EXPECT_EQ(gaps[0]["pieces"], 2);
}

}  // namespace
}  // namespace torin_log_test
