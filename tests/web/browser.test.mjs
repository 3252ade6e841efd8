// browser.test.mjs - the site in Debian's chromium, headless, driven by puppeteer-core: the
// events of sessions/browser.script go to the page as keys and clicks on the canvas, and at
// every snap of the script the canvas must hold, byte for byte, the pixels of the snapshot the
// native build (build/bin, or VLM_NATIVE_BIN) writes headless for the same script. The page's
// own steps (a data file offered as a download and listed, F12, the end) are checked where the
// script names them. Also: a click on the screen then a key; the screen's scale in windows of
// four sizes; the keys of a touch screen and taps; a session shared as a link (replayed to the
// native screens, recorded, saved, refused when malformed); the help line and the guide; the
// keyboard-only page (?mouse=none).
//   node --test tests/web/browser.test.mjs      (needs build-web/site: bash tools/web.sh build)
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  root, site, chromium, serve_site, launch_browser, until_idle, canvas_rgb, frame_point, png_rgb,
  downloaded,
} from './browser.mjs';

const native_bin = process.env.VLM_NATIVE_BIN || path.join(root, 'build', 'bin');
const script_file = path.join(root, 'tests', 'web', 'sessions', 'browser.script');

let served;
let chrome;

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'index.html')), `no site in ${site}: bash tools/web.sh build`);
  assert.ok(fs.existsSync(chromium), `no chromium at ${chromium}: apt-get install chromium`);
  served = await serve_site();
  chrome = await launch_browser();
});

after(async () => {
  if (chrome) await chrome.close();
  if (served) served.server.close();
});

// The native build's snapshots and files for the script (a file, or the text of one).
function native_of(text, extra_env = {}, status = 3) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vlm-browser-script-'));
  fs.writeFileSync(path.join(dir, 'test.script'), text);
  const native = native_run(path.join(dir, 'test.script'), extra_env, status);
  fs.rmSync(dir, { recursive: true });
  return native;
}

function native_run(script, extra_env = {}, status = 0) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vlm-browser-native-'));
  const r = spawnSync(path.join(native_bin, 'vlm30'), [], {
    cwd: dir,
    env: { ...process.env, VLM_DISPLAY: 'headless', VLM_SCRIPT: script, VLM_SNAP_DIR: dir, ...extra_env },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  assert.equal(r.status, status, `native run of ${script}: ${r.stderr}`);
  return dir;
}

const key_names = {
  enter: 'Enter', escape: 'Escape', backspace: 'Backspace', tab: 'Tab', space: ' ', up: 'ArrowUp',
  down: 'ArrowDown', left: 'ArrowLeft', right: 'ArrowRight', home: 'Home', end: 'End',
  pgup: 'PageUp', pgdn: 'PageDown', ins: 'Insert', del: 'Delete',
};

async function new_page(query = '', viewport = null) {
  const page = await chrome.browser.newPage();
  if (viewport) await page.setViewport(viewport);
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warning') problems.push(m.text());
  });
  await page.goto(served.url + query);
  await until_idle(page);
  return { page, problems };
}

// How the script's input events reach the page: the keyboard and the mouse, or (touch) the
// on-screen keys and taps on the screen.
const by_keyboard = {
  async type(page, text) {
    for (const ch of text) await page.keyboard.press(ch);
  },
  async key(page, name) {
    await page.keyboard.press(key_names[name] || (/^f\d+$/.test(name) ? name.toUpperCase() : name));
  },
  async click(page, x, y) {
    await page.mouse.click(x, y);
  },
};
const by_touch = {
  async type(page, text) {
    for (const ch of text) await tap_key(page, ch);
  },
  async key(page, name) {
    await tap_key(page, { enter: 'Enter', backspace: 'Backspace' }[name] || name);
  },
  async click(page, x, y) {
    await page.touchscreen.tap(x, y);
  },
};

// Taps the on-screen key whose text is label.
async function tap_key(page, label) {
  const keys = await page.$$('#touch-keys button');
  for (const k of keys) {
    if ((await k.evaluate((b) => b.textContent)) === label) return k.tap();
  }
  throw new Error(`no on-screen key ${label}`);
}

