#include "engine/storage/allocation.h"

#include <sys/stat.h>

#include <algorithm>
#include <bitset>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/numbered_name.h"
#include "engine/storage/collision.h"
#include "engine/storage/name_mapping.h"
#include "engine/storage/names.h"
#include "engine/storage/receive_partial.h"
#include "engine/storage/space.h"
#include "fs/fs_traits.h"
#include "fs/safe_fs.h"
#include "util/runtime.h"
#include "util/utf8.h"

namespace engine::storage {

namespace fs = std::filesystem;

namespace {

enum Area { kReceiveArea = 0, kMessageArea = 1 };

struct Roots {
  fs::path receive;
  fs::path message;
};

// The message folder, created when missing and resolved.
util::Result<fs::path> prepare_message_root() {
  fs::path base = message_payload_base_directory();
  fs::path messages = message_payload_directory();
  KZ_TRY_VOID(create_message_payload_base_directory());
  std::error_code ec;
  fs::path resolved_base = fs::canonical(base, ec);
  if (ec) {
    return util::fail(
        util::Error::from_os(ec).context("resolve message storage base " + display_path(base)));
  }
  fs::path relative = messages.lexically_relative(base);
  if (relative.empty() || *relative.begin() == "..") {
    return util::fail("message directory is outside its configured storage base");
  }
  fs::path message = resolved_base / relative;
  auto created = blocking::create_destination_directories_safely(resolved_base, message);
  if (!created) {
    return util::fail(std::move(created.error())
                          .context("create message storage folder " + display_path(message)));
  }
  return message;
}

// The message folder is prepared only for a batch with text or image items: files and folders
// need nothing but the receive folder, so a message folder that cannot be made does not stop them.
util::Result<Roots> resolve_roots(const fs::path& receive_directory, bool with_messages) {
  std::error_code ec;
  fs::path receive = fs::canonical(receive_directory, ec);
  if (ec) {
    return util::fail(util::Error::from_os(ec)
                          .with_kind(util::ErrorKind::FolderUnavailable)
                          .context("resolve receive directory " + display_path(receive_directory)));
  }
  if (!with_messages) return Roots{std::move(receive), {}};
  KZ_TRY(fs::path message, prepare_message_root());
  return Roots{std::move(receive), std::move(message)};
}

std::vector<std::string> split_as_sent(const std::string& path) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t end = path.find('/', start);
    out.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

// The candidate for `name` inside `parent`; when no form of the name fits, the error names the
// path.
util::Result<std::string> candidate_name(const fs::path& parent, const std::string& name,
                                         uint64_t counter, const PathLimits& limits) {
  auto candidate =
      unique_destination_component(name, counter, limits.name_budget, limits.path_budget);
  if (!candidate) {
    return util::fail(
        std::move(candidate.error()).context("cannot store " + display_path(parent / name)));
  }
  return candidate;
}

// What a candidate name leads to when it is not simply free.
struct CandidateState {
  fs::path path;
  DestinationKeys keys;
  bool reserved = false;
  bool exists = false;
};

// The candidate's keys are made once: they decide whether it is reserved, and are reserved in
// turn when it is taken.
CandidateState keyed_candidate(const fs::path& parent, const std::string& name,
                               const ReservedKeys& reserved) {
  CandidateState state;
  state.path = parent / name;
  state.keys = destination_keys(state.path);
  state.reserved = receive_keys_are_reserved(state.keys, reserved);
  return state;
}

util::Result<CandidateState> inspect_candidate(const fs::path& root, const fs::path& parent,
                                               const std::string& name,
                                               const ReservedKeys& reserved) {
  CandidateState state = keyed_candidate(parent, name, reserved);
  KZ_TRY(state.exists, blocking::destination_entry_exists(root, state.path));
  return state;
}

// An existing file that no receive of this process holds may still have beside it the checkpoints
// of its own commit, left by a receiver that ended before removing them: nothing else would ever
// remove them.
void clear_committed_checkpoints(const fs::path& root, const CandidateState& state) {
  if (state.exists && !state.reserved) {
    ReceivePartial::clear_committed_checkpoints_blocking(root, state.path);
  }
}

// A free name whose partial names hold another item's files is taken as well: its preparation
// would refuse them, and they stay for the resume of the item they belong to.
util::Result<PartialOnDisk> inspect_partial(const fs::path& root, const fs::path& path,
                                            const ItemData& item) {
  return ReceivePartial::inspect_blocking(root, path, item.size, item.sha256);
}

// The characters of the batch's names other than ASCII letters, digits and ". _ -", each once.
std::u32string unusual_characters(const std::vector<std::string>& paths) {
  std::bitset<128> ascii;
  std::unordered_set<char32_t> wide;
  for (const std::string& path : paths) {
    for (size_t pos = 0; pos < path.size();) {
      const auto c = static_cast<unsigned char>(path[pos]);
      if (c < 0x80) {
        if (!std::isalnum(c) && c != '.' && c != '_' && c != '-' && c != '/') ascii.set(c);
        ++pos;
        continue;
      }
      auto [code, len] = utf8::decode_at(path, pos);
      wide.insert(code);
      pos += len;
    }
  }
  std::u32string out;
  for (char32_t c = 0; c < 128; ++c)
    if (ascii.test(c)) out += c;
  out.append(wide.begin(), wide.end());
  return out;
}

class Allocator {
 public:
  Allocator(Roots roots, bool reuse)
      : roots_(std::move(roots)), reuse_(reuse), final_keys_(std::make_shared<ReceiveKeySet>()) {
    traits_[kReceiveArea] = traits_of(roots_.receive);
    traits_[kMessageArea] = traits_of(roots_.message);
    reserved_ = active_receive_paths_snapshot();
    used_top_keys_[kReceiveArea] = {destination_component_key(".raroruvud-partials"),
                                    destination_component_key("RarorUvud Messages")};
  }

