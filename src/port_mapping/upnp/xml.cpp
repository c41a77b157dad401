#include "port_mapping/upnp/xml.h"

#include <charconv>

#include "util/encoding.h"

namespace port_mapping::upnp::xml {

namespace {

bool name_char(char c) {
  return !(c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>' || c == '/' || c == '\0');
}

std::string_view local(std::string_view name) {
  auto colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

struct Tag {
  size_t begin;  // '<'
  size_t end;    // one past '>'
  std::string_view name;
  bool closing;
  bool self_closing;
};

// The next start or end tag at or after `pos`, skipping comments, declarations and processing
// instructions; none at the end of the document or on an unterminated construct.
std::optional<Tag> next_tag(std::string_view doc, size_t pos) {
  while (true) {
    size_t lt = doc.find('<', pos);
    if (lt == std::string_view::npos) return std::nullopt;
    std::string_view rest = doc.substr(lt);
    if (rest.starts_with("<!--")) {
      size_t e = doc.find("-->", lt + 4);
      if (e == std::string_view::npos) return std::nullopt;
      pos = e + 3;
      continue;
    }
    if (rest.starts_with("<![CDATA[")) {
      size_t e = doc.find("]]>", lt + 9);
      if (e == std::string_view::npos) return std::nullopt;
      pos = e + 3;
      continue;
    }
    if (rest.starts_with("<?") || rest.starts_with("<!")) {
      size_t e = doc.find('>', lt + 2);
      if (e == std::string_view::npos) return std::nullopt;
      pos = e + 1;
      continue;
    }
    size_t gt = doc.find('>', lt + 1);
    if (gt == std::string_view::npos) return std::nullopt;
    Tag t{lt, gt + 1, {}, false, false};
    size_t n = lt + 1;
    if (n < gt && doc[n] == '/') {
      t.closing = true;
      ++n;
    }
    size_t s = n;
    while (n < gt && name_char(doc[n])) ++n;
    t.name = doc.substr(s, n - s);
    t.self_closing = !t.closing && gt > lt + 1 && doc[gt - 1] == '/';
    return t;
  }
}

}  // namespace

std::vector<std::string_view> elements(std::string_view doc, std::string_view local_name) {
  std::vector<std::string_view> out;
  size_t pos = 0;
  while (auto tag = next_tag(doc, pos)) {
    pos = tag->end;
    if (tag->closing || local(tag->name) != local_name) continue;
    if (tag->self_closing) {
      out.push_back(doc.substr(tag->end, 0));
      continue;
    }
    size_t content = tag->end;
    int depth = 1;
    bool closed = false;
    while (auto inner = next_tag(doc, pos)) {
      pos = inner->end;
      if (local(inner->name) != local_name || inner->self_closing) continue;
      depth += inner->closing ? -1 : 1;
      if (depth == 0) {
        out.push_back(doc.substr(content, inner->begin - content));
        closed = true;
        break;
      }
    }
    if (!closed) break;
  }
  return out;
}

std::optional<std::string> decode_text(std::string_view raw) {
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '&') {
      out.push_back(raw[i]);
      continue;
    }
    size_t semi = raw.find(';', i);
    if (semi == std::string_view::npos || semi - i > 12) return std::nullopt;
    std::string_view ent = raw.substr(i + 1, semi - i - 1);
    if (ent == "amp")
      out += '&';
    else if (ent == "lt")
      out += '<';
    else if (ent == "gt")
      out += '>';
    else if (ent == "quot")
      out += '"';
    else if (ent == "apos")
      out += '\'';
    else if (ent.size() > 1 && ent[0] == '#') {
      unsigned value = 0;
      bool hex = ent[1] == 'x' || ent[1] == 'X';
      std::string_view digits = ent.substr(hex ? 2 : 1);
      auto [p, ec] =
          std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
      // Only ASCII references: the values read here are addresses, ports, URLs and codes.
      if (ec != std::errc() || p != digits.data() + digits.size() || value == 0 || value > 0x7f) {
        return std::nullopt;
      }
      out.push_back(char(value));
    } else {
      return std::nullopt;
    }
    i = semi;
  }
  return out;
}

std::optional<std::string> text_of(std::string_view doc, std::string_view local_name) {
  auto found = elements(doc, local_name);
  if (found.empty()) return std::nullopt;
  auto text = decode_text(found.front());
  if (!text) return std::nullopt;
  return std::string(util::trim(*text));
}

std::string escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

}  // namespace port_mapping::upnp::xml
