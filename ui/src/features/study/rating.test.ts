import { describe, expect, it } from "vitest";
import type { Card, StudySession } from "@/lib/records";
import { canGoBack, canGoOn, rateCard, ratings } from "./rating";

const card = (id: number, extra: Partial<Card> = {}): Card => ({
  id,
  session_id: 7,
  title: `Q${id}`,
  hint: `H${id}`,
  description: `A${id}`,
  example: `E${id}`,
  learn_status: "NotStarted",
  session_count: 0,
  ...extra,
});

const run = (bag: Card[]): StudySession => ({
  id: 7,
  title: "Week 1",
  session_count: 3,
  bag_size: 3,
  created_at: "2024-09-01 08:00:00",
  latest_run: "2024-09-02 08:00:00",
  cards: bag,
  cards_bag: bag,
});

describe("ratings", () => {
  it("maps each button to its learn status, in the row's order", () => {
    expect(ratings.map((rating) => [rating.label, rating.action, rating.status])).toEqual([
      ["Easy", "card-easy", "HighConfidence"],
      ["Medium", "card-medium", "MediumConfidence"],
      ["Hard", "card-hard", "LowConfidence"],
      ["Learned", "card-learned", "Learned"],
    ]);
  });
});

describe("rateCard", () => {
  const three = run([card(1), card(2), card(3)]);

  it("replaces the card with the same id in a copy of the bag and sets only the two stored fields", () => {
    const bag = three.cards_bag;
    const result = rateCard(three, bag, 1, "LowConfidence");
    expect(result.card).toEqual({ ...card(2), learn_status: "LowConfidence", session_count: 3 });
    expect(result.position).toBe(1);
    expect(result.bag).toEqual([card(1), result.card, card(3)]);
    expect(bag).toEqual([card(1), card(2), card(3)]);
  });

  it("rates from the run as delivered, so a second rating replaces the first", () => {
    const first = rateCard(three, three.cards_bag, 2, "Learned");
    const second = rateCard(three, first.bag, 2, "MediumConfidence");
    expect(second.bag).toHaveLength(3);
    expect(second.bag[2]).toEqual({ ...card(3), learn_status: "MediumConfidence", session_count: 3 });
  });

  it("adds the rated card when the bag holds none with its id", () => {
    const result = rateCard(three, [card(9)], 0, "HighConfidence");
    expect(result.position).toBe(-1);
    expect(result.bag).toEqual([card(9), { ...card(1), learn_status: "HighConfidence", session_count: 3 }]);
  });

  it.each([
    [0, 3, true],
    [1, 3, true],
    [2, 3, false],
    [0, 1, false],
    [0, 0, false],
  ])("at index %i of a bag of %i it moves on: %s", (index, bagLength, advance) => {
    const bag = three.cards_bag.slice(0, bagLength);
    expect(rateCard(three, bag, index, "HighConfidence").advance).toBe(advance);
  });
});

describe("moving between cards", () => {
  it.each([
    [0, 3, false, true],
    [1, 3, true, true],
    [2, 3, true, false],
    [0, 1, false, false],
    [0, 0, false, false],
  ])("at index %i of %i cards: back %s, on %s", (index, count, back, on) => {
    const bag = [card(1), card(2), card(3)].slice(0, count);
    expect(canGoBack(index)).toBe(back);
    expect(canGoOn(run(bag), index)).toBe(on);
  });
});
