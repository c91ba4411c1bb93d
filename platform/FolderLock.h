#pragma once

#include <chrono>
#include <string>

/// An exclusive lock on a folder, held for one read-merge-write of a file in
/// it, so that two programs that write the same file at once both keep what
/// the other wrote. It is flock() on the folder's own descriptor: the system
/// releases it when its holder ends, however it ends, so it never goes stale,
/// and it leaves nothing on disk. Any thread; not copyable.
class FolderLock {
public:
    /// Waits up to `wait` for the lock. Throws IoError(folder, "lock",
    /// reason) when the folder cannot be opened or locked, or when another
    /// holder kept it all that time: a caller never goes on without it.
    FolderLock(const std::string& folder, std::chrono::milliseconds wait);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd = -1;
};