// Runs the script's lines on the page; snap lines are compared with the native folder.
async function play(page, lines, native, t, input = by_keyboard) {
  let snaps = 0;
  for (const raw of lines) {
    const line = raw.trim();
    const page_step = line.match(/^# page: (\S+)\s*(\S*)/);
    if (line === '' || (line.startsWith('#') && !page_step)) continue;
    // After the last program ended nothing waits for the user any more.
    if (!page_step || page_step[1] !== 'ended') await until_idle(page);
    if (page_step) {
      await page_steps[page_step[1]](page, page_step[2], native);
      continue;
    }
    const [word, ...rest] = line.split(' ');
    const text = line.slice(word.length + 1);
    if (word === 'type') {
      await input.type(page, text);
    } else if (word === 'enter') {
      await input.key(page, 'enter');
    } else if (word === 'key') {
      await input.key(page, text);
    } else if (word === 'click' || word === 'move') {
      const [x, y] = await frame_point(page, Number(rest[0]), Number(rest[1]));
      if (word === 'click') await input.click(page, x, y);
      else await page.mouse.move(x, y);
    } else if (word === 'press') {
      await page.mouse.down();
    } else if (word === 'release') {
      await page.mouse.up();
    } else if (word === 'snap') {
      const want = png_rgb(path.join(native, text + '.png'));
      const got = await canvas_rgb(page);
      if (!got.equals(want)) {
        fs.writeFileSync(path.join(native, text + '.canvas.rgb'), got);
        assert.fail(`the canvas differs from the native snapshot ${text}.png (its pixels: ${native}/${text}.canvas.rgb)`);
      }
      ++snaps;
    } else {
      throw new Error(`not a script line: ${line}`);
    }
  }
  t.diagnostic(`${snaps} snapshots compared`);
  return snaps;
}

// The bytes behind the link of the page's file list named name (null when it is not listed).
async function listed_bytes(page, name) {
  const b64 = await page.evaluate(async (name) => {
    const link = [...document.querySelectorAll('#files a')].find((a) => a.textContent === name);
    if (!link || link.download !== name.slice(name.lastIndexOf('/') + 1)) return null;
    const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
    let s = '';
    for (const b of bytes) s += String.fromCharCode(b);
    return btoa(s);
  }, name);
  return b64 === null ? null : Buffer.from(b64, 'base64');
}

const page_steps = {
  // The file was offered as a download at once and is listed with a link to the same bytes.
  async download(page, name, native) {
    const bytes = await downloaded(chrome.downloads, name);
    const want = fs.readFileSync(path.join(native, name));
    assert.ok(bytes.equals(want), `${name}: other bytes than native`);
    const link = await listed_bytes(page, name);
    assert.ok(link !== null, `${name} is not listed on the page with a download link`);
    assert.ok(link.equals(want), `the list's link to ${name} gives other bytes than native`);
  },
  // Still listed, with the same bytes, after the programs handed over.
  async listed(page, name, native) {
    const link = await listed_bytes(page, name);
    assert.ok(link !== null && link.equals(fs.readFileSync(path.join(native, name))), `${name} is no longer listed`);
  },
  async f12(page, snap, native) {
    const before = new Set(fs.readdirSync(chrome.downloads));
    await page.keyboard.press('F12');
    let name;
    const until = Date.now() + 20000;
    while (name === undefined && Date.now() < until) {
      name = fs.readdirSync(chrome.downloads).find((f) => !before.has(f) && /^vlm33-\d{8}-\d{6}(-\d+)?\.png$/.test(f));
      if (name === undefined) await new Promise((resolve) => setTimeout(resolve, 50));
    }
    assert.ok(name, `F12 gave no vlm33-DATE-TIME.png download: ${fs.readdirSync(chrome.downloads)}`);
    const bytes = await downloaded(chrome.downloads, name);
    assert.ok(bytes.equals(fs.readFileSync(path.join(native, snap + '.png'))), `${name}: not the bytes of ${snap}.png`);
  },
  // The page says so, and the canvas shows the last picture drawn (NAME: the native end.png).
  async ended(page, snap, native) {
    await page.waitForFunction(() => document.getElementById('status').textContent.includes('has ended'));
    assert.equal(await page.evaluate(() => document.getElementById('restart').hidden), false);
    if (snap) {
      const want = png_rgb(path.join(native, snap + '.png'));
      assert.ok((await canvas_rgb(page)).equals(want), `the canvas at the end differs from ${snap}.png`);
    }
  },
};

test('the script in the page gives the native screens, downloads and F12', async (t) => {
  const native = native_run(script_file);
  const { page, problems } = await new_page();
  const lines = fs.readFileSync(script_file, 'utf8').split('\n');
  const snaps = await play(page, lines, native, t);
  assert.ok(snaps >= 15, `only ${snaps} snapshots compared`);
  assert.deepEqual(problems, [], 'errors or warnings on the console');
  await page.close();
  fs.rmSync(native, { recursive: true });
});

test('the page: a canvas of 640 x 480 scaled by a whole factor, the help line, the guide', async () => {
  const { page } = await new_page();
  const shape = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const r = c.getBoundingClientRect();
    return { w: c.width, h: c.height, cw: r.width, ch: r.height, rendering: getComputedStyle(c).imageRendering };
  });
  assert.equal(shape.w, 640);
  assert.equal(shape.h, 480);
  assert.ok(shape.cw % 640 === 0 && shape.cw / 640 === shape.ch / 480, `scaled to ${shape.cw} x ${shape.ch}`);
  assert.equal(shape.rendering, 'pixelated');
  const help = await page.evaluate(() => document.getElementById('help').textContent);
  assert.match(help, /F12/);
  assert.match(help, /Click the screen/);
  const guide = await page.evaluate(() => document.querySelector('#help a').getAttribute('href'));
  const response = await page.goto(served.url + guide);
  assert.equal(response.status(), 200);
  assert.match(await page.content(), /In a browser/);
  await page.close();
});

