import { afterEach, describe, expect, it, vi } from "vitest";
import { HeldList, keepUpWith, ListPartsUnfit, readNotesList, readNotesReply } from "./notes-list";
import { blankNote } from "@/test-records";
import type { ListReply } from "./bridge";
import type { Note } from "./records";

const note = (id: number, fields: Partial<Note> = {}): Note =>
  blankNote({
    id,
    title: `Note ${id}`,
    text: `Text of note ${id}`,
    date: "2024-08-29T13:51:26.000Z",
    updated_at: "2024-08-29 13:51:26",
    created_at: "2024-08-29 13:51:26",
    ...fields,
  });

/** The list as the native side writes it: compact JSON, newest first. */
const listText = (notes: Note[]) => JSON.stringify(notes);

/** The lengths of the texts handed to JSON.parse while `read` runs. */
async function parsedLengths(read: () => Promise<unknown>): Promise<number[]> {
  const parse = vi.spyOn(JSON, "parse");
  try {
    await read();
    return parse.mock.calls.map(([text]) => String(text).length);
  } finally {
    parse.mockRestore();
  }
}

afterEach(() => vi.restoreAllMocks());

describe("reading the notes list", () => {
  it("reads what JSON.parse reads, whatever the notes' texts hold", async () => {
    const lists: Note[][] = [
      [],
      [note(1)],
      [
        // Texts that look like the boundary between two records, quotes, escapes, non-ASCII.
        note(9, { title: '},{"id":8,"title":"fake"}', text: 'a "quoted" \\ back\\slash\nline\ttab \u2028 é 😀' }),
        note(8, { text: '"},{"id":', favorite: true }),
        note(-3, { title: "" }),
        note(0, { text: "}]" }),
      ],
      Array.from({ length: 300 }, (_, at) => note(300 - at, { text: "x".repeat(500) })),
    ];
    // Read as a list fetched again (after an empty one), record by record, and as the first.
    for (const notes of lists) {
      const text = listText(notes);
      expect(await readNotesList(text, [])).toEqual(JSON.parse(text));
      expect(await readNotesList(text)).toEqual(JSON.parse(text));
    }
    // Written otherwise than the native side writes it, the text is still read as JSON.
    const spaced = JSON.stringify([note(2), note(1)], null, 2);
    expect(await readNotesList(spaced, [])).toEqual(JSON.parse(spaced));
    const nested = '[{"id":2,"title":"a","x":{"id":1}},{"id":1,"title":"b"}]';
    expect(await readNotesList(nested, [])).toEqual(JSON.parse(nested));
  });

  it("fails as JSON.parse fails on a text that is not JSON", async () => {
    for (const text of ['[{"id":1,"title":"a"},{"id":2,', '[{"id":1,"title":"a"}}]', "not json"]) {
      await expect(readNotesList(text, [])).rejects.toThrow(SyntaxError);
    }
  });

  it("keeps unchanged notes as the same objects and parses only what changed", async () => {
    const first = Array.from({ length: 10 }, (_, at) => note(10 - at));
    const before = await readNotesList(listText(first), []);

    // The same list again is the list before itself, and nothing is parsed.
    let again: Note[] = [];
    expect(await parsedLengths(async () => (again = await readNotesList(listText(first), before)))).toEqual([]);
    expect(again).toBe(before);

    // One note renamed, one deleted, one inserted at the top.
    const changed = [note(11), { ...first[1], title: "Renamed" }, ...first.slice(2)];
    const changedText = listText(changed);
    let after: Note[] = [];
    const lengths = await parsedLengths(async () => (after = await readNotesList(changedText, again)));
    expect(after).toEqual(changed);
    after.slice(2).forEach((kept, at) => expect(kept).toBe(before[at + 2]));
    expect(after[1]).not.toBe(before[1]);
    // Only the two new records were parsed (together, as they stand next to each other).
    expect(lengths).toHaveLength(1);
    expect(lengths[0]).toBeLessThan(changedText.length / 4);

    // The first list is read in one go; the next keeps its unchanged notes all the same.
    const whole = await readNotesList(listText(first));
    expect(await readNotesList(listText(first), whole)).toBe(whole);
    const renamed = await readNotesList(changedText, whole);
    expect(renamed).toEqual(changed);
    renamed.slice(2).forEach((kept, at) => expect(kept).toBe(whole[at + 2]));

    // A note whose record moved in the text but is unchanged is kept too.
    const reordered = [after[2], after[0], after[1], ...after.slice(3)];
    const moved = await readNotesList(listText(reordered), after);
    reordered.forEach((kept, at) => expect(moved[at]).toBe(kept));
    expect(moved).not.toBe(after);
  });

  it("gives way to other tasks while it reads a long list, and stops once its run is given up", async () => {
    // Tasks in the order they were queued, as the page's own event loop runs them.
    class TaskChannel {
      port1: { onmessage: (() => void) | null } = { onmessage: null };
      port2 = { postMessage: () => setTimeout(() => this.port1.onmessage?.(), 0) };
    }
    vi.resetModules();
    vi.stubGlobal("MessageChannel", TaskChannel);
    const sliced = await import("./notes-list");
    vi.unstubAllGlobals();

    const notes = Array.from({ length: 20_000 }, (_, at) => note(20_000 - at, { text: "word ".repeat(100) }));
    const text = listText(notes);
    // A task queued as the reading starts, as a keystroke would be, runs before it ends.
    let ranBetween = false;
    setTimeout(() => (ranBetween = true), 0);
    const read = await sliced.readNotesList(text, []).then((read) => {
      expect(ranBetween).toBe(true);
      return read;
    });
    expect(read).toHaveLength(notes.length);

    const changed = listText(notes.map((kept) => ({ ...kept, title: kept.title + "!" })));
    const giveUp = new AbortController();
    const given = sliced.readNotesList(changed, read, giveUp.signal);
    giveUp.abort();
    await expect(given).rejects.toBeInstanceOf(sliced.ListReadAbandoned);
  });
});

