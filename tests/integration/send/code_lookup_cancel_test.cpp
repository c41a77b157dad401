// The real `send` command with a pairing or identity code whose lookup at the rendezvous service
// does not answer: a "CANCEL" on standard input ends the command at once as a cancel, whether the
// plan came from standard input first or the items from the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fakes/fake_rendezvous.h"
#include "support/process.h"
#include "util/encoding.h"

namespace {

using namespace std::chrono_literals;
using test_support::Child;
using test_support::TempDir;

TEST(SendWithCode, CancelWhileTheCodeIsLookedUpEndsTheCommandAtOnce) {
  struct Case {
    std::string name;
    std::string code;
    bool plan_stdin;
  };
  const std::vector<Case> cases = {
      {"pairing code, items on the command line", "ABC123", false},
      {"identity code, items on the command line", "ABCDE12345", false},
      {"pairing code, plan from standard input", "XYZ-789", true},
  };
  for (const auto& c : cases) {
    TempDir dir, home;
    const std::string file = dir / "note.txt";
    std::ofstream(file) << "a note";
    fakes::FakeRendezvous service;
    // Every lookup hangs until the fake stops: only the cancel can end the command in time.
    fakes::Scripted hang;
    hang.action = fakes::Scripted::Action::Hang;
    hang.times = 100;
    service.script(hang);

    std::vector<std::string> args = {"send",       "--room",         c.code,
                                     "--no-relay", "--cancel-stdin", "--rendezvous-url",
                                     service.url()};
    args.push_back(c.plan_stdin ? "--plan-stdin" : file);
    auto spec = test_support::engine(args);
    spec.env["HOME"] = home.path();
    Child child(spec);
    if (c.plan_stdin) {
      child.write_stdin("file\t" + util::base64url_encode(file) + "\n.\n");
      ASSERT_TRUE(child.wait_for_output("sender plan received: 1 selected items", 20s))
          << c.name << "\n"
          << child.out() << child.err();
    }
    ASSERT_TRUE(service.wait_for_requests(1, 20s)) << c.name << "\n" << child.out();
    child.write_stdin("CANCEL\n");
    // The lookup alone would take far longer: the fake never answers and the client retries.
    auto ended = child.wait(15s);
    EXPECT_FALSE(ended.timed_out) << c.name << "\n" << ended.out;
    EXPECT_EQ(ended.exit_status, 1) << c.name << "\n" << ended.out << ended.err;
    EXPECT_NE(ended.out.find("\nTRANSFER_CANCELLED_BY_SENDER\n"), std::string::npos)
        << c.name << "\n"
        << ended.out;
    EXPECT_NE(ended.out.find("\nERROR: transfer cancelled by sender\n"), std::string::npos)
        << c.name << "\n"
        << ended.out;
    // It never got as far as the items.
    EXPECT_EQ(ended.out.find("preparing sender manifest"), std::string::npos) << c.name << "\n"
                                                                              << ended.out;
  }
}

}  // namespace
