// The engine's description of an incoming request read in one pass over its JSON text into the
// request event, keeping only the fields the desktop shows: no document of 50,000 items is built.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/engine_events.h"
#include "util/saturating.h"

namespace engine::events {
namespace {

using Json = nlohmann::json;

// What a JSON value is to the reader, from where it stands.
enum class Place : uint8_t { Description, Items, Item, Folders, Folder, Ignored };

class DescriptionReader final : public nlohmann::json_sax<Json> {
 public:
  explicit DescriptionReader(RequestIncoming& out) : out_(out) {
    out_ = RequestIncoming{};
    out_.described = false;
  }

  bool null() override { return scalar(Scalar{}); }
  bool boolean(bool) override { return scalar(Scalar{}); }
  bool number_integer(number_integer_t value) override {
    return scalar(Scalar{.count = value >= 0 ? uint64_t(value) : 0});
  }
  bool number_unsigned(number_unsigned_t value) override { return scalar(Scalar{.count = value}); }
  bool number_float(number_float_t, const string_t&) override { return scalar(Scalar{}); }
  bool string(string_t& value) override { return scalar(Scalar{.text = &value}); }
  bool binary(binary_t&) override { return scalar(Scalar{}); }

  // Whether the text's value is an object.
  bool saw_object() const { return saw_object_; }

  bool start_object(std::size_t) override {
    Place place = Place::Ignored;
    if (stack_.empty()) {
      saw_object_ = true;
      place = Place::Description;
    } else {
      Frame& parent = stack_.back();
      if (parent.place == Place::Items)
        place = Place::Item;
      else if (parent.place == Place::Folders)
        place = Place::Folder;
      else
        value_in(parent, Scalar{});
    }
    if (place == Place::Description) {
      out_ = RequestIncoming{};
      out_.described = true;
    }
    if (place == Place::Item) out_.items.emplace_back();
    if (place == Place::Folder) {
      folder_ = {};
      folder_named_ = false;
    }
    stack_.push_back({place, {}});
    return true;
  }
  bool end_object() override {
    if (stack_.back().place == Place::Folder) {
      if (folder_named_) out_.folders.push_back(std::move(folder_));
      folder_named_ = false;
    }
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    Place place = Place::Ignored;
    if (!stack_.empty()) {
      Frame& parent = stack_.back();
      if (parent.place == Place::Description && parent.key == "items") {
        place = Place::Items;
        out_.items.clear();
      } else if (parent.place == Place::Description && parent.key == "folders") {
        place = Place::Folders;
        out_.folders.clear();
      } else {
        value_in(parent, Scalar{});
      }
    }
    stack_.push_back({place, {}});
    return true;
  }
  bool end_array() override {
    stack_.pop_back();
    return true;
  }
  bool key(string_t& name) override {
    stack_.back().key = std::move(name);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  struct Frame {
    Place place;
    std::string key;
  };
  // A value that is no object or array: a text, a count (0 for anything but a whole number that
  // is not negative), or neither.
  struct Scalar {
    uint64_t count = 0;
    string_t* text = nullptr;
  };

  bool scalar(const Scalar& value) {
    if (!stack_.empty()) value_in(stack_.back(), value);
    return true;
  }

  // A later value of a name replaces an earlier one, as in a document of the text.
  void value_in(Frame& frame, const Scalar& value) {
    const std::string& key = frame.key;
    switch (frame.place) {
      case Place::Description:
        if (key == "peer") out_.peer = text_of(value);
        if (key == "total_files") out_.total_files = value.count;
        if (key == "total_bytes") out_.total_bytes = value.count;
        if (key == "items") out_.items.clear();
        if (key == "folders") out_.folders.clear();
        break;
      case Place::Items:
        // An entry that is no object is an item with nothing known of it.
        out_.items.emplace_back();
        break;
      case Place::Item: {
        RequestIncoming::Item& item = out_.items.back();
        if (key == "name") item.name = text_of(value);
        if (key == "kind") item.kind = text_of(value);
        if (key == "size") item.size = value.count;
        break;
      }
      case Place::Folder:
        if (key == "name") {
          folder_named_ = value.text != nullptr;
          if (value.text) folder_.name = std::move(*value.text);
        }
        if (key == "item_count") folder_.item_count = value.count;
        if (key == "total_bytes") folder_.total_bytes = value.count;
        break;
      case Place::Folders:
      case Place::Ignored:
        break;
    }
  }

  static std::optional<std::string> text_of(const Scalar& value) {
    if (!value.text) return std::nullopt;
    return std::move(*value.text);
  }

  RequestIncoming& out_;
  bool saw_object_ = false;
  std::vector<Frame> stack_;
  RequestIncoming::Folder folder_;
  bool folder_named_ = false;
};

// The listed items folded into the counts the desktop shows: each item's kind counted, each item
// inside a named folder counted towards the folder of its first name, and only the others kept.
// A path's beginnings up to each '/' are looked up, instead of comparing it with every folder.
void fold_listed_items(RequestIncoming& request) {
  std::unordered_map<std::string_view, uint64_t> files_in;
  for (const RequestIncoming::Folder& folder : request.folders) files_in.emplace(folder.name, 0);
  request.listed_items = request.items.size();
  auto loose = request.items.begin();
  for (auto item = request.items.begin(); item != request.items.end(); ++item) {
    const std::string_view kind = item->kind ? std::string_view(*item->kind) : "file";
    if (kind == "text") request.text_bytes = util::saturating_add(request.text_bytes, item->size);
    if (kind == "image" || kind == "clipboard-image") ++request.images;
    if (kind == "clipboard-image") ++request.pasted_images;
    bool inside = false;
    if (item->name && !files_in.empty()) {
      const std::string_view name = *item->name;
      size_t slash = name.find('/');
      // A file counts for the folder of its first name only ("a" for "a/b/c", not "a/b").
      if (slash != std::string_view::npos)
        if (auto folder = files_in.find(name.substr(0, slash)); folder != files_in.end()) {
          ++folder->second;
          inside = true;
        }
      inside = inside || files_in.contains(name);
      for (; !inside && slash != std::string_view::npos; slash = name.find('/', slash + 1))
        inside = files_in.contains(name.substr(0, slash));
    }
    if (inside) continue;
    if (loose != item) *loose = std::move(*item);
    ++loose;
  }
  request.items.erase(loose, request.items.end());
  for (RequestIncoming::Folder& folder : request.folders)
    folder.listed_files = files_in[folder.name];
}

}  // namespace

RequestIncoming request_incoming_of(std::string_view description_json) {
  RequestIncoming read;
  DescriptionReader reader(read);
  if (!nlohmann::json::sax_parse(description_json.begin(), description_json.end(), &reader) ||
      !reader.saw_object())
    return RequestIncoming{.described = false};
  fold_listed_items(read);
  return read;
}

}  // namespace engine::events
