#pragma once
// Helpers shared by the three parts of the parser (statements, expressions, declarations).

#include "Ast.h"
#include "Errors.h"
#include "Token.h"

#include <memory>

namespace ombrel::vbs::parse {

/// Blocks inside blocks (If, loops, With, Select) one statement may nest.
inline constexpr int kMaxBlockDepth = 256;
/// Parentheses and unary operators one expression may nest.
inline constexpr int kMaxExpressionDepth = 1024;

/// A node of type T placed where `t` starts.
template <typename T> std::unique_ptr<T> NodeAt(const Token& t)
{
    auto n = std::make_unique<T>();
    n->line = t.line;
    n->column = t.column;
    return n;
}

/// Counts one level of nesting while it lives.
class DepthGuard {
public:
    explicit DepthGuard(int& depth)
        : m_depth(depth)
    {
        ++m_depth;
    }
    ~DepthGuard() { --m_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    /// True while the count is within `limit`.
    bool Within(int limit) const { return m_depth <= limit; }

private:
    int& m_depth;
};

} // namespace ombrel::vbs::parse
