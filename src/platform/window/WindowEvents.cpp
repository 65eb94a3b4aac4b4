// The window system's events as engine input: keys (arrows, letters, digits, Space, Tab, Pause,
// Escape as the back key, Enter, F12), the mouse and touches as pointers in canvas units,
// gamepads as keys and analogue values (see input/Gamepad.h), focus lost and won.
#include <SDL.h>

#include "platform/core/Engine.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/WindowSessionImpl.h"

namespace mudlark::platform {

using namespace window;

namespace {

// Works on keycodes, which follow the keyboard layout, and gives nullopt for a key the game has no
// use for, which handle() then drops. SDL's codes for letters and digits are their ASCII values,
// so the range test is enough to turn the code into a one-character name: 119 becomes "w".
std::optional<Key> keyFor(SDL_Keycode k) {
    switch (k) {
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Back;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_F12:
            return Key::F12;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_PAUSE:
            return Key::Pause;
        default:
            break;
    }
    // Letters and digits by their names ("w", "7").
    if ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9))
        return keyFromName(std::string(1, char(k)));
    return std::nullopt;
}

}  // namespace

// Merges the sources that press one key: only the first holder queues a key-down and only the last
// to let go queues a key-up. With Left held by scancode 80 and by pad source 100003, releasing
// either leaves Left down. A release from a source that isn't a holder does nothing, which the
// focus and overlay handling rely on.
void WindowSession::Impl::key(Key k, bool down, int source, InputDevice from) {
    std::set<int>& h = holders[size_t(k)];
    if (down) {
        if (h.empty())
            engine.input().queueKeyDown(k, from);
        h.insert(source);
    } else if (h.erase(source) && h.empty()) {
        engine.input().queueKeyUp(k, from);
    }
}

// The engine's app holds the current state, so a second report of the same state, such as a
// minimise following a focus loss, ends at the first test.
void WindowSession::Impl::focusChanged(bool focused) {
    if (focused == engine.app().windowFocused())
        return;
    engine.app().setWindowFocused(focused);
    // Keys held when the focus went are released: their key-up events go to another window.
    if (!focused)
        for (size_t k = 0; k < holders.size(); ++k)
            if (!holders[k].empty()) {
                // Emptying the set also means that a key-up arriving later finds no holder and
                // isn't queued twice.
                holders[k].clear();
                engine.input().queueKeyUp(Key(k));
            }
}

// Takes window points, not drawable pixels. In a 1280x720 window with a 2560x1440 drawable both
// scales are 2, so (100, 50) becomes pixel (200, 100) before the mapping to the canvas.
void WindowSession::Impl::pointer(PointerEvent::Kind kind, Vec2 windowPixels, int id) {
    updateDrawableSize();
    // A size of zero falls back to a scale of 1 below, which avoids dividing by zero.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    // Window points to drawable pixels (they differ on high-density screens), then to canvas units.
    const float sx = ww > 0 ? float(drawW) / float(ww) : 1.f,
                sy = wh > 0 ? float(drawH) / float(wh) : 1.f;
    // The UI service's own mapping is preferred so that pointers land where the interface is laid
    // out; without that service one is worked out from the drawable size.
    const ScreenMapping mapping = engine.service<UiSystem>()
                                      ? engine.service<UiSystem>()->screen()
                                      : ScreenMapping::forScreen(drawW, drawH);
    const PointerEvent e{kind, mapping.toCanvas({windowPixels.x * sx, windowPixels.y * sy}), id};
    // Overlays come first: an event they take never reaches the engine's input.
    if (overlays.handlePointer(e, engine, mapping.canvasSize))
        return;
    engine.input().queuePointer(e);
}

// Reads the pad's whole state afresh on any axis or button event and lets the pad's mapper turn it
// into key and analogue changes. Events from a pad that isn't in the map are ignored.
void WindowSession::Impl::padChanged(SDL_JoystickID id) {
    auto it = pads.find(id);
    if (it == pads.end())
        return;
    SDL_GameController* c = it->second.controller;
    auto axis = [&](SDL_GameControllerAxis a) {
        // SDL's axes run from -32768 to 32767, so full right is exactly 1 while full left comes
        // out a hair beyond -1; triggers run from 0 to 1.
        return float(SDL_GameControllerGetAxis(c, a)) / 32767.f;
    };
    auto button = [&](SDL_GameControllerButton b) {
        return SDL_GameControllerGetButton(c, b) != 0;
    };
    GamepadState s;
    s.leftX = axis(SDL_CONTROLLER_AXIS_LEFTX);
    s.leftY = axis(SDL_CONTROLLER_AXIS_LEFTY);
    s.leftTrigger = axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    s.rightTrigger = axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    s.a = button(SDL_CONTROLLER_BUTTON_A);
    s.b = button(SDL_CONTROLLER_BUTTON_B);
    s.y = button(SDL_CONTROLLER_BUTTON_Y);
    s.start = button(SDL_CONTROLLER_BUTTON_START);
    s.rightShoulder = button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    s.padUp = button(SDL_CONTROLLER_BUTTON_DPAD_UP);
    s.padDown = button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    s.padLeft = button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    s.padRight = button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    // The offset keeps pads clear of keyboard scancodes, which stay below 512, in the holder sets.
    // The removal case in handle() must build the same number, or its releases would match no
    // holder.
    const int source = 100000 + int(id);
    it->second.keys.update(
        s,
        [&](Key k, bool down) {
            // When an overlay takes the press, key() never records this pad as a holder, so the
            // matching release is ignored too.
            if (k == Key::Back && down && overlays.handleBack(engine))
                return;
            key(k, down, source, InputDevice::Gamepad);
        },
        [&](Action a, float v) { engine.input().queueAnalog(a, v); });
}