test('without a mouse (?mouse=none) a click chooses nothing; keys as in the window', async (t) => {
  const script = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'vlm-browser-script-')), 'keys.script');
  // Extended keys and Escape in a menu choose nothing; Backspace corrects a typed line.
  fs.writeFileSync(script, 'snap title\nclick 155 392\nkey up\nkey f1\nkey escape\nsnap still_title\n' +
    'type 1\nsnap general\ntype 3\ntype 1\ntype 12\nkey backspace\nenter\nsnap degree\n');
  const native = native_run(script, { VLM_MOUSE: 'none' }, 3);
  const { page } = await new_page('?mouse=none');
  const snaps = await play(page, fs.readFileSync(script, 'utf8').split('\n'), native, t);
  assert.equal(snaps, 4);
  assert.ok(png_rgb(path.join(native, 'still_title.png')).equals(png_rgb(path.join(native, 'title.png'))),
    'the click chose an item without a mouse');
  await page.close();
  fs.rmSync(native, { recursive: true });
  fs.rmSync(path.dirname(script), { recursive: true });
});

test('a click on the screen, not on a key box, gives it the keys and loses none', async (t) => {
  const script = 'snap title\nclick 320 300\ntype 1\nsnap general\nclick 500 400\ntype 3\nsnap utility\n';
  const native = native_of(script);
  const { page, problems } = await new_page();
  assert.equal(await play(page, script.split('\n'), native, t), 3);
  assert.deepEqual(problems, []);
  await page.close();
  fs.rmSync(native, { recursive: true });
});

// The screen in windows of several sizes: the largest whole factor that fits with the buttons
// under it, a fraction where not even 1x fits (smoothed below one display pixel a pixel); all
// of the screen and the buttons in the window, no sideways scrolling; a click (a tap on the
// phone) on a key box chooses its item there.
const windows = [
  { name: '1920 x 1080', viewport: { width: 1920, height: 1080 }, factor: 2 },
  { name: '1366 x 768', viewport: { width: 1366, height: 768 }, factor: 1 },
  { name: '800 x 600', viewport: { width: 800, height: 600 }, factor: 1 },
  { name: '800 x 450', viewport: { width: 800, height: 450 }, below_one: true, smoothed: true },
  { name: 'a 390 x 844 phone', viewport: { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 },
    width: 390, touch: true },
];

