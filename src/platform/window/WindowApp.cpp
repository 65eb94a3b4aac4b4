// The window backend's loop: opening the window and its GL context (3.3 core, else ES 3.0), the
// renderers and the sound, one step of events, engine frame, drawing and swap, screenshots, the
// app services' hooks (addresses, the toast, screen sleep), and the quality level kept between
// runs. Events are turned into input in WindowEvents.cpp.
#include "platform/window/WindowApp.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/AudioMixer.h"
#include "platform/window/GlApi.h"
#include "platform/window/Overlays.h"
#include "platform/window/SceneRenderer.h"
#include "platform/window/StartupAssets.h"
#include "platform/window/UiRenderer.h"
#include "platform/window/VehicleWheels.h"
#include "platform/window/WindowSession.h"
#include "platform/window/WindowSessionImpl.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawnp so that the opened
// program inherits our environment, including the display it should appear on.
extern char** environ;

namespace mudlark::platform {

using namespace window;

// Looks only at the environment and connects to nothing, so opening a window can still fail
// afterwards. A variable that is set but empty counts as unset.
bool displayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // SDL_VIDEODRIVER=offscreen (or kmsdrm) draws without a display server; "dummy" cannot draw.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const bool drawingDriver = driver && *driver && std::strcmp(driver, "dummy") != 0;
    return (x && *x) || (w && *w) || drawingDriver;
}

namespace {

// In seconds. It paces the loop and also stands in for the length of the first frame, which has no
// earlier frame to be measured from.
constexpr double FrameCap = 1.0 / 60.0;

bool webAddress(const std::string& url) {
    std::string lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

std::string timestampName() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "mudlark-%Y%m%d-%H%M%S.png", &tm);
    return buf;
}

}  // namespace

// Like the engine it stands in for, the desktop keeps the quality level last applied from one
// run to the next, in a file of its own beside the preference database.
std::string WindowSession::Impl::qualityFile() const {
    // An empty path means there is no data directory. Both callers check for it, and then nothing
    // is kept.
    const std::string& dir = engine.app().dataDirectory();
    return dir.empty() ? std::string() : dir + "/graphics-quality";
}

void WindowSession::Impl::restoreQuality() {
    const std::string path = qualityFile();
    if (path.empty())
        return;
    // A missing file, text that is not a number or a level out of range leaves everything as it
    // was.
    std::ifstream in(path);
    int level = -1;
    if (in >> level && level >= 0 && level < AppServices::QualityLevelCount) {
        // Noted even when the level is not applied, as rememberQuality compares against what the
        // file holds. A level already chosen in this run wins over the file.
        savedQuality = level;
        if (engine.app().lastAppliedQuality() < 0)
            engine.app().setQualityLevel(level);
    }
}

// Runs after every step, so it touches the disk only when the level has changed. The new level is
// noted before writing, so a failing write warns once per change and not on every frame.
void WindowSession::Impl::rememberQuality() {
    const int applied = engine.app().lastAppliedQuality();
    if (applied < 0 || applied == savedQuality)
        return;
    savedQuality = applied;
    const std::string path = qualityFile();
    if (path.empty())
        return;
    std::ofstream out(path, std::ios::trunc);
    if (!(out << applied << "\n"))
        log::warning("window: [" + path + "] cannot keep the quality level");
}

// Makes the window and its context together, or neither: each failure path undoes what was made
// and leaves both pointers null, so that open() can try again with the other kind of OpenGL.
bool WindowSession::Impl::createWindow(bool es, std::string& error) {
    // Attributes outlive a failed attempt, so the second try must start from the defaults. They
    // must also be set before the window is created.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int w = std::max(64, options.width), h = std::max(64, options.height);
    window =
        SDL_CreateWindow("Mudlark", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window) {
        error = SDL_GetError();
        return false;
    }
    context = SDL_GL_CreateContext(window);
    if (!context) {
        // The message is copied before the clean-up, because later SDL calls may replace it.
        error = SDL_GetError();
        SDL_DestroyWindow(window);
        window = nullptr;
        return false;
    }
    // The context has to be current before the GL functions are looked up.
    SDL_GL_MakeCurrent(window, context);
    std::string missing;
    if (!gl.load(es, missing)) {
        error = "the OpenGL context lacks " + missing;
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        context = nullptr;
        window = nullptr;
        return false;
    }
    return true;
}

