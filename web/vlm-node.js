// vlm-node.js - runs the browser edition's programs under Node, as the commands bin/vlm30,
// vlm37, vlm36 and vlm33 do: node vlm-node.js PROGRAM [ARGUMENTS]. The modules are those of
// the site (../site/PROGRAM.js and .wasm), so what runs here is what the page runs.
//
// What a process gives a native program, this runner gives the module: the machine's folders
// (each top-level folder mounted at its own path, the current folder kept), the environment
// and the file-mode mask,
// standard input read one byte at a time (nothing is read ahead, so a started program goes on
// where the last one stopped), the exit status, and /proc/self/exe naming the command in bin/.
// The program start of the platform hands over here: the other program's module starts
// afresh with the environment the running one passed, in this same Node process.
'use strict';

const fs = require('fs');
const path = require('path');

const bin_dir = __dirname;
const site_dir = path.join(bin_dir, '..', 'site');
const programs = ['vlm30', 'vlm37', 'vlm36', 'vlm33'];

// Standard input, byte by byte; null at its end.
const one_byte = Buffer.alloc(1);
const pause_cell = new Int32Array(new SharedArrayBuffer(4));
function read_stdin_byte() {
  for (;;) {
    try {
      return fs.readSync(0, one_byte, 0, 1, null) === 0 ? null : one_byte[0];
    } catch (e) {
      if (e.code === 'EOF') return null;
      if (e.code !== 'EAGAIN') throw e;
      Atomics.wait(pause_cell, 0, 0, 5);
    }
  }
}

function mount_machine(FS) {
  const NODEFS = FS.filesystems.NODEFS;
  for (const name of fs.readdirSync('/')) {
    if (name === 'dev' || name === 'proc' || name === 'sys') continue;
    const where = '/' + name;
    let stat;
    try {
      stat = fs.statSync(where);
    } catch (e) {
      continue;
    }
    if (!stat.isDirectory()) continue;
    try {
      FS.mkdir(where);
    } catch (e) {
      // /tmp and /home are there already.
    }
    FS.mount(NODEFS, { root: where }, where);
  }
  FS.chdir(process.cwd());
}

// The module's environment is exactly the list given, as exec passes it.
function set_environment(ENV, list) {
  for (const name of ['USER', 'LOGNAME', 'PATH', 'PWD', 'HOME', 'LANG', '_']) ENV[name] = undefined;
  for (const entry of list) {
    const eq = entry.indexOf('=');
    if (eq > 0) ENV[entry.slice(0, eq)] = entry.slice(eq + 1);
  }
}

function start(program, args, environment, umask) {
  const factory = require(path.join(site_dir, program + '.js'));
  factory({
    arguments: args,
    thisProgram: program,
    wasmBinary: fs.readFileSync(path.join(site_dir, program + '.wasm')),
    stdin: read_stdin_byte,
    vlmUmask: umask,
    preRun: [
      (module) => {
        mount_machine(module.FS);
        module.FS.symlink(path.join(bin_dir, program), '/proc/self/exe');
        set_environment(module.ENV, environment);
      },
    ],
    vlmHandOver: (file, env, mask) => {
      const next = path.basename(file);
      if (path.dirname(file) !== bin_dir || !programs.includes(next)) return false;
      setImmediate(() => start(next, [], env, mask));
      return true;
    },
    quit: (status) => process.exit(status),
  });
}

const program = process.argv[2];
if (!programs.includes(program)) {
  process.stderr.write('usage: node vlm-node.js vlm30|vlm37|vlm36|vlm33 [ARGUMENTS]\n');
  process.exit(2);
}
start(
  program,
  process.argv.slice(3),
  Object.entries(process.env).map(([name, value]) => name + '=' + value),
  process.umask(),
);