test('the screen fills the window: whole factors, a fraction below 1x, the buttons in view', async (t) => {
  const native = native_of('snap title\nclick 155 392\nsnap general\n');
  for (const w of windows) {
    await t.test(w.name, async () => {
      const { page, problems } = await new_page('', w.viewport);
      const m = await page.evaluate(() => {
        const r = document.getElementById('screen').getBoundingClientRect();
        const b = document.getElementById('buttons').getBoundingClientRect();
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height,
          buttons: b.bottom, vw: window.innerWidth, vh: window.innerHeight,
          scroll_w: document.documentElement.scrollWidth,
          keys: !document.getElementById('touch-keys').hidden,
          rendering: getComputedStyle(document.getElementById('screen')).imageRendering };
      });
      const scale = m.width / 640;
      assert.ok(Math.abs(m.height - m.width * 0.75) < 1, `not of the screen's shape: ${m.width} x ${m.height}`);
      if (w.factor) assert.equal(scale, w.factor, `scaled by ${scale}`);
      if (w.below_one) assert.ok(scale < 1 && scale > 0.5, `scaled by ${scale}`);
      if (w.width) assert.equal(m.width, w.width, `${m.width} wide`);
      assert.ok(m.left >= 0 && m.top >= 0 && m.right <= m.vw && m.bottom <= m.vh, `the screen reaches out of the window: ${JSON.stringify(m)}`);
      assert.ok(m.buttons <= m.vh, `the buttons are below the window: ${m.buttons} > ${m.vh}`);
      assert.ok(m.scroll_w <= m.vw, `the page scrolls sideways: ${m.scroll_w} > ${m.vw}`);
      assert.equal(m.keys, Boolean(w.touch), 'the on-screen keys');
      // Crisp while each pixel has a display pixel or more (the phone's 3 a CSS pixel included).
      assert.equal(m.rendering, w.smoothed ? 'auto' : 'pixelated');
      assert.equal(await play(page, ['snap title', 'click 155 392', 'snap general'], native, t, w.touch ? by_touch : by_keyboard), 2);
      assert.deepEqual(problems, []);
      await page.close();
    });
  }
  fs.rmSync(native, { recursive: true });
});

test('full screen by the button and by Alt+Enter: the screen takes the whole display', async () => {
  const { page } = await new_page('', { width: 1000, height: 700 });
  await page.click('#full-screen');
  await page.waitForFunction(() => document.fullscreenElement === document.getElementById('screen-area'));
  const full = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { width: r.width, height: r.height, vw: window.innerWidth, vh: window.innerHeight };
  });
  // The whole display is the screen's: no buttons to make room for.
  const scale = Math.min(full.vw / 640, full.vh / 480);
  const want = scale >= 1 ? Math.floor(scale) : scale;
  assert.ok(Math.abs(full.width - 640 * want) < 1 && Math.abs(full.height - 480 * want) < 1, JSON.stringify(full));
  await page.focus('#screen');
  await page.keyboard.down('Alt');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Alt');
  await page.waitForFunction(() => document.fullscreenElement === null);
  await page.close();
});

test('a touch screen: on-screen keys and taps work the menus and take a number', async (t) => {
  const script = 'snap title\ntype 1\nsnap general\nclick 91 216\nsnap utility\ntype 2\ntype 3\n' +
    'key backspace\ntype 2\nenter\nsnap degree\ntype -1.5E0\nenter\nsnap coefficient\n';
  const native = native_of(script);
  const { page, problems } = await new_page('', windows[4].viewport);
  const labels = await page.$$eval('#touch-keys button', (bs) => bs.map((b) => b.textContent));
  assert.deepEqual(labels, [...'1234567890.-E', 'Enter', 'Backspace']);
  assert.equal(await play(page, script.split('\n'), native, t, by_touch), 5);
  assert.deepEqual(problems, []);
  await page.close();
  fs.rmSync(native, { recursive: true });
});

function base64url(text) {
  return Buffer.from(text, 'utf8').toString('base64url');
}

// Opens a session link and waits until its replay has ended and the program waits for the user.
async function open_session(fragment, query = '') {
  const page = await new_page(query + '#session=' + fragment);
  return page;
}

async function canvas_is(page, png_file) {
  return (await canvas_rgb(page)).equals(png_rgb(png_file));
}