// The hooks hold a bare pointer to this object, so the destructor takes them out of the app and
// the engine again.
void WindowSession::Impl::installHooks() {
    AppServices& app = engine.app();
    app.urlOpener = [this](const std::string& url) { openUrl(url); };
    app.toastPresenter = [this](const std::string& text) {
        overlays.showToast(text, engine.time().realTime());
    };
    // A toast asked for before there was a window has been waiting in the app services; show it
    // now. It starts on the same clock that drawFrame passes to the overlays.
    if (const std::string pending = app.takePendingToast(); !pending.empty())
        overlays.showToast(pending, engine.time().realTime());
    app.sleepController = [](bool never) {
        if (never)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    };
    // The setting may have been made before this hook existed, so apply it once now.
    app.sleepController(app.neverSleep());
    engine.setDrawHook([this] { drawFrame(); });
}

// Hands a web address to the desktop's own opener and returns without waiting for it.
void WindowSession::Impl::openUrl(const std::string& url) {
    if (!webAddress(url)) {
        log::warning("window: not opening '" + url + "': only http and https addresses are opened");
        return;
    }
    // An argument vector, never a shell: the address cannot be read as a command.
    std::string program = "xdg-open", arg = url;
    // The strings are local copies because argv wants writable characters. The list must end with
    // a null pointer.
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns its error number and does not promise to set errno, hence strerror(rc).
    const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        log::warning(std::string("window: cannot open '") + url +
                     "': xdg-open: " + std::strerror(rc));
        return;
    }
    children.push_back(pid);
}

// waitpid gives 0 while a child still runs, its pid once it has ended and -1 on error. The last
// two both drop the entry, so finished openers do not linger as zombies and the loop is never held
// up.
void WindowSession::Impl::reapChildren() {
    std::erase_if(children, [](pid_t pid) {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) != 0;
    });
}

// Sizes here are pixels, not window units: a 1280 x 720 window on a display with double density is
// 2560 x 1440. The UI service hears of a size only when it changes.
void WindowSession::Impl::updateDrawableSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    if (w <= 0 || h <= 0)
        SDL_GetWindowSize(window, &w, &h);
    if (w != drawW || h != drawH) {
        drawW = w;
        drawH = h;
        if (auto* uiService = engine.service<UiSystem>())
            uiService->setScreenSize(w, h);
    }
}

void WindowSession::Impl::feedVehicleSound() {
    if (!mixer)
        return;
    const VehicleSoundState s = playerVehicleSound(engine);
    if (!s.present)
        return;
    // The controller's revs, with a touch of the throttle so a blip is heard at once.
    const float revs = std::clamp(s.revs * 0.85f + 0.15f * s.throttle, 0.f, 1.f);
    mixer->setEngineRevs(revs);
    mixer->setTyreSlip(s.slip);
}

