#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ombrel::xmodem {

/// Where a receiver puts the files it gets.
class IReceiveStore {
public:
    virtual ~IReceiveStore() = default;
    /// Starts a file; `name` is the sender's name (YMODEM) or empty (XMODEM). False when it
    /// cannot be created.
    virtual bool BeginFile(std::string_view name) = 0;
    virtual bool Append(std::string_view data) = 0;
    /// The current file's modification time (seconds since 1970), applied as it is closed.
    virtual void SetModified(std::int64_t seconds) = 0;
    /// Closes the current file (also after a failure; what was written stays).
    virtual void EndFile() = 0;
    /// Path of the current or last file, for messages.
    virtual const std::string& Path() const = 0;
};

/// The sender's name reduced to a plain file name: everything up to the last "/" or "\" is
/// dropped, control characters become "_", and an empty name, "." or ".." becomes "received".
std::string PlainFileName(std::string_view name);

/// XMODEM: the one file the user named, replaced when it exists.
class TargetFileStore : public IReceiveStore {
public:
    explicit TargetFileStore(std::string path);
    ~TargetFileStore() override;
    bool BeginFile(std::string_view name) override;
    bool Append(std::string_view data) override;
    void SetModified(std::int64_t seconds) override { m_modified = seconds; }
    void EndFile() override;
    const std::string& Path() const override { return m_path; }

private:
    std::string m_path;
    int m_fd = -1;
    std::optional<std::int64_t> m_modified;
};

/// YMODEM: files in the folder the user chose, under their plain names. An existing file is
/// never replaced: the new one gets ".1", ".2", ... appended. Links are not followed.
class FolderStore : public IReceiveStore {
public:
    explicit FolderStore(std::string folder);
    ~FolderStore() override;
    bool BeginFile(std::string_view name) override;
    bool Append(std::string_view data) override;
    void SetModified(std::int64_t seconds) override { m_modified = seconds; }
    void EndFile() override;
    const std::string& Path() const override { return m_path; }

private:
    std::string m_folder;
    std::string m_path;
    int m_fd = -1;
    std::optional<std::int64_t> m_modified;
};

} // namespace ombrel::xmodem
