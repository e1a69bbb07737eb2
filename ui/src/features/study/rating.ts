// The rules of a review: the four ratings, how a rating lands in the local bag, and moving
// between the cards of the run.
import type { Card, LearnStatus, StudySession } from "@/lib/records";

export type RatingAction = "card-easy" | "card-medium" | "card-hard" | "card-learned";

export interface Rating {
  label: string;
  action: RatingAction;
  status: LearnStatus;
}

/** The rating buttons, in the order in which the control row shows them. */
export const ratings: readonly Rating[] = [
  { label: "Easy", action: "card-easy", status: "HighConfidence" },
  { label: "Medium", action: "card-medium", status: "MediumConfidence" },
  { label: "Hard", action: "card-hard", status: "LowConfidence" },
  { label: "Learned", action: "card-learned", status: "Learned" },
];

export interface RatedBag {
  /** The run's card at the rated position, with the rating and the run number. */
  card: Card;
  /** Where the local bag held a card with the same id before, or -1. */
  position: number;
  /** The new local bag: the old one with that card replaced, or with the rated card added. */
  bag: Card[];
  /** Whether the review moves on to the next card; otherwise the end dialog opens. */
  advance: boolean;
}

/**
 * Rates the card at `index`. The rated card is always made from the run as it was delivered,
 * so rating a card again replaces the earlier rating instead of building on it.
 */
export function rateCard(run: StudySession, bag: readonly Card[], index: number, status: LearnStatus): RatedBag {
  const card: Card = { ...run.cards_bag[index], learn_status: status, session_count: run.session_count };
  const position = bag.findIndex((candidate) => candidate.id === card.id);
  const next = [...bag];
  if (position === -1) next.push(card);
  else next[position] = card;
  return { card, position, bag: next, advance: index < bag.length - 1 };
}

export const canGoBack = (index: number): boolean => index > 0;

export const canGoOn = (run: StudySession, index: number): boolean => index < run.cards_bag.length - 1;
