// The look of a level prop that is more than one built-in shape: a boulder, a heap of stones,
// the animals, a gate and the post it swings on.
//
// Drawn in its object's frame (x right, y up, z forward), standing on y = -height/2 of its
// collider's size: a "boulder" about 1.6 m across; a "stones" heap of fist- to head-sized rocks
// about 2 m wide; a "fox", "deer" or "sheep" facing +z, its legs and body posed by an Animation
// on the same object ("run", "death"); a "gate" of bars 4 m wide that swings about its own x
// axis; a "mount", the striped post and hub the gate hangs from. `color` tints the kind's own
// colours (white keeps them).
#pragma once

#include <span>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/NamedEnum.h"

namespace mudlark::platform {

enum class PropKind { Boulder, Stones, Fox, Deer, Sheep, Gate, Mount };
// "boulder", "stones", "fox", "deer", "sheep", "gate", "mount"
std::span<const std::string_view> enumNames(PropKind);
template <>
struct FieldTraits<PropKind> : NamedEnumTraits<PropKind> {};

class PropVisual : public Component {
public:
    PropKind kind = PropKind::Boulder;
    Color color{1, 1, 1, 1};

    void visit(Visitor& v) override;
};

}  // namespace mudlark::platform
