#pragma once
// Argument schemas of the calls the page may make, shared by the command table and the shell
// operation table so that both check their arguments the same way and describe them alike.
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvena::schema {

// Path and PathArray are strings on the wire holding paths in the page's form (the platform's
// path_to_page); the host turns them back into native paths before any handler sees them.
enum class ArgType { String, Boolean, Number, StringArray, Object, Array, Path, PathArray };

struct ArgSpec {
  std::string_view key;
  ArgType type;
  bool optional = false;  // the key may be absent; when present it must have the type
};

// WorkerQueue: one worker thread that runs its calls in the order they arrive, for writes
// whose order matters (an older document must never land after a newer one).
enum class RunsOn { EventLoop, WorkerPool, WorkerQueue };

// nullopt when `args` matches `schema`, else the rejection text, which names the call and the
// key. A call without arguments ignores whatever object it is given.
std::optional<std::string> check_arguments(std::string_view call, std::span<const ArgSpec> schema,
                                           const nlohmann::json& args);

// Whether the schema declares any Path or PathArray argument.
bool has_paths(std::span<const ArgSpec> schema);
// Passes every Path and PathArray argument present in `args` through `convert`, in place.
// `args` must already match the schema.
void convert_paths(std::span<const ArgSpec> schema, nlohmann::json& args,
                   std::string (*convert)(std::string_view));

// The type as the page writes it ("string", "string[]", "path", ...).
std::string_view type_text(ArgType t);
std::string_view runs_on_text(RunsOn r);

}  // namespace orvena::schema
