import { describe, expect, it } from "vitest";
import { isoNow, longDateTime, relativeTime } from "./time";

const now = new Date("2026-03-15T12:00:00.000Z");
const minutes = (m: number) => m * 60;

// The moment `seconds` before `from` by the local clock. The relative-time form counts what the
// clock shows between two moments: a change of the zone's offset between them is taken out.
const clockBefore = (from: Date, seconds: number) => {
  const moment = new Date(from);
  moment.setSeconds(moment.getSeconds() - seconds);
  return moment;
};

// The zone the tests run in (CI runs them in UTC, America/New_York and Asia/Kolkata).
// Some engines give Kolkata its older name.
const zone = Intl.DateTimeFormat()
  .resolvedOptions()
  .timeZone.replace(/^Etc\//, "")
  .replace("Asia/Calcutta", "Asia/Kolkata");

describe("relative time", () => {
  // Noon by the local clock the day before New York's spring change, a week after it, and the
  // day after its autumn change: the longer distances reach across the change.
  const nows = [
    new Date(2026, 2, 7, 12, 0, 0),
    new Date(2026, 2, 15, 12, 0, 0),
    new Date(2026, 10, 2, 12, 0, 0),
  ];
  const distances: [number, string][] = [
    [0, "less than a minute ago"],
    [20, "less than a minute ago"],
    [29, "less than a minute ago"],
    [30, "1 minute ago"],
    [40, "1 minute ago"],
    [89, "1 minute ago"],
    [90, "2 minutes ago"],
    [minutes(44), "44 minutes ago"],
    [minutes(44) + 30, "about 1 hour ago"],
    [minutes(89), "about 1 hour ago"],
    [minutes(90), "about 2 hours ago"],
    [minutes(1439), "about 24 hours ago"],
    [minutes(1440), "1 day ago"],
    [minutes(2519), "1 day ago"],
    [minutes(2520), "2 days ago"],
    [minutes(43199), "30 days ago"],
    [minutes(43200), "about 1 month ago"],
    [minutes(86399), "about 2 months ago"],
    [minutes(86400), "2 months ago"],
  ];
  describe.each(nows)("now %s", (localNow) => {
    it.each(distances)("%i seconds before now by the clock reads %j", (seconds, words) => {
      expect(relativeTime(clockBefore(localNow, seconds), localNow)).toBe(words);
    });
  });

  // 43199 minutes before a moment a week after New York's spring change: 43259 minutes by New
  // York's clocks, an hour more than elapsed.
  const acrossTheChange: Record<string, [string, string]> = {
    UTC: ["30 days ago", "about 2 months ago"],
    "Asia/Kolkata": ["30 days ago", "about 2 months ago"],
    "America/New_York": ["about 1 month ago", "2 months ago"],
  };
  it.runIf(zone in acrossTheChange)("takes out the change of the offset in this zone", () => {
    const [month, twoMonths] = acrossTheChange[zone];
    expect(relativeTime(new Date(now.getTime() - minutes(43199) * 1000), now)).toBe(month);
    expect(relativeTime(new Date(now.getTime() - minutes(86399) * 1000), now)).toBe(twoMonths);
  });

  it.each([
    ["2025-03-15T12:00:00.000Z", "about 1 year ago"],
    ["2024-12-15T12:00:00.000Z", "over 1 year ago"],
    ["2024-06-15T12:00:00.000Z", "almost 2 years ago"],
    ["2023-03-15T12:00:00.000Z", "about 3 years ago"],
  ])("calendar years: %s reads %j", (moment, words) => {
    expect(relativeTime(moment, now)).toBe(words);
  });

  it("puts a later moment after 'in'", () => {
    expect(relativeTime(new Date(now.getTime() + minutes(5) * 1000), now)).toBe("in 5 minutes");
    // From the day before the spring change to the day after it.
    const dayBeforeTheChange = new Date(2026, 2, 7, 12, 0, 0);
    expect(relativeTime(new Date(2026, 2, 9, 12, 0, 0), dayBeforeTheChange)).toBe("in 2 days");
  });

  it("reads the native side's zoneless time texts and the page's ISO texts", () => {
    const local = new Date(2026, 2, 15, 11, 58, 0);
    const nativeText = "2026-03-15 11:58:00";
    expect(relativeTime(nativeText, new Date(local.getTime() + 120_000))).toBe("2 minutes ago");
    expect(relativeTime("2026-03-15T11:59:50.000Z", now)).toBe("less than a minute ago");
  });

  it("has no relative time for a text that is no date", () => {
    expect(() => relativeTime("not a date", now)).toThrow(RangeError);
  });
});

describe("long date-time form", () => {
  it.each([
    [new Date(2024, 7, 29, 10, 51, 40), "Aug 29, 2024, 10:51:40 AM"],
    [new Date(2024, 0, 5, 0, 4, 9), "Jan 5, 2024, 12:04:09 AM"],
    [new Date(2023, 11, 31, 12, 0, 0), "Dec 31, 2023, 12:00:00 PM"],
    [new Date(2025, 4, 1, 23, 59, 59), "May 1, 2025, 11:59:59 PM"],
  ])("%s is written %j", (date, text) => {
    expect(longDateTime(date)).toBe(text);
  });

  it("reads a stored ISO text as local time", () => {
    const date = new Date(2024, 7, 29, 10, 51, 40, 931);
    expect(longDateTime(date.toISOString())).toBe("Aug 29, 2024, 10:51:40 AM");
  });

  const storedInZone: Record<string, string> = {
    UTC: "Aug 29, 2024, 1:51:40 PM",
    "America/New_York": "Aug 29, 2024, 9:51:40 AM",
    "Asia/Kolkata": "Aug 29, 2024, 7:21:40 PM",
  };
  it.runIf(zone in storedInZone)("shows a stored UTC time by the clock of this zone", () => {
    expect(longDateTime("2024-08-29T13:51:40.931Z")).toBe(storedInZone[zone]);
  });
});

describe("stored time texts", () => {
  it("are ISO-8601 in UTC with milliseconds and a Z", () => {
    expect(isoNow(new Date(Date.UTC(2024, 7, 29, 13, 51, 40, 31)))).toBe("2024-08-29T13:51:40.031Z");
    expect(isoNow()).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
  });
});
