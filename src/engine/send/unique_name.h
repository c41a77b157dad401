// Unique top-level names within one batch: a later item whose name equals an earlier one after
// full Unicode lower-casing gets a numbered variant ("notes(1).txt"), in the form the receiver
// uses for names taken in its folder.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace engine {

// The collision keys of the top-level names given out so far in one expansion.
using ClaimedNames = std::set<std::string>;

// The key two names collide under: the full Unicode lower-case mapping, nothing else.
std::string name_collision_key(std::string_view name);

// The first free variant of `name` (storage::numbered_name with 0, 1, 2, ...); its key is added to
// `claimed`.
std::string claim_unique_component(std::string_view name, ClaimedNames& claimed);

}  // namespace engine
