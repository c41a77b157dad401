// Reads the options a manual page documents: the tags of its tagged paragraphs (".TP" and the line
// after it) that are options, by the section they stand in, with the placeholder of their value.
#pragma once

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace manual_page {

// Option -> its value's placeholder ("" for an option without a value), by section title.
using Sections = std::map<std::string, std::map<std::string, std::string>>;

// The words of a roff request line, quotes grouping, with "\-" read as "-".
inline std::vector<std::string> request_words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\\' && i + 1 < line.size() && line[i + 1] == '-') {
      word += '-';
      any = true;
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

inline Sections read(const std::string& path) {
  std::ifstream in(path);
  Sections sections;
  std::string section;
  bool tag_next = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(".SH ", 0) == 0) {
      auto words = request_words(line.substr(4));
      section = words.empty() ? "" : words.front();
      tag_next = false;
      continue;
    }
    if (line == ".TP") {
      tag_next = true;
      continue;
    }
    if (!tag_next) continue;
    tag_next = false;
    // ".B --flag", ".BI --option " VALUE"", ".BR -V ", " --version".
    auto words = request_words(line);
    if (words.empty() || words.front().empty() || words.front()[0] != '.') continue;
    const std::string request = words.front();
    words.erase(words.begin());
    for (size_t i = 0; i < words.size(); ++i) {
      std::string word = words[i];
      while (!word.empty() && (word.front() == ' ' || word.front() == ',')) word.erase(0, 1);
      if (word.empty() || word[0] != '-') continue;
      std::string value;
      if (request == ".BI" && i + 1 < words.size()) {
        value = words[i + 1];
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        ++i;
      }
      sections[section][word] = value;
    }
  }
  return sections;
}

// Every option of the given sections.
inline std::set<std::string> options_of(const Sections& sections,
                                        const std::vector<std::string>& titles) {
  std::set<std::string> out;
  for (const auto& title : titles) {
    auto it = sections.find(title);
    if (it == sections.end()) continue;
    for (const auto& [option, value] : it->second) out.insert(option);
  }
  return out;
}

// Every option anywhere on the page.
inline std::set<std::string> all_options(const Sections& sections) {
  std::set<std::string> out;
  for (const auto& [title, options] : sections)
    for (const auto& [option, value] : options) out.insert(option);
  return out;
}

// The option words ("-V", "--out") in a text, in the order they appear.
inline std::vector<std::string> option_words(const std::string& text) {
  static const std::regex option(R"((^|[^A-Za-z0-9-])(--?[A-Za-z][A-Za-z0-9-]*))");
  std::vector<std::string> out;
  for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it)
    out.push_back((*it)[2]);
  return out;
}

// The option words that open a string literal in these source files ("--out", "--out needs ...").
inline std::set<std::string> literal_options(const std::vector<std::string>& files) {
  static const std::regex literal(R"re("(--?[A-Za-z][A-Za-z0-9-]*)[" ])re");
  std::set<std::string> out;
  for (const auto& file : files) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    for (std::sregex_iterator it(s.begin(), s.end(), literal), end; it != end; ++it)
      out.insert((*it)[1]);
  }
  return out;
}

}  // namespace manual_page
