// HTTP GET downloads that advance once per frame.
//
// The frame loop calls HttpClient::poll() once a frame; poll moves every transfer on as far
// as it can without waiting (libcurl's multi interface; no threads of ours) and completes the
// downloads that finished. Game code starts a download with get() and checks its handle each
// frame (a routine waits on it), so results arrive at one point of the frame, never through
// callbacks.
//
// Only http and https, also after redirects. Limits per client (HttpLimits): connect and
// total timeouts, a body size cap (enforced while receiving, with or without a
// Content-Length) and a redirect cap. An HTTP status of 400 or more is a failure ("HTTP 404").
// Each failure logs one warning "net: [URL] reason". Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mudlark::platform {

struct HttpLimits {
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    int64_t maxBodyBytes = 8 * 1024 * 1024;
    long maxRedirects = 5;
};

struct HttpResult {
    bool ok = false;
    // Empty when ok; else short and for people: "offline", "cancelled", "HTTP 404",
    // "timed out after 30 s", "response larger than 8 MiB", "more than 5 redirects",
    // "unsupported scheme 'ftp' (only http and https are allowed)", ...
    std::string error;
    long status = 0;             // the last HTTP status received; 0 when none was
    std::vector<uint8_t> bytes;  // the body; empty unless ok

    // The body as text: the bytes unchanged, except that a leading UTF-8 byte-order mark
    // is dropped.
    std::string text() const;
};

class Download;

// A cheap-to-copy handle to one download. The handle keeps the download's result alive, so
// it never dangles: it stays readable after the client is gone (a download the client did
// not finish reports "cancelled"). A default-constructed handle is not valid; it reports
// done with the error "no download", so nothing waits on it forever.
class DownloadHandle {
public:
    DownloadHandle() = default;

    bool valid() const { return download_ != nullptr; }
    // Finished: succeeded, failed or cancelled. From then on result() no longer changes.
    bool done() const;
    // The outcome once done(). Before that: ok false, no error, and bytes holding what has
    // arrived so far.
    const HttpResult& result() const;
    const std::string& url() const;
    // Stops the transfer; the download is done at once with the error "cancelled". No-op
    // when already done.
    void cancel();

private:
    friend class HttpClient;
    explicit DownloadHandle(std::shared_ptr<Download> download);

    std::shared_ptr<Download> download_;
};

class HttpClient {
public:
    explicit HttpClient(HttpLimits limits = {});
    // Cancels every unfinished download (they report "cancelled").
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a GET of `url`; the transfer begins at the next poll(). A download that cannot
    // start (offline, a malformed address, a scheme other than http or https) is done at
    // once, with its error already logged. A download whose every handle has been dropped
    // is stopped at the next poll, since nobody can read its result.
    DownloadHandle get(std::string url);

    // Advances every transfer without blocking and completes the finished ones. Once a frame.
    void poll();

    // Offline, every new get() fails at once with "offline" (transfers already running go
    // on). Online at start.
    void setOnline(bool online);
    bool online() const;

    // Downloads started and not yet done.
    size_t inFlight() const;
    const HttpLimits& limits() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace mudlark::platform
