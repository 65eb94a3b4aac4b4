// The player's cash, "TotalEarning", is a 32-bit integer in the preference store.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace mudlark {

// `balance` with `amount` added, saturated at the ends of the 32-bit range: a credit never
// wraps a large balance into a debt (nor a debit a deep one into riches).
inline int32_t creditedBalance(int32_t balance, int64_t amount) {
    return int32_t(std::clamp<int64_t>(int64_t(balance) + amount,
                                       std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

}  // namespace mudlark
