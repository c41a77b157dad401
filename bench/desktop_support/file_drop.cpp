/*
 * Plays the source side of an XDND drag over its own X connection, with no real pointer involved.
 * The paths are first turned into one URI list, which is handed out as the XdndSelection. Enter
 * and position messages open the drag, and the drop is sent only after the target's status accepts
 * it. One event loop does both waits and serves selection requests meanwhile, since the target
 * fetches the data through the same connection. An empty string means the finished message
 * arrived; otherwise the text names the step that failed.
 */
#include "file_drop.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace desktop_bench {
namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  // The 0 is only_if_exists, so the server creates a name it has not seen yet.
  auto reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
  xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return found;
}

// Takes at most five values, the room in data32; with an empty event mask the server delivers to
// the client that created the window.
void send_message(xcb_connection_t* c, xcb_window_t to, xcb_atom_t type,
                  std::initializer_list<uint32_t> data) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = to;
  event.type = type;
  int i = 0;
  for (uint32_t value : data) event.data.data32[i++] = value;
  xcb_send_event(c, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  xcb_flush(c);
}

std::string uri_list(const std::vector<std::filesystem::path>& paths) {
  static const char* kHex = "0123456789ABCDEF";
  std::string list;
  for (const auto& path : paths) {
    list += "file://";
    for (unsigned char ch : path.string()) {
      if (std::isalnum(ch) || std::strchr("/-_.~", ch)) {
        list += char(ch);
      } else {
        list += '%';
        list += kHex[ch >> 4];
        list += kHex[ch & 15];
      }
    }
    list += "\r\n";
  }
  return list;
}

}  // namespace

std::string drop_files(const std::string& display, uint32_t target, int x, int y,
                       const std::vector<std::filesystem::path>& paths) {
  // xcb_connect returns an object even on failure, so the error check is needed. Disconnecting on
  // every return path also ends the source window and its selection ownership.
  std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(
      xcb_connect(display.c_str(), nullptr), xcb_disconnect);
  xcb_connection_t* c = connection.get();
  if (xcb_connection_has_error(c)) return "cannot connect to the display";
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  xcb_window_t source = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, source, screen->root, -10, -10, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  const xcb_atom_t selection = atom(c, "XdndSelection"), enter = atom(c, "XdndEnter"),
                   position = atom(c, "XdndPosition"), status = atom(c, "XdndStatus"),
                   drop = atom(c, "XdndDrop"), finished = atom(c, "XdndFinished"),
                   leave = atom(c, "XdndLeave"), copy = atom(c, "XdndActionCopy"),
                   uris = atom(c, "text/uri-list");
  // Owned before the enter message, so a request from the target already finds this window.
  xcb_set_selection_owner(c, source, selection, XCB_CURRENT_TIME);
  const std::string list = uri_list(paths);

  // Answers the target's request for the data; true for a ClientMessage of `wanted`.
  auto wait_for = [&](xcb_atom_t wanted, uint32_t* first_flags) {
    // Each wait gets its own ten seconds.
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
      xcb_generic_event_t* event = xcb_poll_for_event(c);
      if (!event) {
        if (xcb_connection_has_error(c)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      // Masks off the top bit that marks events made by SendEvent, as client messages are.
      uint8_t kind = event->response_type & 0x7f;
      bool done = false;
      if (kind == XCB_SELECTION_REQUEST) {
        auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
        xcb_selection_notify_event_t answer{};
        answer.response_type = XCB_SELECTION_NOTIFY;
        answer.time = request->time;
        answer.requestor = request->requestor;
        answer.selection = request->selection;
        answer.target = request->target;
        // None tells the requestor that the conversion was refused; it stays so for any type but
        // the URI list.
        answer.property = XCB_ATOM_NONE;
        if (request->target == uris) {
          // Older requestors may leave the property empty, and the target atom then names it.
          xcb_atom_t property = request->property ? request->property : request->target;
          xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property, uris, 8,
                              uint32_t(list.size()), list.data());
          answer.property = property;
        }
        xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&answer));
        xcb_flush(c);
      } else if (kind == XCB_CLIENT_MESSAGE) {
        auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
        if (message->type == wanted) {
          if (first_flags) *first_flags = message->data.data32[1];
          done = true;
        }
      }
      std::free(event);
      if (done) return true;
    }
    return false;
  };

  // Version 5, one type given in the message itself.
  send_message(c, target, enter, {source, 5u << 24, uris, 0, 0});
  // The root position is packed into one word: x=300, y=200 gives 0x012C00C8.
  send_message(c, target, position,
               {source, 0, (uint32_t(x) << 16) | uint32_t(y), XCB_CURRENT_TIME, copy});
  uint32_t flags = 0;
  if (!wait_for(status, &flags)) return "the target never answered the drag";
  // Bit 0 of the status flags says whether the target would accept a drop here.
  if (!(flags & 1)) {
    send_message(c, target, leave, {source, 0, 0, 0, 0});
    return "the target refused the drag";
  }
  send_message(c, target, drop, {source, 0, XCB_CURRENT_TIME, 0, 0});
  if (!wait_for(finished, nullptr)) return "the target never finished the drop";
  return {};
}

}  // namespace desktop_bench
