/*
 * Checks the canonical text that parsing gives a relay URL, and that text lacking a scheme or a
 * host is refused.
 */
#include "p2p/relay_url.h"

#include <gtest/gtest.h>

namespace {

TEST(RelayUrl, Normalises) {
  // Scheme and host are lowered while the path keeps its case. A port goes only when it is the
  // default of that scheme, so 80 is dropped under http but kept under https.
  const std::pair<const char*, const char*> cases[] = {
      {"https://relay.example.org", "https://relay.example.org/"},
      {"HTTPS://Relay.Example.ORG/Path", "https://relay.example.org/Path"},
      {"https://relay.example.org:443/", "https://relay.example.org/"},
      {"http://relay.example.org:80/x", "http://relay.example.org/x"},
      {"https://relay.example.org:80/", "https://relay.example.org:80/"},
      {"https://relay.example.org:8443", "https://relay.example.org:8443/"},
      {"https://[::1]:443", "https://[::1]/"},
      {"https://127.0.0.1:3340/", "https://127.0.0.1:3340/"},
  };
  for (const auto& [in, out] : cases) {
    auto url = p2p::RelayUrl::parse(in);
    ASSERT_TRUE(url) << in;
    EXPECT_EQ(url->str(), out) << in;
  }
}

TEST(RelayUrl, RefusesTextsThatAreNoAbsoluteUrl) {
  for (const char* text : {"", "relay.example.org", "https://", "not a url"}) {
    EXPECT_FALSE(p2p::RelayUrl::parse(text)) << text;
  }
}

}  // namespace
