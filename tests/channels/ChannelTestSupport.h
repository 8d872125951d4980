/*
 * Helps channel tests watch code that works on other threads. Blocks pile up in a
 * ReceivedBlockQueue until the test asks QueueDrain for them, while the queue's notifier counts
 * restart requests and other notes under a mutex. RecordingHost answers the channel's callbacks
 * and stores what they said, and tests read those records through Get. Since results arrive at
 * unknown times, tests poll both with WaitUntil instead of sleeping for a guessed time.
 */
#pragma once

#include "channels/IChannelHost.h"
#include "channels/ReceivedBlockQueue.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ombrel::testing {

/// Waits (bounded) until pred() holds; no timing is asserted, the bound only ends a hung test.
inline bool WaitUntil(
    const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // zero or negative limit.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

/// Collects everything a queue hands out, in order, and counts the notifications.
class QueueDrain {
public:
    explicit QueueDrain(ReceivedBlockQueue& queue)
        : m_queue(queue)
    {
        queue.SetNotifier([this](int lParam) {
            std::lock_guard lock(m_mutex);
            if (lParam == kChannelDataRestartRequest)
                ++m_restarts;
            else
                ++m_notes;
        });
    }
    // The notifier captures this, so it is removed before the drain goes away; the queue has to
    // outlive the drain.
    ~QueueDrain() { m_queue.SetNotifier({}); }

    /// Takes every queued block; returns the bytes collected so far.
    const std::vector<std::uint8_t>& Bytes()
    {
        // The collected bytes and sizes are not guarded by the mutex, so draining belongs on one
        // thread. The returned reference stays live and grows with later calls.
        while (auto block = m_queue.TakeOldest()) {
            m_blockSizes.push_back(block->count);
            m_bytes.insert(m_bytes.end(), block->bytes.begin(), block->bytes.end());
        }
        return m_bytes;
    }
    bool WaitForBytes(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        return WaitUntil([&] { return Bytes().size() >= n; }, limit);
    }
    const std::vector<std::int32_t>& BlockSizes()
    {
        // Drains first, so that sizes of blocks still waiting in the queue are included.
        Bytes();
        return m_blockSizes;
    }
    int Restarts()
    {
        std::lock_guard lock(m_mutex);
        return m_restarts;
    }
    int Notes()
    {
        std::lock_guard lock(m_mutex);
        return m_notes;
    }

private:
    ReceivedBlockQueue& m_queue;
    std::mutex m_mutex;
    int m_restarts = 0;
    int m_notes = 0;
    std::vector<std::uint8_t> m_bytes;
    std::vector<std::int32_t> m_blockSizes;
};

/// A host that records every call; questions are answered by a policy.
class RecordingHost : public IChannelHost {
public:
    void ShowWriteFailure(const WriteFailure& failure) override
    {
        std::lock_guard lock(m_mutex);
        writeFailures.push_back(failure.text);
        failureRanges.emplace_back(failure.writtenUpTo, failure.droppedUpTo);
    }
    void AskContinue(const std::string& text, std::function<void(bool)> answer) override
    {
        bool yes;
        {
            std::lock_guard lock(m_mutex);
            questions.push_back(text);
            // The question is stored before the policy runs, so numbering starts at 1. The policy
            // runs with the mutex held and must not call Get, which would lock it again. Without a
            // policy the answer is no.
            yes = answerPolicy ? answerPolicy(static_cast<int>(questions.size())) : false;
        }
        // Answered after the lock is released, so that whatever the answer sets off can call this
        // host again without deadlock.
        answer(yes);
    }
    void ShowMessage(const std::string& text) override
    {
        std::lock_guard lock(m_mutex);
        messages.push_back(text);
    }
    void BeginServerWait(int socketType) override
    {
        std::lock_guard lock(m_mutex);
        waitsBegun.push_back(socketType);
    }
    void ProcessServerWaitEvents() override
    {
        std::function<void()> hook;
        {
            std::lock_guard lock(m_mutex);
            ++waitTicks;
            // Copied under the lock but run outside it, so a hook may use Get or cause further
            // host calls.
            hook = onWaitTick;
        }
        if (hook)
            hook();
    }
    void EndServerWait() override
    {
        std::lock_guard lock(m_mutex);
        ++waitsEnded;
    }
    void SetPeerAddress(const std::string& address) override
    {
        std::lock_guard lock(m_mutex);
        peerAddresses.push_back(address);
    }

    void ConnectionLost(const std::string& text) override
    {
        std::lock_guard lock(m_mutex);
        losses.push_back(text);
    }

    // Takes the field by reference and copies it under the lock, so the caller gets a snapshot
    // that later callbacks cannot change.
    template <typename T> T Get(const T& field)
    {
        std::lock_guard lock(m_mutex);
        return field;
    }

    std::function<bool(int questionNumber)> answerPolicy;
    std::function<void()> onWaitTick;
    std::vector<std::string> writeFailures;
    /// (written up to, dropped up to) of each failure, in the channel's count of queued bytes.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> failureRanges;
    std::vector<std::string> questions;
    std::vector<std::string> messages;
    std::vector<int> waitsBegun;
    std::vector<std::string> peerAddresses;
    std::vector<std::string> losses;
    int waitTicks = 0;
    int waitsEnded = 0;

private:
    std::mutex m_mutex;
};

/// Collects the debug output while alive.
class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    std::vector<std::string> Lines();
    int Count(const std::string& text);

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

} // namespace ombrel::testing
