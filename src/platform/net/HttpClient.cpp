// HttpClient over libcurl's multi interface: curl_multi_perform never waits, so poll() costs
// a few system calls a frame. Host names resolve on libcurl's own resolver threads (Debian's
// libcurl has asynchronous DNS), never on ours.
#include "platform/net/HttpClient.h"

#include "platform/log/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

namespace mudlark::platform {

// The state one download shares between its handles and the client.
class Download {
public:
    // Kept exactly as the caller gave it, since log lines and error texts quote it.
    std::string url;
    HttpResult result;
    // Set once the result is settled. A cancelled download can be done while `easy` is still
    // attached, until the next poll detaches it.
    bool done = false;
    CURL* easy = nullptr;  // set while the transfer is attached to the client's multi handle
    // A copy of the client's limit, because onBody is handed only the Download.
    int64_t maxBodyBytes = 0;
    // This flag and the next tell describe() why onBody stopped the transfer, as libcurl reports
    // both cases as the same write error.
    bool tooLarge = false;
    bool outOfMemory = false;
    // libcurl writes here while the transfer runs, so the Download must outlive its easy handle.
    char curlError[CURL_ERROR_SIZE] = {};
};

namespace {

constexpr const char* AllowedProtocols = "http,https";

bool curlReady() {
    // The static runs the global set-up once per process and remembers the outcome, so a failure
    // is not retried.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

// "30 s", "0.3 s", "1.25 s".
std::string seconds(long ms) {
    std::string text = std::to_string(ms / 1000);
    if (const long fraction = ms % 1000; fraction != 0) {
        // Adding 1000 keeps the leading zeros of the fraction: 50 ms gives "1050", then "050",
        // then "05", so the text is "0.05 s". The fraction is not zero, so the loop below stops at
        // a digit.
        std::string digits = std::to_string(1000 + fraction).substr(1);
        while (digits.back() == '0') {
            digits.pop_back();
        }
        text += "." + digits;
    }
    return text + " s";
}

// "8 MiB", "1 KiB", "1000 bytes".
std::string byteSize(int64_t bytes) {
    // Only exact multiples get a larger unit, so no limit is rounded in a message: 8388608 is "8
    // MiB", but 1536 stays "1536 bytes".
    if (bytes > 0 && bytes % (1024 * 1024) == 0) {
        return std::to_string(bytes / (1024 * 1024)) + " MiB";
    }
    if (bytes > 0 && bytes % 1024 == 0) {
        return std::to_string(bytes / 1024) + " KiB";
    }
    return std::to_string(bytes) + " bytes";
}

// Why `url` cannot be fetched, or nullopt when it is an http or https address.
std::optional<std::string> refusal(const std::string& url) {
    if (url.empty()) {
        return "empty URL";
    }
    // c_str() is read up to the first NUL, so without this check libcurl would see a shorter
    // address than the one stored and logged.
    if (url.find('\0') != std::string::npos) {
        return "malformed URL (NUL byte)";
    }
    CURLU* parsed = curl_url();
    if (!parsed) {
        return "out of memory";
    }
    std::optional<std::string> reason;
    // Any scheme parses, so that the error can name it.
    if (const CURLUcode code =
            curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
        code != CURLUE_OK) {
        std::string why = url.find("://") == std::string::npos ? "no http:// or https:// prefix"
                                                               : curl_url_strerror(code);
        // The reason stands in the middle of a sentence, so its first letter is made lower case.
        why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
        reason = "malformed URL (" + why + ")";
    } else {
        char* scheme = nullptr;
        if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || !scheme) {
            reason = "malformed URL (no scheme)";
        } else {
            std::string lower = scheme;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (lower != "http" && lower != "https") {
                reason = "unsupported scheme '" + lower + "' (only http and https are allowed)";
            }
        }
        // The scheme string was allocated by libcurl and has to go back through curl_free, which
        // accepts null.
        curl_free(scheme);
    }
    curl_url_cleanup(parsed);
    return reason;
}

// libcurl calls this from curl_multi_perform, possibly many times for one response, and each call
// appends a piece. The pieces arrive already decoded, so the cap applies to the unpacked size and
// not to what was sent.
size_t onBody(char* data, size_t size, size_t count, void* context) {
    auto* download = static_cast<Download*>(context);
    const size_t bytes = size * count;
    std::vector<uint8_t>& body = download->result.bytes;
    // A body of exactly the limit passes: with a limit of 10 and 8 bytes held, 2 more are taken
    // and 3 more are refused.
    if (static_cast<int64_t>(body.size() + bytes) > download->maxBodyBytes) {
        download->tooLarge = true;
        return 0;  // anything but `bytes` makes libcurl fail the transfer
    }
    // An exception must not travel through libcurl's C frames, so running out of memory becomes a
    // flag and a failed transfer.
    try {
        body.insert(body.end(), data, data + bytes);
    } catch (const std::bad_alloc&) {
        download->outOfMemory = true;
        return 0;
    }
    return bytes;
}

// Settles a download that ended by itself or could not start. An empty `error` means success;
// otherwise the partial body is dropped, so a reader never takes it for a whole one, and a warning
// is logged.
void complete(Download& download, std::string error) {
    download.done = true;
    download.result.ok = error.empty();
    if (!download.result.ok) {
        download.result.bytes.clear();
        download.result.bytes.shrink_to_fit();
        log::warning("net: [" + download.url + "] " + error);
    }
    download.result.error = std::move(error);
}

// Settles a download without a log line. It does not touch `easy`, so an attached transfer must
// still be detached; calling it again gives the same result.
void cancelQuietly(Download& download) {
    download.done = true;
    download.result.ok = false;
    download.result.error = "cancelled";
    download.result.bytes.clear();
    download.result.bytes.shrink_to_fit();
}

}  // namespace

struct HttpClient::Impl {
    HttpLimits limits;
    // Null until start() succeeds. Downloads are attached only after that, so a non-empty
    // `attached` implies a valid handle.
    CURLM* multi = nullptr;
    bool started = false;
    bool online = true;
    // Downloads whose transfer is attached to `multi`.
    std::vector<std::shared_ptr<Download>> attached;

