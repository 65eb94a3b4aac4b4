// What the finish, failure and end-position handlers do to the race's view: slide a result
// banner in, fly a camera to the parking spot's viewpoint, let go of the following camera.
#pragma once

namespace mudlark::platform {
class GameObject;
}

namespace mudlark {

// Seconds of real time a banner takes to slide in.
inline constexpr float BannerSlideSeconds = 1.f;

// Tweens the banner's anchored position to (0, 0, 0) with the spring ease on real time, so it
// comes in even while the game is paused. The banner is active and placed off screen.
void slideBannerIn(platform::GameObject* banner);

// One frame of the camera flight: `t` grows by this frame's scaled time over `time2reach`, and
// the camera moves by vector spherical interpolation from where it is to `destination`'s
// position with factor `t` (clamped to 0..1), so the flight eases out and ends on the spot.
// Only the position moves; a frame without game time (paused) moves nothing.
void flyCamera(platform::GameObject& camera, const platform::GameObject& destination, float& t,
               float time2reach, float scaledDelta);

// The race's following camera stops following: the second vehicle package's camera controller
// on `mainCamera` on levels 2 and 8, the car-physics package's follow camera on `rccCam`
// otherwise.
void detachRaceCamera(int level, platform::GameObject* mainCamera, platform::GameObject* rccCam);

// Levels 2 and 8 are played in "Level 8", whose camera belongs to the second vehicle package.
inline bool usesSecondVehiclePackage(int level) {
    return level == 2 || level == 8;
}

}  // namespace mudlark