  util::Result<void> add(const std::string& path, ItemKind kind, uint64_t size,
                         const std::optional<util::Sha256>& hash) {
    kept_ = 0;
    maybe_identical_ = false;
    std::vector<std::string> as_sent = split_as_sent(normalize_manifest_separators(path));
    KZ_TRY(std::vector<std::string> names, safe_relative_parts(path));
    const Area area =
        (kind == ItemKind::Text || kind == ItemKind::Image) ? kMessageArea : kReceiveArea;
    const fs::path& root = area == kMessageArea ? roots_.message : roots_.receive;
    mend_names(area, names);
    // Names are looked up as sent: two names that mend to the same text are still two entries.
    const std::string& top = as_sent.front();
    const bool top_is_folder = names.size() > 1 || kind == ItemKind::Directory;
    bool identical = false;

    auto known = top_names_[area].find(top);
    if (known == top_names_[area].end()) {
      KZ_TRY_VOID(
          choose_top_name(root, area, top, names.front(), top_is_folder, size, hash, identical));
      known = top_names_[area].find(top);
    }
    // The items below one top share its path: made once, not copied for each.
    const fs::path& top_path = known->second;
    if (top_is_folder) {
      // Every item below the same top comes here again: its key is made once.
      auto [top_folder, added] = folders_.try_emplace({area, as_sent.front()}, top_path);
      if (added || top_folder->second.native() != top_path.native()) {
        top_folder->second = top_path;
        reserved_.insert(destination_path_key(top_path));
      }
    }

    // The deepest folder of the item so far, and the path of a file below the top.
    const fs::path* parent = &top_path;
    fs::path file_path;
    if (names.size() > 1) {
      // An entry mostly comes after its folder's own: the walk starts below the deepest folder
      // already allocated, instead of looking up (and copying) every known folder of the path,
      // which made a deep chain of folders cost the cube of its depth.
      const std::string joined = normalize_manifest_separators(path);
      std::vector<size_t> prefix_ends(as_sent.size());
      for (size_t j = 0, end = 0; j < as_sent.size(); ++j) {
        end += (j > 0 ? 1 : 0) + as_sent[j].size();
        prefix_ends[j] = end;
      }
      size_t first = 1;
      const size_t last_folder = kind == ItemKind::Directory ? names.size() - 1 : names.size() - 2;
      for (size_t j = last_folder; j >= 1; --j) {
        auto known = folders_.find({area, joined.substr(0, prefix_ends[j])});
        if (known == folders_.end()) continue;
        parent = &known->second;
        first = j + 1;
        break;
      }
      std::string prefix = joined.substr(0, prefix_ends[first - 1]);
      for (size_t j = first; j < names.size(); ++j) {
        prefix += "/" + as_sent[j];
        const bool is_folder = j + 1 < names.size() || kind == ItemKind::Directory;
        if (is_folder) {
          KZ_TRY(parent, folder_component(root, area, *parent, prefix, names[j]));
        } else {
          KZ_TRY(file_path, file_component(root, *parent, names[j], size, hash, identical));
        }
      }
    }
    const bool file_below_top = names.size() > 1 && kind != ItemKind::Directory;
    const fs::path& final_path = file_below_top ? file_path : *parent;
    const DestinationKeys keys = final_path_keys(final_path);
    if (kind != ItemKind::Directory) reserved_.insert_destination(keys);
    final_keys_->add_destination(keys);
    result_.final_paths.push_back(final_path);
    result_.identical.push_back(identical);
    result_.maybe_identical.push_back(maybe_identical_);
    result_.partial_bytes.push_back(identical ? 0 : kept_);
    result_.in_new_folder.push_back(file_below_top && missing_folders_.contains(parent->native()));
    result_.renamed.push_back(name_change(as_sent.back(), names.back(), final_path));
    return {};
  }

