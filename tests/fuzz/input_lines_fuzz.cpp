// Feeds arbitrary bytes, cut into arbitrary reads, to the splitter of the send, host and receive
// commands' standard input: the lines must not depend on where the reads were cut, a line is never
// longer than the bound nor holds a line end, what it holds is UTF-8, and a long line is never
// held whole. The lines then go to the receive command's approval parser and the sender's cancel
// check, and an approval command must write back to a line that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input_lines.h"
#include "engine/recv/approval_command.h"
#include "util/encoding.h"
#include "util/utf8.h"

namespace {

using sender_input::InputLine;

std::vector<InputLine> split(std::string_view bytes, size_t bound, const uint8_t* cuts,
                             size_t cut_count) {
  sender_input::LineSplitter splitter(bound);
  std::vector<InputLine> lines;
  size_t i = 0;
  while (!bytes.empty()) {
    size_t take = cut_count == 0 ? bytes.size() : size_t(cuts[i++ % cut_count]) + 1;
    take = std::min(take, bytes.size());
    splitter.feed(bytes.substr(0, take), lines);
    bytes.remove_prefix(take);
  }
  if (auto last = splitter.finish()) lines.push_back(std::move(*last));
  return lines;
}

void check_command(const std::string& line) {
  auto command = engine::parse_approval_command(line);
  (void)(util::trim(line) == "CANCEL");
  if (!command) return;
  const std::string written =
      std::string(engine::decision_word(*command)) + "\t" + std::to_string(command->request_id);
  auto again = engine::parse_approval_command(written);
  if (!again || !(*again == *command)) std::abort();
}

}  // namespace

// Input: the bound (one byte, 0: none), the number of read sizes (one byte), the read sizes, then
// the bytes read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t bound = data[0];
  const size_t cut_count = std::min<size_t>(data[1], size - 2);
  const uint8_t* cuts = data + 2;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 2 + cut_count, size - 2 - cut_count);
  const std::vector<InputLine> whole = split(bytes, bound, nullptr, 0);
  const std::vector<InputLine> pieces = split(bytes, bound, cuts, cut_count);
  if (whole.size() != pieces.size()) std::abort();
  for (size_t i = 0; i < whole.size(); ++i) {
    if (whole[i].text != pieces[i].text || whole[i].error != pieces[i].error) std::abort();
    const std::string& text = whole[i].text;
    if (whole[i].error && !text.empty()) std::abort();
    if ((bound != 0 && text.size() > bound) || text.find('\n') != std::string::npos ||
        !utf8::is_valid(text))
      std::abort();
    if (!whole[i].error) check_command(text);
  }
  return 0;
}
