/*
 * Downloads one http document with libcurl and returns its text, reporting failures through
 * DebugOutput. LoadWebfile checks the URL, sets up the transfer and blocks in curl_easy_perform;
 * meanwhile WriteBody stores incoming data in a Body on its stack and OnProgress watches the abort
 * flag. Both callbacks can end the transfer early, and the fields they leave in Body help to
 * choose the diagnostic afterwards.
 */
#include "WebLoader.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/DebugOutput.h"

namespace ombrel {

namespace {

constexpr std::size_t kPieceSize = 1023;
constexpr long kStallSeconds = 30;

/// Collects the body as the download did it piece by piece: each piece of up to 1023 bytes
/// contributes its bytes up to its first NUL.
struct Body {
    std::string text;
    std::size_t received = 0; ///< body bytes seen, NULs included
    std::size_t maxBytes = 0;
    bool tooLarge = false;
    const std::atomic<bool>* abort = nullptr;
    std::size_t pieceFill = 0; ///< bytes of the current piece seen so far
    bool pieceCut = false; ///< the current piece met a NUL

    // Pieces are counted across calls, whatever block sizes libcurl delivers. For 1500 bytes with
    // a NUL at index 100, the first 100 bytes are kept, the rest of the 1023-byte piece is
    // skipped, and the remaining 477 bytes start a new piece. pieceFill is below kPieceSize on
    // entry, so each round consumes at least one byte.
    void Append(const char* data, std::size_t size)
    {
        while (size > 0) {
            const std::size_t take = std::min(size, kPieceSize - pieceFill);
            if (!pieceCut) {
                const void* nul = std::memchr(data, '\0', take);
                const std::size_t keep
                    = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - data) : take;
                text.append(data, keep);
                pieceCut = nul != nullptr;
            }
            data += take;
            size -= take;
            pieceFill += take;
            if (pieceFill == kPieceSize) {
                pieceFill = 0;
                pieceCut = false;
            }
        }
    }
};

// Returning fewer bytes than were delivered makes libcurl end the transfer with CURLE_WRITE_ERROR;
// both early returns rely on this.
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user)
{
    Body& body = *static_cast<Body*>(user);
    const std::size_t n = size * count;
    if (body.abort && body.abort->load())
        return 0;
    // The room left is computed by a subtraction that cannot wrap below zero. With a limit of
    // 1000, 900 received and 200 arriving, 100 bytes fit, so those are kept and the transfer ends.
    // `received` includes bytes dropped after a NUL, so the limit applies to what was downloaded.
    if (n > body.maxBytes - std::min(body.maxBytes, body.received)) {
        // A body beyond the limit would only grow the memory: keep what fits, then end.
        body.Append(data, body.maxBytes - std::min(body.maxBytes, body.received));
        body.tooLarge = true;
        return 0;
    }
    body.received += n;
    body.Append(data, n);
    return n;
}

// Called at least once a second, also while the server is silent.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const Body& body = *static_cast<Body*>(user);
    // A nonzero result makes libcurl stop with CURLE_ABORTED_BY_CALLBACK.
    return body.abort && body.abort->load() ? 1 : 0;
}

struct InetError {
    int number;
    const char* text;
};

/// The transfer failures in the numbering the scripts' diagnostics have always used.
InetError MapError(CURLcode code)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return { 12002, "The operation timed out" };
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return { 12007, "The server name or address could not be resolved" };
    case CURLE_COULDNT_CONNECT:
        return { 12029, "A connection with the server could not be established" };
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return { 12030, "The connection with the server was terminated abnormally" };
    case CURLE_WEIRD_SERVER_REPLY:
        return { 12152, "The server returned an invalid or unrecognized response" };
    case CURLE_TOO_MANY_REDIRECTS:
        return { 12156, "The redirection failed" };
    default:
        // Failures without a number of their own share 12004 and carry libcurl's text, a static
        // string that needs no freeing.
        return { 12004, curl_easy_strerror(code) };
    }
}

bool IsHttpUrl(const std::string& url)
{
    CURLU* parsed = curl_url();
    if (!parsed)
        return false;
    bool ok = false;
    // Without flags libcurl guesses no scheme, so a URL that lacks one is refused here, as is
    // https by the comparison below.
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK
            && curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host)
            ok = scheme && curl_strequal(scheme, "http");
        // curl_free accepts null, so both strings can be released whichever of the two queries
        // failed.
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(parsed);
    return ok;
}

void Diagnose(const char* format, int number, const char* text)
{
    // A longer message is cut to 1199 characters by snprintf.
    char line[1200];
    std::snprintf(line, sizeof line, format, number, text);
    DebugOutput(line);
}

} // namespace

std::string LoadWebfile(
    std::string_view urlView, std::int32_t connectTimeoutMs, const WebLimits& limits)
{
    if (urlView.empty())
        return {};
    // Downloads may run on several threads; call_once makes the others wait until the global
    // set-up is done.
    static std::once_flag globalInit;
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    // libcurl needs a NUL-terminated string, which a string_view does not promise.
    const std::string url(urlView);
    if (!IsHttpUrl(url)) {
        DebugOutput("ERR: 1\n");
        DebugOutput("INET ERR: 1 - Internal Error: bad URL\n");
        return {};
    }

    CURL* curl = curl_easy_init();
    if (!curl) {
        Diagnose("INET ERR: [%d] - %s\n", 12004, "An internal error occurred");
        return {};
    }
    Body body;
    body.maxBytes = limits.maxBytes;
    body.abort = limits.abort;
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Accept: */*");
    headers = curl_slist_append(headers, "User-Agent: Ombrel (OmbScript)");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    // Redirects are held to http as well: one that leads to https fails and is reported as 12004.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals for its timeouts, which would be unsuitable off the main
    // thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Zero or a negative value selects libcurl's built-in connection timeout, not an unlimited
    // wait.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
        static_cast<long>(connectTimeoutMs > 0 ? connectTimeoutMs : 0));
    // Less than one byte per second for 30 seconds counts as a stall and ends as
    // CURLE_OPERATION_TIMEDOUT, reported as 12002.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    // libcurl calls the progress function only when NOPROGRESS is 0.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &body);
    if (limits.total.count() > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));

    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // The order of the tests matters: an oversized body and an abort seen in WriteBody both end as
    // CURLE_WRITE_ERROR, so tooLarge and the abort flag must be looked at before the general
    // mapping. Only the status branch clears the text; the others keep what had arrived.
    if (result == CURLE_HTTP_RETURNED_ERROR || (result == CURLE_OK && status >= 400)) {
        char line[64];
        std::snprintf(line, sizeof line, "Server ERR: %ld (", status);
        DebugOutput(std::string(line) + url + ")\n");
        body.text.clear();
    } else if (body.tooLarge) {
        char text[96];
        std::snprintf(text, sizeof text, "The document is larger than the limit of %zu bytes",
            limits.maxBytes);
        Diagnose("INET ERR: [%d] - %s\n", 12004, text);
    } else if (result == CURLE_ABORTED_BY_CALLBACK
        || (result == CURLE_WRITE_ERROR && limits.abort && limits.abort->load())) {
        Diagnose("INET ERR: [%d] - %s\n", 12017, "The operation was cancelled");
    } else if (result != CURLE_OK) {
        const InetError e = MapError(result);
        Diagnose("INET ERR: [%d] - %s\n", e.number, e.text);
    }
    // libcurl does not copy the header list, so it is freed only after the transfer.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // A member of a local is not moved implicitly on return; std::move saves copying the body.
    return std::move(body.text);
}

} // namespace ombrel