  // Room for a batch of `count` items in the tables that grow with every item.
  void reserve(size_t count) {
    reserved_.reserve(count);
    final_keys_->reserve(count);
    result_.final_paths.reserve(count);
    result_.identical.reserve(count);
    result_.maybe_identical.reserve(count);
    result_.partial_bytes.reserve(count);
    result_.in_new_folder.reserve(count);
    result_.renamed.reserve(count);
  }

  DestinationAllocation finish() && {
    result_.receive_root = roots_.receive;
    result_.message_root = roots_.message;
    result_.final_path_keys = std::move(final_keys_);
    return std::move(result_);
  }

 public:
  static FileSystemTraits traits_of(const fs::path& root) {
    struct stat st {};
    if (root.empty() || ::stat(root.c_str(), &st) != 0) return {};
    return file_system_traits(st.st_dev);
  }

 private:
  // Names the area's file system refuses are received under a mended name; each mended name is
  // told once per batch.
  void mend_names(Area area, std::vector<std::string>& names) {
    for (std::string& name : names) {
      std::string mended = mend_refused_name(name, traits_[area]);
      if (mended == name) continue;
      if (told_.insert(name).second) result_.mended_names.emplace_back(name, mended);
      name = std::move(mended);
    }
  }

  // How the name `final_path` ends in differs from the name as sent (`own`), which the file
  // system takes as `mended`: a counter form of the name starts with its whole stem, a shortened
  // one with a head of it and "~".
  uint8_t name_change(const std::string& own, const std::string& mended,
                      const fs::path& final_path) {
    const std::string stored = final_path.filename().native();
    if (stored == own) return 0;
    uint8_t change = mended != own ? kNameMapped : 0;
    if (stored == mended) return change;
    const PathLimits limits = limits_for(final_path.parent_path());
    auto first = unique_destination_component(mended, 0, limits.name_budget, limits.path_budget);
    const bool numbered = !first || stored != *first;
    if (numbered) change |= kNameNumbered;
    if ((first && *first != mended) ||
        (numbered && !stored.starts_with(split_name_extension(mended).stem + "("))) {
      change |= kNameShortened;
    }
    return change;
  }

  // The keys of a final path, as made when it was looked at last.
  DestinationKeys final_path_keys(const fs::path& path) {
    if (last_keyed_ && last_keyed_->path.native() == path.native()) return last_keyed_->keys;
    return destination_keys(path);
  }

  const CandidateState& keep(CandidateState state) {
    last_keyed_ = std::move(state);
    return *last_keyed_;
  }

  // Records the name and path of the top `top` in top_names_.
  util::Result<void> choose_top_name(const fs::path& root, Area area, const std::string& top,
                                     const std::string& name, bool top_is_folder, uint64_t size,
                                     const std::optional<util::Sha256>& hash, bool& identical) {
    for (uint64_t counter = 0;; ++counter) {
      PathLimits limits = limits_for(root);
      KZ_TRY(std::string candidate, candidate_name(root, name, counter, limits));
      std::string key = destination_component_key(candidate);
      if (used_top_keys_[area].contains(key)) continue;
      fs::path path = root / candidate;
      if (receive_path_is_reserved(path, reserved_)) continue;
      KZ_TRY(bool exists, blocking::destination_entry_exists(root, path));
      if (exists && !top_is_folder) clear_committed_checkpoints(root, {path, {}, false, true});
      if (exists) {
        if (!reuse_) continue;
        if (top_is_folder) {
          if (!blocking::destination_is_directory(root, path)) continue;
        } else {
          if (!hash) {
            if (!may_be_the_item(root, path, size)) continue;
            maybe_identical_ = true;
          } else {
            if (!blocking::destination_file_matches(root, path, *hash, size)) continue;
            identical = true;
          }
        }
      } else if (top_is_folder) {
        missing_folders_.insert(path.native());
      } else {
        KZ_TRY(PartialOnDisk partial, inspect_partial(root, path, ItemData{size, hash}));
        if (partial.foreign) continue;
        kept_ = partial.kept;
      }
      used_top_keys_[area].insert(std::move(key));
      top_names_[area].emplace(top, std::move(path));
      return {};
    }
  }

