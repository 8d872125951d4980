#include "ResidentMemory.h"

#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace ombrel {

std::size_t ResidentBytes()
{
    // Kept open: the second field of statm is the resident size in pages.
    static const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    static const long page = ::sysconf(_SC_PAGESIZE);
    if (fd < 0 || page <= 0)
        return 0;
    char text[128];
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0)
        return 0;
    text[n] = '\0';
    char* end = nullptr;
    std::strtoull(text, &end, 10);
    const unsigned long long pages = std::strtoull(end, nullptr, 10);
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(page);
}

} // namespace ombrel
