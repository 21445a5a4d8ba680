// Placeholder until the day schedule lands.
export function DailySchedule() {
  return null;
}
