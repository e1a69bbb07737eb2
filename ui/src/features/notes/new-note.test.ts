import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { makeNewNote, newNoteSample } from "./new-note";

const seedMigration = join(import.meta.dirname, "../../../../migrations/20240813213139_create_tables.sql");
const cardLines = (text: string) => text.split(/\r?\n/).filter((line) => /^(\[\[card\]\]|title|hint|description|example) ?=?/.test(line));

describe("new note", () => {
  it("is a markdown note stamped with the current time", () => {
    const before = Date.now();
    const note = makeNewNote();
    expect(note).toMatchObject({ id: 0, text: newNoteSample, favorite: false, labels: "", language: "markdown" });
    expect(note.title).toMatch(/^New Note @ [A-Z][a-z]{2} \d{1,2}, \d{4}, \d{1,2}:\d{2}:\d{2} (AM|PM)$/);
    for (const stamp of [note.date, note.updated_at, note.created_at]) {
      expect(stamp).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
      expect(Date.parse(stamp)).toBeGreaterThanOrEqual(before - 1);
    }
    expect(Object.keys(note)).toEqual(["id", "title", "text", "date", "favorite", "labels", "language", "updated_at", "created_at"]);
  });

  it("starts with a sample of two cards in one toml block", () => {
    const lines = newNoteSample.split("\n");
    expect(lines.slice(0, 7)).toEqual(["", "#Sample Markdown Note with Cards", "", "Card definition below", "", "```toml", "[[card]]"]);
    expect(newNoteSample.endsWith("```\n\nYou can declare more card blocks\n")).toBe(true);
    expect(newNoteSample).not.toContain("\r");
    const cards = cardLines(newNoteSample);
    expect(cards.filter((line) => line === "[[card]]")).toHaveLength(2);
    for (const line of cards.filter((l) => l !== "[[card]]")) expect(line).toMatch(/^(title|hint|description|example) = "[^"\\]*"$/);
    expect(cards.map((line) => line.split(" = ")[0])).toEqual([
      "[[card]]", "title", "hint", "description", "example",
      "[[card]]", "title", "hint", "description", "example",
    ]);
  });

  it("is the seeded sample note's text with LF line ends after one leading line end", () => {
    const script = readFileSync(seedMigration, "utf8");
    const opening = "VALUES ('New Note @ Aug 29, 2024, 10:51:40 AM', '";
    const seeded = script.slice(script.indexOf(opening) + opening.length, script.indexOf("', '2024-08-29T13:51:40.931Z'"));
    expect(seeded).toContain("\r\n");
    expect(newNoteSample).toBe(`\n${seeded.replace(/\r\n/g, "\n")}`);
    expect(cardLines(newNoteSample)).toEqual(cardLines(script));
  });
});
