/*
 * Lays out the labels of a screen without drawing them and reports those that do not fit, change
 * size or collide with buttons and pictures, and controls under the banner strips. The canvases
 * are flattened into one array in draw order, where a parent comes before its children and a
 * subtree is an unbroken range, so the checks work by comparing indices and walking up parents.
 * Measuring fills in each label's values and letters and has to come before the checks that read
 * them. Problems collect as findings, sorted by path at the end; reaching a limit on checked
 * objects, values, text bytes or pairs is itself a finding.
 */
#include "platform/window/LayoutCheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/window/LabelPlacement.h"
#include "platform/window/StartupAssets.h"

namespace mudlark::platform::window {

// Stops at the first face that fails: when bold does, regular is not tried and `error` is what the
// bold load left.
bool LayoutFonts::load(std::string& error) {
    return bold.loadMetrics(BoldFont, BoldFontPixels, error) &&
           regular.loadMetrics(RegularFont, RegularFontPixels, error);
}

namespace {

// Lower corner, then size, in whole units: a corner of (10.4, 20) and a size of 300 by 40 give [10
// 20 300x40].
std::string rectText(const Rect& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%.0f %.0f %.0fx%.0f]", double(r.min.x), double(r.min.y),
                  double(r.size.x), double(r.size.y));
    return buf;
}

// Rectangles with their sizes made positive.
Rect normal(Rect r) {
    // A width of -40 at x 100 becomes 40 at x 60. The overlap and containment tests rely on min
    // being the lower corner.
    if (r.size.x < 0)
        r.min.x += r.size.x, r.size.x = -r.size.x;
    if (r.size.y < 0)
        r.min.y += r.size.y, r.size.y = -r.size.y;
    return r;
}

Rect grown(const Rect& r, float by) {
    return {{r.min.x - by, r.min.y - by}, {r.size.x + 2 * by, r.size.y + 2 * by}};
}

// The overlap of two rectangles; empty (zero or negative size) when they do not meet.
Rect intersection(const Rect& a, const Rect& b) {
    // For x ranges 0 to 10 and 15 to 20, lo is 15 and hi is 10, so the width comes out as -5.
    const Vec2 lo{std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y)};
    const Vec2 hi{std::min(a.max().x, b.max().x), std::min(a.max().y, b.max().y)};
    return {lo, hi - lo};
}

// More than half a unit has to overlap on both axes, so rectangles that share an edge, or cross by
// a rounding error, do not meet.
bool meets(const Rect& a, const Rect& b) {
    const Rect i = intersection(a, b);
    return i.size.x > 0.5f && i.size.y > 0.5f;
}

// The same half unit of slack, here in favour of containment: an inner edge may stick out by that
// much.
bool containsRect(const Rect& outer, const Rect& inner) {
    return inner.min.x >= outer.min.x - 0.5f && inner.min.y >= outer.min.y - 0.5f &&
           inner.max().x <= outer.max().x + 0.5f && inner.max().y <= outer.max().y + 0.5f;
}

// Line1 and Line12 both become Line. The cast matters because std::isdigit is undefined for a
// negative char.
std::string withoutDigits(const std::string& name) {
    std::string out;
    for (char c : name)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            out += c;
    return out;
}

// One text a label may hold, as laid out; `value` is already cut to the byte limit.
struct Measured {
    std::string value;
    float size = 0;  // canvas units after shrinking
    float scale = 1;
    bool fits = true;
    Rect bounds;
};

// One object below a canvas, in draw order.
struct Node {
    GameObject* object = nullptr;
    // An index into nodes_, as pointers would dangle when the vector grows; -1 for a canvas
    // itself.
    int parent = -1;
    size_t end = 0;  // the node after this one's subtree
    int canvasOrder = 0;
    std::string path;
    Rect rect;
    const Text* text = nullptr;
    // Filled by measure(), like `values` and `ink`, and left at its defaults on nodes without a
    // text.
    LabelPlacement place;
    std::vector<Measured> values;
    Rect ink;  // the letters of every value
    bool button = false, interactive = false;
    float imageAlpha = 0;  // 0 without an image
};