  // The folder's path, as kept in folders_.
  util::Result<const fs::path*> folder_component(const fs::path& root, Area area,
                                                 const fs::path& parent, const std::string& prefix,
                                                 const std::string& name) {
    auto known = folders_.find({area, prefix});
    if (known != folders_.end()) return &known->second;
    PathLimits limits = limits_for(parent);
    KZ_TRY(std::string candidate, candidate_name(parent, name, 0, limits));
    KZ_TRY(CandidateState inspected, inspect(root, parent, candidate));
    const CandidateState& state = keep(std::move(inspected));
    if (!state.exists && !state.reserved) missing_folders_.insert(state.path.native());
    bool usable =
        !state.reserved &&
        (!state.exists || (reuse_ && blocking::destination_is_directory(root, state.path)));
    fs::path folder = state.path;
    if (!usable) {
      KZ_TRY(std::string free_name,
             blocking::available_destination_component(root, parent, name, reserved_));
      folder = parent / free_name;
      // A free name is one that nothing holds.
      missing_folders_.insert(folder.native());
    }
    reserved_.insert(destination_path_key(folder));
    fs::path& kept = folders_[{area, prefix}];
    kept = std::move(folder);
    return &kept;
  }

  util::Result<fs::path> file_component(const fs::path& root, const fs::path& parent,
                                        const std::string& name, uint64_t size,
                                        const std::optional<util::Sha256>& hash, bool& identical) {
    PathLimits limits = limits_for(parent);
    KZ_TRY(std::string candidate, candidate_name(parent, name, 0, limits));
    KZ_TRY(CandidateState inspected, inspect(root, parent, candidate));
    const CandidateState& state = keep(std::move(inspected));
    const ItemData item{size, hash};
    fs::path final_path = state.path;
    clear_committed_checkpoints(root, state);
    bool taken = state.reserved || state.exists;
    // In a folder that did not exist a moment ago there are no partial files either.
    if (!taken && !missing_folders_.contains(parent.native())) {
      KZ_TRY(PartialOnDisk partial, inspect_partial(root, state.path, item));
      taken = partial.foreign;
      kept_ = partial.kept;
    }
    if (taken) {
      if (!state.reserved && state.exists && reuse_ && hash &&
          blocking::destination_file_matches(root, state.path, *hash, size)) {
        identical = true;
      } else if (!state.reserved && state.exists && reuse_ && !hash &&
                 may_be_the_item(root, state.path, size)) {
        maybe_identical_ = true;
      } else {
        KZ_TRY(std::string free_name,
               blocking::available_destination_component(root, parent, name, reserved_, &item));
        final_path = parent / free_name;
        KZ_TRY(PartialOnDisk partial, inspect_partial(root, final_path, item));
        kept_ = partial.kept;
      }
    }
    return final_path;
  }

  // An existing regular file of the item's size, for an item whose digest is not known yet.
  static bool may_be_the_item(const fs::path& root, const fs::path& path, uint64_t size) {
    auto size_there = blocking::destination_file_size(root, path);
    return size_there && *size_there == size;
  }

  // A folder found missing holds nothing: its entries need no look at the disk. The look this
  // saves would only have been as old as the folder's own, and the item's preparation and commit
  // look again in any case.
  util::Result<CandidateState> inspect(const fs::path& root, const fs::path& parent,
                                       const std::string& name) {
    if (!missing_folders_.contains(parent.native())) {
      return inspect_candidate(root, parent, name, reserved_);
    }
    return keyed_candidate(parent, name, reserved_);
  }

  // The name limits of one folder, looked up once per batch. A folder found missing lies on its
  // parent's file system, so its limits follow from the parent's: looking them up walks up to the
  // nearest folder that exists, once per level of a chain of new folders.
  PathLimits limits_for(const fs::path& folder) {
    auto known = limits_.find(folder.native());
    if (known != limits_.end()) return known->second;
    const fs::path parent = folder.parent_path();
    auto outer =
        missing_folders_.contains(folder.native()) ? limits_.find(parent.native()) : limits_.end();
    PathLimits limits =
        outer != limits_.end()
            ? nested_path_limits(outer->second, folder.native().size() - parent.native().size())
            : destination_path_limits(folder);
    limits_.emplace(folder.native(), limits);
    return limits;
  }

