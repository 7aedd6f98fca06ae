/*
 * Checks the JSON arguments of a call against its list of ArgSpec entries and rewrites path
 * arguments in place. check_arguments comes first and returns a rejection text for the first
 * mismatch; convert_paths then works on arguments of a known shape. The remaining functions turn
 * the enums into words for messages and descriptions.
 */
#include "common/schema.h"

namespace orvena::schema {
namespace {

const char* type_phrase(ArgType t) {
  switch (t) {
    case ArgType::String:
    case ArgType::Path:
      return "a string";
    case ArgType::Boolean:
      return "a boolean";
    case ArgType::Number:
      return "a number";
    case ArgType::StringArray:
    case ArgType::PathArray:
      return "an array of strings";
    case ArgType::Object:
      return "an object";
    case ArgType::Array:
      return "an array";
  }
  return "?";
}

bool matches(const nlohmann::json& v, ArgType t) {
  switch (t) {
    case ArgType::String:
    case ArgType::Path:
      return v.is_string();
    case ArgType::Boolean:
      return v.is_boolean();
    case ArgType::Number:
      return v.is_number();
    case ArgType::Object:
      return v.is_object();
    case ArgType::Array:
      return v.is_array();
    case ArgType::StringArray:
    case ArgType::PathArray:
      if (!v.is_array()) return false;
      // An empty array passes, while one element of another type, such as the 1 in ["a", 1],
      // rejects the whole argument.
      for (const auto& e : v) {
        if (!e.is_string()) return false;
      }
      return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> check_arguments(std::string_view call, std::span<const ArgSpec> schema,
                                           const nlohmann::json& args) {
  // Must come before the object test: a call without arguments accepts any JSON here, even null.
  if (schema.empty()) return std::nullopt;
  if (!args.is_object()) return std::string(call) + ": the arguments must be an object";
  // The loop follows the schema and not `args`, so keys the schema doesn't name go unreported, and
  // of several wrong arguments the first in schema order is named.
  for (const auto& arg : schema) {
    auto it = args.find(arg.key);
    if (it == args.end()) {
      if (arg.optional) continue;
      return std::string(call) + ": missing argument `" + std::string(arg.key) + "`";
    }
    // A key present with the value null is not treated as absent: null matches no ArgType, so even
    // an optional argument fails here.
    if (!matches(*it, arg.type)) {
      return std::string(call) + ": argument `" + std::string(arg.key) + "` must be " +
             type_phrase(arg.type);
    }
  }
  return std::nullopt;
}

bool has_paths(std::span<const ArgSpec> schema) {
  for (const auto& arg : schema) {
    if (arg.type == ArgType::Path || arg.type == ArgType::PathArray) return true;
  }
  return false;
}

void convert_paths(std::span<const ArgSpec> schema, nlohmann::json& args,
                   std::string (*convert)(std::string_view)) {
  for (const auto& arg : schema) {
    if (arg.type != ArgType::Path && arg.type != ArgType::PathArray) continue;
    auto it = args.find(arg.key);
    // An optional path that was left out stays absent; nothing is inserted for it.
    if (it == args.end()) continue;
    if (it->is_string()) {
      *it = convert(it->get_ref<const std::string&>());
    } else if (it->is_array()) {
      for (auto& e : *it) {
        if (e.is_string()) e = convert(e.get_ref<const std::string&>());
      }
    }
  }
}

std::string_view type_text(ArgType t) {
  switch (t) {
    case ArgType::String:
      return "string";
    case ArgType::Boolean:
      return "boolean";
    case ArgType::Number:
      return "number";
    case ArgType::StringArray:
      return "string[]";
    case ArgType::Object:
      return "object";
    case ArgType::Array:
      return "array";
    case ArgType::Path:
      return "path";
    case ArgType::PathArray:
      return "path[]";
  }
  return "?";
}

std::string_view runs_on_text(RunsOn r) {
  switch (r) {
    case RunsOn::WorkerPool:
      return "worker-pool";
    case RunsOn::WorkerQueue:
      return "worker-queue";
    // Shares the return below the switch, which also gives the function a result for a value
    // outside the enum.
    case RunsOn::EventLoop:
      break;
  }
  return "event-loop";
}

}  // namespace orvena::schema
