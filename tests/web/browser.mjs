// browser.mjs - what the browser tests and the measurements share: the site served on a free
// loopback port (http-server), Debian's chromium headless under puppeteer-core with a fresh
// profile and downloads into a folder, the page's canvas read back, PNG files decoded.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '..', '..');
export const site = process.env.VLM_WEB_SITE || path.join(root, 'build-web', 'site');
export const chromium = process.env.VLM_CHROMIUM || '/usr/bin/chromium';

// Serves the site on 127.0.0.1; gives the server and its address.
export async function serve_site() {
  const { createServer } = require('http-server');
  const server = createServer({ root: site, cache: -1, showDir: false });
  await new Promise((resolve) => server.server.listen(0, '127.0.0.1', resolve));
  return { server, url: `http://127.0.0.1:${server.server.address().port}/` };
}

// Chromium headless, its profile and download folder fresh; this machine's network is closed,
// so nothing of chromium's own reaches out.
export async function launch_browser() {
  const puppeteer = require('puppeteer-core');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vlm-chromium-'));
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'vlm-downloads-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`, '--window-size=1400,1200'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args,
    userDataDir: profile });
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  return {
    browser,
    downloads,
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
      fs.rmSync(downloads, { recursive: true, force: true });
    },
  };
}

// The site's files and their sizes: raw, gzip -9 and brotli, in bytes; with pictures false
// without the guide's pictures (docs/).
export function site_size({ pictures = true } = {}) {
  const sizes = { files: [], raw: 0, gz: 0, br: 0 };
  for (const f of fs.readdirSync(site, { recursive: true }).sort()) {
    const file = path.join(site, f);
    if (!fs.statSync(file).isFile() || (!pictures && f.split(path.sep)[0] === 'docs')) continue;
    const bytes = fs.readFileSync(file);
    sizes.files.push(f);
    sizes.raw += bytes.length;
    sizes.gz += zlib.gzipSync(bytes, { level: 9 }).length;
    sizes.br += zlib.brotliCompressSync(bytes).length;
  }
  return sizes;
}

// Waits until the program waits for the user with nothing queued.
export async function until_idle(page) {
  await page.waitForFunction(() => window.vlm !== undefined && window.vlm.idle(), { polling: 10,
    timeout: 30000 });
}

// The canvas as 640 x 480 RGB bytes.
export async function canvas_rgb(page) {
  const b64 = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const rgba = canvas.getContext('2d').getImageData(0, 0, 640, 480).data;
    const rgb = new Uint8Array(640 * 480 * 3);
    for (let i = 0, j = 0; i < rgba.length; i += 4) {
      rgb[j++] = rgba[i];
      rgb[j++] = rgba[i + 1];
      rgb[j++] = rgba[i + 2];
    }
    let s = '';
    for (let i = 0; i < rgb.length; i += 0x8000) s += String.fromCharCode(...rgb.subarray(i, i + 0x8000));
    return btoa(s);
  });
  return Buffer.from(b64, 'base64');
}

// A point of the 640 x 480 frame in the page's coordinates (the middle of that pixel).
export async function frame_point(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  return [r.left + ((x + 0.5) * r.width) / 640, r.top + ((y + 0.5) * r.height) / 480];
}

// The pixels of an 8-bit RGB PNG without interlace (as the programs write them), RGB bytes.
export function png_rgb(file) {
  const data = fs.readFileSync(file);
  let at = 8;
  let width = 0;
  let height = 0;
  const idat = [];
  while (at < data.length) {
    const length = data.readUInt32BE(at);
    const type = data.toString('latin1', at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 2 || body[12] !== 0) throw new Error(`${file}: not 8-bit RGB`);
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * 3;
  const out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= 3 ? out[y * stride + x - 3] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= 3 && y > 0 ? out[(y - 1) * stride + x - 3] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = v & 255;
    }
  }
  return out;
}

// Waits for a download of that name to be complete in the folder.
export async function downloaded(folder, name, timeout_ms = 20000) {
  const file = path.join(folder, name);
  const until = Date.now() + timeout_ms;
  while (Date.now() < until) {
    if (fs.existsSync(file) && !fs.existsSync(file + '.crdownload')) return fs.readFileSync(file);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`no download ${name} in ${folder}: ${fs.readdirSync(folder).join(' ')}`);
}
