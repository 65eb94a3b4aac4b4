// HttpClient against servers on 127.0.0.1: bodies, HTTP errors, limits, refused addresses,
// offline mode, cancelling, and a poll() that never waits for the network.
#include "platform/net/HttpClient.h"

#include "platform/log/Log.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace mudlark::platform {
namespace {

// The limit test straddles this by one byte: a body of 1024 bytes passes and one of 1025 fails,
// with the limit printed as "1 KiB".
constexpr int64_t SmallLimit = 1024;

// One repeated letter compresses very well, so a compressed text body can travel in far fewer
// bytes than its decoded size.
std::string repeated(size_t size) {
    return std::string(size, 'x');
}

// An HTTP server on a free port of 127.0.0.1, serving in its own thread for one test.
class LocalServer {
public:
    // Every route is registered before the serving thread starts, so the handler table does not
    // change while requests are matched against it. The constructor returns only once the server
    // runs, so a test can use url() at once.
    LocalServer() {
        server_.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello, mudlark", "text/plain");
        });
        server_.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
            std::string all;
            // The counter is an int because a char could not reach 256. The body holds each byte
            // value once, including zero, so a client that treated it as a C string or altered
            // high bytes would be caught.
            for (int i = 0; i < 256; ++i) {
                all += static_cast<char>(i);
            }
            res.set_content(all, "application/octet-stream");
        });
        server_.Get("/bom", [](const httplib::Request&, httplib::Response& res) {
            // The hex escape ends at the brace, which is not a hex digit. The body is the three
            // bytes of a UTF-8 byte order mark followed by 13 characters of JSON.
            res.set_content("\xEF\xBB\xBF{\"Version\":1}", "application/octet-stream");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            // The error carries a body on purpose: the test checks that a failed download hands
            // none of it to the caller.
            res.set_content("no such thing", "text/plain");
        });
        server_.Get("/broken",
                    [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        // Bodies of a given size: with a Content-Length, uncompressed (octet-stream is not
        // compressed by the server) or compressible text, or chunked with no length at all.
        server_.Get(R"(/sized/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(repeated(std::stoul(req.matches[1])), "application/octet-stream");
        });
        server_.Get(R"(/text/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(repeated(std::stoul(req.matches[1])), "text/plain");
        });
        server_.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const size_t total = std::stoul(req.matches[1]);
            // The provider is called again and again with the count of bytes sent so far. For a
            // total of 1025 it writes 256 bytes at offsets 0, 256, 512 and 768, one byte at 1024,
            // and finishes when called with 1025.
            res.set_chunked_content_provider(
                "application/octet-stream", [total](size_t offset, httplib::DataSink& sink) {
                    if (offset >= total) {
                        // done() sends the closing chunk. Returning true alone would only ask for
                        // another call, and the client would never see the body end.
                        sink.done();
                        return true;
                    }
                    // The template argument is spelled out because the literal 256 is an int and
                    // the remainder a size_t, which std::min cannot deduce as one type.
                    const std::string chunk = repeated(std::min<size_t>(256, total - offset));
                    // A failed write returns false and ends the response, as can happen when the
                    // client drops the connection on passing its limit.
                    return sink.write(chunk.data(), chunk.size());
                });
        });
        // /redirect/N redirects N times before answering.
        server_.Get(R"(/redirect/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const int left = std::stoi(req.matches[1]);
            if (left == 0) {
                res.set_content("arrived", "text/plain");
            } else {
                // The count goes down by one per hop: /redirect/3 leads to 2, 1 and 0, so the
                // client follows exactly three redirects before "arrived".
                res.set_redirect("/redirect/" + std::to_string(left - 1));
            }
        });
        server_.Get("/stall", [](const httplib::Request&, httplib::Response& res) {
            // Twice the 400 ms total timeout of the test that uses this route, so the answer
            // cannot arrive in time.
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            res.set_content("late", "text/plain");
        });
        server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        server_.Get("/to-ftp", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("ftp://127.0.0.1/file");
        });

        // Binding happens on the constructing thread, so port_ is set before the serving thread
        // starts and before a test asks for a URL.
        port_ = server_.bind_to_any_port("127.0.0.1");
        EXPECT_GT(port_, 0);
        // listen_after_bind() blocks until the server is stopped, hence the thread of its own.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~LocalServer() {
        // stop() has to come first, since it is what makes listen_after_bind() return; join()
        // would otherwise wait forever. Destroying the thread unjoined would terminate the
        // process.
        server_.stop();
        thread_.join();
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// A socket that listens but never accepts: the kernel completes the connection and takes
// the request, and no answer ever comes.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroing the address leaves the port at 0, which asks the kernel to pick a free one.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), size), 0);
        EXPECT_EQ(::listen(fd_, 4), 0);
        // Reads back the port the kernel chose. It comes in network byte order, so the next line
        // converts it before it goes into a URL.
        EXPECT_EQ(::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size), 0);
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(fd_); }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/never"; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Polls as the frame loop would until the download is done; returns the number of polls.
// The cap only keeps a broken client from hanging the test run.
int pollUntilDone(HttpClient& client, const DownloadHandle& handle) {
    int polls = 0;
    // A handle that is already done costs no polls and returns 0. With a sleep of at least 1 ms
    // per round, the cap amounts to 20 seconds or more.
    while (!handle.done() && polls < 20000) {
        client.poll();
        ++polls;
        // Checked again after the poll so that the round that finishes the download does not
        // sleep.
        if (!handle.done()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_TRUE(handle.done()) << handle.url() << " never finished";
    return polls;
}

// Fixture for downloads that get an answer. Each test makes its own client as a local variable, so
// the client is destroyed before the server it may still hold connections to.
class HttpClientTest : public ::testing::Test {
protected:
    // Downloads `path` from the local server and returns the finished handle.
    DownloadHandle fetch(HttpClient& client, const std::string& path) {
        DownloadHandle handle = client.get(server_.url(path));
        pollUntilDone(client, handle);
        return handle;
    }

    LocalServer server_;
    LogCapture log_;  // expected failures stay off stderr; tests read them here
};

TEST_F(HttpClientTest, DownloadsTextAndBytes) {
    HttpClient client;
    const DownloadHandle text = client.get(server_.url("/text"));
    const DownloadHandle bytes = client.get(server_.url("/bytes"));
    EXPECT_TRUE(text.valid());
    EXPECT_FALSE(text.done());  // nothing moves before the first poll
    EXPECT_EQ(client.inFlight(), 2u);
    // Each poll moves all downloads of the client, so the second one may be finished by the time
    // its own loop starts.
    pollUntilDone(client, text);
    pollUntilDone(client, bytes);
    EXPECT_EQ(client.inFlight(), 0u);

    EXPECT_TRUE(text.result().ok);
    EXPECT_EQ(text.result().error, "");
    EXPECT_EQ(text.result().status, 200);
    EXPECT_EQ(text.result().text(), "hello, mudlark");

    ASSERT_TRUE(bytes.result().ok) << bytes.result().error;
    ASSERT_EQ(bytes.result().bytes.size(), 256u);
    for (size_t i = 0; i < 256; ++i) {
        EXPECT_EQ(bytes.result().bytes[i], i);
    }
    // A successful download logs nothing; failures log a warning each.
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(HttpClientTest, TextDropsAByteOrderMarkButBytesKeepIt) {
    HttpClient client;
    const DownloadHandle handle = fetch(client, "/bom");
    EXPECT_EQ(handle.result().text(), "{\"Version\":1}");
    // The raw bytes keep the three-byte mark before the 13 characters that text() returns.
    EXPECT_EQ(handle.result().bytes.size(), 3u + 13u);
}

TEST_F(HttpClientTest, HttpErrorStatusesFailWithTheStatus) {
    HttpClient client;
    const DownloadHandle missing = fetch(client, "/missing");
    EXPECT_FALSE(missing.result().ok);
    EXPECT_EQ(missing.result().status, 404);
    EXPECT_EQ(missing.result().error, "HTTP 404");
    EXPECT_TRUE(missing.result().bytes.empty());

    const DownloadHandle broken = fetch(client, "/broken");
    EXPECT_EQ(broken.result().error, "HTTP 500");

    EXPECT_TRUE(
        log_.contains(LogLevel::Warning, "net: [" + server_.url("/missing") + "] HTTP 404"));
    // One line per failed download: the 404 and the 500.
    EXPECT_EQ(log_.lines().size(), 2u);
}

TEST_F(HttpClientTest, BodiesOverTheLimitFailHoweverTheyArrive) {
    // Only the named limit changes; the others keep their defaults.
    HttpClient client({.maxBodyBytes = SmallLimit});
    struct Case {
        std::string path;
        bool ok;
    };
    const Case cases[] = {
        {"/sized/1024", true},      {"/sized/1025", false},    // announced Content-Length
        {"/chunked/1024", true},    {"/chunked/1025", false},  // no length: counted on arrival
        {"/chunked/100000", false}, {"/text/4096", false},     // compressed: decoded size counts
    };
    // One client serves all cases, so a download cut off at the limit must not spoil the one after
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const DownloadHandle handle = fetch(client, c.path);
        EXPECT_EQ(handle.result().ok, c.ok) << handle.result().error;
        if (c.ok) {
            EXPECT_EQ(handle.result().bytes.size(), 1024u);
        } else {
            EXPECT_EQ(handle.result().error, "response larger than 1 KiB");
            EXPECT_TRUE(handle.result().bytes.empty());
            EXPECT_TRUE(log_.contains(LogLevel::Warning, "net: [" + server_.url(c.path) +
                                                             "] response larger than 1 KiB"));
        }
    }
}

TEST_F(HttpClientTest, RedirectsAreFollowedUpToTheLimit) {
    // /redirect/3 needs exactly the three redirects allowed and passes; /redirect/4 needs a fourth
    // and fails.
    HttpClient client({.maxRedirects = 3});
    const DownloadHandle enough = fetch(client, "/redirect/3");
    EXPECT_TRUE(enough.result().ok) << enough.result().error;
    EXPECT_EQ(enough.result().text(), "arrived");

    const DownloadHandle tooMany = fetch(client, "/redirect/4");
    EXPECT_FALSE(tooMany.result().ok);
    EXPECT_EQ(tooMany.result().error, "more than 3 redirects");
}

TEST_F(HttpClientTest, RedirectsToOtherSchemesAreRefused) {
    HttpClient client;
    for (const char* path : {"/to-file", "/to-ftp"}) {
        SCOPED_TRACE(path);
        const DownloadHandle handle = fetch(client, path);
        EXPECT_FALSE(handle.result().ok);
        // Unlike the message for a bad address passed to get(), this one does not name the scheme.
        EXPECT_EQ(handle.result().error,
                  "redirected to an unsupported scheme (only http and https are allowed)");
        EXPECT_TRUE(handle.result().bytes.empty());
    }
}

TEST_F(HttpClientTest, AddressesThatAreNotHttpFailAtOnce) {
    HttpClient client;
    struct Case {
        const char* url;
        const char* error;
    };
    // Expected texts are matched as prefixes because the malformed ones go on with a reason in
    // parentheses. An upper-case scheme is reported in lower case, an address without a scheme
    // counts as malformed, and so does port 99999, above the maximum of 65535.
    const Case cases[] = {
        {"file:///etc/passwd", "unsupported scheme 'file' (only http and https are allowed)"},
        {"ftp://127.0.0.1/file", "unsupported scheme 'ftp' (only http and https are allowed)"},
        {"FILE:///etc/passwd", "unsupported scheme 'file' (only http and https are allowed)"},
        {"gopher://127.0.0.1/", "unsupported scheme 'gopher' (only http and https are allowed)"},
        {"market://details?id=com.q.rally",
         "unsupported scheme 'market' (only http and https are allowed)"},
        {"", "empty URL"},
        {"not a url", "malformed URL ("},
        {"127.0.0.1/descriptor.json", "malformed URL ("},
        {"http://", "malformed URL ("},
        {"http://127.0.0.1:99999/x", "malformed URL ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // A fresh capture per case, so the count of one line below covers this address alone.
        LogCapture capture;
        const DownloadHandle handle = client.get(c.url);
        // No poll() has run: the failure is settled inside get(), and the download never counts as
        // in flight.
        EXPECT_TRUE(handle.done());
        EXPECT_FALSE(handle.result().ok);
        EXPECT_TRUE(handle.result().error.starts_with(c.error)) << handle.result().error;
        EXPECT_EQ(client.inFlight(), 0u);
        // Fatal on mismatch, because the next check indexes the first line.
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.lines()[0].text,
                  "net: [" + std::string(c.url) + "] " + handle.result().error);
    }
}

TEST_F(HttpClientTest, OfflineFailsNewDownloadsButNotRunningOnes) {
    HttpClient client;
    EXPECT_TRUE(client.online());
    const DownloadHandle before = client.get(server_.url("/text"));
    // Gets the first download under way before the client goes offline.
    client.poll();

    client.setOnline(false);
    EXPECT_FALSE(client.online());
    const DownloadHandle offline = client.get(server_.url("/text"));
    // Refused inside get(), without a poll, though the server is up and the same URL works before
    // and after.
    EXPECT_TRUE(offline.done());
    EXPECT_EQ(offline.result().error, "offline");
    EXPECT_TRUE(log_.contains(LogLevel::Warning, "net: [" + server_.url("/text") + "] offline"));

    pollUntilDone(client, before);
    EXPECT_TRUE(before.result().ok) << before.result().error;

    client.setOnline(true);
    EXPECT_TRUE(fetch(client, "/text").result().ok);
}

// A connection kept from an earlier download takes no connect at all, so a stall on it is a
// timeout of the transfer, not of the connect.
TEST_F(HttpClientTest, AStallOnAReusedConnectionIsATimeoutNotAFailureToConnect) {
    HttpClient client({.connectTimeoutMs = 200, .totalTimeoutMs = 400});
    // Fatal on failure, since this download is what leaves a connection behind for the next one to
    // reuse.
    ASSERT_TRUE(fetch(client, "/text").result().ok);
    const DownloadHandle stalled = fetch(client, "/stall");
    // The 400 ms total limit is the one reported, in seconds, and not the shorter 200 ms allowed
    // for connecting.
    EXPECT_EQ(stalled.result().error, "timed out after 0.4 s");
}

TEST_F(HttpClientTest, DefaultHandleIsDoneWithNoDownload) {
    const DownloadHandle none;
    EXPECT_FALSE(none.valid());
    EXPECT_TRUE(none.done());
    EXPECT_EQ(none.result().error, "no download");
    EXPECT_EQ(none.url(), "");
    DownloadHandle(none).cancel();  // harmless
}

// Fixture for downloads that never get an answer, so they can end only by timeout, by cancelling,
// with their client, or by losing their last handle.
class SilentServerTest : public ::testing::Test {
protected:
    SilentServer silent_;
    LogCapture log_;
};

TEST_F(SilentServerTest, TimesOutWhilePollKeepsReturning) {
    HttpClient client({.totalTimeoutMs = 300});
    const DownloadHandle handle = client.get(silent_.url());
    const int polls = pollUntilDone(client, handle);
    EXPECT_GT(polls, 1);  // a blocking poll would have waited out the timeout in one call
    EXPECT_FALSE(handle.result().ok);
    // Status stays 0 because no HTTP response ever arrived.
    EXPECT_EQ(handle.result().status, 0);
    EXPECT_EQ(handle.result().error, "timed out after 0.3 s");
    EXPECT_TRUE(
        log_.contains(LogLevel::Warning, "net: [" + silent_.url() + "] timed out after 0.3 s"));
}

TEST_F(SilentServerTest, CancelEndsADownloadAtOnce) {
    HttpClient client;
    DownloadHandle handle = client.get(silent_.url());
    // Copies share one download: cancelling through one handle must show through the other,
    // without a further poll.
    const DownloadHandle copy = handle;
    client.poll();
    handle.cancel();
    EXPECT_TRUE(copy.done());
    EXPECT_EQ(copy.result().error, "cancelled");
    EXPECT_EQ(client.inFlight(), 0u);
    // A later poll must neither revive the download nor replace its result.
    client.poll();
    handle.cancel();  // again: no-op
    EXPECT_EQ(copy.result().error, "cancelled");
    EXPECT_TRUE(log_.lines().empty());  // cancelling is not a failure
}

TEST_F(SilentServerTest, DestroyingTheClientCancelsWhatIsRunning) {
    // Declared outside the inner scope to outlive the client. The result and the URL must stay
    // readable after the client is gone.
    DownloadHandle handle;
    {
        HttpClient client;
        handle = client.get(silent_.url());
        client.poll();
        EXPECT_EQ(client.inFlight(), 1u);
    }
    EXPECT_TRUE(handle.done());
    EXPECT_FALSE(handle.result().ok);
    EXPECT_EQ(handle.result().error, "cancelled");
    EXPECT_EQ(handle.url(), silent_.url());
}

TEST_F(SilentServerTest, ADownloadNobodyHoldsIsDropped) {
    HttpClient client;
    // The returned handle is a temporary that dies at the end of this statement, leaving the
    // download without a holder.
    client.get(silent_.url());
    // Dropping the handle does not remove the download by itself; it is still counted until the
    // next poll() lets it go.
    EXPECT_EQ(client.inFlight(), 1u);
    client.poll();
    EXPECT_EQ(client.inFlight(), 0u);
}

}  // namespace
}  // namespace mudlark::platform
