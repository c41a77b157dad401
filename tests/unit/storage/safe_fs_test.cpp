/*
 * Runs the receive-storage file operations on real temporary trees of symlinks, FIFOs, folders and
 * plain files, and compares refusals by exact text or errno. The path-based operations take a
 * receive root and a destination path, while DestinationFolder is bound to one folder and acts on
 * entries of it. Several tests plant a link to a place outside the tree or to a missing name and
 * look there afterwards, since an error result alone would not show that nothing was touched.
 * Steps of one test share a tree, so later checks build on files that earlier ones left behind.
 */
#include "fs/safe_fs.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support.h"
#include "util/runtime.h"

namespace {

namespace fs = std::filesystem;
namespace blocking = engine::storage::blocking;
using engine::storage::has_os_error;
using storage_test::read_file;
using storage_test::TempDir;
using storage_test::write_file;

// Folds a result into one string, "ok" or the error's chain(), so that a single EXPECT_EQ covers
// both outcomes. chain() joins the outer text and its cause, as in "receive commit must stay in
// the same directory: Invalid argument", while message() gives the outer text alone.
std::string error_of(const util::Result<void>& result) {
  return result ? std::string("ok") : result.error().chain();
}

TEST(AncestorCheck, RefusesLinksAndNonFoldersOnTheWay) {
  TempDir dir;
  TempDir outside;
  const fs::path root = dir / "root";
  fs::create_directories(root / "real");
  fs::create_directory_symlink(root / "real", root / "inner-link");
  fs::create_directory_symlink(outside.path(), root / "outer-link");
  write_file(root / "plain", "x");
  fs::create_directory_symlink(root, dir / "root-link");

  // The root varies per case because one row passes a link as the root itself.
  struct Case {
    fs::path root;
    fs::path path;
    std::string error;
  };
  // Missing folders on the way are accepted; what exists is judged. inner-link is refused although
  // it leads back inside the root, so being a link is enough, wherever it ends. The row with root
  // + "x" names a sibling whose text begins like the root's: for /t/root, the path /t/rootx/file
  // would pass a comparison by characters, so whole components must be compared. A bare "file" has
  // an empty parent_path(), which is a separate error.
  const Case cases[] = {
      {root, root / "real" / "file", "ok"},
      {root, root / "missing" / "deeper" / "file", "ok"},
      {root, root / "inner-link" / "b" / "file",
       "destination path contains a symbolic link or junction: " + (root / "inner-link").string()},
      {root, root / "outer-link" / "file",
       "destination path contains a symbolic link or junction: " + (root / "outer-link").string()},
      {root, root / "plain" / "b" / "file",
       "destination parent is not a directory: " + (root / "plain").string()},
      {dir / "root-link", dir / "root-link" / "file",
       "receive root is a symbolic link, junction, or non-directory: " +
           (dir / "root-link").string()},
      {root, dir / "elsewhere" / "file", "destination path escaped its receive directory"},
      {root, fs::path(root.string() + "x") / "file",
       "destination path escaped its receive directory"},
      {root, root / ".." / "file", "unsafe destination path component"},
      {root, "file", "destination path has no parent"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of(blocking::ensure_safe_destination_ancestors(c.root, c.path)), c.error)
        << c.path;
  }
  // A missing root is an error, unlike a missing folder below it. The errno is checked apart from
  // message(), which keeps the system's wording of the error out of the comparison.
  auto missing_root = blocking::ensure_safe_destination_ancestors(dir / "nope", dir / "nope" / "f");
  ASSERT_FALSE(missing_root);
  EXPECT_EQ(missing_root.error().message(), "inspect receive root " + (dir / "nope").string());
  EXPECT_TRUE(has_os_error(missing_root.error(), std::errc::no_such_file_or_directory));
}

TEST(DirectoryCreation, CreatesOnlyRealFoldersBelowTheRoot) {
  TempDir dir;
  TempDir outside;
  fs::create_directories(dir / "x");
  // x exists while y and z do not, so one call has to pass through a present folder and then
  // create two levels.
  EXPECT_EQ(error_of(blocking::create_destination_directories_safely(dir.path(), dir / "x/y/z")),
            "ok");
  EXPECT_TRUE(fs::is_directory(dir / "x/y/z"));
  // With the root as its own target there is no component left to create, which counts as success.
  EXPECT_EQ(error_of(blocking::create_destination_directories_safely(dir.path(), dir.path())),
            "ok");

  // Following the link would create "new" inside outside, so finding that folder still empty shows
  // that the refusal came before anything was made.
  fs::create_directory_symlink(outside.path(), dir / "link");
  EXPECT_EQ(error_of(blocking::create_destination_directories_safely(dir.path(), dir / "link/new")),
            "destination path contains a symbolic link or junction: " + (dir / "link").string());
  EXPECT_TRUE(fs::is_empty(outside.path()));
  write_file(dir / "file", "x");
  EXPECT_EQ(error_of(blocking::create_destination_directories_safely(dir.path(), dir / "file/new")),
            "destination parent is not a directory: " + (dir / "file").string());
  EXPECT_EQ(error_of(blocking::create_destination_directories_safely(dir.path(), outside / "a")),
            "destination directory escaped its receive root");
  // This path would normalise to b, directly below the root, and is refused all the same: a ".."
  // component is rejected, not resolved.
  EXPECT_EQ(error_of(blocking::create_destination_directories_safely(dir.path(), dir / "a/../b")),
            "unsafe destination directory component");
}

TEST(NoFollowOpen, RefusesLinksAndNonFiles) {
  TempDir dir;
  write_file(dir / "target", "secret");
  fs::create_symlink(dir / "target", dir / "link");
  fs::create_directory(dir / "folder");
  // Mode 0600 lets the owner open the FIFO, so its refusal below is due to its type and not to
  // missing permission.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);

  // The link leads to an ordinary file under the same root, so an open that followed it would
  // succeed. ELOOP is the error that a no-follow open reports for a link in the last position.
  auto via_link = blocking::open_existing_file_without_following_links(dir.path(), dir / "link");
  ASSERT_FALSE(via_link);
  EXPECT_TRUE(has_os_error(via_link.error(), std::errc::too_many_symbolic_link_levels));
  // A FIFO must be refused at once, not block the open.
  auto pipe = blocking::open_existing_file_without_following_links(dir.path(), dir / "pipe");
  ASSERT_FALSE(pipe);
  EXPECT_EQ(pipe.error().chain(),
            "refusing to open a symbolic link, junction, or non-file: " + (dir / "pipe").string());
  // Creation is exclusive: an existing file gives EEXIST and is not opened or emptied.
  auto created = blocking::create_new_file_without_following_links(dir.path(), dir / "target");
  ASSERT_FALSE(created);
  EXPECT_TRUE(has_os_error(created.error(), std::errc::file_exists));
  // A dangling link also counts as an existing entry. A create that followed it would bring
  // "nowhere" into being, which the last check of this group rules out.
  fs::create_symlink(dir / "nowhere", dir / "dangling");
  auto through_dangling =
      blocking::create_new_file_without_following_links(dir.path(), dir / "dangling");
  ASSERT_FALSE(through_dangling);
  EXPECT_TRUE(has_os_error(through_dangling.error(), std::errc::file_exists));
  EXPECT_FALSE(fs::exists(dir / "nowhere"));

  // The counterpart to the refusals: a free name yields a writable file, whose content is read
  // back through its path after the close.
  auto fresh = blocking::create_new_file_without_following_links(dir.path(), dir / "new");
  ASSERT_TRUE(fresh) << fresh.error().chain();
  const std::string bytes = "hello";
  ASSERT_TRUE(fresh->write_all(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
  fresh->close();
  EXPECT_EQ(read_file(dir / "new"), "hello");
}

TEST(PartialOpen, LocksAgainstASecondHolder) {
  TempDir dir;
  write_file(dir / "a.part", "abc");
  // first must stay alive while second is tried, because the lock is tied to the open file. Both
  // opens come from the same process, so a lock owned by the process as a whole, such as a classic
  // fcntl record lock, would let the second one through.
  auto first = blocking::open_partial_file_without_following_links(dir.path(), dir / "a.part");
  ASSERT_TRUE(first) << first.error().chain();
  auto second = blocking::open_partial_file_without_following_links(dir.path(), dir / "a.part");
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().message(), "receive partial is already in use");
  // Closing gives the lock up, so the third open succeeds and still finds the 3 bytes of "abc".
  first->close();
  auto third = blocking::open_partial_file_without_following_links(dir.path(), dir / "a.part");
  ASSERT_TRUE(third) << third.error().chain();
  EXPECT_EQ(*third->length(), 3u);  // opening never truncates

  // A partial that is not there yet is created by the same call, so callers need no separate path
  // for a first start and a resume.
  auto created = blocking::open_partial_file_without_following_links(dir.path(), dir / "b.part");
  ASSERT_TRUE(created);
  EXPECT_TRUE(fs::is_regular_file(dir / "b.part"));

  fs::create_directory(dir / "folder.part");
  ASSERT_EQ(::mkfifo((dir / "pipe.part").c_str(), 0600), 0);
  fs::create_symlink(dir / "a.part", dir / "link.part");
  // link.part leads to a.part, which third still holds locked. The expected text is nevertheless
  // the one for an unsafe entry and not "already in use", so the kind of entry decides before the
  // lock does.
  for (const char* name : {"folder.part", "pipe.part", "link.part"}) {
    auto refused = blocking::open_partial_file_without_following_links(dir.path(), dir / name);
    ASSERT_FALSE(refused) << name;
    EXPECT_EQ(refused.error().chain(),
              "refusing unsafe resumable partial: " + (dir / name).string());
  }
}

TEST(PartialOpen, SecondProcessIsRefused) {
  TempDir dir;
  // held has to outlive the child, which makes its own open of the path instead of using the
  // inherited object.
  auto held = blocking::open_partial_file_without_following_links(dir.path(), dir / "x.part");
  ASSERT_TRUE(held);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // A failed gtest check in the child would not reach the parent, so the verdict travels as the
  // exit code: 0 for refused with the expected message, 1 for anything else. _exit skips
  // destructors and exit handlers, which keeps the child from running the parent's cleanup or the
  // remaining tests.
  if (child == 0) {
    auto other = blocking::open_partial_file_without_following_links(dir.path(), dir / "x.part");
    bool refused = !other && other.error().message() == "receive partial is already in use";
    ::_exit(refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // WIFEXITED comes first because WEXITSTATUS has a meaning only for a normal exit; a child killed
  // by a signal fails here.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(Removal, RemovesOnlyRegularFiles) {
  TempDir dir;
  write_file(dir / "target", "keep");
  fs::create_symlink(dir / "target", dir / "link");
  fs::create_directory(dir / "folder");
  write_file(dir / "file", "x");

  // Removing what is not there succeeds, also when the parent folders are missing, so a removal
  // can be repeated.
  EXPECT_EQ(error_of(blocking::remove_destination_file_safely(dir.path(), dir / "missing")), "ok");
  EXPECT_EQ(error_of(blocking::remove_destination_file_safely(dir.path(), dir / "no/such/file")),
            "ok");
  EXPECT_EQ(error_of(blocking::remove_destination_file_safely(dir.path(), dir / "file")), "ok");
  EXPECT_FALSE(fs::exists(dir / "file"));
  for (const char* name : {"link", "folder"}) {
    EXPECT_EQ(
        error_of(blocking::remove_destination_file_safely(dir.path(), dir / name)),
        "refusing to remove a link or non-file from receive storage: " + (dir / name).string());
  }
  // The refusal must leave both ends alone: the link itself and the file it leads to.
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(read_file(dir / "target"), "keep");
}

TEST(Queries, NeverFollowTheLastLink) {
  TempDir dir;
  write_file(dir / "data", "content");
  fs::create_symlink(dir / "data", dir / "data-link");
  fs::create_symlink(dir / "nowhere", dir / "dangling");
  fs::create_directory(dir / "folder");
  fs::create_directory_symlink(dir / "folder", dir / "folder-link");
  const auto digest = util::sha256("content");

  // std::filesystem::exists would follow the dangling link and say false; the query is about the
  // entry itself, so the answer is true. A missing parent gives a plain false and not an error.
  EXPECT_EQ(*blocking::destination_entry_exists(dir.path(), dir / "dangling"), true);
  EXPECT_EQ(*blocking::destination_entry_exists(dir.path(), dir / "missing"), false);
  EXPECT_EQ(*blocking::destination_entry_exists(dir.path(), dir / "missing/below"), false);
  EXPECT_TRUE(blocking::destination_is_directory(dir.path(), dir / "folder"));
  EXPECT_FALSE(blocking::destination_is_directory(dir.path(), dir / "folder-link"));
  EXPECT_FALSE(blocking::destination_is_directory(dir.path(), dir / "data"));

  // "content" has 7 bytes, and digest and size must both agree. The rows after the first break one
  // condition each: reached through a link, wrong size with the right digest, wrong digest with
  // the right size, and a folder in place of a file.
  EXPECT_TRUE(blocking::destination_file_matches(dir.path(), dir / "data", digest, 7));
  EXPECT_FALSE(blocking::destination_file_matches(dir.path(), dir / "data-link", digest, 7));
  EXPECT_FALSE(blocking::destination_file_matches(dir.path(), dir / "data", digest, 8));
  EXPECT_FALSE(
      blocking::destination_file_matches(dir.path(), dir / "data", util::sha256("other"), 7));
  EXPECT_FALSE(blocking::destination_file_matches(dir.path(), dir / "folder", digest, 7));
}

TEST(Commit, NeverOverwrites) {
  TempDir dir;
  fs::create_directory(dir / "sub");
  write_file(dir / "a.part", "new");
  write_file(dir / "a", "old");

  // A plain rename would replace "a" without notice. Both files are read afterwards, because a
  // refused commit must also leave the partial in place for another attempt.
  auto onto_existing =
      blocking::commit_file_without_overwriting(dir.path(), dir / "a.part", dir / "a");
  ASSERT_FALSE(onto_existing);
  EXPECT_TRUE(has_os_error(onto_existing.error(), std::errc::file_exists));
  EXPECT_EQ(read_file(dir / "a"), "old");
  EXPECT_EQ(read_file(dir / "a.part"), "new");

  // The target name is taken by a dangling link, which blocks the commit just as a file does.
  fs::create_symlink(dir / "nowhere", dir / "b");
  auto onto_link = blocking::commit_file_without_overwriting(dir.path(), dir / "a.part", dir / "b");
  ASSERT_FALSE(onto_link);
  EXPECT_TRUE(has_os_error(onto_link.error(), std::errc::file_exists));
  EXPECT_FALSE(fs::exists(dir / "nowhere"));

  // sub exists and has no entry "a", so nothing but the same-directory rule can refuse this
  // commit.
  auto elsewhere =
      blocking::commit_file_without_overwriting(dir.path(), dir / "a.part", dir / "sub" / "a");
  ASSERT_FALSE(elsewhere);
  EXPECT_EQ(elsewhere.error().message(), "receive commit must stay in the same directory");
  EXPECT_TRUE(has_os_error(elsewhere.error(), std::errc::invalid_argument));

  // The source is checked too: committing link.part would move a link, not received data, to the
  // final name.
  fs::create_symlink(dir / "a.part", dir / "link.part");
  auto from_link =
      blocking::commit_file_without_overwriting(dir.path(), dir / "link.part", dir / "c");
  ASSERT_FALSE(from_link);
  EXPECT_EQ(from_link.error().chain(),
            "refusing unsafe resumable file commit: " + (dir / "link.part").string());

  // After four refusals a.part still holds "new". The successful commit moves it, so the old name
  // is gone.
  EXPECT_EQ(
      error_of(blocking::commit_file_without_overwriting(dir.path(), dir / "a.part", dir / "c")),
      "ok");
  EXPECT_EQ(read_file(dir / "c"), "new");
  EXPECT_FALSE(fs::exists(dir / "a.part"));

  // Uses the lower-level rename directly; "c" is taken because the commit above put it there.
  write_file(dir / "d", "d");
  auto taken = engine::storage::receive_commit::rename_without_overwriting(dir / "d", dir / "c");
  ASSERT_FALSE(taken);
  EXPECT_TRUE(has_os_error(taken.error(), std::errc::file_exists));
  EXPECT_EQ(engine::storage::receive_commit::rename_without_overwriting(dir / "d", dir / "sub/d")
                .error()
                .message(),
            "receive commit must stay in the same directory");
}

TEST(HeldFolder, ActsOnlyOnEntriesOfItsOwnFolderAndNeverFollowsTheirLinks) {
  TempDir dir;
  TempDir outside;
  fs::create_directories(dir / "album");
  fs::create_directories(dir / "other");
  write_file(dir / "album" / "kept", "kept");
  // outside/target does not exist, so an operation that followed this link could leave a new file
  // in outside, where the emptiness check below would find it.
  fs::create_symlink(outside / "target", dir / "album" / "link");
  // of() takes the path of an entry and binds to its parent, here album; the entry x itself need
  // not exist.
  auto folder = blocking::DestinationFolder::of(dir.path(), dir / "album" / "x");
  ASSERT_TRUE(folder) << folder.error().chain();

  // Paths of another folder, or names that would leave this one, are refused.
  const std::string different = "receive commit must stay in the same directory: Invalid argument";
  EXPECT_EQ(folder->create_new(dir / "other" / "x").error().chain(), different);
  EXPECT_EQ(folder->entry_type(dir / "x").error().chain(), different);
  EXPECT_EQ(folder->remove_file(dir / "other" / "x").error().chain(), different);
  EXPECT_EQ(folder->commit(dir / "album" / "kept", dir / "other" / "kept").error().chain(),
            different);

  // The last component is never followed.
  EXPECT_EQ(*folder->entry_type(dir / "album" / "link"), engine::storage::EntryType::SymbolicLink);
  EXPECT_FALSE(folder->create_new(dir / "album" / "link"));
  EXPECT_FALSE(folder->open_partial(dir / "album" / "link"));
  EXPECT_FALSE(folder->remove_file(dir / "album" / "link"));
  EXPECT_TRUE(fs::is_empty(outside.path()));

  // Created, committed without replacing, removed: all in the one folder.
  ASSERT_TRUE(folder->create_new(dir / "album" / "new.part"));
  auto onto_kept = folder->commit(dir / "album" / "new.part", dir / "album" / "kept");
  ASSERT_FALSE(onto_kept);
  EXPECT_TRUE(has_os_error(onto_kept.error(), std::errc::file_exists));
  EXPECT_EQ(read_file(dir / "album" / "kept"), "kept");
  EXPECT_EQ(error_of(folder->commit(dir / "album" / "new.part", dir / "album" / "new")), "ok");
  EXPECT_EQ(error_of(folder->remove_file(dir / "album" / "new")), "ok");
  EXPECT_FALSE(fs::exists(dir / "album" / "new"));

  // A folder that does not exist holds nothing, and nothing can be made in it.
  auto missing = blocking::DestinationFolder::of(dir.path(), dir / "gone" / "x");
  // Binding to a missing folder succeeds, and the absence shows later: queries say false, removal
  // is "ok", and creation fails with ENOENT because the folder is not made on the way.
  ASSERT_TRUE(missing) << missing.error().chain();
  EXPECT_EQ(*missing->entry_exists(dir / "gone" / "x"), false);
  EXPECT_EQ(error_of(missing->remove_file(dir / "gone" / "x")), "ok");
  auto created = missing->create_new(dir / "gone" / "x");
  ASSERT_FALSE(created);
  EXPECT_TRUE(has_os_error(created.error(), std::errc::no_such_file_or_directory));
}

TEST(NearestExistingDirectory, WalksUpToAnExistingFolder) {
  TempDir dir;
  EXPECT_EQ(engine::storage::nearest_existing_directory("/no/such/a/b"), fs::path("/"));
  EXPECT_EQ(engine::storage::nearest_existing_directory(dir / "x/y"), dir.path());
  // The working directory belongs to the whole process, so it is saved and put back for later
  // tests. The checks in between are EXPECT and not ASSERT, since an ASSERT would return before
  // the restore. A relative path that runs out of components ends at ".", as does an empty one.
  fs::path cwd = fs::current_path();
  fs::current_path(dir.path());
  EXPECT_EQ(engine::storage::nearest_existing_directory("x/y"), fs::path("."));
  EXPECT_EQ(engine::storage::nearest_existing_directory(""), fs::path("."));
  fs::current_path(cwd);
}

TEST(AwaitedForms, RunOnTheBlockingPool) {
  TempDir dir;
  // The coroutine reads dir through the captures of a temporary closure, which lives until the end
  // of this statement; run_here hands back the finished result within it. The query asks for the
  // folder that the first step made, so true confirms both awaited calls.
  auto result = storage_test::run_here([&]() -> asio::awaitable<util::Result<bool>> {
    KZ_CO_TRY_VOID(
        co_await engine::storage::create_destination_directories_safely(dir.path(), dir / "a/b"));
    co_return co_await engine::storage::destination_entry_exists(dir.path(), dir / "a/b");
  }());
  ASSERT_TRUE(result) << result.error().chain();
  EXPECT_TRUE(*result);
}

}  // namespace
