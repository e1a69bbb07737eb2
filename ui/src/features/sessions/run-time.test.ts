import { describe, expect, it } from "vitest";
import { latestRunText } from "./run-time";

const now = new Date("2024-09-01T12:00:00.000Z");

describe("latestRunText", () => {
  it.each([
    ["2024-09-01 11:59:35", "less than a minute ago"],
    ["2024-09-01 11:55:00", "5 minutes ago"],
    ["2024-09-01 10:30:00", "about 2 hours ago"],
    ["2024-09-01 12:05:00", "in 5 minutes"],
    ["2024-08-31 12:00:00", "1 day ago"],
    ["2024-09-01T11:55:00.000Z", "5 minutes ago"],
  ])("reads the stored time %s as UTC: %s", (stored, words) => {
    expect(latestRunText(stored, now)).toBe(words);
  });

  it.each(["yesterday", "", "2024-13-45 99:99:99"])("shows a text that is no date unchanged: %j", (text) => {
    expect(latestRunText(text, now)).toBe(text);
  });

  it("shows nothing for a session that was never run", () => {
    expect(latestRunText(null, now)).toBe("");
  });
});