// Draws the current state without advancing it, so capture() can call it again between frames.
// Either renderer may be absent if it failed to start.
void WindowSession::Impl::drawFrame() {
    updateDrawableSize();
    if (scene) {
        scene->draw(engine, drawW, drawH);
    } else {
        // Without a scene renderer the window is cleared to a dark colour, or the interface would
        // be drawn over leftovers of earlier frames.
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.Viewport(0, 0, drawW, drawH);
        gl.ClearColor(0.05f, 0.06f, 0.08f, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (ui) {
        // The service's own mapping comes first, as it is the one pointer positions go through.
        // The other is only for an engine without a UI service.
        const ScreenMapping mapping = engine.service<UiSystem>()
                                          ? engine.service<UiSystem>()->screen()
                                          : ScreenMapping::forScreen(drawW, drawH);
        // These calls only queue; the interface is drawn in end(), after the scene has been
        // presented. Swapping the two would let the scene cover it.
        ui->begin(mapping);
        ui->drawCanvases(engine);
        overlays.draw(*ui, engine, engine.time().realTime());
    }
    if (scene)
        scene->present(drawW, drawH);
    if (ui)
        ui->end();
}

// Reads the back buffer, so it must follow a drawFrame and come before the swap. Without a known
// size the picture stays empty.
Picture WindowSession::Impl::readPixels() {
    Picture p;
    if (drawW <= 0 || drawH <= 0)
        return p;
    p.width = drawW;
    p.height = drawH;
    p.rgba.resize(size_t(drawW) * size_t(drawH) * 4);
    std::vector<uint8_t> rows(p.rgba.size());
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, drawW, drawH, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL's rows start at the bottom; pictures' at the top.
    const size_t stride = size_t(drawW) * 4;
    // With a height of 720, picture row 0 is GL row 719 and row 719 is GL row 0.
    for (int y = 0; y < drawH; ++y)
        std::memcpy(&p.rgba[size_t(y) * stride], &rows[size_t(drawH - 1 - y) * stride], stride);
    // What drawing leaves in the window's alpha channel says nothing about opacity, so the saved
    // picture is made solid.
    for (size_t i = 3; i < p.rgba.size(); i += 4)
        p.rgba[i] = 255;
    return p;
}

// --- WindowSession ---

WindowSession::WindowSession(Engine& engine, WindowOptions options)
    : impl_(std::make_unique<Impl>(engine, std::move(options))) {}

// The engine must still be alive here. Hooks go first, so that nothing calls into a
// half-dismantled session; each handle is tested because open() may have stopped at any point.
WindowSession::~WindowSession() {
    Impl& s = *impl_;
    s.engine.setDrawHook({});
    AppServices& app = s.engine.app();
    app.urlOpener = nullptr;
    app.toastPresenter = nullptr;
    app.sleepController = nullptr;
    if (s.mixer)
        if (auto* audio = s.engine.service<AudioSystem>())
            audio->setOutput(nullptr);
    // Only a plain pointer: the audio system was given the mixer to own, so it is not deleted
    // here.
    s.mixer = nullptr;
    // The renderers free GL objects, so they must go while the context still exists.
    s.scene.reset();
    s.ui.reset();
    for (auto& [id, pad] : s.pads)
        SDL_GameControllerClose(pad.controller);
    s.pads.clear();
    if (s.context)
        SDL_GL_DeleteContext(s.context);
    if (s.window)
        SDL_DestroyWindow(s.window);
    if (s.padsUp)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (s.videoUp)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s.reapChildren();
}

// Only a missing video system or GL context makes this fail. Gamepads, the scene, the interface
// and sound are each optional: a failure is logged and the rest carries on. What was started
// before a failure is left to the destructor.
bool WindowSession::open(std::string& error) {
    Impl& s = *impl_;
    s.openedAt = SDL_GetPerformanceCounter();
    // Fonts and surface pictures are made on worker threads while the window opens.
    std::future<UiFonts> fonts = loadUiFonts();
    std::future<SurfacePictures> pictures = prepareSurfacePictures();
    // Touches are pointers of their own; do not let SDL turn them into mouse clicks as well.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no window: ") + SDL_GetError();
        return false;
    }
    s.videoUp = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        s.padsUp = true;
    else
        log::warning(std::string("window: no gamepads: ") + SDL_GetError());

    // OpenGL 3.3 core first, OpenGL ES 3.0 when the machine has no desktop GL (or when
    // MUDLARK_GLES=1 asks for ES first, to try the path a phone takes).
    const char* preferEs = std::getenv("MUDLARK_GLES");
    const bool esFirst = preferEs && std::strcmp(preferEs, "1") == 0;
    std::string firstError, secondError;
    // The second kind is tried only if the first fails, and the reason then names both errors.
    if (!s.createWindow(esFirst, firstError) && !s.createWindow(!esFirst, secondError)) {
        error = "no OpenGL 3.3 or OpenGL ES 3.0 context: " + firstError + "; " + secondError;
        return false;
    }
    // Vsync where the driver offers it (adaptive first); the step's frame cap covers the rest.
    if (SDL_GL_SetSwapInterval(-1) != 0)
        SDL_GL_SetSwapInterval(1);

    s.scene = std::make_unique<SceneRenderer>(s.gl);
    std::string why;
    if (!s.scene->init(why, std::move(pictures))) {
        log::error("window: " + why + "; the world is not drawn");
        // drawFrame takes the null pointer as the sign to do without the scene.
        s.scene.reset();
    }
    s.ui = std::make_unique<UiRenderer>(s.gl);
    if (!s.ui->init(why, std::move(fonts))) {
        log::error("window: " + why + "; the interface is not drawn");
        s.ui.reset();
    }
    if (auto* audio = s.engine.service<AudioSystem>()) {
        auto mixer = std::make_unique<AudioMixer>();
        if (mixer->opened()) {
            // Keep the plain pointer before ownership moves to the audio system; afterwards
            // `mixer` is empty.
            s.mixer = mixer.get();
            audio->setOutput(std::move(mixer));
        } else {
            log::warning("window: no sound: " + mixer->error());
        }
    }
    s.restoreQuality();
    s.installHooks();
    s.updateDrawableSize();
    s.lastStep = SDL_GetPerformanceCounter();
    return true;
}

// With a fixed time each step advances the engine by that much, whatever the clock says, and the
// frame cap's wait is skipped. An empty value goes back to the clock.
void WindowSession::setFixedFrameTime(std::optional<double> seconds) {
    impl_->fixedDt = seconds;
}

// One turn of the loop: events, engine frame, screenshots, swap, housekeeping, then the wait.
// False means that the session is over or has no window.
bool WindowSession::step() {
    Impl& s = *impl_;
    if (!s.window)
        return false;
    const uint64_t start = SDL_GetPerformanceCounter();
    s.pollEvents();
    if (s.quit)
        return false;
    const double dt = s.fixedDt ? *s.fixedDt : std::max(0.0, s.seconds(s.lastStep, start));
    s.lastStep = start;
    s.feedVehicleSound();
    // Until a frame has been shown, the clock's reading would include start-up work, so the engine
    // gets an ordinary 1/60 s. runSeconds adds the same value to stay in step.
    s.engine.frame(s.firstFrameMs < 0 && !s.fixedDt ? FrameCap : dt);
    s.runSeconds += s.firstFrameMs < 0 && !s.fixedDt ? FrameCap : dt;

    // Screenshots are taken before the swap, since they draw into the back buffer and the same
    // picture is then shown.
    if (s.screenshotRequested) {
        s.screenshotRequested = false;
        std::string folder = s.options.screenshotFolder.empty() ? "." : s.options.screenshotFolder;
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        const std::string path = folder + "/" + timestampName();
        if (saveScreenshot(path))
            log::info("window: screenshot written to " + path);
    }
    // Counted in the time fed to the engine, not on the wall clock: with a fixed 0.5 s, a delay of
    // 2 is reached on the fourth step. The session ends after this picture.
    if (s.options.screenshotAfter && !s.screenshotAfterDone &&
        s.runSeconds >= *s.options.screenshotAfter) {
        s.screenshotAfterDone = true;
        const std::string path =
            s.options.screenshotFile.empty() ? "screenshot.png" : s.options.screenshotFile;
        if (saveScreenshot(path))
            log::info("window: screenshot written to " + path);
        s.quit = true;
    }
    SDL_GL_SwapWindow(s.window);
    if (s.firstFrameMs < 0) {
        s.firstFrameMs = s.seconds(s.openedAt, SDL_GetPerformanceCounter()) * 1000.0;
        log::info("window: first frame on screen " + std::to_string(int(s.firstFrameMs)) +
                  " ms after the window opened");
    }
    s.reapChildren();
    s.rememberQuality();
    if (s.engine.app().quitRequested())
        s.quit = true;
    if (!s.fixedDt) {
        const double spent = s.seconds(start, SDL_GetPerformanceCounter());
        // After 6 ms of work about 10.67 ms remain, cut to a 10 ms delay. Less than a millisecond
        // would round down to nothing, so it is not waited for.
        if (spent < FrameCap - 0.001)
            SDL_Delay(Uint32((FrameCap - spent) * 1000.0));
    }
    return !s.quit;
}

int WindowSession::run() {
    while (step()) {
    }
    return 0;
}

// The push functions put made-up events into SDL's queue, so they are met by the next step like
// real input. Positions are in window units, as SDL reports the mouse.
void WindowSession::pushMouseButton(int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = impl_->window ? SDL_GetWindowID(impl_->window) : 0;
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void WindowSession::pushMouseMove(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = impl_->window ? SDL_GetWindowID(impl_->window) : 0;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

void WindowSession::pushKey(std::string_view keyName, bool down) {
    // SDL wants a terminated string, which a string_view need not be.
    const std::string name(keyName);
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = impl_->window ? SDL_GetWindowID(impl_->window) : 0;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = SDL_GetKeyFromName(name.c_str());
    e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
    // An unknown name only warns; no event is queued for it.
    if (e.key.keysym.sym == SDLK_UNKNOWN) {
        log::warning("window: no key named '" + name + "'");
        return;
    }
    SDL_PushEvent(&e);
}

// Pad keys have no keyboard event, and Count is no key. Back and Enter go by SDL's names for them;
// the other keys go by their label. True means the key was passed on to pushKey.
bool WindowSession::pushGameKey(Key key, bool down) {
    if (isPadKey(key) || key == Key::Count)
        return false;
    const std::string name = key == Key::Back    ? "Escape"
                             : key == Key::Enter ? "Return"
                                                 : keyLabel(key);
    pushKey(name, down);
    return true;
}

void WindowSession::pushFocus(bool focused) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = impl_->window ? SDL_GetWindowID(impl_->window) : 0;
    e.window.event = focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
}

void WindowSession::pushQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

Picture WindowSession::capture() {
    Impl& s = *impl_;
    if (!s.window)
        return {};
    // Draw the current state again into the back buffer and read it there: what was shown last
    // may be gone after the swap.
    s.drawFrame();
    return s.readPixels();
}

bool WindowSession::saveScreenshot(const std::string& path) {
    const Picture p = capture();
    if (p.empty()) {
        log::warning("window: [" + path + "] no picture to write yet");
        return false;
    }
    const std::vector<uint8_t> png = encodePng(p);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Covers both a file that could not be opened and a write that failed.
    if (!out ||
        !out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()))) {
        log::warning("window: [" + path + "] cannot write the screenshot");
        return false;
    }
    return true;
}

