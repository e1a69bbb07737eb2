/*
 * Builds the JavaScript the web views inject: the page's bridge (window.__ornifen__), a relay
 * between the page and the host's message channel, a top-frame guard and a double-click handler
 * for drag regions. Bridge and relay exchange window.postMessage messages of kind "ornifen:call"
 * and "ornifen:reply" with matching ids. The relay forwards calls to WebKit's or WebView2's
 * channel, and for a large body it fetches the body and moves its bytes back. The slicing helpers
 * are spliced into both scripts by with_task_slices, and each script is built once into a
 * function-local static.
 */
#include "host/page_scripts.h"

#include <string>

namespace ornifen::host {

namespace {

// Both the bridge and its relay do long work on the page's thread; each script runs in a world
// of its own, so each gets its own copy of this, placed inside its function.
constexpr std::string_view kTaskSlices = R"js(
  // Long work goes in slices of a few milliseconds; between them the tasks already queued,
  // input among them, run.
  var sliceTime = 8;
  var ticks = new MessageChannel();
  var resumes = [];
  ticks.port1.onmessage = function () {
    resumes.shift()();
  };
  function nextTask() {
    return new Promise(function (resume) {
      resumes.push(resume);
      ticks.port2.postMessage(0);
    });
  }
)js";

// The `before` part must open the function that the `after` part closes, so sliceTime and nextTask
// are in scope for the code after them. nextTask posts to a MessageChannel port, which queues a
// task, so awaiting it lets input already queued run first; resumes run in the order they were
// queued.
std::string with_task_slices(std::string_view before, std::string_view after) {
  std::string script;
  script.reserve(before.size() + kTaskSlices.size() + after.size());
  script.append(before).append(kTaskSlices).append(after);
  return script;
}

}  // namespace

