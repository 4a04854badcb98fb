// A standard WebSocket client library (ws) against the hub: fragmented and 60 KiB messages, pings
// and closes. The hub runs natively ("hub_load serve hub"); the client checks every frame the hub
// sends as RFC 6455 requires.
//   node ws_client_test.js <hub_load>
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const WebSocket = require('ws');

const portFile = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'hubws-')), 'port');
const hub = spawn(process.argv[2], ['serve', 'hub', portFile], { stdio: ['pipe', 'inherit', 'inherit'] });
let failed = false;
const check = (ok, what) => {
  console.log((ok ? 'ok    ' : 'FAILED ') + what);
  if (!ok) failed = true;
};
const finish = () => {
  hub.stdin.end();
  hub.on('exit', () => process.exit(failed ? 1 : 0));
};
setTimeout(() => {
  check(false, 'the exchange ends within 60 s');
  finish();
}, 60000).unref();

const open = (url) =>
  new Promise((resolve, reject) => {
    const ws = new WebSocket(url);
    ws.once('open', () => resolve(ws));
    ws.once('error', reject);
  });
const nextMessage = (ws) => new Promise((resolve) => ws.once('message', (data, isBinary) => resolve({ data, isBinary })));

async function run(port) {
  const url = `ws://127.0.0.1:${port}/`;
  const consumer = await open(url);
  const sensor = await open(url);
  let errors = 0;
  for (const ws of [consumer, sensor]) ws.on('error', () => ++errors);
  consumer.send('["filter",{"notify":1}]');
  // The filter is in place once the hub has answered a later command on the same connection.
  consumer.send('["info"]');
  const info = await nextMessage(consumer);
  check(info.data.toString().startsWith('{"name":"info"'), 'the hub answers "info"');

  // A 60 KiB sample in three fragments, a ping between them: relayed whole to the consumer.
  const pad = 'x'.repeat(60 * 1024);
  const sample = `["gm",{"i":1,"p":"${pad}"}]`;
  const relayed = nextMessage(consumer);
  sensor.send(sample.slice(0, 1000), { fin: false });
  const pong = new Promise((resolve) => sensor.once('pong', (data) => resolve(data.toString())));
  sensor.ping('between');
  sensor.send(sample.slice(1000, 40000), { fin: false });
  sensor.send(sample.slice(40000), { fin: true });
  check((await pong) === 'between', 'a ping between fragments is answered with its data');
  const got = await relayed;
  check(!got.isBinary && got.data.toString() === sample + '\r\n', `the fragmented 60 KiB sample arrives whole (${got.data.length} bytes)`);

  // A whole 60 KiB message the other way round.
  const back = nextMessage(sensor);
  sensor.send('["filter",{"notify":1}]');
  sensor.send('["info"]');
  await back;
  const second = `["gm",{"i":2,"p":"${pad}"}]`;
  const both = Promise.all([nextMessage(consumer), nextMessage(sensor)]);
  consumer.send(second);
  const [a, b] = await both;
  check(a.data.toString() === second + '\r\n' && b.data.toString() === second + '\r\n', 'a whole 60 KiB message reaches both');

  // Closes: the code is echoed and the connection ends cleanly.
  const closed = (ws) => new Promise((resolve) => ws.once('close', (code) => resolve(code)));
  const c1 = closed(sensor);
  sensor.close(4000, 'done');
  check((await c1) === 4000, 'a close with code 4000 is answered with 4000');
  const c2 = closed(consumer);
  consumer.close(1000);
  check((await c2) === 1000, 'a normal close is answered with 1000');
  check(errors === 0, 'the client saw no protocol error');
}

let tries = 0;
const waitPort = () => {
  let port = 0;
  try {
    port = parseInt(fs.readFileSync(portFile, 'utf8'), 10) || 0;
  } catch (e) {}
  if (port) {
    run(port)
      .catch((e) => check(false, 'the exchange: ' + e))
      .finally(finish);
  } else if (++tries < 500) {
    setTimeout(waitPort, 20);
  } else {
    check(false, 'the hub starts');
    finish();
  }
};
waitPort();
