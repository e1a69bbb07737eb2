// The page's time texts: stored ISO-8601 times, the long date-time form and relative times.
import { format, formatDistance, parseISO } from "date-fns";

// parseISO reads "2024-08-29 13:51:26" (no zone: local time) the same way in every web view.
const toDate = (value: Date | string): Date => (typeof value === "string" ? parseISO(value) : value);

/** The current time as ISO-8601 text in UTC with milliseconds, e.g. "2024-08-29T13:51:40.931Z". */
export function isoNow(now: Date = new Date()): string {
  return now.toISOString();
}

/** Local time as "Aug 29, 2024, 10:51:40 AM". */
export function longDateTime(date: Date | string): string {
  return format(toDate(date), "MMM d, yyyy, h:mm:ss a");
}

/** "5 minutes ago" or "in 5 minutes"; throws a RangeError when the moment is no valid date. */
export function relativeTime(moment: Date | string, now: Date = new Date()): string {
  return formatDistance(toDate(moment), now, { addSuffix: true });
}
