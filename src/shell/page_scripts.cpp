/*
 * Supplies the two page scripts, filling in the first one's placeholders for each request. In the
 * bridge, `invoke` registers an id in `waiting` before it posts the call; a big value comes in
 * through `receive` under that id, and the script reply then tells `read` whether to take the
 * value from the reply or from what `receive` stored. The order matters: the entry is removed as
 * soon as the reply is handled, so a buffer that comes later is turned down. Channel messages go
 * another way, through `deliver`, which puts them in order by index. The click script calls the
 * bridge's `invoke`.
 */
#include "shell/page_scripts.h"

namespace cobblestrand::shell {
namespace {

// Point columns start with four little-endian 32-bit words: the magic, the number 1, the
// skeleton's length and the list count. Each later block starts at a multiple of 8, because a
// Float64Array over a buffer throws at any other offset: a skeleton of 21 bytes ends at 37, so
// `aligned` gives 40. `readList` takes speed and temperature before heart rate, not in the order
// of their bits, so the writer has to use the same order. Timestamp ends are cumulative: with 20,
// 20, 40 the second point has no text and gets null. In `deliver`, message 1 arriving before
// message 0 is held until 0 comes.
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
  const Buffer = ArrayBuffer;
  const Reals = Float64Array;
  const Counts = Uint16Array;
  const Ends = Uint32Array;
  const Words = DataView;
  const getUint32 = DataView.prototype.getUint32;
  const hasOwn = Object.prototype.hasOwnProperty;
  const charAt = String.prototype.charAt;
  const slice = String.prototype.slice;
  // slice(text, start, end) with nothing looked up at the call: for a text per point.
  const sliceText = Function.prototype.call.bind(String.prototype.slice);
  const logError = console.error;

  const token = '@TOKEN@';
  // The ids under which this page's calls wait for big answers: a prefix of this page alone and
  // a number.
  const answerPrefix = (() => {
    const bytes = new Bytes(16);
    crypto.getRandomValues(bytes);
    let prefix = '';
    for (let i = 0; i < bytes.length; i += 1) prefix += (bytes[i] < 16 ? '0' : '') + bytes[i].toString(16);
    return prefix;
  })();
  let nextAnswer = 1;
  const handler = window.webkit && window.webkit.messageHandlers &&
    window.webkit.messageHandlers.@HANDLER@;
  const postMessage = handler ? handler.postMessage : null;
  const toError = (failure) => failure instanceof BridgeError ? failure : new BridgeError(toText(failure));
  const onSettled = (promise, onValue, onFailure) => apply(then, promise, [onValue, onFailure]);

  // The message text is put together here, so the token never passes through anything that the
  // page's own objects could see (a toJSON of an argument, say).
  function message(command, args, answerId) {
    const argsText = stringify(args === undefined ? {} : args);
    return '{"token":"' + token + '","cmd":' + stringify(toText(command)) +
      (argsText === undefined ? '' : ',"args":' + argsText) + ',"answer":"' + answerId + '"}';
  }

  // `received`: what `receive` got for the call before its reply, or null.
  function read(answer, command, asColumns, received) {
    if (typeof answer !== 'string' || answer.length === 0) {
      throw new BridgeError('The message bridge gave no answer to ' + command);
    }
    const kind = apply(charAt, answer, [0]);
    const body = apply(slice, answer, [1]);
    if (kind === 'v') return parse(body);
    if (kind === 'e') throw parse(body);
    if (kind === 'r') throw body;
    if (kind === '@TEXT_WAITS@' || kind === '@COLUMNS_WAIT@') {
      const columns = kind === '@COLUMNS_WAIT@';
      if (received === null || (received.kind === 'columns') !== columns) {
        throw new BridgeError('The message bridge lost the answer to ' + command);
      }
      if (columns) return valueOfColumns(received.buffer, asColumns);
      // Text of ASCII only is also Latin-1, which decodes faster than UTF-8.
      const decoder = new Decoder(received.kind === 'ascii' ? 'latin1' : 'utf-8');
      return parse(apply(decode, decoder, [received.buffer]));
    }
    throw new BridgeError('The message bridge gave an unknown answer to ' + command);
  }

  function send(command, args, answerId) {
    let sent;
    try {
      sent = apply(postMessage, handler, [message(command, args, answerId)]);
    } catch (failure) {
      return new BridgePromise((resolve, reject) => reject(toError(failure)));
    }
    return new BridgePromise((resolve, reject) => {
      onSettled(sent, resolve, (failure) => reject(toError(failure)));
    });
  }

