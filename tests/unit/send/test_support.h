// In-memory stream halves, a line source and a temporary folder for the sending tests.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/stream_io.h"
#include "engine/send/sender_plan.h"
#include "support/process.h"
#include "util/encoding.h"

namespace send_test {

inline util::Bytes bytes_of(std::string_view text) {
  return util::Bytes(text.begin(), text.end());
}

inline util::Bytes concat(std::vector<util::Bytes> parts) {
  util::Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Hands out the given bytes; reading past them fails like a stream that ended.
class BytesRecvHalf : public engine::RecvHalf {
 public:
  explicit BytesRecvHalf(util::Bytes data) : data_(std::move(data)) {}
  asio::awaitable<util::Result<void>> read_exact(std::span<uint8_t> buf) override {
    if (data_.size() - pos_ < buf.size()) {
      pos_ = data_.size();
      co_return util::fail("stream ended early");
    }
    std::copy_n(data_.begin() + pos_, buf.size(), buf.begin());
    pos_ += buf.size();
    ++reads_;
    co_return util::Result<void>{};
  }
  // As a stream that holds all the rest at once.
  asio::awaitable<util::Result<size_t>> read_some(std::span<uint8_t> buf) override {
    const size_t n = std::min(buf.size(), data_.size() - pos_);
    if (n == 0 && !buf.empty()) co_return util::fail("stream ended early");
    std::copy_n(data_.begin() + pos_, n, buf.begin());
    pos_ += n;
    ++reads_;
    co_return n;
  }
  size_t position() const { return pos_; }
  // Calls that took bytes.
  size_t reads() const { return reads_; }

 private:
  util::Bytes data_;
  size_t pos_ = 0;
  size_t reads_ = 0;
};

// Collects everything written; records each write's size.
class VectorSendHalf : public engine::SendHalf {
 public:
  asio::awaitable<util::Result<void>> write_all(std::span<const uint8_t> bytes) override {
    data.insert(data.end(), bytes.begin(), bytes.end());
    writes.push_back(bytes.size());
    co_return util::Result<void>{};
  }
  asio::awaitable<util::Result<void>> finish() override {
    finished = true;
    co_return util::Result<void>{};
  }
  util::Bytes data;
  std::vector<size_t> writes;
  bool finished = false;
};

class VectorLines {
 public:
  explicit VectorLines(std::vector<std::string> lines) : lines_(lines.begin(), lines.end()) {}
  asio::awaitable<util::Result<std::optional<std::string>>> zori_line() {
    if (lines_.empty()) co_return std::optional<std::string>();
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    co_return std::optional<std::string>(std::move(line));
  }

 private:
  std::deque<std::string> lines_;
};

// A fresh folder under /tmp, removed with everything in it at the end of the test.
class TempDir {
 public:
  const std::filesystem::path& path() const { return path_; }
  std::string str(const std::string& rel = "") const {
    return rel.empty() ? path_.string() : (path_ / rel).string();
  }
  std::string write(const std::string& rel, std::string_view content) const {
    auto p = path_ / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  std::string mkdir(const std::string& rel) const {
    std::filesystem::create_directories(path_ / rel);
    return (path_ / rel).string();
  }

 private:
  test_support::TempDir dir_;
  std::filesystem::path path_ = dir_.path();
};

}  // namespace send_test
