// A yjs participant of a lesson room: it joins through the room server, waits for the host's
// comment, then writes itself as the presenter and adds a comment of its own (its record bytes
// given in hex), prints the comment ids it holds as JSON and leaves once its updates are out.
//   node rooms_yjs_peer.js <url> <room> <user> <host comment id> <comment id> <comment hex>
const path = require('path');
const Y = require(path.join(process.env.TESSALINE_NODE_MODULES, 'yjs'));
const WebSocket = require(path.join(process.env.TESSALINE_NODE_MODULES, 'ws'));

const [, , url, room, user, hostComment, commentId, commentHex] = process.argv;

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
const comments = doc.getMap('comments_map');
const ws = new WebSocket(url);
ws.binaryType = 'arraybuffer';
let wrote = false;

doc.on('update', (update, origin) => {
  if (origin !== 'remote' && ws.readyState === WebSocket.OPEN) ws.send(syncUpdate(update));
});

function leaveWhenSent() {
  if (ws.bufferedAmount > 0) { setImmediate(leaveWhenSent); return; }
  process.stdout.write(JSON.stringify({ comments: Array.from(comments.keys()).sort() }) + '\n');
  ws.close();
  process.exit(0);
}

function actWhenReady() {
  if (wrote || !comments.has(hostComment)) return;
  wrote = true;
  doc.transact(() => {
    doc.getMap('room_metadata').set('active_presenter_id', user);
    comments.set(commentId, new Uint8Array(Buffer.from(commentHex, 'hex')));
  });
  leaveWhenSent();
}

ws.onopen = () => {
  ws.send(joinRoom());
  ws.send(resync(Y.encodeStateVector(doc)));
};
ws.onmessage = (event) => {
  const r = new Reader(Buffer.from(event.data));
  const kind = r.u32();
  if (kind === 2) {
    r.bytes();
    const state = r.bytes();
    if (state.length > 0) Y.applyUpdate(doc, state, 'remote');
  } else if (kind === 3 || kind === 17) {
    r.bytes();
    Y.applyUpdate(doc, r.bytes(), 'remote');
  }
  actWhenReady();
};
ws.onerror = (e) => { console.error('connection failed', e.message || ''); process.exit(2); };
setTimeout(() => { console.error('the host comment never arrived'); process.exit(3); }, 20000);
