/*
 * Keeps the keyboard and pad focus on a button the player can reach, moves it by direction and
 * clicks it on Enter. Nothing about the layout is stored: buttonsInReach() filters the current
 * widgets, focused() repairs the focus against that list, and move() and onUpdate() start from
 * focused(). Buttons that lose the focus while still shown go onto a list, from which the focus
 * returns once they are in reach again. While a driving control is in reach there is no focus at
 * all.
 */
#include "platform/ui/UiFocus.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace mudlark::platform {

namespace {

struct Widget {
    GameObject* object;
    Rect rect;
    Button* button;    // clickable
    HoldButton* hold;  // a driving control: interactable, with keys
    bool shade;        // catches presses without being a button
};

// Strict: an object is not its own ancestor.
bool isAncestor(const GameObject* a, const GameObject* of) {
    for (const GameObject* p = of->parent(); p; p = p->parent())
        if (p == a)
            return true;
    return false;
}

// Yields one direction at most; with several keys down in the same frame the order is Up, Down,
// Left, Right.
std::optional<UiFocus::Direction> directionDown(const Input& in) {
    using D = UiFocus::Direction;
    if (in.keyDown(Key::Up) || in.keyDown(Key::PadUp))
        return D::Up;
    if (in.keyDown(Key::Down) || in.keyDown(Key::PadDown))
        return D::Down;
    if (in.keyDown(Key::Left) || in.keyDown(Key::PadLeft))
        return D::Left;
    if (in.keyDown(Key::Right) || in.keyDown(Key::PadRight))
        return D::Right;
    return std::nullopt;
}

// Compares squared distances, which order the same as real ones. On a tie the earlier button
// stays, and an empty list gives null.
Button* nearest(Vec2 to, const std::vector<Button*>& among) {
    Button* best = nullptr;
    float bestDistance = 0;
    for (Button* b : among) {
        const Vec2 d = canvasRectOf(b->gameObject()).center() - to;
        const float distance = d.x * d.x + d.y * d.y;
        if (!best || distance < bestDistance)
            best = b, bestDistance = distance;
    }
    return best;
}

// Dialogs over dialogs go this deep at most; older remembered buttons are let go.
constexpr size_t MaxCovered = 8;

}  // namespace

// The observer captures this, so the destructor has to remove it.
UiFocus::UiFocus(Engine& engine, UiSystem& ui) : engine_(engine), ui_(ui) {
    clickObserver_ = ui_.addClickObserver([this](Button& clicked) {
        focus_ = &clicked;
        movedByPlayer_ = true;
        // Worked out at once: a dialog the click opened covers the button now, and the button
        // is remembered before a later click closes that dialog again.
        focused();
    });
}

UiFocus::~UiFocus() {
    ui_.removeClickObserver(clickObserver_);
}

// A button already listed keeps its old place and flag. With eight entries the oldest, at the
// front, makes room.
void UiFocus::remember(Button& button) {
    for (const Covered& c : covered_)
        if (c.button.get() == &button)
            return;
    if (covered_.size() == MaxCovered)
        covered_.erase(covered_.begin());
    covered_.push_back({&button, movedByPlayer_});
}

Button* UiFocus::uncovered(const std::vector<Button*>& reach) {
    // Runs from newest to oldest, so erasing entry i shifts only entries already visited.
    for (size_t i = covered_.size(); i-- > 0;) {
        Button* b = covered_[i].button.get();
        if (!b || !b->isActiveAndEnabled()) {
            covered_.erase(covered_.begin() + std::ptrdiff_t(i));
            continue;
        }
        // Still covered: the entry stays for a later call.
        if (std::find(reach.begin(), reach.end(), b) == reach.end())
            continue;
        // Restored with the button, because focused() tests it next: true holds the focus here,
        // false lets a default button take it.
        movedByPlayer_ = covered_[i].movedByPlayer;
        // Newer entries go as well. With A, B and C listed and only B in reach, B is returned and
        // A alone remains.
        covered_.erase(covered_.begin() + std::ptrdiff_t(i), covered_.end());
        return b;
    }
    return nullptr;
}

// Returns the clickable buttons in draw order, and sets drivingView when a driving control is in
// reach too.
std::vector<Button*> UiFocus::buttonsInReach(bool& drivingView) const {
    std::vector<Widget> widgets;
    auto on = [](const Component* c) { return c && c->enabled(); };
    for (const UiSystem::Widget& u : ui_.widgetsInDrawOrder()) {
        if (!u.rect)
            continue;
        Widget w{u.object, canvasRectOf(*u.object), nullptr, nullptr, false};
        if (on(u.button) && u.button->interactable)
            w.button = u.button;
        if (on(u.hold) && u.hold->interactable && !u.hold->keys.empty())
            w.hold = u.hold;
        // Tests for the components themselves, not whether they are usable, so a greyed-out button
        // does not count as a shade.
        w.shade =
            !u.button && !u.hold &&
            ((on(u.image) && u.image->raycastTarget) || (on(u.text) && u.text->raycastTarget));
        if (w.button || w.hold || w.shade)
            widgets.push_back(w);
    }
    const Vec2 canvas = ui_.screen().canvasSize;
    auto inReach = [&](size_t i) {
        // The centre alone decides: a button half off the canvas or partly covered stays in reach
        // while its centre is clear.
        const Vec2 c = widgets[i].rect.center();
        if (c.x < 0 || c.y < 0 || c.x > canvas.x || c.y > canvas.y)
            return false;
        // Only widgets drawn later can cover this one.
        for (size_t j = i + 1; j < widgets.size(); ++j) {
            const Widget& s = widgets[j];
            // Relatives do not cover each other, or a press-catching caption inside a button would
            // put that button out of reach.
            if (s.shade && s.rect.contains(c) && !isAncestor(s.object, widgets[i].object) &&
                !isAncestor(widgets[i].object, s.object))
                return false;
        }
        return true;
    };
    std::vector<Button*> reach;
    drivingView = false;
    for (size_t i = 0; i < widgets.size(); ++i) {
        if (!inReach(i))
            continue;
        if (widgets[i].hold)
            drivingView = true;
        if (widgets[i].button)
            reach.push_back(widgets[i].button);
    }
    return reach;
}

