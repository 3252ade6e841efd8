// vlm-node.js - runs the browser edition's programs under Node, as the commands bin/vlm30,
// vlm37, vlm36 and vlm33 do: node vlm-node.js PROGRAM [ARGUMENTS]. The module is that of the
// site (../site/vlm.js and vlm.wasm), so what runs here is what the page runs.
//
// What a process gives a native program, this runner gives the module: the machine's folders
// (each top-level folder mounted at its own path, the current folder kept, symbolic links read
// as the machine has them), /dev/null, /dev/zero, /dev/full and /dev/stdin (standard input; a
// file given as standard input is that file, which a started program opens again), the
// environment and the file-mode mask, standard input read one byte at a time (nothing is read
// ahead, so a started program goes on where the last one stopped), standard output and error
// written at once, the exit status, and /proc/self/exe naming the command in bin/.
//
// The program start of the platform hands over here: the module, compiled once, starts again
// as a fresh instance under the other program's name, with the environment the running one
// passed, in this same Node process, in the same memory cleared. Nothing of the ended instance
// is kept (no handler on the process refers to it), so a session of any number of hand-overs
// runs in the memory of one.
'use strict';

const fs = require('fs');
const path = require('path');

const bin_dir = __dirname;
const site_dir = path.join(bin_dir, '..', 'site');
const programs = ['vlm30', 'vlm37', 'vlm36', 'vlm33'];
const createVlm = require(path.join(site_dir, 'vlm.js'));
const compiled = new WebAssembly.Module(fs.readFileSync(path.join(site_dir, 'vlm.wasm')));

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

// Standard output and error: each byte written as it comes, so that nothing is lost at the
// exit; a write that fails (a full disk, a closed pipe) is the program's failed write.
function writer(fd) {
  const byte = Buffer.alloc(1);
  return (c) => {
    byte[0] = c;
    fs.writeSync(fd, byte);
  };
}

// The machine's links as they are: Emscripten's own reading makes every target relative to
// the mounted folder, which names another file.
function read_links_as_they_are(FS) {
  const NODEFS = FS.filesystems.NODEFS;
  NODEFS.node_ops.readlink = (node) => {
    try {
      return fs.readlinkSync(NODEFS.realPath(node));
    } catch (e) {
      if (!e.code) throw e;
      throw new FS.ErrnoError(NODEFS.convertNodeCode(e));
    }
  };
}

function mount_machine(FS) {
  const NODEFS = FS.filesystems.NODEFS;
  read_links_as_they_are(FS);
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

// /dev/zero and /dev/full beside the module's /dev/null: zeros to read; /dev/full refuses
// every write with ENOSPC.
function make_devices(FS) {
  const no_space = FS.filesystems.NODEFS.convertNodeCode({ code: 'ENOSPC' });
  const zeros = (stream, buffer, offset, length) => {
    buffer.fill(0, offset, offset + length);
    return length;
  };
  FS.registerDevice(FS.makedev(1, 5), { read: zeros, write: (stream, buffer, offset, length) => length });
  FS.mkdev('/dev/zero', FS.makedev(1, 5));
  FS.registerDevice(FS.makedev(1, 7), {
    read: zeros,
    write: () => {
      throw new FS.ErrnoError(no_space);
    },
  });
  FS.mkdev('/dev/full', FS.makedev(1, 7));
}

// Natively /dev/stdin opened again is standard input's file where that is a file (a script
// given as `< FILE` is read from its start, and a started program reopens it and seeks on);
// otherwise it is the module's standard input.
function stdin_as_a_file(FS) {
  let file;
  try {
    if (!fs.fstatSync(0).isFile()) return;
    file = fs.readlinkSync('/proc/self/fd/0');
  } catch (e) {
    return;
  }
  FS.unlink('/dev/stdin');
  FS.symlink(file, '/dev/stdin');
}

// The module's environment is exactly the list given, as exec passes it.
function set_environment(ENV, list) {
  for (const name of ['USER', 'LOGNAME', 'PATH', 'PWD', 'HOME', 'LANG', '_']) ENV[name] = undefined;
  for (const entry of list) {
    const eq = entry.indexOf('=');
    if (eq > 0) ENV[entry.slice(0, eq)] = entry.slice(eq + 1);
  }
}

// The memory of the instances: the first one's, cleared for each next one, as a new process
// gets its memory.
let memory = null;

// The memory among the module's imports (whose names the build shortens).
function memory_of(imports) {
  for (const group of Object.values(imports)) {
    for (const value of Object.values(group)) if (value instanceof WebAssembly.Memory) return value;
  }
  throw new Error('the module imports no memory');
}

function start(program, args, environment, umask) {
  if (memory !== null) {
    // What the ended instance left (its objects, the runtime around it) goes before the next
    // starts, so the peak is that of one program, whatever the number of hand-overs (the
    // commands in bin/ run Node with --expose-gc).
    if (global.gc) global.gc();
    new Uint8Array(memory.buffer).fill(0);
  }
  createVlm({
    arguments: args,
    thisProgram: program,
    wasmMemory: memory,
    instantiateWasm: (imports, done) => {
      memory = memory_of(imports);
      const instance = new WebAssembly.Instance(compiled, imports);
      done(instance, compiled);
      return instance.exports;
    },
    stdin: read_stdin_byte,
    stdout: writer(1),
    stderr: writer(2),
    vlmUmask: umask,
    preRun: [
      (module) => {
        mount_machine(module.FS);
        make_devices(module.FS);
        module.FS.symlink(path.join(bin_dir, program), '/proc/self/exe');
        set_environment(module.ENV, environment);
      },
    ],
    onRuntimeInitialized() {
      stdin_as_a_file(this.FS);
    },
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
