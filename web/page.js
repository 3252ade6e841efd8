// page.js - the runner of the browser edition's page: starts the programs, feeds them the
// canvas's keys and mouse (and the keys of a touch screen), draws their pictures, keeps the
// files they write and the session they record.
//
// The four programs are one module (vlm.js with vlm.wasm), fetched and compiled once. Each
// program runs in an instance of it started under the program's name; a program start from the
// General main menu ends the running instance and starts a fresh one, as exec does on the
// desktop: it begins empty, with the environment the running one passed, in the same memory
// cleared. Going back into the running program never leaves its instance, so it keeps its
// state. Keys typed while the next program starts are lost, as they are while a window closes
// and another opens.
//
// The page is the machine's disk: every file a program writes (a data file, or the PNG of F12)
// is offered as a download, listed on the page, and put back into the folders of every
// program started later, so a file written by one program is there for the next.
//
// The session: the back end records the events the programs take as an event script (the
// lines VLM_RECORD writes in the window). "Share" copies a link index.html#session=SCRIPT
// (base64url); such a link, opened, replays the script event by event, each when the program
// waits for the user (as headless delivery gives each event to the poll that waits for it),
// and then leaves the program to the user. "Save session" downloads the script, which the
// native programs replay headless to the same screens.
//
// The contract with the back end (platform/browser.js): Module.vlmPage gives present(rgba),
// takeEvent(), sleep(ms, wake), now(), pointer(visible) and record(text); events are
// [kind, a, b, c] with kind 1 a character (a = Unicode), 2 an extended key (a = scan code),
// 3 a pointer move (a, b = pixel), 4 a button (a = 0 left, 1 right, 2 middle; b = 1 down,
// 0 up), 5 a screenshot.
//
// Index: [SECTION] The screen  [SECTION] The disk  [SECTION] The session
//        [SECTION] Programs  [SECTION] Replaying a shared session  [SECTION] Keys
//        [SECTION] Keys of a touch screen  [SECTION] Mouse  [SECTION] For the tests
'use strict';

