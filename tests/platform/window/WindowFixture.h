// A window to test in: the test's own Xvfb server when there is no display (started once per
// process with -displayfd, so parallel test processes never share a display number), else SDL's
// offscreen driver; sound through SDL's dummy driver. A test whose machine can open no window
// at all is skipped.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/GameSetup.h"
#include "platform/core/Engine.h"
#include "platform/pictures/Picture.h"
#include "platform/window/WindowSession.h"
#include "support/TestEngine.h"

namespace mudlark::testing {

// Makes sure DISPLAY names a server (or SDL draws offscreen); returns a reason when neither.
std::string prepareDisplay();

struct Rgb {
    int r, g, b;
};

class WindowTest : public ::testing::Test {
protected:
    static constexpr int Width = 640, Height = 360;

    void SetUp() override;
    void TearDown() override;

    // Opens the window on the engine as it is now; false (after GTEST_SKIP) when no window can be
    // opened here.
    bool openWindow(platform::WindowOptions options = {});
    void steps(int n = 1);
    // The pixel (x, y from the top left) of a capture.
    Rgb pixel(const platform::Picture& p, int x, int y) const;
    // The mean colour of a small square around (x, y).
    Rgb around(const platform::Picture& p, int x, int y, int half = 3) const;
    // Screen pixel (top-left origin) of a canvas point.
    std::pair<int, int> toScreen(platform::Vec2 canvasPoint) const;
    void click(platform::Vec2 canvasPoint);

    std::unique_ptr<platform::Engine> engine;
    RunnerHooks hooks;
    std::unique_ptr<platform::WindowSession> session;
    std::unique_ptr<TempDir> data;
};

}  // namespace mudlark::testing
