import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TaskStore } from './taskStore';
import { MemoryStorage } from './memoryStorage';
import { MemorySetAside } from './setAside';
import { serializeList } from './persistence';
import { LIST_KEYS, type StoreState } from './state';
import { PLAN_RESTORED_TITLE } from './operations';
import { listsHeld, planFileText, readPlanFile, restoreQuestion, restoreRefusal, type PlanFile } from './planFile';
import { at, block, NOW, storeState, task } from './testFixtures';

const clock = { now: () => Date.now() };
const SAVED_AT = 1_797_242_400_000;

function started(items: Record<string, string>) {
  const storage = new MemoryStorage();
  for (const [k, v] of Object.entries(items)) storage.setItem(k, v);
  const notify = vi.fn();
  const store = new TaskStore(storage, clock, { notify, console: { error: vi.fn(), warn: vi.fn() }, setAside: new MemorySetAside() });
  store.start();
  return { storage, store, notify };
}

function listTexts(storage: MemoryStorage): Record<string, string | null> {
  return Object.fromEntries(LIST_KEYS.map((key) => [key, storage.getItem(key)]));
}

function restored(text: string): PlanFile {
  const reading = readPlanFile(text);
  if (!reading.ok) throw new Error(`refused: ${reading.reason}`);
  return reading.plan;
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(at(2026, 12, 14, 10));
});
afterEach(() => {
  vi.useRealTimers();
});

const goal = task('g', { isGoal: true, content: 'Ship it', completed: true });
const other = task('o', { content: 'Elsewhere' });
// Stored text as users' plans hold it: quotes, backslashes, line breaks, emoji
// and lone surrogates, which JSON writes as escapes.
const tricky = task('t', { content: 'Say "hi"\\ now\nnext\tline — café 🎉 \ud83d alone \udc00 too' });
const plans: [string, Record<string, string>][] = [
  ['an empty plan', { brainDumpTasks: '[]', goalTasks: '[]', scheduledTasks: '[]' }],
  ['goals only', { brainDumpTasks: '[]', goalTasks: serializeList([goal, task('h', { isGoal: true })]), scheduledTasks: '[]' }],
  [
    'blocks of other days',
    {
      brainDumpTasks: serializeList([other]),
      goalTasks: '[]',
      scheduledTasks: serializeList([block(other, at(2026, 12, 10, 9)), block(other, at(2027, 1, 3, 14), 90, 2), block(other, at(2026, 12, 14, 8), 30, 3)]),
    },
  ],
  [
    'text with quotes, line breaks, emoji and lone surrogates',
    { brainDumpTasks: serializeList([tricky]), goalTasks: serializeList([{ ...tricky, id: 'g2', isGoal: true }]), scheduledTasks: serializeList([block(tricky, at(2026, 12, 14, 11))]) },
  ],
  // Members the store does not know are part of the record and travel with it.
  ['records with members of their own', { brainDumpTasks: '[{"id":"x","content":"c","createdAtMs":1,"colour":"red","tags":["a"]}]', goalTasks: '[]', scheduledTasks: '[]' }],
];

describe('export then restore', () => {
  it.each(plans)('gives back the stored text of %s exactly', (_name, items) => {
    const source = started(items);
    const text = planFileText(source.store.getSnapshot(), SAVED_AT);
    // The file holds each list parsed, as its key holds it.
    const file = JSON.parse(text) as Record<string, unknown>;
    expect(file).toMatchObject({ format: 'dayloft-plan', version: 1, savedAt: SAVED_AT, day: 'Mon Dec 14 2026' });
    for (const key of LIST_KEYS) expect(JSON.stringify(file[key])).toBe(items[key]);

    // Restored into a store that held something else entirely.
    const target = started({ brainDumpTasks: serializeList([task('old')]), goalTasks: serializeList([task('old-goal', { isGoal: true })]) });
    target.store.operations.restorePlan(restored(text).lists, 'Mon Dec 14 2026');
    expect(listTexts(target.storage)).toEqual(items);
    // And read back as the store would read it on its next start.
    expect(listTexts(started(target.storage.entries()).storage)).toEqual(items);
  });

  it('replaces the lists in one step that undo takes back exactly, and redo makes again', () => {
    const before = { brainDumpTasks: serializeList([task('mine'), tricky]), goalTasks: serializeList([goal]), scheduledTasks: serializeList([block(tricky, at(2026, 12, 14, 9))]) };
    const { storage, store, notify } = started(before);
    const shown = store.getSnapshot();
    const file = restored(planFileText(storeState({ brainDumpTasks: [other], rememberedDay: 'Fri Dec 11 2026' }), SAVED_AT));
    store.operations.restorePlan(file.lists, file.day);
    expect(listTexts(storage)).toEqual({ brainDumpTasks: serializeList([other]), goalTasks: '[]', scheduledTasks: '[]' });
    expect(notify).toHaveBeenLastCalledWith(PLAN_RESTORED_TITLE, 'Your plan from Fri Dec 11 2026 is back. Press Ctrl+Z to undo.', 'default');
    // The remembered day follows the calendar, not the file.
    expect(store.getSnapshot().rememberedDay).toBe('Mon Dec 14 2026');

    store.operations.undo();
    expect(listTexts(storage)).toEqual(before);
    for (const key of LIST_KEYS) expect(store.getSnapshot()[key]).toBe(shown[key]);
    expect(notify).toHaveBeenLastCalledWith('Undo', 'Undone: Restore plan', 'default');
    store.operations.redo();
    expect(storage.getItem('brainDumpTasks')).toBe(serializeList([other]));
  });
});