// The bridge returns at once when window.__ornifen__ already exists, so a second injection into
// one document adds nothing. A typed array or ArrayBuffer goes as a "bytes" array of 0..255 and
// anything else as "args", with undefined sent as {}, which is the shape read_bridge_call accepts.
// Ids read "<documentKey>:<n>", and a reply settles only the pending call with that exact id.
std::string_view command_bridge_script() {
  // Arguments travel as JSON text, so the native side sees exactly what JSON.stringify
  // makes of them; an ArrayBuffer or typed array travels as its bytes. The page cannot reach
  // the message channel itself: each call goes by window.postMessage to the relay, which
  // lives in a script world of its own, and its reply comes back the same way.
  static constexpr std::string_view kBeforeSlices = R"js(
(function () {
  'use strict';
  if (window.__ornifen__) return;
  var pending = new Map();
  var lastId = 0;
  // A reply can outlive its page: the relay posts it to this window even after a reload. A key
  // of this document's own in every id keeps such a reply from settling a call of the next page.
  var documentKey = Array.from(crypto.getRandomValues(new Uint32Array(2))).join('.');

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

)js";
  // Replies are taken only from this window, where the relay posts them. An error field rejects; a
  // reply that is not an object rejects as ended without a reply; a status other than 200 rejects
  // with the decoded body. textOf decodes with stream:true, so a character split between chunks is
  // joined. invokeList turns an unusable held value, such as -1, 2.5 or "x", into 0, and call then
  // adds listHeld to the posted message.
  static constexpr std::string_view kAfterSlices = R"js(
  // A large body comes as the bytes the relay read, moved rather than copied. Decoding
  // megabytes at once would hold the page's thread, and every keystroke with it, so it is
  // decoded in slices that give way every few milliseconds, joined without copying them.
  var sliceSize = 1 << 20;
  async function textOf(chunks) {
    var decoder = new TextDecoder();
    var text = '';
    var since = performance.now();
    for (var i = 0; i < chunks.length; ++i) {
      for (var at = 0; at < chunks[i].length; at += sliceSize) {
        if (performance.now() - since >= sliceTime) {
          await nextTask();
          since = performance.now();
        }
        text += decoder.decode(chunks[i].subarray(at, at + sliceSize), { stream: true });
      }
    }
    return text + decoder.decode();
  }

  async function bodyOf(reply) {
    if (!Array.isArray(reply.chunks)) return reply.body;
    var text = await textOf(reply.chunks);
    return reply.bodyIs === 'json' ? JSON.parse(text) : text;
  }

  // A call made by invokeList settles with the body and what the host said of the list.
  function listReplyOf(reply, body) {
    return { body: body, list: reply.list, records: reply.records, listOf: reply.listOf };
  }

  // Only the relay of this window answers: a reply posted by any other frame is not one.
  window.addEventListener('message', function (event) {
    var data = event.data;
    if (event.source !== window || !data || data.kind !== 'ornifen:reply') return;
    var call = pending.get(data.id);
    if (!call) return;
    pending.delete(data.id);
    var reply = data.reply;
    if (data.error !== undefined) {
      call.reject(data.error);
    } else if (!reply || typeof reply !== 'object') {
      call.reject('Command ' + call.name + ' ended without a reply');
    } else {
      bodyOf(reply).then(function (body) {
        if (reply.status !== 200) call.reject(body);
        else call.resolve(call.asList ? listReplyOf(reply, body) : body);
      }, function (error) {
        call.reject(error && error.message ? error.message : String(error));
      });
    }
  });

  function call(cmd, args, held) {
    var name = String(cmd);
    return new Promise(function (resolve, reject) {
      var text;
      try {
        text = JSON.stringify(message(name, args));
      } catch (error) {
        reject(String(error));
        return;
      }
      var id = documentKey + ':' + ++lastId;
      var asList = held !== undefined;
      pending.set(id, { name: name, resolve: resolve, reject: reject, asList: asList });
      var posted = { kind: 'ornifen:call', id: id, text: text };
      if (asList) posted.listHeld = held;
      window.postMessage(posted, '*');
    });
  }

  function invoke(cmd, args) {
    return call(cmd, args, undefined);
  }

  // The same call, for a reply that is a list of records: the page names the list it holds
  // (the number the host gave it, 0 for none), and gets {body, list, records, listOf}. When
  // listOf is that list's number, the body holds the new list's parts: [from, count] for a run
  // of the held list's records, and each other record itself; otherwise the body is the reply
  // as invoke gives it, and the list, when numbered, can be named next time.
  function invokeList(cmd, args, held) {
    var number = Number(held);
    return call(cmd, args, number >= 0 && Number.isSafeInteger(number) ? number : 0);
  }

  Object.defineProperty(window, '__ornifen__', {
    value: Object.freeze({ invoke: invoke, invokeList: invokeList }),
    enumerable: false,
    configurable: false,
    writable: false
  });
})();
)js";
  // Built on first use and kept for the whole process, so the returned view stays valid.
  static const std::string script = with_task_slices(kBeforeSlices, kAfterSlices);
  return script;
}

namespace {

// The relay's channel for WebView2, shaped as WebKit's: postMessage(message) gives a promise
// of the host's reply, or is rejected with the host's error. WebView2 posts replies as
// messages of their own; each names the call it answers.
constexpr std::string_view kWebView2Channel = R"js(
  var channel = (function () {
    var webview = window.chrome.webview;
    var waiting = new Map();
    var lastId = 0;
    webview.addEventListener('message', function (event) {
      var data = event.data;
      var call = data && waiting.get(data.relayId);
      if (!call) return;
      waiting.delete(data.relayId);
      if (data.error !== undefined) {
        call.reject(new Error(data.error));
      } else {
        call.resolve(data.reply);
      }
    });
    return {
      postMessage: function (message) {
        return new Promise(function (resolve, reject) {
          var id = ++lastId;
          waiting.set(id, { resolve: resolve, reject: reject });
          webview.postMessage({ relayId: id, message: message });
        });
      }
    };
  })();
)js";

// Opens the relay's function; relay_script appends the engine's channel, then the slicing helpers
// and the handler, whose text closes it.
constexpr std::string_view kRelayStart = R"js(
(function () {
  'use strict';
)js";

constexpr std::string_view kWebKitChannel = R"js(
  var channel = window.webkit.messageHandlers.ornifen;

)js";

