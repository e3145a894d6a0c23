#include "follow_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

#include "diagnostics.h"
#include "directory_watch.h"
#include "follow_packets.h"
#include "follow_printer.h"
#include "log_sources.h"
#include "piece_names.h"
#include "record_output.h"
#include "standard_output.h"

namespace torin_log_tool {

namespace {

namespace fs = std::filesystem;

volatile std::sig_atomic_t stop_requested = 0;

void RequestStop(int) {
    stop_requested = 1;
}

// The files whose records are followed; the copies (".err", ".warning")
// repeat main-log records and the packet file holds no records.
const std::vector<int> kFollowedKinds = {torin_log::kKindLog, torin_log::kKindBiz,
                                         torin_log::kKindBizx};

class Follower {
  public:
    Follower(const FollowOptions& options, Diagnostics& diagnostics)
        : options_(options), diagnostics_(diagnostics) {
        fs::path path(options.path);
        if (fs::is_directory(path)) {
            directory_ = options.path;
        } else {
            directory_ = path.has_parent_path() ? path.parent_path().string() : ".";
            only_name_ = path.filename().string();
        }
    }

    const std::string& directory() const { return directory_; }

    // Looks at the directory again (all of it, or the files written to) and
    // prints what the files gained.
    void Look(const DirectoryChange& change, bool first) {
        if (change.relist) Relist(first);
        for (FollowedFile& file : retired_) Read(file, false);
        retired_.clear();
        // All files after a listing, else those written to, in writing order.
        std::vector<FollowedFile*> read;
        if (change.relist) {
            for (const std::string& name : order_) read.push_back(&files_[name]);
        } else {
            for (const std::string& name : change.modified) {
                auto found = files_.find(name);
                if (found != files_.end()) read.push_back(&found->second);
            }
            std::sort(read.begin(), read.end(), [](const FollowedFile* a, const FollowedFile* b) {
                return a->position < b->position;
            });
        }
        for (FollowedFile* file : read) {
            Read(*file, file->newest);
            if (!std::cout) return;
        }
    }

  private:
    struct FollowedFile {
        LogFileEntry entry;
        torin_log::platform::FileIdentity identity;  // at the last listing
        uint64_t offset = 0;
        // The last bytes before `offset`: a file cut and written again past
        // that offset no longer holds them.
        std::string before_offset;
        std::unique_ptr<ReadOnlyLogFile> log;  // open while it may grow
        size_t position = 0;                   // in the writing order of the files listed
        bool newest = false;                   // of its series (or kind of dated names): kept open
    };

    static std::string BytesBefore(const ReadOnlyLogFile& log, uint64_t offset) {
        std::string bytes(static_cast<size_t>(std::min<uint64_t>(offset, 32)), '\0');
        bytes.resize(log.file().ReadAt(offset - bytes.size(), bytes.data(), bytes.size()));
        return bytes;
    }

    static std::string SeriesOf(const std::string& name) {
        std::optional<PieceName> piece = ReadPieceName(name);
        return piece ? piece->series : std::to_string(KindOfName(name));
    }

    std::vector<LogFileEntry> List() {
        std::vector<LogFileEntry> listed;
        std::error_code failure;
        if (!only_name_.empty()) {
            uint64_t size = fs::file_size(options_.path, failure);
            if (!failure) {
                listed.push_back(
                    LogFileEntry{options_.path, only_name_, KindOfName(only_name_), size});
            }
        } else if (fs::is_directory(directory_, failure)) {
            ListLogDirectory(directory_, kFollowedKinds, &listed, diagnostics_, false);
        }
        return listed;
    }

