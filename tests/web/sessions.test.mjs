// sessions.test.mjs - the browser edition under Node against the native build: each session of
// sessions/list.txt runs headless through build/bin/PROGRAM and build-web/bin/PROGRAM, each in
// a fresh folder, and must give the same exit status, the same standard error and the same
// files (snapshots .png and .txt, data files), byte for byte and with the same permissions.
//   node --test tests/web/sessions.test.mjs
// VLM_NATIVE_BIN and VLM_WEB_BIN name other folders of the programs; VLM_WEB_SESSIONS another
// list. A line of the list: PROGRAM SCRIPT [nomouse] [stdin] (SCRIPT beside the list; nomouse
// runs with VLM_MOUSE=none, stdin gives the script on standard input instead of VLM_SCRIPT).
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const native_bin = process.env.VLM_NATIVE_BIN || path.join(root, 'build', 'bin');
const web_bin = process.env.VLM_WEB_BIN || path.join(root, 'build-web', 'bin');
const list_file = process.env.VLM_WEB_SESSIONS || path.join(here, 'sessions', 'list.txt');

function read_cases() {
  const dir = path.dirname(list_file);
  return fs
    .readFileSync(list_file, 'utf8')
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => line !== '' && !line.startsWith('#'))
    .map((line) => {
      const [program, script, ...flags] = line.split(/\s+/);
      return {
        program,
        script: path.resolve(dir, script),
        mouse: !flags.includes('nomouse'),
        stdin: flags.includes('stdin'),
      };
    });
}

// Runs one program of bin headless in a new folder; gives the folder, the status, stderr.
function run(bin, c) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vlm-web-session-'));
  const env = { ...process.env, VLM_DISPLAY: 'headless', VLM_SNAP_DIR: dir };
  delete env.VLM_SCRIPT;
  delete env.VLM_MOUSE;
  if (!c.stdin) env.VLM_SCRIPT = c.script;
  if (!c.mouse) env.VLM_MOUSE = 'none';
  const input = c.stdin ? fs.openSync(c.script, 'r') : 'ignore';
  return new Promise((resolve, reject) => {
    const child = spawn(path.join(bin, c.program), [], { cwd: dir, env, stdio: [input, 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (d) => (stderr += d));
    child.on('error', reject);
    child.on('close', (status, signal) => {
      if (typeof input === 'number') fs.closeSync(input);
      resolve({ dir, status: signal ? signal : status, stderr });
    });
  });
}

function files_of(dir) {
  return fs.readdirSync(dir).sort();
}

const cases = read_cases();
const jobs = Math.max(1, Math.min(6, os.availableParallelism ? os.availableParallelism() : 2));

test('the web programs are built', () => {
  for (const p of ['vlm30', 'vlm37', 'vlm36', 'vlm33']) {
    assert.ok(fs.existsSync(path.join(native_bin, p)), `no native ${p} in ${native_bin}`);
    assert.ok(fs.existsSync(path.join(web_bin, p)), `no web ${p} in ${web_bin}: bash tools/web.sh build`);
  }
});

test(`sessions of ${path.basename(list_file)}: native and web give the same bytes`, { concurrency: jobs }, async (t) => {
  assert.ok(cases.length > 0, `no sessions in ${list_file}`);
  const runs = [];
  for (const c of cases) {
    const name = `${c.program} ${path.relative(root, c.script)}${c.mouse ? '' : ' nomouse'}${c.stdin ? ' stdin' : ''}`;
    runs.push(t.test(name, async () => {
      const [native, web] = await Promise.all([run(native_bin, c), run(web_bin, c)]);
      try {
        assert.equal(web.status, native.status, 'exit status');
        assert.equal(web.stderr, native.stderr, 'standard error');
        const files = files_of(native.dir);
        assert.deepEqual(files_of(web.dir), files, 'files written');
        for (const f of files) {
          const [w, n] = [path.join(web.dir, f), path.join(native.dir, f)];
          assert.ok(fs.readFileSync(w).equals(fs.readFileSync(n)), `${f} differs`);
          assert.equal(fs.statSync(w).mode, fs.statSync(n).mode, `the mode of ${f}`);
        }
        fs.rmSync(native.dir, { recursive: true });
        fs.rmSync(web.dir, { recursive: true });
      } catch (e) {
        e.message += ` [kept: ${native.dir} ${web.dir}]`;
        throw e;
      }
    }));
  }
  await Promise.all(runs);
});

test('the command line: --help, --version and a bad argument as natively', async () => {
  const { spawnSync } = await import('node:child_process');
  for (const args of [['--help'], ['--version'], ['--bogus'], ['a', 'b']]) {
    for (const p of ['vlm30', 'vlm37', 'vlm36', 'vlm33']) {
      const [n, w] = [native_bin, web_bin].map((bin) => spawnSync(path.join(bin, p), args, { encoding: 'utf8' }));
      assert.equal(w.status, n.status, `${p} ${args.join(' ')}: status`);
      assert.equal(w.stdout, n.stdout, `${p} ${args.join(' ')}: standard output`);
      assert.equal(w.stderr, n.stderr, `${p} ${args.join(' ')}: standard error`);
    }
  }
});