void WindowSession::Impl::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_RESIZED)
                updateDrawableSize();
            if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                quit = true;
            // Minimising counts as losing the focus, so held keys are released then as well.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                focusChanged(false);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                focusChanged(true);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            // Without this, holding F11 would keep flipping fullscreen, and a held Escape would
            // reach the overlays again and again.
            if (down && e.key.repeat)
                break;
            if (down && e.key.keysym.sym == SDLK_F11) {
                // The desktop fullscreen flag contains the plain fullscreen bit, so either mode
                // counts as full here.
                const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                break;
            }
            const std::optional<Key> k = keyFor(e.key.keysym.sym);
            if (!k)
                break;
            // Only sets a flag; F12 still goes on to the engine as an ordinary key.
            if (*k == Key::F12 && down)
                screenshotRequested = true;
            if (*k == Key::Back && down && overlays.handleBack(engine))
                break;
            // The scancode names the physical key, so Return and keypad Enter are separate holders
            // of Key::Enter, and letting go of one while the other is down keeps it pressed.
            key(*k, down, int(e.key.keysym.scancode));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL also makes mouse events out of touches; the finger cases below already deliver
            // those, so they are skipped here to avoid counting a touch twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                break;
            // The mouse is pointer 0; fingers are numbered from 1.
            pointer(
                e.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Kind::Down : PointerEvent::Kind::Up,
                {float(e.button.x), float(e.button.y)}, 0);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID)
                break;
            pointer(PointerEvent::Kind::Move, {float(e.motion.x), float(e.motion.y)}, 0);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window, &ww, &wh);
            int id;
            // SDL's finger ids are swapped for small numbers that stay the same from touch to
            // release. The counter only goes up, so a new touch gets a new number even if SDL
            // reuses its id.
            if (auto it = fingers.find(e.tfinger.fingerId); it != fingers.end()) {
                id = it->second;
            } else {
                id = nextFinger++;
                fingers[e.tfinger.fingerId] = id;
            }
            const PointerEvent::Kind kind = e.type == SDL_FINGERDOWN ? PointerEvent::Kind::Down
                                            : e.type == SDL_FINGERUP ? PointerEvent::Kind::Up
                                                                     : PointerEvent::Kind::Move;
            // Touch positions arrive as fractions of the window, while pointer() expects window
            // points: 0.25 across a 1280-wide window is 320.
            pointer(kind, {e.tfinger.x * float(ww), e.tfinger.y * float(wh)}, id);
            // Forgotten only after the Up is sent, so that it carries the same id as its Down.
            if (e.type == SDL_FINGERUP)
                fingers.erase(e.tfinger.fingerId);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device `which` is a device index, but the later events carry the
            // instance id, so the map is keyed by the latter.
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
                // SDL counts the opens of a controller, so closing here gives back just the extra
                // one and the entry in the map stays usable.
                if (pads.count(id))
                    SDL_GameControllerClose(c);
                else
                    pads[id].controller = c;
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = pads.find(e.cdevice.which); it != pads.end()) {
                const int source = 100000 + int(it->first);
                // Must run before the entry is erased: the mapper lives in it, and keys still held
                // would otherwise stay down with no device left to release them.
                it->second.keys.releaseAll(
                    [&](Key k, bool down) { key(k, down, source, InputDevice::Gamepad); },
                    [&](Action a, float v) { engine.input().queueAnalog(a, v); });
                SDL_GameControllerClose(it->second.controller);
                pads.erase(it);
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            padChanged(e.caxis.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            padChanged(e.cbutton.which);
            break;
        default:
            break;
    }
}

// Empties the queue in one call, so events that arrived together are handled in order before it
// returns; a quit among them doesn't cut it short.
void WindowSession::Impl::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handle(e);
}

}  // namespace mudlark::platform
