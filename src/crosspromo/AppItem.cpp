/*
 * Joins an app's three optional texts into a single info line of the log.
 */
#include "crosspromo/AppItem.h"

#include "platform/log/Log.h"

namespace mudlark {

void AppItem::Print() const {
    platform::log::info("Title: " + AppTitle.value_or("") + ", icon url: " + IconUrl.value_or("") +
                        ", id: " + Id.value_or(""));
}

}  // namespace mudlark
