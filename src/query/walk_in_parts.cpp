#include "query/walk_in_parts.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

#include "platform/quiet_thread.h"
#include "query/record_bounds.h"

namespace torin_log {

namespace {

// Where the parts after the first begin: the first record at or after each
// one's share of [from, to). `starts` has one entry a part and the end;
// false when the file cannot be read there.
bool PlaceParts(const platform::ReadOnlyFile& file, char* buffer, uint64_t from, uint64_t to,
                std::vector<uint64_t>* starts) {
    const size_t count = starts->size() - 1;
    const uint64_t span = to - from;
    (*starts)[0] = from;
    for (size_t k = 1; k < count; ++k) {
        // A record begins at a line start: the first one at or after the
        // share's offset is the first after the byte before it.
        const uint64_t share = from + span / count * k;
        FileWindow window(file, to, buffer, kWindowCapacity, kLineLimit + 1);
        if (!window.Start(share - 1)) return false;
        const RecordStart first = NextTimeStampLine(window, share - 1, to);
        (*starts)[k] = std::max(first.found ? first.position : to, (*starts)[k - 1]);
    }
    (*starts)[count] = to;
    return true;
}

}  // namespace

unsigned WalkParts(uint64_t span, unsigned processors) {
    if (span < kPartedWalkSize) return 1;
    return std::clamp<unsigned>(processors / 2, 1, kMaxWalkParts);
}

unsigned WalkPartsHere(uint64_t span) {
    return span < kPartedWalkSize ? 1 : WalkParts(span, std::thread::hardware_concurrency());
}

PartsWalked WalkInParts(const platform::ReadOnlyFile& file, char* buffer, uint64_t from,
                        uint64_t to, const std::vector<PartVisitor*>& visitors) {
    PartsWalked walked;
    if (buffer == nullptr || visitors.empty()) return walked;
    size_t count = visitors.size();
    if (to <= from || to - from < count) count = 1;
    std::vector<uint64_t> starts;
    std::vector<WindowBuffer> buffers;
    std::vector<std::thread> threads;
    // However this walk is left (an exception, a cancelled caller's
    // unwinding), its threads end before the parts they walk go.
    struct JoinAll {
        std::vector<std::thread>& threads;
        ~JoinAll() {
            for (std::thread& thread : threads) {
                if (thread.joinable()) thread.join();
            }
        }
    } join_all{threads};
    std::vector<char> started;
    try {
        starts.resize(count + 1);
        walked.ends.resize(count, PartEnd::kWhole);
        threads.resize(count);
        started.resize(count, 0);
        for (size_t k = 1; k < count; ++k) {
            buffers.push_back(NewWindowBuffer());
            if (!buffers.back()) return walked;
        }
    } catch (const std::bad_alloc&) {
        return walked;
    }
    walked.started = true;
    if (count > 1 && !PlaceParts(file, buffer, from, to, &starts)) {
        count = 1;
        walked.ends.resize(1);
    }
    if (count == 1) {
        starts[0] = from;
        starts[1] = to;
    }
    auto walk = [&file, &starts, to, &visitors, &walked](size_t k, char* own) {
        walked.ends[k] = visitors[k]->Walk(file, own, starts[k], starts[k + 1], to);
    };
    for (size_t k = 1; k < count; ++k) {
        char* own = buffers[k - 1].get();
        try {
            started[k] = platform::StartQuietThread(&threads[k], [&walk, k, own] { walk(k, own); });
        } catch (const std::bad_alloc&) {
            // No room for the thread's task: the part is walked here.
        }
    }
    walk(0, buffer);
    for (size_t k = 1; k < count; ++k) {
        if (started[k]) {
            threads[k].join();
        } else {
            walk(k, buffers[k - 1].get());
        }
    }
    return walked;
}

}  // namespace torin_log
