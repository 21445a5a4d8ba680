/** Calls `done` once the element's running CSS animation ends, or at once when it has none. */
export function afterAnimation(el: HTMLElement, done: () => void): () => void {
  const name = getComputedStyle(el).animationName;
  if (!name || name === 'none') {
    done();
    return () => {};
  }
  const end = (event: Event) => {
    if (event.target === el) done();
  };
  el.addEventListener('animationend', end);
  el.addEventListener('animationcancel', end);
  return () => {
    el.removeEventListener('animationend', end);
    el.removeEventListener('animationcancel', end);
  };
}
