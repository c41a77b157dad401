// The manual pages against the programs: every option a page documents for a command is one that
// command of the real executable takes, every option of the usage texts and of the engine's and
// relay's option parsing is on the page, and the shell completion offers what the page documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/stream/transfer_item.h"
#include "manual_page.h"
#include "support/files_and_tickets.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using test_support::run_process;

const std::string kSource = KAVRI_TEST_SOURCE_DIR "/..";
const std::string kZoriPage = KAVRI_TEST_BINARY_DIR "/packaging/kavri-zori.1";
const std::string kRelayPage = KAVRI_TEST_BINARY_DIR "/packaging/kavri-relay.1";
const std::vector<std::string> kCommands = {"recv", "send", "host", "pull"};

std::string upper(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string joined(const std::set<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// The source files under a folder of the repository.
std::vector<std::string> sources_below(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(kSource + "/" + folder)) {
    const auto ext = entry.path().extension();
    if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(entry.path());
  }
  return files;
}

// What a command's options and value placeholders stand for on a probing command line: real
// paths in a folder of the test's own and values that read.
class Samples {
 public:
  Samples() {
    test_support::write_file(dir_ / "note.txt", "note\n");
    test_support::write_file(dir_ / "blocker", "a file where a folder would go\n");
  }
  // The words of the option with a value for its placeholder; empty when there is none.
  std::vector<std::string> words(const std::string& option, const std::string& placeholder) const {
    static const std::map<std::string, std::string> fixed = {{"N", "1"},
                                                             {"PORT", "0"},
                                                             {"CODE", "ABCDEF"},
                                                             {"TOKEN", "token"},
                                                             {"ID", "peer"},
                                                             {"URL", "https://127.0.0.1:9/"},
                                                             {"ADDR:PORT", "127.0.0.1:0"},
                                                             {"BYTES", "65536"},
                                                             {"BYTES_PER_SEC", "0"}};
    if (placeholder.empty()) return {option};
    if (placeholder == "DIR") return {option, dir_.path()};
    if (placeholder == "PATH") return {option, dir_ / "note.txt"};
    if (placeholder == "FILE") return {option, dir_ / "probe.log"};
    if (placeholder == "CERT.pem" || placeholder == "KEY.pem") return {option, dir_ / "absent.pem"};
    auto it = fixed.find(placeholder);
    if (it == fixed.end()) return {};
    return {option, it->second};
  }
  // A folder that cannot be made: below a regular file.
  std::string impossible_folder() const { return dir_ / "blocker/inside"; }
  std::string absent_pem() const { return dir_ / "absent.pem"; }

 private:
  test_support::TempDir dir_;
};

// Runs a command of the engine with the option under test, followed by words that make the
// command fail with an error of its own once its options were read, before it binds or dials
// anything. Taken: that error (status 1) and no word of an unknown option; not taken: bad usage
// (status 2) or the command's own "unknown ... option" error.
struct Probe {
  int status;
  std::string output;
  bool taken() const {
    return status == 1 && output.find("ERROR: ") != std::string::npos &&
           output.find("ERROR: unknown") == std::string::npos;
  }
};

Probe probe_engine(const Samples& samples, const std::string& command,
                   const std::vector<std::string>& option_words) {
  std::vector<std::string> args = {command};
  if (command == "send") args.push_back("kn1.probe");
  args.insert(args.end(), option_words.begin(), option_words.end());
  if (command == "recv") args.insert(args.end(), {"--room", "--claim", "ABCDEF"});
  if (command == "send") args.insert(args.end(), {"--observe-secs", "541"});
  if (command == "host") args.insert(args.end(), {"--room-code", "AB"});
  if (command == "pull")
    args.insert(args.end(), {"--room", "ABCDEF", "--out", samples.impossible_folder()});
  auto spec = test_support::engine(args);
  spec.timeout = std::chrono::seconds(20);
  auto r = run_process(spec);
  return {r.exit_status, r.out + r.err};
}

// What bash completes after "PROGRAM WORDS" for the word being typed, `cur`.
std::set<std::string> completed(const std::string& program, const std::string& function,
                                const std::vector<std::string>& words, const std::string& cur) {
  std::string script =
      "source " + kSource + "/packaging/completion/" + program + ".bash; COMP_WORDS=(" + program;
  for (const auto& w : words) script += " " + w;
  script += " '" + cur + "'); COMP_CWORD=" + std::to_string(words.size() + 1) + "; " + function +
            "; printf '%s\\n' \"${COMPREPLY[@]}\"";
  test_support::ProcessSpec spec;
  spec.program = "/bin/bash";
  spec.args = {"--norc", "-c", script};
  auto r = run_process(spec);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  std::set<std::string> out;
  for (const auto& line : lines_of(r.out))
    if (!line.empty()) out.insert(line);
  return out;
}

TEST(ManualPage, EveryOptionItDocumentsForACommandIsOneThatCommandTakes) {
  const auto page = manual_page::read(kZoriPage);
  ASSERT_FALSE(page.empty()) << kZoriPage;
  const Samples samples;
  for (const auto& command : kCommands) {
    const std::string title = upper(command) + " OPTIONS";
    ASSERT_TRUE(page.count(title)) << "no section " << title;
    for (const auto* section : {&page.at(title), &page.at("COMMON OPTIONS")}) {
      for (const auto& [option, placeholder] : *section) {
        auto words = samples.words(option, placeholder);
        ASSERT_FALSE(words.empty()) << option << ": no sample value for " << placeholder;
        auto result = probe_engine(samples, command, words);
        EXPECT_TRUE(result.taken())
            << command << " " << option << ": status " << result.status << "\n"
            << result.output;
      }
    }
    // The probe tells an option that does not exist from one that does.
    auto unknown = probe_engine(samples, command, {"--no-such-option"});
    EXPECT_FALSE(unknown.taken()) << command << "\n" << unknown.output;
  }
  for (const auto& [option, placeholder] : page.at("OPTIONS WITHOUT A COMMAND")) {
    auto r = run_process(test_support::engine({option}));
    EXPECT_TRUE(r.exit_status == 0 || r.exit_status == 2) << option;
    EXPECT_EQ(r.err.find("unknown command"), std::string::npos) << option << "\n" << r.err;
  }
  auto unknown = run_process(test_support::engine({"--no-such-option"}));
  EXPECT_NE(unknown.err.find("unknown command"), std::string::npos) << unknown.err;
}

TEST(ManualPage, DocumentsEveryOptionOfTheUsageTextUnderItsCommand) {
  const auto page = manual_page::read(kZoriPage);
  auto r = run_process(test_support::engine({"--help"}));
  ASSERT_EQ(r.exit_status, 2);
  int commands_seen = 0;
  for (const auto& line : lines_of(r.err)) {
    const std::string prefix = "  kavri-zori ";
    if (line.rfind(prefix, 0) != 0) continue;
    const std::string command =
        line.substr(prefix.size(), line.find(' ', prefix.size()) - prefix.size());
    ++commands_seen;
    const auto documented =
        manual_page::options_of(page, {upper(command) + " OPTIONS", "COMMON OPTIONS"});
    for (const auto& option : manual_page::option_words(line))
      EXPECT_TRUE(documented.count(option)) << command << " " << option << " is not on the page";
  }
  EXPECT_EQ(commands_seen, 4) << r.err;
}

// An option the engine's parsing learns is a word in a string of its code: each one is on the
// page, so that a new option cannot be added without its paragraph.
TEST(ManualPage, DocumentsEveryOptionTheEngineReads) {
  auto files = sources_below("src/engine");
  files.push_back(kSource + "/src/service/room_code.cpp");
  const auto read = manual_page::literal_options(files);
  ASSERT_TRUE(read.count("--out") && read.count("--relay-url") && read.count("--expected-peer-id"))
      << joined(read);
  const auto documented = manual_page::all_options(manual_page::read(kZoriPage));
  for (const auto& option : read) EXPECT_TRUE(documented.count(option)) << option;
}

TEST(ManualPage, CompletionOffersWhatThePageDocumentsForEachCommand) {
  const auto page = manual_page::read(kZoriPage);
  for (const auto& command : kCommands) {
    EXPECT_EQ(
        joined(completed("kavri-zori", "_kavri_zori", {command}, "-")),
        joined(manual_page::options_of(page, {upper(command) + " OPTIONS", "COMMON OPTIONS"})))
        << command;
  }
  auto top = manual_page::options_of(page, {"OPTIONS WITHOUT A COMMAND"});
  top.insert(kCommands.begin(), kCommands.end());
  EXPECT_EQ(joined(completed("kavri-zori", "_kavri_zori", {}, "")), joined(top));
  // After an option that takes a folder, folders; the send command's other words are files.
  EXPECT_TRUE(completed("kavri-zori", "_kavri_zori", {"recv", "--out"}, "/tm").count("/tmp"));
  EXPECT_TRUE(completed("kavri-zori", "_kavri_zori", {"send", "kn1.x"}, "/tm").count("/tmp"));
  EXPECT_TRUE(completed("kavri-zori", "_kavri_zori", {"send", "--tries"}, "").empty());
}

TEST(RelayManualPage, DocumentsExactlyTheOptionsTheRelayTakes) {
  const auto page = manual_page::read(kRelayPage);
  ASSERT_TRUE(page.count("OPTIONS") && page.count("OTHER OPTIONS"));
  const auto documented = manual_page::options_of(page, {"OPTIONS", "OTHER OPTIONS"});

  test_support::ProcessSpec usage;
  usage.program = KAVRI_RELAY_BINARY;
  auto r = run_process(usage);
  ASSERT_EQ(r.exit_status, 2);
  const auto words = manual_page::option_words(r.err);
  EXPECT_EQ(joined({words.begin(), words.end()}), joined(documented)) << r.err;
  for (const auto& option : manual_page::literal_options({kSource + "/src/relay/main.cpp"}))
    EXPECT_TRUE(documented.count(option)) << option;

  // Each option read, with the certificate missing: the server fails to start (status 1) rather
  // than showing the usage text (status 2).
  const Samples samples;
  auto probe = [&](const std::vector<std::string>& option_words) {
    test_support::ProcessSpec spec;
    spec.program = KAVRI_RELAY_BINARY;
    spec.args = {"--listen",           "127.0.0.1:0", "--cert",
                 samples.absent_pem(), "--key",       samples.absent_pem()};
    spec.args.insert(spec.args.end(), option_words.begin(), option_words.end());
    return run_process(spec);
  };
  for (const auto& [option, placeholder] : page.at("OPTIONS")) {
    auto words = samples.words(option, placeholder);
    ASSERT_FALSE(words.empty()) << option << ": no sample value for " << placeholder;
    auto result = probe(words);
    EXPECT_EQ(result.exit_status, 1) << option << "\n" << result.err;
  }
  EXPECT_EQ(probe({"--no-such-option", "1"}).exit_status, 2);
  // The options that only print take no server options: alone they print and succeed.
  for (const auto& [option, placeholder] : page.at("OTHER OPTIONS")) {
    test_support::ProcessSpec alone;
    alone.program = KAVRI_RELAY_BINARY;
    alone.args = {option};
    auto result = run_process(alone);
    EXPECT_EQ(result.exit_status, 0) << option << "\n" << result.err;
    EXPECT_FALSE(result.out.empty()) << option;
  }

  EXPECT_EQ(joined(completed("kavri-relay", "_kavri_relay", {}, "-")), joined(documented));
}

}  // namespace

namespace {

// The item limit that the README and the manual page state is the one the engine holds to.
TEST(ManualPage, StatesTheEnginesItemLimit) {
  const std::string limit = "at most 100,000 items";
  ASSERT_EQ(engine::kMaxTransferItems, 100000u) << "the limit changed: say so in the texts below";
  for (const std::string& text :
       {test_support::read_file(kZoriPage), test_support::read_file(kSource + "/README.md")}) {
    EXPECT_NE(text.find(limit), std::string::npos) << text.substr(0, 200);
  }
}

}  // namespace
