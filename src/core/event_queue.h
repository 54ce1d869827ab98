#pragma once
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "core/worker_event.h"

// Unbounded FIFO with any number of senders and one receiver. Sending never
// blocks for longer than a push under a short lock; receiving never waits.
class EventQueue {
public:
    void push(WorkerEvent event);
    std::optional<WorkerEvent> try_pop();

private:
    std::mutex mutex_;
    std::deque<WorkerEvent> events_;
};

// A sender is a cheap, copyable handle on the queue; workers get their own copy.
class EventSender {
public:
    explicit EventSender(std::shared_ptr<EventQueue> queue) : queue_(std::move(queue)) {}
    void send(WorkerEvent event) const { queue_->push(std::move(event)); }

private:
    std::shared_ptr<EventQueue> queue_;
};

// The queue's one receiver: only make_event_channel makes one, and it can be
// moved but not copied, so no second one exists.
class EventReceiver {
public:
    EventReceiver(EventReceiver&&) = default;
    EventReceiver& operator=(EventReceiver&&) = default;
    std::optional<WorkerEvent> try_receive() const { return queue_->try_pop(); }

private:
    explicit EventReceiver(std::shared_ptr<EventQueue> queue) : queue_(std::move(queue)) {}
    friend std::pair<EventSender, EventReceiver> make_event_channel();

    std::shared_ptr<EventQueue> queue_;
};

std::pair<EventSender, EventReceiver> make_event_channel();
