// The records that travel between the page and the native side, in their JSON form.

export interface Note {
  id: number;
  title: string;
  text: string;
  date: string;
  favorite: boolean;
  labels: string;
  language: string;
  updated_at: string;
  created_at: string;
}

export type LearnStatus = "NotStarted" | "LowConfidence" | "MediumConfidence" | "HighConfidence" | "Learned";

export interface Card {
  id: number | null;
  session_id: number | null;
  title: string;
  hint: string;
  description: string;
  example: string;
  learn_status: string;
  session_count: number;
}

export interface StudySession {
  id: number | null;
  title: string;
  session_count: number;
  bag_size: number;
  created_at: string;
  latest_run: string | null;
  cards: Card[];
  cards_bag: Card[];
}
