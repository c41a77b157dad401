// Opening paths and the download page starts the desktop's opener with one argument; revealing
// asks the file manager, or opens the folder when there is none.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <thread>

#include "desktop_session.h"
#include "platform/desktop/desktop_open.h"
#include "ui/desktop_services/open_locations.h"

namespace {

using desktop_test::DesktopSession;
using desktop_test::record_lines;
using desktop_test::wait_until;

// Drives path, item, reveal and download-page opening against the test session's desktop opener,
// which records its runs, one line each, with tab-separated fields. A test calls a ui or platform
// function, then next_opened() waits for the following line and compares the argument count and
// argument. opened_ is the read position in that record, so each expected run has to be consumed
// in order, or later comparisons see an older line. Refusals are checked by
// expect_nothing_opened(), which triggers a known opening afterwards and requires that one to come
// next. Paths are built under root_, which SetUp() recreates for each test.
class OpenLocations : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile::remove(record());
    root_ = DesktopSession::get().temporary_path(
        QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // The directory is named after the test, so an earlier run may have left files there.
    // QFile::link() does not overwrite an existing name, so leftover links would make the link
    // tests fail.
    QDir(root_).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(root_ + "/folder"));
    QFile file(root_ + "/folder/file.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  static QString record() { return DesktopSession::get().opener_record(); }

  // The next run of the opener: its argument count and arguments.
  QStringList next_opened() {
    // With opened_ at 2, this waits until the record holds at least three lines and returns the
    // third. On a timeout it returns an empty list and leaves opened_ alone, so the caller's
    // comparison fails.
    const auto index = opened_;
    if (!wait_until([&] { return record_lines(record()).size() > index; })) return {};
    ++opened_;
    return record_lines(record())[index].split(u'\t');
  }

  // Runs `refused`, then something that opens `marker`: the marker must be the next run.
  void expect_nothing_opened(const std::function<void()>& refused, const std::string& what) {
    // Waiting cannot prove that nothing was started, so the marker bounds the wait: a run caused
    // by `refused` would take the marker's place in the record. `refused` must not consume lines
    // itself.
    refused();
    const QString marker = root_ + "/folder";
    platform::open_with_desktop(marker);
    EXPECT_EQ(next_opened(), (QStringList{"1", marker})) << what;
  }

  QString root_;
  qsizetype opened_ = 0;
};

TEST_F(OpenLocations, OpenPathOpensTheFolderThatHoldsIt) {
  struct Case {
    QString given, opened;
  };
  // SetUp() creates only root_/folder, so the last two cases also need their target folder to be
  // created, which the isDir() check confirms. The tab sits in the file name, not in the expected
  // folder, because a tab in the argument would split the recorded line into an extra field.
  const std::vector<Case> cases = {
      {root_ + "/folder", root_ + "/folder"},
      {root_ + "/folder/file.txt", root_ + "/folder"},
      {root_ + "/missing/deeper/file.txt", root_ + "/missing/deeper"},
      {root_ + "/with space/and\ttab", root_ + "/with space"},
  };
  for (const auto& c : cases) {
    ui::open_path(c.given);
    EXPECT_EQ(next_opened(), (QStringList{"1", c.opened})) << c.given.toStdString();
    EXPECT_TRUE(QFileInfo(c.opened).isDir()) << c.opened.toStdString();
  }
  expect_nothing_opened([] { ui::open_path(QStringLiteral("  \t")); }, "blank path");
}

TEST_F(OpenLocations, OpenItemOnlyWhatExists) {
  ui::open_item(root_ + "/folder/file.txt");
  EXPECT_EQ(next_opened(), (QStringList{"1", root_ + "/folder/file.txt"}));
  ASSERT_TRUE(QFile::link(root_ + "/folder/file.txt", root_ + "/link"));
  ui::open_item(root_ + "/link");
  // The link is opened under its own path, not under that of the file it points to.
  EXPECT_EQ(next_opened(), (QStringList{"1", root_ + "/link"}));
  // root_/gone is never created, so the link itself is present but leads nowhere. It must count as
  // missing.
  ASSERT_TRUE(QFile::link(root_ + "/gone", root_ + "/dangling"));
  expect_nothing_opened([&] { ui::open_item(root_ + "/dangling"); }, "dangling link");
  expect_nothing_opened([&] { ui::open_item(root_ + "/folder/none.txt"); }, "missing file");
  expect_nothing_opened([] { ui::open_item(QStringLiteral(" ")); }, "blank path");
}

TEST_F(OpenLocations, TheOpenerTakesOnlyAbsolutePathsAndUrls) {
  for (const char* refused : {"", "relative/path", "-h", "--help", "c:/x", "file"}) {
    expect_nothing_opened([&] { EXPECT_FALSE(platform::open_with_desktop(refused)); }, refused);
  }
}

TEST_F(OpenLocations, OnlyTheDownloadPageIsOpened) {
  // The second address shows that the host is lowercased before it reaches the opener, while the
  // path and a known fragment are passed on unchanged.
  const std::pair<const char*, const char*> opened[] = {
      {"https://raroruvud.app/raroruvud", "https://raroruvud.app/raroruvud"},
      {"https://RaRoRuVuD.app/raroruvud#linux", "https://raroruvud.app/raroruvud#linux"},
      {"https://raroruvud.app/raroruvud#android", "https://raroruvud.app/raroruvud#android"},
  };
  for (const auto& [address, normalised] : opened) {
    ui::open_download_url(QString::fromUtf8(address));
    EXPECT_EQ(next_opened(), (QStringList{"1", QString::fromUtf8(normalised)})) << address;
  }
  // Most of these differ from an accepted address in one respect: scheme, host, port, query,
  // trailing slash, path or fragment. The explicit :443 is refused although it is the default port
  // of https, so the comparison is stricter than URL equivalence.
  for (const char* address : {
           "http://raroruvud.app/raroruvud",
           "https://example.org/raroruvud",
           "https://raroruvud.app.example.org/raroruvud",
           "https://raroruvud.app:443/raroruvud",
           "https://raroruvud.app/raroruvud?x=1",
           "https://raroruvud.app/raroruvud/",
           "https://raroruvud.app/other",
           "https://raroruvud.app/raroruvud#beos",
           "file:///etc/passwd",
           "raroruvud.app/raroruvud",
           "not a url at all",
       }) {
    expect_nothing_opened([&] { ui::open_download_url(QString::fromUtf8(address)); }, address);
  }
}

TEST_F(OpenLocations, RevealWithoutAFileManagerOpensTheFolder) {
  ui::reveal_path(root_ + "/folder/file.txt");
  EXPECT_EQ(next_opened(), (QStringList{"1", root_ + "/folder"}));
  // The folder exists here, yet a missing file must not fall back to opening it.
  expect_nothing_opened([&] { ui::reveal_path(root_ + "/folder/none.txt"); }, "missing file");
}

TEST_F(OpenLocations, RevealAsksTheFileManager) {
  const QString shown = DesktopSession::get().temporary_path("file-manager.log");
  auto file_manager = DesktopSession::get().start_file_manager(shown);
  ui::reveal_path(root_ + "/folder/file.txt");
  ASSERT_TRUE(wait_until([&] { return !record_lines(shown).isEmpty(); }));
  // One line is expected in the whole log, so a second request would fail too. The file travels as
  // a percent-encoded file URL, and the tab after it leaves an empty last field.
  EXPECT_EQ(
      record_lines(shown),
      (QStringList{"ShowItems\t" +
                   QUrl::fromLocalFile(root_ + "/folder/file.txt").toString(QUrl::FullyEncoded) +
                   "\t"}));
  // The file manager answered: the folder is not opened as well.
  expect_nothing_opened([] {}, "after the file manager answered");
}

}  // namespace