    // libcurl is set up by the first download, not before: a run that downloads nothing does not
    // load it. False when it cannot be (said once, in the log).
    bool start() {
        if (!started) {
            // Set before the attempt, so a failed start is neither repeated nor logged again.
            started = true;
            if (curlReady()) {
                multi = curl_multi_init();
            }
            if (!multi) {
                log::error("net: libcurl could not be initialised; every download will fail");
            }
        }
        return multi != nullptr;
    }

    // Does nothing when no transfer is attached. The easy handle leaves the multi handle before it
    // is freed, as libcurl requires, and this must happen before the Download goes away because
    // the handle holds raw pointers into it.
    void detach(Download& download) {
        if (download.easy) {
            curl_multi_remove_handle(multi, download.easy);
            curl_easy_cleanup(download.easy);
            download.easy = nullptr;
        }
    }

    // Reads timings from the easy handle, so it has to run before detach().
    std::string describe(CURLcode code, const Download& download) const {
        switch (code) {
            case CURLE_OPERATION_TIMEDOUT: {
                // A connection reused from an earlier download has no connect time either, so
                // the connect limit is what struck only when the transfer ended well before the
                // total limit (halfway between the two, clear of timer slack).
                curl_off_t connectedAfter = 0;
                curl_off_t ranFor = 0;
                curl_easy_getinfo(download.easy, CURLINFO_CONNECT_TIME_T, &connectedAfter);
                curl_easy_getinfo(download.easy, CURLINFO_TOTAL_TIME_T, &ranFor);
                // libcurl gives the times in microseconds, and half of a sum in milliseconds times
                // 1000 is the sum times 500. With limits of 10 s and 30 s the line lies at 40000 *
                // 500 = 20000000, or 20 s: a transfer stopped at 10 s hit the connect limit, one
                // stopped at 30 s the total limit.
                const bool beforeTotalLimit =
                    ranFor < curl_off_t(limits.connectTimeoutMs + limits.totalTimeoutMs) * 500;
                if (connectedAfter == 0 && beforeTotalLimit &&
                    limits.connectTimeoutMs < limits.totalTimeoutMs) {
                    return "could not connect within " + seconds(limits.connectTimeoutMs);
                }
                return "timed out after " + seconds(limits.totalTimeoutMs);
            }
            // The announced length was already too large; the write error below covers a body that
            // grew past the cap. Both give the same message.
            case CURLE_FILESIZE_EXCEEDED:
                return "response larger than " + byteSize(limits.maxBodyBytes);
            case CURLE_WRITE_ERROR:
                if (download.tooLarge) {
                    return "response larger than " + byteSize(limits.maxBodyBytes);
                }
                if (download.outOfMemory) {
                    return "out of memory";
                }
                break;
            case CURLE_TOO_MANY_REDIRECTS:
                return "more than " + std::to_string(limits.maxRedirects) + " redirects";
            case CURLE_UNSUPPORTED_PROTOCOL:
                // refusal() has already checked the scheme of the first address, so a redirect
                // must have led here.
                return "redirected to an unsupported scheme (only http and https are allowed)";
            case CURLE_COULDNT_RESOLVE_HOST:
                return "could not resolve the host";
            case CURLE_COULDNT_CONNECT:
                return "could not connect to the server";
            case CURLE_GOT_NOTHING:
                return "the server closed the connection without answering";
            case CURLE_PARTIAL_FILE:
                return "the response was cut short";
            case CURLE_PEER_FAILED_VERIFICATION:
                return "the server's certificate was not accepted";
            default:
                break;
        }
        // The buffer usually holds more detail than the general text for the code, but libcurl may
        // leave it empty.
        return download.curlError[0] != '\0' ? std::string(download.curlError)
                                             : std::string(curl_easy_strerror(code));
    }

