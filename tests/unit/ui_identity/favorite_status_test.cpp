// The favourites' online check against a fake identity service: one lookup per favourite, one
// after the other, a new round no sooner than 30 seconds after the last began.
#include <string>
#include <vector>

#include "identity_fixture.h"

namespace identity_test {
namespace {

class FavoriteStatus : public IdentityTest {
 protected:
  // The paths of the identity lookups the fake has seen, in order.
  std::vector<std::string> lookups() const {
    std::vector<std::string> paths;
    for (const auto& request : service.requests())
      if (request.method == "GET" && request.path.starts_with("/identity/"))
        paths.push_back(request.path);
    return paths;
  }

  // Starts a check when one is due; true when a check thread was started.
  bool refresh() {
    auto s = shared->borrow();
    bool before = s->favorite_status_running;
    s->refresh_favorite_status();
    return !before && s->favorite_status_running;
  }

  bool finished() {
    return dispatch_until([this] { return !state().favorite_status_running; });
  }
};

TEST_F(FavoriteStatus, OneLookupPerFavouriteInTurnAndRoundsThirtySecondsApart) {
  Endpoint a = new_endpoint(), b = new_endpoint();
  // Map order is by endpoint id, so the lookups follow the ids, not the codes.
  if (b.id < a.id) std::swap(a, b);
  service.put_identity("ZZZZZ23456", identity_of(a, "A", true));
  service.put_identity("AAAAA23456", identity_of(b, "B", false));
  {
    auto s = shared->borrow();
    s->favorites[a.id] = {"ZZZZZ23456", "A", a.id, std::nullopt, false};
    s->favorites[b.id] = {"AAAAA23456", "B", b.id, std::nullopt, false};
  }
  const std::vector<std::string> round = {"/identity/ZZZZZ23456", "/identity/AAAAA23456"};

  ASSERT_TRUE(refresh());
  // While a check runs no second one starts, however late it is.
  advance(1h);
  EXPECT_FALSE(refresh());
  ASSERT_TRUE(finished());
  EXPECT_EQ(lookups(), round);
  EXPECT_EQ(state().favorites[a.id].ticket, a.ticket);
  EXPECT_FALSE(state().favorites[b.id].ticket);

  // The next round is due 30 s after this one began (on the moved clock), not before.
  ASSERT_TRUE(refresh());
  ASSERT_TRUE(finished());
  advance(30s - 1ms);
  EXPECT_FALSE(refresh());
  advance(1ms);
  ASSERT_TRUE(refresh());
  ASSERT_TRUE(finished());
  auto all = lookups();
  ASSERT_EQ(all.size(), 6u);
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], round[i % 2]) << i;
}

TEST_F(FavoriteStatus, TheAnswerDecidesTicketAndRepair) {
  struct Case {
    const char* name;
    // What the service holds for the favourite's code; none: the code is not registered.
    std::function<std::optional<fakes::FakeIdentity>(const Endpoint& own, const Endpoint& other)>
        held;
    bool online, needs_repair;
  };
  const std::vector<Case> cases = {
      {"online with its own ticket",
       [](const Endpoint& own, const Endpoint&) { return identity_of(own, "x", true); }, true,
       false},
      {"offline with its own ticket",
       [](const Endpoint& own, const Endpoint&) { return identity_of(own, "x", false); }, false,
       false},
      {"online with the ticket of another endpoint",
       [](const Endpoint& own, const Endpoint& other) {
         auto held = identity_of(own, "x", true);
         held.ticket = other.ticket;
         return held;
       },
       false, true},
      {"online without a ticket",
       [](const Endpoint& own, const Endpoint&) {
         auto held = identity_of(own, "x", true);
         held.ticket.reset();
         return held;
       },
       false, true},
      {"the code now answers for another endpoint",
       [](const Endpoint&, const Endpoint& other) { return identity_of(other, "x", true); }, false,
       true},
      {"not registered", [](const Endpoint&, const Endpoint&) { return std::nullopt; }, false,
       false},
  };
  for (const auto& c : cases) {
    Endpoint own = new_endpoint(), other = new_endpoint();
    service.remove_identity("CODE234567");
    if (auto held = c.held(own, other)) service.put_identity("CODE234567", *held);
    {
      auto s = shared->borrow();
      s->favorites.clear();
      // Looked at before the answer: a repair or a ticket from earlier must not stay.
      s->favorites[own.id] = {"CODE234567", "x", own.id, "kn1.earlier", !c.needs_repair};
      s->favorite_status_due = steady;
    }
    ASSERT_TRUE(refresh()) << c.name;
    ASSERT_TRUE(finished()) << c.name;
    const auto& favorite = state().favorites[own.id];
    EXPECT_EQ(favorite.ticket.has_value(), c.online) << c.name;
    if (c.online) {
      EXPECT_EQ(favorite.ticket, own.ticket) << c.name;
    }
    EXPECT_EQ(favorite.needs_repair, c.needs_repair) << c.name;
  }
}

TEST_F(FavoriteStatus, WithoutFavouritesNoThreadStartsAndTheScheduleStillMoves) {
  EXPECT_FALSE(refresh());
  EXPECT_EQ(state().favorite_status_due, steady + 30s);
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(FavoriteStatus, AnUnreachableServiceLeavesEveryFavouriteOfflineAndEndsTheCheck) {
  Endpoint a = new_endpoint();
  {
    auto s = shared->borrow();
    s->settings["sendRendezvous"] = fakes::closed_port_url();
    s->favorites[a.id] = {"CODE234567", "a", a.id, a.ticket, true};
  }
  ASSERT_TRUE(refresh());
  // The client retries twice, waiting 2 s and 4 s.
  ASSERT_TRUE(dispatch_until([this] { return !state().favorite_status_running; }, 20s));
  EXPECT_FALSE(state().favorites[a.id].ticket);
  EXPECT_FALSE(state().favorites[a.id].needs_repair);
}

}  // namespace
}  // namespace identity_test
