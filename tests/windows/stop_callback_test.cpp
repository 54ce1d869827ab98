// What the transfers' wait relies on in the C++ library: a std::stop_callback
// can be ended while its callback runs on the thread that asked for the stop
// (a file job that ends wakes the wait as the wait returns). Its destructor
// then waits for the callback on a semaphore; with MinGW's default one the
// wake-up could be missed and the wait, and a whole install, hung (the build
// asks for POSIX semaphores, see CMakeLists.txt). Without them, under Wine,
// most runs of this hang within the rounds.
#include <gtest/gtest.h>

#include <atomic>
#include <stop_token>
#include <thread>

namespace {

TEST(StopCallback, EndsWhileItsCallbackRunsOnTheThreadThatAskedForTheStop) {
    constexpr long ROUNDS = 50000;
    std::atomic<long> round{-1};
    std::atomic<std::stop_source*> source{nullptr};
    std::atomic<long> callbacks{0};
    std::atomic<long> tail{0};
    std::thread asking([&] {
        for (long r = 0; r < ROUNDS; ++r) {
            while (round.load() != r) std::this_thread::yield();
            source.load()->request_stop();
        }
    });
    for (long r = 0; r < ROUNDS; ++r) {
        std::stop_source stop;
        std::atomic<bool> running{false};
        {
            const std::stop_callback callback(stop.get_token(), [&] {
                callbacks.fetch_add(1);
                running = true;
                // A little more work after the flag, so the end below meets the callback running.
                for (int i = 0; i < 50; ++i) tail.fetch_add(1, std::memory_order_relaxed);
            });
            source = &stop;
            round = r;
            while (!running.load()) std::this_thread::yield();
        }
    }
    asking.join();
    EXPECT_EQ(callbacks.load(), ROUNDS);
}

}  // namespace
