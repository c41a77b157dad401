// The incoming-request description the desktop reads.
#include <gtest/gtest.h>

#include "engine/receive/request_description.h"
#include "util/encoding.h"

namespace {

using engine::ItemKind;

// Fills a batch directly, without the wire reader, and has to keep its rules: kinds, paths, sizes
// and hashes stay equally long, one slot per entry, with the hash left empty. Bytes of every kind
// are added up, but file_count grows for File alone.
engine::ReceivedBatch batch(std::string name,
                            std::vector<std::tuple<ItemKind, std::string, uint64_t>> entries) {
  engine::ReceivedBatch b;
  b.version = 2;
  b.sender_display_name = std::move(name);
  for (auto& [kind, path, size] : entries) {
    b.kinds.push_back(kind);
    b.paths.push_back(path);
    b.sizes.push_back(size);
    b.hashes.emplace_back();
    if (kind == ItemKind::File) ++b.file_count;
    b.total_bytes = engine::saturating_add(b.total_bytes, size);
  }
  b.item_count = uint32_t(b.paths.size());
  return b;
}

// Appears as the peer when the sender gave no display name, as in the second case.
const std::string kPeer(64, 'e');

TEST(IncomingRequest, DescriptionTable) {
  struct Case {
    engine::ReceivedBatch batch;
    uint64_t request_id;
    std::string json;
  };
  // Directories are left out of items, and a nested one gets no folder line of its own but counts
  // in its top folder: a holds a/b, a/c and a/c/d, so 3 items and 7 + 3 = 10 bytes. Text and
  // images add to total_bytes but not to total_files. The largest 64-bit id must come out digit
  // for digit, and quotes in a name are escaped while other UTF-8 stays as it is.
  const std::vector<Case> cases = {
      {batch("Laptop-7", {{ItemKind::Directory, "photos", 0},
                          {ItemKind::File, "photos/a.jpg", 100},
                          {ItemKind::File, "photos/b.jpg", 200},
                          {ItemKind::Text, "note.txt", 5}}),
       42,
       R"({"folders":[{"item_count":2,"name":"photos","total_bytes":300}],"items":[)"
       R"({"kind":"file","name":"photos/a.jpg","size":100},)"
       R"({"kind":"file","name":"photos/b.jpg","size":200},)"
       R"({"kind":"text","name":"note.txt","size":5}],"peer":"Laptop-7",)"
       R"("request_id":42,"total_bytes":305,"total_files":2})"},
      {batch("", {{ItemKind::Directory, "a", 0},
                  {ItemKind::File, "a/b", 7},
                  {ItemKind::Directory, "a/c", 0},
                  {ItemKind::File, "a/c/d", 3},
                  {ItemKind::Image, "clip.png", 9}}),
       18446744073709551615ull,
       R"({"folders":[{"item_count":3,"name":"a","total_bytes":10}],"items":[)"
       R"({"kind":"file","name":"a/b","size":7},{"kind":"file","name":"a/c/d","size":3},)"
       R"({"kind":"clipboard-image","name":"clip.png","size":9}],"peer":")" +
           kPeer + R"(","request_id":18446744073709551615,"total_bytes":19,"total_files":2})"},
      {batch("Ünï \"q\"", {{ItemKind::Directory, "empty", 0}}), 1,
       R"({"folders":[{"item_count":0,"name":"empty","total_bytes":0}],"items":[],)"
       R"("peer":"Ünï \"q\"","request_id":1,"total_bytes":0,"total_files":0})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::incoming_request_json(c.batch, kPeer, c.request_id), c.json);
    // The encoded form is the same JSON in base64url, so decoding must give back the identical
    // bytes.
    auto decoded =
        util::base64url_decode(engine::encode_incoming_request(c.batch, kPeer, c.request_id));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), c.json);
  }
}

}  // namespace
