#pragma once
// The frame of the media helper's test suites: files made once for the whole suite (ffmpeg at
// test time) in a folder of its own, and helpers started from the build's helper executable
// (ORVENA_MEDIA_HELPER, given by each test target) with the test hooks on.
#include <gtest/gtest.h>

#include <string>

#include "facts/facts_service.h"
#include "media_maker.h"
#include "test_support.h"

namespace orvena::test {

class HelperSuite : public ::testing::Test {
 protected:
  // A suite's SetUpTestSuite makes the folder first, then its files.
  static void make_folder() { dir_ = new TempDir(); }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  // Runs ffmpeg with `line` split at spaces; "@name" is that file in the suite's folder.
  static void make(const std::string& line) {
    ASSERT_TRUE(ffmpeg_line(dir_->path(), line)) << line;
  }
  static std::string path(const char* name) { return *dir_ / name; }

  static facts::HelperOptions options() {
    facts::HelperOptions o;
    o.program = ORVENA_MEDIA_HELPER;
    o.test_hooks = true;
    return o;
  }

  // One suite runs at a time, each with its own folder.
  static inline TempDir* dir_ = nullptr;
};

}  // namespace orvena::test