describe("reading the notes list handed over as its changes", () => {
  it("puts the list together from the held notes and the changed ones, and holds only what it could check", async () => {
    const held = new HeldList();
    const first = [note(3), note(2), note(1)];
    const read = await readNotesReply({ body: listText(first), list: 7, records: 3 }, held);
    expect(read).toEqual(first);
    await vi.waitFor(() => expect(held.number).toBe(7));

    // Note 2 changed and note 4 came: the unchanged notes stay the objects they were.
    const changed = note(2, { title: "New" });
    const next = await readNotesReply({ body: [note(4), [0, 1], changed, [2, 1]], list: 8, records: 4, listOf: 7 }, held, read);
    expect(next).toEqual([note(4), note(3), changed, note(1)]);
    expect(next[1]).toBe(read[0]);
    expect(next[3]).toBe(read[2]);
    expect(held.number).toBe(8);
    // Nothing changed: the list before itself.
    expect(await readNotesReply({ body: [[0, 4]], list: 9, records: 4, listOf: 8 }, held, next)).toBe(next);

    // A reply that no run reads any more still moves the held list on when it is parts.
    keepUpWith({ body: [[1, 3]], list: 10, records: 3, listOf: 9 }, held);
    expect(held.number).toBe(10);
    expect(held.notes).toEqual([note(3), changed, note(1)]);
    // The call after a reply may name the list before it: a few lists stay held.
    const fromOlder = await readNotesReply({ body: [[1, 2]], list: 11, records: 2, listOf: 8 }, held);
    expect(fromOlder).toEqual([note(3), changed]);
    expect(fromOlder[0]).toBe(read[0]);
    expect(held.number).toBe(11);

    // Parts that do not fit what is held are refused: of a list no longer held (8, with 9,
    // 10 and 11 held since), beyond its end, not adding up, or not a flat note.
    const unfit = [
      { body: [[0, 2]], list: 12, records: 2, listOf: 8 },
      { body: [[1, 2]], list: 12, records: 2, listOf: 11 },
      { body: [[0, 2]], list: 12, records: 3, listOf: 11 },
      { body: [{ id: 5, nested: { id: 6 } }], list: 12, records: 1, listOf: 11 },
    ];
    for (const reply of unfit) await expect(readNotesReply(reply, held)).rejects.toBeInstanceOf(ListPartsUnfit);
    expect(held.number).toBe(11);
    // A whole list that the host counted otherwise, or whose records are not flat, is not held;
    // nor is one older than the list held, nor one the host did not number.
    const stays = async (reply: ListReply) => {
      await readNotesReply(reply, held);
      await new Promise((resolve) => setTimeout(resolve, 20));
      expect(held.number).toBe(11);
    };
    await stays({ body: listText(first), list: 12, records: 2 });
    await stays({ body: '[{"id":1,"x":{"id":2}}]', list: 13, records: 1 });
    await stays({ body: listText(first), list: 10, records: 3 });
    await stays({ body: listText(first) });
  });
});
