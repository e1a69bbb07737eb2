// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { studySessionKey } from "@/lib/queries";
import { createQueryClient } from "@/lib/query-client";
import type { Card, StudySession } from "@/lib/records";
import { fakeBridge } from "@/test-bridge";
import { StudyView } from "./StudyView";

const card = (id: number, title = `Q${id}`): Card => ({
  id,
  session_id: 7,
  title,
  hint: `hint ${id}`,
  description: `answer ${id}`,
  example: `example ${id}`,
  learn_status: "NotStarted",
  session_count: 0,
});

const run = (cards: Card[], latestRun = "2024-09-02 08:00:00"): StudySession => ({
  id: 7,
  title: "Week 1",
  session_count: 2,
  bag_size: 3,
  created_at: "2024-09-01 08:00:00",
  latest_run: latestRun,
  cards,
  cards_bag: cards,
});



function renderView(seed?: StudySession) {
  const client = createQueryClient();
  client.setQueryDefaults(["session"], { retry: false });
  if (seed) client.setQueryData(studySessionKey(7), seed);
  const setStart = vi.fn();
  render(
    <QueryClientProvider client={client}>
      <StudyView sessionId={7} setStart={setStart} />
    </QueryClientProvider>,
  );
  return { setStart };
}

const click = (name: string) => fireEvent.click(screen.getByRole("button", { name }));
const shownTitle = () => screen.getByText(/^Card \d of \d$/, { selector: ".front *" }).textContent;