// Good for one run: run() moves the findings out. It keeps references to the subject, fonts and
// limits, which have to outlive it.
class Checker {
public:
    Checker(const LayoutSubject& s, const LayoutFonts& f, const LayoutLimits& l)
        : subject_(s), fonts_(f), limits_(l) {}

    std::vector<LayoutFinding> run() {
        // Stays in scope until run() returns, so it spans both places that read canvas rectangles:
        // describe() and, through placeLabel, measure().
        const DetachedCanvas shape(subject_.canvas);
        // Comes before collect(), which stores each rectangle once; a position changed later would
        // not reach the nodes.
        placeAlternatives();
        collect();
        for (size_t i = 0; i < nodes_.size(); ++i)
            if (nodes_[i].text)
                measure(nodes_[i]);
        for (const Node& n : nodes_)
            if (n.text)
                checkFitAndValues(n);
        checkGroups();
        checkTyped();
        checkPairs();
        if (subject_.showsBanner)
            checkBanner();
        // Stable, so findings with the same two paths stay in the order the checks made them.
        std::stable_sort(findings_.begin(), findings_.end(),
                         [](const LayoutFinding& a, const LayoutFinding& b) {
                             return std::tie(a.path, a.otherPath) < std::tie(b.path, b.otherPath);
                         });
        // A member is not moved implicitly on return; without std::move the list would be copied.
        return std::move(findings_);
    }

private:
    void add(const Node& n, std::string problem, const Rect& rect, const Rect& other,
             const std::string& otherPath = {}) {
        findings_.push_back({subject_.scene, n.path, otherPath, std::move(problem), rect, other});
    }

    // Moves each alternative to where it is shown, keeping its z, and notes its set and its place
    // in that set for alternatives() to compare.
    void placeAlternatives() {
        for (size_t g = 0; g < subject_.alternatives.size(); ++g) {
            const Alternatives& alt = subject_.alternatives[g];
            for (size_t m = 0; m < alt.objects.size(); ++m) {
                GameObject* o = alt.objects[m];
                if (!o)
                    continue;
                auto* rt = o->getComponent<RectTransform>();
                if (rt && alt.shownAt)
                    rt->anchoredPosition = {alt.shownAt->x, alt.shownAt->y, rt->anchoredPosition.z};
                memberOf_[o] = {g, m};
            }
        }
    }

    void collect() {
        // Canvases draw by sortOrder, ties in scene order.
        std::vector<std::pair<int, GameObject*>> canvases;
        // Pushed in reverse so that the first root is popped first. That keeps canvases in scene
        // order, which the stable sort below needs for its ties.
        std::vector<GameObject*> stack(subject_.roots.rbegin(), subject_.roots.rend());
        size_t visited = 0;
        // Bounds the search for canvases by objects visited, inactive and plain ones included, at
        // four times the widget limit.
        while (!stack.empty() && visited++ < limits_.maxWidgets * 4) {
            GameObject* o = stack.back();
            stack.pop_back();
            if (!o)
                continue;
            if (auto* c = o->getComponent<Canvas>()) {
                // The search does not go below a canvas. One nested inside it is reached by
                // addTree as an ordinary node and takes the outer canvas's order.
                canvases.emplace_back(c->sortOrder, o);
                continue;
            }
            for (auto it = o->children().rbegin(); it != o->children().rend(); ++it)
                stack.push_back(it->get());
        }
        std::stable_sort(canvases.begin(), canvases.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [order, canvas] : canvases)
            addTree(*canvas, -1, order);
    }

