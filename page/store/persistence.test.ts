import { describe, expect, it } from 'vitest';
import * as ops from './operations';
import { earlierEntries, isReadableBlock, loadState, serializeList } from './persistence';
import { SET_ASIDE_PLACE } from './setAside';
import { MemoryStorage } from './memoryStorage';
import { dayText } from './time';
import type { StoreState } from './state';
import { logs, storeState } from './testFixtures';

const NOW = 1_797_238_799_123; // 2026-12-14T08:59:59.123Z
const START = 1_797_238_800_000; // 2026-12-14T09:00:00.000Z
const END = 1_797_240_600_000; // 2026-12-14T09:30:00.000Z
const ctx = (now = NOW) => ({ now, newId: () => '5f0c2a8e-3b1d-4c6e-9a7f-0123456789ab' });
const U = '5f0c2a8e-3b1d-4c6e-9a7f-0123456789ab';

/** Runs steps from an empty store and returns the stored value of a list. */
function stored(key: 'brainDumpTasks' | 'goalTasks' | 'scheduledTasks', ...steps: ((s: StoreState) => StoreState)[]): string {
  return serializeList(steps.reduce((s, step) => step(s), storeState())[key]);
}
const add = (content: string, now = NOW) => (s: StoreState) => ops.addBrainDumpTask(s, ctx(now), content).state;
const addGoal = (content: string) => (s: StoreState) => ops.addGoalTask(s, ctx(), content).state;
const toggle = (s: StoreState) => ops.toggleBrainDumpCompletion(s, ctx(), U).state;
const toggleGoal = (id: string) => (s: StoreState) => ops.toggleGoalCompletion(s, ctx(), id).state;
const convert = (s: StoreState) => ops.convertBrainDumpToGoal(s, ctx(NOW + 1), U).state;
const schedule = (s: StoreState) => ops.scheduleTask(s, ctx(START - 5), U, new Date(START), END).state;

describe('stored forms', () => {
  const task = `{"id":"${U}","content":"Write","createdAtMs":${NOW}}`;
  const copy = (extra = '') =>
    `{"id":"${U}","content":"Write","createdAtMs":${NOW}${extra},"duration":1,"instanceId":"${U}-${START - 5}"`;
  const blockOf = (taskJson: string) =>
    `[{"startTimeMs":${START},"endTimeMs":${END},"instanceId":"${U}-${START - 5}","task":${taskJson},"startTime":"2026-12-14T09:00:00.000Z","endTime":"2026-12-14T09:30:00.000Z"}]`;

  it.each([
    ['an empty list', stored('brainDumpTasks'), '[]'],
    ['a list task', stored('brainDumpTasks', add('Write')), `[${task}]`],
    ['a list task once toggled', stored('brainDumpTasks', add('Write'), toggle), `[{"id":"${U}","content":"Write","createdAtMs":${NOW},"completed":true}]`],
    ['a list task toggled twice', stored('brainDumpTasks', add('Write'), toggle, toggle), `[{"id":"${U}","content":"Write","createdAtMs":${NOW},"completed":false}]`],
    ['a goal added directly', stored('goalTasks', addGoal('Write')), `[{"id":"${U}","content":"Write","isGoal":true,"createdAtMs":${NOW}}]`],
    ['a goal added directly, toggled', stored('goalTasks', addGoal('Write'), toggleGoal(U)), `[{"id":"${U}","content":"Write","isGoal":true,"createdAtMs":${NOW},"completed":true}]`],
    ['a goal made by conversion', stored('goalTasks', add('Write'), convert), `[{"id":"goal-${NOW + 1}","content":"Write","createdAtMs":${NOW},"isGoal":true,"completed":false}]`],
    ['a goal converted from a toggled task', stored('goalTasks', add('Write'), toggle, convert), `[{"id":"goal-${NOW + 1}","content":"Write","createdAtMs":${NOW},"completed":true,"isGoal":true}]`],
    ['a converted goal, toggled', stored('goalTasks', add('Write'), convert, toggleGoal(`goal-${NOW + 1}`)), `[{"id":"goal-${NOW + 1}","content":"Write","createdAtMs":${NOW},"isGoal":true,"completed":true}]`],
    ['a time block', stored('scheduledTasks', add('Write'), schedule), blockOf(`${copy()}}`)],
    ['a block whose copy was toggled', stored('scheduledTasks', add('Write'), schedule, toggle), blockOf(`${copy()},"completed":true}`)],
    ['a block of a task toggled before scheduling', stored('scheduledTasks', add('Write'), toggle, schedule, toggle), blockOf(`${copy(',"completed":false')}}`)],
    [
      'text with quotes, backslashes, line breaks and non-ASCII characters',
      stored('brainDumpTasks', add('Say "hi"\\ now\nnext\tline — café 🎉')),
      `[{"id":"${U}","content":"Say \\"hi\\"\\\\ now\\nnext\\tline — café 🎉","createdAtMs":${NOW}}]`,
    ],
  ])('%s', (_name, actual, expected) => {
    expect(actual).toBe(expected);
  });

  it('writes instants given as date-times as whole numbers', () => {
    const s = [add('Write'), (st: StoreState) => ops.scheduleTask(st, ctx(), U, new Date(START), new Date(END)).state].reduce(
      (st, f) => f(st),
      storeState(),
    );
    const parsed = JSON.parse(serializeList(s.scheduledTasks))[0];
    expect([parsed.startTimeMs, parsed.endTimeMs]).toEqual([START, END]);
  });

  it('writes a changed record anew, not its earlier text', () => {
    let s = add('Write')(storeState());
    expect(serializeList(s.brainDumpTasks)).toContain('"Write"');
    s = ops.updateTask(s, ctx(), U, 'Read').state;
    expect(serializeList(s.brainDumpTasks)).toBe(`[{"id":"${U}","content":"Read","createdAtMs":${NOW}}]`);
  });
});

