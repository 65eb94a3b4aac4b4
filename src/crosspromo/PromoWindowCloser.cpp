/*
 * Deactivates the referenced window object on request, and does nothing when no window is set.
 */
#include "crosspromo/PromoWindowCloser.h"

namespace mudlark {

void PromoWindowCloser::Close() {
    if (window)
        window->setActive(false);
}

void PromoWindowCloser::visit(platform::Visitor& v) {
    v.field("window", window);
    v.operation("Close", [this] { Close(); });
}

}  // namespace mudlark
