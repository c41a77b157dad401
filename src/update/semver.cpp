/*
 * Parses version text into numbers and identifier lists, and orders two parsed versions. Parsing
 * cuts off the build part, then the pre-release part, and reads the three numbers from what
 * remains. Comparison relies on the parser's rules, such as the refusal of empty identifiers, and
 * goes on to the next part only while the earlier ones are equal.
 */
#include "update/semver.h"

#include <algorithm>

namespace update {
namespace {

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads one version number; `what` only names the part in the error text. "0" is accepted, "01" is
// not.
util::Result<uint64_t> number(std::string_view s, const char* what) {
  if (s.empty()) return util::fail(std::string("empty string, expected a semver version"));
  if (!all_digits(s)) {
    return util::fail(std::string("unexpected character in ") + what + " version number");
  }
  if (s.size() > 1 && s[0] == '0') {
    return util::fail(std::string("invalid leading zero in ") + what + " version number");
  }
  uint64_t v = 0;
  for (char c : s) {
    // Tests before multiplying, so `v` never wraps. 18446744073709551615 still passes; with a
    // final 6 the limit drops to 1844674407370955160, one below `v`, and the number is refused.
    if (v > (UINT64_MAX - uint64_t(c - '0')) / 10) {
      return util::fail(std::string("value of ") + what + " version number exceeds u64::MAX");
    }
    v = v * 10 + uint64_t(c - '0');
  }
  return v;
}

// Splits at dots and checks each piece. An empty text, a trailing dot or two dots in a row produce
// an empty piece and fail.
util::Result<std::vector<std::string>> identifiers(std::string_view s, bool pre) {
  const char* what = pre ? "pre-release identifier" : "build metadata";
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t dot = s.find('.', start);
    std::string_view id = s.substr(start, dot == std::string_view::npos ? s.npos : dot - start);
    if (id.empty()) return util::fail(std::string("empty identifier segment in ") + what);
    for (char c : id) {
      bool ok =
          (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
      if (!ok) return util::fail(std::string("unexpected character in ") + what);
    }
    // Applies to pre-release only: "rc.01" fails there, while build metadata may contain "01".
    if (pre && all_digits(id) && id.size() > 1 && id[0] == '0') {
      return util::fail("invalid leading zero in pre-release identifier");
    }
    out.emplace_back(id);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return out;
}

// Numbers are compared as digit strings, so their length is not limited by an integer type: "9" is
// below "10" because it is shorter.
std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
  bool an = all_digits(a), bn = all_digits(b);
  if (an && bn) {
    // Without leading zeros a longer number is larger; with them (build metadata) fall back to
    // text.
    std::string_view at = a, bt = b;
    while (at.size() > 1 && at[0] == '0') at.remove_prefix(1);
    while (bt.size() > 1 && bt[0] == '0') bt.remove_prefix(1);
    if (at.size() != bt.size()) return at.size() <=> bt.size();
    if (auto c = at.compare(bt); c != 0) return c <=> 0;
    // Equal values with different zero padding still get an order: "1" comes before "01".
    return a.size() <=> b.size();
  }
  if (an != bn) return an ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

std::strong_ordering compare_lists(const std::vector<std::string>& a,
                                   const std::vector<std::string>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (auto c = compare_identifier(a[i], b[i]); c != 0) return c;
  }
  return a.size() <=> b.size();
}

}  // namespace

util::Result<SemVer> parse_semver(std::string_view text) {
  if (text.empty()) return util::fail("empty string, expected a semver version");
  std::string_view rest = text;
  std::string_view build_text, pre_text;
  bool has_build = false, has_pre = false;
  // The plus sign is looked for first, because build metadata may contain a dash: "1.0.0+a-b" has
  // the build part "a-b" and no pre-release.
  if (size_t plus = rest.find('+'); plus != std::string_view::npos) {
    build_text = rest.substr(plus + 1);
    rest = rest.substr(0, plus);
    has_build = true;
  }
  if (size_t dash = rest.find('-'); dash != std::string_view::npos) {
    pre_text = rest.substr(dash + 1);
    rest = rest.substr(0, dash);
    has_pre = true;
  }
  SemVer v;
  size_t d1 = rest.find('.');
  if (d1 == std::string_view::npos) {
    KZ_TRY_VOID(number(rest, "major"));
    return util::fail("unexpected end of input while parsing minor version number");
  }
  KZ_TRY(v.major, number(rest.substr(0, d1), "major"));
  size_t d2 = rest.find('.', d1 + 1);
  if (d2 == std::string_view::npos) {
    KZ_TRY_VOID(number(rest.substr(d1 + 1), "minor"));
    return util::fail("unexpected end of input while parsing patch version number");
  }
  KZ_TRY(v.minor, number(rest.substr(d1 + 1, d2 - d1 - 1), "minor"));
  KZ_TRY(v.patch, number(rest.substr(d2 + 1), "patch"));
  // The flag tells "1.0.0-" from "1.0.0": the first has an empty pre-release text, which
  // `identifiers` refuses.
  if (has_pre) {
    KZ_TRY(v.pre, identifiers(pre_text, true));
  }
  if (has_build) {
    KZ_TRY(v.build, identifiers(build_text, false));
  }
  return v;
}

std::strong_ordering compare_semver(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // Needs its own case, since `compare_lists` would put the empty list first and so rank 1.0.0
  // below 1.0.0-rc.
  if (a.pre.empty() != b.pre.empty()) {
    return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  if (auto c = compare_lists(a.pre, b.pre); c != 0) return c;
  return compare_lists(a.build, b.build);
}

}  // namespace update
