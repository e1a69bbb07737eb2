// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Note } from "@/lib/records";
import { useUiStore } from "@/lib/ui-store";
import { NoteList } from "./NoteList";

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
});
