import { createContext, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { useExternalStore } from './externalStore';
import type { TaskContextValue } from './types';
import type { Clock, StorageLike, StoreState } from './state';
import { systemClock, TaskStore } from './taskStore';
import { MemoryStorage } from './memoryStorage';
import { hostChannel, sendPlan, type HostChannel } from '../view/hostPlan';

const TaskContext = createContext<TaskContextValue | null>(null);

export interface TaskProviderProps {
  children?: ReactNode;
  /** Defaults to window.localStorage. */
  storage?: StorageLike;
  /** Defaults to the real clock. */
  clock?: Clock;
  /** Defaults to the desktop host's channel when the page runs in the app. */
  host?: HostChannel;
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
export function TaskProvider({ children, storage, clock, host: givenHost }: TaskProviderProps) {
  const [host] = useState(() => givenHost ?? hostChannel());
  const [time] = useState(() => clock ?? systemClock);
  const [store] = useState(() => {
    // Before a rollover clears the finished work, the day's backup gets the plan with it.
    const beforeRollover = host && ((before: StoreState) => sendPlan(host, before, time.now(), true));
    return new TaskStore(storage ?? defaultStorage(), time, { beforeRollover });
  });
  const state = useExternalStore(store);

  useEffect(() => {
    store.start();
    if (!host) return () => store.stop();
    // The host hears of the plan as it starts and after every change; it
    // decides when to write.
    sendPlan(host, store.getSnapshot(), time.now());
    const unsubscribe = store.subscribe((next) => sendPlan(host, next, time.now()));
    return () => {
      unsubscribe();
      store.stop();
    };
  }, [store, host, time]);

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
