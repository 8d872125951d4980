// The handler rewrite runs over every script before evaluation: it must take any bytes and keep
// every line break, so that error lines stay those of the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "script/JsSourceRewrite.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::string out = ombrel::RewriteJsEventHandlers(in);
    if (out.size() != in.size()
        || std::count(out.begin(), out.end(), '\n') != std::count(in.begin(), in.end(), '\n'))
        std::abort();
    return 0;
}
