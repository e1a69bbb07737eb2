// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createQueryClient } from "@/lib/query-client";
import type { StudySession } from "@/lib/records";
import { useUiStore } from "@/lib/ui-store";
import { fakeBridge } from "@/test-bridge";
import { SessionDetail } from "./SessionDetail";
import { SessionList } from "./SessionList";

const session = (id: number, title: string): StudySession => ({
  id,
  title,
  session_count: 0,
  bag_size: 3,
  created_at: "2024-09-01 08:00:00",
  latest_run: "2024-09-01 08:00:00",
  cards: [],
  cards_bag: [],
});

const sessions = [session(7, "Week 2"), session(3, "Week 1")];

function SelectedDetail() {
  return <SessionDetail editingSession={useUiStore((state) => state.editingSession)} />;
}

function renderPanels() {
  const { calls } = fakeBridge();
  render(
    <QueryClientProvider client={createQueryClient()}>
      <SessionList items={sessions} />
      <SelectedDetail />
    </QueryClientProvider>,
  );
  return calls;
}

const entry = (title: string) => screen.getByText(title).closest("button")!;

beforeEach(() => {
  vi.spyOn(console, "log").mockImplementation(() => {});
  useUiStore.setState({ editingSession: null });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("session list and detail panel", () => {
  it("selects an entry, and another selection leaves an open review unfinished", () => {
    const calls = renderPanels();
    expect(screen.getByText("No session selected")).toBeTruthy();
    expect(screen.getAllByText("Sessions run: 0")).toHaveLength(2);

    fireEvent.click(entry("Week 2"));
    expect(console.log).toHaveBeenCalledWith("set editing session", sessions[0]);
    expect(entry("Week 2").className).toContain("bg-muted");
    expect(entry("Week 1").className).not.toContain("bg-muted");
    fireEvent.click(screen.getByRole("button", { name: "Start Session - 7" }));
    expect(screen.getByText("Loading session details...")).toBeTruthy();
    expect(calls).toMatchObject([{ cmd: "start_study_session", args: { id: 7 } }]);

    fireEvent.click(entry("Week 1"));
    expect(screen.queryByText("Loading session details...")).toBeNull();
    expect(screen.getByRole("button", { name: "Start Session - 3" })).toBeTruthy();
    expect(calls.map((call) => call.cmd)).not.toContain("finish_study_session");
  });

  it("deleting clears the selection at once, before the reply", async () => {
    const calls = renderPanels();
    fireEvent.click(entry("Week 1"));
    fireEvent.click(screen.getByRole("button", { name: "Delete Study Session" }));
    expect(screen.getByText("No session selected")).toBeTruthy();
    expect(useUiStore.getState().editingSession).toBeNull();
    await waitFor(() => expect(calls).toMatchObject([{ cmd: "session_delete", args: { id: 3 } }]));
  });
});
