// The application menu as the tests reach it: an item's action activated
// over the session bus, the way a desktop's menu does, and the file choosers
// it opens answered through the automation build's test seam.
import { execFile } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import type { SessionBus, TempHome } from './webkit';

export const APP_ID = 'tech.orchell.dayloft';

/** Activates the application's action `name` (e.g. 'export-plan') on `bus`. */
export async function activateAction(bus: SessionBus, name: string): Promise<void> {
  await promisify(execFile)(
    'gdbus',
    ['call', '--session', '--dest', APP_ID, '--object-path', `/${APP_ID.replaceAll('.', '/')}`,
      '--method', 'org.gtk.Actions.Activate', name, '[]', '{}'],
    { env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address } },
  );
}

export interface FileChoosers {
  /** The path the next file chooser answers with; '' cancels it. */
  choose(path: string): void;
  /** Puts the environment back; the file goes with `home`. */
  stop(): void;
}

/**
 * Has the automation build's file choosers answer from a file in `home`,
 * which starts empty (a chooser cancelled). Call before the app starts: it
 * reads DAYLOFT_TEST_FILE_CHOICE from its environment.
 */
export function answerFileChoosers(home: TempHome): FileChoosers {
  const answer = join(home.root, 'chosen-file');
  writeFileSync(answer, '');
  process.env.DAYLOFT_TEST_FILE_CHOICE = answer;
  return {
    choose: (path) => writeFileSync(answer, path),
    stop: () => delete process.env.DAYLOFT_TEST_FILE_CHOICE,
  };
}