  // Big values: the ids of the calls still waiting, each with the buffer once `receive` has it.
  const waiting = new BridgeMap();

  // With { pointColumns: true }, the point lists of an answer that came as columns stay columns
  // (see pointColumns below); every other answer, and every answer without it, is its value.
  function invoke(command, args, options) {
    if (!postMessage) {
      return new BridgePromise((resolve, reject) =>
        reject(new BridgeError('The message bridge is not available')));
    }
    const asColumns = options !== undefined && options !== null && options.pointColumns === true;
    const answerId = answerPrefix + toText(nextAnswer);
    nextAnswer += 1;
    apply(mapSet, waiting, [answerId, { received: null }]);
    return new BridgePromise((resolve, reject) => {
      onSettled(send(command, args, answerId), (answer) => {
        const { received } = apply(mapGet, waiting, [answerId]);
        apply(mapDelete, waiting, [answerId]);
        let value;
        try { value = read(answer, command, asColumns, received); } catch (failure) { reject(failure); return; }
        resolve(value);
      }, (failure) => {
        apply(mapDelete, waiting, [answerId]);
        reject(failure);
      });
    });
  }

  // Point columns (see the shell's commands/point_answer.h) back into exactly the value that the
  // answer's JSON text parses to: the same members in the same order, null where that has null.
  const columnsMagic = 0x43505343;  // "CSPC"
  const aligned = (at) => at + ((8 - at % 8) % 8);

  // One list as typed arrays over the buffer: lat, lon, elevation, speed and temperature as
  // 64-bit floats (a value that is not a finite number stands for null), heart_rate, cadence and
  // power as counts with a presence byte each, an absent channel as null, and the timestamps as
  // the end of each point's text within their ASCII bytes.
  function readList(buffer, words, at) {
    const n = apply(getUint32, words, [at, true]);
    const channels = apply(getUint32, words, [at + 4, true]);
    at += 8;
    const reals = () => {
      const column = new Reals(buffer, at, n);
      at = aligned(at + n * 8);
      return column;
    };
    const counts = () => {
      const values = new Counts(buffer, at, n);
      at = aligned(at + n * 2);
      const present = new Bytes(buffer, at, n);
      at = aligned(at + n);
      return freeze({ values, present });
    };
    const lat = reals();
    const lon = reals();
    const elevation = channels & 1 ? reals() : null;
    const speed = channels & 16 ? reals() : null;
    const temperature = channels & 32 ? reals() : null;
    const heartRate = channels & 2 ? counts() : null;
    const cadence = channels & 4 ? counts() : null;
    const power = channels & 8 ? counts() : null;
    let timestamps = null;
    if (channels & 64) {
      const ends = new Ends(buffer, at, n);
      at = aligned(at + n * 4);
      const length = n === 0 ? 0 : ends[n - 1];
      timestamps = freeze({ ends, text: new Bytes(buffer, at, length) });
      at = aligned(at + length);
    }
    const columns = freeze({ count: n, lat, lon, elevation, speed, temperature, heartRate, cadence, power, timestamps });
    return { columns, at };
  }

  // The list's value as its JSON text parses: the same members in the same order, null where
  // that has null.
  function pointsOf(columns) {
    const { count: n, lat, lon, elevation, speed, temperature, heartRate, cadence, power } = columns;
    const ends = columns.timestamps === null ? null : columns.timestamps.ends;
    const times = ends === null ? '' : apply(decode, new Decoder('latin1'), [columns.timestamps.text]);
    const noCounts = { values: null, present: null };
    const { values: heartRates, present: hasHeartRate } = heartRate || noCounts;
    const { values: cadences, present: hasCadence } = cadence || noCounts;
    const { values: powers, present: hasPower } = power || noCounts;
    const points = [];
    let start = 0;
    for (let i = 0; i < n; i += 1) {
      const end = ends === null ? 0 : ends[i];
      const x = lat[i], y = lon[i];
      const e = elevation === null ? null : elevation[i];
      const v = speed === null ? null : speed[i];
      const t = temperature === null ? null : temperature[i];
      // A number minus itself is 0 only when it is finite; JSON writes anything else as null.
      points[i] = {
        lat: x - x === 0 ? x : null,
        lon: y - y === 0 ? y : null,
        elevation: e - e === 0 ? e : null,
        heart_rate: hasHeartRate === null || hasHeartRate[i] === 0 ? null : heartRates[i],
        cadence: hasCadence === null || hasCadence[i] === 0 ? null : cadences[i],
        power: hasPower === null || hasPower[i] === 0 ? null : powers[i],
        speed: v - v === 0 ? v : null,
        temperature: t - t === 0 ? t : null,
        timestamp: end > start ? sliceText(times, start, end) : null,
      };
      start = end;
    }
    return points;
  }