(function () {
  const programs = ['vlm30', 'vlm37', 'vlm36', 'vlm33'];
  const home = '/home/web_user';
  const program_dir = '/vlm';
  const canvas = document.getElementById('screen');
  const area = document.getElementById('screen-area');
  const controls = document.getElementById('controls');
  const touch_keys = document.getElementById('touch-keys');
  const context = canvas.getContext('2d', { willReadFrequently: true });
  const picture = context.createImageData(640, 480);
  const status_line = document.getElementById('status');
  const restart_button = document.getElementById('restart');
  const ms_per_tick = 10000 / 182;
  let current = null; // the page side of the running instance
  let title_ms = null; // when the first program first waited for the user

  // The module, fetched and compiled while its runtime loads; its memory, the first instance's.
  const compiled = (WebAssembly.compileStreaming
    ? WebAssembly.compileStreaming(fetch('vlm.wasm'))
    : Promise.reject(new Error('no streaming compile'))
  ).catch(() => fetch('vlm.wasm').then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b)));
  const runtime = new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = 'vlm.js';
    script.onload = () => resolve(window.createVlm);
    script.onerror = () => reject(new Error('cannot load vlm.js'));
    document.body.appendChild(script);
  });
  let memory = null;

  // [SECTION] The screen: 640 x 480 canvas pixels, scaled by the largest whole factor that fits
  // the window with the controls under it (the keys of a touch screen included), by a fraction
  // where not even 1x fits; in full screen the whole display is the screen's.

  function fit() {
    const full = document.fullscreenElement === area;
    const keys = touch_keys.hidden ? 0 : touch_keys.getBoundingClientRect().height;
    const page_width = document.documentElement.clientWidth;
    const width = full ? window.innerWidth : page_width - (page_width >= 656 ? 16 : 0);
    const height = (full ? window.innerHeight : window.innerHeight - 8 - controls.offsetHeight) - keys;
    const scale = Math.max(0.05, Math.min(width / 640, height / 480));
    const factor = scale >= 1 ? Math.floor(scale) : scale;
    canvas.style.width = 640 * factor + 'px';
    canvas.style.height = 480 * factor + 'px';
    // Crisp pixels as long as each pixel of the screen has at least one of the display's;
    // smaller, nearest-neighbour sampling would drop whole rows of the text, so it is smoothed.
    canvas.classList.toggle('shrunk', factor * window.devicePixelRatio < 1);
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  // The controls grow with a status line or the link field: the screen makes room for them.
  new ResizeObserver(fit).observe(controls);

  function toggle_full_screen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (area.requestFullscreen) {
      area.requestFullscreen().catch(() => {});
    }
  }

  // The clock of the tick counter: real time, but while a shared session is replayed the
  // counter advances by a tick at each reading, so that a menu's flash costs no waiting.
  const clock = {
    offset: 0,
    virtual: null, // the time the replay has reached, or null
    now() {
      if (clock.virtual === null) return performance.now() + clock.offset;
      clock.virtual += ms_per_tick;
      return clock.virtual;
    },
    fast(on) {
      if (on && clock.virtual === null) clock.virtual = performance.now() + clock.offset;
      if (!on && clock.virtual !== null) {
        clock.offset = clock.virtual - performance.now();
        clock.virtual = null;
      }
    },
  };

  // The page side of one instance: its event queue and its sleep.
  function make_page() {
    const page = {
      events: [],
      sleeper: null, // wakes the program sleeping until an event
      present(rgba) {
        picture.data.set(rgba);
        context.putImageData(picture, 0, 0);
      },
      takeEvent() {
        return page.events.shift();
      },
      sleep(ms, wake) {
        // An ended instance is never woken: its memory is the next one's.
        const wake_if_running = () => {
          if (page === current) wake();
        };
        if (ms >= 0) {
          setTimeout(wake_if_running, clock.virtual === null ? ms : 0);
        } else if (page.events.length > 0) {
          wake();
        } else {
          page.sleeper = wake_if_running;
          if (title_ms === null) title_ms = performance.now();
          if (replay !== null) setTimeout(replay_next, 0);
        }
      },
      now: clock.now,
      pointer(visible) {
        canvas.style.cursor = visible ? 'default' : 'none';
      },
      record(text) {
        session.text += text;
      },
    };
    return page;
  }

  // Queues an event for the running program and wakes it. Pointer moves in a row are one.
  function push(event) {
    const page = current;
    if (page === null) return;
    const queue = page.events;
    if (event[0] === 3 && queue.length > 0 && queue[queue.length - 1][0] === 3) {
      queue[queue.length - 1] = event;
    } else {
      queue.push(event);
    }
    if (page.sleeper !== null) {
      const wake = page.sleeper;
      page.sleeper = null;
      wake();
    }
  }

  // The user's events: none while a shared session is replayed.
  function user_push(event) {
    if (replay === null) push(event);
  }

  // [SECTION] The disk

  const disk = new Map(); // absolute path -> bytes
  const links = new Map(); // absolute path -> its list item
  const files_area = document.getElementById('files-area');
  const file_list = document.getElementById('files');

  function shown_name(file) {
    return file.startsWith(home + '/') ? file.slice(home.length + 1) : file;
  }

  // Lists the file with a download link (its bytes as they are now); while a shared session is
  // replayed the files are listed only, not offered at once.
  function offer(file, bytes) {
    disk.set(file, bytes);
    const name = file.slice(file.lastIndexOf('/') + 1);
    const type = name.endsWith('.png') ? 'image/png' : 'text/plain';
    let item = links.get(file);
    if (item === undefined) {
      item = document.createElement('li');
      links.set(file, item);
      file_list.appendChild(item);
    } else {
      URL.revokeObjectURL(item.firstChild.href);
      item.textContent = '';
    }
    const link = download_link(name, new Blob([bytes], { type }));
    link.textContent = shown_name(file);
    item.appendChild(link);
    item.appendChild(document.createTextNode(' (' + bytes.length + ' bytes)'));
    files_area.hidden = false;
    if (replay === null) link.click();
  }

  function download_link(name, blob) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    return link;
  }

  // The program's folders: the page's files, the program files, /proc/self/exe naming the
  // running one; every file renamed into place (the last step of every write) is offered.
  function prepare_folders(module, name) {
    const FS = module.FS;
    FS.mkdir(program_dir);
    for (const p of programs) {
      FS.writeFile(program_dir + '/' + p, '');
      FS.chmod(program_dir + '/' + p, 0o755);
    }
    FS.symlink(program_dir + '/' + name, '/proc/self/exe');
    for (const [file, bytes] of disk) {
      FS.mkdirTree(file.slice(0, file.lastIndexOf('/')) || '/');
      FS.writeFile(file, bytes);
    }
    FS.chdir(home);
    const rename = FS.rename;
    FS.rename = (old_path, new_path) => {
      rename(old_path, new_path);
      const file = FS.lookupPath(new_path, { follow: true });
      if (FS.isFile(file.node.mode)) offer(file.path, FS.readFile(file.path));
    };
  }

  // [SECTION] The session: the event script of everything the programs took on this page.

  const max_link_script = 48 * 1024; // bytes of script a link carries at most
  const no_mouse = new URLSearchParams(window.location.search).get('mouse') === 'none';
  const session = { text: '' };

  function two(n) {
    return String(n).padStart(2, '0');
  }

  function stamp(d, date_sep, middle, time_sep) {
    return d.getFullYear() + date_sep + two(d.getMonth() + 1) + date_sep + two(d.getDate()) + middle +
      two(d.getHours()) + time_sep + two(d.getMinutes()) + time_sep + two(d.getSeconds());
  }

  function begin_session() {
    session.text = '# VELMORAN session recorded in the page on ' + stamp(new Date(), '-', ' ', ':') + '\n' +
      '# replay: VLM_DISPLAY=headless' + (no_mouse ? ' VLM_MOUSE=none' : '') + ' VLM_SCRIPT=FILE vlm30\n';
  }

  function base64url_of(text) {
    const bytes = new TextEncoder().encode(text);
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(s).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function session_link() {
    const here = window.location.href.replace(/#.*$/, '');
    return here + '#session=' + base64url_of(session.text);
  }

  document.getElementById('share').addEventListener('click', () => {
    const size = new TextEncoder().encode(session.text).length;
    if (size > max_link_script) {
      status_line.textContent = 'This session (' + size + ' bytes) is too long for a link (at most ' +
        max_link_script + ' bytes): "Save session" keeps it as a file.';
      return;
    }
    const link = session_link();
    const field = document.getElementById('share-link');
    field.value = link;
    document.getElementById('share-area').hidden = false;
    fit();
    field.select();
    const copied = navigator.clipboard ? navigator.clipboard.writeText(link) : Promise.reject(new Error());
    copied.then(
      () => (status_line.textContent = 'The link to this session is copied: opened, it replays the session to this point.'),
      () => (status_line.textContent = 'Copy the link below: opened, it replays the session to this point.'),
    );
  });

  document.getElementById('save-session').addEventListener('click', () => {
    const name = 'session-' + stamp(new Date(), '', '-', '') + '.script';
    download_link(name, new Blob([session.text], { type: 'text/plain' })).click();
    status_line.textContent = 'Saved as ' + name + ': VLM_DISPLAY=headless' + (no_mouse ? ' VLM_MOUSE=none' : '') +
      ' VLM_SCRIPT=' + name + ' vlm30 replays it.';
  });

  // [SECTION] Programs

  function set_environment(ENV, list) {
    for (const name of ['USER', 'LOGNAME', 'PATH', 'PWD', 'HOME', 'LANG', '_']) {
      ENV[name] = undefined;
    }
    for (const entry of list) {
      const eq = entry.indexOf('=');
      if (eq > 0) ENV[entry.slice(0, eq)] = entry.slice(eq + 1);
    }
  }

  function first_environment() {
    const env = ['VLM_DISPLAY=browser', 'HOME=' + home, 'PWD=' + home, 'USER=web_user',
      'LANG=C.UTF-8', 'PATH=' + program_dir];
    if (no_mouse) env.push('VLM_MOUSE=none');
    return env;
  }

  function failed(what) {
    current = null;
    stop_replay('The program stopped: ' + what);
    status_line.textContent = 'The program stopped: ' + what;
    restart_button.hidden = false;
  }

  // The memory among the instance's imports (whose names the build shortens).
  function memory_of(imports) {
    for (const group of Object.values(imports)) {
      for (const value of Object.values(group)) if (value instanceof WebAssembly.Memory) return value;
    }
    throw new Error('the module imports no memory');
  }

  // A program starts with the file-mode mask of the one that started it; the first with 022.
  function start(name, environment, umask = 0o022) {
    const page = make_page();
    current = page;
    restart_button.hidden = true;
    if (replay === null) status_line.textContent = '';
    Promise.all([runtime, compiled])
      .then(([factory, module]) => {
        if (memory !== null) new Uint8Array(memory.buffer).fill(0);
        return factory({
          arguments: [],
          thisProgram: name,
          wasmMemory: memory,
          instantiateWasm: (imports, done) => {
            memory = memory_of(imports);
            WebAssembly.instantiate(module, imports).then((instance) => done(instance, module),
              (error) => failed(String(error)));
            return {};
          },
          vlmPage: page,
          vlmUmask: umask,
          vlmHandOver: (file, env, mask) => hand_over(page, file, env, mask),
          preRun: [
            (m) => {
              prepare_folders(m, name);
              set_environment(m.ENV, environment);
            },
          ],
          onExit: (status) => ended(page, status),
          onAbort: (what) => failed(String(what)),
          print: (line) => console.log(name + ': ' + line),
          printErr: (line) => console.warn(name + ': ' + line),
        });
      })
      .catch((error) => failed(String(error)));
  }

  // The platform's program start: this instance ends, a fresh one starts under the name.
  function hand_over(page, file, env, umask) {
    const name = file.slice(file.lastIndexOf('/') + 1);
    if (page !== current || file !== program_dir + '/' + name || !programs.includes(name)) {
      return false;
    }
    current = null;
    session.text += '# ' + name + ' starts\n';
    setTimeout(() => start(name, env, umask), 0);
    return true;
  }

  function ended(page, status) {
    if (page !== current) return;
    current = null;
    canvas.style.cursor = 'default';
    const what = status === 0 ? 'The work with the package has ended.' : 'The program ended with status ' + status + '.';
    if (replay !== null) {
      stop_replay(what + ' The shared session ended it at line ' + replay.line_no + ' of ' + replay.lines.length +
        '; the lines after it were not replayed.');
    } else {
      status_line.textContent = what;
    }
    restart_button.hidden = false;
  }

  restart_button.addEventListener('click', () => {
    begin_session();
    start('vlm30', first_environment());
    canvas.focus();
  });
  document.getElementById('save-screen').addEventListener('click', () => {
    user_push([5, 0, 0, 0]);
    canvas.focus();
  });
  document.getElementById('full-screen').addEventListener('click', () => {
    toggle_full_screen();
    canvas.focus();
  });

  // [SECTION] Replaying a shared session
  // The link's script is checked whole before the first event goes to the program: a link
  // that is not base64url, too long, not UTF-8 or with a line that is not an event is refused
  // with one line on the page, and the programs start as without it. A replay is never left
  // half done without a word: its end (or why it stopped) is said on the page.

  const key_names = {
    enter: 13, escape: 27, backspace: 8, tab: 9, space: 32, up: -72, down: -80, left: -75,
    right: -77, home: -71, end: -79, pgup: -73, pgdn: -81, ins: -82, del: -83, f1: -59, f2: -60,
    f3: -61, f4: -62, f5: -63, f6: -64, f7: -65, f8: -66, f9: -67, f10: -68, f11: -133, f12: -134,
  };
  let replay = null; // { lines: [[line number, events]], at, line_no } while replaying

  // An event of the script as the page's events: a key is [1, code] or [2, scan].
  function key_event(code) {
    return code < 0 ? [2, -code, 0, 0] : [1, code, 0, 0];
  }

  // The events of one line of the script, or a reason why it is none ('' for a comment).
  function events_of(line) {
    const words = line.trim().split(/[ \t]+/);
    const word = words[0].toLowerCase();
    const args = words.slice(1);
    const position = () => {
      const ok = args.length === 2 && args.every((a) => /^[-+]?\d{1,6}$/.test(a));
      return ok ? [Number(args[0]), Number(args[1])] : null;
    };
    if (word === '' || word.startsWith('#')) return [];
    if (word === 'type') {
      const text = line.trimStart().slice(5);
      return [...text].map((ch) => [1, ch.codePointAt(0), 0, 0]);
    }
    if (word === 'enter' || word === 'press' || word === 'release') {
      if (args.length !== 0) return 'this event takes no arguments';
      if (word === 'enter') return [[1, 13, 0, 0]];
      return [[4, 0, word === 'press' ? 1 : 0, 0]];
    }
    if (word === 'key') {
      if (args.length !== 1) return 'key needs one key name';
      const name = args[0];
      if ([...name].length === 1 && name.codePointAt(0) >= 32 && name !== '\x7f') {
        return [[1, name.codePointAt(0), 0, 0]];
      }
      const code = key_names[name.toLowerCase()];
      return code === undefined ? 'unknown key name' : [key_event(code)];
    }
    if (word === 'move' || word === 'click') {
      const p = position();
      if (p === null) return 'a pointer position needs two whole numbers X Y';
      const move = [3, p[0], p[1], 0];
      return word === 'move' ? [move] : [move, [4, 0, 1, 0], [4, 0, 0, 0]];
    }
    if (word === 'snap') {
      // The snapshots of a headless run are not taken again in the page.
      return args.length === 1 && !args[0].includes('/') ? [] : 'snap needs one plain file name';
    }
    return 'not an event (type, enter, key, move, press, release, click, snap)';
  }

  // The shared session of the address, checked; null when there is none, or a reason.
  function shared_session() {
    const match = window.location.hash.match(/^#session=(.*)$/s);
    if (!match) return null;
    const encoded = match[1];
    const limit = Math.ceil((max_link_script * 4) / 3);
    if (encoded.length > limit) return { refused: 'the link is too long (' + encoded.length + ' characters, at most ' + limit + ')' };
    if (!/^[A-Za-z0-9_-]*$/.test(encoded) || encoded.length % 4 === 1) {
      return { refused: 'the link is not in base64url' };
    }
    let text;
    try {
      const binary = atob(encoded.replace(/-/g, '+').replace(/_/g, '/'));
      const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
      text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    } catch (e) {
      return { refused: 'the link does not hold a text (UTF-8)' };
    }
    const lines = [];
    const all = text.split('\n');
    if (all[all.length - 1] === '') all.pop();
    for (let i = 0; i < all.length; ++i) {
      const line = all[i].replace(/\r$/, '');
      if (line.includes('\0')) return { refused: 'line ' + (i + 1) + ' holds a NUL byte' };
      const events = events_of(line);
      if (typeof events === 'string') return { refused: 'line ' + (i + 1) + ': ' + events };
      lines.push([i + 1, events]);
    }
    return { lines, count: all.length };
  }

  function begin_replay(shared) {
    replay = { lines: shared.lines, count: shared.count, at: 0, event: 0, line_no: 0 };
    clock.fast(true);
    status_line.textContent = 'Replaying the shared session (' + shared.count + ' lines)...';
  }

  function stop_replay(what) {
    if (replay === null) return;
    replay = null;
    clock.fast(false);
    status_line.textContent = what;
  }

  // The next event of the script, given when the program waits for the user with nothing
  // queued; the end of the script leaves the program to the user.
  function replay_next() {
    if (replay === null || current === null || current.sleeper === null || current.events.length > 0) return;
    while (replay.at < replay.lines.length && replay.event >= replay.lines[replay.at][1].length) {
      ++replay.at;
      replay.event = 0;
    }
    if (replay.at === replay.lines.length) {
      stop_replay('The shared session is replayed (' + replay.count + ' lines): the programs are yours from here.');
      canvas.focus();
      return;
    }
    const [line_no, events] = replay.lines[replay.at];
    replay.line_no = line_no;
    push(events[replay.event++]);
  }

  // [SECTION] Keys: as the window delivers them; F12 and Alt+Enter are the page's own.

  const scan_codes = {
    ArrowUp: 72, ArrowDown: 80, ArrowLeft: 75, ArrowRight: 77, Home: 71, End: 79, PageUp: 73,
    PageDown: 81, Insert: 82, Delete: 83, F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64,
    F7: 65, F8: 66, F9: 67, F10: 68, F11: 133,
  };
  const control_keys = { Enter: 13, Backspace: 8, Escape: 27, Tab: 9 };

  canvas.addEventListener('keydown', (e) => {
    const key = e.key;
    if (key === 'F12' || key === 'PrintScreen') {
      if (!e.repeat) user_push([5, 0, 0, 0]);
    } else if (key === 'Enter' && e.altKey) {
      if (!e.repeat) toggle_full_screen();
    } else if (key in control_keys) {
      user_push([1, control_keys[key], 0, 0]);
    } else if (key in scan_codes) {
      user_push([2, scan_codes[key], 0, 0]);
    } else if ([...key].length === 1 && !e.metaKey && (!e.ctrlKey || e.altKey)) {
      // A character; Ctrl with Alt is AltGr on some keyboards.
      user_push([1, key.codePointAt(0), 0, 0]);
    } else {
      return;
    }
    e.preventDefault();
  });

  // [SECTION] Keys of a touch screen: on a device whose pointer is coarse, a row of keys under
  // the screen for what the programs ask (menu digits, numbers), into the same queue as the
  // keyboard's. A press keeps the focus on the screen.

  function make_touch_keys() {
    const keys = [...'1234567890.-E'].map((k) => [k, k.codePointAt(0)]);
    keys.push(['Enter', 13], ['Backspace', 8]);
    for (const [text, code] of keys) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = text;
      button.addEventListener('pointerdown', (e) => e.preventDefault());
      button.addEventListener('click', () => user_push([1, code, 0, 0]));
      touch_keys.appendChild(button);
    }
  }
  make_touch_keys();
  const coarse = window.matchMedia('(pointer: coarse)');
  function show_touch_keys() {
    touch_keys.hidden = !coarse.matches;
    fit();
  }
  coarse.addEventListener('change', show_touch_keys);
  show_touch_keys();

  // [SECTION] Mouse: positions mapped back to the 640 x 480 frame; a tap is a click.

  function frame_position(e) {
    const r = canvas.getBoundingClientRect();
    return [Math.floor(((e.clientX - r.left) * 640) / r.width),
      Math.floor(((e.clientY - r.top) * 480) / r.height)];
  }
  const button_index = [0, 2, 1]; // the browser's main, auxiliary, secondary button

  canvas.addEventListener('pointermove', (e) => {
    const [x, y] = frame_position(e);
    user_push([3, x, y, 0]);
  });
  canvas.addEventListener('pointerdown', (e) => {
    canvas.focus();
    canvas.setPointerCapture(e.pointerId);
    const [x, y] = frame_position(e);
    user_push([3, x, y, 0]);
    if (e.button >= 0 && e.button <= 2) user_push([4, button_index[e.button], 1, 0]);
    e.preventDefault();
  });
  canvas.addEventListener('pointerup', (e) => {
    const [x, y] = frame_position(e);
    user_push([3, x, y, 0]);
    if (e.button >= 0 && e.button <= 2) user_push([4, button_index[e.button], 0, 0]);
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // [SECTION] For the tests: whether the program waits for the user with nothing queued (and
  // no shared session is being replayed).
  window.vlm = {
    idle: () => replay === null && current !== null && current.sleeper !== null && current.events.length === 0,
    titleMs: () => title_ms,
    files: () => [...disk.keys()],
    session: () => session.text,
  };

  begin_session();
  const shared = shared_session();
  if (shared !== null && shared.refused) {
    start('vlm30', first_environment());
    status_line.textContent = 'The session link is refused: ' + shared.refused + '. The programs start afresh.';
  } else {
    if (shared !== null) begin_replay(shared);
    start('vlm30', first_environment());
  }
  canvas.focus();
})();
