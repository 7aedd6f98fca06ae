// The thumbnail's JPEG through GdkPixbuf's writer (libjpeg underneath), whose quality scale is
// the 1 to 100 of libjpeg that the page's own encoder also follows.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <memory>
#include <string>

#include "facts/thumbnail.h"

namespace orvena::facts {
namespace {

struct PixbufUnref {
  void operator()(GdkPixbuf* p) const { g_object_unref(p); }
};
struct GFreeBytes {
  void operator()(gchar* p) const { g_free(p); }
};
struct ErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};

}  // namespace

Result<std::string> encode_jpeg(const RgbImage& image, int quality) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height * 3) {
    return make_error("empty picture");
  }
  // The pixbuf borrows the pixels; it is gone before `image` is.
  std::unique_ptr<GdkPixbuf, PixbufUnref> pixbuf(
      gdk_pixbuf_new_from_data(image.pixels.data(), GDK_COLORSPACE_RGB, FALSE, 8, image.width,
                               image.height, image.width * 3, nullptr, nullptr));
  if (!pixbuf) return make_error("out of memory");
  const std::string q = std::to_string(std::clamp(quality, 1, 100));
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* raw_error = nullptr;
  const gboolean ok = gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, "jpeg", &raw_error,
                                                "quality", q.c_str(), nullptr);
  std::unique_ptr<gchar, GFreeBytes> owned(buffer);
  std::unique_ptr<GError, ErrorFree> error(raw_error);
  if (!ok) {
    return make_error(std::string("the JPEG could not be written") +
                      (error ? std::string(" (") + error->message + ")" : std::string()));
  }
  return std::string(buffer, size);
}

}  // namespace orvena::facts
