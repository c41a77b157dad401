// The endpoint secret key (from KAVRI_ENDPOINT_SECRET or fresh), the machine id hash and the
// device name shared by the engine and the desktop application.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "p2p/keys.h"
#include "util/error.h"

namespace engine {

util::Result<p2p::SecretKey> load_secret_key();
util::Result<std::array<uint8_t, 32>> hex_decode_32(std::string_view text);
std::optional<std::string> identity_endpoint_id_from_secret(std::string_view text);
std::string generate_secret_key_hex();
std::optional<std::string> machine_id_hash();
std::string local_device_name();
std::string default_device_name();
std::string normalized_device_label(std::string_view text);

}  // namespace engine
