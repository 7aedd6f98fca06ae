#pragma once
// The page's side of the transport, injected before any page script runs. The page reaches
// the host only through window.__orvena (invoke, listen); the host reaches listeners through
// the non-enumerable window.__orvenaEmit.
namespace orvena::shell {

inline constexpr const char* kBridgeScript = R"JS(
(() => {
  const handler = window.webkit.messageHandlers.orvena;
  const listeners = new Map();
  const invoke = (command, args) =>
    handler.postMessage(JSON.stringify({ command: String(command), args: args === undefined ? {} : args }))
      .then((text) => JSON.parse(text), (e) => {
        throw new Error(e instanceof Error ? e.message : String(e));
      });
  const listen = (event, callback) => {
    let set = listeners.get(event);
    if (!set) listeners.set(event, (set = new Set()));
    const entry = { callback };
    set.add(entry);
    return () => set.delete(entry);
  };
  const emit = (event, payload) => {
    const set = listeners.get(event);
    if (!set) return;
    for (const { callback } of [...set]) {
      try { callback(payload); } catch (e) { setTimeout(() => { throw e; }); }
    }
  };
  Object.defineProperty(window, '__orvena', { value: Object.freeze({ invoke, listen }) });
  Object.defineProperty(window, '__orvenaEmit', { value: emit });
})();
)JS";

}  // namespace orvena::shell
