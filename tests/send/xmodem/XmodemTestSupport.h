#pragma once

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>

#include "send/xmodem/XmodemProtocol.h"

namespace ombrel::xmodem::test {

/// Collects what a machine sends.
struct Wire : ITransferLink {
    std::string out;
    void Send(std::string_view bytes) override { out.append(bytes); }
    std::string Take() { return std::exchange(out, {}); }
};

/// Connects a sender and a receiver on a virtual clock: bytes go across in pieces of at most
/// `piece` bytes (as serial reads split them), through `filter` when one is set; when nothing is
/// in flight, time jumps to the earlier deadline.
struct Loopback {
    Wire toReceiver; // what the sender wrote
    Wire toSender; // what the receiver wrote
    TimePoint now {};
    std::size_t piece = 64;
    /// Rewrites bytes in flight (towardReceiver tells the direction).
    std::function<std::string(std::string, bool towardReceiver)> filter;
    /// Runs after each round of deliveries (a test cancels from here).
    std::function<void()> afterRound;

    void Run(XmodemTransfer& sender, XmodemTransfer& receiver)
    {
        receiver.Start(now);
        sender.Start(now);
        for (int round = 0; round < 2'000'000 && (sender.IsRunning() || receiver.IsRunning());
             ++round) {
            if (!toReceiver.out.empty() || !toSender.out.empty()) {
                Deliver(toReceiver.Take(), receiver, true);
                Deliver(toSender.Take(), sender, false);
                if (afterRound)
                    afterRound();
                continue;
            }
            TimePoint next = TimePoint::max();
            for (XmodemTransfer* t : { &sender, &receiver })
                if (t->IsRunning())
                    next = std::min(next, t->NextDeadline());
            now = std::max(now, next);
            sender.OnTimer(now);
            receiver.OnTimer(now);
        }
    }

private:
    void Deliver(std::string bytes, XmodemTransfer& to, bool towardReceiver)
    {
        if (filter)
            bytes = filter(std::move(bytes), towardReceiver);
        for (std::size_t i = 0; i < bytes.size(); i += piece)
            to.OnBytes(std::string_view(bytes).substr(i, piece), now);
    }
};

inline std::string RandomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng() & 0xFF);
    return s;
}

} // namespace ombrel::xmodem::test