test('a session link of a few keys opens on the screen they lead to, and the user goes on', async () => {
  // Into the utility program, its roots dialogue, a degree typed and a coefficient begun.
  const keys = 'type 1\ntype 3\ntype 2\ntype 3\nkey backspace\ntype 2\nenter\ntype -1.5\n';
  const native = native_of(keys + 'snap shared\ntype 1\nenter\nsnap after\n');
  const { page, problems } = await open_session(base64url(keys));
  assert.ok(await canvas_is(page, path.join(native, 'shared.png')), 'the replayed session is not on the native screen');
  assert.match(await page.$eval('#status', (e) => e.textContent), /replayed \(8 lines\)/);
  await page.keyboard.press('1');
  await page.keyboard.press('Enter');
  await until_idle(page);
  assert.ok(await canvas_is(page, path.join(native, 'after.png')), 'the keys after the replay did not go on from there');
  assert.deepEqual(problems, []);
  await page.close();
  fs.rmSync(native, { recursive: true });
});

test('a session recorded in the page: Share gives a link to it, Save session a script the native programs replay', async (t) => {
  const { page, problems } = await new_page();
  // Keys and clicks, a hand-over, a line corrected: into the state-variable program by a click.
  const steps = ['click 155 392', 'click 91 168', 'type 2', 'type 2', 'key backspace', 'type 1', 'enter'];
  await play(page, steps, null, t);
  await until_idle(page);
  const screen = await canvas_rgb(page);

  await page.click('#share');
  const link = await page.$eval('#share-link', (e) => e.value);
  assert.match(link, /#session=[A-Za-z0-9_-]+$/);
  const before = new Set(fs.readdirSync(chrome.downloads));
  await page.click('#save-session');
  let name;
  for (const until = Date.now() + 20000; name === undefined && Date.now() < until;) {
    name = fs.readdirSync(chrome.downloads).find((f) => !before.has(f) && /^session-\d{8}-\d{6}\.script$/.test(f));
    if (name === undefined) await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.ok(name, 'no session-DATE-TIME.script download');
  const saved = (await downloaded(chrome.downloads, name)).toString('utf8');
  assert.equal(Buffer.from(link.slice(link.indexOf('#session=') + 9), 'base64url').toString('utf8'), saved,
    'the link and the saved script differ');
  assert.match(saved, /^move 155 392\npress\nrelease\nmove 91 168\npress\nrelease\n# vlm36 starts\ntype 22\nkey backspace\ntype 1\nenter\n$/m);

  // The native programs replay the saved script to the page's screen.
  const native = native_of(saved, {}, 3);
  assert.ok(png_rgb(path.join(native, 'end.png')).equals(screen), 'the native replay of the saved session ends elsewhere');
  fs.rmSync(native, { recursive: true });

  // The link opens the same screen in another page.
  const other = await chrome.browser.newPage();
  await other.goto(link);
  await until_idle(other);
  assert.ok((await canvas_rgb(other)).equals(screen), 'the shared link opens another screen');
  await other.close();
  assert.deepEqual(problems, []);
  await page.close();
});

// Fragments that must be refused whole: the page says why and starts afresh on the title.
const bad_links = [
  { fragment: 'dHlwZSAx@', why: /not in base64url/ },
  { fragment: 'A'.repeat(70000), why: /too long/ },
  { fragment: Buffer.from([0x74, 0x79, 0x70, 0x65, 0x20, 0xff, 0xfe]).toString('base64url'), why: /not hold a text/ },
  { fragment: base64url('type 1\nfly 3\n'), why: /line 2: not an event/ },
  { fragment: base64url('type 1\nkey nosuchkey\n'), why: /line 2: unknown key name/ },
  { fragment: base64url('click 10\n'), why: /line 1: a pointer position/ },
  { fragment: base64url('type 1\nsnap ../x\n'), why: /line 2: snap/ },
];

test('a malformed or oversized session link is refused with a line on the page, nothing replayed', async (t) => {
  const native = native_of('snap title\n');
  for (const bad of bad_links) {
    await t.test(String(bad.why), async () => {
      const { page } = await open_session(bad.fragment);
      const status = await page.$eval('#status', (e) => e.textContent);
      assert.match(status, /The session link is refused/);
      assert.match(status, bad.why);
      assert.ok(await canvas_is(page, path.join(native, 'title.png')), 'something was replayed');
      await page.close();
    });
  }
  fs.rmSync(native, { recursive: true });
});

test('a session link whose script quits the work says where it stopped', async () => {
  const page = await chrome.browser.newPage();
  await page.goto(served.url + '#session=' + base64url('type 1\ntype 4\ntype 1\n'));
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('has ended'));
  assert.match(await page.$eval('#status', (e) => e.textContent), /ended it at line 2 of 3/);
  await page.close();
});
