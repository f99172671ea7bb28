// The reference side of the crdt benchmark: the same workloads in npm yjs, in one node process
// that stays up, so that every run is timed warm and in-process, like ours. It reads commands
// from stdin, one a line, and answers each with one line of JSON:
//   setup <case> [clients]   prepares the inputs of a case (untimed)
//   run <case>               prepares one run (untimed), times it, answers {"ms", "cpu_ms"}
//                            (wall-clock and CPU time of the process)
//   memory                   bytes one entry of the 20,000-entry document takes
//   room <clients> <file>    reads a long-lived room's updates from the file
//   node --expose-gc yjs_bench.js <node_modules> <map name>...
const fs = require('fs');
const path = require('path');
const readline = require('readline');
const Y = require(path.join(process.argv[2], 'yjs'));
const MAPS = process.argv.slice(3);
const ENTRIES = 20000;
const DELTAS = 1000;
const MANY_OPS = 100000;

const key = (i) => i.toString(16).padStart(8, '0') + '-0000-7000-8000-000000000000';
const value = (i) => {
  const b = new Uint8Array(100);
  for (let j = 0; j < 100; j++) b[j] = (i + j) & 255;
  return b;
};
const now = () => Number(process.hrtime.bigint()) / 1e6;
const collect = () => { if (global.gc) global.gc(); };
// A checksum of update bytes, so that both sides can show they worked on the same input.
const sum = (u) => { let h = 0; for (const b of u) h = (h * 31 + b) >>> 0; return h; };

function build() {
  const d = new Y.Doc();
  d.clientID = 1;
  const maps = MAPS.map((n) => d.getMap(n));
  for (let i = 0; i < ENTRIES; i++) maps[i % MAPS.length].set(key(i), value(i));
  return d;
}

// 100,000 sets from `clients` clients taking turns, over 30,000 keys, so that many entries
// overwrite another client's: small numbers and short buffers.
function buildMany(clients) {
  const d = new Y.Doc();
  const maps = MAPS.map((n) => d.getMap(n));
  for (let i = 0; i < MANY_OPS; i++) {
    d.clientID = 1 + (i % clients);
    const m = maps[i % MAPS.length];
    if (i % 3 === 0) m.set(key(i % 30000), new Uint8Array([i & 255, (i >> 8) & 255, 7, 7, 7, 7, 7, 7, 7, 7]));
    else m.set(key(i % 30000), i);
  }
  return d;
}

// The long-lived room's updates, written by the C++ side (its whole state, then 100 deltas,
// each a u32 length and the bytes): building 100,000 transactions at 10,000 clients takes yjs
// many minutes, since each transaction takes the clock of every client, so both sides start
// from the same bytes instead.
const ROOM_VECTORS = 10;
const rooms = {};
function loadRoom(clients, file) {
  const b = fs.readFileSync(file);
  let p = 0;
  const u32 = () => { const v = b.readUInt32LE(p); p += 4; return v; };
  const take = () => { const n = u32(); const u = new Uint8Array(b.subarray(p, p + n)); p += n; return u; };
  const full = take();
  const deltas = [];
  for (let n = u32(); n > 0; n--) deltas.push(take());
  rooms[clients] = { full, deltas };
}
const room = (clients) => rooms[clients];
// A peer's copy of the room: the whole state applied to a fresh document.
const roomPeer = (r) => { const p = new Y.Doc(); Y.applyUpdate(p, r.full); return p; };
const roomInfo = (u) => ({ bytes: u.length, sum: sum(u) });