describe('reading a plan file', () => {
  const valid = JSON.parse(planFileText(storeState({ brainDumpTasks: [other] }), SAVED_AT)) as Record<string, unknown>;
  const withChanges = (changes: Record<string, unknown>) => JSON.stringify({ ...valid, ...changes });
  const without = (key: string) => JSON.stringify({ ...valid, [key]: undefined });
  const goodBlock = JSON.parse(serializeList([block(other, at(2026, 12, 14, 9))]))[0];

  it.each([
    ['text that is not JSON', '{"format":"dayloft-plan",', 'it is not valid JSON'],
    ['an empty file', '', 'it is not valid JSON'],
    ['JSON that is not an object', '[1,2]', 'it is not a Dayloft plan file'],
    ['another format', withChanges({ format: 'tasks' }), 'it is not a Dayloft plan file'],
    ['no format', without('format'), 'it is not a Dayloft plan file'],
    ['a newer version', withChanges({ version: 2 }), 'it was saved by a newer version of Dayloft (format version 2)'],
    ['a version that is not a number', withChanges({ version: '1' }), 'it has no valid format version'],
    ['version zero', withChanges({ version: 0 }), 'it has no valid format version'],
    ['a fractional version', withChanges({ version: 1.5 }), 'it has no valid format version'],
    ['no day', without('day'), 'it does not say which day it is of'],
    ['no save time', withChanges({ savedAt: '2026-12-14' }), 'it does not say when it was saved'],
    ['a list that is not an array', withChanges({ goalTasks: { a: 1 } }), 'its "goalTasks" is not a list'],
    ['a missing list', without('scheduledTasks'), 'its "scheduledTasks" is not a list'],
    ['a list encoded as a string', withChanges({ brainDumpTasks: '[]' }), 'its "brainDumpTasks" is not a list'],
    ['a task without content', withChanges({ brainDumpTasks: [{ id: 'a' }] }), 'its "brainDumpTasks" holds 1 entry that cannot be read'],
    ['goals that are not records', withChanges({ goalTasks: [null, 3, { id: 'g', content: 'ok' }] }), 'its "goalTasks" holds 2 entries that cannot be read'],
    ['a block without its task', withChanges({ scheduledTasks: [{ ...goodBlock, task: undefined }] }), 'its "scheduledTasks" holds 1 entry that cannot be read'],
    ['a block with an impossible instant', withChanges({ scheduledTasks: [goodBlock, { ...goodBlock, endTimeMs: 9e15 }] }), 'its "scheduledTasks" holds 1 entry that cannot be read'],
    // A task is not a block: the lists are not interchangeable.
    ['a task among blocks', withChanges({ scheduledTasks: [other] }), 'its "scheduledTasks" holds 1 entry that cannot be read'],
    // The store finds a record by its id: deleting one of two that share it would delete both.
    ['two tasks with one id', withChanges({ brainDumpTasks: [other, { ...other, content: 'Twin' }] }), 'it holds 2 tasks with the same id'],
    ['a task and a goal with one id', withChanges({ goalTasks: [{ ...other, isGoal: true }] }), 'it holds 2 tasks with the same id'],
    ['three goals with one id', withChanges({ brainDumpTasks: [], goalTasks: [goal, goal, goal] }), 'it holds 3 tasks with the same id'],
    ['two pairs of tasks', withChanges({ brainDumpTasks: [other, goal, other], goalTasks: [goal] }), 'it holds 4 tasks that share their id with another'],
    ['two blocks with one instance id', withChanges({ scheduledTasks: [goodBlock, { ...goodBlock, startTimeMs: goodBlock.startTimeMs + 3_600_000 }] }), 'it holds 2 scheduled blocks with the same id'],
    // The mark is skipped at the start only.
    ['a byte-order mark inside the text', ` \uFEFF${withChanges({})}`, 'it is not valid JSON'],
  ])('refuses %s', (_name, text, reason) => {
    expect(readPlanFile(text)).toEqual({ ok: false, reason });
  });

  it('takes a file that begins with a byte-order mark', () => {
    const text = withChanges({ scheduledTasks: [goodBlock] });
    expect(readPlanFile(`\uFEFF${text}`)).toEqual(readPlanFile(text));
    expect(restored(`\uFEFF${text}`).lists.brainDumpTasks).toEqual([other]);
  });

  it('takes blocks that carry their task\'s id, several of one task, and a block whose instance id is its task\'s', () => {
    const first = { ...goodBlock, instanceId: other.id, task: { ...goodBlock.task, instanceId: other.id } };
    const plan = restored(withChanges({ scheduledTasks: [first, goodBlock, { ...goodBlock, instanceId: 'o-2', task: { ...goodBlock.task, instanceId: 'o-2' } }] }));
    expect(plan.lists.scheduledTasks.map((b) => [b.instanceId, b.task.id])).toEqual([
      ['o', 'o'],
      [goodBlock.instanceId, 'o'],
      ['o-2', 'o'],
    ]);
  });

  it('takes a valid file whole, with its blocks made time blocks', () => {
    const plan = restored(withChanges({ scheduledTasks: [goodBlock] }));
    expect(plan.day).toBe('Mon Dec 14 2026');
    expect(plan.savedAt).toBe(SAVED_AT);
    expect(plan.lists.brainDumpTasks).toEqual([other]);
    expect(plan.lists.scheduledTasks[0].startTime).toEqual(at(2026, 12, 14, 9));
  });

  it('names the file and the reason when refusing', () => {
    expect(restoreRefusal('plan.json', 'it is not valid JSON')).toEqual({
      title: 'Plan not restored',
      description: '“plan.json” was not restored: it is not valid JSON. Your plan is unchanged.',
    });
  });
});

