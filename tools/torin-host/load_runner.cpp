/*
 * Measures how fast several threads can write the same record. RunLoad starts the workers, holds
 * them at a flag until all are ready, releases them together and adds up their counts after
 * joining them.
 */
#include "load_runner.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace torin_host {

double LoadResult::RecordsPerSecond() const {
    // Failed calls count as well: 10000 calls in 0.5 seconds give 20000. A time of zero gives 0
    // and avoids the division.
    return seconds > 0 ? static_cast<double>(written + failed) / seconds : 0;
}

LoadResult RunLoad(ILogService* log, const RecordWrite& write, int threads, int64_t records) {
    struct ThreadCount {
        int64_t written = 0, failed = 0;
        int last_failure = 0;
    };
    // Sized before any thread starts, so the references held by the workers stay valid. Each
    // worker changes only its own element, which needs no lock.
    std::vector<ThreadCount> counts(static_cast<size_t>(threads));
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    workers.reserve(static_cast<size_t>(threads));
    for (int t = 0; t < threads; ++t) {
        // `t` is captured by value because the loop goes on changing it.
        workers.emplace_back([&, t, own_write = write] {
            ThreadCount& count = counts[static_cast<size_t>(t)];
            ready.fetch_add(1);
            while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
            for (int64_t i = 0; i < records; ++i) {
                int result = own_write(log);
                if (result == torin::kWriteOk) {
                    ++count.written;
                } else {
                    ++count.failed;
                    count.last_failure = result;
                }
            }
        });
    }
    while (ready.load() < threads) std::this_thread::yield();
    // The clock starts when all workers are waiting, so creating the threads is not measured.
    auto start = std::chrono::steady_clock::now();
    go.store(true, std::memory_order_release);
    for (std::thread& worker : workers) worker.join();
    auto end = std::chrono::steady_clock::now();

    LoadResult result;
    for (const ThreadCount& count : counts) {
        result.written += count.written;
        result.failed += count.failed;
        // With failures in several threads, the one with the highest index supplies the result,
        // not the latest in time.
        if (count.failed != 0) result.last_failure = count.last_failure;
    }
    result.seconds = std::chrono::duration<double>(end - start).count();
    return result;
}

}  // namespace torin_host
