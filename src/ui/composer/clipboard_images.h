// Images pasted from the clipboard as in-memory items of the send list, and the image operations
// the send list, the history and the image viewer share: image names, decoding with the
// orientation tag applied, thumbnails and full-size previews, copying to the clipboard.
#pragma once

#include <QImage>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/state/app_state.h"
#include "util/error.h"

namespace ui {

inline constexpr size_t kClipboardImageLimit = 5;

// An image as the clipboard hands it over: RGBA, 8 bits per channel, rows top to bottom.
struct ClipboardImage {
  uint64_t width = 0;
  uint64_t height = 0;
  std::vector<uint8_t> rgba;
};

// Takes the clipboard's image into the send list; true when the clipboard held one, whether or
// not it could be added.
bool paste_clipboard(AppState& state);
// What pasting does once the clipboard gave an image.
void add_clipboard_image(AppState& state, const ClipboardImage& image);
util::Result<void> copy_image_to_clipboard(const std::string& path);

// Whether the last component's extension names an image format (ASCII case ignored).
bool is_image_extension(const std::string& path);
// Images whose header promises more decoded RGBA bytes than this are not loaded.
inline constexpr uint64_t kDecodedImageByteLimit = uint64_t(256) << 20;
// Registered in-memory bytes as they are, or a file with its orientation tag applied; none when
// it cannot be decoded or is larger than the limit.
std::optional<QImage> open_oriented_image(const std::string& path);
// The image scaled to fit 320 x 180 with its aspect ratio (small images grow), in RGBA.
QImage make_thumbnail(const QImage& image);
std::optional<QImage> load_image_preview(const std::string& path);
std::optional<QImage> load_image_large_preview(const std::string& path);

}  // namespace ui
