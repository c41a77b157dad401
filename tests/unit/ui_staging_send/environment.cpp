#include <cstdlib>

#include "fakes/fake_rendezvous.h"
#include "support/offscreen_qt.h"
#include "unit/ui_staging_send/fixture.h"

namespace staging_send_test {

namespace {

const auto* const qt =
    ::testing::AddGlobalTestEnvironment(new test_support::OffscreenQt<>("unit_ui_staging_send"));

}  // namespace

ui::Attachment attachment(const fs::path& path, ui::ContentKind kind) {
  ui::Attachment item;
  item.path = path.string();
  item.kind = kind;
  return item;
}

ui::Attachment in_memory(const std::string& path, ui::ContentKind kind, const std::string& bytes) {
  ui::Attachment item = attachment(path, kind);
  item.in_memory = true;
  item.payload = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
  item.in_memory = true;
  return item;
}

}  // namespace staging_send_test
