/*
 * Builds throwaway directory trees under the system's temporary directory for code that reads
 * paths like those in /sys and /dev. The constructor creates the root, and the helpers add entries
 * below it together with missing parent directories.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace ombrel::testing {

/// A scratch directory for fake /sys and /dev trees, removed with the object.
class FakeTree {
public:
    // Process id and counter keep the roots of parallel test runs and of several trees in one
    // process apart.
    explicit FakeTree(const std::string& tag)
        : m_root(std::filesystem::temp_directory_path()
            / ("ombrel-" + tag + "-" + std::to_string(::getpid()) + "-"
                + std::to_string(++Counter())))
    {
        std::filesystem::create_directories(m_root);
    }
    ~FakeTree()
    {
        // With an error code the removal does not throw on file system errors, which a destructor
        // must not let out.
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    const std::filesystem::path& root() const { return m_root; }

    std::filesystem::path Dir(const std::string& relative) const
    {
        const auto p = m_root / relative;
        std::filesystem::create_directories(p);
        return p;
    }
    void File(const std::string& relative, const std::string& content) const
    {
        const auto p = m_root / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
    void Link(const std::string& relative, const std::filesystem::path& target) const
    {
        const auto p = m_root / relative;
        std::filesystem::create_directories(p.parent_path());
        // The target is stored as given and need not exist, so dangling links can be built too.
        std::filesystem::create_symlink(target, p);
    }

private:
    static int& Counter()
    {
        static int n = 0;
        return n;
    }
    std::filesystem::path m_root;
};

} // namespace ombrel::testing
