import { describe, expect, it } from 'vitest';
import * as ops from './operations';
import { isReadableBlock, loadState, mergeBackup, serializeList } from './persistence';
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
    ['an object', { brainDumpTasks: '{"id":"x"}', goalTasks: '{}', scheduledTasks: '{"a":[]}' }],
    ['a number, null and a string', { brainDumpTasks: '42', goalTasks: 'null', scheduledTasks: '"[]"' }],
  ])('gives empty lists, silently, for %s', (_name, items) => {
    const result = loadState(storageWith(items), NOW);
    expect(result.state).toEqual(storeState({ rememberedDay: dayText(NOW) }));
    expect(result.effects).toEqual([]);
    expect(result.backups).toEqual([]);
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

  it('sets text that is not valid JSON aside and reports it', () => {
    const result = loadState(storageWith({ goalTasks: '[{"id":"g",', brainDumpTasks: `[${goodTask}]` }), NOW);
    expect(result.state.goalTasks).toEqual([]);
    expect(result.state.brainDumpTasks).toHaveLength(1);
    expect(logs(result)).toEqual([['error', 'Stored "goalTasks" is not valid JSON; it was set aside under:', 'goalTasks.unreadable']]);
    expect(result.backups).toEqual([
      {
        listKey: 'goalTasks',
        key: 'goalTasks.unreadable',
        value: JSON.stringify([{ savedAt: new Date(NOW).toISOString(), reason: 'not valid JSON', value: '[{"id":"g",' }]),
      },
    ]);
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
    expect(result.backups).toEqual([
      {
        listKey: key,
        key: `${key}.unreadable`,
        value: JSON.stringify([{ savedAt: new Date(NOW).toISOString(), reason: 'unreadable elements', value: JSON.stringify(JSON.parse(bad)) }]),
      },
    ]);
    expect(logs(result)).toEqual([
      ['error', `Stored "${key}" held unreadable entries; they were set aside under:`, `${key}.unreadable`, elements.length - 1],
    ]);
  });

  it('adds no backup when the same text is already set aside', () => {
    const first = loadState(storageWith({ brainDumpTasks: 'oops' }), NOW).backups[0];
    const again = loadState(storageWith({ brainDumpTasks: 'oops', [first.key]: first.value }), NOW + 60_000);
    expect(again.backups).toEqual([]);
    expect(logs(again)).toHaveLength(1);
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

describe('mergeBackup', () => {
  const entry = (value: string) => ({ savedAt: '2026-12-14T08:59:59.123Z', reason: 'not valid JSON' as const, value });
  it.each([
    ['nothing kept', null, entry('x'), [entry('x')]],
    ['an empty value', '', entry('x'), [entry('x')]],
    ['an earlier, different entry', JSON.stringify([entry('y')]), entry('x'), [entry('y'), entry('x')]],
    ['a value in another form', 'hand-made', entry('x'), [{ value: 'hand-made' }, entry('x')]],
    ['a JSON value that is not a list', '{"a":1}', entry('x'), [{ value: '{"a":1}' }, entry('x')]],
  ])('keeps %s and adds the new entry', (_name, existing, e, expected) => {
    expect(JSON.parse(mergeBackup(existing, e)!)).toEqual(expected);
  });

  it('returns nothing when the identical text is kept already', () => {
    expect(mergeBackup(JSON.stringify([entry('y'), { ...entry('x'), savedAt: 'earlier' }]), entry('x'))).toBeNull();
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
