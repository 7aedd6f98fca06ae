#pragma once
// The page's window and dialog operations ("shell:" names) as one table of the same form as
// the command table: name, argument schema, thread, answer type, handler. The arguments are
// checked against the schema before any handler runs.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/schema.h"
#include "shell/shell.h"

namespace orvena::shell {

struct ShellOperation {
  std::string_view name;  // with its "shell:" prefix, as the page sends it
  std::span<const schema::ArgSpec> args;
  schema::RunsOn runs_on;
  std::string_view result;  // the answer's type as the page writes it
  // Event-loop thread. Answers through `reply`, now or later (dialogs).
  void (*run)(const Json& args, const Reply& reply);
};

std::span<const ShellOperation> shell_operation_table();
const ShellOperation* find_shell_operation(std::string_view name);  // exact, case-sensitive

// nullopt when `args` matches the operation's schema, else the rejection text.
std::optional<std::string> check_arguments(const ShellOperation& op, const Json& args);

}  // namespace orvena::shell
