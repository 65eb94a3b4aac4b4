// The route guidance of a driving scene: an arrow at the top of the driving view that points
// from the player's vehicle to the next place to drive to, with the distance in metres, and,
// while that place is off screen, a marker on the screen's edge in its direction.
//
// In a career race the next place is the level's next unused checkpoint volume (in the order
// they sit under the level's parking spot; one taken out of order counts the earlier ones as
// passed), then its "Finish" volume. In free roam it is the nearest stunt or nitro pick-up not
// yet visited (driven within `reachedRadius`, or collected); `hideKey` shows and hides the guide.
// `target` and `distance` (horizontal metres) are read by scripts and tests. The arrow is a
// world object held in front of the camera (a child of it), turned towards the target in the
// ground plane, that plane tipped to face the view; the label and the marker are canvas widgets.
// Everything hides when there is nothing to point at, or once the race has ended.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace mudlark {

class RouteGuide : public platform::Component {
public:
    platform::Ref<platform::GameObject> target;
    float distance = 0;
    platform::Ref<platform::GameObject> arrow;
    platform::Ref<platform::GameObject> distanceText;  // a panel with a label: "120 m"
    platform::Ref<platform::GameObject> edgeMarker;    // a panel with a label
    platform::Ref<platform::GameObject> camera;        // the camera the view is drawn from
    bool freeRoam = false;
    bool shown = true;
    std::string hideKey = "g";
    float reachedRadius = 8.f;  // metres
    float edgeMargin = 110.f;   // canvas units between the marker's centre and the screen edge

    static constexpr const char* StuntTag = "stunt";
    static constexpr const char* NitroTag = "nitro";

    // The text of a distance: whole metres followed by " m".
    static std::string metres(float distance);
    // Where the edge marker goes for a point `local` in the camera's frame (x right, y up, z
    // forward), on a canvas of `canvas` units seen through `fieldOfView` degrees (vertical):
    // nothing when the point is on screen; else the marker's offset from the canvas centre (on
    // a side edge, in the band above the driving controls).
    static std::optional<platform::Vec2> edgePlace(platform::Vec3 local, float fieldOfView,
                                                   platform::Vec2 canvas, float margin);

    void onUpdate() override;
    void visit(platform::Visitor& v) override;

private:
    platform::GameObject* careerTarget() const;
    platform::GameObject* freeRoamTarget(platform::GameObject& vehicle);
    void draw(platform::GameObject* vehicle);
    bool raceOver() const;

    std::vector<platform::Ref<platform::GameObject>> visited_;
    // Free roam's stunts then pick-ups, found once: the map's tagged places neither come nor go
    // during a run (a collected pick-up only hides), so the scene is not walked every frame.
    std::vector<platform::Ref<platform::GameObject>> places_;
    bool placesFound_ = false;
};

}  // namespace mudlark
