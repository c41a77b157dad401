// A folder below the receive root swapped for a symbolic link to an outside folder while a batch
// is being received must not redirect any write outside the root.
#include <gtest/gtest.h>

#include "engine/storage/allocation.h"
#include "engine/storage/receive_partial.h"
#include "fs/safe_fs.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
namespace blocking = engine::storage::blocking;
using engine::ItemKind;
using engine::storage::ReceivePartial;
using storage_test::ScopedHome;
using storage_test::TempDir;

using storage_test::MiB;

class LinkRace : public ::testing::Test {
 protected:
  LinkRace() : home_(dir_.path() / "home") {
    fs::create_directories(dir_ / "recv");
    auto allocation =
        blocking::allocate_destination_paths(dir_ / "recv", {"album/photo.raw"}, {ItemKind::File},
                                             {content_.size()}, {util::sha256(content_)}, false);
    EXPECT_TRUE(allocation) << allocation.error().chain();
    root_ = allocation->receive_root;
    destination_ = allocation->final_paths.at(0);
  }

  // The attacker's move: the real folder goes away (kept inside the root) and a link to the
  // outside folder takes its name.
  void swap_folder_for_link() {
    fs::path folder = root_ / "album";
    if (fs::exists(folder)) fs::rename(folder, root_ / "album-moved");
    fs::create_directory_symlink(outside_.path(), folder);
  }

  std::string link_error() const {
    return "destination path contains a symbolic link or junction: " + (root_ / "album").string();
  }

  bool outside_untouched() const { return fs::is_empty(outside_.path()); }

  util::Result<void> write(ReceivePartial& p, uint64_t end) {
    while (p.written() < end) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(256 * 1024, end - p.written()));
      KZ_TRY_VOID(p.write_blocking(std::span<const uint8_t>(
          reinterpret_cast<const uint8_t*>(content_.data()) + p.written(), n)));
    }
    return {};
  }

  TempDir dir_;
  TempDir outside_;
  ScopedHome home_;
  std::string content_ = std::string(3 * MiB / 2, 'z');
  fs::path root_;
  fs::path destination_;
};

TEST_F(LinkRace, SwapBeforeTheFirstWrite) {
  ASSERT_EQ(destination_, root_ / "album" / "photo.raw");
  swap_folder_for_link();
  auto p = ReceivePartial::prepare_blocking(root_, destination_, content_.size(),
                                            util::sha256(content_), true);
  ASSERT_FALSE(p);
  EXPECT_EQ(p.error().chain(), link_error());
  EXPECT_TRUE(outside_untouched());
}

TEST_F(LinkRace, SwapDuringTheBody) {
  auto p = ReceivePartial::prepare_blocking(root_, destination_, content_.size(),
                                            util::sha256(content_), true);
  ASSERT_TRUE(p) << p.error().chain();
  ASSERT_TRUE(write(*p, MiB));
  swap_folder_for_link();
  // The next checkpoint (at the end of the body) resolves the folder again and refuses the link.
  auto rest = write(*p, content_.size());
  ASSERT_FALSE(rest);
  EXPECT_EQ(rest.error().chain(), link_error());
  EXPECT_TRUE(outside_untouched());
  // The bytes already written stayed in the real folder, wherever it was moved.
  EXPECT_TRUE(fs::exists(root_ / "album-moved" / "photo.raw.part"));
}

TEST_F(LinkRace, SwapBeforeTheCommit) {
  auto p = ReceivePartial::prepare_blocking(root_, destination_, content_.size(),
                                            util::sha256(content_), true);
  ASSERT_TRUE(p);
  ASSERT_TRUE(write(*p, content_.size()));
  swap_folder_for_link();
  // The body's last write already recorded the whole item, so the commit is what meets the link.
  auto outcome = p->finish_blocking();
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().chain(),
            "commit verified file " + destination_.string() + ": " + link_error());
  EXPECT_TRUE(outside_untouched());
  EXPECT_FALSE(fs::exists(root_ / "album-moved" / "photo.raw"));
}

TEST_F(LinkRace, NoOperationFollowsTheSwappedFolder) {
  fs::create_directories(root_ / "album");
  swap_folder_for_link();
  const fs::path inside = root_ / "album" / "x";
  EXPECT_EQ(blocking::create_new_file_without_following_links(root_, inside).error().chain(),
            link_error());
  EXPECT_EQ(blocking::open_partial_file_without_following_links(root_, inside).error().chain(),
            link_error());
  EXPECT_EQ(blocking::create_destination_directories_safely(root_, inside).error().chain(),
            link_error());
  EXPECT_EQ(blocking::remove_destination_file_safely(root_, inside).error().chain(), link_error());
  EXPECT_EQ(blocking::commit_file_without_overwriting(root_, inside, root_ / "album" / "y")
                .error()
                .chain(),
            link_error());
  EXPECT_FALSE(blocking::destination_file_matches(root_, inside, util::sha256(""), 0));
  EXPECT_TRUE(outside_untouched());
}

}  // namespace