// The relay passes on every call posted to this window: the window's own page sends the call
// text as it is; a call from any other frame goes with that frame's origin, and the host
// refuses it. The reply goes back to the frame that posted the call.
std::string relay_script(std::string_view channel) {
  // Messages not shaped as a call are ignored. Replies go to '*' for the window itself or for a
  // frame with no usable origin ("null"), and otherwise only to the posting frame's origin. To the
  // host goes {frame, call} from another frame, {call, listHeld} from the page when listHeld is a
  // number, or else the bare call text. A reply with bodyAt is fetched without the cache, and its
  // chunks' buffers are transferred, de-duplicated because several chunks may share one buffer.
  static constexpr std::string_view kAfterSlices = R"js(
  // The body's bytes as they come: megabytes read in one go would hold the page's thread. The
  // page's bridge decodes them.
  async function chunksOf(response) {
    var reader = response.body.getReader();
    var chunks = [];
    var since = performance.now();
    for (;;) {
      var read = await reader.read();
      if (read.done) return chunks;
      chunks.push(read.value);
      if (performance.now() - since >= sliceTime) {
        await nextTask();
        since = performance.now();
      }
    }
  }

  function buffersOf(chunks) {
    return Array.from(new Set(chunks.map(function (chunk) { return chunk.buffer; })));
  }

  window.addEventListener('message', function (event) {
    var data = event.data;
    var source = event.source;
    if (!source || !data || typeof data !== 'object' || data.kind !== 'ornifen:call' ||
        typeof data.text !== 'string') {
      return;
    }
    var own = source === window;
    var target = own || !event.origin || event.origin === 'null' ? '*' : event.origin;
    var id = data.id;
    function answer(fields, moved) {
      fields.kind = 'ornifen:reply';
      fields.id = id;
      try {
        source.postMessage(fields, target, moved || []);
      } catch (error) {
        // the frame has gone
      }
    }
    // Only the window's own page is handed a list as its changes since the list it holds.
    var asList = own && typeof data.listHeld === 'number';
    var sent = !own ? { frame: String(event.origin), call: data.text }
                    : asList ? { call: data.text, listHeld: data.listHeld } : data.text;
    function fail(error) {
      answer({ error: error && error.message ? error.message : String(error) });
    }
    channel.postMessage(sent).then(function (reply) {
      if (!reply || typeof reply !== 'object' || typeof reply.bodyAt !== 'string') {
        answer({ reply: reply });
        return;
      }
      // A large body waits at an address of the application's own origin, to be read once.
      // Its bytes move to the frame that called ({chunks, bodyIs} in place of the body), whose
      // bridge decodes them: a copy of megabytes of text is never made on the way.
      fetch(reply.bodyAt, { cache: 'no-store' }).then(chunksOf).then(function (chunks) {
        answer({ reply: { status: reply.status, contentType: reply.contentType,
                          bodyIs: reply.bodyIs, chunks: chunks, list: reply.list,
                          records: reply.records, listOf: reply.listOf } }, buffersOf(chunks));
      }, fail);
    }, fail);
  });
})();
)js";
  // kRelayStart opens the function and the channel text defines var channel inside it, before the
  // helpers that use it.
  std::string before(kRelayStart);
  before += channel;
  return with_task_slices(before, kAfterSlices);
}

}  // namespace

std::string_view bridge_relay_script() {
  // Runs in the bridge's own script world, where alone WebKit's message channel exists.
  static const std::string script = relay_script(kWebKitChannel);
  return script;
}

std::string_view webview2_bridge_relay_script() {
  // The same relay over WebView2. Its waiting map drops each entry at the first reply with that
  // relayId, so a reply with an unknown id is ignored.
  static const std::string script = relay_script(kWebView2Channel);
  return script;
}

// The wrapped script runs only in the top frame of a document whose origin is exactly `origin`.
// `origin` is pasted unescaped between single quotes, so it must hold no quote.
std::string top_frame_script(std::string_view script, std::string_view origin) {
  std::string guarded = "if (window === window.top && window.location.origin === '";
  guarded += origin;
  guarded += "') {\n";
  guarded += script;
  guarded += "\n}\n";
  return guarded;
}

// Only a main-button double-click whose target itself carries data-ornifen-drag-region asks the
// window plug-in to toggle maximise; a click on a child of that element does not. The handler
// needs window.__ornifen__ to exist when the click happens.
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
