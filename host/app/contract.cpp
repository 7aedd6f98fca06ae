// orvena_contract: prints the interface between host and page (commands, shell operations,
// events, with their argument schemas and answer types) as JSON, from the host's own tables.
// The page's checks compare their side against the committed copy; regenerate it with
//   build/orvena_contract > page/core/contract/host.json
#include <cstdio>
#include <nlohmann/json.hpp>
#include <span>

#include "commands/commands.h"
#include "common/product.h"
#include "common/schema.h"
#include "shell/events.h"
#include "shell/operations.h"

namespace {

using orvena::schema::ArgSpec;
using OrderedJson = nlohmann::ordered_json;

OrderedJson describe_args(std::span<const ArgSpec> args) {
  OrderedJson out = OrderedJson::array();
  for (const auto& a : args) {
    OrderedJson arg = {{"key", a.key}, {"type", orvena::schema::type_text(a.type)}};
    if (a.optional) arg["optional"] = true;
    out.push_back(std::move(arg));
  }
  return out;
}

template <class Entry>
OrderedJson describe_calls(std::span<const Entry> table) {
  OrderedJson out = OrderedJson::array();
  for (const auto& e : table) {
    out.push_back({{"name", e.name},
                   {"runsOn", orvena::schema::runs_on_text(e.runs_on)},
                   {"args", describe_args(e.args)},
                   {"result", e.result}});
  }
  return out;
}

}  // namespace

int main() {
  using namespace orvena;
  OrderedJson events = OrderedJson::array();
  for (const auto& e : shell::events::kAll) {
    events.push_back({{"name", e.name}, {"payload", e.payload}});
  }
  OrderedJson contract = {
      {"version", product::kVersion},
      {"appId", product::kAppId},
      {"commands", describe_calls(commands::command_table())},
      {"shellOperations", describe_calls(shell::shell_operation_table())},
      {"events", std::move(events)},
  };
  std::string text = contract.dump(2) + "\n";
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
