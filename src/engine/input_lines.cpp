#include "engine/input_lines.h"

#include "util/utf8.h"

namespace sender_input {
namespace {

// One line without its line end: refused when it is not UTF-8.
InputLine line_item(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (!utf8::is_valid(line))
    return InputLine{{}, std::make_error_code(std::errc::illegal_byte_sequence)};
  return InputLine{std::move(line), {}};
}

InputLine too_long_item() {
  return InputLine{{}, std::make_error_code(std::errc::message_size)};
}

}  // namespace

void LineSplitter::feed(std::string_view bytes, std::vector<InputLine>& out) {
  if (skipping_) {
    // Only the end of the long line matters; keep what follows it.
    size_t end = bytes.find('\n');
    if (end == std::string_view::npos) return;
    skipping_ = false;
    pending_.assign(bytes.substr(end + 1));
  } else {
    pending_.append(bytes);
  }
  size_t nl;
  size_t start = 0;
  while ((nl = pending_.find('\n', start)) != std::string::npos) {
    std::string line = pending_.substr(start, nl - start);
    start = nl + 1;
    out.push_back(max_line_ != 0 && line.size() > max_line_ ? too_long_item()
                                                            : line_item(std::move(line)));
  }
  pending_.erase(0, start);
  if (max_line_ != 0 && pending_.size() > max_line_) {
    pending_.clear();
    skipping_ = true;
    out.push_back(too_long_item());
  }
}

std::optional<InputLine> LineSplitter::finish() {
  if (pending_.empty() || skipping_) return std::nullopt;
  std::string last = std::move(pending_);
  pending_.clear();
  return line_item(std::move(last));
}

}  // namespace sender_input
