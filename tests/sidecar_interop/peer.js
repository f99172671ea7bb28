// The reference peer of the annotation bridge tests: npm `yjs` under node.
//   node peer.js read <dir>    applies <dir>/ours.bin, checks the kinds of the values and writes
//                              every entry to <dir>/dump.txt
//   node peer.js write <dir>   builds a document from <dir>/items.txt (lines: map key hex) the way
//                              a peer would, adds values the bridge must leave out, and writes its
//                              update to <dir>/yjs.bin
const fs = require('fs');
const path = require('path');
const Y = require(path.join(process.env.TESSALINE_NODE_MODULES, 'yjs'));

const [, , command, dir] = process.argv;
const file = (f) => path.join(dir, f);

function text(v) {
  if (v === undefined) return 'undefined';
  if (v === null) return 'null';
  if (typeof v === 'boolean' || typeof v === 'number') return String(v);
  if (typeof v === 'string') return '"' + v + '"';
  if (v instanceof Uint8Array) return 'bytes(' + Buffer.from(v).toString('hex') + ')';
  return '?';
}

function fail(message) {
  process.stderr.write(message + '\n');
  process.exit(1);
}

const commands = {
  read: () => {
    const doc = new Y.Doc();
    Y.applyUpdate(doc, new Uint8Array(fs.readFileSync(file('ours.bin'))));
    let out = '';
    for (const name of Array.from(doc.share.keys()).sort()) {
      const m = doc.getMap(name);
      for (const k of Array.from(m.keys()).sort()) {
        const v = m.get(k);
        if (name === 'private_comments_map') {
          if (v !== true) fail('the private flag of ' + k + ' is not the boolean true');
        } else if (name === 'score_map_map') {
          if (typeof v !== 'string') fail('the score map is not a text value');
        } else if (!(v instanceof Uint8Array)) {
          fail(name + '/' + k + ' is not a byte buffer');
        }
        if (name === 'document_crop_map' && v.length !== 18) fail('the crop is not 18 bytes');
        out += name + '/' + k + '=' + text(v) + ';';
      }
    }
    fs.writeFileSync(file('dump.txt'), out);
  },
  write: () => {
    const doc = new Y.Doc();
    doc.clientID = 4242;
    const lines = fs.readFileSync(file('items.txt'), 'utf8').split('\n').filter((l) => l.length > 0);
    doc.transact(() => {
      for (const line of lines) {
        const [map, key, kind, value] = line.split(' ');
        const m = doc.getMap(map);
        if (kind === 'bytes') m.set(key, new Uint8Array(Buffer.from(value, 'hex')));
        else if (kind === 'text') m.set(key, Buffer.from(value, 'hex').toString('utf8'));
        else if (kind === 'true') m.set(key, true);
      }
      // What a peer may also hold: values of other kinds, and maps the sidecar does not carry.
      doc.getMap('strokes_map').set('a-number', 17);
      doc.getMap('texts_map').set('a-text', 'not a record');
      doc.getMap('texts_map').set('nested', new Y.Map());
      doc.getMap('mask_states_map').set('m', new Uint8Array(12));
    });
    fs.writeFileSync(file('yjs.bin'), Y.encodeStateAsUpdate(doc));
  },
};

if (!commands[command]) fail('unknown command ' + command);
commands[command]();
