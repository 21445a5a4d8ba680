import { createContext, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { useExternalStore } from './externalStore';
import type { TaskContextValue } from './types';
import type { Clock, StorageLike } from './state';
import { systemClock, TaskStore } from './taskStore';
import { MemoryStorage } from './memoryStorage';

const TaskContext = createContext<TaskContextValue | null>(null);

export interface TaskProviderProps {
  children?: ReactNode;
  /** Defaults to window.localStorage. */
  storage?: StorageLike;
  /** Defaults to the real clock. */
  clock?: Clock;
}

function defaultStorage(): StorageLike {
  try {
    return window.localStorage;
  } catch (error) {
    // Storage can be refused (for example by privacy settings); the planner
    // then still works for this session.
    console.error('Local storage is not available; changes will not be kept:', error);
    return new MemoryStorage();
  }
}

/**
 * Creates the task store for its children. Storage and clock are read once,
 * when the provider is first rendered.
 */
export function TaskProvider({ children, storage, clock }: TaskProviderProps) {
  const [store] = useState(() => new TaskStore(storage ?? defaultStorage(), clock ?? systemClock));
  const state = useExternalStore(store);

  useEffect(() => {
    store.start();
    return () => store.stop();
  }, [store]);

  const { brainDumpTasks, goalTasks, scheduledTasks } = state;
  const value = useMemo<TaskContextValue>(
    () => ({ brainDumpTasks, goalTasks, scheduledTasks, ...store.operations }),
    [brainDumpTasks, goalTasks, scheduledTasks, store],
  );
  return <TaskContext.Provider value={value}>{children}</TaskContext.Provider>;
}

export function useTaskContext(): TaskContextValue {
  const value = useContext(TaskContext);
  if (value === null) throw new Error('useTaskContext must be used within a TaskProvider');
  return value;
}
