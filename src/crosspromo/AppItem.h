// One promoted app of the cross-promotion descriptor: its title, icon address and store
// identifier, each absent when the descriptor does not give it. All three come from downloaded
// text: the identifier is encoded before it goes into an address, the icon address is checked
// before it is fetched, and no file name is ever made from them.
#pragma once

#include <optional>
#include <string>

namespace mudlark {

class AppItem {
public:
    std::optional<std::string> AppTitle;
    std::optional<std::string> IconUrl;
    std::optional<std::string> Id;

    // Logs "Title: ..., icon url: ..., id: ..." (an absent value prints as nothing).
    void Print() const;

    bool operator==(const AppItem&) const = default;
};

}  // namespace mudlark
