// Small helpers shared by the process tests: whole-file reads and writes, the files below a
// folder, reproducible random contents, and tickets cut down to their loopback addresses (the
// machine may have other local addresses that tests must not use).
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/ticket.h"

namespace test_support {

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The file's lines without their line feeds; a last line without one is left out.
inline std::vector<std::string> read_lines(const std::filesystem::path& p) {
  std::string text = read_file(p);
  std::vector<std::string> lines;
  size_t start = 0, end;
  while ((end = text.find('\n', start)) != std::string::npos) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// `n` bytes that are the same for the same seed.
inline std::string random_bytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = char(gen());
  return s;
}

inline void write_file(const std::filesystem::path& p, const std::string& data) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << data;
}

// Every regular file below `folder`, relative to it. A receiver may be renaming or removing its
// partial files while the folder is read: a file gone by the time it is looked at is left out.
inline std::set<std::string> files_below(const std::filesystem::path& folder) {
  std::set<std::string> out;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::end(it); it.increment(ec)) {
    std::error_code gone;
    if (it->is_regular_file(gone)) out.insert(it->path().lexically_relative(folder).string());
  }
  return out;
}

// The ticket with only its IPv4 loopback addresses; a text that is no ticket comes back unchanged.
inline std::string loopback_only(const std::string& ticket) {
  auto addr = engine::decode_ticket(ticket);
  if (!addr) return ticket;
  p2p::EndpointAddr kept{addr->id, {}};
  for (const auto& a : addr->addrs) {
    if (a.ip_addr() && a.ip_addr()->address().is_v4() && a.ip_addr()->address().is_loopback()) {
      kept.addrs.insert(a);
    }
  }
  return engine::encode_ticket(kept);
}

}  // namespace test_support
