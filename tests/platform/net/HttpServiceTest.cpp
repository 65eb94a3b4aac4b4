// HttpService: limits from the "http.*" settings, and the headless mode in which a frame waits
// for the downloads in flight.
#include "platform/net/HttpService.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "platform/app/Settings.h"

namespace mudlark::platform {
namespace {

TEST(HttpService, LimitsComeFromThePositiveHttpSettings) {
    Settings settings;
    std::string error;
    ASSERT_TRUE(settings.mergeText(
        R"({"http":{"connectTimeoutMs":250,"maxBodyBytes":4096,"maxRedirects":0,"totalTimeoutMs":-1}})",
        error));
    const HttpLimits limits = HttpService::limitsFrom(settings);
    const HttpLimits defaults;
    EXPECT_EQ(limits.connectTimeoutMs, 250);
    EXPECT_EQ(limits.maxBodyBytes, 4096);
    EXPECT_EQ(limits.maxRedirects, defaults.maxRedirects) << "zero would switch the guard off";
    EXPECT_EQ(limits.totalTimeoutMs, defaults.totalTimeoutMs);
}

TEST(HttpService, WaitingForDownloadsFinishesADownloadInTheNextFrame) {
    httplib::Server server;
    server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        // Slower than any number of frames a fast loop would run meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        res.set_content("late", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    {
        HttpService service;
        service.setWaitForDownloads(true);
        DownloadHandle d =
            service.client().get("http://127.0.0.1:" + std::to_string(port) + "/slow");
        service.onFrameStart();
        EXPECT_TRUE(d.done());
        EXPECT_EQ(d.result().text(), "late");
    }  // the client goes before the server, closing its kept-alive connection
    server.stop();
    thread.join();
}

}  // namespace
}  // namespace mudlark::platform
