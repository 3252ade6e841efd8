// page.js - the runner of the browser edition's page: starts the programs' modules, feeds them
// the canvas's keys and mouse, draws their pictures, and keeps the files they write.
//
// Each program is a module of its own (PROGRAM.js with PROGRAM.wasm). A program start from the
// General main menu ends the running module and starts the other one afresh, as exec does on
// the desktop: it begins empty, with the environment the running one passed; going back into
// the running program never leaves its module, so it keeps its state. Keys typed while the
// next program loads are lost, as they are while a window closes and another opens.
//
// The page is the machine's disk: every file a program writes (a data file, or the PNG of F12)
// is offered as a download, listed on the page, and put back into the folders of every
// program started later, so a file written by one program is there for the next.
//
// The contract with the back end (platform/browser.js): Module.vlmPage gives present(rgba),
// takeEvent(), sleep(ms, wake) and pointer(visible); events are [kind, a, b, c] with kind 1 a
// character (a = Unicode), 2 an extended key (a = scan code), 3 a pointer move (a, b = pixel),
// 4 a button (a = 0 left, 1 right, 2 middle; b = 1 down, 0 up), 5 a screenshot.
//
// Index: [SECTION] The screen  [SECTION] The disk  [SECTION] Programs  [SECTION] Keys
//        [SECTION] Mouse  [SECTION] For the tests
'use strict';

