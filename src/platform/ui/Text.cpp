/*
 * Lists the label's fields by name for a visitor; nothing is drawn or measured here.
 */
#include "platform/ui/Text.h"

namespace mudlark::platform {

void Text::visit(Visitor& v) {
    v.field("text", text);
    v.field("fontSize", fontSize);
    v.field("color", color);
    v.field("alignment", alignment);
    v.field("raycastTarget", raycastTarget);
}

}  // namespace mudlark::platform
