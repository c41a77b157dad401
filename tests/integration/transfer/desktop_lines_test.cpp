// What a desktop receive service writes for a desktop that logs none of its human lines: only the
// lines that desktop acts on, and of those the same ones, in the same order (but for when each
// saved file and the route are reported, which follow the group commits' and the paths' timing),
// as a service that writes every line for a person.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/engine_events.h"
#include "core/logged_lines.h"
#include "desktop_service.h"
#include "engine_processes.h"
#include "support/files_and_tickets.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
namespace events = engine::events;
using namespace std::chrono_literals;
using test_support::Child;
using test_support::TempDir;
using transfer_test::desktop_requests;
using transfer_test::pump_until;
using transfer_test::split_lines;
using transfer_test::tail;

constexpr std::string_view kRequestPrefix = "KAVRI_DESKTOP_REQUEST\t";

// The service's own ticket, from its event (the human ticket line may be left out).
std::string ticket_of(const std::string& out) {
  for (const auto& line : split_lines(out)) {
    auto read = events::read_event_line(line);
    if (!read || !*read) continue;
    if (const auto* ticket = std::get_if<events::LanTicket>(&**read))
      return test_support::loopback_only(ticket->ticket);
  }
  return "";
}

// A line as the desktop tells it apart: the item facts one by one (their texts name no time or
// peer, and how many share a line or a run depends on timing), any other tagged line by its tag,
// and a request's first human line as such.
std::vector<std::string> shapes(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (std::string_view line : lines) {
    std::string request;
    if (line.starts_with(kRequestPrefix)) {
      line.remove_prefix(kRequestPrefix.size());
      line.remove_prefix(line.find('\t') + 1);
      request = "request ";
    }
    if (line.starts_with(events::kItemFactsTag)) {
      auto read = events::read_event_line(line);
      EXPECT_TRUE(read && *read) << line;
      if (!read || !*read) continue;
      // The files of a folder come as runs where timing lets them follow one another.
      for (const auto& fact : events::unfolded(std::get<events::ItemFacts>(**read).facts))
        out.push_back(request + events::item_fact_words(fact));
    } else if (!line.empty() && line[0] >= 'A' && line[0] <= 'Z') {
      out.push_back(request + std::string(line.substr(0, line.find('\t'))));
    } else {
      out.push_back(request + "human line");
    }
  }
  return out;
}

// The shapes with every saved fact and every route taken out, and those sorted: a group of files
// is committed together and reported saved when its commit ends, in that commit's order and
// before or after later items started, as the timing falls; the route is reported by the watch
// on the connection's paths, which runs beside the request's reading, so it comes before or
// after the request's own lines.
std::pair<std::vector<std::string>, std::vector<std::string>> in_order(
    const std::vector<std::string>& shapes) {
  std::pair<std::vector<std::string>, std::vector<std::string>> split;
  for (const auto& shape : shapes)
    (shape.find("ITEM_SAVED|") != std::string::npos || shape.ends_with("EVENT_ROUTE_CHOSEN")
         ? split.second
         : split.first)
        .push_back(shape);
  std::sort(split.second.begin(), split.second.end());
  return split;
}

// The lines of `out` that the desktop's own reader hands on while its log is off.
std::vector<std::string> acted_on(const std::string& out) {
  engine::LoggedLineFilter filter;
  std::vector<std::string> kept;
  for (const auto& line : split_lines(out))
    if (filter.acted_on(line)) kept.push_back(line);
  return kept;
}

TEST(DesktopServiceLines, ADesktopThatLogsNothingGetsOnlyTheLinesItActsOn) {
  TempDir dir, home;
  const fs::path source = fs::path(dir.path()) / "d";
  for (int i = 0; i < 5; ++i)
    test_support::write_file(source / ("f" + std::to_string(i)),
                             test_support::random_bytes(4096 + i, i));
  const fs::path out = fs::path(dir.path()) / "out";
  std::vector<std::string> seen[2];
  for (bool human : {true, false}) {
    SCOPED_TRACE(human ? "every line" : "lines acted on");
    fs::remove_all(out);
    fs::create_directories(out);
    auto spec = test_support::engine(transfer_test::desktop_service_args(out));
    spec.env["HOME"] = home.path();
    spec.env[std::string(events::kEventLinesVariable)] = "1";
    spec.env[std::string(events::kHumanLinesVariable)] = human ? "1" : "0";
    Child service(spec);
    std::string ticket;
    ASSERT_TRUE(service.wait_for_output("EVENT_LAN_TICKET\t", 60s)) << tail(service.out());
    ASSERT_TRUE(pump_until(
        {&service}, [&] { return !(ticket = ticket_of(service.out())).empty(); }, 60s))
        << tail(service.out());
    transfer_test::Receiver receiver{nullptr, ticket};
    auto sender = transfer_test::start_sender(receiver, home, {source.string()});
    ASSERT_TRUE(pump_until(
        {&service, sender.get()}, [&] { return desktop_requests(service.out()).size() == 1; }, 60s))
        << tail(service.out());
    const std::string id = desktop_requests(service.out())[0].id;
    service.write_stdin("ACCEPT\t" + id + "\n");
    auto sent = sender->wait(60s);
    EXPECT_EQ(sent.exit_status, 0) << tail(sent.out);
    ASSERT_TRUE(service.wait_for_output(
        std::string(kRequestPrefix) + id + "\tDESKTOP_REQUEST_FINISHED\tOK\n", 60s))
        << tail(service.out());
    service.close_stdin();
    auto ended = service.wait(30s);
    EXPECT_EQ(ended.exit_status, 0) << tail(ended.out);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(test_support::read_file(out / "d" / ("f" + std::to_string(i))),
                test_support::random_bytes(4096 + i, i));

    const auto lines = split_lines(ended.out);
    if (!human) {
      EXPECT_EQ(acted_on(ended.out), lines) << "a line only logged was written";
      EXPECT_EQ(ended.out.find("=== item #"), std::string::npos) << tail(ended.out);
    }
    seen[human ? 0 : 1] = shapes(acted_on(ended.out));
  }
  EXPECT_EQ(in_order(seen[1]), in_order(seen[0]));
  // The request opens with its human first line, and every file is reported saved.
  ASSERT_FALSE(seen[1].empty());
  EXPECT_NE(std::find(seen[1].begin(), seen[1].end(), "request human line"), seen[1].end());
  EXPECT_EQ(
      std::count_if(seen[1].begin(), seen[1].end(),
                    [](const std::string& s) { return s.starts_with("request ITEM_SAVED|file|"); }),
      5);
}

}  // namespace
