#pragma once

#include "Value.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ombrel::vbs {

class ClassInstance;
class Object;
struct ProcedureDecl;

/// Variables of one procedure call (or of the global code).
struct Frame {
    std::unordered_map<std::string, Value> vars; // node-based: element addresses are stable
    std::uint64_t id = 0; ///< unique per frame, never reused
    std::uint64_t epoch = 0; ///< counts variables added after the frame started
    std::unordered_set<std::string> consts;
    const ProcedureDecl* proc = nullptr;
    ClassInstance* me = nullptr;
    std::shared_ptr<Object> meHold; ///< keeps `me` alive during the call
    bool resumeNext = false;
    std::vector<Value> withStack;
};

/// The frames of the calls in progress; the first one holds the global variables.
class CallStack {
public:
    CallStack() { m_frames.push_back(NewFrame()); }

    Frame& Current() { return *m_frames.back(); }
    const Frame& Current() const { return *m_frames.back(); }
    Frame& Global() { return *m_frames.front(); }
    const Frame& Global() const { return *m_frames.front(); }
    std::size_t Depth() const { return m_frames.size(); }
    const std::vector<std::unique_ptr<Frame>>& Frames() const { return m_frames; }

    /// A frame with an id no other frame had.
    std::unique_ptr<Frame> NewFrame()
    {
        auto frame = std::make_unique<Frame>();
        frame->id = m_nextId++;
        return frame;
    }
    void Push(std::unique_ptr<Frame> frame) { m_frames.push_back(std::move(frame)); }
    std::unique_ptr<Frame> Pop()
    {
        std::unique_ptr<Frame> top = std::move(m_frames.back());
        m_frames.pop_back();
        return top;
    }
    /// Drops the frames above the first `count` (at least the global one stays).
    void TruncateTo(std::size_t count)
    {
        while (m_frames.size() > std::max<std::size_t>(count, 1))
            m_frames.pop_back();
    }
    /// Every frame goes, the global one too (only when the interpreter ends).
    void Clear() { m_frames.clear(); }

private:
    std::vector<std::unique_ptr<Frame>> m_frames;
    std::uint64_t m_nextId = 1;
};

} // namespace ombrel::vbs
