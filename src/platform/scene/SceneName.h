// Reading a scene file's name without parsing the whole file.
//
// The catalog needs only each file's top-level "name" to index the scenes folder, and the
// driving scenes are hundreds of kilobytes each: this reads the text up to that member and no
// further, skipping the members before it without building anything. The rest of the file is
// checked when the scene is loaded. Depth and length are bounded like the full reader's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mudlark::platform {

// The scene name, or nullopt when the scan cannot tell (the text does not start as a JSON
// object, "name" is missing, not a plain string, or written with escapes): the caller then
// falls back to the full reader, which also says what is wrong.
std::optional<std::string> scanSceneName(std::string_view text);

}  // namespace mudlark::platform
