import { describe, expect, it } from "vitest";
import { isoNow, longDateTime, relativeTime } from "./time";

const now = new Date("2026-03-15T12:00:00.000Z");
const before = (seconds: number) => new Date(now.getTime() - seconds * 1000);
const minutes = (m: number) => m * 60;

describe("relative time", () => {
  it.each([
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
  ])("%i seconds before now reads %j", (seconds, words) => {
    expect(relativeTime(before(seconds), now)).toBe(words);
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
});

describe("stored time texts", () => {
  it("are ISO-8601 in UTC with milliseconds and a Z", () => {
    expect(isoNow(new Date(Date.UTC(2024, 7, 29, 13, 51, 40, 31)))).toBe("2024-08-29T13:51:40.031Z");
    expect(isoNow()).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
  });
});