// In pixels, as last seen by updateDrawableSize, so on a dense display it can exceed the window
// units the mouse functions take.
int WindowSession::width() const {
    return impl_->drawW;
}

int WindowSession::height() const {
    return impl_->drawH;
}

std::vector<window::DrawnVehicle> WindowSession::drawnVehicles() const {
    return impl_->scene ? impl_->scene->stats().vehicles : std::vector<window::DrawnVehicle>{};
}

std::string WindowSession::describeContext() const {
    // An ES context's version string names itself ("OpenGL ES 3.2 Mesa ...").
    const std::string& v = impl_->gl.version;
    // A desktop context's version string starts with its number, so the name is put in front.
    return (v.rfind("OpenGL", 0) == 0 ? v : "OpenGL " + v) + ", " + impl_->gl.renderer;
}

// step() treats a value below zero as no frame shown yet.
double WindowSession::firstFrameMilliseconds() const {
    return impl_->firstFrameMs;
}

// Gives the process's exit code: 1 if the window cannot open, with the reason on stderr. The
// session is a local, so its hooks are gone from the engine before the caller gets it back.
int runWindowed(Engine& engine, const WindowOptions& options) {
    WindowSession session(engine, options);
    std::string error;
    if (!session.open(error)) {
        std::fprintf(stderr, "mudlark: %s\n", error.c_str());
        return 1;
    }
    log::info("window: " + session.describeContext());
    return session.run();
}

}  // namespace mudlark::platform
