// browser.test.mjs - the site in Debian's chromium, headless, driven by puppeteer-core: the
// events of sessions/browser.script go to the page as keys and clicks on the canvas, and at
// every snap of the script the canvas must hold, byte for byte, the pixels of the snapshot the
// native build (build/bin, or VLM_NATIVE_BIN) writes headless for the same script. The page's
// own steps (a data file offered as a download, F12, the end) are checked where the script
// names them. Also: the page's help line and guide, and the keyboard-only page (?mouse=none).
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

// The native build's snapshots and files for the script.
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

async function new_page(query = '') {
  const page = await chrome.browser.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warning') problems.push(m.text());
  });
  await page.goto(served.url + query);
  await until_idle(page);
  return { page, problems };
}

// Runs the script's lines on the page; snap lines are compared with the native folder.
async function play(page, lines, native, t) {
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
      for (const ch of text) await page.keyboard.press(ch);
    } else if (word === 'enter') {
      await page.keyboard.press('Enter');
    } else if (word === 'key') {
      await page.keyboard.press(key_names[text] || (/^f\d+$/.test(text) ? text.toUpperCase() : text));
    } else if (word === 'click' || word === 'move') {
      const [x, y] = await frame_point(page, Number(rest[0]), Number(rest[1]));
      if (word === 'click') await page.mouse.click(x, y);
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

const page_steps = {
  async download(page, name, native) {
    const bytes = await downloaded(chrome.downloads, name);
    assert.ok(bytes.equals(fs.readFileSync(path.join(native, name))), `${name}: other bytes than native`);
    const listed = await page.evaluate(() => [...document.querySelectorAll('#files a')].map((a) => a.textContent));
    assert.ok(listed.includes(name), `${name} is not listed on the page: ${listed}`);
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
