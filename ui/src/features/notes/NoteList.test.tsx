// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useNotes, useUpdateNote } from "@/lib/queries";
import { createQueryClient } from "@/lib/query-client";
import type { Note } from "@/lib/records";
import { relativeTime } from "@/lib/time";
import { useUiStore } from "@/lib/ui-store";
import { fakeBridge } from "@/test-bridge";
import { blankNote } from "@/test-records";
import { NoteList } from "./NoteList";

// Counts how often an entry is drawn: each drawing reads its note's relative time once.
vi.mock("@/lib/time", async (actual) => {
  const time = await actual<typeof import("@/lib/time")>();
  return { ...time, relativeTime: vi.fn(time.relativeTime) };
});

/** jsdom lays nothing out: the list's area and each entry get the sizes a browser would give. */
function layOut({ area, entry }: { area: number; entry: number }) {
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(area);
  vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockReturnValue(entry);
}

const titles = () => screen.getAllByRole("button").map((entry) => entry.querySelector(".font-semibold")?.textContent);

const note = (id: number, fields: Partial<Note> = {}): Note =>
  blankNote({ id, title: `Note ${id}`, date: new Date(Date.now() - 20_000).toISOString(), ...fields });

beforeEach(() => layOut({ area: 400, entry: 92 }));

afterEach(() => {
  cleanup();
  useUiStore.setState({ editingNote: null });
  vi.restoreAllMocks();
});

describe("note list", () => {
  it("shows each note's title, heart, relative time and the first 300 characters of its text", () => {
    const long = "x".repeat(299) + "yz";
    render(<NoteList items={[note(2, { favorite: true, text: long }), note(1, { date: "no date" })]} />);
    const entries = screen.getAllByRole("button");
    expect(entries.map((entry) => entry.querySelector(".font-semibold")?.textContent)).toEqual(["Note 2", "Note 1"]);
    expect(entries[0].textContent).toContain("less than a minute ago");
    expect(entries[0].textContent).toContain("x".repeat(299) + "y");
    expect(entries[0].textContent).not.toContain("yz");
    const hearts = entries.map((entry) => entry.querySelector("svg")!.getAttribute("class"));
    expect(hearts[0]).toContain("fill-[rgb(220,38,38)]");
    expect(hearts[1]).not.toContain("fill-");
    expect(entries[1].textContent).not.toContain("ago");
  });

  it("selects the chosen note and marks it", () => {
    const log = vi.spyOn(console, "log").mockImplementation(() => {});
    const items = [note(2), note(1)];
    render(<NoteList items={items} />);
    fireEvent.click(screen.getAllByRole("button")[1]);
    expect(useUiStore.getState().editingNote).toBe(items[1]);
    expect(log).toHaveBeenCalledWith("set editing note", items[1]);
    expect(screen.getAllByRole("button").map((entry) => entry.classList.contains("bg-muted"))).toEqual([false, true]);
  });

  it("draws only the entries in view, and the others as the list scrolls to them", () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    const items = Array.from({ length: 1000 }, (_, at) => note(1000 - at));
    const { container } = render(<NoteList items={items} />);
    expect(titles()[0]).toBe("Note 1000");
    expect(titles().length).toBeLessThan(20);

    const area = container.querySelector<HTMLElement>("[data-radix-scroll-area-viewport]")!;
    area.scrollTop = 999 * 100;
    fireEvent.scroll(area);
    expect(titles()).toContain("Note 1");
    expect(titles().length).toBeLessThan(20);
    fireEvent.click(screen.getByText("Note 1").closest("button")!);
    expect(useUiStore.getState().editingNote).toBe(items[999]);
  });

  it("draws again only the entries whose note or selection changed", () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    const items = [note(3), note(2), note(1)];
    const { rerender } = render(<NoteList items={items} />);
    const drawn = vi.mocked(relativeTime);
    drawn.mockClear();

    // A list fetched again hands unchanged notes over as the same objects.
    rerender(<NoteList items={[{ ...items[0], title: "Renamed" }, items[1], items[2]]} />);
    expect(titles()).toEqual(["Renamed", "Note 2", "Note 1"]);
    expect(drawn).toHaveBeenCalledTimes(1);

    drawn.mockClear();
    fireEvent.click(screen.getByText("Note 1").closest("button")!);
    expect(drawn).toHaveBeenCalledTimes(1);
  });

  it("opens the newest change of a note while the list does not show it yet, and the list's copy once it does", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    const bridge = fakeBridge();
    const stored = note(5, { title: "abcdefghijQR" });
    let save: (note: Note) => void = () => {};
    function ListWithSaves() {
      const { data } = useNotes();
      save = useUpdateNote().update;
      return data ? <NoteList items={data} /> : null;
    }
    render(
      <QueryClientProvider client={createQueryClient()}>
        <ListWithSaves />
      </QueryClientProvider>,
    );
    const answerList = async (at: number, notes: Note[]) => {
      await waitFor(() => expect(bridge.of("note_select")).toHaveLength(at + 1));
      act(() => bridge.of("note_select")[at].resolve(JSON.stringify(notes)));
    };
    const choose = () => {
      fireEvent.click(screen.getByText(/^abcdefghij/).closest("button")!);
      return useUiStore.getState().editingNote!;
    };
    await answerList(0, [stored]);
    await screen.findByText("abcdefghijQR");

    // The editor saves "…QRS": while the save is in flight, and after it landed until the
    // list's refetch answers, the list still holds "…QR".
    const typed = { ...stored, title: "abcdefghijQRS", date: new Date().toISOString() };
    act(() => save(typed));
    await waitFor(() => expect(bridge.of("note_update")).toHaveLength(1));
    expect(choose()).toBe(typed);
    act(() => bridge.of("note_update")[0].resolve("5"));
    await waitFor(() => expect(bridge.of("note_select")).toHaveLength(2));
    expect(choose()).toBe(typed);

    // Once the list shows the change, its own copy is the one opened.
    await answerList(1, [typed]);
    await screen.findByText("abcdefghijQRS");
    const opened = choose();
    expect(opened).toEqual(typed);
    expect(opened).not.toBe(typed);

    // A save that fails leaves the stored note as the list holds it.
    act(() => save({ ...typed, title: "abcdefghijQRST" }));
    await waitFor(() => expect(bridge.of("note_update")).toHaveLength(2));
    act(() => bridge.of("note_update")[1].reject("Failed to save note: error returned from database: (code: 5) database is locked"));
    await waitFor(() => expect(choose().title).toBe("abcdefghijQRS"));
  });
});
