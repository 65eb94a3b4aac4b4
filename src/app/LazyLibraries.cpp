// The game's executable opens libcurl and SDL2 the first time it calls into them, not when it
// starts: a headless run that never downloads and never opens a window does not make the dynamic
// loader map and link the two libraries and the seventy they pull in (about 11 ms of every
// start, more than the rest of the start together).
//
// Every function of the two the engine calls is defined here with the library's own signature
// (the compiler checks each against the library's header) and forwards to the library's
// function, looked up once. Only the `mudlark` executable is built with this file; tests, fuzz
// targets and benchmarks link the libraries. A new call into either library needs its line here:
// the executable does not link without it.
//
// A missing libcurl makes every download fail (curl_global_init reports it, and the HTTP client
// then calls nothing else); a missing SDL2 ends a window run with one message naming the library.
#define CURL_DISABLE_TYPECHECK
#include <SDL.h>
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

struct Library {
    const char* file;
    std::once_flag opened;
    void* handle = nullptr;
};

Library curlLibrary{"libcurl.so.4", {}, nullptr};
Library sdlLibrary{"libSDL2-2.0.so.0", {}, nullptr};

bool open(Library& library) {
    std::call_once(library.opened, [&library] {
        library.handle = dlopen(library.file, RTLD_NOW | RTLD_LOCAL);
        if (!library.handle)
            std::fprintf(stderr, "mudlark: cannot open %s: %s\n", library.file, dlerror());
    });
    return library.handle != nullptr;
}

// The library's function `name`; a library or a function that is not there ends the process
// with a message, as the dynamic loader would have done at start.
void* function(Library& library, const char* name) {
    void* found = open(library) ? dlsym(library.handle, name) : nullptr;
    if (!found) {
        if (library.handle)
            std::fprintf(stderr, "mudlark: %s has no %s\n", library.file, name);
        std::_Exit(1);
    }
    return found;
}

}  // namespace