  Roots roots_;
  bool reuse_;
  FileSystemTraits traits_[2];
  std::set<std::string> told_;
  ReservedKeys reserved_;
  // Folders by their path's text: a path compares component by component, which costs more than
  // the rest of an item's allocation.
  std::unordered_set<std::string> missing_folders_;
  std::unordered_map<std::string, PathLimits> limits_;
  // The paths of the tops by their names as sent.
  std::map<std::string, fs::path> top_names_[2];
  std::set<std::string> used_top_keys_[2];
  std::map<std::pair<int, std::string>, fs::path> folders_;
  // What the current item's partial file already holds for it.
  uint64_t kept_ = 0;
  // The current item's final path is an existing file that only its digest can tell from it.
  bool maybe_identical_ = false;
  DestinationAllocation result_;
  std::shared_ptr<ReceiveKeySet> final_keys_;
  std::optional<CandidateState> last_keyed_;
};

}  // namespace

namespace blocking {

util::Result<std::string> available_destination_component(const fs::path& root,
                                                          const fs::path& parent,
                                                          const std::string& name,
                                                          const ReservedKeys& reserved,
                                                          const ItemData* item) {
  PathLimits limits = destination_path_limits(parent);
  for (uint64_t counter = 1;; ++counter) {
    KZ_TRY(std::string candidate, candidate_name(parent, name, counter, limits));
    KZ_TRY(CandidateState state, inspect_candidate(root, parent, candidate, reserved));
    if (item) clear_committed_checkpoints(root, state);
    if (state.exists || state.reserved) continue;
    if (item) {
      KZ_TRY(PartialOnDisk partial, inspect_partial(root, state.path, *item));
      if (partial.foreign) continue;
    }
    return candidate;
  }
}

util::Result<fs::path> relocated_destination(const fs::path& root, const fs::path& destination,
                                             const std::string& manifest_path,
                                             const ItemData& item) {
  KZ_TRY(std::vector<std::string> names, safe_relative_parts(manifest_path));
  const fs::path parent = destination.parent_path();
  const std::string last = mend_refused_name(names.back(), Allocator::traits_of(root));
  KZ_TRY(std::string name, available_destination_component(root, parent, last,
                                                           active_receive_paths_snapshot(), &item));
  return parent / name;
}

util::Result<DestinationAllocation> allocate_destination_paths(
    const fs::path& receive_directory, const std::vector<std::string>& paths,
    const std::vector<ItemKind>& kinds, const std::vector<uint64_t>& sizes,
    const std::vector<std::optional<util::Sha256>>& hashes, bool reuse_existing) {
  if (paths.size() != kinds.size() || paths.size() != sizes.size() ||
      paths.size() != hashes.size()) {
    return util::fail("transfer item paths, kinds, and content details do not match");
  }
  const bool with_messages = std::any_of(kinds.begin(), kinds.end(), [](ItemKind kind) {
    return kind == ItemKind::Text || kind == ItemKind::Image;
  });
  KZ_TRY(Roots roots, resolve_roots(receive_directory, with_messages));
  // A file system may refuse characters that the first probe of its folder did not try: the
  // batch's own are tried before any name is chosen, so that no name is refused once its data
  // has come.
  const std::u32string characters = unusual_characters(paths);
  probe_name_characters(roots.receive, characters);
  if (with_messages) probe_name_characters(roots.message, characters);
  Allocator allocator(std::move(roots), reuse_existing);
  allocator.reserve(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    KZ_TRY_VOID(allocator.add(paths[i], kinds[i], sizes[i], hashes[i]));
  }
  return std::move(allocator).finish();
}

}  // namespace blocking

asio::awaitable<util::Result<DestinationAllocation>> allocate_destination_paths(
    const fs::path& receive_directory, const std::vector<std::string>& paths,
    const std::vector<ItemKind>& kinds, const std::vector<uint64_t>& sizes,
    const std::vector<std::optional<util::Sha256>>& hashes, bool reuse_existing) {
  co_return co_await rt::run_blocking([&] {
    return blocking::allocate_destination_paths(receive_directory, paths, kinds, sizes, hashes,
                                                reuse_existing);
  });
}

}  // namespace engine::storage
