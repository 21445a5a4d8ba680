import { describe, expect, it } from 'vitest';
import { fitWords, MEETING_TITLE } from './textWidth';

// Without a canvas (jsdom) every character is taken as 0.62 em: 6.82 px at
// the meetings' 11 px, so 40 px holds five characters and 20 px two.
describe('fitWords', () => {
  it.each([
    ['words that fit stay whole', 'Weekly 1:1', 60, 'Weekly 1:1'],
    ['a word wider than the room ends in an ellipsis where the room does', 'Interview: designer', 40, 'Inte… desi…'],
    ['only the words that do not fit are cut', 'Interview: HR', 40, 'Inte… HR'],
    ['at least one character is kept, however narrow the room', 'Standup', 5, 'S…'],
    ['runs of white space are one space, as a line shows them', 'Lunch \t with  Sam', 60, 'Lunch with Sam'],
    ['a character beyond the basic plane is never split', '𝒜𝒜𝒜𝒜𝒜𝒜𝒜𝒜', 20, '𝒜…'],
  ])('%s', (_what, title, room, shown) => {
    expect(fitWords(title, room, MEETING_TITLE)).toBe(shown);
  });
});