describe('the confirmation', () => {
  const lists = (tasks: number, goals: number, blocks: number): StoreState =>
    storeState({
      brainDumpTasks: Array.from({ length: tasks }, (_, i) => task(`t${i}`)),
      goalTasks: Array.from({ length: goals }, (_, i) => task(`g${i}`, { isGoal: true })),
      scheduledTasks: Array.from({ length: blocks }, (_, i) => block(other, new Date(NOW), 30, i)),
    });
  it.each([
    [12, 3, 8, 'Replace your plan with the one from Mon Dec 14 2026? It has 12 tasks, 3 goals and 8 scheduled blocks.'],
    [1, 1, 1, 'Replace your plan with the one from Mon Dec 14 2026? It has 1 task, 1 goal and 1 scheduled block.'],
    [0, 0, 0, 'Replace your plan with the one from Mon Dec 14 2026? It has 0 tasks and 0 scheduled blocks.'],
    [4, 0, 2, 'Replace your plan with the one from Mon Dec 14 2026? It has 4 tasks and 2 scheduled blocks.'],
  ])('counts %i tasks, %i goals and %i blocks', (tasks, goals, blocks, question) => {
    expect(restoreQuestion(restored(planFileText(lists(tasks, goals, blocks), SAVED_AT)))).toBe(question);
  });

  it('tells which lists hold something', () => {
    expect(listsHeld(storeState())).toEqual([false, false, false]);
    expect(listsHeld(storeState({ scheduledTasks: [block(other, new Date(NOW))] }))).toEqual([false, false, true]);
    expect(listsHeld(storeState({ brainDumpTasks: [other], goalTasks: [goal] }))).toEqual([true, true, false]);
  });
});