    void Relist(bool first) {
        std::map<std::string, FollowedFile> listed;
        std::vector<std::string> new_names;
        for (const LogFileEntry& entry : List()) {
            struct stat status;
            if (stat(entry.path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
            torin_log::platform::FileIdentity identity;
            identity.device = static_cast<uint64_t>(status.st_dev);
            identity.number = static_cast<uint64_t>(status.st_ino);
            identity.size = static_cast<uint64_t>(status.st_size);
            auto known = files_.find(entry.name);
            if (known != files_.end() && known->second.identity.SameFile(identity)) {
                FollowedFile& file = listed[entry.name] = std::move(known->second);
                file.entry.size = identity.size;
                files_.erase(known);
                continue;
            }
            FollowedFile& file = listed[entry.name];
            file.entry = entry;
            file.entry.size = identity.size;
            file.identity = identity;
            // Files there at the start are printed from their end on; a file
            // that comes later (or under a known name) from its start.
            file.offset = first && !options_.from_start ? identity.size : 0;
            if (!first) new_names.push_back(entry.name);
        }
        // Replaced or removed: read to their end through their open stream.
        for (auto& [name, file] : files_) Retire(std::move(file));
        files_ = std::move(listed);
        ReportSkippedPieces(new_names);
        order_.clear();
        for (const auto& [name, file] : files_) order_.push_back(name);
        std::vector<std::string> names = order_;
        std::map<std::string, std::string> newest;
        size_t position = 0;
        for (size_t i : WritingOrder(names)) {
            order_[position] = names[i];
            files_[names[i]].position = position++;
            newest[SeriesOf(names[i])] = names[i];
        }
        for (auto& [name, file] : files_) file.newest = newest[SeriesOf(name)] == name;
    }

    // A file no longer under its name.
    void Retire(FollowedFile file) {
        if (file.log) {
            retired_.push_back(std::move(file));
        } else if (file.offset < file.entry.size) {
            ReportGap(file.entry.path + ": removed before it was read past offset " +
                          std::to_string(file.offset) + " of " + std::to_string(file.entry.size) +
                          " bytes",
                      {{"reason", "file_gone"},
                       {"file", file.entry.path},
                       {"offset", file.offset},
                       {"size", file.entry.size}});
        }
    }

    void ReportSkippedPieces(const std::vector<std::string>& new_names) {
        for (size_t i : WritingOrder(new_names)) {
            std::optional<PieceName> piece = ReadPieceName(new_names[i]);
            if (!piece) continue;
            auto newest = newest_piece_.find(piece->series);
            if (newest != newest_piece_.end()) {
                const uint32_t skipped = SkippedPieces(newest->second, piece->number);
                if (skipped > 0) {
                    const uint32_t first = (newest->second + 1) % kPieceNumberWrap;
                    ReportGap(directory_ + "/" + new_names[i] + ": " + std::to_string(skipped) +
                                  " piece(s) before it, from number " + std::to_string(first) +
                                  ", were removed before they were read",
                              {{"reason", "pieces_missing"},
                               {"file", directory_ + "/" + new_names[i]},
                               {"first_piece", first},
                               {"pieces", skipped}});
                }
            }
            newest_piece_[piece->series] = piece->number;
        }
        // The newest present: a series started again from 0 goes on from there.
        std::vector<std::string> names;
        for (const auto& [name, file] : files_) names.push_back(name);
        for (size_t i : WritingOrder(names)) {
            if (std::optional<PieceName> piece = ReadPieceName(names[i]))
                newest_piece_[piece->series] = piece->number;
        }
    }

    void ReportGap(const std::string& message, nlohmann::ordered_json gap) {
        diagnostics_.Error(message);
        if (!options_.json) return;
        nlohmann::ordered_json value{{"kind", "gap"}};
        value.update(gap);
        PrintJsonLine(std::cout, value);
    }

    // Prints what `file` gained; keeps it open when it may still grow.
    void Read(FollowedFile& file, bool keep_open) {
        if (!file.log) {
            if (!keep_open && file.offset >= file.entry.size) return;
            file.log = std::make_unique<ReadOnlyLogFile>();
            if (!file.log->Open(file.entry.path)) {
                file.log.reset();
                return;  // gone since the listing: the next one tells
            }
            if (!file.log->identity().SameFile(file.identity)) {
                // Replaced since the listing: this is another file.
                FollowedFile old = std::move(file);
                file.entry = old.entry;
                file.identity = old.log->identity();
                file.log = std::move(old.log);
                old.log.reset();
                Retire(std::move(old));
                file.offset = 0;
            }
        }
        if (file.log->Refresh()) {
            const uint64_t size = file.log->size();
            // A file taken up at its end: what lies before is known from now.
            if (file.before_offset.empty() && file.offset > 0 && size >= file.offset)
                file.before_offset = BytesBefore(*file.log, file.offset);
            if (size < file.offset || (file.offset > 0 && size > file.offset &&
                                       BytesBefore(*file.log, file.offset) != file.before_offset)) {
                ReportGap(file.entry.path + ": cut (to " + std::to_string(size) +
                              " bytes now) after it was read to offset " +
                              std::to_string(file.offset) + "; read again from its start",
                          {{"reason", "file_shrank"},
                           {"file", file.entry.path},
                           {"offset", file.offset},
                           {"size", size}});
                file.offset = 0;
            }
            if (size > file.offset) {
                FollowPrinter printer(file.entry, *file.log, options_.json, options_.raw,
                                      options_.packets ? &packets_ : nullptr, diagnostics_);
                printer.set_resume(file.offset);
                WalkLogFile(file.entry, *file.log, file.offset, printer, diagnostics_);
                file.offset = printer.resume();
                file.before_offset = BytesBefore(*file.log, file.offset);
            }
            file.entry.size = size;
        }
        if (!keep_open) file.log.reset();
    }

    const FollowOptions& options_;
    Diagnostics& diagnostics_;
    std::string directory_;
    std::string only_name_;  // following one file: its name
    std::map<std::string, FollowedFile> files_;
    std::vector<FollowedFile> retired_;
    std::map<std::string, uint32_t> newest_piece_;  // per series
    std::vector<std::string> order_;                // the names of files_ in writing order
    FollowPackets packets_;                         // with --packets
};

}  // namespace

int RunFollow(const FollowOptions& options) {
    Diagnostics diagnostics;
    std::error_code failure;
    if (!fs::is_directory(options.path, failure) && !fs::is_regular_file(options.path, failure)) {
        diagnostics.Error(options.path + ": no such file or directory");
        return kExitError;
    }
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);

    Follower follower(options, diagnostics);
    // Watched before the first look: nothing written after it goes unseen.
    DirectoryWatch watch(follower.directory(), options.interval_ms);
    DirectoryChange all;
    all.relist = true;
    follower.Look(all, true);
    while (stop_requested == 0) {
        std::cout.flush();
        if (StandardOutputFailed()) return kExitError;  // reported by main
        DirectoryChange change = watch.Wait();
        if (change.output_gone) {
            StandardOutputGone();
            return kExitError;
        }
        if (stop_requested != 0) break;
        follower.Look(change, false);
    }
    return diagnostics.Status(true);
}

}  // namespace torin_log_tool
