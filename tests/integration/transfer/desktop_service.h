// The desktop receive service as the transfer tests run it: its arguments, and its requests and
// their lines as its output shows them.
#pragma once

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine_processes.h"
#include "output_lines.h"
#include "support/process.h"
#include "util/encoding.h"

namespace transfer_test {

// The desktop receive service's requests as its output shows them.
struct DesktopRequest {
  std::string id;
  nlohmann::json description;
};

// A service that writes only the lines its desktop acts on leaves the description out: such a
// request is known by its event, with a null description.
inline std::vector<DesktopRequest> desktop_requests(const std::string& out) {
  std::vector<DesktopRequest> found;
  for (const auto& line : split_lines(out)) {
    // "KAVRI_DESKTOP_REQUEST\t<id>\tINCOMING_REQUEST\t<base64url of the description>", or
    // "KAVRI_DESKTOP_REQUEST\t<id>\tEVENT_REQUEST_INCOMING\t<its fields>"
    auto fields = std::vector<std::string>();
    std::stringstream ss(line);
    std::string f;
    while (std::getline(ss, f, '\t')) fields.push_back(f);
    if (fields.size() != 4 || fields[0] != "KAVRI_DESKTOP_REQUEST") continue;
    auto known = std::find_if(found.begin(), found.end(),
                              [&](const DesktopRequest& each) { return each.id == fields[1]; });
    if (fields[2] == "EVENT_REQUEST_INCOMING") {
      if (known == found.end()) found.push_back({fields[1], nullptr});
      continue;
    }
    if (fields[2] != "INCOMING_REQUEST") continue;
    auto json = util::base64url_decode(fields[3]);
    if (!json) continue;
    auto description = nlohmann::json::parse(json->begin(), json->end());
    if (known != found.end())
      known->description = std::move(description);
    else
      found.push_back({fields[1], std::move(description)});
  }
  return found;
}

// Every line of standard output that carries the request prefix of `id`, without the prefix.
inline std::vector<std::string> lines_of_request(const std::string& out, const std::string& id) {
  const std::string prefix = "KAVRI_DESKTOP_REQUEST\t" + id + "\t";
  std::vector<std::string> lines;
  for (const auto& line : split_lines(out)) {
    if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
  }
  return lines;
}

inline bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

inline bool any_starts_with(const std::vector<std::string>& lines, const std::string& start) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

inline const std::vector<std::string> kDesktopService = {"recv", "--loop", "--manual-accept",
                                                         "--no-relay"};

inline std::vector<std::string> desktop_service_args(const std::filesystem::path& out) {
  std::vector<std::string> args = kDesktopService;
  args.insert(args.begin() + 1, {"--out", out.string()});
  return args;
}

// Waits for the service's request number `index` (counted from 0) from `sender`, accepts it and
// waits until its data flows. Returns the request's id, or "" when it did not get that far.
inline std::string accept_until_data_flows(test_support::Child& service,
                                           test_support::Child& sender, size_t index,
                                           std::chrono::seconds limit) {
  if (!pump_until(
          {&service, &sender}, [&] { return desktop_requests(service.out()).size() > index; },
          limit)) {
    return "";
  }
  const std::string id = desktop_requests(service.out())[index].id;
  service.write_stdin("ACCEPT\t" + id + "\n");
  const bool flows = pump_until(
      {&service, &sender},
      [&] { return any_starts_with(lines_of_request(service.out(), id), "item-progress-bytes: "); },
      limit);
  return flows ? id : "";
}

}  // namespace transfer_test
