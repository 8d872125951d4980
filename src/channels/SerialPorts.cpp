#include "SerialPorts.h"
#include "platform/AsciiText.h"
#include "platform/DecimalText.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace ombrel {

namespace {
    bool IsAllDigits(std::string_view s)
    {
        return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    }

    bool StartsWithNoCase(std::string_view s, std::string_view prefix)
    {
        return s.size() >= prefix.size() && AsciiEqualNoCase(s.substr(0, prefix.size()), prefix);
    }

    // "ttyUSB10" after "ttyUSB2": compare the text before the trailing number, then the number.
    bool NaturalLess(const std::string& a, const std::string& b)
    {
        auto split = [](const std::string& s) {
            std::size_t i = s.size();
            while (i > 0 && s[i - 1] >= '0' && s[i - 1] <= '9')
                --i;
            const std::string digits = s.substr(i);
            const std::size_t significant = digits.find_first_not_of('0');
            return std::make_pair(s.substr(0, i),
                significant == std::string::npos ? std::string() : digits.substr(significant));
        };
        const auto [pa, na] = split(a);
        const auto [pb, nb] = split(b);
        if (pa != pb)
            return pa < pb;
        if (na.size() != nb.size())
            return na.size() < nb.size();
        if (na != nb)
            return na < nb;
        return a < b;
    }

    void AddMatching(std::vector<std::string>& out, const std::filesystem::path& dir, std::string_view prefix)
    {
        std::vector<std::string> found;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0)
                found.push_back(name);
        }
        std::sort(found.begin(), found.end(), NaturalLess);
        for (const auto& name : found)
            out.push_back((dir / name).string());
    }
} // namespace

std::string ResolveSerialPortPath(std::string_view portName, int portNumber)
{
    std::string name(portName);
    if (name.empty()) {
        if (portNumber < 1)
            return {};
        name = "COM" + std::to_string(portNumber);
    }
    if (StartsWithNoCase(name, "COM") && IsAllDigits(std::string_view(name).substr(3))) {
        const std::string_view digits = std::string_view(name).substr(3);
        if (digits.size() > 6)
            return {};
        const std::optional<std::int32_t> n
            = ReadLeadingDecimal(digits, { LeadingSpace::None, false }).Int32();
        if (!n || *n < 1)
            return {};
        return "/dev/ttyS" + std::to_string(*n - 1);
    }
    if (name.front() == '/')
        return name;
    return "/dev/" + name;
}

std::vector<std::string> EnumerateSerialPorts(const std::string& devRoot)
{
    std::vector<std::string> out;
    for (int i = 1; i <= 8; ++i)
        out.push_back("COM" + std::to_string(i));
    const std::filesystem::path root(devRoot);
    AddMatching(out, root, "ttyS");
    AddMatching(out, root, "ttyUSB");
    AddMatching(out, root, "ttyACM");
    AddMatching(out, root / "serial" / "by-id", "");
    return out;
}

} // namespace ombrel
