// What a folder's shape costs the receiver: a chain of 2,000 empty folders with one small file at
// the bottom, and a folder of 2,000 folders with a file each, against the same shapes a tenth as
// large received by the same process just before. The receiver's work follows the number of path
// components the manifest holds, so the large case's CPU time stays within the small one's
// scaled by that number.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine_processes.h"
#include "support/files_and_tickets.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::Child;
using test_support::TempDir;
using transfer_test::tail;

// The CPU seconds a running process has used so far.
double cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  // After the name: state is field 3, user time 14, system time 15.
  for (int i = 3; i < 14; ++i) fields >> field;
  double user = 0, system = 0;
  fields >> user >> system;
  return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// `levels` folders named "a", one inside the other, below `top`, with a 4-byte file in the
// innermost one, made one level at a time through directory descriptors. Returns the number of
// path components its manifest holds.
size_t make_chain(const fs::path& top, size_t levels) {
  fs::create_directories(top);
  int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
  for (size_t i = 1; i < levels; ++i) {
    EXPECT_EQ(::mkdirat(fd, "a", 0755), 0);
    int next = ::openat(fd, "a", O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
  }
  int file = ::openat(fd, "f", O_WRONLY | O_CREAT, 0644);
  EXPECT_EQ(::write(file, "abcd", 4), 4);
  ::close(file);
  ::close(fd);
  return levels * (levels + 1) / 2 + levels + 1;
}

// `width` folders below `top`, each with one 4-byte file.
size_t make_wide(const fs::path& top, size_t width) {
  for (size_t i = 0; i < width; ++i) {
    test_support::write_file(top / ("d" + std::to_string(i)) / "f", "abcd");
  }
  return 1 + 5 * width;
}

struct Shape {
  const char* name;
  std::function<size_t(const fs::path&, size_t)> make;
  size_t small;
  size_t large;
};

TEST(DeepTree, ReceiverCostFollowsThePathComponentsAndTheSenderSeesItsProgress) {
  const Shape shapes[] = {
      {"chain of folders", make_chain, 200, 2000},
      {"wide folder", make_wide, 200, 2000},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    TempDir home, out, from;
    size_t components[2] = {shape.make(fs::path(from.path()) / "small", shape.small),
                            shape.make(fs::path(from.path()) / "large", shape.large)};
    auto receiver =
        transfer_test::start_receiver({"recv", "--out", out.path(), "--no-relay", "--loop"}, home);
    ASSERT_FALSE(receiver.ticket.empty());
    double cpu[2] = {0, 0};
    const char* names[2] = {"small", "large"};
    for (int i = 0; i < 2; ++i) {
      auto spec = test_support::engine({"send", receiver.ticket, names[i], "--no-relay"});
      spec.env["HOME"] = home.path();
      spec.cwd = from.path();
      spec.timeout = 300s;
      const double before = cpu_seconds(receiver.child->pid());
      Child sender(spec);
      const std::string result = "transfer #" + std::to_string(i + 1) + " result:";
      ASSERT_TRUE(transfer_test::pump_until(
          {&sender, receiver.child.get()},
          [&] {
            return sender.exited() && receiver.child->out().find(result) != std::string::npos;
          },
          300s))
          << tail(sender.out()) << tail(receiver.child->out());
      cpu[i] = cpu_seconds(receiver.child->pid()) - before;
      auto sent = sender.wait(10s);
      ASSERT_EQ(sent.exit_status, 0) << tail(sent.out) << sent.err;
      // Past the approval wait the sender shows each entry, then the file's confirmed bytes.
      const std::string& lines = sent.out;
      size_t approved = lines.find("receiver approved; starting file transfer");
      ASSERT_NE(approved, std::string::npos) << tail(lines);
      EXPECT_NE(lines.find("=== item #1/", approved), std::string::npos) << tail(lines);
      EXPECT_NE(lines.find("item-progress-bytes: 4/4", approved), std::string::npos) << tail(lines);
      EXPECT_NE(lines.find("receiver verdict: OK"), std::string::npos) << tail(lines);
      EXPECT_EQ(test_support::files_below(fs::path(out.path()) / names[i]),
                test_support::files_below(fs::path(from.path()) / names[i]));
    }
    const double ratio = double(components[1]) / double(components[0]);
    RecordProperty(std::string(shape.name) + " receiver cpu small/large",
                   std::to_string(cpu[0]) + "/" + std::to_string(cpu[1]));
    // Three times the small case scaled up: work that grew with the square of the components
    // (the cube of a chain's depth) took a thousand times the small case's.
    EXPECT_LE(cpu[1], 3 * ratio * std::max(cpu[0], 0.01))
        << "small " << cpu[0] << " s, large " << cpu[1] << " s, " << ratio
        << " times the components";
  }
}

}  // namespace
