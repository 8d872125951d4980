#pragma once

#include <string>

namespace ombrel {

/// The socket error number the terminal's messages speak of (10061 for ECONNREFUSED, ...). An
/// errno without a counterpart is returned unchanged. EINPROGRESS of a non-blocking connect is a
/// would-block (10035), as it is reported to a connecting caller there.
int WinsockError(int err, bool fromConnect = false);

/// The connect table's text for a socket error number ("CONNECTION REFUSED"); other numbers as
/// their decimal text.
std::string ConnectErrorName(int winsockError);

/// The write table's text ("CONNRESET"); empty for numbers not in the table.
std::string WriteErrorName(int winsockError);

} // namespace ombrel
