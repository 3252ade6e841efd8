// serve.test.mjs - bash tools/web.sh serve [--port N]: a free port serves the site; a port that
// another server holds, and a port that is not one, are refused at once with a message.
//   node --test tests/web/serve.test.mjs      (VLM_WEB_BUILD_DIR as tools/web.sh takes it)
import { spawn, spawnSync } from 'node:child_process';
import net from 'node:net';
import path from 'node:path';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { root } from './browser.mjs';

const web_sh = path.join(root, 'tools', 'web.sh');

// A port of localhost that is free now.
async function free_port() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, 'localhost', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

test('a port another server holds is refused before anything is built', async () => {
  const holder = net.createServer();
  await new Promise((resolve) => holder.listen(0, 'localhost', resolve));
  const { port } = holder.address();
  try {
    const r = await new Promise((resolve) => {
      const child = spawn('bash', [web_sh, 'serve', '--port', String(port)], { stdio: ['ignore', 'pipe', 'pipe'] });
      let out = '';
      child.stdout.on('data', (d) => (out += d));
      child.stderr.on('data', (d) => (out += d));
      child.on('close', (status) => resolve({ status, out }));
    });
    assert.equal(r.status, 1);
    assert.match(r.out, new RegExp(`port ${port} of localhost is taken by another server; choose another: bash tools/web.sh serve --port N`));
    assert.doesNotMatch(r.out, /Building|Installing/);
  } finally {
    holder.close();
  }
});

test('what is not a port is refused with the usage', () => {
  for (const [args, message] of [
    [['--port', 'abc'], /the port is a number from 1 to 65535, not "abc"/],
    [['--port', '70000'], /not "70000"/],
    [['--port'], /--port needs a number/],
    [['--prot', '8000'], /usage: bash tools\/web.sh serve \[--port N\]/],
  ]) {
    const r = spawnSync('bash', [web_sh, 'serve', ...args], { encoding: 'utf8' });
    assert.equal(r.status, 2, args.join(' '));
    assert.match(r.stderr, message);
  }
});

test('a free port given by --port serves the site', async () => {
  const port = await free_port();
  const child = spawn('bash', [web_sh, 'serve', '--port', String(port)], { stdio: ['ignore', 'pipe', 'inherit'], detached: true });
  try {
    await new Promise((resolve, reject) => {
      let out = '';
      child.stdout.on('data', (d) => {
        out += d;
        if (out.includes(`http://localhost:${port}/`)) resolve();
      });
      child.on('close', (status) => reject(new Error(`web.sh serve ended (${status}): ${out}`)));
    });
    let response;
    for (let i = 0; i < 100 && response === undefined; ++i) {
      response = await fetch(`http://localhost:${port}/index.html`).catch(() => new Promise((r) => setTimeout(r, 100)));
    }
    assert.equal(response.status, 200);
    assert.match(await response.text(), /<canvas id="screen"/);
  } finally {
    process.kill(-child.pid, 'SIGTERM');
  }
});
