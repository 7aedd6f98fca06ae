/*
 * Starts the program: main records the launch arguments, builds the definition and the handlers,
 * and hands both to the shell, whose result becomes the exit code. The definition carries two
 * lookups, one for files built into the program and one for fonts on disk that the registry
 * serves.
 */
#include <cstdio>

#include "app/app_definition.h"
#include "app/embedded_files.h"
#include "app/host.h"
#include "common/product.h"
#include "common/trace.h"
#include "fonts/fonts.h"
#include "launch/launch.h"

namespace orvena::app {

// Compares whole paths exactly, one entry after another; null means no such file. The pointer
// refers to the table's own entry, not a copy.
const shell::EmbeddedFile* find_embedded_file(std::string_view path) {
  for (const auto& f : embedded_files()) {
    if (f.path == path) return &f;
  }
  return nullptr;
}

// Only what the font registry handed out: an address the page makes up finds nothing.
shell::HostFile find_host_file(std::string_view path) {
  auto font = fonts::open_served_font(fonts::served_fonts(), path);
  if (!font) return {};
  // The descriptor is released to the caller, who must close it; otherwise it would go when `font`
  // does at the return.
  return {font->fd.release(), static_cast<int64_t>(font->size), font->media_type};
}

shell::AppDefinition app_definition() {
  shell::AppDefinition d;
  d.app_id = product::kAppId;
  d.product_name = product::kName;
  d.version = product::kVersion;
  d.width = product::kDefaultWidth;
  d.height = product::kDefaultHeight;
  d.min_width = product::kMinWidth;
  d.min_height = product::kMinHeight;
  d.start_page = "/index.html";
  d.content_security_policy = kContentSecurityPolicy;
  d.find_file = find_embedded_file;
  d.find_host_file = find_host_file;
  d.close_event = &shell::events::kCloseRequested;
  d.close_wait_ms = 2000;
  return d;
}

}  // namespace orvena::app

int main(int argc, char** argv) {
  using namespace orvena;
  trace::mark("main");
  launch::set_own_arguments(argc, argv);
  static const shell::AppDefinition definition = app::app_definition();
  int rc = shell::run(argc, argv, definition, app::make_handlers(app::host()));
  if (rc != 0) std::fprintf(stderr, "failed to start Orvena\n");
  return rc;
}
