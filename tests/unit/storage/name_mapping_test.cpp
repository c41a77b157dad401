#include "engine/storage/name_mapping.h"

#include <gtest/gtest.h>

namespace {

using engine::storage::FileSystemTraits;
using engine::storage::mend_refused_name;

FileSystemTraits fat(bool ascii_only) {
  FileSystemTraits traits;
  traits.refused_name_characters = "\\:*?\"<>|";
  traits.fat_name_rules = true;
  traits.ascii_names_only = ascii_only;
  return traits;
}

TEST(MendRefusedName, EachFileSystemGetsAFormItTakes) {
  struct Case {
    std::string name;
    FileSystemTraits traits;
    std::string expected;
  };
  const FileSystemTraits usual;
  FileSystemTraits colon_only;
  colon_only.refused_name_characters = ":";
  FileSystemTraits some_letters;
  some_letters.refused_letters = U"\u00e9\u20ac";
  const Case cases[] = {
      // Where every name is taken nothing changes, not even a name Windows reserves.
      {"a:b?.txt", usual, "a:b?.txt"},
      {"AUX", usual, "AUX"},
      {"a:b?.txt", colon_only, "a_b?.txt"},
      // exFAT: the characters, the reserved names and the ends; Unicode stays.
      {"a:b.txt", fat(false), "a_b.txt"},
      {"x<y>|z*\"q\".txt", fat(false), "x_y__z__q_.txt"},
      {"back\\slash", fat(false), "back_slash"},
      {"AUX", fat(false), "AUX_"},
      {"aux.txt", fat(false), "aux_.txt"},
      {"Com1.tar.gz", fat(false), "Com1_.tar.gz"},
      {"LPT9", fat(false), "LPT9_"},
      {"COM0", fat(false), "COM0"},
      {"auxiliary.txt", fat(false), "auxiliary.txt"},
      {"trail.", fat(false), "trail_"},
      {"trail. .", fat(false), "trail___"},
      {"tab\there", fat(false), "tab_here"},
      {"caf\xc3\xa9.txt", fat(false), "caf\xc3\xa9.txt"},
      // A FAT that takes only ASCII: Latin letters where a script has them, "_" elsewhere.
      {"caf\xc3\xa9.txt", fat(true), "cafe.txt"},
      {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt", fat(true), "ri ben yu.txt"},
      {"\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82.doc", fat(true), "Privet.doc"},
      {"\xf0\x9f\x98\x80.png", fat(true), "_.png"},
      {"\xf0\x9f\x98\x80", fat(true), "_"},
      {"plain.txt", fat(true), "plain.txt"},
      // A file system that refuses only some letters: those in Latin letters, the rest kept.
      {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xe6\x97\xa5", some_letters, "ete _ \xe6\x97\xa5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mend_refused_name(c.name, c.traits), c.expected) << c.name;
  }
}

}  // namespace
