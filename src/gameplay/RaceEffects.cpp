/*
 * Holds the view changes shared by the race's end handlers; they keep no state of their own, so
 * the caller owns the flight progress `t` and passes it in again on each frame.
 */
#include "gameplay/RaceEffects.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/vehicle/CameraController.h"
#include "platform/vehicle/FollowCamera.h"

namespace mudlark {

using platform::GameObject;

void slideBannerIn(GameObject* banner) {
    if (!banner || !banner->engine())
        return;
    auto* rect = banner->getComponent<platform::RectTransform>();
    auto* tweens = banner->engine()->service<platform::TweenSystem>();
    if (!rect || !tweens)
        return;
    tweens->moveAnchored(*rect, platform::Vec3::zero(), BannerSlideSeconds, platform::easeSpring,
                         platform::TimeBase::Real);
}

void flyCamera(GameObject& camera, const GameObject& destination, float& t, float time2reach,
               float scaledDelta) {
    // A frame without game time (paused) leaves the camera where it is.
    if (scaledDelta <= 0.f)
        return;
    // The move starts from the current position, not the original one, so the steps compound. With
    // time2reach 5 and 0.02 s frames, t grows by 0.004 a frame; after one second t is 0.2, yet
    // under 1% of the gap is left.
    t += scaledDelta / time2reach;
    camera.transform().setPosition(
        platform::slerp(camera.transform().position(), destination.transform().position(), t));
}

void detachRaceCamera(int level, GameObject* mainCamera, GameObject* rccCam) {
    if (usesSecondVehiclePackage(level)) {
        if (mainCamera)
            if (auto* controller = mainCamera->getComponent<platform::CameraController>())
                controller->target = nullptr;
        // Returns even without a main camera, so rccCam is untouched on these levels.
        return;
    }
    if (rccCam)
        if (auto* follow = rccCam->getComponent<platform::FollowCamera>())
            follow->target = nullptr;
}

}  // namespace mudlark
