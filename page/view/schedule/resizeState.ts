import { useSyncExternalStore } from 'react';

/** One record for the whole page, so that at most one block is resized at a time. */
export interface ResizeState {
  isResizing: boolean;
  blockId: string | null;
}

const IDLE: ResizeState = { isResizing: false, blockId: null };

let current: ResizeState = IDLE;
const listeners = new Set<() => void>();

export const resizeState = {
  get(): ResizeState {
    return current;
  },
  start(blockId: string): void {
    current = { isResizing: true, blockId };
    listeners.forEach((l) => l());
  },
  stop(): void {
    current = IDLE;
    listeners.forEach((l) => l());
  },
  /** Whether `blockId` is the block being resized right now. */
  isResizingBlock(blockId: string): boolean {
    return current.isResizing && current.blockId === blockId;
  },
  subscribe(listener: () => void): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
};

export function useResizeState(): ResizeState {
  return useSyncExternalStore(resizeState.subscribe, resizeState.get, resizeState.get);
}
