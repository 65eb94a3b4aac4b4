// GroundPaint: how the Terrain on the same object looks, sample by sample: the tint of each
// sample's grass (its region) and how worn it is (tracks and yards).
//
// `regions` holds one character per terrain sample, row by row like the heights: 'a' takes
// palette[0], 'b' palette[1], and so on. `wear` holds one digit per sample, '0' untouched grass
// to '9' bare dirt. A string shorter than the grid leaves the samples past its end at the first
// palette entry and unworn; a character outside the palette counts as the first entry, one that
// is not a digit as '0'. Without a palette every sample is white (the renderer's colour alone).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace mudlark::platform {

class GroundPaint : public Component {
public:
    std::vector<Color> palette;
    std::string regions;
    std::string wear;

    // The tint of sample `index` (z * width + x).
    Color tintAt(size_t index) const;
    // How worn sample `index` is: 0 grass to 1 bare dirt.
    float wearAt(size_t index) const;

    void visit(Visitor& v) override;
};

}  // namespace mudlark::platform
