// The shell operation table's argument check: a wrong type is answered with a message before
// any handler runs, so no toolkit call ever sees it. Needs no display.
#include "shell/operations.h"

#include <gtest/gtest.h>

#include <set>

namespace orvena::shell {
namespace {

// Inserting into the set answers false for a name already present, so two entries sharing one name
// fail here; a lookup by name would show just one of them.
TEST(ShellOperations, TableNamesAreUniqueAndPrefixed) {
  std::set<std::string_view> names;
  for (const auto& op : shell_operation_table()) {
    // The prefix is six characters long. For a shorter name substr returns what there is, so the
    // comparison fails instead of throwing.
    EXPECT_EQ(op.name.substr(0, 6), "shell:") << op.name;
    EXPECT_TRUE(names.insert(op.name).second) << op.name;
    EXPECT_FALSE(op.result.empty()) << op.name;
    EXPECT_NE(op.run, nullptr) << op.name;
  }
  // A failed ASSERT ends the test here, which keeps the next line from dereferencing a null
  // pointer.
  ASSERT_NE(find_shell_operation("shell:set_size"), nullptr);
  EXPECT_EQ(find_shell_operation("shell:set_size")->name, "shell:set_size");
  EXPECT_EQ(find_shell_operation("shell:Set_size"), nullptr);
  EXPECT_EQ(find_shell_operation("set_size"), nullptr);
}

// The rows cover a wrong type, a missing required key and an arguments value that is no object. A
// key holding null counts as present with the wrong type, as the `y` and `defaultPath` rows show,
// and 800.5 passes because a number need not be whole.
TEST(ShellOperations, WrongArgumentsAreRejectedWithTheKey) {
  struct Case {
    const char* name;
    // nlohmann::json turns a brace list of pairs whose first members are strings into an object,
    // so {{"width", 800}} is {"width":800}. An empty object has to be spelled out, as bare braces
    // would give null.
    Json args;
    const char* rejection;  // empty: accepted
  } cases[] = {
      // Dialogs: every key may be absent, but a present one must have its type.
      {"shell:open_dialog", Json::object(), ""},
      {"shell:open_dialog",
       {{"multiple", true}, {"directory", false}, {"filters", Json::array()}},
       ""},
      {"shell:open_dialog", {{"directory", "yes"}}, "argument `directory` must be a boolean"},
      {"shell:open_dialog", {{"multiple", 1}}, "argument `multiple` must be a boolean"},
      {"shell:open_dialog", {{"filters", "*.mp4"}}, "argument `filters` must be an array"},
      {"shell:open_dialog", {{"title", 7}}, "argument `title` must be a string"},
      {"shell:open_dialog", Json::array(), "the arguments must be an object"},
      {"shell:save_dialog", {{"defaultPath", nullptr}}, "argument `defaultPath` must be a string"},
      {"shell:save_dialog", {{"defaultPath", "a.png"}, {"filters", Json::array()}}, ""},
      {"shell:message_dialog", {{"kind", 3}, {"message", "m"}}, "argument `kind` must be a string"},
      {"shell:message_dialog", {{"message", Json::array()}}, "argument `message` must be a string"},
      {"shell:message_dialog", {{"message", "m"}, {"kind", "error"}}, ""},
      // Window operations.
      {"shell:set_size", {{"width", "800"}, {"height", 600}}, "argument `width` must be a number"},
      {"shell:set_size", {{"width", 800}}, "missing argument `height`"},
      {"shell:set_size", {{"width", 800.5}, {"height", 600}}, ""},
      {"shell:set_min_size", {{"width", true}, {"height", 1}}, "argument `width` must be a number"},
      {"shell:set_position", {{"x", 1}, {"y", nullptr}}, "argument `y` must be a number"},
      {"shell:set_fullscreen", {{"fullscreen", 1}}, "argument `fullscreen` must be a boolean"},
      {"shell:set_always_on_top", {{"enabled", "true"}}, "argument `enabled` must be a boolean"},
      {"shell:set_resizable", Json::object(), "missing argument `resizable`"},
      {"shell:set_title", {{"title", 5}}, "argument `title` must be a string"},
      {"shell:set_background",
       {{"red", 1}, {"green", 2}, {"blue", "3"}},
       "argument `blue` must be a number"},
      {"shell:minimize", "anything", ""},  // no arguments: whatever is given is ignored
  };
  for (const auto& c : cases) {
    const ShellOperation* op = find_shell_operation(c.name);
    ASSERT_NE(op, nullptr) << c.name;
    auto err = check_arguments(*op, c.args);
    if (*c.rejection == '\0') {
      EXPECT_EQ(err, std::nullopt) << c.name << " " << c.args.dump();
    } else {
      ASSERT_TRUE(err) << c.name << " " << c.args.dump();
      // The full text carries the operation's name in front, for example "shell:set_size: missing
      // argument `height`".
      EXPECT_EQ(*err, std::string(c.name) + ": " + c.rejection);
    }
  }
}

}  // namespace
}  // namespace orvena::shell