// Defines the body of a forwarding function: the library's `name`, called with the arguments.
#define MUDLARK_FORWARD(library, name, ...)                                                \
    static auto* const real = reinterpret_cast<decltype(&name)>(function(library, #name)); \
    return real(__VA_ARGS__)

// curl declares its two variadic functions after an enum parameter, as they are defined here;
// clang warns that va_start after one is undefined, but an enum of int's size is passed as an
// int in every ABI (curl's own definitions do the same).
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wvarargs"
#endif

extern "C" {

// libcurl

CURLcode curl_global_init(long flags) {
    if (!open(curlLibrary))
        return CURLE_FAILED_INIT;
    MUDLARK_FORWARD(curlLibrary, curl_global_init, flags);
}
CURL* curl_easy_init(void) {
    MUDLARK_FORWARD(curlLibrary, curl_easy_init);
}
void curl_easy_cleanup(CURL* curl) {
    MUDLARK_FORWARD(curlLibrary, curl_easy_cleanup, curl);
}
// The one argument after the option has the type the option's number range gives it.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    static auto* const real =
        reinterpret_cast<decltype(&curl_easy_setopt)>(function(curlLibrary, "curl_easy_setopt"));
    va_list args;
    va_start(args, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = real(curl, option, va_arg(args, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        result = real(curl, option, va_arg(args, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        result = real(curl, option, va_arg(args, void (*)()));
    else if (option < CURLOPTTYPE_BLOB)
        result = real(curl, option, va_arg(args, curl_off_t));
    else
        result = real(curl, option, va_arg(args, void*));
    va_end(args);
    return result;
}
// Every piece of information is written through the one pointer after `info`.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    static auto* const real =
        reinterpret_cast<decltype(&curl_easy_getinfo)>(function(curlLibrary, "curl_easy_getinfo"));
    va_list args;
    va_start(args, info);
    const CURLcode result = real(curl, info, va_arg(args, void*));
    va_end(args);
    return result;
}
const char* curl_easy_strerror(CURLcode code) {
    MUDLARK_FORWARD(curlLibrary, curl_easy_strerror, code);
}
void curl_free(void* p) {
    MUDLARK_FORWARD(curlLibrary, curl_free, p);
}
CURLM* curl_multi_init(void) {
    MUDLARK_FORWARD(curlLibrary, curl_multi_init);
}
CURLMcode curl_multi_add_handle(CURLM* multi, CURL* curl) {
    MUDLARK_FORWARD(curlLibrary, curl_multi_add_handle, multi, curl);
}
CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* curl) {
    MUDLARK_FORWARD(curlLibrary, curl_multi_remove_handle, multi, curl);
}
CURLMcode curl_multi_perform(CURLM* multi, int* running) {
    MUDLARK_FORWARD(curlLibrary, curl_multi_perform, multi, running);
}
CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) {
    MUDLARK_FORWARD(curlLibrary, curl_multi_info_read, multi, queued);
}
CURLMcode curl_multi_cleanup(CURLM* multi) {
    MUDLARK_FORWARD(curlLibrary, curl_multi_cleanup, multi);
}
const char* curl_multi_strerror(CURLMcode code) {
    MUDLARK_FORWARD(curlLibrary, curl_multi_strerror, code);
}
CURLU* curl_url(void) {
    MUDLARK_FORWARD(curlLibrary, curl_url);
}
void curl_url_cleanup(CURLU* url) {
    MUDLARK_FORWARD(curlLibrary, curl_url_cleanup, url);
}
CURLUcode curl_url_get(CURLU* url, CURLUPart what, char** part, unsigned int flags) {
    MUDLARK_FORWARD(curlLibrary, curl_url_get, url, what, part, flags);
}
CURLUcode curl_url_set(CURLU* url, CURLUPart what, const char* part, unsigned int flags) {
    MUDLARK_FORWARD(curlLibrary, curl_url_set, url, what, part, flags);
}
const char* curl_url_strerror(CURLUcode code) {
    MUDLARK_FORWARD(curlLibrary, curl_url_strerror, code);
}

// SDL2

int SDL_InitSubSystem(Uint32 flags) {
    MUDLARK_FORWARD(sdlLibrary, SDL_InitSubSystem, flags);
}
void SDL_QuitSubSystem(Uint32 flags) {
    MUDLARK_FORWARD(sdlLibrary, SDL_QuitSubSystem, flags);
}
const char* SDL_GetError(void) {
    MUDLARK_FORWARD(sdlLibrary, SDL_GetError);
}
SDL_bool SDL_SetHint(const char* name, const char* value) {
    MUDLARK_FORWARD(sdlLibrary, SDL_SetHint, name, value);
}
void SDL_Delay(Uint32 ms) {
    MUDLARK_FORWARD(sdlLibrary, SDL_Delay, ms);
}
Uint64 SDL_GetPerformanceCounter(void) {
    MUDLARK_FORWARD(sdlLibrary, SDL_GetPerformanceCounter);
}
Uint64 SDL_GetPerformanceFrequency(void) {
    MUDLARK_FORWARD(sdlLibrary, SDL_GetPerformanceFrequency);
}
void SDL_DisableScreenSaver(void) {
    MUDLARK_FORWARD(sdlLibrary, SDL_DisableScreenSaver);
}
void SDL_EnableScreenSaver(void) {
    MUDLARK_FORWARD(sdlLibrary, SDL_EnableScreenSaver);
}
SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    MUDLARK_FORWARD(sdlLibrary, SDL_CreateWindow, title, x, y, w, h, flags);
}
void SDL_DestroyWindow(SDL_Window* window) {
    MUDLARK_FORWARD(sdlLibrary, SDL_DestroyWindow, window);
}
Uint32 SDL_GetWindowFlags(SDL_Window* window) {
    MUDLARK_FORWARD(sdlLibrary, SDL_GetWindowFlags, window);
}
Uint32 SDL_GetWindowID(SDL_Window* window) {
    MUDLARK_FORWARD(sdlLibrary, SDL_GetWindowID, window);
}
void SDL_GetWindowSize(SDL_Window* window, int* w, int* h) {
    MUDLARK_FORWARD(sdlLibrary, SDL_GetWindowSize, window, w, h);
}
int SDL_SetWindowFullscreen(SDL_Window* window, Uint32 flags) {
    MUDLARK_FORWARD(sdlLibrary, SDL_SetWindowFullscreen, window, flags);
}
SDL_GLContext SDL_GL_CreateContext(SDL_Window* window) {
    MUDLARK_FORWARD(sdlLibrary, SDL_GL_CreateContext, window);
}
void SDL_GL_DeleteContext(SDL_GLContext context) {
    MUDLARK_FORWARD(sdlLibrary, SDL_GL_DeleteContext, context);
}
void SDL_GL_GetDrawableSize(SDL_Window* window, int* w, int* h) {
    MUDLARK_FORWARD(sdlLibrary, SDL_GL_GetDrawableSize, window, w, h);
}
void* SDL_GL_GetProcAddress(const char* proc) {
    MUDLARK_FORWARD(sdlLibrary, SDL_GL_GetProcAddress, proc);
}
int SDL_GL_MakeCurrent(SDL_Window* window, SDL_GLContext context) {
    MUDLARK_FORWARD(sdlLibrary, SDL_GL_MakeCurrent, window, context);
}
void SDL_GL_ResetAttributes(void) {
    MUDLARK_FORWARD(sdlLibrary, SDL_GL_ResetAttributes);
}
int SDL_GL_SetAttribute(SDL_GLattr attr, int value) {
    MUDLARK_FORWARD(sdlLibrary, SDL_GL_SetAttribute, attr, value);
}
int SDL_GL_SetSwapInterval(int interval) {
    MUDLARK_FORWARD(sdlLibrary, SDL_GL_SetSwapInterval, interval);
}
void SDL_GL_SwapWindow(SDL_Window* window) {
    MUDLARK_FORWARD(sdlLibrary, SDL_GL_SwapWindow, window);
}
int SDL_PollEvent(SDL_Event* event) {
    MUDLARK_FORWARD(sdlLibrary, SDL_PollEvent, event);
}
int SDL_PushEvent(SDL_Event* event) {
    MUDLARK_FORWARD(sdlLibrary, SDL_PushEvent, event);
}
SDL_Keycode SDL_GetKeyFromName(const char* name) {
    MUDLARK_FORWARD(sdlLibrary, SDL_GetKeyFromName, name);
}
SDL_Scancode SDL_GetScancodeFromKey(SDL_Keycode key) {
    MUDLARK_FORWARD(sdlLibrary, SDL_GetScancodeFromKey, key);
}
SDL_GameController* SDL_GameControllerOpen(int joystickIndex) {
    MUDLARK_FORWARD(sdlLibrary, SDL_GameControllerOpen, joystickIndex);
}
void SDL_GameControllerClose(SDL_GameController* controller) {
    MUDLARK_FORWARD(sdlLibrary, SDL_GameControllerClose, controller);
}
Sint16 SDL_GameControllerGetAxis(SDL_GameController* controller, SDL_GameControllerAxis axis) {
    MUDLARK_FORWARD(sdlLibrary, SDL_GameControllerGetAxis, controller, axis);
}
Uint8 SDL_GameControllerGetButton(SDL_GameController* controller, SDL_GameControllerButton button) {
    MUDLARK_FORWARD(sdlLibrary, SDL_GameControllerGetButton, controller, button);
}
SDL_Joystick* SDL_GameControllerGetJoystick(SDL_GameController* controller) {
    MUDLARK_FORWARD(sdlLibrary, SDL_GameControllerGetJoystick, controller);
}
SDL_JoystickID SDL_JoystickInstanceID(SDL_Joystick* joystick) {
    MUDLARK_FORWARD(sdlLibrary, SDL_JoystickInstanceID, joystick);
}
SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int capture, const SDL_AudioSpec* desired,
                                      SDL_AudioSpec* obtained, int allowedChanges) {
    MUDLARK_FORWARD(sdlLibrary, SDL_OpenAudioDevice, device, capture, desired, obtained,
                    allowedChanges);
}
void SDL_CloseAudioDevice(SDL_AudioDeviceID device) {
    MUDLARK_FORWARD(sdlLibrary, SDL_CloseAudioDevice, device);
}
void SDL_PauseAudioDevice(SDL_AudioDeviceID device, int pause) {
    MUDLARK_FORWARD(sdlLibrary, SDL_PauseAudioDevice, device, pause);
}
void SDL_LockAudioDevice(SDL_AudioDeviceID device) {
    MUDLARK_FORWARD(sdlLibrary, SDL_LockAudioDevice, device);
}
void SDL_UnlockAudioDevice(SDL_AudioDeviceID device) {
    MUDLARK_FORWARD(sdlLibrary, SDL_UnlockAudioDevice, device);
}

}  // extern "C"
