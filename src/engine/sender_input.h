// The standard input of `send` and `host`: one OS thread, owned by the input, reads lines into a
// queue of two, the command's tasks take them (first the sender plan, then "CANCEL"), and the
// cancel flag that a "CANCEL" line sets.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "util/asio.h"
#include "util/error.h"

namespace sender_input {

class SenderInput {
 public:
  // Starts the reader thread "kavri-sender-input" on file descriptor `fd` (standard input). A
  // line longer than `max_line_bytes` (0: no bound) is never held whole: it comes out as the
  // error std::errc::message_size, and a line that is not UTF-8 as
  // std::errc::illegal_byte_sequence. Reading goes on after both.
  static util::Result<std::shared_ptr<SenderInput>> start(int fd = 0, size_t max_line_bytes = 0);
  // Stops the reader thread, waiting for input or for room in the queue, and joins it; `fd`
  // stays open and what it still holds stays unread.
  ~SenderInput();
  SenderInput(const SenderInput&) = delete;
  SenderInput& operator=(const SenderInput&) = delete;

  // The next line without its line end; none at the end of the input; an error for a failed read.
  asio::awaitable<util::Result<std::optional<std::string>>> zori_line();

  struct Shared;

 private:
  SenderInput(std::shared_ptr<Shared> shared, std::thread reader)
      : shared_(std::move(shared)), reader_(std::move(reader)) {}
  std::shared_ptr<Shared> shared_;
  std::thread reader_;
  bool ended_ = false;
};

}  // namespace sender_input

namespace engine {

// A flag that goes from false to true at most once. The writer may go away without setting it;
// a reader can tell.
class CancelFlag {
 public:
  class Writer;
  class Reader;
  static std::pair<Writer, Reader> make();

  struct State;

  class Writer {
   public:
    explicit Writer(std::shared_ptr<State> s) : state_(std::move(s)) {}
    Writer(Writer&&) noexcept = default;
    Writer& operator=(Writer&&) noexcept = default;
    ~Writer();
    void set();

   private:
    std::shared_ptr<State> state_;
  };

  class Reader {
   public:
    explicit Reader(std::shared_ptr<State> s) : state_(std::move(s)) {}
    bool is_set() const;
    // Completes when the flag is true; never when the writer went away without setting it.
    asio::awaitable<void> wait() const;

   private:
    std::shared_ptr<State> state_;
  };
};

// Takes lines until "CANCEL" (surrounding white space ignored), the end of the input or a read
// error; "CANCEL" sets the flag.
asio::awaitable<void> read_sender_cancel_commands(std::shared_ptr<sender_input::SenderInput> input,
                                                  CancelFlag::Writer flag);

inline asio::awaitable<void> wait_for_sender_cancel(const CancelFlag::Reader& flag) {
  co_await flag.wait();
}

}  // namespace engine
