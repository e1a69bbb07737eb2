import { describe, expect, it } from "vitest";
import { NoteSaveQueue } from "./note-saves";
import { blankNote } from "@/test-records";
import type { Note } from "./records";

const base: Note = blankNote({ id: 7 });

/** A native side whose replies land whenever the test says, in any order. */
function fakeBackend() {
  const stored = new Map<number, Note>();
  const calls: { note: Note; land: () => void; fail: () => void }[] = [];
  const send = (note: Note) =>
    new Promise<void>((resolve, reject) => {
      calls.push({
        note,
        land: () => {
          stored.set(note.id, note);
          resolve();
        },
        fail: () => reject("Failed to update note: error returned from database: (code: 5) database is locked"),
      });
    });
  return { stored, calls, send };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("note saves", () => {
  it("send one save per note at a time and store the last change, however replies are ordered", async () => {
    const backend = fakeBackend();
    const queue = new NoteSaveQueue(backend.send);
    const typed = ["a", "ab", "abc", "abcd"].map((title) => ({ ...base, title }));
    const done = typed.map((note) => queue.save(note));

    expect(backend.calls.map((call) => call.note.title)).toEqual(["a"]);
    backend.calls[0].land();
    await settle();
    // "ab" and "abc" were merged into the newest change.
    expect(backend.calls.map((call) => call.note.title)).toEqual(["a", "abcd"]);

    const late = { ...base, title: "abcde" };
    const lateDone = queue.save(late);
    backend.calls[1].land();
    await settle();
    backend.calls[2].land();
    await Promise.all([...done, lateDone]);
    expect(backend.stored.get(7)?.title).toBe("abcde");
    expect(backend.calls).toHaveLength(3);
  });

  it("resolve every merged change with the note that carried it", async () => {
    const backend = fakeBackend();
    const queue = new NoteSaveQueue(backend.send);
    const first = queue.save({ ...base, title: "1" });
    const second = queue.save({ ...base, title: "2" });
    const third = queue.save({ ...base, title: "3" });
    backend.calls[0].land();
    await expect(first).resolves.toMatchObject({ title: "1" });
    await settle();
    backend.calls[1].land();
    await expect(second).resolves.toMatchObject({ title: "3" });
    await expect(third).resolves.toMatchObject({ title: "3" });
  });

  it("still send the waiting change when the save in flight fails", async () => {
    const backend = fakeBackend();
    const queue = new NoteSaveQueue(backend.send);
    const failed = queue.save({ ...base, text: "old" });
    const later = queue.save({ ...base, text: "new" });
    backend.calls[0].fail();
    await expect(failed).rejects.toContain("database is locked");
    await settle();
    backend.calls[1].land();
    await expect(later).resolves.toMatchObject({ text: "new" });
    expect(backend.stored.get(7)?.text).toBe("new");
  });

  it("keep notes independent of each other", () => {
    const backend = fakeBackend();
    const queue = new NoteSaveQueue(backend.send);
    void queue.save({ ...base, id: 1 });
    void queue.save({ ...base, id: 2 });
    expect(backend.calls.map((call) => call.note.id)).toEqual([1, 2]);
  });

  it("drop the waiting changes of a deleted note", async () => {
    const backend = fakeBackend();
    const queue = new NoteSaveQueue(backend.send);
    void queue.save({ ...base, title: "in flight" });
    const waiting = queue.save({ ...base, title: "waiting" });
    queue.discard(7);
    await expect(waiting).rejects.toThrow();
    backend.calls[0].land();
    await settle();
    expect(backend.calls).toHaveLength(1);
    // A later save of the same id starts afresh.
    void queue.save({ ...base, title: "again" });
    expect(backend.calls.map((call) => call.note.title)).toEqual(["in flight", "again"]);
  });
});
