// The reference side of the crdt benchmark: the same workloads in npm yjs, in one node process
// that stays up, so that every run is timed warm and in-process, like ours. It reads commands
// from stdin, one a line, and answers each with one line of JSON:
//   setup <case> [clients]   prepares the inputs of a case (untimed)
//   run <case>               prepares one run (untimed), times it, answers {"ms", "cpu_ms"}
//                            (wall-clock and CPU time of the process)
//   memory                   bytes one entry of the 20,000-entry document takes
//   room <clients> <file>    reads a long-lived room's updates from the file
//   typed <count> <file>     types a text of `count` characters and writes its updates to the file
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

// The room's send road: one entry set (client 5, the peer's id on both sides), then the changes
// encoded against the state vector last sent, and the state vector sent kept.
const ROOM_MAPS = 20;
const ROOM_KEYS = 2000;
const ROOM_SENDS = 100;
const roomMap = (m) => 'm' + String(m).padStart(2, '0');

// One peer types a text at its end, a character a transaction, as a typist does; each update as
// yjs hands it on. Written to the file as a u32 count, then each a u32 length and the bytes.
const TYPED = 'Sing, goddess, the anger of Peleus\' son Achilleus and its devastation. ';
let typed = null;
function typeText(count, file) {
  const d = new Y.Doc();
  d.clientID = 6;
  const t = d.getText('t');
  const updates = [];
  d.on('update', (u) => updates.push(u));
  for (let i = 0; i < count; i++) t.insert(i, TYPED[i % TYPED.length]);
  const parts = [Buffer.alloc(4)];
  parts[0].writeUInt32LE(updates.length);
  for (const u of updates) {
    const n = Buffer.alloc(4);
    n.writeUInt32LE(u.length);
    parts.push(n, Buffer.from(u));
  }
  fs.writeFileSync(file, Buffer.concat(parts));
  typed = updates;
}

// A peer that `peer` makes before each run (untimed) applies `updates` one by one, under `origin`;
// the info is what a peer that applied them all encodes.
function applyEach(peer, updates, origin) {
  let p = null;
  const after = peer();
  for (const u of updates) Y.applyUpdate(after, u, origin);
  return {
    prep: () => { p = peer(); },
    run: () => { for (const u of updates) Y.applyUpdate(p, u, origin); },
    info: roomInfo(Y.encodeStateAsUpdate(after)),
  };
}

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
  room_deltas: (clients) => applyEach(() => roomPeer(room(clients)), room(clients).deltas),
  room_send: (clients) => {
    const p = roomPeer(room(clients));
    p.clientID = 5;
    const maps = [];
    for (let m = 0; m < ROOM_MAPS; m++) maps.push(p.getMap(roomMap(m)));
    let sent = Y.encodeStateVector(p);
    let n = 0;
    let delta = null;
    const send = () => {
      maps[n % ROOM_MAPS].set(key(n % ROOM_KEYS), n);
      n++;
      delta = Y.encodeStateAsUpdate(p, sent);
      sent = Y.encodeStateVector(p);
    };
    send();
    return { run: () => { for (let k = 0; k < ROOM_SENDS; k++) send(); }, info: roomInfo(delta) };
  },
  room_receive: (clients) => applyEach(() => roomPeer(room(clients)), room(clients).deltas, 'remote'),
  // At 0 clients the peer holds nothing else.
  room_typed: (clients) => applyEach(() => (clients > 0 ? roomPeer(room(clients)) : new Y.Doc()), typed),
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
  } else if (cmd === 'typed') {
    typeText(Number(name), arg);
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
