// The reference run of the crdt benchmark: the same workloads in npm yjs under node. Prints one
// JSON object of milliseconds per workload and bytes per entry.
//   node --expose-gc yjs_bench.js <node_modules> <map name>...
const path = require('path');
const Y = require(path.join(process.argv[2], 'yjs'));
const MAPS = process.argv.slice(3);
const ENTRIES = 20000;
const DELTAS = 1000;

const key = (i) => i.toString(16).padStart(8, '0') + '-0000-7000-8000-000000000000';
const value = (i) => {
  const b = new Uint8Array(100);
  for (let j = 0; j < 100; j++) b[j] = (i + j) & 255;
  return b;
};
const now = () => Number(process.hrtime.bigint()) / 1e6;
const best = (runs, f) => {
  let t = Infinity;
  for (let r = 0; r < runs; r++) {
    const s = now();
    f();
    t = Math.min(t, now() - s);
  }
  return t;
};

function build() {
  const d = new Y.Doc();
  d.clientID = 1;
  const maps = MAPS.map((n) => d.getMap(n));
  for (let i = 0; i < ENTRIES; i++) maps[i % MAPS.length].set(key(i), value(i));
  return d;
}

const values = [];
for (let i = 0; i < ENTRIES; i++) values.push(value(i));

const setMs = best(3, build);
const doc = build();
const full = Y.encodeStateAsUpdate(doc);
const encodeMs = best(10, () => Y.encodeStateAsUpdate(doc)) ;
const applyMs = best(5, () => {
  const d = new Y.Doc();
  Y.applyUpdate(d, full);
});

// 1,000 small deltas from a second client: overwrites and new entries, one transaction each,
// each encoded against the state vector sent before it (as a room sends its changes).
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
let deltasMs = Infinity;
for (let r = 0; r < 5; r++) {
  const d = new Y.Doc();
  Y.applyUpdate(d, full);
  const s = now();
  for (const u of deltas) Y.applyUpdate(d, u);
  deltasMs = Math.min(deltasMs, now() - s);
}

// Memory per entry: what one document of 20,000 entries releases when it is dropped.
const collect = () => { if (global.gc) for (let k = 0; k < 4; k++) global.gc(); };
const used = () => { const m = process.memoryUsage(); return m.heapUsed + m.arrayBuffers; };
let held = build();
collect();
const m1 = used();
held = null;
collect();
const m2 = used();
const bytesPerEntry = (m1 - m2) / ENTRIES;

console.log(JSON.stringify({ set_ms: setMs, encode_ms: encodeMs, apply_ms: applyMs, deltas_ms: deltasMs,
  bytes_per_entry: bytesPerEntry, update_bytes: full.length, delta_bytes: deltas.reduce((a, u) => a + u.length, 0),
  gc: !!global.gc }));
