#include "shell/page_scripts.h"

namespace cobblestrand::shell {
namespace {

constexpr std::string_view kBridgeScript = R"JS((() => {
  'use strict';
  if (window.top !== window) return;
  const token = '@TOKEN@';
  const handler = window.webkit && window.webkit.messageHandlers &&
    window.webkit.messageHandlers.@HANDLER@;
  const post = handler ? handler.postMessage.bind(handler) : null;
  const toError = (failure) => failure instanceof Error ? failure : new Error(String(failure));

  function read(answer, command) {
    if (typeof answer !== 'string' || answer.length === 0) {
      throw new Error('The message bridge gave no answer to ' + command);
    }
    const body = answer.slice(1);
    if (answer[0] === 'v') return JSON.parse(body);
    if (answer[0] === 'e') throw JSON.parse(body);
    if (answer[0] === 'r') throw body;
    if (answer[0] === 'b') return take(body, command);
    throw new Error('The message bridge gave an unknown answer to ' + command);
  }

  function send(command, args) {
    let sent;
    try {
      sent = post(JSON.stringify({ token, cmd: String(command), args: args === undefined ? {} : args }));
    } catch (failure) {
      return Promise.reject(toError(failure));
    }
    return Promise.resolve(sent).catch((failure) => { throw toError(failure); });
  }

  function invoke(command, args) {
    if (!post) return Promise.reject(new Error('The message bridge is not available'));
    return send(command, args).then((answer) => read(answer, command));
  }

  // Big values: the ids this page asked for, each with the text once `receive` has it.
  const taking = new Map();
  function take(id, command) {
    taking.set(id, null);
    return send('@TAKE@', { id }).then((answer) => {
      const received = taking.get(id);
      taking.delete(id);
      if (!received) return read(answer, command);
      // Text of ASCII only is also Latin-1, which decodes faster than UTF-8.
      return JSON.parse(new TextDecoder(received.ascii ? 'latin1' : 'utf-8').decode(received.bytes));
    }, (failure) => {
      taking.delete(id);
      throw failure;
    });
  }
  function receive(id, bytes, ascii) {
    if (!taking.has(id) || taking.get(id) !== null || !(bytes instanceof Uint8Array)) return false;
    taking.set(id, { bytes, ascii: ascii === true });
    return true;
  }

  const channels = new Map();
  let nextChannel = 1;
  function channel(onMessage) {
    const id = nextChannel++;
    channels.set(id, { onMessage, next: 0, waiting: new Map() });
    return Object.freeze({
      id,
      close: () => { channels.delete(id); },
      toJSON: () => ({ __cobblestrandChannel: id }),
    });
  }
  function deliver(id, index, message) {
    const state = channels.get(id);
    if (!state) return;
    state.waiting.set(index, message);
    while (state.waiting.has(state.next)) {
      const next = state.waiting.get(state.next);
      state.waiting.delete(state.next);
      state.next += 1;
      try { state.onMessage(next); } catch (failure) { console.error(failure); }
    }
  }

  Object.defineProperty(window, '__COBBLESTRAND_BRIDGE__', {
    value: Object.freeze({ invoke, channel, deliver, receive }),
    enumerable: false, configurable: false, writable: false,
  });
})();
)JS";

constexpr std::string_view kLinkClickScript = R"JS((() => {
  'use strict';
  if (window.top !== window) return;
  const schemes = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.target instanceof Element ? event.target.closest('a[href]') : null;
    if (!link || !(link.target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    let url;
    try { url = new URL(link.getAttribute('href'), document.baseURI); } catch (failure) { return; }
    if (!schemes.includes(url.protocol)) return;
    event.preventDefault();
    window.__COBBLESTRAND_BRIDGE__.invoke('plugin:opener|open_url', { url: url.href }).catch(() => {});
  });
})();
)JS";

void replace(std::string& text, std::string_view placeholder, std::string_view value) {
    text.replace(text.find(placeholder), placeholder.size(), value);
}

}  // namespace

std::string bridge_script(std::string_view token) {
    std::string script(kBridgeScript);
    replace(script, "@TOKEN@", token);
    replace(script, "@HANDLER@", kBridgeHandlerName);
    replace(script, "@TAKE@", kTakeAnswerCommand);
    return script;
}

std::string_view link_click_script() {
    return kLinkClickScript;
}

}  // namespace cobblestrand::shell