  function valueOfColumns(buffer, asColumns) {
    const words = new Words(buffer);
    if (buffer.byteLength < 16 || apply(getUint32, words, [0, true]) !== columnsMagic ||
        apply(getUint32, words, [4, true]) !== 1) {
      throw new BridgeError('The message bridge gave point columns it cannot read');
    }
    const skeletonLength = apply(getUint32, words, [8, true]);
    const listCount = apply(getUint32, words, [12, true]);
    const skeleton = apply(decode, new Decoder('utf-8'), [new Bytes(buffer, 16, skeletonLength)]);
    let at = aligned(16 + skeletonLength);
    const lists = [];
    for (let k = 0; k < listCount; k += 1) {
      const list = readList(buffer, words, at);
      lists[k] = asColumns ? list.columns : pointsOf(list.columns);
      at = list.at;
    }
    // Each list stands in the skeleton as {"$points": k}.
    return parse(skeleton, (key, value) =>
      value !== null && typeof value === 'object' && apply(hasOwn, value, ['$points']) ? lists[value.$points] : value);
  }

  function receive(id, buffer, kind) {
    const call = apply(mapHas, waiting, [id]) ? apply(mapGet, waiting, [id]) : null;
    if (call === null || call.received !== null || !(buffer instanceof Buffer) ||
        (kind !== 'columns' && kind !== 'ascii' && kind !== 'utf-8')) {
      return false;
    }
    call.received = { buffer, kind };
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

// The listener sits on the window in the bubbling phase, so handlers on the page's own elements
// normally run first and their `preventDefault` is seen here. `closest` finds the link when the
// click lands on something inside it, such as an icon. The address is resolved against the
// document's base, so a relative href is judged by the resulting scheme; `protocol` includes the
// colon, hence the colons in the list. The default action is cancelled only after the scheme has
// passed: a `_blank` link to a `blob:` address stays with the engine, as does a plain click on a
// link without that target.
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

// Every place of `placeholder` in `text`.
void replace(std::string& text, std::string_view placeholder, std::string_view value) {
    // The search goes on behind the inserted value, not at its start, so a value that contains the
    // placeholder is not replaced again and the loop ends. With a placeholder found at 40 and a
    // value of one character, the next search starts at 41. The placeholder must not be empty,
    // since `find` matches an empty text at every position and the loop would not end. A text
    // without the placeholder stays as it is.
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        // The text grows or shrinks here, which is why the next start is counted with the value's
        // length and not the placeholder's: after "@TOKEN@" (7 characters) gives way to a token of
        // 32, the unsearched rest begins at `at` + 32.
        text.replace(at, placeholder.size(), value);
    }
}

}  // namespace

// Works on a copy, as the constant is shared by all calls while the token may differ between them.
// The token is put unescaped into a single-quoted JavaScript string, and from there `message` puts
// it unescaped into JSON text. It must therefore hold no quotes, backslashes or line breaks;
// hexadecimal digits meet this.
std::string bridge_script(std::string_view token) {
    std::string script(kBridgeScript);
    // The three replacements below search the inserted token too, so it must not contain one of
    // their placeholders; a token without "@" passes through them unchanged.
    replace(script, "@TOKEN@", token);
    // This lands behind `window.webkit.messageHandlers.` as a bare property name, so it has to be
    // a valid JavaScript identifier: a name with a hyphen would be parsed as a subtraction.
    replace(script, "@HANDLER@", kBridgeHandlerName);
    // `read` compares the marks with the first character of the reply alone, so each must be
    // exactly one character, and none of "v", "e" and "r", which are tested earlier and would win.
    replace(script, "@TEXT_WAITS@", kTextWaitReply);
    // This placeholder stands twice in `read`: once to enter the branch for values that came ahead
    // of the reply, once to tell columns from text. It must differ from the text mark, or a text
    // reply would be taken for columns and fail as a lost answer.
    replace(script, "@COLUMNS_WAIT@", kColumnsWaitReply);
    return script;
}

// Needs no copy: the script has no placeholders, and the view refers to a constant that lives as
// long as the program. The bridge is looked up at the click, not when the script is installed.
std::string_view link_click_script() { return kLinkClickScript; }

}  // namespace cobblestrand::shell
