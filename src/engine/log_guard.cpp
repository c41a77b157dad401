#include "engine/log_guard.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>

namespace engine {
namespace {

struct Identity {
  dev_t device;
  ino_t inode;
  bool folder;
};

std::optional<Identity> identity_of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return Identity{st.st_dev, st.st_ino, S_ISDIR(st.st_mode)};
}

bool same(const Identity& a, const struct stat& b) {
  return a.device == b.st_dev && a.inode == b.st_ino;
}

// Whether `folder` is one of the folders that hold the file at `path`, its links resolved.
bool lies_inside(const std::string& path, const Identity& folder) {
  std::error_code ec;
  std::filesystem::path at = std::filesystem::weakly_canonical(path, ec).parent_path();
  if (ec) return false;
  for (;;) {
    struct stat st {};
    if (::stat(at.c_str(), &st) == 0 && same(folder, st)) return true;
    if (at == at.root_path() || at.empty()) return false;
    at = at.parent_path();
  }
}

struct Guarded {
  std::vector<Identity> sources;
  std::optional<Identity> receive_folder;
};

Guarded guarded_by(const util::Result<CliCommand>& parsed, const std::vector<std::string>& args) {
  Guarded g;
  auto source = [&](const std::string& path) {
    if (auto id = identity_of(path)) g.sources.push_back(*id);
  };
  if (!parsed || std::holds_alternative<ShowUsage>(*parsed)) {
    for (size_t i = 1; i < args.size(); ++i) {
      if (auto id = identity_of(args[i]); id && !id->folder) g.sources.push_back(*id);
    }
  } else if (const auto* send = std::get_if<SendCommandOptions>(&*parsed)) {
    for (const auto& s : send->sources) source(s.path);
  } else if (const auto* recv = std::get_if<RecvOptions>(&*parsed)) {
    g.receive_folder = identity_of(recv->out_dir);
  } else if (const auto* pull = std::get_if<PullOptions>(&*parsed)) {
    g.receive_folder = identity_of(pull->out_dir);
  }
  return g;
}

}  // namespace

LogFileCheck log_file_check(const util::Result<CliCommand>& parsed,
                            const std::vector<std::string>& args) {
  return [g = guarded_by(parsed, args)](const std::string& path, const struct stat& opened,
                                        bool created) -> std::string {
    for (const Identity& source : g.sources) {
      if (!source.folder && same(source, opened)) return "it is one of the files to send";
      if (source.folder && lies_inside(path, source)) return "it lies in a folder to send";
    }
    if (!created && g.receive_folder && lies_inside(path, *g.receive_folder)) {
      return "it is a file in the receive folder";
    }
    return {};
  };
}

}  // namespace engine
