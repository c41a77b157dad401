#include "engine/storage/reservations.h"

#include <atomic>
#include <set>

#include <gtest/gtest.h>

#include "engine/storage/partial_paths.h"
#include "support.h"
#include "util/runtime.h"

namespace {

namespace fs = std::filesystem;
using engine::storage::active_receive_paths_snapshot;
using engine::storage::destination_path_key;
using engine::storage::lock_receive_allocation;
using engine::storage::receive_path_is_reserved;
using engine::storage::ReceivePathLease;

TEST(ReceivePathLease, HoldsFourKeysPerPathUntilDropped) {
  std::vector<fs::path> batch = {"/r/lease-a.txt", "/r/lease-dir", "/r/sub/lease-b.bin"};
  {
    auto lease = ReceivePathLease::reserve(batch);
    ASSERT_EQ(lease.keys().size(), 12u);
    auto active = active_receive_paths_snapshot();
    for (const auto& key : lease.keys()) EXPECT_TRUE(active.contains(key)) << key;

    EXPECT_TRUE(receive_path_is_reserved("/r/lease-a.txt", active));
    EXPECT_TRUE(receive_path_is_reserved("/R/Lease-A.TXT", active));
    EXPECT_TRUE(receive_path_is_reserved("/r/lease-a.txt.part", active));
    EXPECT_TRUE(receive_path_is_reserved("/r/lease-a.txt.part.meta1", active));
    // A candidate whose own partial name is a reserved final path.
    EXPECT_FALSE(receive_path_is_reserved("/r/lease-a", active));
    EXPECT_FALSE(receive_path_is_reserved("/r/lease-c.txt", active));

    auto moved = std::move(lease);
    EXPECT_TRUE(lease.keys().empty());
    EXPECT_EQ(moved.keys().size(), 12u);
    EXPECT_TRUE(active_receive_paths_snapshot().contains(moved.keys().front()));
  }
  auto after = active_receive_paths_snapshot();
  EXPECT_FALSE(receive_path_is_reserved("/r/lease-a.txt", after));
  EXPECT_FALSE(receive_path_is_reserved("/r/sub/lease-b.bin", after));
  EXPECT_FALSE(receive_path_is_reserved("/r/anything", {}));
}

// A path is reserved exactly when one of its four keys is one of the four keys of a held path,
// however the held paths and the candidate are named: final names that end like partial files,
// doubled separators, other case, names whose partial files lower-case differently (a final
// sigma) or get a digest for a name.
TEST(ReceivePathLease, APathIsReservedWhenAnyOfItsKeysIsHeld) {
  const std::string long_name(250, 'L');
  const std::vector<fs::path> held = {"/r/a.txt",
                                      "/r/b.txt.part",
                                      "/r/c.txt.part.meta0",
                                      "/r/d.part.meta1",
                                      "/r/sub//e.bin",
                                      "/r/F.TXT",
                                      "/r/g.txt.part.meta",
                                      "/r/\xce\x9f\xce\x94\xce\x9f\xce\xa3",  // ΟΔΟΣ
                                      "/r/" + long_name,
                                      "/r/.part"};
  const std::vector<fs::path> candidates = {"/r/a.txt",
                                            "/R/A.txt",
                                            "/r/a.txt.part",
                                            "/r/a.txt.part.meta0",
                                            "/r/a",
                                            "/r/b.txt",
                                            "/r/b.txt.part",
                                            "/r/b.txt.part.meta1",
                                            "/r/b.txt.part.part",
                                            "/r/c.txt",
                                            "/r/c.txt.part",
                                            "/r/c",
                                            "/r/d",
                                            "/r/d.part",
                                            "/r/sub/e.bin",
                                            "/r/sub//e.bin",
                                            "/r/sub/e.bin.part",
                                            "/r/f.txt.part",
                                            "/r/g.txt",
                                            "/r/g.txt.part.meta",
                                            "/r/\xce\xbf\xce\xb4\xce\xbf\xcf\x83",  // οδοσ
                                            "/r/\xce\xbf\xce\xb4\xce\xbf\xcf\x82",  // οδος
                                            "/r/\xce\xbf\xce\xb4\xce\xbf\xcf\x83.part",
                                            "/r/" + long_name,
                                            "/r/" + long_name + ".part",
                                            "/r/" + std::string(249, 'L'),
                                            "/r/",
                                            "/r/.part.part",
                                            "/r/.part.meta0",
                                            "/r/h.txt",
                                            "/r/other/a.txt",
                                            "/elsewhere/a.txt"};
  std::set<std::string> held_keys;
  for (const auto& path : held) {
    for (auto& key : engine::storage::receive_path_keys(path)) held_keys.insert(std::move(key));
  }
  auto lease = ReceivePathLease::reserve(held);
  const auto active = active_receive_paths_snapshot();
  for (const auto& candidate : candidates) {
    bool any = false;
    for (const auto& key : engine::storage::receive_path_keys(candidate)) {
      EXPECT_EQ(active.contains(key), held_keys.contains(key)) << key;
      any = any || held_keys.contains(key);
    }
    EXPECT_EQ(receive_path_is_reserved(candidate, active), any) << candidate;
  }
  EXPECT_TRUE(receive_path_is_reserved("/r/b.txt", active));
  EXPECT_FALSE(receive_path_is_reserved("/r/h.txt", active));
}

// Single keys (an allocation's folders) are found by themselves and as any of a candidate's four
// keys, whatever ending they have.
TEST(ReservedKeys, SingleKeysAreHeldAsTheyAre) {
  engine::storage::ReservedKeys reserved;
  const std::vector<std::string> singles = {"/r/docs", "/r/x.part", "/r/y.part.meta1",
                                            "/r/z.part.meta0.part"};
  for (const auto& key : singles) reserved.insert(key);
  const struct {
    fs::path candidate;
    bool reserved;
  } cases[] = {
      {"/r/docs", true}, {"/r/Docs", true},    {"/r/docs.part", false},
      {"/r/x", true},    {"/r/x.part", true},  {"/r/x.part.meta0", false},
      {"/r/y", true},    {"/r/y.part", false}, {"/r/z.part.meta0", true},
      {"/r/z", false},   {"/r/other", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(receive_path_is_reserved(c.candidate, reserved), c.reserved) << c.candidate;
  }
  for (const auto& key : singles) EXPECT_TRUE(reserved.contains(key)) << key;
  EXPECT_FALSE(reserved.contains("/r/x.part.meta0"));
  EXPECT_FALSE(reserved.contains("/r/y.part"));
}

// A lease holds the keys that the whole paths have, the path as given and its partial paths as
// they are made, a doubled separator or a broken name included.
TEST(ReceivePathLease, KeysAreThoseOfTheWholePaths) {
  const struct {
    fs::path path;
    std::vector<std::string> expected;
  } cases[] = {
      {"/r/Sub/Caf\xc3\xa9.TXT",
       {"/r/Sub/Caf\xc3\xa9.TXT", "/r/Sub/Caf\xc3\xa9.TXT.part",
        "/r/Sub/Caf\xc3\xa9.TXT.part.meta0", "/r/Sub/Caf\xc3\xa9.TXT.part.meta1"}},
      {"/r//doubled",
       {"/r//doubled", "/r/doubled.part", "/r/doubled.part.meta0", "/r/doubled.part.meta1"}},
      {"/r/bro\xe2\x82",
       {"/r/bro\xe2\x82", "/r/bro\xef\xbf\xbd\xef\xbf\xbd.part",
        "/r/bro\xef\xbf\xbd\xef\xbf\xbd.part.meta0", "/r/bro\xef\xbf\xbd\xef\xbf\xbd.part.meta1"}},
  };
  for (const auto& c : cases) {
    auto lease = ReceivePathLease::reserve({c.path});
    std::vector<std::string> expected;
    for (const auto& path : c.expected) expected.push_back(destination_path_key(path));
    EXPECT_EQ(lease.keys(), expected) << c.path;
  }
}

// A lease keeps two keys per path and gives the ".meta" keys as the ".part" key with the ending
// added: for names whose lower-casing depends on what follows (a final sigma), that start with a
// letter that lower-cases to two, end in a combining mark, or are long enough to get a hashed
// partial name, the four keys are still those of the four whole paths, and each whole path is
// found reserved.
TEST(ReceivePathLease, KeysOfThePartialPathsAreThoseOfTheirWholePaths) {
  const std::string long_name(250, 'N');
  const fs::path cases[] = {
      "/r/\xce\x9f\xce\x94\xce\x9f\xce\xa3",      // ΟΔΟΣ
      "/r/\xce\x9f\xce\x94\xce\x9f\xce\xa3.TXT",  // ΟΔΟΣ.TXT
      "/r/\xc4\xb0stanbul",                       // İstanbul
      "/r/Cafe\xcc\x81",                          // a combining acute accent at the end
      "/r/" + long_name,
  };
  for (const auto& path : cases) {
    const auto partial = engine::storage::partial_file_paths(path);
    std::vector<std::string> expected;
    for (const fs::path& whole : {path, partial.partial, partial.meta0, partial.meta1}) {
      expected.push_back(destination_path_key(whole));
    }
    auto lease = ReceivePathLease::reserve({path});
    EXPECT_EQ(lease.keys(), expected) << path;
    auto active = active_receive_paths_snapshot();
    for (const fs::path& whole : {path, partial.partial, partial.meta0, partial.meta1}) {
      EXPECT_TRUE(receive_path_is_reserved(whole, active)) << whole;
    }
  }
}

// An item that moves to another name during its batch takes the new name into the batch's lease,
// which releases it with the others.
TEST(ReceivePathLease, TakesAMovedItemsNameAlong) {
  {
    auto lease = ReceivePathLease::reserve({"/r/moving.bin"});
    lease.add("/r/moving(1).bin");
    ASSERT_EQ(lease.keys().size(), 8u);
    auto active = active_receive_paths_snapshot();
    EXPECT_TRUE(receive_path_is_reserved("/r/moving.bin", active));
    EXPECT_TRUE(receive_path_is_reserved("/r/moving(1).bin", active));
    EXPECT_TRUE(receive_path_is_reserved("/r/moving(1).bin.part.meta0", active));
  }
  auto after = active_receive_paths_snapshot();
  EXPECT_FALSE(receive_path_is_reserved("/r/moving.bin", after));
  EXPECT_FALSE(receive_path_is_reserved("/r/moving(1).bin", after));
}

TEST(ReceiveAllocationLock, AdmitsOneHolderAtATime) {
  std::atomic<int> inside{0};
  std::atomic<int> most{0};
  auto worker = [&]() -> asio::awaitable<void> {
    for (int i = 0; i < 20; ++i) {
      auto guard = co_await lock_receive_allocation();
      EXPECT_TRUE(guard);
      int now = ++inside;
      most = std::max(most.load(), now);
      co_await rt::run_blocking(
          [] { std::this_thread::sleep_for(std::chrono::microseconds(200)); });
      --inside;
    }
  };
  storage_test::run_here([&]() -> asio::awaitable<void> {
    auto ex = co_await asio::this_coro::executor;
    std::vector<std::future<void>> done;
    for (int i = 0; i < 4; ++i) done.push_back(asio::co_spawn(ex, worker(), asio::use_future));
    for (auto& f : done) {
      co_await rt::run_blocking([&f] { f.wait(); });
    }
  }());
  EXPECT_EQ(most.load(), 1);
  EXPECT_EQ(inside.load(), 0);
}

}  // namespace
