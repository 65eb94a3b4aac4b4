/*
 * Gives the window tests a display, an engine and the means to drive a window and read its
 * picture. The display is settled once for the whole process, while the engine, data folder and
 * session belong to one test. SetUp opens no window: a test first builds its scene, then calls
 * openWindow, and only after that may it step, click or capture. Input is queued on the session
 * and takes effect in the next step, and captured pictures are read with pixel and around.
 */
#include "WindowFixture.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/ui/UiSystem.h"

namespace mudlark::testing {

namespace {

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path)
        return false;
    std::stringstream ss(path);
    std::string dir;
    // Tries the directories in PATH order and stops at the first one holding an executable of that
    // name.
    while (std::getline(ss, dir, ':')) {
        const std::string full = dir + "/" + program;
        if (access(full.c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

// The Xvfb this process started; stopped when the process ends.
struct PrivateServer {
    // Stays -1 until a server has started. The destructor's test matters, because kill with -1
    // would signal every process this one may signal.
    pid_t pid = -1;
    ~PrivateServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            // Waits for the server to be gone, so it does not outlive the tests.
            waitpid(pid, &status, 0);
        }
    }
};

PrivateServer server;

std::string startXvfb() {
    // Xvfb picks a free display number itself and writes it to the write end of this pipe. The
    // descriptor is passed as text and stays open across the exec.
    int fds[2];
    if (pipe(fds) != 0)
        return "pipe failed";
    const std::string fd = std::to_string(fds[1]);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // The server goes when this process does, even when it crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten",
               "tcp", static_cast<char*>(nullptr));
        // Reached only when Xvfb could not be executed. _exit leaves without running the
        // destructors and buffer flushes copied from the parent.
        _exit(127);
    }
    // The parent must drop its own write end. Otherwise the read below would never see the end of
    // the pipe when Xvfb dies without writing a number.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return "fork failed";
    }
    std::string number;
    char c;
    // Blocks until the server has written its line, so the display can be used afterwards. An
    // answer of 99 and a newline gives DISPLAY the value :99.
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    // The pipe closed without a digit, so the child has failed; it is reaped here and never stored
    // in server.
    if (number.empty()) {
        int status = 0;
        waitpid(pid, &status, 0);
        return "Xvfb did not start";
    }
    server.pid = pid;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return {};
}

// Keeps the GL driver's libraries mapped after the window closes, so the leak checker of a
// sanitizer build can name them (and its suppressions below can match them).
void pinDriverLibraries() {
    static const char* const Libraries[] = {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                                            "libGLX_mesa.so.0",
                                            "libEGL_mesa.so.0",
                                            "libGLdispatch.so.0",
                                            "libLLVM-15.so.1",
                                            "libgallium_dri.so"};
    // RTLD_NOLOAD finds only libraries already mapped, so this has to run after the window has
    // opened. RTLD_NODELETE keeps them mapped although dlclose gives the handle back.
    for (const char* lib : Libraries)
        if (void* h = dlopen(lib, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
            dlclose(h);
}

}  // namespace

std::string prepareDisplay() {
    // The lambda runs on the first call only; later calls return the stored result, so at most one
    // server is started. A DISPLAY that is already set takes precedence.
    static std::string result = [] {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        const char* display = std::getenv("DISPLAY");
        if (display && *display)
            return std::string();
        if (onPath("Xvfb") && startXvfb().empty())
            return std::string();
        // No X server to be had: SDL's offscreen driver still gives a GL context.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        return std::string();
    }();
    return result;
}

void WindowTest::SetUp() {
    data = std::make_unique<TempDir>();
    engine = makeEngine();
    engine->app().setDataDirectory(data->path());
    installServices(*engine, hooks, false);
}

void WindowTest::TearDown() {
    // The session was built on a reference to the engine, so it goes first. Both are gone before
    // the data folder is removed along with the fixture.
    session.reset();
    engine.reset();
}

bool WindowTest::openWindow(platform::WindowOptions options) {
    const std::string why = prepareDisplay();
    if (!why.empty()) {
        ADD_FAILURE() << why;
        return false;
    }
    // The size is forced whatever the caller passed, because the tests name pixels of a 640 x 360
    // picture.
    options.width = Width;
    options.height = Height;
    if (options.screenshotFolder.empty())
        options.screenshotFolder = data->path();
    session = std::make_unique<platform::WindowSession>(*engine, options);
    std::string error;
    if (!session->open(error)) {
        session.reset();
        return false;
    }
    // Each step advances the game by 1/60 s however long it really took, so tests can count time
    // in steps.
    session->setFixedFrameTime(1.0 / 60.0);
    pinDriverLibraries();
    return true;
}

void WindowTest::steps(int n) {
    for (int i = 0; i < n; ++i)
        session->step();
}

Rgb WindowTest::pixel(const platform::Picture& p, int x, int y) const {
    // Rows run from the top with four bytes a pixel: (226, 180) in a picture 640 wide starts at
    // byte (180 * 640 + 226) * 4 = 461704. The caller must keep x and y inside the picture.
    const uint8_t* px = &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
    return {px[0], px[1], px[2]};
}

Rgb WindowTest::around(const platform::Picture& p, int x, int y, int half) const {
    // With half = 3 the square has 7 x 7 = 49 pixels. Those outside the picture are left out of
    // the mean, and a square wholly outside gives black.
    long r = 0, g = 0, b = 0, n = 0;
    for (int yy = y - half; yy <= y + half; ++yy)
        for (int xx = x - half; xx <= x + half; ++xx) {
            if (xx < 0 || yy < 0 || xx >= p.width || yy >= p.height)
                continue;
            const Rgb c = pixel(p, xx, yy);
            r += c.r, g += c.g, b += c.b, ++n;
        }
    return n ? Rgb{int(r / n), int(g / n), int(b / n)} : Rgb{0, 0, 0};
}

std::pair<int, int> WindowTest::toScreen(platform::Vec2 canvasPoint) const {
    const platform::Vec2 s = engine->service<platform::UiSystem>()->screen().toScreen(canvasPoint);
    return {int(s.x), int(s.y)};
}

void WindowTest::click(platform::Vec2 canvasPoint) {
    const auto [x, y] = toScreen(canvasPoint);
    session->pushMouseButton(x, y, true);
    // Press and release fall into separate steps, so the interface sees the button down in one
    // frame and up in the next.
    steps();
    session->pushMouseButton(x, y, false);
    steps();
}

}  // namespace mudlark::testing

// The leak checker of sanitizer builds: what the GL driver, the X client library and the sound
// driver keep for the life of the process is theirs, not ours.
extern "C" const char* __lsan_default_suppressions() {
    // Each line is matched as part of a module's name, so libLLVM without a number covers
    // whichever one is loaded.
    return "leak:swrast_dri.so\n"
           "leak:libgallium\n"
           "leak:libGLX_mesa.so\n"
           "leak:libEGL_mesa.so\n"
           "leak:libGLdispatch.so\n"
           "leak:libLLVM\n"
           "leak:libX11.so\n"
           "leak:libxcb.so\n"
           "leak:libasound.so\n"
           "leak:libdbus-1.so\n";
}
