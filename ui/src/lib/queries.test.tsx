// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { act, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useInsertNote, useNotes, useStudySession, useUpdateNote } from "./queries";
import { createQueryClient } from "./query-client";
import type { Note } from "./records";

const note: Note = {
  id: 0,
  title: "",
  text: "",
  date: "",
  favorite: false,
  labels: "",
  language: "markdown",
  updated_at: "",
  created_at: "",
};

function setup(reply: (cmd: string, args: Record<string, unknown>) => Promise<unknown>) {
  const invoke = vi.fn(reply);
  window.__ornifen__ = { invoke };
  const client = createQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  return { invoke, client, wrapper };
}

afterEach(() => {
  delete window.__ornifen__;
});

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
});
