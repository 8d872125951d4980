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
    // A procedure's frame, kept for its next call (CallStack::FrameFor).
    std::vector<Value*> paramSlots; ///< the parameters' variables, in order
    Value* resultSlot = nullptr; ///< the function's own name
    std::uint64_t setupEpoch = 0; ///< epoch once parameters, locals and constants were made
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
    /// A frame for a call of `proc`. One of its earlier calls is used again when it is free:
    /// it keeps its variables (made Empty) and its id, so that the cached lookups of the
    /// procedure's names still hold, and a call costs no table work.
    std::unique_ptr<Frame> FrameFor(const ProcedureDecl* proc)
    {
        auto it = m_spare.find(proc);
        if (it != m_spare.end() && !it->second.empty()) {
            std::unique_ptr<Frame> frame = std::move(it->second.back());
            it->second.pop_back();
            return frame;
        }
        std::unique_ptr<Frame> frame = NewFrame();
        frame->proc = proc;
        return frame;
    }
    /// Takes back a procedure's frame after its call. Its values die here, before it is kept
    /// (their terminators may call procedures that want frames of their own). A frame that
    /// gained variables during the call is not kept.
    void Recycle(std::unique_ptr<Frame> frame)
    {
        if (!frame || !frame->proc)
            return;
        frame->meHold.reset();
        frame->withStack.clear();
        for (auto& entry : frame->vars) {
            Value old = std::move(entry.second);
            entry.second = Value();
        }
        std::vector<std::unique_ptr<Frame>>& spare = m_spare[frame->proc];
        if (frame->epoch != frame->setupEpoch || spare.size() >= kSpareFrames)
            return;
        frame->me = nullptr;
        frame->resumeNext = false;
        spare.push_back(std::move(frame));
    }
    /// A frame used again for another object's method: names may now find other fields, so
    /// the lookups cached for its old id must not hold.
    void Renew(Frame& frame) { frame.id = m_nextId++; }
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
    void Clear()
    {
        m_frames.clear();
        m_spare.clear();
    }

private:
    static constexpr std::size_t kSpareFrames = 4; ///< per procedure: enough for short recursion
    std::vector<std::unique_ptr<Frame>> m_frames;
    std::unordered_map<const ProcedureDecl*, std::vector<std::unique_ptr<Frame>>> m_spare;
    std::uint64_t m_nextId = 1;
};

} // namespace ombrel::vbs
