// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeAll, beforeEach, describe, expect, it, onTestFinished, vi } from "vitest";
import { createQueryClient } from "@/lib/query-client";
import { useUiStore } from "@/lib/ui-store";
import { fakeBridge } from "@/test-bridge";
import { SessionsPage } from "./SessionsPage";

function renderPage() {
  const { calls: replies } = fakeBridge();
  const client = createQueryClient();
  client.setQueryDefaults(["sessions"], { retry: false });
  render(
    <QueryClientProvider client={client}>
      <MemoryRouter initialEntries={["/sessions"]}>
        <SessionsPage />
      </MemoryRouter>
    </QueryClientProvider>,
  );
  // Only the sessions list is asked for.
  onTestFinished(() => expect(replies.map((call) => call.cmd).filter((cmd) => cmd !== "session_select")).toEqual([]));
  return replies;
}

beforeAll(() => {
  // The split and the scroll area measure their elements; jsdom has no layout to observe.
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;
});
beforeEach(() => {
  vi.spyOn(console, "log").mockImplementation(() => {});
  useUiStore.setState({ editingSession: null });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("SessionsPage", () => {
  it("shows the loading texts until the list arrives, then an empty list and no selection", async () => {
    const replies = renderPage();
    expect(screen.getByText("No Study Sessions")).toBeTruthy();
    expect(screen.getByText("Loading...")).toBeTruthy();
    expect(screen.getByRole("tab", { name: "Study Sessions" }).getAttribute("aria-selected")).toBe("true");

    replies[0].resolve("[]");
    await screen.findByText("No session selected");
    expect(screen.queryByText("No Study Sessions")).toBeNull();
    expect(screen.queryByText("Loading...")).toBeNull();
  });

  it("shows the error text in the detail panel when the list cannot be fetched", async () => {
    const replies = renderPage();
    replies[0].reject("Failed to fetch sessions: boom");
    await screen.findByText("Error loading note.");
    expect(screen.getByText("No Study Sessions")).toBeTruthy();
  });

  it("lists the sessions with their run count and keeps the selection", async () => {
    const replies = renderPage();
    const session = {
      id: 4,
      title: "Rivers - 2024-09-01 08:00:00",
      session_count: 2,
      bag_size: 3,
      created_at: "2024-09-01 08:00:00",
      latest_run: "not a time",
      cards: [],
      cards_bag: [],
    };
    useUiStore.setState({ editingSession: session });
    replies[0].resolve(JSON.stringify([session]));
    await waitFor(() => expect(screen.getByText("Sessions run: 2")).toBeTruthy());
    expect(screen.getByText("not a time")).toBeTruthy();
    expect(screen.getByText("Cards summary:")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Start Session - 4" })).toBeTruthy();
  });
});
