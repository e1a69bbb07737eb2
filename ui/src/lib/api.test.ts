// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  createStudySession,
  deleteNote,
  deleteSession,
  finishStudySession,
  insertNote,
  selectNotes,
  selectSessions,
  startStudySession,
  updateNote,
} from "./api";
import { fakeBridge } from "@/test-bridge";
import { blankNote } from "@/test-records";
import type { Note, StudySession } from "./records";

const note: Note = blankNote({
  title: "New Note",
  text: "text",
  date: "2024-08-29T13:51:40.931Z",
  updated_at: "2024-08-29T13:51:40.931Z",
  created_at: "2024-08-29T13:51:40.931Z",
});

const session: StudySession = {
  id: 3,
  title: "Session",
  session_count: 1,
  bag_size: 3,
  created_at: "2024-09-01 08:00:00",
  latest_run: "2024-09-01 08:00:00",
  cards: [],
  cards_bag: [],
};

const bridge = (reply: Parameters<typeof fakeBridge>[0]) => fakeBridge(reply).invoke;

afterEach(() => {
  vi.restoreAllMocks();
});

describe("command wrappers", () => {
  it("parse the list replies, which are JSON held in a text", async () => {
    const invoke = bridge((cmd) => (cmd === "note_select" ? JSON.stringify([note]) : JSON.stringify([session])));
    await expect(selectNotes()).resolves.toEqual([note]);
    await expect(selectSessions()).resolves.toEqual([session]);
    expect(invoke.mock.calls).toEqual([
      ["note_select", {}],
      ["session_select", {}],
    ]);
  });

  it("give an inserted note the integer id of the reply text", async () => {
    const invoke = bridge(() => "12");
    await expect(insertNote(note)).resolves.toEqual({ ...note, id: 12 });
    expect(invoke).toHaveBeenCalledWith("note_insert", { note });
  });

  it("send the argument keys of each command", async () => {
    const invoke = bridge((cmd) => (cmd === "start_study_session" ? session : cmd === "create_study_session" ? true : "7"));
    await expect(updateNote({ ...note, id: 7 })).resolves.toEqual({ ...note, id: 7 });
    await deleteNote(7);
    await deleteSession(3);
    await expect(startStudySession(3)).resolves.toEqual(session);
    await expect(createStudySession(7)).resolves.toBe(true);
    await finishStudySession(session);
    expect(invoke.mock.calls).toEqual([
      ["note_update", { note: { ...note, id: 7 } }],
      ["note_delete", { id: 7 }],
      ["session_delete", { id: 3 }],
      ["start_study_session", { id: 3 }],
      ["create_study_session", { id: 7 }],
      ["finish_study_session", { session }],
    ]);
  });

  it("reject with the command's error text, except a finished run, whose failure is only logged", async () => {
    bridge(() => {
      throw "Failed to fetch cards: error returned from database: (code: 5) database is locked";
    });
    await expect(selectNotes()).rejects.toBe(
      "Failed to fetch cards: error returned from database: (code: 5) database is locked",
    );
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    await expect(finishStudySession(session)).resolves.toBeUndefined();
    expect(logged).toHaveBeenCalledWith(
      "Error ending study session:",
      "Failed to fetch cards: error returned from database: (code: 5) database is locked",
    );
  });
});
