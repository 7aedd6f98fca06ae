/*
 * Checks how page requests are answered from Brotli-packed files: status, type, policy header and
 * unpacked body. fixture() fills a static store and a table pointing into it, then returns a
 * definition whose lookup searches that table. Tests must call fixture() before find(), which sees
 * an empty table until then.
 */
#include "shell/page_scheme.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

using namespace orvena::shell;

namespace {

struct Stored {
  std::string path, mime, raw, packed;
};

std::vector<Stored>& store() {
  static std::vector<Stored> files;
  return files;
}
std::vector<EmbeddedFile>& table() {
  static std::vector<EmbeddedFile> t;
  return t;
}

// Packs `raw` and keeps both forms, since the table needs the packed bytes and the original size.
void add(std::string path, std::string mime, std::string raw) {
  std::string packed(BrotliEncoderMaxCompressedSize(raw.size()) + 16, '\0');
  // Goes in as the buffer's capacity and comes back as the packed length, to which the buffer is
  // then cut.
  size_t n = packed.size();
  BrotliEncoderCompress(9, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                        reinterpret_cast<const uint8_t*>(raw.data()), &n,
                        reinterpret_cast<uint8_t*>(packed.data()));
  packed.resize(n);
  store().push_back({std::move(path), std::move(mime), std::move(raw), std::move(packed)});
}

const EmbeddedFile* find(std::string_view path) {
  for (auto& f : table()) {
    if (f.path == path) return &f;
  }
  return nullptr;
}

AppDefinition fixture() {
  // The store is static, so only the first call fills it; later calls reuse the same entries.
  if (store().empty()) {
    add("/index.html", "text/html; charset=utf-8", "<!doctype html><div id=\"root\"></div>");
    add("/assets/app-x.js", "text/javascript", "console.log('é')");
    add("/assets/app-x.css", "text/css", "body{}");
    add("/assets/f.woff2", "font/woff2", std::string(1000, '\x01'));
    add("/libass/w.wasm", "application/wasm", "wasm");
    add("/broken.js", "text/javascript", "ok");
    // Breaks the entry just added, /broken.js, while its raw size stays 2.
    store().back().packed = "garbage";
    // Built in a second pass because entries point into the stored strings: adding to the store
    // could reallocate it and move text held inside the string objects.
    for (auto& s : store()) {
      table().push_back({s.path, s.mime, reinterpret_cast<const unsigned char*>(s.packed.data()),
                         s.packed.size(), s.raw.size()});
    }
  }
  AppDefinition app;
  app.start_page = "/index.html";
  app.content_security_policy =
      "default-src 'self'; img-src 'self' {file}; connect-src 'self' {ipc} {file}";
  app.find_file = find;
  return app;
}

}  // namespace

// Documents and scripts carry the policy; styles, fonts, WebAssembly and the 404 answer do not.
// "/" must give the same answer as the start page.
TEST(PageScheme, ServesEmbeddedFilesWithTypesAndPolicy) {
  AppDefinition app = fixture();
  struct Case {
    const char* path;
    int status;
    const char* mime;
    bool policy;
  } cases[] = {
      {"/index.html", 200, "text/html; charset=utf-8", true},
      {"/", 200, "text/html; charset=utf-8", true},
      {"/assets/app-x.js", 200, "text/javascript", true},
      {"/assets/app-x.css", 200, "text/css", false},
      {"/assets/f.woff2", 200, "font/woff2", false},
      {"/libass/w.wasm", 200, "application/wasm", false},
      {"/missing.js", 404, "text/plain; charset=utf-8", false},
  };
  for (const auto& c : cases) {
    PageResponse r = page_response(app, c.path);
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_EQ(r.mime_type, c.mime) << c.path;
    bool has_policy = false;
    for (const auto& [k, v] : r.headers) {
      if (k == "Content-Security-Policy") {
        has_policy = true;
        EXPECT_EQ(
            v,
            "default-src 'self'; img-src 'self' orvena-file:; connect-src 'self' orvena://app "
            "orvena-file:");
      }
    }
    EXPECT_EQ(has_policy, c.policy) << c.path;
  }
  EXPECT_EQ(page_response(app, "/assets/app-x.js").body, "console.log('é')");
  EXPECT_EQ(page_response(app, "/assets/f.woff2").body, std::string(1000, '\x01'));
}

// Undecodable data must give an empty string, not partial text or a crash.
TEST(PageScheme, DamagedEntryDecompressesToNothing) {
  AppDefinition app = fixture();
  EXPECT_EQ(decompress(*find("/broken.js")), "");
}
