/*
 * Translates POSIX socket errors into Winsock numbers and turns those numbers into the words shown
 * for a failed connect or write. An errno goes through WinsockError first, and its result is what
 * the two name functions expect; a raw errno would miss their tables. The functions hold no state
 * and can be called in any order or from any thread. The two tables differ in wording and in
 * coverage: 10061 is "CONNECTION REFUSED" for a connect but has no write text.
 */
#include "WinsockErrors.h"

#include <cerrno>

namespace ombrel {

// The numbers are spelled out because the Winsock constants do not exist on a POSIX platform.
int WinsockError(int err, bool fromConnect)
{
    switch (err) {
    case EINTR:
        return 10004;
    case EBADF:
        return 10009;
    case EACCES:
        return 10013;
    case EFAULT:
        return 10014;
    case EINVAL:
        return 10022;
    case EMFILE:
        return 10024;
    // On Linux EWOULDBLOCK has the same value as EAGAIN, so this case covers both, and a second
    // label would not compile there.
    case EAGAIN:
        return 10035;
    // The flag decides which text follows: with it ConnectErrorName gives "WOULD BLOCK", without
    // it "IN PROGRESS".
    case EINPROGRESS:
        return fromConnect ? 10035 : 10036;
    case EALREADY:
        return 10037;
    case ENOTSOCK:
        return 10038;
    case EDESTADDRREQ:
        return 10039;
    case EMSGSIZE:
        return 10040;
    case EPROTOTYPE:
        return 10041;
    case ENOPROTOOPT:
        return 10042;
    case EPROTONOSUPPORT:
        return 10043;
    case ESOCKTNOSUPPORT:
        return 10044;
    case EOPNOTSUPP:
        return 10045;
    case EPFNOSUPPORT:
        return 10046;
    case EAFNOSUPPORT:
        return 10047;
    case EADDRINUSE:
        return 10048;
    case EADDRNOTAVAIL:
        return 10049;
    case ENETDOWN:
        return 10050;
    case ENETUNREACH:
        return 10051;
    case ENETRESET:
        return 10052;
    case ECONNABORTED:
        return 10053;
    case ECONNRESET:
        return 10054;
    // A send after the peer reset the connection: the same condition as a reset.
    case EPIPE:
        return 10054;
    case ENOBUFS:
        return 10055;
    case EISCONN:
        return 10056;
    case ENOTCONN:
        return 10057;
    case ESHUTDOWN:
        return 10058;
    case ETOOMANYREFS:
        return 10059;
    case ETIMEDOUT:
        return 10060;
    case ECONNREFUSED:
        return 10061;
    case ELOOP:
        return 10062;
    case ENAMETOOLONG:
        return 10063;
    case EHOSTDOWN:
        return 10064;
    case EHOSTUNREACH:
        return 10065;
    // Zero also takes this path and stays zero.
    default:
        return err;
    }
}

std::string ConnectErrorName(int winsockError)
{
    switch (winsockError) {
    case 10014:
        return "FAULT";
    case 10022:
        return "INVALID";
    case 10024:
        return "MFILE";
    case 10035:
        return "WOULD BLOCK";
    case 10036:
        return "IN PROGRESS";
    case 10038:
        return "NO SOCKET";
    case 10039:
        return "DEST ADDR REQIRED";
    case 10047:
        return "AF NO SUPPORT";
    case 10048:
        return "ADDRESS IN USE";
    case 10049:
        return "ADDRESS NOT AVAILABLE";
    case 10050:
        return "NET DOWN";
    case 10051:
        return "NET UNREACHABLE";
    case 10055:
        return "NO BUFS";
    case 10056:
        return "IS CONN";
    case 10060:
        return "TIME OUT";
    case 10061:
        return "CONNECTION REFUSED";
    case 10065:
        return "HOST UNREACHABLE";
    // No case in WinsockError yields 10093, so it has to come from the caller directly.
    case 10093:
        return "NOT INITIALISED";
    // A number missing from the table still leaves a trace in the message, for example 10054
    // becomes "10054".
    default:
        return std::to_string(winsockError);
    }
}

std::string WriteErrorName(int winsockError)
{
    switch (winsockError) {
    case 10013:
        return "ACCES";
    case 10014:
        return "FAULT";
    case 10022:
        return "INVAL";
    case 10036:
        return "INPROGRESS";
    case 10038:
        return "NOTSOCK";
    case 10040:
        return "MSGSIZE";
    case 10050:
        return "NETDOWN";
    case 10052:
        return "NETRESET";
    case 10053:
        return "CONNABORTED";
    case 10054:
        return "CONNRESET";
    case 10055:
        return "NOBUFS";
    case 10057:
        return "NOTCONN";
    case 10058:
        return "SHUTDOWN";
    case 10093:
        return "NOTINITIALISED";
    default:
        // The empty result lets a caller tell an unlisted number, such as 10035, from a listed
        // one.
        return {};
    }
}

} // namespace ombrel
