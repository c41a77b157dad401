#include "platform/desktop/application_icon.h"

#ifdef __APPLE__
#include <objc/message.h>
#include <objc/runtime.h>

namespace platform {
namespace {

template <class R, class... A>
R send(id receiver, const char* selector, A... arguments) {
  return reinterpret_cast<R (*)(id, SEL, A...)>(objc_msgSend)(receiver, sel_registerName(selector),
                                                              arguments...);
}

id class_object(const char* name) {
  return reinterpret_cast<id>(objc_getClass(name));
}

}  // namespace

void set_application_icon_image(const QByteArray& png) {
  id application_class = class_object("NSApplication");
  if (!application_class) return;
  id application = send<id>(application_class, "sharedApplication");
  if (png.isEmpty()) {
    send<void, id>(application, "setApplicationIconImage:", nil);
    return;
  }
  id data_class = class_object("NSData");
  id image_class = class_object("NSImage");
  if (!data_class || !image_class) return;
  id data = send<id, const void*, unsigned long>(
      data_class, "dataWithBytes:length:", png.constData(), static_cast<unsigned long>(png.size()));
  if (!data) return;
  id image = send<id, id>(send<id>(image_class, "alloc"), "initWithData:", data);
  if (!image) return;
  send<void, id>(application, "setApplicationIconImage:", image);
  send<void>(image, "release");
}

}  // namespace platform
#endif
