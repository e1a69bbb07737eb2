// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { act, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { describe, expect, it, vi } from "vitest";
import { fakeBridge } from "@/test-bridge";
import { blankNote } from "@/test-records";
import { startNotesEarly, takeEarlyNotes } from "./early-notes";
import { useInsertNote, useNotes, useStudySession, useUpdateNote } from "./queries";
import { createQueryClient } from "./query-client";
import type { Note } from "./records";

const note: Note = blankNote();

function setup(reply: (cmd: string, args: Record<string, unknown>) => Promise<unknown>) {
  const { invoke } = fakeBridge(reply);
  const client = createQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  return { invoke, client, wrapper };
}

describe("page queries and mutations", () => {
  it("make no call for a study run without a session id", async () => {
    const { invoke, wrapper } = setup(async () => ({}));
    renderHook(() => useStudySession(0), { wrapper });
    renderHook(() => useStudySession(null), { wrapper });
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(invoke).not.toHaveBeenCalled();
  });

  it("report every insert's success in turn and refetch the shown list", async () => {
    let id = 10;
    const { invoke, wrapper } = setup(async (cmd) => (cmd === "note_insert" ? String(++id) : "[]"));
    const inserted: number[] = [];
    const { result } = renderHook(
      () => {
        useNotes();
        return useInsertNote({ onSuccess: (stored) => inserted.push(stored.id) });
      },
      { wrapper },
    );
    await waitFor(() => expect(invoke).toHaveBeenCalledWith("note_select", {}));
    act(() => {
      result.current.insert(note);
      result.current.insert(note);
    });
    await waitFor(() => expect(inserted).toEqual([11, 12]));
    await waitFor(() => expect(invoke.mock.calls.filter(([cmd]) => cmd === "note_select").length).toBeGreaterThan(1));
    expect(result.current.data).toMatchObject({ id: 12 });
  });

  it("store the last of quick edits although the first save answers last", async () => {
    const stored: string[] = [];
    const pending: (() => void)[] = [];
    const { wrapper } = setup(
      (cmd, args) =>
        new Promise((resolve) => {
          if (cmd !== "note_update") return resolve("[]");
          const sent = args.note as Note;
          pending.push(() => {
            stored.push(sent.title);
            resolve(String(sent.id));
          });
        }),
    );
    const { result } = renderHook(() => useUpdateNote(), { wrapper });
    act(() => {
      for (const title of ["a", "ab", "abc"]) result.current.update({ ...note, id: 4, title });
    });
    await waitFor(() => expect(pending).toHaveLength(1));
    pending[0]();
    await waitFor(() => expect(pending).toHaveLength(2));
    pending[1]();
    await waitFor(() => expect(stored).toEqual(["a", "abc"]));
  });

  it("keep one note list fetch in flight while saves land, skip abandoned lists, show the newest and keep unchanged notes", async () => {
    const lists: { resolve: (reply: unknown) => void }[] = [];
    let stored = [
      { ...note, id: 2, title: "two" },
      { ...note, id: 1, title: "one" },
    ];
    const { invoke, wrapper } = setup(
      (cmd, args) =>
        new Promise((resolve) => {
          if (cmd === "note_update") {
            const sent = args.note as Note;
            stored = stored.map((kept) => (kept.id === sent.id ? sent : kept));
            return resolve(null);
          }
          lists.push({ resolve: () => resolve(JSON.stringify(stored)) });
        }),
    );
    const { result } = renderHook(() => ({ notes: useNotes(), save: useUpdateNote() }), { wrapper });
    await waitFor(() => expect(lists).toHaveLength(1));
    lists[0].resolve(null);
    await waitFor(() => expect(result.current.notes.data).toHaveLength(2));
    const before = result.current.notes.data!;

    // Three saves land one after another; each marks the list out of date, and the refetch
    // of each later one abandons the run before it. Still only one call is in flight.
    const saves = () => invoke.mock.calls.filter(([cmd]) => cmd === "note_update").length;
    for (const [at, title] of ["t", "tw", "two!"].entries()) {
      act(() => result.current.save.update({ ...stored[0], title }));
      await waitFor(() => expect(saves()).toBe(at + 1));
      await act(() => new Promise((done) => setTimeout(done, 10)));
    }
    expect(lists).toHaveLength(2);
    // The run of that call was abandoned: its list is not even parsed.
    const parse = vi.spyOn(JSON, "parse");
    lists[1].resolve(null);
    await waitFor(() => expect(lists).toHaveLength(3));
    expect(parse.mock.calls.filter(([text]) => String(text).startsWith("["))).toEqual([]);
    parse.mockRestore();
    lists[2].resolve(null);
    await waitFor(() => expect(result.current.notes.data?.[0].title).toBe("two!"));
    expect(result.current.notes.data?.[1]).toBe(before[1]);
  });

  it("take over the list's call made as the page started", async () => {
    const { calls, of } = fakeBridge();
    startNotesEarly("/sessions");
    startNotesEarly("/notes/");
    expect(calls).toHaveLength(0);
    startNotesEarly("/");
    startNotesEarly("/notes");
    expect(of("note_select")).toHaveLength(1);

    const client = createQueryClient();
    const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
    const { result } = renderHook(() => ({ notes: useNotes(), save: useUpdateNote() }), { wrapper });
    expect(takeEarlyNotes()).toBeNull();
    of("note_select")[0].resolve(JSON.stringify([{ ...note, id: 1, title: "early" }]));
    await waitFor(() => expect(result.current.notes.data?.[0].title).toBe("early"));
    expect(of("note_select")).toHaveLength(1);

    // Later runs call as before.
    act(() => result.current.save.update({ ...note, id: 1, title: "saved" }));
    await waitFor(() => expect(of("note_update")).toHaveLength(1));
    of("note_update")[0].resolve(null);
    await waitFor(() => expect(of("note_select")).toHaveLength(2));
    of("note_select")[1].resolve(JSON.stringify([{ ...note, id: 1, title: "saved" }]));
    await waitFor(() => expect(result.current.notes.data?.[0].title).toBe("saved"));
  });

  it("waits before each retry of the list from the moment its call failed, the call made as the page started among them", async () => {
    vi.useFakeTimers();
    try {
      const start = Date.now();
      const attempts: number[] = [];
      fakeBridge(() => {
        attempts.push(Date.now() - start);
        throw "Failed to select note: error returned from database: (code: 5) database is locked";
      });
      startNotesEarly("/");
      // The page takes 800 ms to mount the list after its early call failed.
      await vi.advanceTimersByTimeAsync(800);
      const client = createQueryClient();
      const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
      const { result } = renderHook(() => useNotes(), { wrapper });
      await act(() => vi.advanceTimersByTimeAsync(7000 - 800 - 1));
      expect(attempts).toEqual([0, 1000, 3000]);
      expect(result.current.isError).toBe(false);
      await act(() => vi.advanceTimersByTimeAsync(50));
      expect(attempts).toEqual([0, 1000, 3000, 7000]);
      expect(result.current.isError).toBe(true);
      expect(result.current.error).toBe("Failed to select note: error returned from database: (code: 5) database is locked");
    } finally {
      vi.useRealTimers();
    }
  });
});
