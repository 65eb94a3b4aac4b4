// Percent-encoding of a text for use inside an address (RFC 3986).
//
// Every byte except the unreserved characters (A-Z a-z 0-9 - . _ ~) becomes %XX with upper-case
// hex digits, so text from outside (a downloaded store identifier) appended to an address can
// neither add query parameters nor change the path or the host.
#pragma once

#include <string>
#include <string_view>

namespace mudlark::platform {

std::string percentEncode(std::string_view text);

}  // namespace mudlark::platform
