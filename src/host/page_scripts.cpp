#include "host/page_scripts.h"

namespace ornifen::host {

std::string_view command_bridge_script() {
  // Arguments travel as JSON text, so the native side sees exactly what JSON.stringify
  // makes of them; an ArrayBuffer or typed array travels as its bytes.
  static constexpr std::string_view kScript = R"js(
(function () {
  'use strict';
  if (window.__ornifen__) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.ornifen;

  function bytesOf(value) {
    if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value));
    return Array.from(new Uint8Array(value.buffer, value.byteOffset, value.byteLength));
  }

  function message(cmd, args) {
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      return { cmd: cmd, bytes: bytesOf(args) };
    }
    return { cmd: cmd, args: args === undefined ? {} : args };
  }

  function invoke(cmd, args) {
    var name = String(cmd);
    return new Promise(function (resolve, reject) {
      if (!channel) {
        reject('the command bridge is not available in this page');
        return;
      }
      var text;
      try {
        text = JSON.stringify(message(name, args));
      } catch (error) {
        reject(String(error));
        return;
      }
      channel.postMessage(text).then(function (reply) {
        if (!reply || typeof reply !== 'object') {
          reject('Command ' + name + ' ended without a reply');
        } else if (reply.status === 200) {
          resolve(reply.body);
        } else {
          reject(reply.body);
        }
      }, function (error) {
        reject(error && error.message ? error.message : String(error));
      });
    });
  }

  Object.defineProperty(window, '__ornifen__', {
    value: Object.freeze({ invoke: invoke }),
    enumerable: false,
    configurable: false,
    writable: false
  });
})();
)js";
  return kScript;
}

std::string_view drag_region_script() {
  static constexpr std::string_view kScript = R"js(
(function () {
  'use strict';
  document.addEventListener('dblclick', function (event) {
    var target = event.target;
    if (event.button !== 0 || !(target instanceof Element)) return;
    if (!target.hasAttribute('data-ornifen-drag-region')) return;
    window.__ornifen__.invoke('plugin:window|internal_toggle_maximize');
  });
})();
)js";
  return kScript;
}

}  // namespace ornifen::host
