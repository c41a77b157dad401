// The fake service's added routes: consulted before the built-in ones, with the path's captures and
// the query, logged like every other request.
#include <gtest/gtest.h>

#include "fakes/fake_rendezvous.h"
#include "service/http.h"
#include "support.h"

namespace {

using namespace service_test;

service::HttpResponse perform(service::HttpRequest request) {
  auto client = *service::HttpClient::create();
  auto result = run(client->perform(std::move(request)));
  EXPECT_TRUE(result) << (result ? "" : result.error().message);
  return result ? *result : service::HttpResponse{};
}

TEST(FakeRendezvousRoutes, AddedRoutesComeBeforeTheBuiltInOnes) {
  fakes::FakeRendezvous fake;
  fake.add_route("GET", "/room/([A-Z0-9]+)/extra", [](const auto& req, const std::smatch& m) {
    return fakes::FakeReply{
        207, {{"X-Seen", m[1].str()}}, "{\"n\":\"" + req.query_value("n").value_or("") + "\"}"};
  });
  fake.add_route("", "/announcements", [](const auto&, const auto&) {
    return fakes::FakeReply{200, {{"Content-Type", "text/plain"}}, "replaced"};
  });

  struct Case {
    std::string method;
    std::string path;
    long status;
    std::string body;
  } cases[] = {
      {"GET", "/room/ABC123/extra?n=a%20b", 207, R"({"n":"a b"})"},
      {"POST", "/room/ABC123/extra", 404, R"({"error":"room not found"})"},
      {"GET", "/announcements", 200, "replaced"},
      {"GET", "/room/ABC123", 404, R"({"error":"room not found"})"},
  };
  for (const auto& c : cases) {
    service::HttpRequest r;
    r.method = c.method;
    r.url = fake.url() + c.path;
    if (c.method == "POST") r.body = "{}";
    auto response = perform(r);
    EXPECT_EQ(response.status, c.status) << c.method << " " << c.path;
    EXPECT_EQ(response.body, c.body) << c.method << " " << c.path;
  }
  service::HttpRequest again;
  again.url = fake.url() + "/room/ABC123/extra";
  auto first = perform(again);
  EXPECT_EQ(first.header_text("X-Seen"), "ABC123");
  EXPECT_EQ(first.header_text("Content-Type"), "application/json");

  auto log = fake.requests();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0].path, "/room/ABC123/extra");
  EXPECT_EQ(log[0].query_value("n"), "a b");
  EXPECT_EQ(log[2].method, "GET");
  EXPECT_EQ(log[2].path, "/announcements");
}

}  // namespace