beforeEach(() => {
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("StudyView", () => {
  it("rates every card of the run in turn and stores the rated bag at the end", async () => {
    const bridge = fakeBridge();
    const { setStart } = renderView();
    expect(screen.getByText("Loading session details...")).toBeTruthy();
    expect(bridge.of("start_study_session")[0].args).toEqual({ id: 7 });
    bridge.of("start_study_session")[0].resolve(run([card(1), card(2), card(3)]));
    await waitFor(() => expect(shownTitle()).toBe("Card 1 of 3"));
    expect(screen.getByRole("button", { name: "Prev" }).hasAttribute("disabled")).toBe(true);
    click("Hard");
    expect(shownTitle()).toBe("Card 2 of 3");
    // Both faces are in the document; only the style rules hide the one not in force.
    fireEvent.click(within(document.querySelector<HTMLElement>(".front")!).getByRole("button", { name: "FLIP" }));
    expect(document.querySelector(".card-content")?.classList.contains("flipped")).toBe(true);
    click("Easy");
    expect(shownTitle()).toBe("Card 3 of 3");
    expect(document.querySelector(".card-content")?.classList.contains("not-flipped")).toBe(true);
    expect(screen.getByRole("button", { name: "Next" }).hasAttribute("disabled")).toBe(true);
    click("Learned");
    expect(screen.getByText("You have done it. Congrats")).toBeTruthy();

    // Closing the dialog keeps the last card; rating it again replaces the first rating.
    fireEvent.click(screen.getByText("Close", { selector: "button" }));
    expect(screen.queryByText("You have done it. Congrats")).toBeNull();
    expect(shownTitle()).toBe("Card 3 of 3");
    click("Medium");
    click("End study session");
    expect(setStart).toHaveBeenCalledWith(false);

    const finish = bridge.of("finish_study_session");
    expect(finish).toHaveLength(1);
    const sent = finish[0].args.session as StudySession;
    expect(sent.cards_bag.map((c) => [c.id, c.learn_status, c.session_count])).toEqual([
      [1, "LowConfidence", 2],
      [2, "HighConfidence", 2],
      [3, "MediumConfidence", 2],
    ]);
    expect(sent.cards).toEqual(run([card(1), card(2), card(3)]).cards);
    expect({ ...sent, cards_bag: [] }).toEqual({ ...run([card(1), card(2), card(3)]), cards_bag: [] });
  });

  it("leaves without storing anything when no card was rated", async () => {
    const bridge = fakeBridge();
    const { setStart } = renderView(run([card(1)]));
    click("End Session");
    click("End study session");
    expect(setStart).toHaveBeenCalledWith(false);
    expect(bridge.of("finish_study_session")).toHaveLength(0);
  });

  it("rating the only card of a run opens the end dialog at once", async () => {
    fakeBridge();
    renderView(run([card(1)]));
    expect(screen.getByRole("button", { name: "Prev" }).hasAttribute("disabled")).toBe(true);
    expect(screen.getByRole("button", { name: "Next" }).hasAttribute("disabled")).toBe(true);
    click("Easy");
    expect(screen.getByText("Keep up the hard work.")).toBeTruthy();
  });

  it("reveals the hint until the card changes", async () => {
    fakeBridge();
    renderView(run([card(1), card(2)]));
    expect(screen.queryByText("hint 1")).toBeNull();
    click("Hint - click to reveal");
    expect(screen.getByText("Hint")).toBeTruthy();
    expect(screen.getByText("hint 1")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Hint - click to reveal" }).hasAttribute("disabled")).toBe(true);
    click("Next");
    expect(screen.queryByText("Hint")).toBeNull();
    expect(screen.getByRole("button", { name: "Hint - click to reveal" }).hasAttribute("disabled")).toBe(false);
  });

  it("shows the cached run at once and replaces it, local bag included, by the new reply", async () => {
    const bridge = fakeBridge();
    const { setStart } = renderView(run([card(1), card(2, "old question")]));
    click("Hard");
    expect(screen.getAllByText("old question").length).toBeGreaterThan(0);

    const fresh = run([card(1), card(2, "new question")], "2024-09-03 08:00:00");
    bridge.of("start_study_session")[0].resolve(fresh);
    await waitFor(() => expect(screen.queryByText("old question")).toBeNull());
    expect(screen.getAllByText("new question").length).toBeGreaterThan(0);
    expect(shownTitle()).toBe("Card 2 of 2");

    // The earlier rating went with the old bag; the rated flag stays set.
    click("End Session");
    click("End study session");
    expect(setStart).toHaveBeenCalledWith(false);
    const sent = bridge.of("finish_study_session")[0].args.session as StudySession;
    expect(sent.cards_bag).toEqual(fresh.cards_bag);
    expect(sent.latest_run).toBe("2024-09-03 08:00:00");
  });

  it("shows the rejection's text while the run cannot be loaded", async () => {
    const bridge = fakeBridge();
    renderView();
    const failure = "Failed to fetch note: no rows returned by a query that expected to return at least one row";
    bridge.of("start_study_session")[0].reject(failure);
    expect(await screen.findByText(`Error fetching session: ${failure}`)).toBeTruthy();
  });

  it("logs a failing finish and leaves all the same", async () => {
    const bridge = fakeBridge();
    const { setStart } = renderView(run([card(1)]));
    click("Easy");
    click("End study session");
    bridge.of("finish_study_session")[0].reject("Failed to save card: boom");
    expect(setStart).toHaveBeenCalledWith(false);
    await waitFor(() => expect(console.error).toHaveBeenCalledWith("Error ending study session:", "Failed to save card: boom"));
  });

  it("hands the focus from Next to Prev, and back, when the one under it turns disabled", () => {
    renderView(run([card(1), card(2)]));
    const prev = screen.getByRole("button", { name: "Prev" });
    const next = screen.getByRole("button", { name: "Next" });
    next.focus();
    fireEvent.click(next);
    expect(shownTitle()).toBe("Card 2 of 2");
    expect(next.hasAttribute("disabled")).toBe(true);
    expect(document.activeElement).toBe(prev);
    fireEvent.click(prev);
    expect(shownTitle()).toBe("Card 1 of 2");
    expect(document.activeElement).toBe(next);
  });
});
