// The reference peer of the interop tests: npm `yjs` under node. Each command reads and writes
// update bytes as files in the directory given after it.
//   node peer.js <command> <dir>
// The clock is fixed before yjs loads, so that the undo manager's capture timeout follows the
// times written in the undo script.
let fakeNow = 1000000;
Date.now = () => fakeNow;

const fs = require('fs');
const path = require('path');
const Y = require(path.join(process.env.TESSALINE_NODE_MODULES, 'yjs'));

const [, , command, dir] = process.argv;
const read = (f) => new Uint8Array(fs.readFileSync(path.join(dir, f)));
const write = (f, b) => fs.writeFileSync(path.join(dir, f), b);

// Every live entry, in the same text form the C++ side prints.
function text(v) {
  if (v === undefined) return 'undefined';
  if (v === null) return 'null';
  if (typeof v === 'boolean' || typeof v === 'number') return String(v);
  if (typeof v === 'string') return '"' + v + '"';
  if (v instanceof Uint8Array) return 'bytes(' + Buffer.from(v).toString('hex') + ')';
  if (Array.isArray(v)) return '[' + v.map(text).join(',') + ']';
  if (v instanceof Y.AbstractType) return '?';
  return '{' + Object.keys(v).map((k) => '"' + k + '":' + text(v[k])).join(',') + '}';
}
function dump(doc) {
  let out = '';
  for (const name of Array.from(doc.share.keys()).sort()) {
    const share = doc.share.get(name);
    if (!(share instanceof Y.Map) && share.constructor !== Y.AbstractType) continue;
    const m = doc.getMap(name);
    for (const k of Array.from(m.keys()).sort()) out += name + '/' + k + '=' + text(m.get(k)) + ';';
  }
  return out;
}
function peer(id) {
  const d = new Y.Doc();
  d.clientID = id;
  return d;
}
function syncAll(docs) {
  for (const a of docs)
    for (const b of docs)
      if (a !== b) Y.applyUpdate(b, Y.encodeStateAsUpdate(a, Y.encodeStateVector(b)), 'sync');
}

