import type { ChildProcess } from 'node:child_process';
import { connect } from 'node:net';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { launchApp, mainWindow, pressKeys, untilPageDrawn } from './support/desktop';
import { hostBinary } from './support/server';
import { freePort, startSessionBus, stopChild, tempHome, type SessionBus, type TempHome } from './support/webkit';

// The web view of the shipped executable is closed to the outside: no
// inspector listener, no load off the app's own origin.
let home: TempHome;
let bus: SessionBus;
const started: ChildProcess[] = [];

beforeEach(async () => {
  home = tempHome();
  bus = await startSessionBus();
});

afterEach(async () => {
  for (const child of started.splice(0)) await stopChild(child, 'SIGKILL');
  await bus.stop();
  home.remove();
});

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
    const app = launchApp(hostBinary(binary), [], {
        ...process.env,
        ...home.env,
        DBUS_SESSION_BUS_ADDRESS: bus.address,
        WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${http}`,
        WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${plain}`,
    });
    started.push(app.child);
    const id = await mainWindow();
    await untilPageDrawn(id);
    const open = [await listening(http), await listening(plain)];
    expect(open.includes(true), `listening on ${open}`).toBe(expected);
    await pressKeys(id, 'ctrl+q');
    expect((await app.exit).code).toBe(0);
  });
});
