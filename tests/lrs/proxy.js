// A plain TCP relay on the loopback interface: node proxy.js LISTEN_PORT TARGET_PORT.
// Stopping it cuts the way to the store while the store keeps running.
const net = require('net');
const [listenPort, targetPort] = process.argv.slice(2).map(Number);
const server = net.createServer((client) => {
  const upstream = net.connect(targetPort, '127.0.0.1');
  client.pipe(upstream);
  upstream.pipe(client);
  const close = () => { client.destroy(); upstream.destroy(); };
  client.on('error', close);
  upstream.on('error', close);
});
server.listen(listenPort, '127.0.0.1', () => console.log('ready'));
