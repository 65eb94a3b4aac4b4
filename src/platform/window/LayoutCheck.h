// The layout check: whether every screen of a scene can be read, measured with the window's own
// text layout and font metrics but without a window.
//
// Over every object below a canvas, shown or not (a dialog that starts hidden is checked as it
// would be shown), at the subject's canvas size:
//   fit       every value a label can hold fits its rectangle, the whole line height counted,
//             shrunk no further than `minShrink` of its size;
//   same size the values of one label, and the labels of one group, come out the same size. A
//             group is the like-named labels of sibling tiles (Level1/Number, Level2/Number) or
//             the like-named lines of one panel (Line1 .. Line4), each at one font size;
//   overlap   no text's letters (kept `textClearance` away) or button overlaps a button of the
//             same or a higher canvas that is not its own, unless an opaque picture drawn
//             between them covers the overlap (a dialog's panel over the screen behind it); a
//             dimming backdrop does not count, what lies under it still shows. Inactive
//             siblings are shown one at a time, and so are the members of a subject's
//             alternatives;
//   covered   no text is partly covered by a picture drawn over it (one that covers the whole
//             text hides it on purpose, and a dialog's pictures may cover the texts behind its
//             own full-screen backdrop);
//   touching  no text's letters (kept `textClearance` away) meet a picture drawn under it that
//             does not hold the whole text, unless an opaque picture between them hides the spot
//             (a dimming backdrop does not);
//   banner    on screens that show an ad banner, nothing interactive lies under the banner
//             strips along the top and bottom edges;
//   typed     a text written out letter by letter hangs from its top and never shrinks, so its
//             first line stays put as it grows.
// Work is bounded for hostile scenes: at most `maxWidgets` widgets, `maxValues` values of at
// most `maxTextBytes` bytes per label and `maxPairs` pair tests; beyond a bound the check says
// so in a finding and skips the rest.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/window/Font.h"

namespace mudlark::platform {
class GameObject;
}

namespace mudlark::platform::window {

// Metrics-only faces for the check (no atlas, no GL).
struct LayoutFonts {
    FontAtlas bold, regular;
    // The faces the window draws with; false with a reason when they are missing.
    bool load(std::string& error);
};

// Every text a label may show besides the one in the file.
struct LabelValues {
    const Text* label = nullptr;
    std::vector<std::string> values;
};

// Objects shown one at a time, each at `shownAt` (its anchored position when shown) when set.
struct Alternatives {
    std::vector<GameObject*> objects;
    std::optional<Vec2> shownAt;
};

struct LayoutSubject {
    std::string scene;
    // The canvas laid out on: the reference one, or the wider or taller one of another screen
    // shape (ScreenMapping::forScreen).
    Vec2 canvas{ScreenMapping::ReferenceWidth, ScreenMapping::ReferenceHeight};
    std::vector<GameObject*> roots;
    bool showsBanner = false;
    std::vector<LabelValues> values;
    std::vector<Alternatives> alternatives;
    std::vector<const Text*> typed;  // written out letter by letter
};

struct LayoutFinding {
    std::string scene;
    std::string path;       // "/Canvas/Cash/EarningText"
    std::string otherPath;  // the other object, when there is one
    std::string problem;    // what is wrong, in words
    Rect rect, other;       // the object's and the other rectangle (canvas units)

    // "layout: [Main Menu] /Canvas/Cash/EarningText [x y w h]: PROBLEM /Canvas/... [x y w h]"
    std::string message() const;
};

struct LayoutLimits {
    float minShrink = 0.8f;
    float sameSize = 0.03f;      // sizes further apart than this fraction differ
    float textClearance = 12.f;  // canvas units around a text's letters
    float bannerHeight = 96.f;   // canvas units: 64 px on a 720-pixel-high screen
    float opaque = 0.9f;         // a picture at least this opaque hides what lies under it
    float covering = 0.5f;       // a picture or backdrop at least this opaque covers a text
    size_t maxWidgets = 5000;
    size_t maxValues = 64;
    size_t maxTextBytes = 4096;
    size_t maxPairs = 4'000'000;
};

// Moves the alternatives to where they are shown, then checks. Findings come in a stable order.
std::vector<LayoutFinding> checkLayout(const LayoutSubject& subject, const LayoutFonts& fonts,
                                       const LayoutLimits& limits = {});

}  // namespace mudlark::platform::window
