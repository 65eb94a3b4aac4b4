// What the window draws over the game on its own behalf: the toast (a short message for about
// 2 s near the bottom) and the stand-in ads of the ad-mediation package (a banner strip along
// the top or bottom edge, a full-screen interstitial with a close button, a rewarded video that
// counts down its 5 s with a close button that skips it).
//
// A full-screen ad covers the game: while one is up every pointer event goes to it and none to
// the game, and the back key closes it. A banner takes the presses that land on it.
#pragma once

#include <string>

#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"

namespace mudlark::platform {
class Engine;
class AdMediation;
}  // namespace mudlark::platform

namespace mudlark::platform::window {

class UiRenderer;

class Overlays {
public:
    static constexpr double ToastSeconds = 2.0;

    void showToast(const std::string& text, double now);
    const std::string& toastText() const { return toast_; }
    bool toastVisible(double now) const { return !toast_.empty() && now < toastUntil_; }

    void draw(UiRenderer& ui, Engine& engine, double now);

    // A pointer event in canvas units; true when an overlay took it.
    bool handlePointer(const PointerEvent& e, Engine& engine, Vec2 canvasSize);
    // The back key; true when it closed a full-screen ad.
    bool handleBack(Engine& engine);

    // Where the close button of a full-screen ad is, and the banner strip.
    static Rect closeButton(Vec2 canvasSize);
    static Rect bannerRect(Vec2 canvasSize, bool top);

private:
    std::string toast_;
    double toastFrom_ = 0, toastUntil_ = 0;
    bool closePressed_ = false;
};

}  // namespace mudlark::platform::window
