// How the session list shows when a session was last run.
import { relativeTime } from "@/lib/time";

// The native side writes its times in UTC as "YYYY-MM-DD HH:MM:SS", with no zone of their own.
const storedUtcTime = /^(\d{4}-\d{2}-\d{2}) (\d{2}:\d{2}:\d{2})$/;

/** Reads a stored time text: the native side's form as UTC, anything else as ISO-8601. */
export function readStoredTime(text: string): Date | string {
  const match = storedUtcTime.exec(text);
  return match ? new Date(`${match[1]}T${match[2]}Z`) : text;
}

/** "5 minutes ago" for a stored time; a text that is no date is shown as it stands. */
export function latestRunText(latestRun: string | null, now: Date = new Date()): string {
  if (latestRun == null) return "";
  try {
    return relativeTime(readStoredTime(latestRun), now);
  } catch {
    return latestRun;
  }
}
