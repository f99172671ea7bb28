// A yjs peer in a room: it joins through the room server over a WebSocket (npm ws),
// speaks the few room messages it needs, writes strokes of its own and, once its strokes map holds
// the expected number of entries, writes its whole document as one update to a file and leaves.
//   node yjs_room_peer.js <url> <room> <user> <strokes> <expected> <out>
const path = require('path');
const fs = require('fs');
const Y = require(path.join(process.env.TESSALINE_NODE_MODULES, 'yjs'));
const WebSocket = require(path.join(process.env.TESSALINE_NODE_MODULES, 'ws'));

const [, , url, room, user, strokes, expected, out] = process.argv;

// Room messages: a u32 kind, then the fields; strings and bytes with a u64 length, an optional as
// a tag byte and the value.
function u32(n) { const b = Buffer.alloc(4); b.writeUInt32LE(n); return b; }
function u64(n) { const b = Buffer.alloc(8); b.writeBigUInt64LE(BigInt(n)); return b; }
function bytes(b) { return Buffer.concat([u64(b.length), Buffer.from(b)]); }
function str(s) { return bytes(Buffer.from(s, 'utf8')); }
const joinRoom = () => Buffer.concat([u32(1), str(room), Buffer.from([0]), Buffer.from([0])]);
const syncUpdate = (delta) => Buffer.concat([u32(3), str(room), bytes(delta)]);
const resync = (sv) => Buffer.concat([u32(9), str(room), str(user), bytes(sv)]);

class Reader {
  constructor(b) { this.b = b; this.at = 0; }
  u32() { const v = this.b.readUInt32LE(this.at); this.at += 4; return v; }
  len() { const v = Number(this.b.readBigUInt64LE(this.at)); this.at += 8; return v; }
  bytes() { const n = this.len(); const v = this.b.subarray(this.at, this.at + n); this.at += n; return new Uint8Array(v); }
}

const doc = new Y.Doc();
const map = doc.getMap('strokes_map');
const ws = new WebSocket(url);
ws.binaryType = 'arraybuffer';
let done = false;

doc.on('update', (update, origin) => {
  if (origin !== 'remote' && ws.readyState === WebSocket.OPEN) ws.send(syncUpdate(update));
});

function finishWhenComplete() {
  if (done || map.size < Number(expected)) return;
  done = true;
  // A moment for this peer's last updates to leave, then the whole document.
  setTimeout(() => {
    fs.writeFileSync(out, Y.encodeStateAsUpdate(doc));
    ws.close();
    process.exit(0);
  }, 200);
}

ws.onopen = () => {
  ws.send(joinRoom());
  ws.send(resync(Y.encodeStateVector(doc)));
  for (let i = 0; i < Number(strokes); i++) map.set(`yjs-${i}`, new Uint8Array([i & 255]));
};
ws.onmessage = (event) => {
  const r = new Reader(Buffer.from(event.data));
  const kind = r.u32();
  if (kind === 2) {  // RoomState: the PDF, then the marks
    r.bytes();
    const state = r.bytes();
    if (state.length > 0) Y.applyUpdate(doc, state, 'remote');
  } else if (kind === 3 || kind === 17) {  // SyncUpdate, RoomMarkups: the room code, then the update
    r.bytes();
    Y.applyUpdate(doc, r.bytes(), 'remote');
  }
  finishWhenComplete();
};
ws.onerror = (e) => { console.error('connection failed', e.message || ''); process.exit(2); };
setTimeout(() => { console.error(`timed out with ${map.size} of ${expected} strokes`); process.exit(3); }, 20000);
