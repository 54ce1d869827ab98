#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/event_queue.h"

TEST(EventQueue, ManySendersOneReceiverKeepsEachSendersOrder) {
    auto [sender, receiver] = make_event_channel();
    EXPECT_FALSE(receiver.try_receive().has_value());

    constexpr int SENDERS = 4, EACH = 500;
    std::vector<std::thread> threads;
    for (int s = 0; s < SENDERS; ++s)
        threads.emplace_back([s, copy = sender] {
            for (int i = 0; i < EACH; ++i) copy.send(event::Log{std::to_string(s) + ":" + std::to_string(i)});
            copy.send(event::Finished{});
        });
    for (auto& t : threads) t.join();

    std::vector<int> next(SENDERS, 0);
    int finished = 0;
    while (auto e = receiver.try_receive()) {
        if (std::holds_alternative<event::Finished>(*e)) {
            ++finished;
            continue;
        }
        const auto& text = std::get<event::Log>(*e).text;
        int s = std::stoi(text.substr(0, text.find(':')));
        EXPECT_EQ(text, std::to_string(s) + ":" + std::to_string(next[s]++));
    }
    EXPECT_EQ(finished, SENDERS);
    for (int n : next) EXPECT_EQ(n, EACH);
}