    // Appends a canvas and everything below it, parents first, with a stack of its own instead of
    // recursion. Each node leaves a marker under its children on the stack; when the marker is
    // popped, all descendants are in the array and its size is the node's `end`. For A holding B
    // and D, with C inside B, the order is A0 B1 C2 D3, and B ends at 3, A at 4.
    void addTree(GameObject& root, int parent, int order) {
        struct Item {
            GameObject* object;
            int parent;
            bool leave;
        };
        std::vector<Item> stack{{&root, parent, false}};
        while (!stack.empty()) {
            Item item = stack.back();
            stack.pop_back();
            if (item.leave) {
                // In a leave marker `parent` is the index of the node being closed, not of its
                // parent.
                nodes_[size_t(item.parent)].end = nodes_.size();
                continue;
            }
            // Past the limit objects are dropped, but the loop goes on so that the markers still
            // on the stack can close their nodes. The flag keeps it to one finding for all
            // canvases.
            if (nodes_.size() >= limits_.maxWidgets) {
                if (!truncated_) {
                    truncated_ = true;
                    Node n;
                    n.path = "/" + root.name();
                    add(n,
                        "has more than " + std::to_string(limits_.maxWidgets) +
                            " objects; the rest are not checked",
                        {}, {});
                }
                continue;
            }
            const int index = int(nodes_.size());
            nodes_.push_back(describe(*item.object, item.parent, order));
            stack.push_back({nullptr, index, true});
            const auto& children = item.object->children();
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.push_back({it->get(), index, false});
        }
        for (Node& n : nodes_)
            n.end = std::max(n.end, size_t(&n - nodes_.data()) + 1);
    }

    Node describe(GameObject& o, int parent, int order) const {
        Node n;
        n.object = &o;
        n.parent = parent;
        n.canvasOrder = order;
        // A canvas spells out its whole ancestry; a node below it extends its parent's path,
        // already built because parents come first.
        if (parent >= 0) {
            n.path = nodes_[size_t(parent)].path + "/" + o.name();
        } else {
            for (const GameObject* a = &o; a; a = a->parent())
                n.path = "/" + a->name() + n.path;
        }
        n.rect = normal(canvasRectOf(o));
        n.text = o.getComponent<Text>();
        n.button = o.getComponent<Button>() || o.getComponent<HoldButton>();
        const auto* slider = o.getComponent<Slider>();
        n.interactive = n.button || (slider && slider->interactable);
        // Without a sprite the image is a plain fill and its colour's alpha counts; with one it
        // counts as fully opaque, whatever the colour.
        if (const auto* image = o.getComponent<Image>())
            n.imageAlpha =
                image->sprite.empty() && image->overrideSprite.empty() ? image->color.a : 1.f;
        return n;
    }

    const FontAtlas& fontFor(const Node& n) const {
        return n.place.bold ? fonts_.bold : fonts_.regular;
    }

    // Lays out each text the label may hold at its drawn place and size, and joins the letters of
    // all of them into `ink`, so that the pair checks cover the longest value as well as the
    // current one.
    void measure(Node& n) {
        n.place = placeLabel(*n.object, *n.text, false);
        std::vector<std::string> values;
        // The current text goes first, so the cut to maxValues drops it only if that limit is
        // zero. Empty and repeated values are skipped; a label left with none is passed over by
        // the group and pair checks.
        if (!n.text->text.empty())
            values.push_back(n.text->text);
        for (const LabelValues& lv : subject_.values)
            if (lv.label == n.text)
                for (const std::string& v : lv.values)
                    if (!v.empty() && std::find(values.begin(), values.end(), v) == values.end())
                        values.push_back(v);
        if (values.size() > limits_.maxValues) {
            add(n,
                "may hold " + std::to_string(values.size()) + " values; only the first " +
                    std::to_string(limits_.maxValues) + " are checked",
                n.rect, {});
            values.resize(limits_.maxValues);
        }
        bool first = true;
        for (std::string& v : values) {
            if (v.size() > limits_.maxTextBytes) {
                add(n,
                    "holds a text of " + std::to_string(v.size()) + " bytes; checked are " +
                        std::to_string(limits_.maxTextBytes),
                    n.rect, {});
                v.resize(limits_.maxTextBytes);
            }
            const TextLayout t =
                layoutText(fontFor(n), v, n.place.fontSize, n.place.area, n.text->alignment);
            // The size is the drawn one: a 40-unit font at scale 0.8 is stored as 32.
            Measured m{v, n.place.fontSize * t.scale, t.scale, t.fits, t.bounds};
            // A value that yields no glyphs has no letters to collide with, so its bounds stay out
            // of `ink`.
            if (!t.glyphs.empty()) {
                // The first bounds replace `ink` rather than join it; a union with the empty
                // starting rectangle would stretch it to the canvas origin.
                if (first) {
                    n.ink = t.bounds;
                    first = false;
                } else {
                    const Vec2 lo{std::min(n.ink.min.x, t.bounds.min.x),
                                  std::min(n.ink.min.y, t.bounds.min.y)};
                    const Vec2 hi{std::max(n.ink.max().x, t.bounds.max().x),
                                  std::max(n.ink.max().y, t.bounds.max().y)};
                    n.ink = {lo, hi - lo};
                }
            }
            n.values.push_back(std::move(m));
        }
    }

