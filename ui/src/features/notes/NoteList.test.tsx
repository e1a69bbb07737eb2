// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Note } from "@/lib/records";
import { relativeTime } from "@/lib/time";
import { useUiStore } from "@/lib/ui-store";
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

const note = (id: number, fields: Partial<Note> = {}): Note => ({
  id,
  title: `Note ${id}`,
  text: "",
  date: new Date(Date.now() - 20_000).toISOString(),
  favorite: false,
  labels: "",
  language: "markdown",
  updated_at: "",
  created_at: "",
  ...fields,
});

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
});