    // Turns the end of a transfer into a result. The status is kept on failure too, and stays 0
    // when no response arrived.
    void finish(Download& download, CURLcode code) {
        long status = 0;
        curl_easy_getinfo(download.easy, CURLINFO_RESPONSE_CODE, &status);
        download.result.status = status;
        std::string error;
        if (code != CURLE_OK) {
            error = describe(code, download);
        } else if (status >= 400) {
            // To libcurl a 404 is a successful transfer, so error statuses are made failures here.
            error = "HTTP " + std::to_string(status);
        }
        // Everything that needs the easy handle has been read by now; detach() frees it.
        detach(download);
        complete(download, std::move(error));
    }

    // Configures a transfer for `download`; false when libcurl refuses an option.
    bool configure(CURL* easy, Download& download) const {
        bool ok = true;
        // The first refused option makes `ok` false and the rest are skipped. curl_easy_setopt is
        // variadic and converts nothing, so each value must already have the type its option
        // expects: hence 1L and the casts below.
        const auto set = [&](CURLoption option, auto value) {
            ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK;
        };
        set(CURLOPT_URL, download.url.c_str());
        set(CURLOPT_PRIVATE, static_cast<void*>(&download));
        set(CURLOPT_WRITEFUNCTION, &onBody);
        set(CURLOPT_WRITEDATA, static_cast<void*>(&download));
        set(CURLOPT_ERRORBUFFER, download.curlError);
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_PROTOCOLS_STR, AllowedProtocols);
        set(CURLOPT_REDIR_PROTOCOLS_STR, AllowedProtocols);
        set(CURLOPT_FOLLOWLOCATION, 1L);
        set(CURLOPT_MAXREDIRS, limits.maxRedirects);
        set(CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
        set(CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
        // Refuses early when a Content-Length is announced; onBody caps the rest.
        set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
        set(CURLOPT_ACCEPT_ENCODING, "");  // whatever libcurl can decode
        set(CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        set(CURLOPT_USERAGENT, "Mudlark");
        return ok;
    }
};

std::string HttpResult::text() const {
    size_t skip = 0;
    // Drops a UTF-8 byte-order mark, so that parsers and comparisons see the text itself. The size
    // test keeps bodies under three bytes from being read past their end.
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        skip = 3;
    }
    return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(skip), bytes.end());
}

DownloadHandle::DownloadHandle(std::shared_ptr<Download> download)
    : download_(std::move(download)) {}

bool DownloadHandle::done() const {
    // A handle without a download counts as done, so code waiting on it does not wait forever;
    // result() then says "no download".
    return !download_ || download_->done;
}

const HttpResult& DownloadHandle::result() const {
    // Static, because a reference to it is returned.
    static const HttpResult none{.ok = false, .error = "no download", .status = 0, .bytes = {}};
    return download_ ? download_->result : none;
}

const std::string& DownloadHandle::url() const {
    static const std::string none;
    return download_ ? download_->url : none;
}

void DownloadHandle::cancel() {
    // The transfer itself is detached at the client's next poll (or its destruction).
    if (download_ && !download_->done) {
        // Every copy of the handle sees the cancellation at once. A download that is already done
        // keeps its result.
        cancelQuietly(*download_);
    }
}

HttpClient::HttpClient(HttpLimits limits) : impl_(std::make_unique<Impl>()) {
    impl_->limits = limits;
}

HttpClient::~HttpClient() {
    // Transfers are detached before the multi handle is freed. Handles may outlive the client, and
    // theirs then read "cancelled".
    for (const std::shared_ptr<Download>& download : impl_->attached) {
        impl_->detach(*download);
        if (!download->done) {
            cancelQuietly(*download);
        }
    }
    if (impl_->multi) {
        curl_multi_cleanup(impl_->multi);
    }
}

// Failures to start are not thrown or returned separately: the handle comes back already done,
// with the error in its result. Otherwise the transfer advances only through poll().
DownloadHandle HttpClient::get(std::string url) {
    auto download = std::make_shared<Download>();
    download->url = std::move(url);
    download->maxBodyBytes = impl_->limits.maxBodyBytes;
    DownloadHandle handle(download);

    // Tested first, so an offline client does not even start libcurl.
    if (!impl_->online) {
        complete(*download, "offline");
        return handle;
    }
    // Checking the address already needs libcurl.
    const bool ready = impl_->start();
    if (std::optional<std::string> reason = ready ? refusal(download->url) : std::nullopt) {
        complete(*download, std::move(*reason));
        return handle;
    }
    // When libcurl could not start, the address check was skipped and the null handle leads to the
    // error below.
    CURL* easy = ready ? curl_easy_init() : nullptr;
    if (!easy) {
        complete(*download, "libcurl is not available");
        return handle;
    }
    if (!impl_->configure(easy, *download)) {
        // `download->easy` is not set yet, so detach() would not free this handle.
        curl_easy_cleanup(easy);
        complete(*download, "libcurl refused the transfer settings");
        return handle;
    }
    if (curl_multi_add_handle(impl_->multi, easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        complete(*download, "libcurl could not start the transfer");
        return handle;
    }
    // Stored only once the multi handle has accepted it, so detach() removes just what was added.
    download->easy = easy;
    impl_->attached.push_back(std::move(download));
    return handle;
}

void HttpClient::poll() {
    // Cancelled downloads, and those nobody holds a handle to any more, stop here.
    std::erase_if(impl_->attached, [this](const std::shared_ptr<Download>& download) {
        // `attached` holds one reference itself, so a count of 1 means that no handle is left.
        if (!download->done && download.use_count() > 1) {
            return false;
        }
        // Detached before the erase can drop the last reference, or libcurl would keep pointers
        // into a freed Download.
        impl_->detach(*download);
        cancelQuietly(*download);
        return true;
    });
    // Also keeps a null `multi` from reaching curl_multi_perform when libcurl was never started.
    if (impl_->attached.empty()) {
        return;
    }

    int running = 0;
    if (const CURLMcode code = curl_multi_perform(impl_->multi, &running); code != CURLM_OK) {
        log::error("net: curl_multi_perform failed: " + std::string(curl_multi_strerror(code)));
        // The transfers stay attached, so the next poll tries again.
        return;
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(impl_->multi, &queued)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        void* context = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &context);
        // `message` belongs to the multi handle and dies when the transfer is detached.
        const CURLcode code = message->data.result;
        // The pointer is the one stored with CURLOPT_PRIVATE. It is still valid because `attached`
        // keeps its reference until the loop is over.
        impl_->finish(*static_cast<Download*>(context), code);
    }
    // Finished downloads must leave before the next poll, whose first sweep would overwrite their
    // results with "cancelled".
    std::erase_if(impl_->attached,
                  [](const std::shared_ptr<Download>& download) { return download->done; });
}

void HttpClient::setOnline(bool online) {
    // Affects only later calls of get(); transfers already under way carry on.
    impl_->online = online;
}

bool HttpClient::online() const {
    return impl_->online;
}

size_t HttpClient::inFlight() const {
    // A cancelled download may still be attached until the next poll, so the size of the list
    // could be too high.
    return static_cast<size_t>(
        std::count_if(impl_->attached.begin(), impl_->attached.end(),
                      [](const std::shared_ptr<Download>& download) { return !download->done; }));
}

const HttpLimits& HttpClient::limits() const {
    return impl_->limits;
}

}  // namespace mudlark::platform
