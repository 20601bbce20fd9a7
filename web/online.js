// Online play's controls in the page's frame: "Play a friend online" makes a
// room at the relay and shows its link (with a Copy button and a QR code) while
// it waits; a link with #room=CODE joins that room after the page's first
// gesture. The game itself (net/web/online_page.cpp) holds the room and its
// session; this script asks it for the room's state a few times a second and
// shows it in words. Loaded only when the player first asks for online play, or
// opens a room's link (web/shell.html).
(function () {
  'use strict';
  if (window.antipodesOnline) return;

  // The game's answers (antipodes_online_state).
  var NONE = 0, CONNECTING = 1, WAITING = 2, CONNECTED = 3, ENDED = 4;
  var POLL_MS = 100;
  var MAX_RELAY_CHARS = 512;
  var ROOM_CHARS = /^[0-9A-Za-z -]{10,16}$/;

  var style = document.createElement('style');
  style.textContent =
    '#online-panel { position: fixed; left: 8px; top: 8px; max-width: min(17em, 40vw); padding: 0.4em 0.6em;' +
    ' background: rgba(20,20,20,0.92); color: #ddd; border: 1px solid #666; border-radius: 6px;' +
    ' font: 13px/1.35 sans-serif; user-select: text; -webkit-user-select: text; }' +
    '#online-panel[hidden] { display: none; }' +
    '#online-panel p { margin: 0 0 0.4em; }' +
    '#online-panel input { width: 100%; box-sizing: border-box; font: 12px monospace; color: #eee;' +
    ' background: #111; border: 1px solid #555; padding: 0.2em; }' +
    '#online-panel button { font: inherit; color: #eee; background: #333; border: 1px solid #777;' +
    ' border-radius: 4px; padding: 0.2em 0.8em; margin: 0.4em 0.4em 0 0; cursor: pointer; }' +
    '#online-qr { margin-top: 0.4em; line-height: 0; }' +
    '#online-qr svg { background: #fff; width: 120px; height: 120px; }';
  document.head.appendChild(style);

  var panel = document.createElement('div');
  panel.id = 'online-panel';
  panel.hidden = true;
  panel.innerHTML =
    '<p id="online-words" role="status" aria-live="polite"></p>' +
    '<div id="online-invite" hidden><input id="online-link" type="text" readonly aria-label="The room\'s link">' +
    '<button id="online-copy" type="button">Copy</button><div id="online-qr"></div></div>' +
    '<button id="online-leave" type="button">Leave</button>' +
    '<button id="online-close" type="button" hidden>Close</button>';
  document.body.appendChild(panel);
  var words = document.getElementById('online-words');
  var invite = document.getElementById('online-invite');
  var linkBox = document.getElementById('online-link');
  var copy = document.getElementById('online-copy');
  var qrBox = document.getElementById('online-qr');
  var leave = document.getElementById('online-leave');
  var close = document.getElementById('online-close');
  var canvas = document.getElementById('canvas');
  var startButton = document.getElementById('online');

  var timer = 0, last = NONE, room = '';

  function say(text) { words.textContent = text; }
  function game(name, returns, types, args) { return Module.ccall(name, returns, types || [], args || []); }
  function gameRunning() { return !!(window.Module && Module.calledRun && Module.ccall); }
  function formatted(code) { return code.slice(0, 5) + '-' + code.slice(5); }

  // The relay: ?relay= on the page's address, else config.json beside the page
  // ({"relay": "wss://..."}), else the page's own origin's /relay. Only a ws:// or
  // wss:// address with a host and no query, fragment or credentials is taken.
  function checkedRelay(text) {
    if (typeof text !== 'string' || text.length === 0 || text.length > MAX_RELAY_CHARS) return null;
    var url;
    try { url = new URL(text); } catch (e) { return null; }
    if ((url.protocol !== 'ws:' && url.protocol !== 'wss:') || !url.host || url.search || url.hash ||
        url.username || url.password || text.indexOf('#') >= 0 || text.indexOf('?') >= 0) return null;
    return url.href.replace(/\/+$/, '');
  }
  function ownRelay() { return (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/relay'; }
  var relayAsked = null;
  function relay() {
    if (relayAsked) return relayAsked;
    var named = new URLSearchParams(location.search).get('relay');
    if (named !== null) {
      var checked = checkedRelay(named);
      relayAsked = Promise.resolve(checked ? { url: checked } : { error: 'the page\'s ?relay= is not a ws:// or wss:// address' });
      return relayAsked;
    }
    relayAsked = fetch('config.json', { cache: 'no-cache' }).then(function (response) {
      if (response.status === 404) return { url: ownRelay() };
      if (!response.ok) throw new Error('HTTP ' + response.status);
      return response.json().then(function (settings) {
        if (!settings || typeof settings !== 'object' || !('relay' in settings)) return { url: ownRelay() };
        var checked = checkedRelay(settings.relay);
        return checked ? { url: checked } : { error: 'config.json\'s relay is not a ws:// or wss:// address' };
      });
    }).catch(function () { return { url: ownRelay() }; });
    return relayAsked;
  }

  function show(busy) {
    panel.hidden = false;
    leave.hidden = !busy;
    close.hidden = busy;
    if (startButton) startButton.hidden = busy;
  }
  function backToLocal(text) {
    stopPolling();
    invite.hidden = true;
    qrBox.textContent = '';
    say(text);
    show(false);
    // A reload must not join the ended room again.
    if (/room=/.test(location.hash)) history.replaceState(null, '', location.pathname + location.search);
  }
  function stopPolling() {
    if (timer) clearInterval(timer);
    timer = 0;
  }

  var qrLoading = null;
  function loadQr() {
    if (!qrLoading) {
      qrLoading = new Promise(function (resolve, reject) {
        var script = document.createElement('script');
        script.src = 'qrcode.js';
        script.onload = function () { resolve(window.qrcode); };
        script.onerror = reject;
        document.head.appendChild(script);
      });
    }
    return qrLoading;
  }
  function showInvite(code) {
    var link = location.origin + location.pathname + location.search + '#room=' + code;
    linkBox.value = link;
    invite.hidden = false;
    loadQr().then(function (qrcode) {
      if (room !== code || typeof qrcode !== 'function') return;
      var qr = qrcode(0, 'M');
      qr.addData(link);
      qr.make();
      qrBox.innerHTML = qr.createSvgTag(4, 4);
    }).catch(function () { qrBox.textContent = ''; });
  }

  function poll() {
    var state = game('antipodes_online_state', 'number');
    if (state === last && state !== WAITING) return;
    if (state === WAITING && room === '') {
      room = game('antipodes_online_room', 'string');
      say('Room ' + formatted(room) + ': waiting for your friend. Send them this link:');
      showInvite(room);
    } else if (state === CONNECTING && last !== CONNECTING) {
      say('Connecting to the relay...');
    } else if (state === CONNECTED && last !== CONNECTED) {
      invite.hidden = true;
      say('Connected to your friend: the two-player plate starts a match.');
    } else if (state === ENDED || state === NONE) {
      var why = game('antipodes_online_words', 'string');
      backToLocal('Online play has ended: ' + (why || 'the other player has left') + '. Back to local play.');
    }
    last = state;
  }

  function begin(start) {
    room = '';
    last = NONE;
    invite.hidden = true;
    qrBox.textContent = '';
    show(true);
    say('Connecting to the relay...');
    relay().then(function (r) {
      if (r.error) return backToLocal('Online play could not start: ' + r.error + '.');
      if (start(r.url) !== 0) {
        return backToLocal('Online play could not start: ' + game('antipodes_online_words', 'string') + '.');
      }
      stopPolling();
      timer = setInterval(poll, POLL_MS);
      poll();
    });
  }
  // Waits for the game's program to be running: the page may ask before it is.
  function whenRunning(then) {
    if (gameRunning()) return then();
    var wait = setInterval(function () {
      if (!gameRunning()) return;
      clearInterval(wait);
      then();
    }, 50);
  }

  function create() {
    whenRunning(function () {
      begin(function (url) { return game('antipodes_online_create', 'number', ['string'], [url]); });
    });
  }
  function join(code) {
    whenRunning(function () {
      begin(function (url) { return game('antipodes_online_join', 'number', ['string', 'string'], [url, code]); });
    });
  }

  copy.addEventListener('click', function () {
    var done = function () { copy.textContent = 'Copied'; };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(linkBox.value).then(done, function () { linkBox.select(); });
    } else {
      linkBox.select();
      if (document.execCommand('copy')) done();
    }
    setTimeout(function () { copy.textContent = 'Copy'; }, 2000);
  });
  leave.addEventListener('click', function () {
    if (gameRunning()) game('antipodes_online_leave', null);
    backToLocal('You have left online play. Back to local play.');
    panel.hidden = true;
    if (canvas) canvas.focus();
  });
  close.addEventListener('click', function () {
    panel.hidden = true;
    if (canvas) canvas.focus();
  });

  // A room's link: #room=CODE joins it once the player has touched the page
  // (the gesture the page's sound needs too), the code checked by the game.
  function linkedRoom() {
    var m = /(?:^#|&)room=([^&]*)/.exec(location.hash);
    if (!m) return null;
    var code = decodeURIComponent(m[1]);
    return ROOM_CHARS.test(code) ? code : '';
  }
  function joinLinkedRoom() {
    var code = linkedRoom();
    if (code === null) return;
    if (code === '') return backToLocal('That link does not hold a room code. Playing locally.');
    show(true);
    say('Room ' + code + ': click or press a key to join.');
    var gestures = ['keydown', 'pointerdown', 'touchend'];
    var once = function () {
      gestures.forEach(function (kind) { window.removeEventListener(kind, once, true); });
      join(code);
    };
    gestures.forEach(function (kind) { window.addEventListener(kind, once, true); });
  }

  window.antipodesOnline = {
    create: create,
    join: join,
    joinLinkedRoom: joinLinkedRoom,
    // For tests: the latest state hash of the networked match, "FRAME HASH".
    check: function () { return gameRunning() ? game('antipodes_online_check', 'string') : ''; },
    state: function () { return last; }
  };
})();