// A small seeded generator, so that the histories are the same on every run.
function rng(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const hex = (b) => Buffer.from(b).toString('hex');

// Three peers of a history with client ids of every size (small, middling, past 32 bits) in a
// random order, the generator that drives the history, and the updates the peers make
// themselves (not those synced in).
function threePeers(seed) {
  const rand = rng(seed);
  const pick = (n) => Math.floor(rand() * n);
  const ids = [1 + pick(5), 100 + pick(1000), 3000000000 + pick(1000000)].sort(() => rand() - 0.5);
  const docs = ids.map((id) => peer(id));
  const updates = [];
  for (const d of docs)
    d.on('update', (u, origin) => {
      if (origin !== 'sync') updates.push(u);
    });
  return {rand, pick, docs, updates};
}

// A step of a history that moves changes between the peers: `d`'s changes synced into another
// peer, or sent as an update (its whole state or a diff for another peer).
function exchange(docs, d, sync, pick, updates) {
  const other = docs[pick(3)];
  if (sync) {
    if (other !== d) Y.applyUpdate(other, Y.encodeStateAsUpdate(d, Y.encodeStateVector(other)), 'sync');
  } else {
    updates.push(Y.encodeStateAsUpdate(d, pick(2) === 0 ? undefined : Y.encodeStateVector(other)));
  }
}

// The updates of a history shuffled (some delivered twice) and applied to a fresh document:
// a line "h <svRef>", then after each update a line with the update, the document's whole
// state, its state vector, its diff against svRef, and whether anything waits.
function deliverShuffled(updates, svRef, pick) {
  for (let i = updates.length - 1; i > 0; i--) {
    const j = pick(i + 1);
    [updates[i], updates[j]] = [updates[j], updates[i]];
  }
  const n = updates.length;
  for (let i = 0; i < n / 5; i++) updates.splice(pick(updates.length + 1), 0, updates[pick(n)]);
  const fresh = peer(7);
  let out = 'h ' + hex(svRef) + '\n';
  for (const u of updates) {
    Y.applyUpdate(fresh, u);
    const pending = fresh.store.pendingStructs !== null || fresh.store.pendingDs !== null;
    out += 'u ' + hex(u) + ' ' + hex(Y.encodeStateAsUpdate(fresh)) + ' ' + hex(Y.encodeStateVector(fresh)) + ' ' +
        hex(Y.encodeStateAsUpdate(fresh, svRef)) + ' ' + (pending ? 1 : 0) + '\n';
  }
  return out;
}

// Random histories of three clients: sets of every kind of value, removals, several edits in
// one transaction, peers syncing now and then, and whole states or deltas sent as updates.
// The updates are delivered to a fresh document in shuffled order (some twice); after each
// one, its whole state, its state vector and its delta against a fixed state vector are
// written, with whether anything waits.
function histories(count) {
  let out = '';
  for (let h = 0; h < count; h++) {
    const {rand, pick, docs, updates} = threePeers(1000 + h);
    const maps = ['strokes_map', 'texts_map'];
    const value = () => {
      switch (pick(9)) {
        case 0: return pick(1000) - 500;
        case 1: return 1700000000000 + pick(1000000);
        case 2: return pick(100) / 8 + 0.1;
        case 3: return 'v' + pick(100);
        case 4: return new Uint8Array([pick(256), pick(256), pick(256)]);
        case 5: return { x: pick(10), y: [true, null, 'z' + pick(9)] };
        case 6: return pick(2) === 0;
        case 7: return null;
        default: return -Math.pow(2, 40) - pick(1000);
      }
    };
    let svRef = null;
    const steps = 15 + pick(20);
    for (let s = 0; s < steps; s++) {
      const d = docs[pick(3)];
      const r = rand();
      if (r < 0.7) {
        d.transact(() => {
          const n = 1 + pick(3);
          for (let i = 0; i < n; i++) {
            const m = d.getMap(maps[pick(2)]);
            const key = 'k' + pick(5);
            if (pick(4) === 0)
              m.delete(key);
            else
              m.set(key, value());
          }
        });
      } else {
        exchange(docs, d, r < 0.85, pick, updates);
      }
      if (s === Math.floor(steps / 2)) svRef = Y.encodeStateVector(docs[pick(3)]);
    }
    out += deliverShuffled(updates, svRef, pick);
  }
  return out;
}

// Text typed by other peers, which the annotation maps never hold but a room may carry. Each
// case writes the updates our document receives (case.in<k>.bin, in order), the state vector
// of a peer that lacks part of it (case.sv.bin), and what yjs gives for the same steps: the
// whole state (case.state.bin) and the diff for that peer (case.diff.bin).
function textCases() {
  const out = {};
  const fresh = () => peer(7);
  const capture = (d) => {
    const us = [];
    d.on('update', (u) => us.push(u));
    return us;
  };
  const svOf = (entries) => Y.encodeStateVector(new Map(entries));
  // A character outside the basic plane typed one UTF-16 unit per transaction, then "b" (or
  // nothing); the diff for a peer that has only the first unit cuts inside the pair.
  for (const [name, after] of [['cut_pair_then_b', 'b'], ['cut_pair_at_end', '']]) {
    const a = peer(10);
    const t = a.getText('notes');
    const us = capture(a);
    t.insert(0, '\uD83D');
    t.insert(1, '\uDE00');
    if (after) t.insert(2, after);
    const b = peer(11);
    Y.applyUpdate(b, us[0]);
    out[name] = {
      ins: [Y.encodeStateAsUpdate(a)],
      sv: Y.encodeStateVector(b),
      state: Y.encodeStateAsUpdate(a),
      diff: Y.encodeStateAsUpdate(a, Y.encodeStateVector(b))
    };
  }
  // A nested text under a key, "hello" typed, the key overwritten: the insert, then the diff for
  // a peer holding clocks 0-1, both waiting for those clocks. The same clocks arrive once as
  // items and once collected.
  {
    const a = peer(10);
    const m = a.getMap('strokes_map');
    const us = capture(a);
    m.set('a', 1);
    const text = new Y.Text();
    m.set('t', text);
    text.insert(0, 'hello');
    m.set('t', 2);
    const sv = svOf([[10, 2]]);
    const ins = [us[2], Y.encodeStateAsUpdate(a, sv)];
    const f = fresh();
    for (const u of ins) Y.applyUpdate(f, u);
    out.item_and_collected_at_one_clock =
        {ins, sv, state: Y.encodeStateAsUpdate(f), diff: Y.encodeStateAsUpdate(f, sv)};
  }
  // One peer types a character outside the basic plane, another puts "x" between its units;
  // that peer's copy of the second unit arrives first (waiting), then the character itself.
  {
    const a = peer(10);
    const us = capture(a);
    a.getText('notes').insert(0, '\uD83D\uDE00');
    const b = peer(20);
    Y.applyUpdate(b, us[0]);
    b.getText('notes').insert(1, 'x');
    const ins = [Y.encodeStateAsUpdate(b, svOf([[10, 1], [20, 1]])), us[0]];
    const f = fresh();
    for (const u of ins) Y.applyUpdate(f, u);
    const sv = svOf([[10, 1]]);
    out.known_struct_cuts_at_its_origin =
        {ins, sv, state: Y.encodeStateAsUpdate(f), diff: Y.encodeStateAsUpdate(f, sv)};
  }
  return out;
}

// The fuzz target's starting document in yjs: its own entry, an entry that waits for an earlier
// clock of client 1, a deletion that waits for client 5.
function fuzzStart() {
  const d = peer(7);
  d.getMap('strokes_map').set('seed', new Uint8Array([1, 2, 3]));
  Y.applyUpdate(d, Uint8Array.from([
    1, 1, 1, 1, 0x28, 1, 11, ...Buffer.from('strokes_map'), 2, ...Buffer.from('k2'), 1, 0x7d, 2, 0
  ]));
  Y.applyUpdate(d, Uint8Array.from([0, 1, 5, 1, 0, 1]));
  return d;
}

// Random text histories of three clients, delivered shuffled as histories() does: a root text
// and texts nested under map keys, characters outside the basic plane typed one UTF-16 unit
// per transaction (or both at once), deletions over any range, keys overwritten and removed.
function textHistories(count) {
  let out = '';
  const chars = ['a', 'b', 'é', '€', '\uD83D\uDE00', '\uD834\uDD1E'];
  for (let h = 0; h < count; h++) {
    const {rand, pick, docs, updates} = threePeers(5000 + h);
    const texts = (d) => {
      const all = [d.getText('notes')];
      d.getMap('strokes_map').forEach((v) => {
        if (v instanceof Y.Text) all.push(v);
      });
      return all;
    };
    let svRef = null;
    const steps = 20 + pick(20);
    for (let s = 0; s < steps; s++) {
      const d = docs[pick(3)];
      const r = rand();
      const ts = texts(d);
      const t = ts[pick(ts.length)];
      if (r < 0.45) {
        const c = chars[pick(chars.length)];
        const at = pick(t.length + 1);
        if (c.length === 2 && pick(2) === 0) {
          t.insert(at, c[0]);
          t.insert(at + 1, c[1]);
        } else {
          t.insert(at, c);
        }
      } else if (r < 0.6) {
        if (t.length > 0) {
          const at = pick(t.length);
          t.delete(at, 1 + pick(Math.min(3, t.length - at)));
        }
      } else if (r < 0.7) {
        const m = d.getMap('strokes_map');
        const key = 'k' + pick(3);
        const what = pick(3);
        if (what === 0) {
          const nt = new Y.Text();
          m.set(key, nt);
          nt.insert(0, 'x' + chars[pick(chars.length)]);
        } else if (what === 1)
          m.set(key, pick(100));
        else
          m.delete(key);
      } else {
        exchange(docs, d, r < 0.85, pick, updates);
      }
      if (s === Math.floor(steps / 2)) svRef = Y.encodeStateVector(docs[pick(3)]);
    }
    out += deliverShuffled(updates, svRef, pick);
  }
  return out;
}

const commands = {
  'text-cases': () => {
    const cases = textCases();
    const names = Object.keys(cases);
    for (const name of names) {
      const c = cases[name];
      c.ins.forEach((u, i) => write(name + '.in' + i + '.bin', u));
      write(name + '.sv.bin', c.sv);
      write(name + '.state.bin', c.state);
      write(name + '.diff.bin', c.diff);
    }
    write('cases.txt', names.map((n) => n + ' ' + cases[n].ins.length).join('\n'));
  },
  // Applies each update of inputs.txt (one hex update a line) to the fuzz target's starting
  // document, and writes one line per update: "refused", or "accepted" and the whole state.
  'refusals': () => {
    const lines = fs.readFileSync(path.join(dir, 'inputs.txt'), 'utf8').split('\n').filter((l) => l !== '');
    let out = '';
    for (const line of lines) {
      const d = fuzzStart();
      try {
        Y.applyUpdate(d, Uint8Array.from(Buffer.from(line, 'hex')));
        out += 'accepted ' + hex(Y.encodeStateAsUpdate(d)) + '\n';
      } catch (e) {
        out += 'refused\n';
      }
    }
    write('refusals.txt', out);
  },
  // Deletions at clocks not received yet, one update a line of inputs.txt (hex), each applied to a
  // fresh peer, then 200 entries of strokes_map written by client 16 (written to entries.bin). Per
  // update a line: the peer's whole state before the entries (what it sends of the deletions it
  // keeps waiting), how many entries it ends with, and its contents.
  'waiting-deletes': () => {
    const lines = fs.readFileSync(path.join(dir, 'inputs.txt'), 'utf8').split('\n').filter((l) => l !== '');
    const writer = peer(16);
    const m = writer.getMap('strokes_map');
    for (let i = 0; i < 200; i++) m.set('k' + String(i).padStart(3, '0'), i);
    const entries = Y.encodeStateAsUpdate(writer);
    write('entries.bin', entries);
    let out = '';
    for (const line of lines) {
      const d = peer(7);
      Y.applyUpdate(d, Uint8Array.from(Buffer.from(line, 'hex')));
      const resent = Y.encodeStateAsUpdate(d);
      Y.applyUpdate(d, entries);
      out += [hex(resent), d.getMap('strokes_map').size, dump(d)].join(' ') + '\n';
    }
    write('waiting.txt', out);
  },
  // The fuzz target's steps for each input of inputs.txt (hex, one a line): the input applied to
  // its document, then the input from the offset its first byte gives; per input, a line with the
  // whole state, and the state vectors of the document and of a fresh document given that state.
  'fuzz-steps': () => {
    const lines = fs.readFileSync(path.join(dir, 'inputs.txt'), 'utf8').split('\n').filter((l) => l !== '');
    let out = '';
    for (const line of lines) {
      const input = Uint8Array.from(Buffer.from(line, 'hex'));
      const d = fuzzStart();
      try {
        Y.applyUpdate(d, input);
      } catch (e) {
        out += 'refused\n';
        continue;
      }
      if (input.length > 2) {
        try {
          Y.applyUpdate(d, input.subarray(input[0] % input.length));
        } catch (e) {
          // refused as a whole; the fuzz target goes on the same way
        }
      }
      const state = Y.encodeStateAsUpdate(d);
      const copy = peer(8);
      Y.applyUpdate(copy, state);
      out += [hex(state), hex(Y.encodeStateVector(d)), hex(Y.encodeStateVector(copy))].join(' ') + '\n';
    }
    write('steps.txt', out);
  },
  // Reads our update and writes how strokes_map/n reads, then a yjs update setting it to -2^63.
  'min-int': () => {
    const d = new Y.Doc();
    Y.applyUpdate(d, read('ours.bin'));
    const v = d.getMap('strokes_map').get('n');
    write('number.txt', typeof v + ' ' + String(v) + ' ' + Number.isInteger(v));
    const e = peer(3);
    e.getMap('strokes_map').set('n', -(2 ** 63));
    write('theirs.bin', Y.encodeStateAsUpdate(e));
  },
  'histories': () => write('histories.txt', histories(100)),
  'text-histories': () => write('histories.txt', textHistories(150)),
  // Reads our update and prints how the value under strokes_map/t reads in yjs.
  'read-number': () => {
    const d = new Y.Doc();
    Y.applyUpdate(d, read('ours.bin'));
    const v = d.getMap('strokes_map').get('t');
    write('number.txt', typeof v + ' ' + String(v));
  },
  // Updates made by yjs: sets, overwrites, removals, binary values, concurrent edits from
  // three clients. Written in the order they were made; a fresh yjs document that applied
  // them in reverse gives merged.bin.
  'yjs-updates': () => {
    const docs = [peer(1), peer(2), peer(3)];
    const updates = [];
    for (const d of docs)
      d.on('update', (u, origin) => {
        if (origin !== 'sync') updates.push(u);
      });
    const [a, b, c] = docs;
    const ma = a.getMap('strokes_map');
    ma.set('buf', new Uint8Array([1, 2, 3]));
    ma.set('num', 42);
    ma.set('str', 'hello');
    ma.set('obj', { x: 1, y: [true, null, 'z'], f: 2.5 });
    ma.set('list', [1, 2, 3]);
    ma.set('neg', -7);
    ma.set('float', 0.1);
    ma.set('num', 43);
    ma.delete('str');
    a.getMap('texts_map').set('t1', new Uint8Array(100).fill(7));
    syncAll(docs);
    ma.set('k', 'A');
    b.getMap('strokes_map').set('k', 'B');
    c.getMap('strokes_map').set('k', 'C');
    b.getMap('strokes_map').delete('buf');
    c.getMap('strokes_map').set('buf', new Uint8Array([9]));
    b.getMap('strokes_map').set('only_b', 1);
    c.getMap('strokes_map').set('num', 100);
    syncAll(docs);
    a.transact(() => {
      ma.delete('only_b');
      ma.set('k2', 'x');
      ma.set('k2', 'y');
      a.getMap('texts_map').delete('t1');
    });
    syncAll(docs);
    updates.forEach((u, i) => write('u' + i + '.bin', u));
    write('count.txt', String(updates.length));
    write('expected.txt', dump(a));
    const fresh = new Y.Doc();
    for (let i = updates.length - 1; i >= 0; i--) Y.applyUpdate(fresh, updates[i]);
    write('merged.bin', Y.encodeStateAsUpdate(fresh));
    write('merged_pending.txt', String(fresh.store.pendingStructs !== null || fresh.store.pendingDs !== null));
  },
  // Values the annotation maps never hold but a peer may send: a nested map, a list, rich text.
  // first.bin has them; second.bin removes the nested map; final.bin is the state after it.
  'nested': () => {
    const d = peer(5);
    const m = d.getMap('strokes_map');
    const nested = new Y.Map();
    m.set('nested', nested);
    nested.set('a', 1);
    nested.set('b', new Uint8Array([1]));
    nested.set('a', 2);
    const inner = new Y.Map();
    nested.set('deeper', inner);
    inner.set('x', 'y');
    m.set('plain', new Uint8Array([4, 2]));
    const list = d.getArray('list_root');
    list.insert(0, [1, 2, 3, 'four']);
    list.delete(1, 2);
    const t = d.getText('text_root');
    t.insert(0, 'héllo 😀 world');
    t.format(0, 3, { bold: true });
    t.delete(4, 4);
    write('first.bin', Y.encodeStateAsUpdate(d));
    const sv = Y.encodeStateVector(d);
    m.delete('nested');
    list.insert(1, ['x']);
    write('second.bin', Y.encodeStateAsUpdate(d, sv));
    write('final.bin', Y.encodeStateAsUpdate(d));
    write('final_dump.txt', dump(d));
  },
  // Maps nested 200 deep under "strokes_map"/"n".
  'deep': () => {
    const d = peer(6);
    let m = d.getMap('strokes_map');
    for (let i = 0; i < 200; i++) {
      const next = new Y.Map();
      m.set('n', next);
      m = next;
    }
    m.set('leaf', 1);
    write('deep.bin', Y.encodeStateAsUpdate(d));
  },
  // Our updates applied in yjs, in the order given.
  'apply-ours': () => {
    const n = Number(fs.readFileSync(path.join(dir, 'count.txt'), 'utf8'));
    const d = new Y.Doc();
    for (let i = 0; i < n; i++) Y.applyUpdate(d, read('ours' + i + '.bin'));
    write('dump_js.txt', dump(d));
    write('full_js.bin', Y.encodeStateAsUpdate(d));
  },
  // Convergence by deltas, yjs side as client 200.
  'converge1': () => {
    const b = peer(200);
    Y.applyUpdate(b, read('a1.bin'));
    const m = b.getMap('strokes_map');
    m.set('k', 'from yjs');
    m.set('b1', new Uint8Array([2, 0, 0]));
    m.delete('a1');
    b.getMap('texts_map').set('t', 5);
    write('b_state.bin', Y.encodeStateAsUpdate(b));
  },
  'converge2': () => {
    const b = new Y.Doc();
    Y.applyUpdate(b, read('b_state.bin'));
    write('b_delta.bin', Y.encodeStateAsUpdate(b, read('a_sv.bin')));
    write('b_sv.bin', Y.encodeStateVector(b));
  },
  'converge3': () => {
    const b = new Y.Doc();
    Y.applyUpdate(b, read('b_state.bin'));
    Y.applyUpdate(b, read('a_delta.bin'));
    write('b_final.bin', Y.encodeStateAsUpdate(b));
    write('b_dump.txt', dump(b));
  },
  // Runs the undo script: one line of stack sizes and contents after each step.
  'undo': () => {
    const lines = fs.readFileSync(path.join(dir, 'undo_script.txt'), 'utf8').split('\n');
    const d = peer(1);
    const mgr = new Y.UndoManager([d.getMap('strokes_map'), d.getMap('texts_map')], { captureTimeout: 500 });
    let out = '';
    for (const raw of lines) {
      const line = raw.trim();
      if (line === '' || line.startsWith('#')) continue;
      const f = line.split(/\s+/);
      fakeNow = Number(f[0]);
      let origin = null;
      let i = 1;
      if (f[i] === 'origin') {
        origin = f[i + 1];
        i += 2;
      }
      const op = f[i];
      if (op === 'set')
        d.transact(() => d.getMap(f[i + 1]).set(f[i + 2], Number(f[i + 3])), origin);
      else if (op === 'del')
        d.transact(() => d.getMap(f[i + 1]).delete(f[i + 2]), origin);
      else if (op === 'undo')
        mgr.undo();
      else if (op === 'redo')
        mgr.redo();
      else if (op === 'stop')
        mgr.stopCapturing();
      else if (op === 'clear')
        mgr.clear();
      out += 'undo=' + mgr.undoStack.length + ' redo=' + mgr.redoStack.length + ' ' + dump(d) + '\n';
    }
    write('undo_js.txt', out);
    write('undo_js.bin', Y.encodeStateAsUpdate(d));
  },
};

if (!commands[command]) {
  console.error('unknown command ' + command);
  process.exit(2);
}
commands[command]();
