#include "shell/page_scripts.h"

namespace cobblestrand::shell {
namespace {

constexpr std::string_view kBridgeScript = R"JS((() => {
  'use strict';
  if (window.top !== window) return;
  // Every built-in the bridge uses is taken now, before any script of the page runs: a page
  // script that replaced one later (JSON.stringify, a prototype's method) would otherwise be
  // handed the token, or the answers, at the next call.
  const apply = Reflect.apply;
  const { stringify, parse } = JSON;
  const toText = String;
  const BridgeError = Error;
  const { freeze, defineProperty } = Object;
  const BridgeMap = Map;
  const { get: mapGet, set: mapSet, has: mapHas, delete: mapDelete } = Map.prototype;
  const BridgePromise = Promise;
  const then = Promise.prototype.then;
  const Decoder = TextDecoder;
  const decode = TextDecoder.prototype.decode;
  const Bytes = Uint8Array;
  const charAt = String.prototype.charAt;
  const slice = String.prototype.slice;
  const logError = console.error;

  const token = '@TOKEN@';
  const handler = window.webkit && window.webkit.messageHandlers &&
    window.webkit.messageHandlers.@HANDLER@;
  const postMessage = handler ? handler.postMessage : null;
  const toError = (failure) => failure instanceof BridgeError ? failure : new BridgeError(toText(failure));
  const onSettled = (promise, onValue, onFailure) => apply(then, promise, [onValue, onFailure]);

  // The message text is put together here, so the token never passes through anything that the
  // page's own objects could see (a toJSON of an argument, say).
  function message(command, args) {
    const argsText = stringify(args === undefined ? {} : args);
    return '{"token":"' + token + '","cmd":' + stringify(toText(command)) +
      (argsText === undefined ? '' : ',"args":' + argsText) + '}';
  }

  function read(answer, command) {
    if (typeof answer !== 'string' || answer.length === 0) {
      throw new BridgeError('The message bridge gave no answer to ' + command);
    }
    const kind = apply(charAt, answer, [0]);
    const body = apply(slice, answer, [1]);
    if (kind === 'v') return parse(body);
    if (kind === 'e') throw parse(body);
    if (kind === 'r') throw body;
    if (kind === 'b') return take(body, command);
    throw new BridgeError('The message bridge gave an unknown answer to ' + command);
  }

  function send(command, args) {
    let sent;
    try {
      sent = apply(postMessage, handler, [message(command, args)]);
    } catch (failure) {
      return new BridgePromise((resolve, reject) => reject(toError(failure)));
    }
    return new BridgePromise((resolve, reject) => {
      onSettled(sent, resolve, (failure) => reject(toError(failure)));
    });
  }

  function invoke(command, args) {
    if (!postMessage) {
      return new BridgePromise((resolve, reject) =>
        reject(new BridgeError('The message bridge is not available')));
    }
    return new BridgePromise((resolve, reject) => {
      onSettled(send(command, args), (answer) => {
        let value;
        try { value = read(answer, command); } catch (failure) { reject(failure); return; }
        // A big value comes by a second call; chained here, not through its `then`.
        if (value instanceof BridgePromise) onSettled(value, resolve, reject);
        else resolve(value);
      }, reject);
    });
  }

  // Big values: the ids this page asked for, each with the text once `receive` has it.
  const taking = new BridgeMap();
  function take(id, command) {
    apply(mapSet, taking, [id, null]);
    return new BridgePromise((resolve, reject) => {
      onSettled(send('@TAKE@', { id }), (answer) => {
        const received = apply(mapGet, taking, [id]);
        apply(mapDelete, taking, [id]);
        try {
          if (!received) {
            resolve(read(answer, command));
            return;
          }
          // Text of ASCII only is also Latin-1, which decodes faster than UTF-8.
          const decoder = new Decoder(received.ascii ? 'latin1' : 'utf-8');
          resolve(parse(apply(decode, decoder, [received.bytes])));
        } catch (failure) {
          reject(failure);
        }
      }, (failure) => {
        apply(mapDelete, taking, [id]);
        reject(failure);
      });
    });
  }
  function receive(id, bytes, ascii) {
    if (!apply(mapHas, taking, [id]) || apply(mapGet, taking, [id]) !== null ||
        !(bytes instanceof Bytes)) {
      return false;
    }
    apply(mapSet, taking, [id, { bytes, ascii: ascii === true }]);
    return true;
  }

  const channels = new BridgeMap();
  let nextChannel = 1;
  function channel(onMessage) {
    const id = nextChannel++;
    apply(mapSet, channels, [id, { onMessage, next: 0, waiting: new BridgeMap() }]);
    return freeze({
      id,
      close: () => { apply(mapDelete, channels, [id]); },
      toJSON: () => ({ __cobblestrandChannel: id }),
    });
  }
  function deliver(id, index, message) {
    const state = apply(mapGet, channels, [id]);
    if (!state) return;
    apply(mapSet, state.waiting, [index, message]);
    while (apply(mapHas, state.waiting, [state.next])) {
      const next = apply(mapGet, state.waiting, [state.next]);
      apply(mapDelete, state.waiting, [state.next]);
      state.next += 1;
      try { state.onMessage(next); } catch (failure) { apply(logError, console, [failure]); }
    }
  }

  defineProperty(window, '__COBBLESTRAND_BRIDGE__', {
    value: freeze({ invoke, channel, deliver, receive }),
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
