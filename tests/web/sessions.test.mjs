// sessions.test.mjs - the browser edition under Node against the native build: each session of
// sessions/list.txt runs headless through build/bin/PROGRAM and build-web/bin/PROGRAM, each in
// a fresh folder, and must give the same exit status, the same standard error and the same
// files (snapshots .png and .txt, data files), byte for byte and with the same permissions.
// Also: 200 hand-overs in one Node process with its memory flat; the machine as natively
// (links, /dev/stdin and the devices, standard streams on /dev/full).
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

// Runs bin/program in dir with the variables given (VLM_DISPLAY=headless, VLM_SNAP_DIR=dir);
// stdio: [stdin, stdout, stderr] as spawn takes them ('pipe' for stderr collects it).
function run_with(bin, program, dir, extra_env, stdio = ['ignore', 'ignore', 'pipe'], args = []) {
  const env = { ...process.env, VLM_DISPLAY: 'headless', VLM_SNAP_DIR: dir, ...extra_env };
  for (const name of ['VLM_SCRIPT', 'VLM_MOUSE']) if (!(name in extra_env)) delete env[name];
  return new Promise((resolve, reject) => {
    const child = spawn(path.join(bin, program), args, { cwd: dir, env, stdio });
    let stderr = '';
    if (child.stderr) child.stderr.on('data', (d) => (stderr += d));
    child.on('error', reject);
    child.on('close', (status, signal) => resolve({ status: signal ? signal : status, stderr }));
  });
}

// The files of a folder and below it: name -> bytes, or the text of a link.
function tree_of(dir, prefix = '') {
  const out = {};
  for (const name of fs.readdirSync(dir).sort()) {
    const file = path.join(dir, name);
    const st = fs.lstatSync(file);
    if (st.isSymbolicLink()) out[prefix + name] = 'link to ' + fs.readlinkSync(file).replaceAll(dir, 'DIR');
    else if (st.isDirectory()) Object.assign(out, tree_of(file, prefix + name + '/'));
    else out[prefix + name] = fs.readFileSync(file).toString('base64');
  }
  return out;
}

const scripts = path.join(here, 'sessions');

// Rounds of hand-overs in one run: the launcher hands over to vlm37; then each round starts
// vlm33 from vlm37's General main menu and vlm37 from vlm33's (two hand-overs a round). The
// web run's status, standard error and peak resident memory (MB), and its files and the
// native run's.
async function hand_over_rounds(rounds) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vlm-web-handovers-'));
  const lines = ['type 1'];
  for (let i = 0; i < rounds; ++i) lines.push('type 3', 'type 8', 'type 1', 'type 1', 'type 8');
  lines.push('snap last', 'type 4');
  const script = path.join(dir, 'rounds.script');
  fs.writeFileSync(script, lines.join('\n') + '\n');
  const [native_dir, web_dir] = ['native', 'web'].map((d) => fs.mkdirSync(path.join(dir, d)) || path.join(dir, d));
  const peak_file = path.join(dir, 'peak');
  const native = await run_with(native_bin, 'vlm30', native_dir, { VLM_SCRIPT: script });
  assert.equal(native.status, 0, native.stderr);
  const web = await run_with(web_bin, 'vlm30', web_dir, {
    VLM_SCRIPT: script,
    VLM_PEAK_RSS_FILE: peak_file,
    NODE_OPTIONS: `--require ${path.join(here, 'peak_rss.cjs')}`,
  });
  const result = { status: web.status, stderr: web.stderr, web: tree_of(web_dir), native: tree_of(native_dir),
    peak_mb: Number(fs.readFileSync(peak_file, 'utf8')) / 1024 };
  fs.rmSync(dir, { recursive: true });
  return result;
}

test('200 hand-overs in one Node process: the native screens, no warning, no growth', async (t) => {
  const few = await hand_over_rounds(10);
  const many = await hand_over_rounds(100);
  for (const r of [few, many]) {
    assert.equal(r.status, 0, r.stderr);
    assert.equal(r.stderr, '', 'standard error of the web run');
    assert.deepEqual(r.web, r.native);
  }
  t.diagnostic(`peak resident memory: ${few.peak_mb.toFixed(1)} MB after 21 hand-overs, ` +
    `${many.peak_mb.toFixed(1)} MB after 201`);
  assert.ok(many.peak_mb < 200, `peak resident memory ${many.peak_mb.toFixed(0)} MB after 201 hand-overs`);
  // Under 0.1 MB a hand-over: what one instance leaves is gone before the next starts.
  assert.ok(many.peak_mb - few.peak_mb < 18, `the peak grew from ${few.peak_mb.toFixed(0)} MB to ${many.peak_mb.toFixed(0)} MB`);
});

