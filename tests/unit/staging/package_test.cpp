/*
 * Follows a staging package from its names through the ZIP writer and encryption to the restored
 * folder. Good packages go through round_trip; broken ones are assembled byte by byte with zip_of
 * and sent through restore_error, which uses the same encryption and restore call, so the ZIP
 * reader sees them as it would a received package. The restored folder is compared as a whole,
 * which shows leftovers and overwritten files as well as missing ones. The writer's output is also
 * read by /usr/bin/unzip, which those tests need on the machine.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <set>

#include "staging/names.h"
#include "staging/package.h"
#include "support.h"
#include "support/process.h"

namespace {

using namespace staging_test;
using staging::StagingPackageInput;
namespace fs = std::filesystem;

// The order of the cleaning steps shows in " . a": the outer blank goes first, then the leading
// dot, and the blank behind the dot stays. Only the last path component is kept, with either kind
// of slash, and a name with nothing left becomes "staged-file".
TEST(StagingNames, SafeFileNames) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"  report.pdf  ", "report.pdf"},
      {".bashrc", "bashrc"},
      {"file.", "file"},
      {"...", "staged-file"},
      {"", "staged-file"},
      {"a/b\\c.txt", "c.txt"},
      {"x\ty\x7f.txt", "xy.txt"},
      {" . a", " a"},
      {std::string(300, 'n'), std::string(240, 'n')},
      {"\xe6\x96\x87\xe4\xbb\xb6.txt", "\xe6\x96\x87\xe4\xbb\xb6.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(staging::sanitize_file_name(c.in), c.out) << c.in;
  std::string wide;
  // Each character takes three bytes. The limit counts characters, so 240 of them remain, which is
  // 720 bytes, and no character is cut in half.
  for (int i = 0; i < 300; ++i) wide += "\xe6\x96\x87";
  EXPECT_EQ(staging::sanitize_file_name(wide).size(), 240u * 3);
}

TEST(StagingNames, ArchivePaths) {
  struct Case {
    std::string in;
    bool folder;
    // Holds the normalized path, or the error text when the path is refused.
    std::string out;
  } cases[] = {
      {"../x", false, "staging package path contains a parent-directory segment"},
      {"/etc/x", false, "staging package path must be relative"},
      {"C:\\x", false, "staging package path must be relative"},
      {"a:b", false, "staging package path must be relative"},
      {"a\\b.txt", false, "a/b.txt"},
      {"./a//b", false, "a/b"},
      {"photos", true, "photos/"},
      {"./", false, "staging package entry has an empty name"},
      {" a /.b.", false, "a/b"},
  };
  for (const Case& c : cases) {
    auto r = staging::normalize_archive_path(c.in, c.folder);
    // Cleaning works on each segment: " a /.b." becomes "a/b". Segments that are empty or a single
    // dot vanish, a folder gets a closing slash, and a colon is enough to make a path count as not
    // relative, as in "a:b".
    EXPECT_EQ(r ? *r : r.error().chain(), c.out) << c.in;
  }
}

TEST(StagingNames, NumberedNames) {
  EXPECT_EQ(staging::unique_archive_name("report.pdf", 2), "report(2).pdf");
  // The number goes before the whole ".tar.gz", so the file keeps its type.
  EXPECT_EQ(staging::unique_archive_name("archive.tar.gz", 2), "archive(2).tar.gz");
  EXPECT_EQ(staging::unique_archive_name("README", 2), "README(2)");
  // The last argument is the attempt: 0 gives the plain name, and higher values put that number
  // into it.
  EXPECT_EQ(staging::staging_destination("/r", "report.pdf", 0), fs::path("/r/report.pdf"));
  EXPECT_EQ(staging::staging_destination("/r", "report.pdf", 1), fs::path("/r/report(1).pdf"));
  EXPECT_EQ(staging::staging_destination("/r", "README", 3), fs::path("/r/README(3)"));
  // A bare ".." turns into the fallback name, so the destination stays inside the given folder.
  EXPECT_EQ(staging::staging_destination("/r", "..", 0), fs::path("/r/staged-file"));
}

std::vector<std::string> zip_names(const fs::path& zip) {
  test_support::ProcessSpec spec;
  spec.program = "/usr/bin/unzip";
  // With -Z1, unzip prints one name per line in the order of the central directory, so the result
  // also shows the order in which entries were listed.
  spec.args = {"-Z1", zip.string()};
  auto r = test_support::run_process(spec);
  std::vector<std::string> names;
  std::string line;
  for (char c : r.out) {
    // A name is added when its newline arrives, so the end of the output adds no empty name.
    if (c == '\n') {
      names.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return names;
}

bool unzip_tests_ok(const fs::path& zip) {
  test_support::ProcessSpec spec;
  spec.program = "/usr/bin/unzip";
  // With -t, unzip unpacks each entry without writing it and checks its CRC, a second opinion that
  // shares no code with the package reader.
  spec.args = {"-t", zip.string()};
  auto r = test_support::run_process(spec);
  // Warnings also give a nonzero status, so a package that unzip merely complains about fails too.
  return r.exit_status == 0;
}

TEST(StagingPackage, WriterLaysOutFoldersBeforeTheirContent) {
  test_support::TempDir dir;
  write_file(dir / "notes.txt", "notes");
  write_file(dir / "photos/a.jpg", noise(300000));
  std::vector<StagingPackageInput> items = {
      StagingPackageInput::file("notes.txt", dir / "notes.txt"),
      StagingPackageInput::folder("photos"),
      StagingPackageInput::file("photos/a.jpg", dir / "photos/a.jpg"),
      StagingPackageInput::memory("__kavri_text/text-1.txt", {'h', 'i'}),
  };
  auto size = staging::write_staging_package(items, dir / "p.zip");
  ASSERT_TRUE(size) << size.error().chain();
  // The returned size must be that of the finished file, central directory included.
  EXPECT_EQ(*size, fs::file_size(dir / "p.zip"));
  // Masking with all permission bits and comparing for equality proves that group and others have
  // no access, not just that the owner has.
  EXPECT_EQ(fs::status(dir / "p.zip").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // "__kavri_text/" was not among the items: the writer adds a missing parent folder ahead of its
  // first file. "photos/" was given and is also a parent, yet it is listed once.
  EXPECT_EQ(zip_names(dir / "p.zip"),
            (std::vector<std::string>{"notes.txt", "photos/", "photos/a.jpg", "__kavri_text/",
                                      "__kavri_text/text-1.txt"}));
  EXPECT_TRUE(unzip_tests_ok(dir / "p.zip"));
  auto total = staging::package_source_size(items);
  // 5 bytes of notes, 300000 of picture and 2 of text held in memory; the folder adds nothing.
  EXPECT_EQ(*total, 5u + 300000u + 2u);
}

TEST(StagingPackage, WriterNumbersCollidingNames) {
  test_support::TempDir dir;
  write_file(dir / "r", "r");
  // The items share one source file because only their names matter here. Names that differ in
  // case alone also collide: "Report.PDF" finds both the plain name and number 1 taken and becomes
  // "Report(2).PDF", keeping its own spelling.
  std::vector<StagingPackageInput> items = {
      StagingPackageInput::file("report.pdf", dir / "r"),
      StagingPackageInput::file("report.pdf", dir / "r"),
      StagingPackageInput::file("Report.PDF", dir / "r"),
      StagingPackageInput::file("photos/a.jpg", dir / "r"),
      StagingPackageInput::file("photos/a.jpg", dir / "r"),
  };
  ASSERT_TRUE(staging::write_staging_package(items, dir / "p.zip"));
  EXPECT_EQ(zip_names(dir / "p.zip"),
            (std::vector<std::string>{"report.pdf", "report(1).pdf", "Report(2).PDF", "photos/",
                                      "photos/a.jpg", "photos/a(1).jpg"}));
  EXPECT_TRUE(unzip_tests_ok(dir / "p.zip"));
}

TEST(StagingPackage, WriterRefusals) {
  test_support::TempDir dir;
  fs::create_directories(dir / "folder");
  std::vector<StagingPackageInput> many;
  // 65536 entries are one more than the 16-bit entry count of a plain ZIP can hold.
  for (int i = 0; i < 65536; ++i)
    many.push_back(StagingPackageInput::folder("d" + std::to_string(i)));
  struct Case {
    const char* what;
    std::vector<StagingPackageInput> items;
    std::string error;
  } cases[] = {
      {"empty", {}, "staging package is empty"},
      {"folders only",
       {StagingPackageInput::folder("..")},
       "staging package path contains a parent-directory segment"},
      {"a folder as file source",
       {StagingPackageInput::file("f", dir / "folder")},
       "staging package source is not a regular file"},
      {"missing source",
       {StagingPackageInput::file("f", dir / "none")},
       "inspect staging source " + (dir / "none") + ": No such file or directory"},
      {"65536 entries", many, "staging package contains too many ZIP entries"},
  };
  for (const Case& c : cases) {
    auto r = staging::write_staging_package(c.items, dir / "p.zip");
    // Each refusal has to come back as an error with its exact text, including the system's
    // message for a missing source.
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error().chain(), c.error) << c.what;
  }
}

// Describes a folder as a set of strings: "photos/" for a folder, "photos/a.jpg=jpg" for a file
// with its content. A set makes the comparison independent of the order in which the directory is
// listed, and empty folders still count.
std::set<std::string> tree(const fs::path& root) {
  std::set<std::string> out;
  for (auto& e : fs::recursive_directory_iterator(root)) {
    std::string rel = fs::relative(e.path(), root).string();
    out.insert(e.is_directory() ? rel + "/" : rel + "=" + read_file(e.path()));
  }
  return out;
}

// Writes the package, encrypts it and restores it into `into`.
util::Result<std::vector<staging::RestoredStagingItem>> round_trip(
    const std::vector<StagingPackageInput>& items, const test_support::TempDir& dir,
    const fs::path& into) {
  auto written = staging::write_staging_package(items, dir / "p.zip");
  // A failed write is passed on as it is, so the caller's message names the step that went wrong
  // and no stale package gets encrypted.
  if (!written) return util::fail(written.error());
  auto m = encrypt_as_upload(dir / "p.zip", dir / "p.enc");
  return staging::extract_decrypted_package(dir / "p.enc", m, into);
}

TEST(StagingPackage, RestoreGivesFoldersFirstAndKinds) {
  test_support::TempDir dir;
  write_file(dir / "src/notes.txt", "notes");
  write_file(dir / "src/photos/a.jpg", "jpg");
  std::vector<StagingPackageInput> items = {
      StagingPackageInput::file("notes.txt", dir / "src/notes.txt"),
      StagingPackageInput::folder("photos"),
      StagingPackageInput::file("photos/a.jpg", dir / "src/photos/a.jpg"),
      StagingPackageInput::memory("__kavri_text/text-1.txt", {'h', 'i'}),
      StagingPackageInput::memory("__kavri_images/image-1.png", {'p'}),
  };
  fs::path out = dir / "out";
  auto restored = round_trip(items, dir, out);
  ASSERT_TRUE(restored) << restored.error().chain();
  // Restored items carry canonical paths, so the expected ones are resolved too, in case the
  // temporary folder is reached through a link. This has to follow the restore, because the path
  // must exist and the restore is what creates it.
  fs::path root = fs::canonical(out);
  // The folder comes first although it was packed second; the files keep their package order. The
  // reserved "__kavri_text" and "__kavri_images" prefixes decide the kind and are then dropped
  // from the path. The name is the last component, so "photos/a.jpg" is listed as "a.jpg".
  EXPECT_EQ(*restored, (std::vector<staging::RestoredStagingItem>{
                           {"photos", "folder", (root / "photos").string()},
                           {"notes.txt", "file", (root / "notes.txt").string()},
                           {"a.jpg", "file", (root / "photos/a.jpg").string()},
                           {"text-1.txt", "text", (root / "text-1.txt").string()},
                           {"image-1.png", "image", (root / "image-1.png").string()},
                       }));
  EXPECT_EQ(tree(out), (std::set<std::string>{"notes.txt=notes", "photos/", "photos/a.jpg=jpg",
                                              "text-1.txt=hi", "image-1.png=p"}));
}

TEST(StagingPackage, RestoreNeverWritesIntoWhatExisted) {
  test_support::TempDir dir;
  fs::path out = dir / "out";
  write_file(out / "notes.txt", "old");
  write_file(out / "photos/a.jpg", "old");
  write_file(dir / "src/x", "new");
  std::vector<StagingPackageInput> items = {
      StagingPackageInput::file("notes.txt", dir / "src/x"),
      StagingPackageInput::file("photos/a.jpg", dir / "src/x"),
      StagingPackageInput::file("Photos/b.jpg", dir / "src/x"),
  };
  auto restored = round_trip(items, dir, out);
  ASSERT_TRUE(restored) << restored.error().chain();
  // A taken name is numbered at the top level: the existing "photos" makes the whole incoming
  // folder "photos(1)", and the files inside keep their names. "Photos/b.jpg" lands in the same
  // new folder despite its capital letter.
  EXPECT_EQ(tree(out), (std::set<std::string>{"notes.txt=old", "photos/", "photos/a.jpg=old",
                                              "notes(1).txt=new", "photos(1)/",
                                              "photos(1)/a.jpg=new", "photos(1)/b.jpg=new"}));
}

// Runs of one byte compress so well that a full output buffer of the decompressor can come with all
// of the entry's compressed bytes already taken: the rest of the output is still inside it. These
// lengths each end a run just past a multiple of the 128 KiB copy buffer.
TEST(StagingPackage, RunsOfOneByteSurviveTheRoundTrip) {
  // For example, 131200 is one 131072-byte buffer and 128 bytes more, 262200 is two buffers and
  // 56, and 524400 is four and 112.
  struct Case {
    size_t length;
    char byte;
  };
  const Case cases[] = {
      {131072, 'a'},  // exactly one buffer
      {131101, 'a'},    {131200, 'a'}, {131328, 'a'}, {131200, '\0'},
      {262200, '\xff'}, {393300, 'z'}, {524400, 'a'},
  };
  for (const Case& c : cases) {
    // A new folder for each case keeps "run.bin" free; in a shared one, the second restore would
    // be numbered and the check would read the old file.
    test_support::TempDir dir;
    std::string content(c.length, c.byte);
    fs::path out = dir / "out";
    auto restored =
        round_trip({StagingPackageInput::memory(
                       "run.bin", std::vector<uint8_t>(content.begin(), content.end()))},
                   dir, out);
    ASSERT_TRUE(restored) << c.length << ": " << restored.error().chain();
    // Compared as a bool so that a failure does not print hundreds of kilobytes.
    EXPECT_TRUE(read_file(out / "run.bin") == content) << c.length;
  }
}

// A hand-made package entry: every header field can be set on its own.
struct Entry {
  std::string name;
  std::string data;  // as stored after the header
  // 0 means stored as is, 8 means deflate.
  uint16_t method = 0;
  uint16_t version = 20;
  // Bit 11 declares the name to be UTF-8.
  uint16_t flags = 0x0800;
  std::optional<uint32_t> crc;  // of `plain` unless given
  // When unset, the real length of `data` is written; `size` likewise falls back to the length of
  // `plain`. Setting one makes the header disagree with the content.
  std::optional<uint32_t> compressed;
  std::optional<uint32_t> size;
  std::string plain;  // what `data` expands to (for the CRC and the size)
};

// Writes the lowest `bytes` bytes of `v`, least significant first, as ZIP headers need: 0x04034B50
// in four bytes comes out as 50 4B 03 04, which begins with "PK".
void put(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}

std::string deflated(const std::string& plain) {
  z_stream z{};
  // The negative window size gives a raw deflate stream without zlib's header and checksum, the
  // form ZIP entries hold.
  deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // Input that does not compress grows a little, so the extra room lets a single Z_FINISH call
  // complete.
  std::string out(plain.size() + 1024, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  z.avail_in = uInt(plain.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  // avail_out is the room left unused, so this keeps just the bytes written.
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

Entry stored(std::string name, std::string plain) {
  Entry e;
  e.name = std::move(name);
  // The copy must come before the move on the next line, which leaves `plain` without a dependable
  // value.
  e.data = plain;
  e.plain = std::move(plain);
  return e;
}

Entry compressed(std::string name, std::string plain) {
  Entry e;
  e.name = std::move(name);
  // Deflating first is necessary here too, because `plain` is moved away right after.
  e.data = deflated(plain);
  e.plain = std::move(plain);
  e.method = 8;
  return e;
}

std::string zip_of(const std::vector<Entry>& entries, bool directory = true) {
  std::string out;
  for (const Entry& e : entries) {
    // The fields follow the fixed 30-byte local header in order, since the reader finds them by
    // position. An override replaces a value without moving the fields after it.
    put(out, 0x04034B50, 4);
    put(out, e.version, 2);
    put(out, e.flags, 2);
    put(out, e.method, 2);
    put(out, 0, 4);
    // The checksum covers the expanded content, not the bytes stored after the header.
    uint32_t crc =
        uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.plain.data()), uInt(e.plain.size())));
    put(out, e.crc.value_or(crc), 4);
    put(out, e.compressed.value_or(uint32_t(e.data.size())), 4);
    put(out, e.size.value_or(uint32_t(e.plain.size())), 4);
    put(out, e.name.size(), 2);
    // No extra field, so the data starts directly after the name.
    put(out, 0, 2);
    out += e.name;
    out += e.data;
  }
  // The reader stops at the first central directory signature and only verifies what follows.
  if (directory) {
    put(out, 0x06054B50, 4);
    // Completes a 22-byte end record that counts no entries. With `directory` false, the archive
    // stops after the last entry's data.
    out += std::string(18, '\0');
  }
  return out;
}

std::string restore_error(const std::string& zip, const test_support::TempDir& dir,
                          const fs::path& out) {
  write_file(dir / "fixture.zip", zip);
  auto m = encrypt_as_upload(dir / "fixture.zip", dir / "fixture.enc");
  auto r = staging::extract_decrypted_package(dir / "fixture.enc", m, out);
  // Returns "(restored)" on success, which matches none of the expected errors, so a package
  // accepted by mistake fails the comparison.
  return r ? "(restored)" : r.error().chain();
}

TEST(StagingPackage, ReaderRefusals) {
  test_support::TempDir dir;
  Entry descriptor = stored("a.txt", "aaa");
  descriptor.flags |= 0x0008;
  Entry encrypted = stored("a.txt", "aaa");
  encrypted.flags |= 0x0001;
  Entry method12 = stored("a.txt", "aaa");
  method12.method = 12;
  Entry zip64 = stored("a.txt", "aaa");
  zip64.version = 45;
  // The closing slash makes this a folder, and a folder may not declare content.
  Entry folder_data = stored("d/", "");
  folder_data.size = 1;
  Entry inconsistent = stored("a.txt", "aaa");
  // A stored entry takes as many bytes as it expands to; here the header says 3 and 4.
  inconsistent.size = 4;
  Entry bad_crc = stored("b.txt", "bbb");
  // This entry is placed last, behind good ones, so the failure comes once there is something to
  // undo.
  bad_crc.crc = 1;
  Entry grown = compressed("a.txt", std::string(5000, 'a'));
  // The stream yields 5000 bytes against 4000 declared, and the reader must stop at the declared
  // size.
  grown.size = 4000;
  Entry short_declared = compressed("a.txt", "hello hello");
  // The header counts the three appended bytes as compressed data, but the deflate stream ends
  // before them.
  short_declared.compressed = uint32_t(short_declared.data.size() + 3);
  short_declared.data += "xyz";
  Entry cut_stream = compressed("a.txt", noise(3000));
  // The compressed size stays unset, so the header agrees with the shortened data and only the
  // stream itself shows that its end is missing.
  cut_stream.data.resize(cut_stream.data.size() - 10);
  Entry bad_utf8 = stored("\xff.txt", "x");
  std::string no_entries;
  // A central directory header right at the start means that no local entry came before it.
  put(no_entries, 0x02014B50, 4);
  no_entries += std::string(50, '\0');
  // Follows a good entry with a signature that differs from the end record's in its last byte, so
  // it is neither an entry nor a directory.
  std::string bad_signature = zip_of({stored("a.txt", "a")}, false) + "PK\x05\x05....";

  struct Case {
    const char* what;
    std::string zip;
    std::string error;
  } cases[] = {
      {"data descriptor", zip_of({descriptor}), "staging ZIP uses an unsupported entry format"},
      {"encrypted entry", zip_of({encrypted}), "staging ZIP uses an unsupported entry format"},
      {"method 12", zip_of({method12}), "staging ZIP uses an unsupported entry format"},
      {"ZIP64 version", zip_of({zip64}), "staging ZIP uses an unsupported entry format"},
      {"folder with data", zip_of({folder_data}), "staging ZIP directory contains file data"},
      {"stored sizes differ", zip_of({inconsistent}),
       "staging ZIP stored entry has inconsistent sizes"},
      {"wrong CRC after good entries",
       zip_of({stored("d/", ""), stored("d/a.txt", "aaa"), compressed("c.txt", "ccc"), bad_crc}),
       "staging ZIP entry failed its CRC or size check"},
      {"inflates beyond its size", zip_of({grown}),
       "staging ZIP deflate output exceeds its declared size"},
      {"deflate trailing data", zip_of({short_declared}),
       "staging ZIP deflate stream has trailing or missing data"},
      {"deflate stream cut", zip_of({cut_stream}),
       "staging ZIP deflate stream has trailing or missing data"},
      {"parent segment", zip_of({stored("../x", "x")}),
       "staging package path contains a parent-directory segment"},
      {"absolute", zip_of({stored("/etc/x", "x")}), "staging package path must be relative"},
      {"drive letter", zip_of({stored("C:/x", "x")}), "staging package path must be relative"},
      {"empty file path", zip_of({stored("__kavri_text/x/..", "x")}),
       "staging package path contains a parent-directory segment"},
      {"empty text path", zip_of({stored("__kavri_text", "x")}),
       "staging ZIP contains an empty file path"},
      {"name not UTF-8", zip_of({bad_utf8}),
       "staging ZIP path is not valid UTF-8: invalid utf-8 sequence"},
      {"directory first", no_entries, "staging ZIP is empty or incomplete"},
      {"bad signature", bad_signature, "staging ZIP contains an invalid local file header"},
      {"no directory", zip_of({stored("a.txt", "a")}, false),
       "staging ZIP is missing its central directory: unexpected end of file"},
  };
  for (const Case& c : cases) {
    fs::path out = dir / "out";
    // A file that was there before has to survive, and after the refusal it must be the only thing
    // in the folder: whatever the restore had created is gone again.
    write_file(out / "keep.txt", "keep");
    EXPECT_EQ(restore_error(c.zip, dir, out), c.error) << c.what;
    EXPECT_EQ(tree(out), (std::set<std::string>{"keep.txt=keep"})) << c.what;
    fs::remove_all(out);
  }
}

TEST(StagingPackage, EntryCountLimit) {
  test_support::TempDir dir;
  // Repeating the reserved folder reaches the limit cheaply: these entries restore nothing, so no
  // files are created and the result is empty.
  std::vector<Entry> entries(65535, stored("__kavri_text/", ""));
  auto accepted = [&] {
    write_file(dir / "fixture.zip", zip_of(entries));
    auto m = encrypt_as_upload(dir / "fixture.zip", dir / "fixture.enc");
    return staging::extract_decrypted_package(dir / "fixture.enc", m, dir / "out");
  }();
  ASSERT_TRUE(accepted) << accepted.error().chain();
  EXPECT_TRUE(accepted->empty());
  // The 65536th entry is the first one over the limit.
  entries.push_back(stored("__kavri_text/", ""));
  EXPECT_EQ(restore_error(zip_of(entries), dir, dir / "out"),
            "staging ZIP contains too many entries");
}

TEST(StagingPackage, AlteredLastChunkUndoesTheWholeRestore) {
  test_support::TempDir dir;
  write_file(dir / "src/big", noise(300000));
  std::vector<StagingPackageInput> items = {
      StagingPackageInput::folder("f"),
      StagingPackageInput::file("f/big", dir / "src/big"),
      StagingPackageInput::memory("small.txt", {'s'}),
  };
  ASSERT_TRUE(staging::write_staging_package(items, dir / "p.zip"));
  auto m = encrypt_as_upload(dir / "p.zip", dir / "p.enc");
  std::string cipher = read_file(dir / "p.enc");
  // The third byte from the end lies in the last chunk, so the chunks before it still decrypt and
  // the restore is under way when the error appears.
  cipher[cipher.size() - 3] ^= 0x40;
  write_file(dir / "p.enc", cipher);
  // Created beforehand, so that the final check has a folder to look at; the restore must remove
  // what it made but leave this folder in place.
  fs::create_directories(dir / "out");
  auto r = staging::extract_decrypted_package(dir / "p.enc", m, dir / "out");
  ASSERT_FALSE(r);
  // Searched for inside the chain, because text from the step that was reading may surround it.
  EXPECT_NE(r.error().chain().find("staging file authentication failed"), std::string::npos)
      << r.error().chain();
  EXPECT_TRUE(fs::is_empty(dir / "out"));
}

}  // namespace
