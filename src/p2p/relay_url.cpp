#include "p2p/relay_url.h"

#include <memory>

#include <curl/curl.h>

namespace p2p {

util::Result<RelayUrl> RelayUrl::parse(std::string_view text) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
  if (!url) return util::fail("out of memory");
  std::string owned(text);
  CURLUcode rc = curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc != CURLUE_OK) return util::fail(curl_url_strerror(rc));
  // Relays are reached over HTTP(S) only; any other scheme would leave the endpoint waiting for a
  // relay it can never reach.
  char* scheme = nullptr;
  rc = curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0);
  const std::string scheme_text = rc == CURLUE_OK && scheme ? scheme : "";
  curl_free(scheme);
  if (scheme_text != "http" && scheme_text != "https") {
    return util::fail("relay URL must start with http:// or https://: " + owned);
  }
  char* host = nullptr;
  rc = curl_url_get(url.get(), CURLUPART_HOST, &host, 0);
  if (rc != CURLUE_OK || !host || !*host) {
    curl_free(host);
    return util::fail("empty host");
  }
  // The parser keeps the host as typed; host names compare without regard to ASCII case.
  std::string lower(host);
  curl_free(host);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  rc = curl_url_set(url.get(), CURLUPART_HOST, lower.c_str(), 0);
  if (rc != CURLUE_OK) return util::fail(curl_url_strerror(rc));
  char* normalised = nullptr;
  // A port that is the scheme's default says nothing: "https://r:443/" is "https://r/".
  rc = curl_url_get(url.get(), CURLUPART_URL, &normalised, CURLU_NO_DEFAULT_PORT);
  if (rc != CURLUE_OK) return util::fail(curl_url_strerror(rc));
  std::string out(normalised);
  curl_free(normalised);
  return RelayUrl(std::move(out));
}

}  // namespace p2p
