// measure.mjs - figures of the browser edition in headless chromium (a measurement, no test):
// the time from opening the page to the title screen waiting for the user, the processor time
// of the browser's processes while the page sits at a menu for 10 s, the size of the site (with
// and without the guide's pictures); with --screenshot FILE also a picture of the page after
// the first lines of a script.
//   node tests/web/measure.mjs [--screenshot FILE --script SCRIPT --lines N]
import fs from 'node:fs';
import { serve_site, launch_browser, until_idle, frame_point, site_size } from './browser.mjs';

const args = process.argv.slice(2);
const option = (name) => (args.includes(name) ? args[args.indexOf(name) + 1] : undefined);

async function process_cpu_s(cdp) {
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  return processInfo.reduce((sum, p) => sum + p.cpuTime, 0);
}

const served = await serve_site();
const chrome = await launch_browser();
try {
  const cdp = await chrome.browser.target().createCDPSession();
  const times = [];
  for (let i = 0; i < 7; ++i) {
    const page = await chrome.browser.newPage();
    await page.goto(served.url);
    await until_idle(page);
    times.push(await page.evaluate(() => window.vlm.titleMs()));
    await page.close();
  }
  times.sort((a, b) => a - b);
  console.log(`opening the page to the title screen: median ${times[3].toFixed(0)} ms ` +
    `(of 7: ${times.map((t) => t.toFixed(0)).join(' ')})`);

  const page = await chrome.browser.newPage();
  await page.goto(served.url);
  await until_idle(page);
  await page.keyboard.press('1');
  await until_idle(page);
  const metrics = () => page.metrics();
  const m0 = await metrics();
  const c0 = await process_cpu_s(cdp);
  await new Promise((resolve) => setTimeout(resolve, 10000));
  const m1 = await metrics();
  const c1 = await process_cpu_s(cdp);
  console.log(`idle at the General main menu for 10 s: page tasks ${((m1.TaskDuration - m0.TaskDuration) * 1000).toFixed(1)} ms, ` +
    `scripts ${((m1.ScriptDuration - m0.ScriptDuration) * 1000).toFixed(1)} ms; ` +
    `all browser processes ${((c1 - c0) * 1000).toFixed(0)} ms of processor time`);
  await page.close();

  const kib = (n) => (n / 1024).toFixed(0) + ' KiB';
  for (const pictures of [false, true]) {
    const { raw, gz, br } = site_size({ pictures });
    console.log(`site ${pictures ? 'with' : 'without'} the guide's pictures: ${kib(raw)}, gzip -9 ${kib(gz)}, brotli ${kib(br)}`);
  }

  const shot = option('--screenshot');
  if (shot) {
    const shot_page = await chrome.browser.newPage();
    await shot_page.setViewport({ width: 1000, height: 720 });
    await shot_page.goto(served.url);
    await until_idle(shot_page);
    const lines = fs.readFileSync(option('--script'), 'utf8').split('\n').slice(0, Number(option('--lines')));
    for (const line of lines) {
      const [word, ...rest] = line.trim().split(' ');
      await until_idle(shot_page);
      if (word === 'type') for (const ch of line.trim().slice(5)) await shot_page.keyboard.press(ch);
      else if (word === 'enter') await shot_page.keyboard.press('Enter');
      else if (word === 'click') {
        const [x, y] = await frame_point(shot_page, Number(rest[0]), Number(rest[1]));
        await shot_page.mouse.click(x, y);
      }
    }
    await until_idle(shot_page);
    await new Promise((resolve) => setTimeout(resolve, 300));
    await shot_page.screenshot({ path: shot });
    console.log(`screenshot: ${shot}`);
  }
} finally {
  await chrome.close();
  served.server.close();
}