    static std::string quoted(const std::string& s) { return "\"" + s + "\""; }

    static std::string sizeText(float size) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", double(size));
        return buf;
    }

    // Judges each value alone, then the values against each other. A value that does not fit is
    // reported as that only, not as shrunk too.
    void checkFitAndValues(const Node& n) {
        for (const Measured& m : n.values) {
            if (!m.fits)
                add(n,
                    quoted(m.value) + " does not fit its rectangle even at " + sizeText(m.size) +
                        " of " + sizeText(n.place.fontSize),
                    n.place.area, m.bounds);
            else if (m.scale < limits_.minShrink - 1e-4f)
                add(n,
                    quoted(m.value) + " fits only shrunk to " + sizeText(m.size) + " of " +
                        sizeText(n.place.fontSize),
                    n.place.area, m.bounds);
        }
        if (n.values.size() < 2)
            return;
        auto [lo, hi] = std::minmax_element(
            n.values.begin(), n.values.end(),
            [](const Measured& a, const Measured& b) { return a.size < b.size; });
        // The tolerance is a share of the larger size: at 0.1, sizes 40 and 35 are reported (5
        // over 4), 40 and 37 are not.
        if (hi->size - lo->size > limits_.sameSize * hi->size)
            add(n,
                "changes size with its text: " + quoted(hi->value) + " at " + sizeText(hi->size) +
                    ", " + quoted(lo->value) + " at " + sizeText(lo->size),
                hi->bounds, lo->bounds);
    }

    // The size of the label's worst value, which stands for the label when it is compared with its
    // like.
    float smallest(const Node& n) const {
        float s = n.place.fontSize;
        for (const Measured& m : n.values)
            s = std::min(s, m.size);
        return s;
    }

    // Component types in their order on the object; tiles whose lists match count as the same
    // kind.
    std::string signature(const GameObject& o) const {
        std::string s;
        for (const auto& c : o.components())
            s += c->typeName() + ",";
        return s;
    }

    // Finds labels that ought to look alike but come out at different sizes. A label can join up
    // to three groups: numbered lines under its parent, and matching tiles one and two levels up.
    // In each group only the smallest and largest are compared and reported.
    void checkGroups() {
        // Key: the common ancestor, the tiles' kind, the path below the tile, the font size.
        using Key = std::tuple<const GameObject*, std::string, std::string, int>;
        std::map<Key, std::vector<size_t>> groups;
        for (size_t i = 0; i < nodes_.size(); ++i) {
            const Node& n = nodes_[i];
            if (!n.text || n.values.empty() || n.parent < 0)
                continue;
            const Node& p = nodes_[size_t(n.parent)];
            // Lines of one panel: Line1, Line2 ...
            const std::string stem = withoutDigits(n.object->name());
            // The name differs from its stem only if it held a digit, so unnumbered labels stay
            // out of this group.
            if (stem != n.object->name())
                groups[{p.object, "lines", stem, n.text->fontSize}].push_back(i);
            // Labels of sibling tiles, one or two levels down.
            std::string below = n.object->name();
            int tile = n.parent;
            // For List/Row1/Box/Caption the first step files the label under Row1 as Caption, the
            // second under List as Box/Caption. The same label in Row2 shares the second key if
            // both rows have the same components.
            for (int level = 0; level < 2 && tile >= 0; ++level) {
                const Node& t = nodes_[size_t(tile)];
                if (t.parent < 0)
                    break;
                groups[{nodes_[size_t(t.parent)].object, signature(*t.object), below,
                        n.text->fontSize}]
                    .push_back(i);
                below = t.object->name() + "/" + below;
                tile = t.parent;
            }
        }
        // The same two labels can be the extremes of more than one group; the pair is reported
        // once.
        std::set<std::pair<size_t, size_t>> reported;
        for (auto& [key, members] : groups) {
            if (members.size() < 2)
                continue;
            auto [lo, hi] = std::minmax_element(
                members.begin(), members.end(),
                [&](size_t a, size_t b) { return smallest(nodes_[a]) < smallest(nodes_[b]); });
            const float small = smallest(nodes_[*lo]), big = smallest(nodes_[*hi]);
            if (big - small <= limits_.sameSize * big || !reported.insert({*lo, *hi}).second)
                continue;
            const Node& a = nodes_[*lo];
            const Node& b = nodes_[*hi];
            add(a,
                "comes out at " + sizeText(small) + ", smaller than its like at " + sizeText(big),
                a.ink, b.ink, b.path);
        }
    }

    // Text that appears letter by letter must not move or change size on the way, so this is
    // stricter than the fit check: a scale of 0.99 is already reported.
    void checkTyped() {
        for (const Node& n : nodes_) {
            if (!n.text || std::find(subject_.typed.begin(), subject_.typed.end(), n.text) ==
                               subject_.typed.end())
                continue;
            // Alignments 0 to 2 divide to 0 and count as the top row; from 3 up the first line
            // shifts as lines are added.
            if (int(n.text->alignment) / 3 != 0)
                add(n, "is typed out but not aligned to its top: its first line moves as it wraps",
                    n.place.area, n.ink);
            for (const Measured& m : n.values)
                if (m.scale < 1.f)
                    add(n,
                        "is typed out and shrinks to " + sizeText(m.size) +
                            " as it grows: " + quoted(m.value),
                        n.place.area, m.bounds);
        }
    }

    // Works because a subtree is an unbroken range from its root up to, not including, `end`. A
    // node is in its own subtree.
    bool inSubtree(size_t node, size_t root) const {
        return node >= root && node < nodes_[root].end;
    }

    // Shown one at a time: inactive siblings, or members of one set of alternatives.
    bool alternatives(size_t a, size_t b) const {
        // The ancestors of `a`, itself first. Climbing from `b` until one of them turns up finds
        // the nearest common ancestor, with `below` and the entry before `it` as its two children
        // on the way down.
        std::vector<size_t> chainA;
        for (int i = int(a); i >= 0; i = nodes_[size_t(i)].parent)
            chainA.push_back(size_t(i));
        for (int j = int(b), below = -1; j >= 0; below = j, j = nodes_[size_t(j)].parent) {
            auto it = std::find(chainA.begin(), chainA.end(), size_t(j));
            if (it == chainA.end())
                continue;
            if (it == chainA.begin() || below < 0)
                return false;  // one holds the other
            const GameObject* x = nodes_[*(it - 1)].object;
            const GameObject* y = nodes_[size_t(below)].object;
            // Both have to be inactive: an active sibling may be on screen together with either
            // one.
            if (!x->activeSelf() && !y->activeSelf())
                return true;
            // Only the nearest common ancestor counts. Nodes on different canvases have none in
            // the array and go straight on to the sets.
            break;
        }
        // An ancestor may be the listed member, so both chains are searched: two nodes exclude
        // each other when they hang below different members of one set.
        for (int i = int(a); i >= 0; i = nodes_[size_t(i)].parent) {
            auto mi = memberOf_.find(nodes_[size_t(i)].object);
            if (mi == memberOf_.end())
                continue;
            for (int j = int(b); j >= 0; j = nodes_[size_t(j)].parent) {
                auto mj = memberOf_.find(nodes_[size_t(j)].object);
                if (mj != memberOf_.end() && mj->second.first == mi->second.first &&
                    mj->second.second != mi->second.second)
                    return true;
            }
        }
        return false;
    }

    // Whether `first` is out of sight for `second`, drawn later: an opaque picture between them
    // (not `first`'s own) hides `area`, or, with `behindDialogs`, `second` belongs to a dialog
    // whose full-screen backdrop dims everything behind it. Buttons and texts still show
    // through a dimming backdrop, so only pictures over texts behind one are let be.
    bool hiddenBetween(size_t first, size_t second, const Rect& area, bool behindDialogs) const {
        const Vec2 canvas = subject_.canvas;
        // Starts past the subtree of `first`, so its own children never hide it. With `first` at 4
        // ending at 7 and `second` at 10, nodes 7, 8 and 9 are tried; a `second` inside `first`
        // leaves nothing to try.
        for (size_t c = nodes_[first].end; c < second; ++c) {
            const Node& n = nodes_[c];
            // A picture not shown together with either node cannot be what hides one from the
            // other.
            if (n.imageAlpha <= 0 || alternatives(c, first) || alternatives(c, second))
                continue;
            // One picture has to hold the whole area; two that cover half each do not count.
            if (n.imageAlpha >= limits_.opaque && containsRect(n.rect, area))
                return true;
            if (behindDialogs && n.imageAlpha >= limits_.covering && inSubtree(second, c) &&
                n.rect.size.x >= canvas.x - 1 && n.rect.size.y >= canvas.y - 1)
                return true;
        }
        return false;
    }

    // One budget for all three pair loops. The first pair past it adds the finding, and the caller
    // then gives up the remaining loops as well.
    bool countPair() {
        if (++pairs_ <= limits_.maxPairs)
            return true;
        if (pairs_ == limits_.maxPairs + 1) {
            Node n;
            n.path = "/";
            add(n,
                "has more than " + std::to_string(limits_.maxPairs) +
                    " pairs of widgets; the rest are not checked",
                {}, {});
        }
        return false;
    }

    // Compares buttons with buttons, texts with buttons, and texts with pictures. The three lists
    // are in draw order, since they are filled by rising index. Buttons are kept out of
    // `pictures`, so a text against a button is judged by the second loop alone.
    void checkPairs() {
        std::vector<size_t> buttons, texts, pictures;
        for (size_t i = 0; i < nodes_.size(); ++i) {
            if (nodes_[i].button)
                buttons.push_back(i);
            if (nodes_[i].text && !nodes_[i].values.empty())
                texts.push_back(i);
            if (nodes_[i].imageAlpha >= limits_.covering && !nodes_[i].button)
                pictures.push_back(i);
        }
        // Buttons over buttons.
        for (size_t ai = 0; ai < buttons.size(); ++ai)
            for (size_t bi = ai + 1; bi < buttons.size(); ++bi) {
                if (!countPair())
                    return;
                const size_t a = buttons[ai], b = buttons[bi];
                const Rect overlap = intersection(nodes_[a].rect, nodes_[b].rect);
                // `b` is drawn after `a`, so only `b` can be inside the other; a button within a
                // button is let be.
                if (!meets(nodes_[a].rect, nodes_[b].rect) || inSubtree(b, a) ||
                    alternatives(a, b) || hiddenBetween(a, b, overlap, false))
                    continue;
                add(nodes_[b], "overlaps the button", nodes_[b].rect, nodes_[a].rect,
                    nodes_[a].path);
            }
        // Texts over or under buttons.
        for (size_t t : texts)
            for (size_t b : buttons) {
                if (!countPair())
                    return;
                const Node& text = nodes_[t];
                const Node& button = nodes_[b];
                // A button on a canvas of lower order than the text's is skipped, as are a
                // button's own caption and a button inside the text.
                if (button.canvasOrder < text.canvasOrder || inSubtree(t, b) || inSubtree(b, t))
                    continue;
                // Near misses count too: with a clearance of 4, letters 3 units from the button
                // still meet it.
                const Rect letters = grown(text.ink, limits_.textClearance);
                if (!meets(letters, button.rect) || alternatives(t, b))
                    continue;
                const Rect overlap = intersection(letters, button.rect);
                // Either may be drawn first, and hiddenBetween needs them in draw order.
                const size_t first = std::min(t, b), second = std::max(t, b);
                if (hiddenBetween(first, second, overlap, false))
                    continue;
                add(text, std::string(t < b ? "runs under" : "is drawn over") + " the button",
                    text.ink, button.rect, button.path);
            }
        // Texts partly under pictures drawn over them, and texts beside or across the edge of a
        // picture drawn under them that is not their own background: the letters seem to touch
        // the box (a dimmed clock behind a title). A text on a plate of its own is judged by the
        // plate, not by its letters.
        for (size_t t : texts)
            for (size_t p : pictures) {
                if (!countPair())
                    return;
                const Node& text = nodes_[t];
                const Node& picture = nodes_[p];
                // Leaves out the text's own image, pictures it sits inside in the tree, and any
                // picture that holds all its letters, whichever is drawn first.
                if (p == t || inSubtree(t, p) || containsRect(picture.rect, text.ink) ||
                    alternatives(t, p))
                    continue;
                if (p > t) {
                    if (meets(text.ink, picture.rect) && !hiddenBetween(t, p, text.ink, true))
                        add(text, "is partly covered by the picture", text.ink, picture.rect,
                            picture.path);
                    continue;
                }
                const Rect letters = grown(text.ink, limits_.textClearance);
                // Two ways out: something drawn between them holds all the letters, or hides the
                // stretch where the grown letters meet the picture.
                if (meets(letters, picture.rect) && !hiddenBetween(p, t, text.ink, false) &&
                    !hiddenBetween(p, t, intersection(letters, picture.rect), false))
                    add(text, "touches the picture under it", text.ink, picture.rect, picture.path);
            }
    }

    // Checks buttons and interactable sliders against both edges of the screen. A control that
    // reaches into both strips gets two findings.
    void checkBanner() {
        if (nodes_.empty())
            return;
        const Vec2 canvas = subject_.canvas;
        const float h = limits_.bannerHeight;
        // y runs upward: on a canvas 1080 high with a banner of 100, the top strip is 980 to 1080
        // and the bottom one 0 to 100.
        const Rect strips[] = {{{0, canvas.y - h}, {canvas.x, h}}, {{0, 0}, {canvas.x, h}}};
        for (const Node& n : nodes_) {
            if (!n.interactive)
                continue;
            for (const Rect& strip : strips)
                if (meets(n.rect, strip))
                    add(n,
                        std::string("lies under the ") + (strip.min.y > 0 ? "top" : "bottom") +
                            " banner strip",
                        n.rect, strip);
        }
    }

    const LayoutSubject& subject_;
    const LayoutFonts& fonts_;
    const LayoutLimits& limits_;
    // Grows only while collecting; references and indices into it hold through all the checks
    // after that.
    std::vector<Node> nodes_;
    // Set index and position within the set, for each listed alternative.
    std::unordered_map<const GameObject*, std::pair<size_t, size_t>> memberOf_;
    std::vector<LayoutFinding> findings_;
    size_t pairs_ = 0;
    bool truncated_ = false;
};

}  // namespace

// The second rectangle is printed even for findings that name no other object.
std::string LayoutFinding::message() const {
    std::string s = "layout: [" + scene + "] " + path + " " + rectText(rect) + ": " + problem;
    if (!otherPath.empty())
        s += " " + otherPath;
    s += " " + rectText(other);
    return s;
}

// A new Checker for each call, so the nodes, the pair count and the findings start empty.
std::vector<LayoutFinding> checkLayout(const LayoutSubject& subject, const LayoutFonts& fonts,
                                       const LayoutLimits& limits) {
    return Checker(subject, fonts, limits).run();
}

}  // namespace mudlark::platform::window
