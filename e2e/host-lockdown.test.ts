import { existsSync, readlinkSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { connect } from 'node:net';
import { afterEach, describe, expect, test } from 'vitest';
import { desktopFixture, mainWindow, pressKeys, until, untilPageDrawn, webProcesses } from './support/desktop';
import { freePort, startWebKitSession, type WebKitSession } from './support/webkit';

// The web view of the shipped executable is closed to the outside: no
// inspector listener, no load off the app's own origin.
const desktop = desktopFixture();

/** Whether something accepts a TCP connection on 127.0.0.1:`port`. */
function listening(port: number): Promise<boolean> {
  return new Promise((resolve) => {
    const socket = connect({ host: '127.0.0.1', port });
    socket.once('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.once('error', () => resolve(false));
  });
}

describe('the remote inspector', () => {
  // The automation build keeps WebKit's variables for debugging, so it shows
  // that they do open a listener here and that this test would see one.
  test.each([
    ['dayloft', false],
    ['dayloft-automation', true],
  ])('%s with WEBKIT_INSPECTOR_* set: any listener %s', async (binary, expected) => {
    const [http, plain] = [await freePort(), await freePort()];
    const app = desktop.launch({
      binary,
      env: { WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${http}`, WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${plain}` },
    });
    const id = await mainWindow();
    await untilPageDrawn(id);
    const open = [await listening(http), await listening(plain)];
    expect(open.includes(true), `listening on ${open}`).toBe(expected);
    await pressKeys(id, 'ctrl+q');
    expect((await app.exit).code).toBe(0);
  });
});

describe('loads off the origin', () => {
  let session: WebKitSession | undefined;
  let server: Server | undefined;
  afterEach(async () => {
    await session?.stop();
    session = undefined;
    await new Promise((resolve) => (server ? server.close(resolve) : resolve(undefined)));
    server = undefined;
  });

  test('never reach a listener on 127.0.0.1, whatever the page tries', async () => {
    const arrived: string[] = [];
    server = createServer((request, response) => {
      arrived.push(`${request.method} ${request.url}`);
      response.end('reached');
    });
    await new Promise<void>((resolve) => server!.listen(0, '127.0.0.1', resolve));
    const base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;

    session = await startWebKitSession();
    const { driver } = session;
    // Each way out, and how the page learns it failed.
    const outcome = (await driver.executeAsyncScript(
      `const [base, done] = arguments;
       const loaded = (element, attribute, path) => new Promise((resolve) => {
         element.onload = () => resolve('loaded'); element.onerror = () => resolve('failed');
         element[attribute] = base + path; document.body.append(element);
       });
       Promise.all([
         fetch(base + '/fetch', { method: 'POST', body: 'tasks' }).then(() => 'loaded', () => 'failed'),
         new Promise((resolve) => { const x = new XMLHttpRequest(); x.open('GET', base + '/xhr');
           x.onload = () => resolve('loaded'); x.onerror = () => resolve('failed'); x.send(); }),
         loaded(new Image(), 'src', '/image'),
         loaded(document.createElement('script'), 'src', '/script'),
         Promise.resolve(navigator.sendBeacon(base + '/beacon', 'tasks') ? 'queued' : 'refused'),
       ]).then(done);`,
      base,
    )) as string[];
    // Every attempt has ended, each as a failure; the beacon is refused at once
    // (sendBeacon gives false when it queues nothing), so none is still on its way.
    expect(outcome).toEqual(['failed', 'failed', 'failed', 'failed', 'refused']);
    expect(arrived).toEqual([]);
    // The page's own files still load.
    expect(await driver.executeAsyncScript('fetch("/index.html").then((r) => arguments[0](r.status))')).toBe(200);
  });
});

describe('the web process', () => {
  test("runs in WebKit's sandbox: a file system and a network of its own, without the stored tasks", async () => {
    const app = desktop.launch();
    const id = await mainWindow();
    await untilPageDrawn(id);
    const [web] = webProcesses(app.child.pid!);
    expect(web).toBeDefined();
    const namespace = (pid: number, kind: string) => readlinkSync(`/proc/${pid}/ns/${kind}`);
    for (const kind of ['mnt', 'net']) expect(namespace(web, kind), kind).not.toBe(namespace(app.child.pid!, kind));
    // The page's local storage (written by the network process) and the
    // app's lock are there for the app, not for the page's process. Its root
    // must be readable for their absence there to mean anything.
    expect(existsSync(`/proc/${web}/root/usr`), 'the sandbox root is readable').toBe(true);
    for (const name of ['localstorage', 'instance.lock']) {
      const path = `${desktop.home.env.XDG_DATA_HOME}/tech.orchell.dayloft/${name}`;
      await until(path, async () => (existsSync(path) ? true : undefined));
      expect(existsSync(`/proc/${web}/root${path}`), `${path} in the sandbox`).toBe(false);
    }
    await pressKeys(id, 'ctrl+q');
    expect((await app.exit).code).toBe(0);
  });
});