const storageWith = (items: Record<string, string>) => {
  const storage = new MemoryStorage();
  for (const [k, v] of Object.entries(items)) storage.setItem(k, v);
  return storage;
};

describe('loadState', () => {
  const goodTask = '{"id":"t1","content":"One","createdAtMs":5}';
  const goodBlock = `{"startTimeMs":${START},"endTimeMs":${END},"instanceId":"t1-9","task":{"id":"t1","content":"One","createdAtMs":5,"duration":1,"instanceId":"t1-9"},"startTime":"2026-12-14T09:00:00.000Z","endTime":"2026-12-14T09:30:00.000Z"}`;

  it.each([
    ['missing keys', {}],
    ['empty values', { brainDumpTasks: '', goalTasks: '', scheduledTasks: '' }],
  ])('gives empty lists, silently, for %s', (_name, items) => {
    const result = loadState(storageWith(items), NOW);
    expect(result.state).toEqual(storeState({ rememberedDay: dayText(NOW) }));
    expect(result.effects).toEqual([]);
    expect(result.setAside).toEqual([]);
  });

  const savedAt = new Date(NOW).toISOString();
  // Valid JSON that is not a list may still hold what the user wrote.
  it.each([
    ['an object of tasks', 'brainDumpTasks', `{"0":${goodTask},"1":${goodTask.replace('t1', 't2')}}`],
    ['a goal list encoded twice', 'goalTasks', JSON.stringify(JSON.stringify([{ id: 'g', content: 'G', isGoal: true, createdAtMs: 1 }]))],
    ['an empty object', 'scheduledTasks', '{}'],
    ['a number', 'brainDumpTasks', '42'],
    ['null', 'goalTasks', 'null'],
  ] as const)('gives an empty list for %s and sets the text aside exactly', (_name, key, raw) => {
    const result = loadState(storageWith({ [key]: raw }), NOW);
    expect(result.state[key]).toEqual([]);
    expect(result.setAside).toEqual([{ key, savedAt, reason: 'not a list', value: raw }]);
    expect(logs(result)).toEqual([['error', `Stored "${key}" is not a list; it was set aside in:`, SET_ASIDE_PLACE]]);
  });

  it('reads the three lists as stored, member order and unknown members kept', () => {
    const odd = '{"content":"Two","id":"t2","extra":[1],"createdAtMs":6}';
    const result = loadState(
      storageWith({ brainDumpTasks: `[${goodTask},${odd}]`, goalTasks: '[{"id":"g","content":"G","isGoal":true,"createdAtMs":1,"completed":true}]', scheduledTasks: `[${goodBlock}]` }),
      NOW,
    );
    expect(serializeList(result.state.brainDumpTasks)).toBe(`[${goodTask},${odd}]`);
    expect(result.state.goalTasks[0].completed).toBe(true);
    const [b] = result.state.scheduledTasks;
    expect(b.startTime).toEqual(new Date(START));
    expect(b.endTime).toEqual(new Date(END));
    expect(serializeList(result.state.scheduledTasks)).toBe(`[${goodBlock}]`);
    expect(result.effects).toEqual([]);
  });

  it('takes the millisecond members as authoritative and corrects disagreeing date-times', () => {
    const wrong = goodBlock.replace('"startTime":"2026-12-14T09:00:00.000Z"', '"startTime":"2026-12-14T10:00:00.000Z"');
    const missing = `{"startTimeMs":${START},"endTimeMs":${END},"instanceId":"t1-8","task":{"id":"t1","content":"One"}}`;
    const result = loadState(storageWith({ scheduledTasks: `[${wrong},${missing}]` }), NOW);
    expect(result.state.scheduledTasks.map((b) => [b.startTime.getTime(), b.endTime.getTime()])).toEqual([[START, END], [START, END]]);
    expect(serializeList(result.state.scheduledTasks)).toBe(
      `[${goodBlock},{"startTimeMs":${START},"endTimeMs":${END},"instanceId":"t1-8","task":{"id":"t1","content":"One"},"startTime":"2026-12-14T09:00:00.000Z","endTime":"2026-12-14T09:30:00.000Z"}]`,
    );
    expect(logs(result)).toEqual([
      ['warn', 'Stored time blocks whose date-time text disagreed with their millisecond members were corrected:', 2],
    ]);
  });

  it.each([
    ['cut-off JSON', '[{"id":"g",'],
    ['JSON behind a byte-order mark', `\uFEFF[${goodTask}]`],
    ['a lone surrogate outside a string', '[\uD800]'],
    ['plain text', 'x'.repeat(1000)],
  ])('sets %s aside exactly and reports it', (_name, raw) => {
    const result = loadState(storageWith({ goalTasks: raw, brainDumpTasks: `[${goodTask}]` }), NOW);
    expect(result.state.goalTasks).toEqual([]);
    expect(result.state.brainDumpTasks).toHaveLength(1);
    expect(logs(result)).toEqual([['error', 'Stored "goalTasks" is not valid JSON; it was set aside in:', SET_ASIDE_PLACE]]);
    expect(result.setAside).toEqual([{ key: 'goalTasks', savedAt, reason: 'not valid JSON', value: raw }]);
  });

  it('keeps a lone surrogate inside a text member as stored', () => {
    const raw = '[{"id":"t1","content":"half \uD83D","createdAtMs":5}]';
    const result = loadState(storageWith({ brainDumpTasks: raw }), NOW);
    expect(result.state.brainDumpTasks[0].content).toBe('half \uD83D');
    expect(result.setAside).toEqual([]);
  });

  it.each([
    ['tasks', 'brainDumpTasks', [goodTask, 'null', '7', '"text"', '[1]', '{"id":1,"content":"x"}', '{"id":"x"}', '{"content":"x"}']],
    [
      'blocks',
      'scheduledTasks',
      [
        goodBlock,
        'null',
        goodBlock.replace(`"startTimeMs":${START}`, '"startTimeMs":"1"'),
        goodBlock.replace(`"endTimeMs":${END}`, '"endTimeMs":null'),
        goodBlock.replace(`"startTimeMs":${START}`, '"startTimeMs":1e300'),
        goodBlock.replace('"instanceId":"t1-9",', ''),
        `{"startTimeMs":${START},"endTimeMs":${END},"instanceId":"i","task":null}`,
        `{"startTimeMs":${START},"endTimeMs":${END},"instanceId":"i","task":{"id":"t"}}`,
      ],
    ],
  ] as const)('keeps the readable %s and sets the others aside', (_name, key, elements) => {
    const result = loadState(storageWith({ [key]: `[${elements.join(',')}]` }), NOW);
    expect(result.state[key]).toHaveLength(1);
    const bad = `[${elements.slice(1).join(',')}]`;
    expect(result.setAside).toEqual([{ key, savedAt, reason: 'unreadable elements', value: JSON.stringify(JSON.parse(bad)) }]);
    expect(logs(result)).toEqual([
      ['error', `Stored "${key}" held unreadable entries; they were set aside in:`, SET_ASIDE_PLACE, elements.length - 1],
    ]);
  });

  it('finds what an earlier version kept in local storage', () => {
    const kept = JSON.stringify([{ savedAt: 'then', reason: 'not valid JSON', value: 'oops' }]);
    const result = loadState(storageWith({ 'goalTasks.unreadable': kept, 'scheduledTasks.unreadable': '' }), NOW);
    expect(result.earlierSetAside).toEqual([
      { storageKey: 'goalTasks.unreadable', entries: [{ key: 'goalTasks', savedAt: 'then', reason: 'not valid JSON', value: 'oops' }] },
      { storageKey: 'scheduledTasks.unreadable', entries: [] },
    ]);
    expect(result.setAside).toEqual([]);
  });

  it.each([
    ['a stored day', { lastCheckDay: 'Sun Dec 13 2026' }, 'Sun Dec 13 2026'],
    ['no stored day', {}, dayText(NOW)],
    ['an empty stored day', { lastCheckDay: '' }, dayText(NOW)],
  ])('remembers %s', (_name, items, expected) => {
    expect(loadState(storageWith(items), NOW).state.rememberedDay).toBe(expected);
  });

  it('reads back a written block with the same instants in both forms', () => {
    const s = [add('Write'), schedule].reduce((st, f) => f(st), storeState());
    const back = loadState(storageWith({ scheduledTasks: serializeList(s.scheduledTasks) }), NOW).state.scheduledTasks;
    expect(back).toEqual(s.scheduledTasks);
  });
});

