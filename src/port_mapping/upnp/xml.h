// Just enough XML reading for device descriptions and SOAP answers: the contents of elements found
// by local name (namespace prefixes ignored), and their text with the standard entities decoded.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace port_mapping::upnp::xml {

// The raw contents of every outermost element named `local_name`, in document order. An element
// without its end tag ends the scan.
std::vector<std::string_view> elements(std::string_view doc, std::string_view local_name);

// The decoded, trimmed text of the first element named `local_name`.
std::optional<std::string> text_of(std::string_view doc, std::string_view local_name);

// Text with the five standard entities and numeric character references decoded; none when an
// entity is unknown or unterminated.
std::optional<std::string> decode_text(std::string_view raw);

std::string escape(std::string_view text);

}  // namespace port_mapping::upnp::xml
