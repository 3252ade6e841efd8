// browser.js - the JavaScript side of the browser back end (browser.cpp), an Emscripten library
// linked into the programs' module. It only forwards: the page's runner (web/page.js) hands each
// instance it starts an object Module.vlmPage with the canvas, the event queue, the sleep and
// the session's recording,
// a function Module.vlmHandOver that starts another program and the file-mode mask
// Module.vlmUmask. Under Node the runner (web/vlm-node.js) gives no page, so the browser back
// end reports that it needs one and the headless back end runs as natively.
mergeInto(LibraryManager.library, {
  // 1 when the module runs in the page.
  vlm_browser_attach: function () {
    return Module['vlmPage'] ? 1 : 0;
  },

  // The 640 x 480 picture as R, G, B, A bytes.
  vlm_browser_present: function (rgba) {
    Module['vlmPage'].present(HEAPU8.subarray(rgba, rgba + 640 * 480 * 4));
  },

  // The next event of the page's queue into int[4] (kind, a, b, c); 0 when there is none.
  vlm_browser_next_event: function (event) {
    var e = Module['vlmPage'].takeEvent();
    if (!e) return 0;
    for (var i = 0; i < 4; ++i) HEAP32[(event >> 2) + i] = e[i] | 0;
    return 1;
  },

  // Sleeps ms milliseconds, or with ms < 0 until the page has an event: the program unwinds to
  // the browser's event loop and is rewound when the page wakes it.
  vlm_browser_wait__deps: ['$callUserCallback'],
  vlm_browser_wait: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module['vlmPage'].sleep(ms, function () {
        callUserCallback(function () {
          wakeUp();
        });
      });
    });
  },

  // The page's clock in milliseconds, for the tick counter.
  vlm_browser_now_ms: function () {
    return Module['vlmPage'].now();
  },

  vlm_browser_pointer: function (visible) {
    Module['vlmPage'].pointer(visible !== 0);
  },

  // A piece of the session's event script (lines with their line feeds).
  vlm_browser_record: function (text) {
    Module['vlmPage'].record(UTF8ToString(text));
  },

  // The file-mode mask this program starts with (Module.vlmUmask, else 022).
  vlm_host_umask: function () {
    var mask = Module['vlmUmask'];
    return typeof mask === 'number' ? mask : 18;
  },

  // The program start: the runner starts the program of that path with this environment and
  // file-mode mask, and this module ends here, as a process does at exec. Returns (0) when
  // the runner has no such program.
  vlm_hand_over: function (path, envp, umask) {
    var env = [];
    for (var p = envp; HEAP32[p >> 2] !== 0; p += 4) env.push(UTF8ToString(HEAP32[p >> 2]));
    var handOver = Module['vlmHandOver'];
    if (!handOver || !handOver(UTF8ToString(path), env, umask)) return 0;
    throw 'unwind';
  },
});