Button* UiFocus::focused() {
    bool drivingView = false;
    const std::vector<Button*> reach = buttonsInReach(drivingView);
    // focus_ is left untouched, so the same button can have the focus again after the driving
    // view.
    if (drivingView)
        return nullptr;
    Button* current = focus_.get();
    bool stillThere = false;
    Button* topDefault = nullptr;
    for (Button* b : reach) {
        stillThere = stillThere || b == current;
        // The last match wins, which is the default button drawn on top.
        if (b->defaultButton)
            topDefault = b;
    }
    if (!stillThere) {
        // Still shown but out of reach: a dialog covers it.
        if (current && current->isActiveAndEnabled())
            remember(*current);
        if (Button* back = uncovered(reach)) {
            focus_ = back;
            current = back;
            stillThere = true;
        }
    }
    // A default button that appears takes the focus only if the player has not moved it; otherwise
    // the player's choice stands while it is in reach.
    if (!stillThere || (!movedByPlayer_ && topDefault && current != topDefault)) {
        // Without a lead button, the one nearest to where the focus was, not the first drawn
        // (often a screen's BACK): the focus's button may just have been hidden under it.
        Button* next = topDefault;
        if (!next && current)
            next = nearest(canvasRectOf(current->gameObject()).center(), reach);
        // With nothing in reach the focus is cleared.
        focus_ = next ? next : reach.empty() ? nullptr : reach.front();
        movedByPlayer_ = false;
    }
    return focus_.get();
}

bool UiFocus::visible() const {
    return engine_.input().lastDevice() != InputDevice::Pointer;
}

// False leaves the focus where focused() put it, either because there is none or because no button
// lies that way.
bool UiFocus::move(Direction direction) {
    Button* from = focused();
    if (!from)
        return false;
    bool drivingView = false;
    const Rect fromRect = canvasRectOf(from->gameObject());
    const Vec2 at = fromRect.center();
    const bool sideways = direction == Direction::Left || direction == Direction::Right;
    const Vec2 d = direction == Direction::Up     ? Vec2{0, 1}
                   : direction == Direction::Down ? Vec2{0, -1}
                   : direction == Direction::Left ? Vec2{-1, 0}
                                                  : Vec2{1, 0};
    // The extent of a rectangle across the direction: its rows for Left and Right.
    auto span = [sideways](const Rect& r) {
        const float a = sideways ? r.min.y : r.min.x;
        const float b = a + (sideways ? r.size.y : r.size.x);
        return std::pair{std::min(a, b), std::max(a, b)};
    };
    const std::pair<float, float> fromSpan = span(fromRect);
    auto inLine = [&](const Rect& r) {
        const std::pair<float, float> s = span(r);
        // More than half a unit must overlap, so rows that merely touch, such as 100..200 and
        // 200..300, are not in line.
        return std::min(s.second, fromSpan.second) - std::max(s.first, fromSpan.first) > 0.5f;
    };
    Button* best = nullptr;
    bool bestInLine = false;
    float bestScore = 0;
    for (Button* b : buttonsInReach(drivingView)) {
        if (b == from)
            continue;
        const Rect rect = canvasRectOf(b->gameObject());
        const Vec2 delta = rect.center() - at;
        const float along = delta.x * d.x + delta.y * d.y;
        // Drops buttons behind or level with this one, such as those straight above it when moving
        // Right.
        if (along < 1.f)
            continue;
        // A button on the same row (column) comes first, however far: a player pressing Right
        // beside a row of buttons means that row. Otherwise straight ahead beats nearer but far
        // to the side.
        const bool line = inLine(rect);
        // The size of the cross product with a unit direction is the sideways distance.
        const float across = std::fabs(delta.x * d.y - delta.y * d.x);
        // Sideways distance counts double: moving Right, offset (300, 0) scores 300 and beats
        // (100, 120) with 340, if both are in line or neither is.
        const float score = along + 2.f * across;
        if (!best || (line && !bestInLine) || (line == bestInLine && score < bestScore)) {
            best = b;
            bestInLine = line;
            bestScore = score;
        }
    }
    if (!best)
        return false;
    focus_ = best;
    movedByPlayer_ = true;
    return true;
}

void UiFocus::onUpdate() {
    const Input& in = engine_.input();
    const std::optional<Direction> direction = directionDown(in);
    const bool press = in.keyDown(Key::Enter);
    if (!direction && !press)
        return;
    // Enter wins over a direction pressed in the same frame, so the click goes to the button
    // focused before any move.
    if (press) {
        if (Button* b = focused())
            b->click();
        return;
    }
    move(*direction);
}

}  // namespace mudlark::platform