// Each case: what the folder holds before the run (made by setup(dir) in both folders), the
// variables, and the program's standard streams.
const machine_cases = [
  {
    name: 'a data file named through a relative link is written where the link leads',
    setup: (dir) => {
      fs.mkdirSync(path.join(dir, 'sub'));
      fs.writeFileSync(path.join(dir, 'sub', 'real.txt'), 'old\n');
      fs.symlinkSync('sub/real.txt', path.join(dir, 'resp.txt'));
    },
    program: 'vlm33',
    env: { VLM_SCRIPT: path.join(scripts, 'linked_file.script') },
  },
  {
    name: 'a data file named through an absolute link',
    setup: (dir) => {
      fs.mkdirSync(path.join(dir, 'sub'));
      fs.symlinkSync(path.join(dir, 'sub', 'real.txt'), path.join(dir, 'resp.txt'));
    },
    program: 'vlm33',
    env: { VLM_SCRIPT: path.join(scripts, 'linked_file.script') },
  },
  {
    name: 'the script and the snapshot folder named through links',
    setup: (dir) => {
      fs.mkdirSync(path.join(dir, 'snaps'));
      fs.symlinkSync(path.join(scripts, 'handover.script'), path.join(dir, 'script.link'));
      fs.symlinkSync('snaps', path.join(dir, 'snaps.link'));
    },
    program: 'vlm30',
    env: (dir) => ({ VLM_SCRIPT: path.join(dir, 'script.link'), VLM_SNAP_DIR: path.join(dir, 'snaps.link') }),
  },
  {
    name: 'VLM_SCRIPT=/dev/stdin with a file as standard input, across the hand-overs',
    program: 'vlm30',
    env: { VLM_SCRIPT: '/dev/stdin' },
    stdin: path.join(scripts, 'typical.script'),
  },
  { name: 'VLM_SCRIPT=/dev/null: the script is used up at once', program: 'vlm30', env: { VLM_SCRIPT: '/dev/null' } },
  { name: 'VLM_SCRIPT=/dev/full: a NUL byte', program: 'vlm30', env: { VLM_SCRIPT: '/dev/full' } },
  { name: 'VLM_SCRIPT=/dev/zero: a NUL byte', program: 'vlm37', env: { VLM_SCRIPT: '/dev/zero' } },
  {
    name: 'standard error on /dev/full: the program goes on and ends as natively',
    program: 'vlm30',
    env: { VLM_SCRIPT: path.join(scripts, 'ran_out.script') },
    stderr: '/dev/full',
  },
  { name: '--help on /dev/full: the failed write gives status 2', program: 'vlm36', env: {}, args: ['--help'], stdout: '/dev/full' },
];

test('the machine under Node as natively: links, /dev/stdin, /dev/null, /dev/zero, /dev/full', async (t) => {
  for (const c of machine_cases) {
    await t.test(c.name, async () => {
      const results = [];
      for (const bin of [native_bin, web_bin]) {
        const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vlm-web-machine-'));
        if (c.setup) c.setup(dir);
        const open = (file, flags) => (file ? fs.openSync(file, flags) : null);
        const fds = [open(c.stdin, 'r'), open(c.stdout, 'w'), open(c.stderr, 'w')];
        const stdio = [fds[0] ?? 'ignore', fds[1] ?? 'ignore', fds[2] ?? 'pipe'];
        const env = typeof c.env === 'function' ? c.env(dir) : c.env;
        const r = await run_with(bin, c.program, dir, env, stdio, c.args);
        for (const fd of fds) if (fd !== null) fs.closeSync(fd);
        results.push({ status: r.status, stderr: r.stderr, files: tree_of(dir) });
        fs.rmSync(dir, { recursive: true });
      }
      const [native, web] = results;
      assert.equal(web.status, native.status, 'exit status');
      assert.equal(web.stderr, native.stderr, 'standard error');
      assert.deepEqual(web.files, native.files, 'the files of the folder');
    });
  }
});