const cases = {};
let full = null;
const setups = {
  set: () => ({ run: () => build() }),
  encode: () => {
    const doc = build();
    return { run: () => Y.encodeStateAsUpdate(doc), info: { bytes: Y.encodeStateAsUpdate(doc).length } };
  },
  apply: () => {
    full = full || Y.encodeStateAsUpdate(build());
    return { run: () => Y.applyUpdate(new Y.Doc(), full), info: { bytes: full.length, sum: sum(full) } };
  },
  // 1,000 small deltas from a second client: overwrites and new entries, one transaction each,
  // each encoded against the state vector sent before it (as a room sends its changes).
  deltas: () => {
    full = full || Y.encodeStateAsUpdate(build());
    const src = new Y.Doc();
    src.clientID = 2;
    Y.applyUpdate(src, full);
    const deltas = [];
    const srcMaps = MAPS.map((n) => src.getMap(n));
    for (let i = 0; i < DELTAS; i++) {
      const sv = Y.encodeStateVector(src);
      const k = i % 2 === 0 ? key((i * 7919) % ENTRIES) : key(ENTRIES + i);
      srcMaps[i % MAPS.length].set(k, value(i + 1));
      deltas.push(Y.encodeStateAsUpdate(src, sv));
    }
    let d = null;
    return {
      prep: () => { d = new Y.Doc(); Y.applyUpdate(d, full); },
      run: () => { for (const u of deltas) Y.applyUpdate(d, u); },
      info: { bytes: deltas.reduce((a, u) => a + u.length, 0) },
    };
  },
  many: (clients) => {
    const u = Y.encodeStateAsUpdate(buildMany(clients));
    return { run: () => Y.applyUpdate(new Y.Doc(), u), info: { bytes: u.length, sum: sum(u) } };
  },
  // Each answers with the checksum of what yjs encodes from its copy (the whole state, the state
  // vector), for the C++ side to compare with its own.
  room_encode: (clients) => {
    const p = roomPeer(room(clients));
    return { run: () => Y.encodeStateAsUpdate(p), info: roomInfo(Y.encodeStateAsUpdate(p)) };
  },
  room_apply: (clients) => {
    const r = room(clients);
    return { run: () => Y.applyUpdate(new Y.Doc(), r.full), info: roomInfo(Y.encodeStateAsUpdate(roomPeer(r))) };
  },
  room_deltas: (clients) => {
    const r = room(clients);
    let p = null;
    const after = roomPeer(r);
    for (const u of r.deltas) Y.applyUpdate(after, u);
    return {
      prep: () => { p = roomPeer(r); },
      run: () => { for (const u of r.deltas) Y.applyUpdate(p, u); },
      info: roomInfo(Y.encodeStateAsUpdate(after)),
    };
  },
  room_sv: (clients) => {
    const p = roomPeer(room(clients));
    return {
      run: () => { let n = 0; for (let k = 0; k < ROOM_VECTORS; k++) n += Y.encodeStateVector(p).length; return n; },
      info: roomInfo(Y.encodeStateVector(p)),
    };
  },
};

const rl = readline.createInterface({ input: process.stdin });
const answer = (o) => process.stdout.write(JSON.stringify(o) + '\n');
rl.on('line', (line) => {
  const [cmd, name, arg] = line.trim().split(/\s+/);
  if (cmd === 'setup') {
    const id = name + (arg ? '_' + arg : '');
    cases[id] = setups[name](Number(arg));
    answer(Object.assign({ ok: true, gc: !!global.gc }, cases[id].info || {}));
  } else if (cmd === 'run') {
    const c = cases[name];
    if (c.prep) c.prep();
    collect();
    const cpu = process.cpuUsage();
    const s = now();
    c.run();
    const ms = now() - s;
    const used = process.cpuUsage(cpu);
    answer({ ms, cpu_ms: (used.user + used.system) / 1000 });
  } else if (cmd === 'room') {
    loadRoom(Number(name), arg);
    answer({ ok: true });
  } else if (cmd === 'memory') {
    const used = () => { const m = process.memoryUsage(); return m.heapUsed + m.arrayBuffers; };
    let held = build();
    for (let k = 0; k < 4; k++) collect();
    const m1 = used();
    held = null;
    for (let k = 0; k < 4; k++) collect();
    answer({ bytes_per_entry: (m1 - used()) / ENTRIES, held: held === null });
  } else {
    answer({ error: 'unknown command ' + cmd });
  }
});
