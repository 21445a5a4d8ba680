import { afterEach, describe, expect, it, vi } from 'vitest';
import { hostChannel, postingChannel, type PlanMessage } from './hostPlan';

/** A post whose answers the test gives, one at a time. */
function fakePost() {
  const posts: { address: string; init: RequestInit; answer: (status: number) => Promise<void>; fail: () => Promise<void> }[] = [];
  const settle = async () => {
    // The channel posts the next plan once the answer's handlers have run.
    for (let i = 0; i < 5; i++) await Promise.resolve();
  };
  const post = (address: string, init: RequestInit) =>
    new Promise<Response>((resolve, reject) => {
      posts.push({
        address,
        init,
        answer: (status) => (resolve(new Response(null, { status })), settle()),
        fail: () => (reject(new TypeError('Load failed')), settle()),
      });
    });
  return { post, posts, bodies: () => posts.map((p) => p.init.body) };
}

const plan = (text: string, flags: Partial<PlanMessage> = {}): PlanMessage => ({ text, held: [true, true, true], savedAt: 1, now: false, ...flags });

afterEach(() => vi.restoreAllMocks());

describe('postingChannel', () => {
  it('posts the text to the plan address with its flags', async () => {
    const { post, posts } = fakePost();
    const channel = postingChannel(post);
    channel.send(plan('{"a":1}', { held: [false, false, false], savedAt: 1_797_242_400_000 }));
    await posts[0].answer(204);
    channel.send(plan('{"a":2}', { held: [true, false, true], now: true }));
    expect(posts.map((p) => [p.address, p.init.method, p.init.body])).toEqual([
      ['/host/plan?held=000&saved=1797242400000&now=0', 'POST', '{"a":1}'],
      ['/host/plan?held=101&saved=1&now=1', 'POST', '{"a":2}'],
    ]);
  });

  it('posts one at a time, in order, the newest waiting plan replacing an older one', async () => {
    const { post, posts, bodies } = fakePost();
    const channel = postingChannel(post);
    channel.send(plan('1'));
    channel.send(plan('2'));
    channel.send(plan('3'));
    expect(bodies()).toEqual(['1']);
    await posts[0].answer(204);
    expect(bodies()).toEqual(['1', '3']);
    await posts[1].answer(204);
    channel.send(plan('4'));
    expect(bodies()).toEqual(['1', '3', '4']);
  });

  it('never drops a plan to be written at once', async () => {
    const { post, posts, bodies } = fakePost();
    const channel = postingChannel(post);
    channel.send(plan('1'));
    channel.send(plan('2'));
    channel.send(plan('before rollover', { now: true }));
    channel.send(plan('after rollover'));
    channel.send(plan('later'));
    for (let i = 0; i < 3; i++) await posts[i].answer(204);
    expect(bodies()).toEqual(['1', '2', 'before rollover', 'later']);
  });

  it('goes on after a refused or failed post, and says so', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { post, posts, bodies } = fakePost();
    const channel = postingChannel(post);
    channel.send(plan('1'));
    channel.send(plan('2'));
    await posts[0].answer(403);
    channel.send(plan('3'));
    await posts[1].fail();
    expect(bodies()).toEqual(['1', '2', '3']);
    expect(error.mock.calls.map((call) => String(call[0]))).toEqual([
      'The app refused the plan (HTTP 403); the daily backup may be behind.',
      'The plan could not reach the app; the daily backup may be behind:',
    ]);
  });
});

describe('hostChannel', () => {
  it.each([
    ['dayloft:', 'localhost', true],
    ['dayloft:', 'localhost:8080', false],
    ['dayloft:', 'localhost.evil', false],
    ['http:', 'localhost', false],
    ['http:', '127.0.0.1:5173', false],
  ])('%s//%s: %s', (protocol, host, inApp) => {
    expect(hostChannel({ protocol, host }) !== undefined).toBe(inApp);
  });
});
