import { useExternalStore, valueStore, type ExternalStore } from '../../store/externalStore';

/** One record for the whole page, so that at most one block is resized at a time. */
export interface ResizeState {
  isResizing: boolean;
  blockId: string | null;
}

const IDLE: ResizeState = { isResizing: false, blockId: null };

const current = valueStore<ResizeState>(IDLE);

/** The resize state as every external store is read. */
export const resizeStore: ExternalStore<ResizeState> = current;

export const resizeState = {
  get: current.getSnapshot,
  start(blockId: string): void {
    current.set({ isResizing: true, blockId });
  },
  stop(): void {
    current.set(IDLE);
  },
  /** Whether `blockId` is the block being resized right now. */
  isResizingBlock(blockId: string): boolean {
    const { isResizing, blockId: resized } = current.getSnapshot();
    return isResizing && resized === blockId;
  },
};

export function useResizeState(): ResizeState {
  return useExternalStore(current);
}
