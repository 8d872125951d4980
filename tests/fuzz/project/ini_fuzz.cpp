// Settings files come from users and from *.SPT imports: reads of any bytes must be safe, and a
// write must change nothing but the key it writes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/ProfileFile.h"

namespace {

std::string g_dir;

// An exit handler takes no arguments, so the directory name has to be a global. The file goes
// first because rmdir removes only an empty directory.
void RemoveTempDir()
{
    std::remove((g_dir + "/fuzz.ini").c_str());
    ::rmdir(g_dir.c_str());
}

// The static initialiser runs once per process, so each input reuses the same directory and file.
std::string TempFile()
{
    static const std::string path = [] {
        // Memory-backed when nobody asks otherwise: every run writes the file.
        const char* base = std::getenv("TMPDIR");
        g_dir = std::string(base && *base                 ? base
                        : ::access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                                                          : "/tmp")
            + "/ombrel-ini-fuzz-XXXXXX";
        // mkdtemp replaces the X characters in the buffer of g_dir itself, so g_dir holds the real
        // name from here on.
        if (!::mkdtemp(g_dir.data()))
            std::abort();
        std::atexit(RemoveTempDir);
        return g_dir + "/fuzz.ini";
    }();
    return path;
}

// Folds only A to Z, so bytes above 0x7F must match exactly.
bool SameNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

struct Seen {
    std::string section, key, value;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = TempFile();
    {
        // Opening with "wb" empties the file, so nothing of the previous input remains.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        Check(f != nullptr);
        Check(std::fwrite(data, 1, size, f) == size);
        std::fclose(f);
    }
    ombrel::ProfileFile ini(path);

    const std::vector<std::string> sections = ini.SectionNames();
    std::vector<Seen> seen;
    // The caps keep one input to at most 256 keys, whatever the file lists.
    for (std::size_t s = 0; s < sections.size() && s < 16; ++s) {
        const std::vector<std::string> keys = ini.KeyNames(sections[s]);
        for (std::size_t k = 0; k < keys.size() && k < 16; ++k) {
            std::optional<std::string> value = ini.FindString(sections[s], keys[k], 32768);
            Check(value.has_value()); // a listed key is found
            (void)ini.GetInt(sections[s], keys[k], 0);
            seen.push_back({ sections[s], keys[k], std::move(*value) });
        }
    }

    // Only letters and digits, so the value needs no quoting and holds no line break. Byte 37
    // gives 37 % 36 = 1, hence 'b'; an empty input gives an empty value.
    std::string value;
    for (std::size_t i = 0; i < size && i < 20; ++i)
        value += "abcdefghijklmnopqrstuvwxyz0123456789"[data[i] % 36];
    const std::string target = sections.empty() ? "Fuzz" : sections.front();
    Check(ini.WriteString(target, "FuzzKey", value));
    // Written as FuzzKey and read as fuzzkey: the lookup must ignore case.
    Check(ini.FindString(target, "fuzzkey") == value);

    std::vector<std::string> after = ini.SectionNames();
    if (sections.empty())
        Check(after == std::vector<std::string> { "Fuzz" });
    else
        Check(after == sections);
    for (const Seen& s : seen) {
        // The input may already hold this key in any case; the write changes it, so its old value
        // no longer counts.
        if (SameNoCase(s.section, target) && SameNoCase(s.key, "FuzzKey"))
            continue;
        Check(ini.FindString(s.section, s.key, 32768) == s.value);
    }

    Check(ini.DeleteKey(target, "FuzzKey"));
    Check(!ini.FindString(target, "FuzzKey"));
    for (const Seen& s : seen) {
        if (SameNoCase(s.section, target) && SameNoCase(s.key, "FuzzKey"))
            continue;
        Check(ini.FindString(s.section, s.key, 32768) == s.value);
    }
    return 0;
}