(function () {
  const programs = ['vlm30', 'vlm37', 'vlm36', 'vlm33'];
  const home = '/home/web_user';
  const program_dir = '/vlm';
  const canvas = document.getElementById('screen');
  const area = document.getElementById('screen-area');
  const context = canvas.getContext('2d', { willReadFrequently: true });
  const picture = context.createImageData(640, 480);
  const status_line = document.getElementById('status');
  const restart_button = document.getElementById('restart');
  let current = null; // the page side of the running module
  let title_ms = null; // when the first program first waited for the user

  // [SECTION] The screen: 640 x 480 canvas pixels, scaled by the largest whole factor that fits.

  function fit() {
    const full = document.fullscreenElement === area;
    const width = full ? window.innerWidth : document.documentElement.clientWidth - 16;
    const height = full ? window.innerHeight : window.innerHeight - 150;
    const factor = Math.max(1, Math.floor(Math.min(width / 640, height / 480)));
    canvas.style.width = 640 * factor + 'px';
    canvas.style.height = 480 * factor + 'px';
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();

  function toggle_full_screen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (area.requestFullscreen) {
      area.requestFullscreen().catch(() => {});
    }
  }

  // The page side of one module: its event queue and its sleep.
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
        if (ms >= 0) {
          setTimeout(wake, ms);
        } else if (page.events.length > 0) {
          wake();
        } else {
          page.sleeper = wake;
          if (title_ms === null) title_ms = performance.now();
        }
      },
      pointer(visible) {
        canvas.style.cursor = visible ? 'default' : 'none';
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

  // [SECTION] The disk

  const disk = new Map(); // absolute path -> bytes
  const links = new Map(); // absolute path -> its list item
  const files_area = document.getElementById('files-area');
  const file_list = document.getElementById('files');

  function shown_name(file) {
    return file.startsWith(home + '/') ? file.slice(home.length + 1) : file;
  }

  function offer(file, bytes) {
    disk.set(file, bytes);
    const name = file.slice(file.lastIndexOf('/') + 1);
    const type = name.endsWith('.png') ? 'image/png' : 'text/plain';
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    let item = links.get(file);
    if (item === undefined) {
      item = document.createElement('li');
      links.set(file, item);
      file_list.appendChild(item);
    } else {
      URL.revokeObjectURL(item.firstChild.href);
      item.textContent = '';
    }
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.textContent = shown_name(file);
    item.appendChild(link);
    item.appendChild(document.createTextNode(' (' + bytes.length + ' bytes)'));
    files_area.hidden = false;
    link.click();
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
    const query = new URLSearchParams(window.location.search);
    if (query.get('mouse') === 'none') env.push('VLM_MOUSE=none');
    return env;
  }

  function load_script(name) {
    const factory_name = 'createVlm' + name.slice(3);
    if (window[factory_name]) return Promise.resolve(window[factory_name]);
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = name + '.js';
      script.onload = () => resolve(window[factory_name]);
      script.onerror = () => reject(new Error('cannot load ' + name + '.js'));
      document.body.appendChild(script);
    });
  }

  function failed(what) {
    current = null;
    status_line.textContent = 'The program stopped: ' + what;
    restart_button.hidden = false;
  }

  // A program starts with the file-mode mask of the one that started it; the first with 022.
  function start(name, environment, umask = 0o022) {
    const page = make_page();
    current = page;
    restart_button.hidden = true;
    status_line.textContent = '';
    load_script(name)
      .then((factory) =>
        factory({
          arguments: [],
          thisProgram: name,
          vlmPage: page,
          vlmUmask: umask,
          vlmHandOver: (file, env, mask) => hand_over(page, file, env, mask),
          preRun: [
            (module) => {
              prepare_folders(module, name);
              set_environment(module.ENV, environment);
            },
          ],
          onExit: (status) => ended(page, status),
          onAbort: (what) => failed(String(what)),
          print: (line) => console.log(name + ': ' + line),
          printErr: (line) => console.warn(name + ': ' + line),
        }),
      )
      .catch((error) => failed(String(error)));
  }

  // The platform's program start: this module ends, the other one starts afresh.
  function hand_over(page, file, env, umask) {
    const name = file.slice(file.lastIndexOf('/') + 1);
    if (page !== current || file !== program_dir + '/' + name || !programs.includes(name)) {
      return false;
    }
    current = null;
    setTimeout(() => start(name, env, umask), 0);
    return true;
  }

  function ended(page, status) {
    if (page !== current) return;
    current = null;
    canvas.style.cursor = 'default';
    status_line.textContent =
      status === 0 ? 'The work with the package has ended.' : 'The program ended with status ' + status + '.';
    restart_button.hidden = false;
  }

  restart_button.addEventListener('click', () => {
    start('vlm30', first_environment());
    canvas.focus();
  });
  document.getElementById('save-screen').addEventListener('click', () => {
    push([5, 0, 0, 0]);
    canvas.focus();
  });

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
      if (!e.repeat) push([5, 0, 0, 0]);
    } else if (key === 'Enter' && e.altKey) {
      if (!e.repeat) toggle_full_screen();
    } else if (key in control_keys) {
      push([1, control_keys[key], 0, 0]);
    } else if (key in scan_codes) {
      push([2, scan_codes[key], 0, 0]);
    } else if ([...key].length === 1 && !e.metaKey && (!e.ctrlKey || e.altKey)) {
      // A character; Ctrl with Alt is AltGr on some keyboards.
      push([1, key.codePointAt(0), 0, 0]);
    } else {
      return;
    }
    e.preventDefault();
  });

  // [SECTION] Mouse: positions mapped back to the 640 x 480 frame.

  function frame_position(e) {
    const r = canvas.getBoundingClientRect();
    return [Math.floor(((e.clientX - r.left) * 640) / r.width),
      Math.floor(((e.clientY - r.top) * 480) / r.height)];
  }
  const button_index = [0, 2, 1]; // the browser's main, auxiliary, secondary button

  canvas.addEventListener('pointermove', (e) => {
    const [x, y] = frame_position(e);
    push([3, x, y, 0]);
  });
  canvas.addEventListener('pointerdown', (e) => {
    canvas.focus();
    canvas.setPointerCapture(e.pointerId);
    const [x, y] = frame_position(e);
    push([3, x, y, 0]);
    if (e.button >= 0 && e.button <= 2) push([4, button_index[e.button], 1, 0]);
    e.preventDefault();
  });
  canvas.addEventListener('pointerup', (e) => {
    const [x, y] = frame_position(e);
    push([3, x, y, 0]);
    if (e.button >= 0 && e.button <= 2) push([4, button_index[e.button], 0, 0]);
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // [SECTION] For the tests: whether the program waits for the user with nothing queued.
  window.vlm = {
    idle: () => current !== null && current.sleeper !== null && current.events.length === 0,
    titleMs: () => title_ms,
    files: () => [...disk.keys()],
  };

  start('vlm30', first_environment());
  canvas.focus();
})();