describe('earlierEntries', () => {
  const entry = { savedAt: '2026-12-14T08:59:59.123Z', reason: 'unreadable elements', value: '[null]' };
  const other = { key: 'goalTasks', savedAt: '', reason: 'kept by an earlier version' };
  it.each([
    ['a list of entries', JSON.stringify([entry]), [{ key: 'goalTasks', ...entry }]],
    ['entries lacking a time and a reason', '[{"value":"v"}]', [{ ...other, value: 'v' }]],
    ['a list of other values', '["text",{"a":1},3]', [{ ...other, value: 'text' }, { ...other, value: '{"a":1}' }, { ...other, value: '3' }]],
    ['a JSON value that is not a list', '{"a":1}', [{ ...other, value: '{"a":1}' }]],
    ['text written by hand', 'hand-made', [{ ...other, value: 'hand-made' }]],
  ])('keeps %s whole', (_name, raw, expected) => {
    expect(earlierEntries('goalTasks', raw)).toEqual(expected);
  });
});

describe('isReadableBlock', () => {
  it('accepts the largest instants a date-time can hold and refuses beyond', () => {
    const b = (ms: number) => ({ startTimeMs: ms, endTimeMs: ms, instanceId: 'i', task: { id: 't', content: '' } });
    expect(isReadableBlock(b(8.64e15))).toBe(true);
    expect(isReadableBlock(b(-8.64e15))).toBe(true);
    expect(isReadableBlock(b(8.64e15 + 1))).toBe(false);
    expect(isReadableBlock(b(Infinity))).toBe(false);
  });
});
