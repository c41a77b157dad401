// The splitting of the send, host and receive commands' standard input into lines, apart from the
// thread that reads it: lines without their line ends, each refused when it is not UTF-8 or longer
// than the bound.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace sender_input {

// A line without its line end, or the reason it was refused: std::errc::message_size for a line
// longer than the bound (never held whole), std::errc::illegal_byte_sequence for one that is not
// UTF-8.
struct InputLine {
  std::string text;
  std::error_code error;
};

class LineSplitter {
 public:
  // `max_line_bytes` 0: no bound.
  explicit LineSplitter(size_t max_line_bytes) : max_line_(max_line_bytes) {}

  // Appends to `out` the lines that `bytes` complete, in order.
  void feed(std::string_view bytes, std::vector<InputLine>& out);
  // The last line when the input ended inside one.
  std::optional<InputLine> finish();

 private:
  size_t max_line_;
  std::string pending_;
  // Inside a line that was too long: its bytes are dropped up to its end.
  bool skipping_ = false;
};

}  // namespace sender_input
