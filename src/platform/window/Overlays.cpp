/*
 * Draws the window's own layer over the game and decides which input that layer keeps. Each entry
 * point asks the engine for its AdMediation service afresh, so the ads' state lives there; this
 * class holds only the toast and whether a press began on the close button. Hit testing and
 * drawing share closeButton and bannerRect, so what is seen and what can be pressed agree as long
 * as both get the same canvas size.
 */
#include "platform/window/Overlays.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ads/AdMediation.h"
#include "platform/core/Engine.h"
#include "platform/window/UiRenderer.h"

namespace mudlark::platform::window {

namespace {

AdMediation* adsOf(Engine& engine) {
    return engine.service<AdMediation>();
}

// Null counts as no ad, so a true result also tells the caller that the pointer may be
// dereferenced.
bool fullScreenAd(const AdMediation* ads) {
    return ads && (ads->interstitialShowing() || ads->rewardedShowing());
}

}  // namespace

// A new toast replaces the current one and restarts its time. The time given must come from the
// same clock as the one passed to draw. An empty text hides the toast at once.
void Overlays::showToast(const std::string& text, double now) {
    toast_ = text;
    toastFrom_ = now;
    toastUntil_ = now + ToastSeconds;
}

// Canvas y grows upwards, so the button sits 36 units in from the top right corner: on a 1920 x
// 1080 canvas its minimum corner is (1584, 944).
Rect Overlays::closeButton(Vec2 canvas) {
    const Vec2 s{300, 100};
    return Rect{{canvas.x - s.x - 36, canvas.y - s.y - 36}, s};
}

Rect Overlays::bannerRect(Vec2 canvas, bool top) {
    const float h = 96;
    return Rect{{0, top ? canvas.y - h : 0}, {canvas.x, h}};
}

bool Overlays::handlePointer(const PointerEvent& e, Engine& engine, Vec2 canvas) {
    AdMediation* ads = adsOf(engine);
    if (fullScreenAd(ads)) {
        const bool onClose = closeButton(canvas).contains(e.position);
        // Each Down rewrites the flag, so a press that starts elsewhere and is released over the
        // button does not close the ad.
        if (e.kind == PointerEvent::Kind::Down)
            closePressed_ = onClose;
        if (e.kind == PointerEvent::Kind::Up) {
            if (closePressed_ && onClose) {
                if (ads->rewardedShowing())
                    ads->closeRewarded();
                else
                    ads->closeInterstitial();
            }
            closePressed_ = false;
        }
        return true;
    }
    // A press still held when an ad went away must not count towards the next ad's button.
    closePressed_ = false;
    if (ads && ads->bannerVisible() && e.kind == PointerEvent::Kind::Down &&
        bannerRect(canvas, ads->bannerPosition() == BannerPosition::Top).contains(e.position))
        return true;
    return false;
}

bool Overlays::handleBack(Engine& engine) {
    AdMediation* ads = adsOf(engine);
    if (!fullScreenAd(ads))
        return false;
    // Rewarded is tested first, as in handlePointer and draw, so the ad that closes is the one on
    // screen.
    if (ads->rewardedShowing())
        ads->closeRewarded();
    else
        ads->closeInterstitial();
    return true;
}

void Overlays::draw(UiRenderer& ui, Engine& engine, double now) {
    const Vec2 canvas = ui.canvasSize();
    AdMediation* ads = adsOf(engine);
    const Color ink{0.13f, 0.14f, 0.17f, 1};

    if (ads && ads->bannerVisible() && !fullScreenAd(ads)) {
        const bool top = ads->bannerPosition() == BannerPosition::Top;
        const Rect b = bannerRect(canvas, top);
        ui.rect(b, {0.97f, 0.97f, 0.96f, 1});
        // The dividing line lies on the edge that faces the game: the lower edge of a top banner,
        // the upper edge of a bottom one.
        ui.rect({{b.min.x, top ? b.min.y : b.max().y - 3}, {b.size.x, 3}}, {0.78f, 0.79f, 0.8f, 1});
        const float cx = canvas.x * 0.5f;
        const Rect badge{{cx - 440, b.min.y + 26}, {70, 44}};
        ui.rect(badge, {0.98f, 0.73f, 0.16f, 1}, 8);
        ui.text("Ad", 22, badge, TextAlignment::MiddleCenter, ink);
        ui.text("Test ad \u2013 stand-in banner", 26, {{cx - 350, b.min.y}, {600, b.size.y}},
                TextAlignment::MiddleLeft, ink);
        const Rect install{{cx + 250, b.min.y + 18}, {190, 60}};
        ui.rect(install, {0.16f, 0.45f, 0.95f, 1}, 12);
        ui.text("Open", 26, install, TextAlignment::MiddleCenter, {1, 1, 1, 1});
    }

    if (fullScreenAd(ads)) {
        const Rect all{{0, 0}, canvas};
        const bool rewarded = ads->rewardedShowing();
        ui.gradientRect(all, rewarded ? Color{0.2f, 0.12f, 0.36f, 1} : Color{0.1f, 0.2f, 0.34f, 1},
                        rewarded ? Color{0.06f, 0.04f, 0.12f, 1} : Color{0.03f, 0.06f, 0.12f, 1});
        const float cx = canvas.x * 0.5f, cy = canvas.y * 0.5f;
        const Rect card{{cx - 560, cy - 250}, {1120, 500}};
        ui.rect({{card.min.x, card.min.y - 10}, {card.size.x, card.size.y}}, {0, 0, 0, 0.35f}, 34,
                18);
        ui.rect(card, {0.98f, 0.98f, 0.99f, 1}, 32);
        const std::string network(
            adNetworkName(rewarded ? ads->rewardedNetwork() : AdNetwork::AdMob));
        ui.text(rewarded ? "Rewarded video" : "Interstitial ad", 66,
                {{card.min.x, cy + 70}, {card.size.x, 120}}, TextAlignment::MiddleCenter, ink);
        ui.text(
            rewarded ? "Watch to the end to earn your reward" : "A stand-in for a full-screen ad",
            32, {{card.min.x, cy - 10}, {card.size.x, 70}}, TextAlignment::MiddleCenter,
            {0.35f, 0.37f, 0.42f, 1}, false);
        ui.text("stand-in network: " + network, 26, {{card.min.x, cy - 80}, {card.size.x, 60}},
                TextAlignment::MiddleCenter, {0.5f, 0.52f, 0.56f, 1}, false);
        const double left = rewarded ? ads->rewardedSecondsLeft() : ads->interstitialSecondsLeft();
        // The share of the showing that has passed: 2 s left of 5 gives 1 - 2 / 5 = 0.6.
        const float done = float(std::clamp(1.0 - left / AdMediation::ShowSeconds, 0.0, 1.0));
        const Rect bar{{card.min.x + 90, card.min.y + 70}, {card.size.x - 180, 22}};
        ui.rect(bar, {0.86f, 0.87f, 0.9f, 1}, 11);
        // The bar is 940 units long, so at 1% the fill is 9.4 wide, already less than its corner
        // radius of 11; anything shorter is left out.
        if (done > 0.01f)
            ui.rect({bar.min, {bar.size.x * done, bar.size.y}},
                    rewarded ? Color{0.55f, 0.3f, 0.95f, 1} : Color{0.16f, 0.45f, 0.95f, 1}, 11);
        // Seconds to go, in a disc at the top left.
        const int secs = int(std::ceil(std::max(0.0, left)));
        const Rect count{{36, canvas.y - 140}, {104, 104}};
        // A radius of 52 is half the side of 104, which turns the square into a disc.
        ui.rect(count, {0, 0, 0, 0.45f}, 52);
        ui.text(std::to_string(secs), 46, count, TextAlignment::MiddleCenter, {1, 1, 1, 1});
        const Rect close = closeButton(canvas);
        ui.rect(close, closePressed_ ? Color{0.75f, 0.75f, 0.78f, 1} : Color{1, 1, 1, 0.92f}, 50);
        ui.text("Close  \u2715", 36, close, TextAlignment::MiddleCenter, ink);
    }

    if (toastVisible(now)) {
        // The toast fades in over its first 0.15 s and out over its last 0.3 s, and the smaller
        // value wins: 0.1 s before the end alpha is 0.1 / 0.3 = 0.33.
        const float fadeIn = float(std::clamp((now - toastFrom_) / 0.15, 0.0, 1.0));
        const float fadeOut = float(std::clamp((toastUntil_ - now) / 0.3, 0.0, 1.0));
        const float a = std::min(fadeIn, fadeOut);
        // Twenty ASCII letters give 60 + 440 = 500 units. size() counts bytes, so multi-byte UTF-8
        // text gets a wider box. The cap leaves 60 units free at each side.
        const float w = std::min(canvas.x - 120.f, 60.f + 22.f * float(toast_.size()));
        const Rect box{{canvas.x * 0.5f - w * 0.5f, 150}, {w, 92}};
        ui.rect(box, {0.12f, 0.12f, 0.14f, 0.88f * a}, 46);
        ui.text(toast_, 32, {{box.min.x + 30, box.min.y}, {box.size.x - 60, box.size.y}},
                TextAlignment::MiddleCenter, {1, 1, 1, a}, false);
    }
}

}  // namespace mudlark::platform::window
